/*
 * Draws the particles of a mesh-mode system by writing a full copy of a mesh, vertices and
 * indices, into the device's dynamic buffer for each particle. DrawMeshParticles reads the
 * renderer's usable meshes into MeshParticleSource records, merges their channels with what the
 * pass reads into a single vertex layout, and picks each particle's mesh from its random seed. It
 * then fills and draws the particles batch by batch, handing each one's matrices to
 * WriteMeshParticleVertices, which moves a write cursor shared by the batch. The layout has to be
 * final before the first batch, because the chunk's stride, the writer's offsets and the vertex
 * declaration must agree.
 */
#include "Runtime/Particles/ParticleMeshGeometry.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The random value that picks a particle's mesh.
constexpr uint32_t kMeshChoiceOffset = 0xBC524E5Fu;
// A mesh batch is closed before its vertices would pass what 16-bit indices reach, and before its
// indices pass what one chunk of the buffer takes.
constexpr uint32_t kMaxMeshBatchVertices = 65536;
constexpr uint32_t kMaxMeshBatchIndices = 31999;

// Adding one to the mesh channel makes 255 leave the particle channel unchanged: 200 * 256 >> 8 is
// 200, while a mesh value of 127 gives 200 * 128 >> 8 = 100. The largest product, 255 * 256 >> 8,
// is 255, so the cast back to a byte loses nothing.
uint8_t ColorChannelProduct(uint32_t particle, uint32_t mesh, int shift)
{
    const uint32_t a = (particle >> shift) & 0xFFu;
    const uint32_t b = (mesh >> shift) & 0xFFu;
    return uint8_t((a * (b + 1u)) >> 8);
}

// The stride is stored whatever the pointer turns out to be, so callers judge a channel's presence
// by the returned pointer alone.
const uint8_t* ChannelData(const Mesh& mesh, int channel, uint8_t format, uint8_t dimension, uint32_t& stride)
{
    const MeshChannelPointerConst pointer = mesh.GetChannelPointerConst(channel, format, dimension);
    stride = pointer.stride;
    return pointer.pointer;
}

// Null for a slot that ends the list of usable meshes: no mesh, no vertices or no triangles.
bool ReadMeshSource(const Mesh* mesh, const uint16_t* indices, uint32_t indexCount, uint32_t passMask,
                    MeshParticleSource& source)
{
    // The empty index list has to be turned away here: std::max_element below would otherwise
    // return the end pointer, which must not be dereferenced.
    if (mesh == nullptr || indices == nullptr || indexCount == 0 || mesh->GetVertexCount() == 0)
    {
        return false;
    }
    // A failure past this point leaves the record partly filled. That does no harm because the
    // caller does not count the slot and stops reading there.
    source = MeshParticleSource();
    source.positions = ChannelData(*mesh, kShaderChannelVertex, kChannelFormatFloat, 3, source.positionStride);
    if (source.positions == nullptr)
    {
        return false;
    }
    source.vertexCount = mesh->GetVertexCount();
    source.normals = ChannelData(*mesh, kShaderChannelNormal, kChannelFormatFloat, 3, source.normalStride);
    source.tangents = ChannelData(*mesh, kShaderChannelTangent, kChannelFormatFloat, 4, source.tangentStride);
    source.colors = ChannelData(*mesh, kShaderChannelColor, kChannelFormatColor, 4, source.colorStride);
    for (int k = 0; k < 4; ++k)
    {
        // A set the pass does not read keeps dimension 0, so it takes no room in the batch layout.
        if ((passMask & ChannelBit(kShaderChannelTexCoord0 + k)) == 0)
        {
            continue;
        }
        const ChannelInfo& info = mesh->GetVertexData().GetChannel(kShaderChannelTexCoord0 + k);
        // Sets not stored as floats count as absent, since the vertex writer copies the components
        // as raw floats.
        if (info.dimension == 0 || info.format != kChannelFormatFloat)
        {
            continue;
        }
        source.texCoords[k] =
            ChannelData(*mesh, kShaderChannelTexCoord0 + k, kChannelFormatFloat, 1, source.texCoordStrides[k]);
        // Four is the limit because the vertex writer gathers a set in an array of four floats. A
        // null pointer records 0, which keeps the writer from reading through it.
        source.texCoordDimensions[k] = source.texCoords[k] != nullptr ? std::min<uint8_t>(info.dimension, 4) : 0;
    }
    // The triangles were copied when the meshes were cached; a mesh given fewer vertices since
    // would have them reach past its copy in the batch.
    if (*std::max_element(indices, indices + indexCount) >= source.vertexCount)
    {
        return false;
    }
    source.indices = indices;
    source.indexCount = indexCount;
    return true;
}

// The copy through memcpy works at any byte alignment, and widening the stride first keeps the
// offset product from wrapping at 32 bits.
Vector3f ReadVector3(const uint8_t* data, uint32_t stride, uint32_t vertex)
{
    Vector3f v;
    std::memcpy(&v, data + size_t(stride) * vertex, sizeof v);
    return v;
}
} // namespace

// Position and colour are written without a test, so the layout must hold both channels; the
// others follow its flags and widths. The cursor ends exactly vertexCount strides further on,
// which lets the next particle's copy follow directly.
void WriteMeshParticleVertices(const MeshParticleSource& source, uint32_t particleColor,
                               const MeshParticleLayout& layout, const Matrix4x4f& scaled, const Matrix4x4f& rotation,
                               uint8_t*& cursor)
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    const Vector4f zeroTangent(0.0f, 0.0f, 0.0f, 0.0f);
    const uint32_t white = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < source.vertexCount; ++v, cursor += layout.stride)
    {
        const Vector3f position = scaled.MultiplyPoint3(ReadVector3(source.positions, source.positionStride, v));
        std::memcpy(cursor + layout.offsets[kShaderChannelVertex], &position, sizeof position);
        if (layout.normals)
        {
            const Vector3f n = source.normals != nullptr ? ReadVector3(source.normals, source.normalStride, v) : zero;
            // This matrix carries no size, so normals keep their length however large the particle
            // is. A mesh without normals writes zero vectors, which turning leaves at zero.
            const Vector3f turned = rotation.MultiplyVector3(n);
            std::memcpy(cursor + layout.offsets[kShaderChannelNormal], &turned, sizeof turned);
        }
        // White is neutral in ColorChannelProduct, so a mesh without colours shows the plain
        // particle colour.
        uint32_t meshColor = white;
        if (source.colors != nullptr)
        {
            std::memcpy(&meshColor, source.colors + size_t(source.colorStride) * v, sizeof meshColor);
        }
        const uint8_t color[4] = {
            ColorChannelProduct(particleColor, meshColor, 0), ColorChannelProduct(particleColor, meshColor, 8),
            ColorChannelProduct(particleColor, meshColor, 16), ColorChannelProduct(particleColor, meshColor, 24)};
        std::memcpy(cursor + layout.offsets[kShaderChannelColor], color, sizeof color);
        for (int k = 0; k < 4; ++k)
        {
            const uint8_t width = layout.texCoordWidths[k];
            if (width == 0)
            {
                continue;
            }
            // Components the mesh lacks stay zero: a two-float set in a four-float slot becomes
            // (u, v, 0, 0), and a mesh without the set writes zeros. Skipping the write would
            // leave whatever the buffer held before.
            float values[4] = {};
            const uint8_t dimension = std::min(source.texCoordDimensions[k], width);
            if (dimension > 0)
            {
                std::memcpy(values, source.texCoords[k] + size_t(source.texCoordStrides[k]) * v,
                            sizeof(float) * dimension);
            }
            std::memcpy(cursor + layout.offsets[kShaderChannelTexCoord0 + k], values, sizeof(float) * width);
        }
        if (layout.tangents)
        {
            Vector4f t = zeroTangent;
            if (source.tangents != nullptr)
            {
                std::memcpy(&t, source.tangents + size_t(source.tangentStride) * v, sizeof t);
            }
            const Vector3f turned = rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            // The w component is not part of the direction; by convention it gives the bitangent's
            // sign, so it passes through unturned.
            const Vector4f out(turned.x, turned.y, turned.z, t.w);
            std::memcpy(cursor + layout.offsets[kShaderChannelTangent], &out, sizeof out);
        }
    }
}

// Particles keep their array order across batches, even where neighbours use different meshes, so
// an earlier sort survives. The colours and sizes in `values` must cover every particle; its
// frames are not read here.
void DrawMeshParticles(const ParticleArrays& particles, const ParticleRenderValues& values,
                       const BillboardRenderParameters& parameters, const ShaderChannelBindings& channels,
                       const Matrix4x4f& world)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || parameters.renderer == nullptr || particles.GetCount() == 0)
    {
        return;
    }
    const uint32_t passMask = channels.sourceMask;
    MeshParticleSource sources[4];
    int sourceCount = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (!ReadMeshSource(parameters.renderer->GetCachedMesh(i), parameters.meshIndices[i],
                            parameters.meshIndexCounts[i], passMask, sources[sourceCount]))
        {
            // The first unusable slot ends the list, so with slots 0 and 2 filled and slot 1 empty
            // only slot 0 is used.
            break;
        }
        ++sourceCount;
    }
    if (sourceCount == 0)
    {
        return;
    }

    MeshParticleLayout layout;
    layout.tangents = (passMask & ChannelBit(kShaderChannelTangent)) != 0;
    // A pass that reads tangents gets normals as well, even when its mask leaves them out.
    layout.normals = layout.tangents || (passMask & ChannelBit(kShaderChannelNormal)) != 0;
    // Both channels are included whatever the pass reads, since the vertex writer stores them
    // unconditionally.
    uint32_t mask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor);
    mask |= layout.normals ? ChannelBit(kShaderChannelNormal) : 0u;
    mask |= layout.tangents ? ChannelBit(kShaderChannelTangent) : 0u;
    int setCount = 0;
    uint8_t widths[4] = {};
    for (int s = 0; s < sourceCount; ++s)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (sources[s].texCoordDimensions[k] > 0)
            {
                // Counts up to the highest set in use, gaps included. With sets 0 and 2 present
                // the count is 3, and set 1 is laid out and filled with zeros. Each width is the
                // largest among the meshes, so one layout fits them all.
                setCount = std::max(setCount, k + 1);
                widths[k] = std::max<uint8_t>(widths[k], sources[s].texCoordDimensions[k]);
            }
        }
    }
    VertexChannelFormats formats;
    formats[kShaderChannelVertex] = ChannelFormat{kChannelFormatFloat, 3};
    formats[kShaderChannelNormal] = ChannelFormat{kChannelFormatFloat, 3};
    formats[kShaderChannelColor] = ChannelFormat{kChannelFormatColor, 4};
    formats[kShaderChannelTangent] = ChannelFormat{kChannelFormatFloat, 4};
    for (int k = 0; k < 4; ++k)
    {
        // A set takes at least two floats; a one-float set is padded with a zero.
        const uint8_t width = k < setCount ? std::max<uint8_t>(2, widths[k]) : 2;
        formats[kShaderChannelTexCoord0 + k] = ChannelFormat{kChannelFormatFloat, width};
        if (k < setCount)
        {
            mask |= ChannelBit(kShaderChannelTexCoord0 + k);
            layout.texCoordWidths[k] = width;
        }
    }
    ChannelInfo layoutChannels[kShaderChannelCount] = {};
    layout.stride = BuildChannelLayoutForMask(mask, &formats, layoutChannels);
    // The offsets array has eight entries, so kShaderChannelCount must not exceed eight.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        layout.offsets[c] = layoutChannels[c].offset;
    }
    VertexFormatManager* formatManager = GetVertexFormatManager();
    VertexFormat* format = formatManager != nullptr ? formatManager->GetVertexFormat(layoutChannels) : nullptr;
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(mask, nullptr) : nullptr;

    const size_t count = particles.GetCount();
    const bool hasAxis = particles.HasAxisOfRotation();
    DynamicVBO& vbo = device->GetDynamicVBO();
    size_t first = 0;
    // One byte per particle is enough for an index below four. The choice is made once, ahead of
    // the batches, because the loop that measures a batch and the loop that fills it must see the
    // same mesh.
    TempArrayHolder choiceBuffer(count);
    uint8_t* choices = static_cast<uint8_t*>(choiceBuffer.Get());
    for (size_t i = 0; i < count; ++i)
    {
        const float rho = ParticleRandomValue(particles.randomSeed[i], kMeshChoiceOffset);
        int choice = 0;
        for (int l = 0; l < sourceCount; ++l)
        {
            // The range 0 to 1 is cut into equal parts closed at both ends, and the first match
            // wins. With two meshes a value of 0.5 takes mesh 0; with three it falls between 1/3
            // and 2/3 and takes mesh 1.
            if (float(l) / float(sourceCount) <= rho && rho <= float(l + 1) / float(sourceCount))
            {
                choice = l;
                break;
            }
        }
        choices[i] = uint8_t(choice);
    }
    while (first < count)
    {
        // The batch takes particles while it holds fewer than 65536 vertices and at most 31999
        // indices, but never one whose mesh would carry it past 65536 vertices: the indices are
        // 16-bit.
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        size_t end = first;
        while (end < count && vertexTotal < kMaxMeshBatchVertices && indexTotal <= kMaxMeshBatchIndices)
        {
            const MeshParticleSource& source = sources[choices[end]];
            // The first particle is accepted whatever its vertex count, so each batch makes
            // progress. A mesh above the limit is then drawn alone with base 0, where its own
            // 16-bit indices still hold. With meshes of 30000 vertices, a third copy would reach
            // 90000 and is left to the next batch.
            if (end > first && vertexTotal + source.vertexCount > kMaxMeshBatchVertices)
            {
                break;
            }
            vertexTotal += source.vertexCount;
            indexTotal += source.indexCount;
            ++end;
        }
        void* vertexPointer = nullptr;
        void* indexPointer = nullptr;
        if (!vbo.GetChunk(layout.stride, vertexTotal, indexTotal, kPrimitiveTriangles, &vertexPointer, &indexPointer) ||
            vertexPointer == nullptr || indexPointer == nullptr)
        {
            return;
        }
        uint8_t* cursor = static_cast<uint8_t*>(vertexPointer);
        uint16_t* indexCursor = static_cast<uint16_t*>(indexPointer);
        uint32_t base = 0;
        for (size_t i = first; i < end; ++i)
        {
            const MeshParticleSource& source = sources[choices[i]];
            Vector3f axis = hasAxis ? particles.AxisOfRotation()[i] : Vector3f(0.0f, 1.0f, 0.0f);
            const float length = Magnitude(axis);
            // An axis too short to normalise falls back to up, which avoids a division by zero
            // that would spread NaN through the matrix.
            axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
            // Builds a unit quaternion from axis and angle in radians, which takes the half angle:
            // a rotation of pi about up gives (0, 1, 0, 0).
            const float half = particles.rotation[i] * 0.5f;
            const float sine = std::sin(half);
            Quaternionf q;
            q.x = axis.x * sine;
            q.y = axis.y * sine;
            q.z = axis.z * sine;
            q.w = std::cos(half);
            Matrix4x4f rotation;
            rotation.SetTR(Vector3f(0.0f, 0.0f, 0.0f), q);
            const float size = values.sizes[i];
            // The size goes into a copy, because the directions still need the unscaled rotation.
            Matrix4x4f scaled = rotation;
            for (int column = 0; column < 3; ++column)
            {
                for (int row = 0; row < 3; ++row)
                {
                    scaled.Get(row, column) *= size;
                }
            }
            const Vector3f& position = particles.position[i];
            scaled.Get(0, 3) = position.x;
            scaled.Get(1, 3) = position.y;
            scaled.Get(2, 3) = position.z;
            WriteMeshParticleVertices(source, values.colors[i], layout, scaled, rotation, cursor);
            for (uint32_t k = 0; k < source.indexCount; ++k)
            {
                // The sum fits 16 bits because ReadMeshSource has checked each index against its
                // vertex count and the batch limits the total. In a batch of 24-vertex meshes the
                // third copy has base 48, so index 5 becomes 53.
                indexCursor[k] = uint16_t(source.indices[k] + base);
            }
            indexCursor += source.indexCount;
            base += source.vertexCount;
        }
        vbo.ReleaseChunk(vertexTotal, indexTotal);
        device->SetViewMatrix(parameters.view);
        // The vertices are still in the particles' own space, so the device must apply M; the
        // billboard quads, by contrast, are written in view space.
        device->SetWorldMatrix(world);
        vbo.DrawChunk(channels, declaration);
        first = end;
    }
}
