#include "Runtime/Particles/ParticleGeometry.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 4.0f;
// The random value that picks a particle's mesh.
constexpr uint32_t kMeshChoiceOffset = 0xBC524E5Fu;
// A mesh batch is closed before its vertices would pass what 16-bit indices reach, and before its
// indices pass what one chunk of the buffer takes.
constexpr uint32_t kMaxMeshBatchVertices = 65536;
constexpr uint32_t kMaxMeshBatchIndices = 31999;

Vector3f MultiplyVector(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// Normalised, or zero when the length is at most 1e-5.
Vector3f QuadAxisOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The render size clamped to the largest size allowed at the particle's view depth (no clamp where
// that limit is negative).
float ClampedSize(const BillboardRenderParameters& parameters, float size, float depth)
{
    const float limit = parameters.maxSizeConstant + parameters.maxSizeDepth * depth;
    return limit >= 0.0f && limit < size ? limit : size;
}

struct FrameTile
{
    float u0, u1, v0, v1;
};

FrameTile TileOfFrame(const BillboardRenderParameters& parameters, uint32_t frame)
{
    const uint32_t tilesX = uint32_t(parameters.tilesX);
    const float column = float(frame % tilesX);
    const float row = float(frame / tilesX);
    FrameTile tile;
    tile.u0 = column * parameters.inverseTilesX;
    tile.u1 = tile.u0 + parameters.inverseTilesX;
    tile.v0 = (1.0f - parameters.inverseTilesY) - row * parameters.inverseTilesY;
    tile.v1 = tile.v0 + parameters.inverseTilesY;
    return tile;
}

// Corners 0 to 3 take (u0, v1), (u1, v1), (u1, v0), (u0, v0) of the particle's frame; the tangents
// take the same corners of the next frame, which is not wrapped, with the blend between the two.
void WriteTexCoords(ParticleQuadVertex* quad, const BillboardRenderParameters& parameters,
                    const ParticleRenderValues& values, size_t i)
{
    if (!parameters.hasFrames || values.frames == nullptr)
    {
        const Vector2f corners[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
        for (int c = 0; c < 4; ++c)
        {
            quad[c].uv = corners[c];
            quad[c].tangent = Vector4f(corners[c].x, corners[c].y, 0.0f, 0.0f);
        }
        return;
    }
    const float position = parameters.frameCount * values.frames[i];
    // A frame value outside [0, 1] (or not a number) stays on the sheet's range of frames rather
    // than converting with undefined behaviour.
    const float bounded = position > 0.0f ? std::min(position, parameters.frameCount) : 0.0f;
    const uint32_t frame = uint32_t(bounded);
    const float blend = bounded - float(frame);
    const FrameTile now = TileOfFrame(parameters, frame);
    const FrameTile next = TileOfFrame(parameters, frame + 1);
    quad[0].uv = Vector2f(now.u0, now.v1);
    quad[1].uv = Vector2f(now.u1, now.v1);
    quad[2].uv = Vector2f(now.u1, now.v0);
    quad[3].uv = Vector2f(now.u0, now.v0);
    quad[0].tangent = Vector4f(next.u0, next.v1, blend, 0.0f);
    quad[1].tangent = Vector4f(next.u1, next.v1, blend, 0.0f);
    quad[2].tangent = Vector4f(next.u1, next.v0, blend, 0.0f);
    quad[3].tangent = Vector4f(next.u0, next.v0, blend, 0.0f);
}

// V^-1 (c e) for the three view axes e, taken once per writer call: the corner normal terms are
// then three multiply-adds of the corner direction.
struct CornerNormalAxes
{
    Vector3f x, y, z;

    CornerNormalAxes(const Matrix4x4f& viewInverse, float scale)
        : x(MultiplyVector(viewInverse, Vector3f(scale, 0.0f, 0.0f)))
        , y(MultiplyVector(viewInverse, Vector3f(0.0f, scale, 0.0f)))
        , z(MultiplyVector(viewInverse, Vector3f(0.0f, 0.0f, scale)))
    {
    }

    Vector3f Of(const Vector3f& direction) const { return x * direction.x + y * direction.y + z * direction.z; }
};

// Corners P + h a, P + h b, P - h a, P - h b with normals N + V^-1 (c a) and so on.
void WriteQuadCorners(ParticleQuadVertex* quad, const BillboardRenderParameters& parameters,
                      const CornerNormalAxes& axes, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                      const Vector3f& p3, const Vector3f& a, const Vector3f& b, uint32_t color)
{
    const Vector3f na = axes.Of(a);
    const Vector3f nb = axes.Of(b);
    const Vector3f& n = parameters.faceNormal;
    quad[0].position = p0;
    quad[1].position = p1;
    quad[2].position = p2;
    quad[3].position = p3;
    quad[0].normal = n + na;
    quad[1].normal = n + nb;
    quad[2].normal = n - na;
    quad[3].normal = n - nb;
    for (int c = 0; c < 4; ++c)
    {
        quad[c].color = color;
    }
}

struct SortPair
{
    uint32_t index;
    int32_t key;
};

static_assert(sizeof(SortPair) == 8);

// Above this many particles the pairs are ordered by their keys' digits rather than compared.
constexpr size_t kRadixSortMinimum = 256;
// The mean distance, in particles, below which a sort's moves count as local.
constexpr uint64_t kLocalPermutationReach = 2048;

// Orders the pairs ascending by key, three passes over 11-bit digits of the key with its sign bit
// flipped (so that unsigned order is signed order); answers which of the two buffers holds the
// result. A digit every key shares takes no pass.
SortPair* RadixSortPairs(SortPair* pairs, SortPair* scratch, size_t count)
{
    constexpr int kDigitBits = 11;
    constexpr uint32_t kBuckets = 1u << kDigitBits;
    SortPair* from = pairs;
    SortPair* to = scratch;
    for (int shift = 0; shift < 32; shift += kDigitBits)
    {
        uint32_t histogram[kBuckets] = {};
        for (size_t i = 0; i < count; ++i)
        {
            ++histogram[((uint32_t(from[i].key) ^ 0x80000000u) >> shift) & (kBuckets - 1)];
        }
        const uint32_t firstDigit = ((uint32_t(from[0].key) ^ 0x80000000u) >> shift) & (kBuckets - 1);
        if (histogram[firstDigit] == count)
        {
            continue;
        }
        uint32_t offset = 0;
        for (uint32_t& bucket : histogram)
        {
            const uint32_t n = bucket;
            bucket = offset;
            offset += n;
        }
        for (size_t i = 0; i < count; ++i)
        {
            to[histogram[((uint32_t(from[i].key) ^ 0x80000000u) >> shift) & (kBuckets - 1)]++] = from[i];
        }
        std::swap(from, to);
    }
    return from;
}

// Truncated toward zero and saturated at the 32-bit range; not a number gives 0.
int32_t SortKey(double value)
{
    if (!(value == value))
    {
        return 0;
    }
    if (value >= double(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= double(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(value);
}

uint8_t ColorChannelProduct(uint32_t particle, uint32_t mesh, int shift)
{
    const uint32_t a = (particle >> shift) & 0xFFu;
    const uint32_t b = (mesh >> shift) & 0xFFu;
    return uint8_t((a * (b + 1u)) >> 8);
}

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
    if (mesh == nullptr || indices == nullptr || indexCount == 0 || mesh->GetVertexCount() == 0)
    {
        return false;
    }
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
        if ((passMask & ChannelBit(kShaderChannelTexCoord0 + k)) == 0)
        {
            continue;
        }
        const ChannelInfo& info = mesh->GetVertexData().GetChannel(kShaderChannelTexCoord0 + k);
        if (info.dimension == 0 || info.format != kChannelFormatFloat)
        {
            continue;
        }
        source.texCoords[k] =
            ChannelData(*mesh, kShaderChannelTexCoord0 + k, kChannelFormatFloat, 1, source.texCoordStrides[k]);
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

Vector3f ReadVector3(const uint8_t* data, uint32_t stride, uint32_t vertex)
{
    Vector3f v;
    std::memcpy(&v, data + size_t(stride) * vertex, sizeof v);
    return v;
}
} // namespace

namespace
{
ParticleCameraQuery g_ParticleCameraQuery = nullptr;
} // namespace

void SetParticleCameraQuery(ParticleCameraQuery query)
{
    g_ParticleCameraQuery = query;
}

ParticleCameraTerms GetCurrentParticleCameraTerms()
{
    ParticleCameraTerms terms;
    if (g_ParticleCameraQuery != nullptr)
    {
        g_ParticleCameraQuery(terms);
    }
    return terms;
}

void BuildBillboardRenderParameters(const Matrix4x4f& view, const ParticleCameraTerms& camera,
                                    const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                                    bool hasFrames, BillboardRenderParameters& out)
{
    out = BillboardRenderParameters();
    out.view = view;
    const float maxSize = renderer.GetMaxParticleSize();
    if (!camera.present)
    {
        out.maxSizeConstant = FLT_MAX;
    }
    else if (camera.orthographic)
    {
        out.maxSizeConstant = camera.farPlaneWidth * maxSize;
    }
    else
    {
        // A far clip of 0 would divide by zero: the limit then stays off.
        out.maxSizeConstant = camera.farClip != 0.0f ? 0.0f : FLT_MAX;
        out.maxSizeDepth = camera.farClip != 0.0f ? -(camera.farPlaneWidth * maxSize) / camera.farClip : 0.0f;
    }
    out.cameraVelocity = MultiplyVector(view, camera.velocity);
    out.renderer = &renderer;
    for (int i = 0; i < 4; ++i)
    {
        const dynamic_array<uint16_t>& indices = renderer.GetMeshTriangles(i);
        out.meshIndices[i] = indices.empty() ? nullptr : indices.data();
        out.meshIndexCounts[i] = uint32_t(indices.size());
    }
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    system.GetTextureSheetTiles(tilesX, tilesY);
    out.tilesX = std::max(tilesX, 1);
    out.tilesY = std::max(tilesY, 1);
    out.frameCount = float(out.tilesX) * float(out.tilesY);
    out.inverseTilesX = 1.0f / float(out.tilesX);
    out.inverseTilesY = 1.0f / float(out.tilesY);
    out.hasFrames = hasFrames;

    const int32_t mode = renderer.GetRenderMode();
    Vector3f axisR(-1.0f, 0.0f, 0.0f);
    Vector3f axisU(0.0f, 0.0f, 1.0f);
    if (mode == kRenderModeVertical)
    {
        axisU = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f facing = MultiplyVector(view, Vector3f(0.0f, 0.0f, 1.0f));
        axisR = QuadAxisOrZero(Cross(Vector3f(0.0f, 1.0f, 0.0f), facing));
    }
    out.axisR = MultiplyVector(view, axisR);
    out.axisU = MultiplyVector(view, axisU);

    Matrix4x4f viewInverse;
    if (!InvertMatrix4x4Affine(view, viewInverse))
    {
        viewInverse.SetIdentity();
    }
    const float theta = renderer.GetNormalDirection() * 90.0f * (std::numbers::pi_v<float> / 180.0f);
    const float cornerFactor = mode == kRenderModeBillboard ? 0.70710677f : 1.0f;
    Vector3f facing(0.0f, 0.0f, 1.0f);
    if (mode == kRenderModeHorizontal || mode == kRenderModeVertical)
    {
        facing = MultiplyVector(view, QuadAxisOrZero(Cross(axisR, axisU)));
    }
    out.faceNormal = MultiplyVector(viewInverse, facing * std::sin(theta));
    out.cornerScale = cornerFactor * std::cos(theta);
}

void WriteBillboardQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                         const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    const CornerNormalAxes axes(viewInverse, parameters.cornerScale);
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = worldView.MultiplyPoint3(particles.position[i]);
        const float h = ClampedSize(parameters, values.sizes[i], p.z) * 0.5f;
        const float s = std::sin(particles.rotation[i]);
        const float k = std::cos(particles.rotation[i]);
        const Vector3f a(s - k, s + k, 0.0f);
        const Vector3f b(s + k, k - s, 0.0f);
        WriteQuadCorners(out, parameters, axes, p + a * h, p + b * h, p - a * h, p - b * h, a, b, values.colors[i]);
        WriteTexCoords(out, parameters, values, i);
    }
}

void WriteStretchedQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                         const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    const CornerNormalAxes axes(viewInverse, parameters.cornerScale);
    const ParticleSystemRenderer& renderer = *parameters.renderer;
    const Vector3f cameraShare = parameters.cameraVelocity * renderer.GetCameraVelocityScale();
    const float velocityScale = renderer.GetVelocityScale();
    const float lengthScale = renderer.GetLengthScale();
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = worldView.MultiplyPoint3(particles.position[i]);
        const float size = values.sizes[i];
        const float h = ClampedSize(parameters, size, p.z) * 0.5f;
        const Vector3f d =
            worldView.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) - cameraShare;
        const float speedSquared = SqrMagnitude(d);
        Vector3f tail = p;
        Vector3f side(1.0f, 0.0f, 0.0f);
        if (speedSquared > 1e-5f)
        {
            const float speed = std::sqrt(speedSquared);
            tail = p - d * (velocityScale + lengthScale * size / speed);
            const Vector3f across = Cross(tail, p);
            const float length = std::sqrt(across.x * across.x + across.y * across.y);
            side = length > 0.0f ? Vector3f(across.x / length, across.y / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
        }
        const Vector3f offset = side * h;
        WriteQuadCorners(out, parameters, axes, p + offset, tail + offset, tail - offset, p - offset, side, side,
                         values.colors[i]);
        WriteTexCoords(out, parameters, values, i);
    }
}

void WriteOrientedQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                        const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                        const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    const CornerNormalAxes axes(viewInverse, parameters.cornerScale);
    const Vector3f& r = parameters.axisR;
    const Vector3f& u = parameters.axisU;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = worldView.MultiplyPoint3(particles.position[i]);
        const float h = ClampedSize(parameters, values.sizes[i], p.z) * 0.5f;
        // The corners lie on the diagonals, so the square's side is the size over the square root of 2.
        const float angle = particles.rotation[i] + kQuarterTurn;
        const float s = std::sin(angle);
        const float k = std::cos(angle);
        const Vector3f a = r * k + u * s;
        const Vector3f b = u * k - r * s;
        WriteQuadCorners(out, parameters, axes, p + a * h, p + b * h, p - a * h, p - b * h, a, b, values.colors[i]);
        WriteTexCoords(out, parameters, values, i);
    }
}

bool WriteParticleQuads(int32_t renderMode, ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                        const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                        const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    switch (renderMode)
    {
        case kRenderModeBillboard:
            WriteBillboardQuads(out, parameters, particles, values, first, end, worldView, viewInverse);
            return true;
        case kRenderModeStretched:
            WriteStretchedQuads(out, parameters, particles, values, first, end, worldView, viewInverse);
            return true;
        case kRenderModeHorizontal:
        case kRenderModeVertical:
            WriteOrientedQuads(out, parameters, particles, values, first, end, worldView, viewInverse);
            return true;
        default:
            return false;
    }
}

void SortParticles(const Matrix4x4f& matrix, ParticleArrays& particles, int32_t sortMode,
                   const ParticleRenderValues* values)
{
    const size_t count = particles.GetCount();
    if (count < 2 || sortMode < kParticleSortByDepth || sortMode > kParticleSortOldestFirst)
    {
        return;
    }
    TempArrayHolder buffer(count * sizeof(SortPair));
    SortPair* pairs = static_cast<SortPair*>(buffer.Get());
    const double q0 = matrix.Get(2, 0);
    const double q1 = matrix.Get(2, 1);
    const double q2 = matrix.Get(2, 2);
    for (size_t i = 0; i < count; ++i)
    {
        double key;
        if (sortMode == kParticleSortByDepth)
        {
            const Vector3f& p = particles.position[i];
            key = 40000.0 * double(float(q0 * p.x + q1 * p.y + q2 * p.z));
        }
        else
        {
            const double age = double(particles.startLifetime[i] - particles.lifetime[i]);
            key = (sortMode == kParticleSortYoungestFirst ? 40000.0 : -40000.0) * age;
        }
        pairs[i] = SortPair{uint32_t(i), SortKey(key)};
    }
    SortPair* sorted = pairs;
    TempArrayHolder scratch(count > kRadixSortMinimum ? count * sizeof(SortPair) : 0);
    if (count > kRadixSortMinimum)
    {
        sorted = RadixSortPairs(pairs, static_cast<SortPair*>(scratch.Get()), count);
    }
    else
    {
        std::sort(pairs, pairs + count, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
    }
    // Particles already in order (a camera that has not turned since the last sorted draw) are
    // left alone.
    size_t firstMoved = 0;
    while (firstMoved < count && sorted[firstMoved].index == firstMoved)
    {
        ++firstMoved;
    }
    if (firstMoved == count)
    {
        return;
    }

    // Position j is to receive the particle that started at sourceOf[j].
    TempArrayHolder orderBuffer(count * sizeof(uint32_t) + count);
    uint32_t* sourceOf = static_cast<uint32_t*>(orderBuffer.Get());
    uint8_t* visited = reinterpret_cast<uint8_t*>(sourceOf + count);
    uint64_t displacement = 0;
    for (size_t i = 0; i < count; ++i)
    {
        sourceOf[i] = sorted[i].index;
        displacement += sorted[i].index > i ? sorted[i].index - i : i - sorted[i].index;
    }
    // Particles that move only a little (a camera that turned a little) are swapped whole, all
    // arrays at each step of one walk, which stays within a small window of each array. Far moves
    // walk the permutation once per array, so that only that array competes for the cache.
    const bool local = displacement <= uint64_t(count) * kLocalPermutationReach;
    void* extras[3] = {};
    int extraCount = 0;
    if (values != nullptr)
    {
        extras[extraCount++] = values->colors;
        extras[extraCount++] = values->sizes;
        if (values->frames != nullptr)
        {
            extras[extraCount++] = values->frames;
        }
    }
    particles.Permute(sourceOf, visited, local, extras, extraCount);
}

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
            const Vector3f turned = rotation.MultiplyVector3(n);
            std::memcpy(cursor + layout.offsets[kShaderChannelNormal], &turned, sizeof turned);
        }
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
            const Vector4f out(turned.x, turned.y, turned.z, t.w);
            std::memcpy(cursor + layout.offsets[kShaderChannelTangent], &out, sizeof out);
        }
    }
}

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
    layout.normals = layout.tangents || (passMask & ChannelBit(kShaderChannelNormal)) != 0;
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
    TempArrayHolder choiceBuffer(count);
    uint8_t* choices = static_cast<uint8_t*>(choiceBuffer.Get());
    for (size_t i = 0; i < count; ++i)
    {
        const float rho = ParticleRandomValue(particles.randomSeed[i], kMeshChoiceOffset);
        int choice = 0;
        for (int l = 0; l < sourceCount; ++l)
        {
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
            axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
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
                indexCursor[k] = uint16_t(source.indices[k] + base);
            }
            indexCursor += source.indexCount;
            base += source.vertexCount;
        }
        vbo.ReleaseChunk(vertexTotal, indexTotal);
        device->SetViewMatrix(parameters.view);
        device->SetWorldMatrix(world);
        vbo.DrawChunk(channels, declaration);
        first = end;
    }
}
