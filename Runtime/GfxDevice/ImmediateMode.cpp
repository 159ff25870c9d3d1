// Immediate mode: vertices emitted one at a time into batches of 768, drawn at ImmediateEnd or when
// a batch fills up. Every device inherits it.

#include "Runtime/GfxDevice/ImmediateMode.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// 192 quads of six indices, 1152 in all.
constexpr int32_t kImmediateQuadIndexCount = kImmediateBatchVertices / 4 * 6;
constexpr uint8_t kImmediateFloatFormat = 0;

// Describes one attribute of ImmediateVertex in stream 0. The offset is narrowed to 8 bits, so an
// attribute has to start within the first 256 bytes of the vertex.
void SetImmediateChannel(VertexChannelLayout& layout, int channel, size_t offset, int dimension)
{
    ChannelInfo& info = layout.channels[channel];
    info.stream = 0;
    info.offset = uint8_t(offset);
    info.format = kImmediateFloatFormat;
    info.dimension = uint8_t(dimension);
}

// Counts whole primitives; leftover vertices fall to the rounding. Seven vertices make 2
// triangles, 5 strip triangles, 1 quad, 3 lines or 6 strip lines. An unknown topology gives 0, for
// which FlushImmediateBatch draws nothing.
int32_t ImmediatePrimitiveCount(int32_t topology, int32_t n)
{
    switch (topology)
    {
        case kPrimitiveTriangles:
            return n / 3;
        case kPrimitiveTriangleStrip:
            return n > 2 ? n - 2 : 0;
        case kPrimitiveQuads:
            return n / 4;
        case kPrimitiveLines:
            return n / 2;
        case kPrimitiveLineStrip:
            return n > 1 ? n - 1 : 0;
        case kPrimitivePoints:
            return n;
        default:
            return 0;
    }
}

// Quad k (first vertex c = 4k) becomes the triangles (c+1, c+2, c) and (c+2, c+3, c).
IndexBuffer* CreateImmediateQuadIndexBuffer(GfxDevice& device)
{
    IndexBuffer* buffer = device.CreateIndexBuffer();
    if (buffer == nullptr)
    {
        return nullptr;
    }
    // Sized for a full batch, 2304 bytes; a smaller batch uses the front part of the same buffer.
    const size_t bytes = kImmediateQuadIndexCount * sizeof(uint16_t);
    uint16_t* indices = static_cast<uint16_t*>(VORLA_MALLOC(kMemTempAlloc, bytes));
    for (int32_t quad = 0; quad < kImmediateBatchVertices / 4; ++quad)
    {
        // At most 764, so the largest index is 767 and fits 16 bits. Quad 1 has c = 4 and gives 5,
        // 6, 4, 6, 7, 4.
        const uint16_t c = uint16_t(quad * 4);
        uint16_t* out = indices + quad * 6;
        out[0] = uint16_t(c + 1);
        out[1] = uint16_t(c + 2);
        out[2] = c;
        out[3] = uint16_t(c + 2);
        out[4] = uint16_t(c + 3);
        out[5] = c;
    }
    device.UpdateIndexBuffer(buffer, 0, 1, bytes, indices, 0);
    VORLA_FREE(kMemTempAlloc, indices);
    return buffer;
}

// Opens a batch at the start of the chunk or buffer; the write position stays none on failure.
void OpenImmediateBatch(GfxDevice& device, ImmediateModeState& state)
{
    void* vertices = nullptr;
    if (state.useDynamicVBO)
    {
        // Room for a full batch is requested up front, because the real count is known only when
        // the batch is flushed.
        if (!device.GetDynamicVBO().GetChunk(sizeof(ImmediateVertex), kImmediateBatchVertices, 0, state.topology,
                                             &vertices, nullptr))
        {
            vertices = nullptr;
        }
    }
    else if (state.vertexBuffer != nullptr)
    {
        vertices = device.BeginWriteVertices(state.vertexBuffer, 0, 0);
    }
    // A write position other than none is the mark of an open batch, which ImmediateBegin,
    // ImmediateVertex and ImmediateEnd test.
    state.writePosition = static_cast<ImmediateVertex*>(vertices);
    state.vertexCount = 0;
}

// Closes the open batch and draws it. Callers have to check first that a batch is open, since the
// chunk or the buffer write is ended here without a test.
void FlushImmediateBatch(GfxDevice& device, ImmediateModeState& state)
{
    const int32_t n = state.vertexCount;
    const int32_t primitives = ImmediatePrimitiveCount(state.topology, n);
    // The bindings' source mask narrows the layout, so channels outside it are cleared before the
    // declaration is looked up.
    VertexDeclaration* declaration =
        device.GetVertexDeclaration(MaskChannelLayout(state.layout, state.activeBindings.sourceMask));
    if (state.useDynamicVBO)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        // Done even when there is nothing to draw, because OpenImmediateBatch has already taken
        // the chunk. It is given the count really written and has to precede DrawChunk.
        vbo.ReleaseChunk(uint32_t(n), 0);
        if (primitives > 0)
        {
            vbo.DrawChunk(state.activeBindings, declaration);
        }
    }
    else
    {
        // Ends the write begun in OpenImmediateBatch before the buffer is drawn from, and reports
        // just the bytes that were filled.
        device.EndWriteVertices(state.vertexBuffer, size_t(n) * sizeof(ImmediateVertex));
        if (primitives > 0)
        {
            VertexStreamSource stream;
            stream.buffer = state.vertexBuffer;
            stream.stride = sizeof(ImmediateVertex);
            DrawBuffersRange range;
            range.topology = state.topology;
            range.vertexCount = n;
            IndexBuffer* indices = nullptr;
            bool drawable = true;
            // Quads become indexed triangles on a device without native quads. Ten vertices hold 2
            // whole quads, so 12 indices are used and the last two vertices are not drawn.
            if (state.topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
            {
                // Made at first need and kept for later batches. When creation fails this draw is
                // skipped, and the next flush that needs the buffer tries again.
                if (state.quadIndexBuffer == nullptr)
                {
                    state.quadIndexBuffer = CreateImmediateQuadIndexBuffer(device);
                }
                indices = state.quadIndexBuffer;
                drawable = indices != nullptr;
                range.topology = kPrimitiveTriangles;
                range.indexCount = n / 4 * 6;
            }
            if (drawable)
            {
                device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, state.activeBindings);
            }
        }
    }
    // Marks the batch as closed; without this the next ImmediateBegin would take it for open and
    // return.
    state.writePosition = nullptr;
    state.vertexCount = 0;
}

// The 20 corners of a dodecahedron of circumradius 1 on four rings about the y axis, and its 12
// faces as corner indices in order around each face.
struct ImmediateDodecahedron
{
    Vector3f corners[20];
    uint8_t faces[12][5];
};

// Everything follows from the edge length at circumradius 1, about 0.714. The cap ring gets radius
// 0.607 and height 0.795, the belt ring radius 0.982 and height 0.188. Each height is what
// Pythagoras leaves of a unit radius, so the corners all lie on the unit sphere.
ImmediateDodecahedron MakeImmediateDodecahedron()
{
    ImmediateDodecahedron shape = {};
    const double pi = 3.14159265358979323846;
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const double edge = 4.0 / (std::sqrt(3.0) * (1.0 + std::sqrt(5.0)));
    const double capRadius = edge / (2.0 * std::sin(pi / 5.0));
    const double capHeight = std::sqrt(1.0 - capRadius * capRadius);
    const double beltRadius = capRadius * phi;
    const double beltHeight = std::sqrt(1.0 - beltRadius * beltRadius);
    // Rings: 0..4 top cap, 5..9 upper belt (same angles), 10..14 lower belt and 15..19 bottom cap
    // (both turned by 36 degrees).
    const double radii[4] = {capRadius, beltRadius, beltRadius, capRadius};
    const double heights[4] = {capHeight, beltHeight, -beltHeight, -capHeight};
    for (int ring = 0; ring < 4; ++ring)
    {
        for (int k = 0; k < 5; ++k)
        {
            // Counted in steps of 36 degrees: corner 1 of an upper ring is at 72 degrees, corner 1
            // of a lower ring at 108.
            const double angle = (2.0 * k + (ring >= 2 ? 1.0 : 0.0)) * pi / 5.0;
            shape.corners[ring * 5 + k] = Vector3f(float(radii[ring] * std::cos(angle)), float(heights[ring]),
                                                   float(radii[ring] * std::sin(angle)));
        }
    }
    for (int k = 0; k < 5; ++k)
    {
        // Wraps around, so the last side face joins corner 4 of a ring to its corner 0.
        const int next = (k + 1) % 5;
        shape.faces[0][k] = uint8_t(4 - k);
        shape.faces[11][k] = uint8_t(15 + k);
        // For k = 0 the upper face is 0, 1, 6, 10, 5: two cap corners, two of the upper belt and
        // the lower-belt corner between them. The lower face is 10, 6, 11, 16, 15. ImmediateShape
        // cuts each face into a fan, so the corners must stay in order around the pentagon.
        const uint8_t upper[5] = {uint8_t(k), uint8_t(next), uint8_t(5 + next), uint8_t(10 + k), uint8_t(5 + k)};
        const uint8_t lower[5] = {uint8_t(10 + k), uint8_t(5 + next), uint8_t(10 + next), uint8_t(15 + next),
                                  uint8_t(15 + k)};
        std::memcpy(shape.faces[1 + k], upper, 5);
        std::memcpy(shape.faces[6 + k], lower, 5);
    }
    return shape;
}

// Circumradius over inradius of a regular dodecahedron: the sphere of radius `size` fits inside.
constexpr float kImmediateSphereScale = 1.258408f;
} // namespace

// Works on a copy and resets the channels missing from `mask`. The bit number is the channel
// number: mask 5 keeps channels 0 and 2.
VertexChannelLayout MaskChannelLayout(const VertexChannelLayout& layout, uint32_t mask)
{
    VertexChannelLayout result = layout;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
        {
            result.channels[channel] = ChannelInfo();
        }
    }
    return result;
}

// Reads the graphics caps to choose between dynamic chunks and a vertex buffer of its own, so the
// caps have to be filled in before this runs. No buffer is created here; that waits for first use.
ImmediateModeState::ImmediateModeState(GfxDevice& owner)
    : device(&owner)
    , useDynamicVBO(GetGraphicsCaps().useDynamicVBOForImmediateMode != 0)
{
    defaultBindings.Bind(kShaderChannelVertex, 0);
    defaultBindings.Bind(kShaderChannelColor, 1);
    defaultBindings.Bind(kShaderChannelNormal, 2);
    defaultBindings.Bind(kShaderChannelTexCoord0, 4);
    defaultBindings.Bind(kShaderChannelTexCoord1, 5);
    defaultBindings.Bind(kShaderChannelTexCoord2, 6);
    defaultBindings.Bind(kShaderChannelTexCoord3, 7);
    activeBindings = defaultBindings;
    SetImmediateChannel(layout, kShaderChannelVertex, offsetof(ImmediateVertex, position), 3);
    SetImmediateChannel(layout, kShaderChannelNormal, offsetof(ImmediateVertex, normal), 3);
    SetImmediateChannel(layout, kShaderChannelColor, offsetof(ImmediateVertex, color), 4);
    for (int unit = 0; unit < 4; ++unit)
    {
        // The units lie one Vector3f apart, so unit 2 starts two of them after unit 0.
        SetImmediateChannel(layout, kShaderChannelTexCoord0 + unit,
                            offsetof(ImmediateVertex, texCoords) + unit * sizeof(Vector3f), 3);
    }
    ResetCurrentVertex();
}

void ImmediateModeState::ReleaseBuffers()
{
    // Deletes through the owning device, which therefore has to be still working. The pointers are
    // cleared, so a second call does nothing and later use creates the buffers anew.
    if (vertexBuffer != nullptr)
    {
        device->DeleteVertexBuffer(vertexBuffer);
        vertexBuffer = nullptr;
    }
    if (quadIndexBuffer != nullptr)
    {
        device->DeleteIndexBuffer(quadIndexBuffer);
        quadIndexBuffer = nullptr;
    }
    // A batch that is still open is dropped without being drawn.
    writePosition = nullptr;
    vertexCount = 0;
}

void ImmediateModeState::ResetCurrentVertex()
{
    current = ImmediateVertex();
    // Vertices emitted without a call to ImmediateColor come out white.
    current.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void GfxDevice::ResetImmediateVertex()
{
    if (m_Immediate != nullptr)
    {
        m_Immediate->ResetCurrentVertex();
    }
}

void GfxDevice::ImmediateBegin(int32_t topology, const ShaderChannelBindings* bindings)
{
    ImmediateModeState* state = m_Immediate.get();
    // A second begin before ImmediateEnd is ignored: the open batch goes on with its own topology
    // and bindings.
    if (state == nullptr || state->writePosition != nullptr)
    {
        return;
    }
    // Needed only on the path without dynamic chunks. If creation fails, OpenImmediateBatch finds
    // no buffer, the vertices that follow are ignored, and the next ImmediateBegin tries again.
    if (!state->useDynamicVBO && state->vertexBuffer == nullptr)
    {
        state->vertexBuffer = CreateVertexBuffer();
        if (state->vertexBuffer != nullptr)
        {
            // Gives the buffer its full batch size without any data; the contents come from the
            // writes of each batch.
            UpdateVertexBuffer(state->vertexBuffer, 1, 1, kImmediateBatchBytes, nullptr, 0);
        }
    }
    // Copied, because the bindings are needed again at each flush, when the caller's object may be
    // gone.
    state->activeBindings = bindings != nullptr ? *bindings : state->defaultBindings;
    state->topology = topology;
    OpenImmediateBatch(*this, *state);
    // Wipes attributes set before ImmediateBegin, so normals, colours and texture coordinates have
    // to be set after it and before the vertices they belong to.
    state->ResetCurrentVertex();
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeState* state = m_Immediate.get();
    if (state == nullptr || state->writePosition == nullptr)
    {
        return;
    }
    state->current.position = Vector3f(x, y, z);
    // The whole current vertex is copied, so the attributes last set apply to this vertex and to
    // later ones until changed. The leading `::` picks the struct, which the method of the same
    // name hides here.
    std::memcpy(state->writePosition, &state->current, sizeof(::ImmediateVertex));
    ++state->writePosition;
    const int32_t n = ++state->vertexCount;
    if (n < kImmediateBatchVertices - 1)
    {
        return;
    }
    // A triangle strip needs this next-to-last vertex again in the following batch. It is saved
    // now because `current` is overwritten by the next call and the batch memory is given up at
    // the flush.
    if (n == kImmediateBatchVertices - 1)
    {
        if (state->topology == kPrimitiveTriangleStrip)
        {
            state->carried = state->current;
        }
        return;
    }
    // A full batch: draw it and go on in a fresh one. Strips carry their last vertices over so they
    // continue without a gap: a triangle strip its last two, a line strip its last one.
    FlushImmediateBatch(*this, *state);
    // 768 divides by 2, 3 and 4, so separate lines, triangles and quads end exactly with the batch
    // and need nothing carried over.
    OpenImmediateBatch(*this, *state);
    // Without a fresh batch, later vertices are ignored until the next ImmediateBegin.
    if (state->writePosition == nullptr)
    {
        return;
    }
    if (state->topology == kPrimitiveTriangleStrip)
    {
        // The older vertex goes first. The full batch held 766 strip triangles, an even number, so
        // the first triangle here has the same winding as the first one of the strip.
        state->writePosition[0] = state->carried;
        state->writePosition[1] = state->current;
        state->writePosition += 2;
        // The carried vertices count towards the new batch. Alone they form no primitive, so an
        // ImmediateEnd right after this draws nothing twice.
        state->vertexCount = 2;
    }
    else if (state->topology == kPrimitiveLineStrip)
    {
        state->writePosition[0] = state->current;
        state->writePosition += 1;
        state->vertexCount = 1;
    }
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_Immediate != nullptr)
    {
        m_Immediate->current.normal = Vector3f(x, y, z);
    }
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_Immediate != nullptr)
    {
        m_Immediate->current.color = Vector4f(r, g, b, a);
    }
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_Immediate == nullptr)
    {
        return;
    }
    for (Vector3f& coordinate : m_Immediate->current.texCoords)
    {
        coordinate = Vector3f(x, y, z);
    }
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // A unit outside 0 to 3 is ignored, which keeps the write inside the array.
    if (m_Immediate != nullptr && unit >= 0 && unit < 4)
    {
        m_Immediate->current.texCoords[unit] = Vector3f(x, y, z);
    }
}

void GfxDevice::ImmediateEnd()
{
    if (m_Immediate == nullptr || m_Immediate->writePosition == nullptr)
    {
        return;
    }
    // Also runs for a batch without vertices, since its chunk or buffer write still has to be
    // ended.
    FlushImmediateBatch(*this, *m_Immediate);
}

// Emits the shape as a batch of its own around (x, y, z). Call it outside a begin and end pair:
// inside one its ImmediateBegin is ignored, and its vertices join the open batch with that batch's
// topology.
void GfxDevice::ImmediateShape(int32_t shape, float x, float y, float z, float size)
{
    if (shape != kImmediateShapeCube && shape != kImmediateShapeSphere)
    {
        ErrorString("Unknown ImmediateShape");
        return;
    }
    ImmediateNormal(0.0f, 0.0f, 0.0f);
    if (shape == kImmediateShapeCube)
    {
        // Per face: the axis it faces, and the two axes its corners run along.
        static const int kFaceAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
        static const float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        const float center[3] = {x, y, z};
        ImmediateBegin(kPrimitiveQuads, nullptr);
        for (int face = 0; face < 6; ++face)
        {
            // Faces 0, 2, 4 look down their axis, 1, 3, 5 up; their corner order keeps the winding.
            for (const float* corner : kCorners)
            {
                float p[3];
                // Corners are built in a cube from -1 to 1 and scaled afterwards, so `size` is
                // half the edge: 0.5 gives an edge of 1. Corner 1 of face 0 is (-1, 1, -1).
                p[kFaceAxes[face][0]] = face % 2 == 0 ? -1.0f : 1.0f;
                p[kFaceAxes[face][1]] = corner[0];
                p[kFaceAxes[face][2]] = corner[1];
                ImmediateVertex(center[0] + p[0] * size, center[1] + p[1] * size, center[2] + p[2] * size);
            }
        }
        ImmediateEnd();
        return;
    }
    // Built once, when the first sphere is drawn, and shared by all later ones.
    static const ImmediateDodecahedron kDodecahedron = MakeImmediateDodecahedron();
    // Brings the faces, not the corners, to distance `size`: the cap faces lie at height 0.795 in
    // the unit shape, and 0.795 times 1.258 is 1. The corners end up outside the sphere, at 1.258
    // times `size`.
    const float scale = kImmediateSphereScale * size;
    ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (const uint8_t* face : kDodecahedron.faces)
    {
        // Fans the pentagon from its first corner into (0, 1, 2), (0, 2, 3) and (0, 3, 4). Twelve
        // faces make 108 vertices, which fit into one batch.
        for (int triangle = 0; triangle < 3; ++triangle)
        {
            const uint8_t corners[3] = {face[0], face[triangle + 1], face[triangle + 2]};
            for (uint8_t corner : corners)
            {
                const Vector3f& p = kDodecahedron.corners[corner];
                ImmediateVertex(x + p.x * scale, y + p.y * scale, z + p.z * scale);
            }
        }
    }
    ImmediateEnd();
}
