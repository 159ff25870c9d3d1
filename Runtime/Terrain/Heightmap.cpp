/*
 * Stores a terrain's heights as a grid of 16-bit samples and turns them into world heights,
 * normals, patch bounds, patch vertices and a physics height field. Point lookups end in
 * GetHeight, which clamps coordinates to the grid, so callers may step past an edge. Patch queries
 * first pass GetPatchIndex, which answers -1 unless the dimensions and both per-patch arrays agree
 * with the level count. The physics field is a separate copy of the samples, built on first
 * request; after the samples change, RecreatePhysicsHeightField rebuilds it and then has every
 * linked collider create its shape again.
 */
#include "Runtime/Terrain/Heightmap.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The truncated cell of a normalized position and the fraction past it. Positions outside 0..1
// (or not numbers) are pulled onto the edge first: every lookup there clamps to the edge anyway,
// and the conversion to an integer stays defined.
void CellOf(float t, int32_t samples, int32_t& cell, float& fraction)
{
    // With 33 samples there are 32 cells, so t = 0.51 gives f = 16.32: cell 16, fraction 0.32. At
    // t = 1 the cell is 32 with fraction 0, so a caller's read of cell + 1 carries no weight.
    const float last = float(std::max(samples - 1, 0));
    float f = t * last;
    // Written as a negated test so that NaN, which fails every comparison, also ends up at 0.
    if (!(f > 0.0f))
    {
        f = 0.0f;
    }
    else if (f > last)
    {
        f = last;
    }
    cell = int32_t(f);
    fraction = f - float(cell);
}

// The length is at least 8, so it never needs guarding against 0.
Vector3f NormalFromGradient(float gx, float gz)
{
    // The Sobel weights add up to 4 on each side and the two sides lie two samples apart, so a
    // gradient is 8 times the slope. Using 8 as the y part cancels that factor. A ramp rising 1
    // unit per unit along x gives gx = 8 and the normal (-0.707, 0.707, 0).
    const float length = std::sqrt(gx * gx + 64.0f + gz * gz);
    return Vector3f(-gx / length, 8.0f / length, -gz / length);
}

// The Sobel normal from the heights of the eight samples around one, H(di, dj) = height(di, dj).
template <class Height>
Vector3f Sobel(const Height& height, const Vector3f& scale)
{
    const float h00 = height(-1, -1);
    const float h01 = height(-1, 0);
    const float h02 = height(-1, 1);
    const float h10 = height(0, -1);
    const float h12 = height(0, 1);
    const float h20 = height(1, -1);
    const float h21 = height(1, 0);
    const float h22 = height(1, 1);
    const float gx = (h20 + 2.0f * h21 + h22 - h00 - 2.0f * h01 - h02) / scale.x;
    const float gz = (h02 + 2.0f * h12 + h22 - h00 - 2.0f * h10 - h20) / scale.z;
    return NormalFromGradient(gx, gz);
}

// Null links, an ID of 0, an object that no longer resolves and an object of another type all give
// null, which NeighbourHeight takes as "no terrain on this side".
const Heightmap* HeightmapOf(const TerrainNeighbourLinks* links)
{
    if (links == nullptr || links->terrainData == 0)
    {
        return nullptr;
    }
    const auto* data = dynamic_cast<TerrainData*>(DereferenceInstanceID(links->terrainData));
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// Copied byte for byte into the UV stream, so it has to stay exactly two floats.
struct UV
{
    float u;
    float v;
};

// The Sobel normal of a sample whose eight neighbours lie in the same heightmap, read straight from
// the samples.
Vector3f InteriorNormal(const int16_t* centre, ptrdiff_t across, float heightScale, float scaleX, float scaleZ)
{
    // One step of `across` moves i by one, and one element moves j by one. The arithmetic must
    // stay the same as in Sobel, or shading would differ between patches inside the terrain and
    // patches at its edge.
    const int16_t* below = centre - across;
    const int16_t* above = centre + across;
    const float h00 = float(below[-1]) * heightScale;
    const float h01 = float(below[0]) * heightScale;
    const float h02 = float(below[1]) * heightScale;
    const float h10 = float(centre[-1]) * heightScale;
    const float h12 = float(centre[1]) * heightScale;
    const float h20 = float(above[-1]) * heightScale;
    const float h21 = float(above[0]) * heightScale;
    const float h22 = float(above[1]) * heightScale;
    const float gx = (h20 + 2.0f * h21 + h22 - h00 - 2.0f * h01 - h02) / scaleX;
    const float gz = (h02 + 2.0f * h12 + h22 - h00 - 2.0f * h10 - h20) / scaleZ;
    return NormalFromGradient(gx, gz);
}

// Where and how one patch's vertices are written. Everything the loop reads is a copy here: stores
// through the output pointers could alias the heightmap's fields and force them to be read again.
struct PatchWriter
{
    // Points at sample (0, 0) of the whole heightmap, not of the patch; `across` is the distance
    // in samples from i to i + 1.
    const int16_t* heights;
    ptrdiff_t across;
    // firstI and firstJ count samples, while baseA and baseB count vertex steps of this level. For
    // x = 3 at level 2 the step is 4, so firstI is 192 and baseA is 48; dx already includes the
    // step, so both lead to the same place.
    int32_t firstI;
    int32_t firstJ;
    int32_t step;
    int32_t baseA;
    int32_t baseB;
    float heightScale;
    float dx;
    float dz;
    float u0;
    float v0;
    float du;
    float dv;
    HeightmapVertexStream positions;
    HeightmapVertexStream normals;
    HeightmapVertexStream uvs;

    // normalAt(i, j, sample) answers the normal of sample (i, j), `sample` pointing at its height.
    template <class NormalAt>
    void Write(const NormalAt& normalAt) const
    {
        // Each stream has its own cursor and stride, so the three may be interleaved in one buffer
        // or lie apart, and a null stream is skipped. Vertices come out with b running fastest:
        // vertex (a, b) has index a * kPatchVertices + b.
        auto* position = static_cast<uint8_t*>(positions.data);
        auto* normal = static_cast<uint8_t*>(normals.data);
        auto* uv = static_cast<uint8_t*>(uvs.data);
        for (int32_t a = 0; a < Heightmap::kPatchVertices; ++a)
        {
            const int32_t i = firstI + a * step;
            const int16_t* sample = heights + ptrdiff_t(i) * across + firstJ;
            const float px = dx * float(baseA + a);
            const float u = u0 + float(a) * du;
            for (int32_t b = 0; b < Heightmap::kPatchVertices; ++b, sample += step)
            {
                if (position != nullptr)
                {
                    const Vector3f p(px, float(*sample) * heightScale, dz * float(baseB + b));
                    // memcpy puts no alignment demand on the destination, so any stride works.
                    std::memcpy(position, &p, sizeof(p));
                    position += positions.stride;
                }
                if (normal != nullptr)
                {
                    const Vector3f n = normalAt(i, firstJ + b * step, sample);
                    std::memcpy(normal, &n, sizeof(n));
                    normal += normals.stride;
                }
                if (uv != nullptr)
                {
                    const UV t{u, v0 + float(b) * dv};
                    std::memcpy(uv, &t, sizeof(t));
                    uv += uvs.stride;
                }
            }
        }
    }
};
} // namespace

Heightmap::Heightmap(TerrainData* owner)
    : m_Heights(kMemTerrain)
    , m_PrecomputedError(kMemTerrain)
    , m_MinMaxPatchHeights(kMemTerrain)
    , m_Owner(owner)
{
}

Heightmap::~Heightmap()
{
    // Goes first so that no collider stays linked to a list head that is about to disappear.
    m_Colliders.UnlinkAll();
    if (m_PhysicsHeightField != nullptr)
    {
        if (IPhysics* physics = GetIPhysics())
        {
            physics->ReleaseKitObject(m_PhysicsHeightField);
        }
        m_PhysicsHeightField = nullptr;
    }
}

// Scale, thickness, the physics field and the collider links stay as they are. HasSamples and
// HasPatches are false afterwards, so lookups fall back to their empty results.
void Heightmap::MakeEmpty()
{
    m_Heights.clear();
    m_PrecomputedError.clear();
    m_MinMaxPatchHeights.clear();
    m_Width = 0;
    m_Height = 0;
    m_Levels = 0;
}

template <class TransferT>
void Heightmap::Transfer(TransferT& transfer)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        TerrainTransfer::TakeReadLabel(m_Heights, transfer.GetMemLabel());
        TerrainTransfer::TakeReadLabel(m_PrecomputedError, transfer.GetMemLabel());
        TerrainTransfer::TakeReadLabel(m_MinMaxPatchHeights, transfer.GetMemLabel());
    }
    TerrainTransfer::Array(transfer, m_Heights, "m_Heights");
    // The samples are two bytes each, so an odd count leaves the stream off a four-byte boundary:
    // 33 x 33 samples take 2178 bytes. The order of these calls is the stored layout.
    transfer.Align();
    TerrainTransfer::Array(transfer, m_PrecomputedError, "m_PrecomputedError");
    TerrainTransfer::Array(transfer, m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    // Stored before the levels, held after them.
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale", kMathRecordMetaFlag);
}

// The template's body is visible only in this source file, so each transfer type used elsewhere
// needs its instantiation here, or linking fails.
template void Heightmap::Transfer(BinaryWriteTransfer&);
template void Heightmap::Transfer(BinaryReadTransfer&);
template void Heightmap::Transfer(SwappedReadTransfer&);
template void Heightmap::Transfer(SafeReadTransfer&);
template void Heightmap::Transfer(TypeTreeTransfer&);
template void Heightmap::Transfer(RemapTransfer&);

bool Heightmap::HasSamples() const
{
    // The signs are checked before the casts, since a negative size would become a huge unsigned
    // one, and the product is formed in size_t so large dimensions do not overflow 32 bits.
    return m_Width > 0 && m_Height > 0 && m_Heights.size() == size_t(m_Width) * size_t(m_Height);
}

bool Heightmap::HasPatches() const
{
    // The level range is tested before the level is used to work out the expected sizes. Patches
    // also need a square heightmap, one error per patch and a low and high height per patch.
    if (m_Levels < 0 || m_Levels > kMaxLevels || !HasSamples())
    {
        return false;
    }
    const int64_t side = SamplesPerSide(m_Levels);
    const int64_t patches = PatchCount(m_Levels);
    return m_Width == side && m_Height == side && int64_t(m_PrecomputedError.size()) == patches &&
           int64_t(m_MinMaxPatchHeights.size()) == 2 * patches;
}

Vector3f Heightmap::GetSize() const
{
    // The x and z scales are the distance between two samples, so 33 samples at 2 units span 64.
    // The y scale is already the height of the full range and is not multiplied.
    return Vector3f(m_Scale.x * float(std::max(m_Width - 1, 0)), m_Scale.y,
                    m_Scale.z * float(std::max(m_Height - 1, 0)));
}

float Heightmap::WorldHeight(int32_t i, int32_t j) const
{
    return GetHeight(i, j).first;
}

// Returns the world height first and the raw sample second. Samples are stored with j running
// fastest, so (i, j) sits at i * m_Height + j.
std::pair<float, float> Heightmap::GetHeight(int32_t i, int32_t j) const
{
    if (!HasSamples())
    {
        return {0.0f, 0.0f};
    }
    i = std::clamp(i, 0, m_Width - 1);
    j = std::clamp(j, 0, m_Height - 1);
    const float raw = float(m_Heights[size_t(i) * size_t(m_Height) + size_t(j)]);
    return {raw * (m_Scale.y / float(kFullHeight)), raw};
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    int32_t i = 0;
    int32_t j = 0;
    float a = 0.0f;
    float b = 0.0f;
    CellOf(u, m_Width, i, a);
    CellOf(v, m_Height, j, b);
    const float h00 = WorldHeight(i, j);
    const float h11 = WorldHeight(i + 1, j + 1);
    // Each cell is two triangles sharing the diagonal from (i, j) to (i + 1, j + 1), and a > b
    // picks the one holding (i + 1, j). With h00 = 0, h10 = 4, h11 = 6, a = 0.5 and b = 0.25 the
    // height is 0 + 0.5 * 4 + 0.25 * 2 = 2.5. On the diagonal both formulas agree.
    if (a > b)
    {
        const float h10 = WorldHeight(i + 1, j);
        return h00 + a * (h10 - h00) + b * (h11 - h10);
    }
    const float h01 = WorldHeight(i, j + 1);
    return h00 + b * (h01 - h00) + a * (h11 - h01);
}

// Stays within this heightmap: past an edge, clamping repeats the edge height.
// ComputeNormalWithNeighbours is the variant that looks across.
Vector3f Heightmap::SobelNormal(int32_t i, int32_t j) const
{
    return Sobel([&](int32_t di, int32_t dj) { return WorldHeight(i + di, j + dj); }, m_Scale);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    int32_t i = 0;
    int32_t j = 0;
    float a = 0.0f;
    float b = 0.0f;
    CellOf(u, m_Width, i, a);
    CellOf(v, m_Height, j, b);
    const Vector3f n00 = SobelNormal(i, j);
    const Vector3f n10 = SobelNormal(i + 1, j);
    const Vector3f n01 = SobelNormal(i, j + 1);
    const Vector3f n11 = SobelNormal(i + 1, j + 1);
    const Vector3f near = n00 + (n10 - n00) * a;
    const Vector3f far = n01 + (n11 - n01) * a;
    const Vector3f blend = near + (far - near) * b;
    const float length = Magnitude(blend);
    // A blend of unit vectors is shorter than 1 unless they are equal, so it is scaled back; a
    // zero blend is returned as it is to avoid dividing by 0.
    return length == 0.0f ? blend : blend / length;
}

float Heightmap::NeighbourHeight(int32_t i, int32_t j, const TerrainNeighbourLinks* links) const
{
    if (i >= 0 && j >= 0 && i < m_Width && j < m_Height)
    {
        return WorldHeight(i, j);
    }
    // Walks first along i, then along j, moving to the neighbour's own links after each step, so a
    // corner sample is reached through two terrains. Where a link is missing the coordinate stays
    // outside, and the final lookup clamps it to the edge of the map reached so far.
    const Heightmap* map = this;
    const TerrainNeighbourLinks* current = links;
    if (i < 0 && current != nullptr)
    {
        if (const Heightmap* next = HeightmapOf(current->left))
        {
            // Adjacent terrains share their border samples, hence the - 1: with 33 samples, i = -1
            // becomes 31 on the left terrain, not 32. Likewise i = 33 becomes 1 on the right one.
            i += next->m_Width - 1;
            map = next;
            current = current->left;
        }
    }
    if (i >= map->m_Width && current != nullptr)
    {
        if (const Heightmap* next = HeightmapOf(current->right))
        {
            i += 1 - map->m_Width;
            map = next;
            current = current->right;
        }
    }
    if (j < 0 && current != nullptr)
    {
        if (const Heightmap* next = HeightmapOf(current->bottom))
        {
            j += next->m_Height - 1;
            map = next;
            current = current->bottom;
        }
    }
    if (j >= map->m_Height && current != nullptr)
    {
        if (const Heightmap* next = HeightmapOf(current->top))
        {
            j += 1 - map->m_Height;
            map = next;
        }
    }
    return map->WorldHeight(i, j);
}

Vector3f Heightmap::ComputeNormalWithNeighbours(int32_t i, int32_t j, const TerrainNeighbourLinks* links) const
{
    return Sobel([&](int32_t di, int32_t dj) { return NeighbourHeight(i + di, j + dj, links); }, m_Scale);
}

int32_t Heightmap::GetPatchIndex(int32_t x, int32_t y, int32_t level) const
{
    if (!HasPatches() || level < 0 || level > m_Levels)
    {
        return -1;
    }
    const int32_t side = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= side || y >= side)
    {
        return -1;
    }
    // Levels are stored one after another from level 0, the finest, each with a quarter of the
    // patches of the one before. With m_Levels = 2, patch (1, 1) of level 1 skips the 16 patches
    // of level 0 and lands at 16 + 1 + 1 * 2 = 19.
    int64_t index = 0;
    for (int32_t k = 0; k < level; ++k)
    {
        index += int64_t(1) << (2 * (m_Levels - k));
    }
    return int32_t(index + x + int64_t(y) * side);
}

float Heightmap::GetPatchError(int32_t x, int32_t y, int32_t level) const
{
    const int32_t index = GetPatchIndex(x, y, level);
    return index < 0 ? 0.0f : m_PrecomputedError[size_t(index)];
}

AABB Heightmap::GetPatchBounds(int32_t x, int32_t y, int32_t level) const
{
    const int32_t index = GetPatchIndex(x, y, level);
    if (index < 0)
    {
        return AABB(Vector3f::zero, Vector3f(0.0f, kMinPatchExtent, 0.0f));
    }
    // A patch covers 16 << level sample gaps per side. At level 1, x = 2 runs from sample 64 to
    // 96, or from 128 to 192 units at a scale of 2. The stored low and high are fractions of the
    // full height.
    const float span = float(16 << level);
    const float low = m_MinMaxPatchHeights[2 * size_t(index)] * m_Scale.y;
    const float high = m_MinMaxPatchHeights[2 * size_t(index) + 1] * m_Scale.y;
    const Vector3f min(float(x) * span * m_Scale.x, low, float(y) * span * m_Scale.z);
    const Vector3f max(float(x + 1) * span * m_Scale.x, high, float(y + 1) * span * m_Scale.z);
    AABB box;
    box.SetMinMax(min, max);
    // Keeps flat patches from getting a box without thickness; the negated test also replaces an
    // extent that is NaN.
    if (!(box.m_Extent.y >= kMinPatchExtent))
    {
        box.m_Extent.y = kMinPatchExtent;
    }
    return box;
}

AABB Heightmap::GetBounds() const
{
    // The coarsest level has a single patch, which covers the whole terrain.
    return GetPatchBounds(0, 0, m_Levels);
}

bool Heightmap::FillPatchVertices(const HeightmapVertexStream& positions, const HeightmapVertexStream& normals,
                                  const HeightmapVertexStream& uvs, int32_t x, int32_t y, int32_t level,
                                  const TerrainNeighbourLinks* links) const
{
    // Nothing is written to the streams when the patch does not exist. This check also ensures
    // that the samples the writer reads without clamping are there.
    if (GetPatchIndex(x, y, level) < 0)
    {
        return false;
    }
    const int32_t step = 1 << level;
    const float stepScale = float(step);
    const float du = stepScale / float(m_Width - 1);
    const float dv = stepScale / float(m_Height - 1);
    const PatchWriter writer{m_Heights.data(),
                             ptrdiff_t(m_Height),
                             16 * x * step,
                             16 * y * step,
                             step,
                             16 * x,
                             16 * y,
                             m_Scale.y / float(kFullHeight),
                             stepScale * m_Scale.x,
                             stepScale * m_Scale.z,
                             float(16 * x) * du,
                             float(16 * y) * dv,
                             du,
                             dv,
                             positions,
                             normals,
                             uvs};
    // The samples around the patch lie inside this heightmap unless the patch touches an edge; then
    // the normals read through the neighbour links.
    const int32_t span = 16 * step;
    // Normals look one sample past the patch whatever its step, so the comparisons are strict.
    // With 65 samples at level 0, x = 1 covers 16 to 32 and reads 15 to 33, while x = 3 ends at
    // 64, the last sample, and takes the other branch.
    if (writer.firstI > 0 && writer.firstJ > 0 && writer.firstI + span < m_Width - 1 &&
        writer.firstJ + span < m_Height - 1)
    {
        // Local copies let the lambda capture values instead of `this`, so the inner loop does not
        // reload members.
        const float heightScale = writer.heightScale;
        const ptrdiff_t across = writer.across;
        const float scaleX = m_Scale.x;
        const float scaleZ = m_Scale.z;
        writer.Write([=](int32_t, int32_t, const int16_t* sample)
                     { return InteriorNormal(sample, across, heightScale, scaleX, scaleZ); });
    }
    else
    {
        writer.Write([&](int32_t i, int32_t j, const int16_t*) { return ComputeNormalWithNeighbours(i, j, links); });
    }
    return true;
}

// Null when there is no physics module or the heightmap is too small; the next call then tries
// again. The heightmap keeps ownership, and a rebuild releases the object returned earlier.
VorlaPhys::HeightField* Heightmap::GetPhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
    {
        BuildPhysicsHeightField();
    }
    return m_PhysicsHeightField;
}

void Heightmap::BuildPhysicsHeightField()
{
    IPhysics* physics = GetIPhysics();
    // Without the module, an existing field is left in place. With it, the old field is released
    // before the size check, so a heightmap that has become empty ends up with none.
    if (physics == nullptr)
    {
        return;
    }
    if (m_PhysicsHeightField != nullptr)
    {
        physics->ReleaseKitObject(m_PhysicsHeightField);
        m_PhysicsHeightField = nullptr;
    }
    // The kit refuses fields below 2 x 2 samples with a report; an empty heightmap simply has none.
    if (!HasSamples() || m_Width < 2 || m_Height < 2)
    {
        return;
    }
    // Each sample: the raw height, then material 0 with the tessellation bit, then 0. The bit
    // splits every cell from (i, j) to (i + 1, j + 1), as the interpolated height does.
    dynamic_array<uint32_t> samples(kMemTempAlloc);
    samples.resize_uninitialized(m_Heights.size());
    for (size_t k = 0; k < m_Heights.size(); ++k)
    {
        // The cast through uint16_t stops a negative height from spreading its sign into the upper
        // half: -1 becomes 0x0080FFFF, not 0xFFFFFFFF.
        samples[k] = uint32_t(uint16_t(m_Heights[k])) | (uint32_t(0x80) << 16);
    }
    VorlaPhys::HeightFieldDesc desc;
    // Rows follow i and columns follow j, matching the sample order, so the array goes over
    // without being transposed.
    desc.nbRows = uint32_t(m_Width);
    desc.nbColumns = uint32_t(m_Height);
    desc.format = VorlaPhys::HeightFieldFormat::eS16_TM;
    desc.samples.data = samples.data();
    desc.samples.stride = sizeof(uint32_t);
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
    m_PhysicsHeightField = static_cast<VorlaPhys::HeightField*>(physics->CreateHeightField(&desc));
}

// Colliders exist only in programs that link their module; the terrain module does not, so the
// sanitizer's dynamic-type check, which needs the collider's type info at link time, stays off here.
#if defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
void Heightmap::RecreatePhysicsHeightField()
{
    if (GetIPhysics() == nullptr)
    {
        return;
    }
    // Comes before the loop so that a collider asking for the height field while it is created
    // gets the new one.
    BuildPhysicsHeightField();
    // A collider may leave the list while it builds its shape.
    for (PhysicsListNode<Collider>* node = m_Colliders.Next(); node != &m_Colliders;)
    {
        PhysicsListNode<Collider>* next = node->Next();
        node->GetOwner()->Create(nullptr);
        node = next;
    }
}
