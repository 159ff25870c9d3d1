/*
 * Builds and caches the index strips for terrain patches, one for each combination of
 * full-resolution and stitched sides. GetPatchIndexStrip picks the entry and has BuildEntry fill
 * it the first time. A triangle list is put together from stitched sides, corners and interior
 * cells, which cover the patch without overlapping, and is then turned into a single strip. The
 * cache is created and destroyed by callbacks registered at load, and there is no strip to get
 * before or after that.
 */
#include "Runtime/Terrain/PatchIndexCache.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"

#include <new>

namespace
{
// Every mask's list fits: four stitched sides of 54 indices, four corners of at most 12 and at most
// 16 x 16 interior quads.
constexpr uint32_t kScratchIndices = 1734;

enum Side : uint32_t
{
    kSideMinusX = 1,
    kSidePlusX = 2,
    kSidePlusZ = 4,
    kSideMinusZ = 8,
};

PatchIndexCache* g_PatchIndexCache = nullptr;

void CreatePatchIndexCache()
{
    void* memory = MemAllocLabelled(sizeof(PatchIndexCache), kMemTerrain, alignof(PatchIndexCache), "", __LINE__);
    g_PatchIndexCache = new (memory) PatchIndexCache();
}

// Placement new on labelled memory needs the explicit destructor call and the matching labelled
// free. Clearing the pointer makes later requests return null.
void DestroyPatchIndexCache()
{
    if (g_PatchIndexCache != nullptr)
    {
        g_PatchIndexCache->~PatchIndexCache();
        MemFreeLabelled(g_PatchIndexCache, kMemTerrain);
        g_PatchIndexCache = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_PatchIndexCacheCallbacks(&CreatePatchIndexCache, &DestroyPatchIndexCache, 0);

// The largest value is V(16, 16) = 288, so every index fits in 16 bits.
constexpr uint32_t V(int32_t a, int32_t b)
{
    return uint32_t(17 * a + b);
}

// Appends triangles to a buffer owned by the caller. There is no bounds check, so the buffer must
// hold the longest list.
class TriangleWriter
{
public:
    explicit TriangleWriter(uint32_t* out)
        : m_Out(out)
    {
    }

    void Add(uint32_t i0, uint32_t i1, uint32_t i2)
    {
        m_Out[m_Count++] = i0;
        m_Out[m_Count++] = i1;
        m_Out[m_Count++] = i2;
    }

    // With the first two vertices swapped: a corner on the mirrored diagonal keeps the winding so.
    void AddMirrored(bool mirrored, uint32_t i0, uint32_t i1, uint32_t i2)
    {
        if (mirrored)
        {
            Add(i1, i0, i2);
        }
        else
        {
            Add(i0, i1, i2);
        }
    }

    uint32_t GetCount() const { return m_Count; }

private:
    uint32_t* m_Out;
    uint32_t m_Count = 0;
};

// Each step covers two cells along a side with three triangles that touch the border only at its
// even vertices. For the side a = 0 and c = 2 they are (19, 2, 20), (2, 4, 20) and (4, 21, 20);
// border vertex 3 is not used, so no crack opens against a coarser neighbour.
void AddStitchedSides(uint32_t mask, TriangleWriter& out)
{
    const auto eachStep = [&](uint32_t side, auto&& addStep)
    {
        if ((mask & side) != 0)
        {
            return;
        }
        // c runs over 2, 4, ... 12, covering cells 2 to 13. The two cells at each end belong to
        // AddCorners.
        for (int32_t k = 0; k < 6; ++k)
        {
            addStep(2 + 2 * k);
        }
    };
    eachStep(kSideMinusX,
             [&](int32_t c)
             {
                 out.Add(V(1, c), V(0, c), V(1, c + 1));
                 out.Add(V(0, c), V(0, c + 2), V(1, c + 1));
                 out.Add(V(0, c + 2), V(1, c + 2), V(1, c + 1));
             });
    eachStep(kSidePlusX,
             [&](int32_t c)
             {
                 out.Add(V(15, c), V(15, c + 1), V(16, c));
                 out.Add(V(16, c), V(15, c + 1), V(16, c + 2));
                 out.Add(V(16, c + 2), V(15, c + 1), V(15, c + 2));
             });
    eachStep(kSidePlusZ,
             [&](int32_t c)
             {
                 out.Add(V(c, 16), V(c + 1, 15), V(c, 15));
                 out.Add(V(c + 1, 15), V(c, 16), V(c + 2, 16));
                 out.Add(V(c + 2, 16), V(c + 2, 15), V(c + 1, 15));
             });
    eachStep(kSideMinusZ,
             [&](int32_t c)
             {
                 out.Add(V(c, 0), V(c, 1), V(c + 1, 1));
                 out.Add(V(c + 1, 1), V(c + 2, 0), V(c, 0));
                 out.Add(V(c + 2, 0), V(c + 1, 1), V(c + 2, 1));
             });
}

struct Corner
{
    int32_t pa;
    int32_t pb;
    int32_t da;
    int32_t db;
    uint32_t sideA;
    uint32_t sideB;
    // True where da and db have opposite signs: such a corner is a reflection, which would reverse
    // the winding.
    bool mirrored;
};

// Each corner's pivot is the inner vertex next to the corner vertex; its steps point inwards.
constexpr Corner kCorners[4] = {
    {1, 15, 1, -1, kSideMinusX, kSidePlusZ, true},
    {15, 15, -1, -1, kSidePlusX, kSidePlusZ, false},
    {1, 1, 1, 1, kSideMinusX, kSideMinusZ, false},
    {15, 1, -1, 1, kSidePlusX, kSideMinusZ, true},
};

// Fills the cells around each corner vertex that AddInterior leaves out. With both sides stitched
// these are three cells, with one side stitched two, and with none stitched the interior covers
// everything.
void AddCorners(uint32_t mask, TriangleWriter& out)
{
    for (const Corner& corner : kCorners)
    {
        const bool fullA = (mask & corner.sideA) != 0;
        const bool fullB = (mask & corner.sideB) != 0;
        if (fullA && fullB)
        {
            continue;
        }
        // Maps local steps to a grid vertex, with (0, 0) the pivot and (-1, -1) the corner itself.
        // At the corner a = 0, b = 0, p is 18, e is 0 and q(-1, 1) is 2, so a stitched side goes
        // from 0 to 2 and passes over vertex 1.
        const auto q = [&](int32_t x, int32_t y)
        {
            return V(corner.pa + x * corner.da, corner.pb + y * corner.db);
        };
        const uint32_t p = q(0, 0);
        const uint32_t e = q(-1, -1);
        const bool m = corner.mirrored;
        if (fullA)
        {
            out.AddMirrored(m, p, e, q(-1, 0));
            out.AddMirrored(m, q(1, -1), p, q(1, 0));
            out.AddMirrored(m, p, q(1, -1), e);
        }
        else if (fullB)
        {
            out.AddMirrored(m, q(0, 1), p, q(-1, 1));
            out.AddMirrored(m, p, e, q(-1, 1));
            out.AddMirrored(m, e, p, q(0, -1));
        }
        else
        {
            out.AddMirrored(m, p, q(-1, 1), q(0, 1));
            out.AddMirrored(m, q(1, -1), p, q(1, 0));
            out.AddMirrored(m, p, e, q(-1, 1));
            out.AddMirrored(m, p, q(1, -1), e);
        }
    }
}

void AddInterior(uint32_t mask, TriangleWriter& out)
{
    // A stitched side gives up its outermost row of cells to the functions above. Mask 0 leaves 14
    // x 14 cells and mask 15 all 16 x 16.
    const int32_t firstB = (mask & kSideMinusZ) == 0 ? 1 : 0;
    const int32_t lastB = (mask & kSidePlusZ) == 0 ? 14 : 15;
    const int32_t firstA = (mask & kSideMinusX) == 0 ? 1 : 0;
    const int32_t lastA = (mask & kSidePlusX) == 0 ? 14 : 15;
    for (int32_t b = firstB; b <= lastB; ++b)
    {
        for (int32_t a = firstA; a <= lastA; ++a)
        {
            const uint32_t v = V(a, b);
            // Both triangles share the diagonal from v to v + 18, one step along a and one along
            // b.
            out.Add(v, v + 1, v + 18);
            out.Add(v, v + 18, v + 17);
        }
    }
}

void BuildEntry(uint32_t mask, PatchIndexCache::Entry& entry)
{
    // Set before the work starts, so a mask that fails to make a strip keeps count 0 and is not
    // tried again.
    entry.built = true;
    entry.count = 0;
    entry.strip.clear();
    // The longest list is that of mask 15, with 256 cells of 6 indices = 1536. Mask 0 needs 216 +
    // 48 + 1176 = 1440.
    dynamic_array<uint32_t> triangles(kScratchIndices, kMemTempAlloc);
    TriangleWriter writer(triangles.data());
    AddStitchedSides(mask, writer);
    AddCorners(mask, writer);
    AddInterior(mask, writer);
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    if (!Stripify(triangles.data(), writer.GetCount(), strip))
    {
        return;
    }
    entry.strip.resize_uninitialized(strip.size());
    for (size_t i = 0; i < strip.size(); ++i)
    {
        entry.strip[i] = uint16_t(strip[i]);
    }
    entry.count = uint32_t(strip.size());
}
} // namespace

const uint16_t* GetPatchIndexStrip(uint32_t edgeMask, uint32_t& count)
{
    count = 0;
    if (g_PatchIndexCache == nullptr)
    {
        return nullptr;
    }
    PatchIndexCache::Entry& entry = g_PatchIndexCache->entries[edgeMask & 15];
    if (!entry.built)
    {
        BuildEntry(edgeMask & 15, entry);
    }
    count = entry.count;
    return entry.count != 0 ? entry.strip.data() : nullptr;
}
