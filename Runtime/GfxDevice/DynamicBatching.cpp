// The device side of dynamic batching, the same for every device: one chunk of the dynamic vertex
// buffer per batch, filled with meshes, sprites, instances or raw geometry transformed to world
// space, and drawn once with an identity world matrix.

#include "Runtime/GfxDevice/DynamicBatching.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
// The one batch being filled; only the thread that owns the device uses it.
struct DynamicBatchState
{
    // Taken when the batch begins, so the time added at the end covers filling and drawing
    // together.
    int64_t startTicks = 0;
    ShaderChannelBindings bindings;
    // The channels each vertex of the batch carries. Together with the stride it fixes the layout
    // that the writers below must produce.
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    VertexDeclaration* declaration = nullptr;
    // Room in the chunk, in vertices and indices. The index room is counted after quads have
    // become triangles.
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    int32_t topology = kPrimitiveTriangles;
    // Where the next object goes, and also the number added to its indices so that they point at
    // its own vertices.
    int32_t verticesWritten = 0;
    int32_t indicesWritten = 0;
    int32_t meshes = 0;
    // Both pointers lead into the chunk handed out by the dynamic vertex buffer and are written
    // through just while chunkOpen is true.
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    // False before a batch begins, after it ends and when no chunk could be had. The append calls
    // then do nothing.
    bool chunkOpen = false;
};

DynamicBatchState g_DynamicBatch;
// Null until one is installed, and instance batches are ignored meanwhile.
BatchInstanceWriter g_BatchInstanceWriter = nullptr;

int64_t BatchTicksNow()
{
    // The steady clock doesn't jump when the system time is set, so differences stay meaningful.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsBatchStrip(const DynamicBatchState& batch)
{
    return batch.topology == kPrimitiveTriangleStrip;
}

// Copies indices with an offset added and returns how many were written, which for strips can be
// up to three more than `count`. Strips are joined by repeating the last old index and the first
// new one, which gives triangles of no area. After 0 1 2 3, a strip 0 1 2 3 with offset 4 is
// written as 3 4 4 5 6 7.
int32_t CopyBatchIndicesWithOffset(uint16_t* destination, const uint16_t* source, int32_t count, int32_t offset,
                                   bool joinPrevious, bool strip)
{
    uint16_t* out = destination;
    if (strip && joinPrevious && count > 0)
    {
        // Reads the index just before the destination, so joining needs at least one index already
        // written there.
        out[0] = destination[-1];
        out[1] = uint16_t(source[0] + offset);
        out += 2;
    }
    int32_t i = 0;
    // Two indices a step through one 32-bit add, each wrapping in its own 16 bits: the top bit of
    // each half is added apart so no carry crosses into the other half.
    const uint32_t pairOffset = (uint32_t(uint16_t(offset)) << 16) | uint16_t(offset);
    // Leaves at most one index for the loop after it, and a count of 1 goes straight there.
    for (; i + 1 < count; i += 2)
    {
        uint32_t pair;
        std::memcpy(&pair, source + i, 4);
        // For the halves 3 and 0xFFFF with offset 1, the masked sum is 0x00048000 and the xor
        // clears the low top bit. That gives 4 and 0, with no carry into the upper half.
        pair = ((pair & 0x7FFF7FFFu) + (pairOffset & 0x7FFF7FFFu)) ^ ((pair ^ pairOffset) & 0x80008000u);
        std::memcpy(out, &pair, 4);
        out += 2;
    }
    for (; i < count; ++i)
    {
        *out++ = uint16_t(source[i] + offset);
    }
    // Repeating the last index makes the written count even. The next strip then starts at an even
    // position, so its triangles keep their winding, which alternates along a strip.
    if (strip && count % 2 == 1)
    {
        *out = out[-1];
        ++out;
    }
    return int32_t(out - destination);
}

// Room a strip's or list's indices need in the batch, before quads are expanded.
int32_t BatchIndicesNeeded(const DynamicBatchState& batch, int32_t indexCount)
{
    if (batch.topology == kPrimitiveQuads)
    {
        // Four indices become six and an incomplete quad is dropped, so both 8 and 10 indices need
        // 12.
        return indexCount / 4 * 6;
    }
    if (!IsBatchStrip(batch))
    {
        return indexCount;
    }
    // Must match what CopyBatchIndicesWithOffset writes, or a strip could run past the chunk. A
    // second strip of 3 indices needs 3 + 2 + 1 = 6.
    return indexCount + (batch.indicesWritten > 0 ? 2 : 0) + (indexCount % 2);
}

// Appends indices of vertices that start at `sourceFirstVertex` in their source; quads become two
// triangles each.
int32_t AppendBatchIndices(DynamicBatchState& batch, const uint16_t* indices, int32_t indexCount,
                           int32_t sourceFirstVertex)
{
    uint16_t* out = batch.indices + batch.indicesWritten;
    // Moves indices from the source's numbering to the batch's. With 40 vertices written and a
    // source range starting at 100 the offset is -60, so index 103 becomes 43.
    const int32_t offset = batch.verticesWritten - sourceFirstVertex;
    if (batch.topology != kPrimitiveQuads)
    {
        return CopyBatchIndicesWithOffset(out, indices, indexCount, offset, batch.indicesWritten > 0,
                                          IsBatchStrip(batch));
    }
    const int32_t quads = indexCount / 4;
    // The triangles are built in temporary memory first, so the chunk itself is filled by the same
    // copy routine as other lists.
    TempArrayHolder expanded(size_t(quads) * 6 * sizeof(uint16_t));
    uint16_t* triangles = static_cast<uint16_t*>(expanded.Get());
    for (int32_t q = 0; q < quads; ++q)
    {
        const uint16_t* in = indices + q * 4;
        uint16_t* t = triangles + q * 6;
        // The quad 0 1 2 3 is cut along its 0-2 diagonal into 0 1 2 and 0 2 3, both wound like the
        // quad.
        t[0] = in[0];
        t[1] = in[1];
        t[2] = in[2];
        t[3] = in[0];
        t[4] = in[2];
        t[5] = in[3];
    }
    // The expanded quads are a plain triangle list, so neither joining nor padding applies.
    return CopyBatchIndicesWithOffset(out, triangles, quads * 6, offset, false, false);
}

bool HasBatchRoom(const DynamicBatchState& batch, int32_t vertexCount, int32_t indexCount)
{
    // Compares with the room left and not with a sum, so a huge count can't overflow. The written
    // counts stay within the totals, which keeps both differences at zero or above.
    return batch.chunkOpen && vertexCount > 0 && indexCount > 0 &&
           vertexCount <= batch.vertexTotal - batch.verticesWritten &&
           BatchIndicesNeeded(batch, indexCount) <= batch.indexTotal - batch.indicesWritten;
}

bool IsFloatChannel(const ChannelInfo& info, int dimension)
{
    return info.format == kChannelFormatFloat && info.dimension == dimension;
}

// Writes the vertices of one mesh range in the batch layout of `mask`; false when the mesh's data
// does not give that layout with `stride`.
bool WriteBatchMeshVertices(uint8_t* out, const Matrix4x4f& matrix, const VertexBufferData& data, int32_t firstVertex,
                            int32_t vertexCount, uint32_t mask, uint32_t stride, uint32_t flags)
{
    const uint32_t used = mask & data.GetAvailableChannels();
    // The mesh has to supply every channel of the batch, and channel 0 must be among them, since
    // nothing is filled in for missing ones.
    if (used != mask || (used & 1u) == 0)
    {
        return false;
    }
    const ChannelInfo* channels = data.channels.channels;
    const bool withNormal = (used & (1u << kShaderChannelNormal)) != 0;
    const bool withTangent = (used & (1u << kShaderChannelTangent)) != 0;
    // The transforms read three floats for position and normal and four for the tangent, so data
    // in other formats is refused before a byte is written.
    if (!IsFloatChannel(channels[kShaderChannelVertex], 3) ||
        (withNormal && !IsFloatChannel(channels[kShaderChannelNormal], 3)) ||
        (withTangent && !IsFloatChannel(channels[kShaderChannelTangent], 4)))
    {
        return false;
    }
    // Every used channel must lie inside its stream's vertex; the copied ones form one block.
    uint32_t extraSize = 0;
    // Stays true while the copied channels follow each other without gaps in the position's
    // stream, and also when there are none.
    bool oneBlock = true;
    int firstExtra = -1;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((used & (1u << channel)) == 0)
        {
            continue;
        }
        const ChannelInfo& info = channels[channel];
        const uint32_t size = uint32_t(GetChannelFormatSize(info.format)) * info.dimension;
        // The size test also rejects unknown formats, whose component size is 0. The last test
        // keeps a channel from reading into the following vertex.
        if (info.stream >= kBatchMaxVertexStreams || data.streams[info.stream] == nullptr || size == 0 ||
            info.offset + size > data.strides[info.stream])
        {
            return false;
        }
        // Colour and texture coordinates are copied unchanged. Position, normal and tangent have
        // their own steps.
        if (channel >= kShaderChannelColor && channel <= kShaderChannelTexCoord3)
        {
            if (firstExtra < 0)
            {
                firstExtra = channel;
            }
            const ChannelInfo& first = channels[firstExtra];
            // extraSize still holds the bytes before this channel. With colour at offset 24 and 4
            // bytes long, the next copied channel must sit at 28.
            oneBlock = oneBlock && info.stream == channels[kShaderChannelVertex].stream &&
                       info.stream == first.stream && info.offset == first.offset + extraSize;
            extraSize += size;
        }
    }
    // The batch's vertices lie exactly `stride` apart, so a mesh whose channels add up to another
    // size can't join. Position, normal, a 4-byte colour and two-float coordinates give 36.
    if (stride != 12 + (withNormal ? 12u : 0u) + extraSize + (withTangent ? 16u : 0u))
    {
        return false;
    }
    const ChannelInfo& position = channels[kShaderChannelVertex];
    const uint8_t* base = data.streams[position.stream] + size_t(firstVertex) * data.strides[position.stream];
    const int32_t vertexStride = int32_t(data.strides[position.stream]);
    const auto relative = [&](int channel)
    {
        const ChannelInfo& info = channels[channel];
        // Answers -1 for a channel in another stream or placed before the position, as the offsets
        // passed on must be positive distances from the position.
        return info.stream == position.stream && info.offset > position.offset ? int32_t(info.offset - position.offset)
                                                                               : -1;
    };
    const int32_t normalOffset = withNormal ? relative(kShaderChannelNormal) : -1;
    const int32_t tangentOffset = withTangent ? relative(kShaderChannelTangent) : -1;
    // A wanted normal or tangent with -1 here has to take the loop further down.
    // TransformVerticesForBatch would read a negative offset as a channel that is absent.
    if (oneBlock && (!withNormal || normalOffset > 0) && (!withTangent || tangentOffset > 0))
    {
        // Null goes together with an extraSize of 0, so the block is not read.
        const uint8_t* block = firstExtra >= 0 ? base + channels[firstExtra].offset : nullptr;
        TransformVerticesForBatch(out, matrix, vertexCount, base + position.offset, normalOffset, tangentOffset,
                                  vertexStride, block, int32_t(extraSize), vertexStride, flags);
        return true;
    }
    // Channels spread over streams or out of order: positions, normals and tangents through the
    // transform, the other channels one by one.
    const int32_t outStride = int32_t(stride);
    Matrix4x4f normalMatrix;
    // Built once for the mesh, as it depends on the matrix and flags and not on the vertex.
    GetBatchNormalMatrix(matrix, flags, normalMatrix);
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* o = out + size_t(v) * outStride;
        const auto source = [&](int channel)
        {
            const ChannelInfo& info = channels[channel];
            // Each channel steps with the stride of its own stream, so the streams may have
            // different vertex sizes.
            return data.streams[info.stream] + size_t(firstVertex + v) * data.strides[info.stream] + info.offset;
        };
        Vector3f p;
        std::memcpy(&p, source(kShaderChannelVertex), 12);
        p = matrix.MultiplyPoint3(p);
        std::memcpy(o, &p, 12);
        uint8_t* cursor = o + 12;
        if (withNormal)
        {
            Vector3f n;
            std::memcpy(&n, source(kShaderChannelNormal), 12);
            n = normalMatrix.MultiplyVector3(n);
            std::memcpy(cursor, &n, 12);
            cursor += 12;
        }
        // Ascending channel order, with the tangent left for last, gives the same byte layout as
        // the block path above.
        for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
        {
            if ((used & (1u << channel)) != 0)
            {
                const ChannelInfo& info = channels[channel];
                const size_t size = size_t(GetChannelFormatSize(info.format)) * info.dimension;
                std::memcpy(cursor, source(channel), size);
                cursor += size;
            }
        }
        if (withTangent)
        {
            float t[4];
            std::memcpy(t, source(kShaderChannelTangent), 16);
            const Vector3f d = normalMatrix.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            std::memcpy(cursor, &d, 12);
            std::memcpy(cursor + 12, &t[3], 4);
        }
    }
    return true;
}

void AdvanceBatch(DynamicBatchState& batch, int32_t vertices, int32_t indices, int32_t objects)
{
    // Called after both vertices and indices are in place. A refused object doesn't get here, and
    // the next one overwrites whatever it left.
    batch.verticesWritten += vertices;
    batch.indicesWritten += indices;
    batch.meshes += objects;
}

int32_t BatchPrimitiveCount(int32_t topology, int32_t indices)
{
    switch (topology)
    {
        case kPrimitiveTriangles:
        // Quads were turned into triangles on the way in, so their indices are counted in threes
        // as well.
        case kPrimitiveQuads:
            return indices / 3;
        case kPrimitiveTriangleStrip:
            // The triangles of no area that join strips are included: two joined strips of 4
            // indices hold 10, which counts as 8.
            return indices > 2 ? indices - 2 : 0;
        case kPrimitiveLines:
            return indices / 2;
        case kPrimitiveLineStrip:
            return indices > 1 ? indices - 1 : 0;
        case kPrimitivePoints:
            return indices;
        default:
            return 0;
    }
}
} // namespace

uint32_t VertexBufferData::GetAvailableChannels() const
{
    uint32_t mask = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // Dimension 0 marks a channel that the data doesn't have.
        if (channels.channels[channel].dimension != 0)
        {
            mask |= 1u << channel;
        }
    }
    return mask;
}

void SetBatchInstanceWriter(BatchInstanceWriter writer)
{
    g_BatchInstanceWriter = writer;
}

BatchInstanceWriter GetBatchInstanceWriter()
{
    return g_BatchInstanceWriter;
}

int32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, int32_t count, int32_t sourceFirstVertex,
                         int32_t verticesInBatch, bool strip)
{
    // Joining depends here on the vertex count and not on written indices. A strip passed with
    // verticesInBatch above 0 therefore needs a written index right before `destination`.
    return CopyBatchIndicesWithOffset(destination, source, count, verticesInBatch - sourceFirstVertex,
                                      verticesInBatch > 0, strip);
}

// Resets the shared batch state and asks the dynamic vertex buffer for one chunk of the full size.
// The append calls then fill it in turn and EndDynamicBatching draws it. A failed request isn't
// reported: chunkOpen stays false and the following calls of the batch do nothing.
void GfxDevice::BeginDynamicBatching(const ShaderChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, int32_t vertexTotal, int32_t indexTotal,
                                     int32_t topology)
{
    DynamicBatchState& batch = g_DynamicBatch;
    batch.startTicks = BatchTicksNow();
    batch.bindings = bindings;
    batch.channelMask = channelMask;
    batch.stride = stride;
    batch.declaration = declaration;
    // Negative totals count as 0, which keeps the conversion to unsigned below from producing huge
    // sizes.
    batch.vertexTotal = vertexTotal > 0 ? vertexTotal : 0;
    batch.indexTotal = indexTotal > 0 ? indexTotal : 0;
    if (topology == kPrimitiveQuads)
    {
        // Room for two triangles per whole quad: 8 quad indices become 12.
        batch.indexTotal = batch.indexTotal / 4 * 6;
    }
    batch.topology = topology;
    batch.verticesWritten = 0;
    batch.indicesWritten = 0;
    batch.meshes = 0;
    batch.vertices = nullptr;
    batch.indices = nullptr;
    void* vertices = nullptr;
    void* indices = nullptr;
    // The first two tests stop the request for an empty vertex layout or batch. Quads are
    // requested as triangles because that is how their indices are stored.
    batch.chunkOpen =
        stride > 0 && batch.vertexTotal > 0 &&
        GetDynamicVBO().GetChunk(stride, uint32_t(batch.vertexTotal), uint32_t(batch.indexTotal),
                                 topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, &vertices, &indices);
    // A null index pointer is accepted when no indices were asked for, while vertices are needed
    // in either case.
    batch.chunkOpen = batch.chunkOpen && vertices != nullptr && (indices != nullptr || batch.indexTotal == 0);
    batch.vertices = static_cast<uint8_t*>(vertices);
    batch.indices = static_cast<uint16_t*>(indices);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int32_t firstVertex,
                                 int32_t vertexCount, const uint16_t* indices, int32_t indexCount, uint32_t flags)
{
    DynamicBatchState& batch = g_DynamicBatch;
    // The room test runs first and guarantees a positive vertexCount, so the range check below can
    // subtract it without overflow.
    if (indices == nullptr || !HasBatchRoom(batch, vertexCount, indexCount) || firstVertex < 0 ||
        firstVertex > vertices.vertexCount - vertexCount)
    {
        return;
    }
    uint8_t* out = batch.vertices + size_t(batch.verticesWritten) * batch.stride;
    // On failure the counters stay as they were, so the mesh is left out and the batch goes on.
    if (!WriteBatchMeshVertices(out, matrix, vertices, firstVertex, vertexCount, batch.channelMask, batch.stride,
                                flags))
    {
        return;
    }
    // Has to run before AdvanceBatch, because the index offset is taken from the number of
    // vertices written before this mesh.
    const int32_t written = AppendBatchIndices(batch, indices, indexCount, firstVertex);
    AdvanceBatch(batch, vertexCount, written, 1);
}

void GfxDevice::EndDynamicBatching(TransformType type)
{
    DynamicBatchState& batch = g_DynamicBatch;
    // Ending a batch that got no chunk, or ending twice, has no effect.
    if (!batch.chunkOpen)
    {
        return;
    }
    batch.chunkOpen = false;
    DynamicVBO& vbo = GetDynamicVBO();
    // Gives the chunk back with the counts really used, which may be below what was reserved. This
    // happens even for an empty batch, which then returns without drawing or touching the
    // statistics.
    vbo.ReleaseChunk(uint32_t(batch.verticesWritten), uint32_t(batch.indicesWritten));
    if (batch.indicesWritten == 0)
    {
        return;
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    // The matrix is identity, but the caller's transform type is still passed on with it.
    SetWorldMatrixAndType(identity, type);
    vbo.DrawChunk(batch.bindings, batch.declaration);
    m_Stats.m_DynamicBatchingTicks += BatchTicksNow() - batch.startTicks;
    m_Stats.AddDynamicBatch(BatchPrimitiveCount(batch.topology, batch.indicesWritten), batch.verticesWritten,
                            batch.meshes);
}

// Lets the installed writer fill the rest of the chunk directly. The writer gets the next free
// vertex and index, the room left and the number of its first vertex, which it needs to number its
// indices. It reports back through `output` how much it used.
void GfxDevice::DynamicBatchInstances(const BatchInstanceTemplate* const* templates, int32_t templateCount,
                                      const BatchInstanceData* instances, int32_t instanceCount)
{
    DynamicBatchState& batch = g_DynamicBatch;
    if (!batch.chunkOpen || g_BatchInstanceWriter == nullptr || instances == nullptr || instanceCount <= 0)
    {
        return;
    }
    BatchInstanceOutput output;
    output.vertices = batch.vertices + size_t(batch.verticesWritten) * batch.stride;
    output.indices = batch.indices + batch.indicesWritten;
    output.firstVertex = batch.verticesWritten;
    output.vertexRoom = batch.vertexTotal - batch.verticesWritten;
    output.indexRoom = batch.indexTotal - batch.indicesWritten;
    // When the writer answers false nothing is counted, so the following object starts at the same
    // place.
    if (!g_BatchInstanceWriter(output, templates, templateCount, instances, instanceCount))
    {
        return;
    }
    // A writer that claims more than the room it had is not believed past it.
    const int32_t vertices = output.verticesWritten < 0 ? 0 : std::min(output.verticesWritten, output.vertexRoom);
    const int32_t indicesWritten = output.indicesWritten < 0 ? 0 : std::min(output.indicesWritten, output.indexRoom);
    AdvanceBatch(batch, vertices, indicesWritten, instanceCount);
}

void GfxDevice::DynamicBatchGeometry(const Matrix4x4f& matrix, const void* vertices, int32_t vertexCount,
                                     const uint16_t* indices, int32_t indexCount, uint32_t)
{
    DynamicBatchState& batch = g_DynamicBatch;
    if (vertices == nullptr || indices == nullptr || !HasBatchRoom(batch, vertexCount, indexCount))
    {
        return;
    }
    const bool withNormals = (batch.channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool withTangents = (batch.channelMask & (1u << kShaderChannelTangent)) != 0;
    // TransformRawVerticesForBatch returns without writing for such a stride and doesn't report
    // it. Checking here keeps unwritten vertices from being counted.
    if (batch.stride < 12u + (withNormals ? 12u : 0u) + (withTangents ? 16u : 0u))
    {
        return;
    }
    TransformRawVerticesForBatch(batch.vertices + size_t(batch.verticesWritten) * batch.stride, matrix,
                                 size_t(vertexCount) * batch.stride, vertices, int32_t(batch.stride), withNormals,
                                 withTangents);
    // The indices count from the start of the passed vertices, so the offset is just the number of
    // vertices already in the batch.
    const int32_t written = AppendBatchIndices(batch, indices, indexCount, 0);
    AdvanceBatch(batch, vertexCount, written, 1);
}

uint32_t GetSpriteVertexStride(uint32_t channelMask)
{
    const bool withNormal = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool withTangent = (channelMask & (1u << kShaderChannelTangent)) != 0;
    // 24 is 12 bytes of position, 4 of colour and 8 of texture coordinates. A normal and a tangent
    // bring it to 52.
    return 24u + (withNormal ? 12u : 0u) + (withTangent ? 16u : 0u);
}

bool WriteSpriteVertices(void* outStart, const Matrix4x4f& matrix, const SpriteVertex* vertices, int32_t vertexCount,
                         uint32_t channelMask, uint32_t stride, uint32_t color)
{
    // The stride must match exactly, so a batch with further channels refuses sprites. Zero
    // vertices are accepted and write nothing.
    if (vertices == nullptr || vertexCount < 0 || stride != GetSpriteVertexStride(channelMask))
    {
        return false;
    }
    const bool withNormal = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool withTangent = (channelMask & (1u << kShaderChannelTangent)) != 0;
    uint8_t* out = static_cast<uint8_t*>(outStart);
    if (withTangent && !withNormal)
    {
        // The matrix's first column is where the sprite's x axis ends up, so one tangent serves
        // all vertices. It keeps the matrix's scale.
        const float tangent[4] = {matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0), -1.0f};
        for (int32_t v = 0; v < vertexCount; ++v, out += stride)
        {
            const Vector3f p = matrix.MultiplyPoint3(vertices[v].pos);
            std::memcpy(out, &p, 12);
            // The given colour goes to every vertex. Colour at 12, coordinates at 16 and tangent
            // at 24 end at 40, the stride for a tangent without a normal.
            std::memcpy(out + 12, &color, 4);
            std::memcpy(out + 16, &vertices[v].uv, 8);
            std::memcpy(out + 24, tangent, 16);
        }
        return true;
    }
    // A tangent without a normal was handled above, so withTangent here means that both are
    // present.
    const TransformSpriteVerticesFunction kernel = withTangent  ? &TransformSpriteVerticesNormalTangent
                                                   : withNormal ? &TransformSpriteVerticesNormal
                                                                : &TransformSpriteVertices;
    kernel(vertices, vertices + vertexCount, matrix, out, color);
    return true;
}

void GfxDevice::DynamicBatchSprite(const Matrix4x4f& matrix, const SpriteVertex* vertices, int32_t vertexCount,
                                   const uint16_t* indices, int32_t indexCount, uint32_t color)
{
    DynamicBatchState& batch = g_DynamicBatch;
    if (vertices == nullptr || indices == nullptr || !HasBatchRoom(batch, vertexCount, indexCount))
    {
        return;
    }
    uint8_t* out = batch.vertices + size_t(batch.verticesWritten) * batch.stride;
    // The colour is written into the vertices, so sprites of different colours can share one
    // batch.
    if (!WriteSpriteVertices(out, matrix, vertices, vertexCount, batch.channelMask, batch.stride, color))
    {
        return;
    }
    const int32_t written = AppendBatchIndices(batch, indices, indexCount, 0);
    AdvanceBatch(batch, vertexCount, written, 1);
}
