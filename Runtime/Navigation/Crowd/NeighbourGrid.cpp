#include "Runtime/Navigation/Crowd/NeighbourGrid.h"

#include "Runtime/Navigation/Mesh/NavAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VorlaNav
{
namespace
{
// Floor of the scaled coordinate clamped to the cells an entry holds; false for a NaN, which has
// no cell at all.
bool CellOf(float value, float inverseSize, int32_t& out)
{
    const float scaled = std::floor(value * inverseSize);
    if (std::isnan(scaled))
    {
        return false;
    }
    out = int32_t(std::clamp(scaled, float(kMinGridCell), float(kMaxGridCell)));
    return true;
}

bool Written(const uint16_t* ids, int count, uint16_t id)
{
    for (int i = 0; i < count; ++i)
    {
        if (ids[i] == id)
        {
            return true;
        }
    }
    return false;
}
} // namespace

int64_t SpiralIndexOf(int32_t dx, int32_t dy)
{
    const int64_t x = dx, y = dy;
    const int64_t r = std::max(x < 0 ? -x : x, y < 0 ? -y : y);
    if (r == 0)
    {
        return 0;
    }
    const int64_t base = (2 * r - 1) * (2 * r - 1);
    if (x == r && y > -r)
    {
        return base + (y + r - 1);
    }
    if (y == r)
    {
        return base + 2 * r + (r - 1 - x);
    }
    if (x == -r)
    {
        return base + 4 * r + (r - 1 - y);
    }
    return base + 6 * r + (x + r - 1);
}

NeighbourGrid::~NeighbourGrid()
{
    navFree(m_Entries);
    navFree(m_BucketHeads);
}

bool NeighbourGrid::Init(int capacity)
{
    navFree(m_Entries);
    navFree(m_BucketHeads);
    m_Entries = nullptr;
    m_BucketHeads = nullptr;
    m_EntryCapacity = 0;
    m_BucketCount = 0;
    const int entries = std::clamp(capacity, 0, kMaxGridEntries);
    int buckets = 1;
    while (buckets < entries)
    {
        buckets <<= 1;
    }
    auto* newEntries = static_cast<NeighbourGridEntry*>(navAlloc(sizeof(NeighbourGridEntry) * size_t(entries)));
    auto* newHeads = static_cast<int16_t*>(navAlloc(sizeof(int16_t) * size_t(buckets)));
    if (newEntries == nullptr || newHeads == nullptr)
    {
        navFree(newEntries);
        navFree(newHeads);
        Clear(1.0f, 1.0f);
        return false;
    }
    m_Entries = newEntries;
    m_BucketHeads = newHeads;
    m_EntryCapacity = entries;
    m_BucketCount = buckets;
    Clear(1.0f, 1.0f);
    return true;
}

void NeighbourGrid::Clear(float cellWidth, float cellHeight)
{
    if (m_BucketHeads != nullptr)
    {
        memset(m_BucketHeads, 0xFF, sizeof(int16_t) * size_t(m_BucketCount));
    }
    m_EntryCount = 0;
    m_MinX = 65535;
    m_MinY = 65535;
    m_MaxX = -65535;
    m_MaxY = -65535;
    m_InvCellWidth = 1.0f / cellWidth;
    m_InvCellHeight = 1.0f / cellHeight;
}

uint32_t NeighbourGrid::BucketOf(int32_t x, int32_t y) const
{
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
    return h & uint32_t(m_BucketCount - 1);
}

bool NeighbourGrid::CellRange(float minX, float minY, float maxX, float maxY, int32_t& x0, int32_t& y0, int32_t& x1,
                              int32_t& y1) const
{
    return CellOf(minX, m_InvCellWidth, x0) && CellOf(minY, m_InvCellHeight, y0) && CellOf(maxX, m_InvCellWidth, x1) &&
           CellOf(maxY, m_InvCellHeight, y1);
}

void NeighbourGrid::Insert(uint16_t id, float minX, float minY, float maxX, float maxY)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellRange(minX, minY, maxX, maxY, x0, y0, x1, y1))
    {
        return;
    }
    m_MinX = std::min(m_MinX, x0);
    m_MinY = std::min(m_MinY, y0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxY = std::max(m_MaxY, y1);
    for (int32_t y = y0; y <= y1; ++y)
    {
        for (int32_t x = x0; x <= x1; ++x)
        {
            if (m_EntryCount >= m_EntryCapacity)
            {
                return;
            }
            const uint32_t bucket = BucketOf(x, y);
            NeighbourGridEntry& entry = m_Entries[m_EntryCount];
            entry.id = id;
            entry.next = uint16_t(m_BucketHeads[bucket]);
            entry.cellX = int16_t(x);
            entry.cellY = int16_t(y);
            m_BucketHeads[bucket] = int16_t(uint16_t(m_EntryCount));
            ++m_EntryCount;
        }
    }
}

int NeighbourGrid::Query(float minX, float minY, float maxX, float maxY, uint16_t* outIds, int maxIds) const
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (maxIds <= 0 || m_EntryCount == 0 || !CellRange(minX, minY, maxX, maxY, x0, y0, x1, y1))
    {
        return 0;
    }
    x0 = std::max(x0, m_MinX);
    y0 = std::max(y0, m_MinY);
    x1 = std::min(x1, m_MaxX);
    y1 = std::min(y1, m_MaxY);
    if (x0 > x1 || y0 > y1)
    {
        return 0;
    }
    if (x0 == x1 && y0 == y1)
    {
        int written = 0;
        for (uint16_t i = uint16_t(m_BucketHeads[BucketOf(x0, y0)]); i != kGridEntryEnd && written < maxIds;
             i = m_Entries[i].next)
        {
            const NeighbourGridEntry& entry = m_Entries[i];
            if (entry.cellX == x0 && entry.cellY == y0)
            {
                outIds[written++] = entry.id;
            }
        }
        return written;
    }
    const int64_t side = std::max(int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1) | 1;
    // A walk over more cells than there are entries costs more than ordering the entries themselves.
    if (side * side > m_EntryCount)
    {
        return QueryByEntries(x0, y0, x1, y1, outIds, maxIds);
    }
    return QuerySpiral(x0, y0, x1, y1, outIds, maxIds);
}

int NeighbourGrid::QuerySpiral(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const
{
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int64_t side = std::max(int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1) | 1;
    const int64_t visits = side * side;
    int32_t dx = 0, dy = 0, sx = 0, sy = -1;
    int written = 0;
    for (int64_t v = 0; v < visits && written < maxIds; ++v)
    {
        const int32_t x = cx + dx, y = cy + dy;
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
        {
            for (uint16_t i = uint16_t(m_BucketHeads[BucketOf(x, y)]); i != kGridEntryEnd && written < maxIds;
                 i = m_Entries[i].next)
            {
                const NeighbourGridEntry& entry = m_Entries[i];
                if (entry.cellX == x && entry.cellY == y && !Written(outIds, written, entry.id))
                {
                    outIds[written++] = entry.id;
                }
            }
        }
        if (dx == dy || (dx < 0 && dx == -dy) || (dx > 0 && dx == 1 - dy))
        {
            const int32_t turned = sx;
            sx = -sy;
            sy = turned;
        }
        dx += sx;
        dy += sy;
    }
    return written;
}

int NeighbourGrid::QueryByEntries(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const
{
    // The walk's order as a key: the cell's place on the spiral, then the entry's place in its bucket
    // (later entries come first). An id's first appearance is the least key of its entries, and a
    // body's entries are consecutive, so each pass takes the run with the least key not yet taken.
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    auto keyOf = [&](int index) -> int64_t
    {
        const NeighbourGridEntry& entry = m_Entries[index];
        if (entry.cellX < x0 || entry.cellX > x1 || entry.cellY < y0 || entry.cellY > y1)
        {
            return -1;
        }
        return SpiralIndexOf(entry.cellX - cx, entry.cellY - cy) * 65536 + (kMaxGridEntries - index);
    };
    int written = 0;
    int64_t taken = -1;
    while (written < maxIds)
    {
        int64_t best = -1;
        uint16_t bestId = 0;
        for (int start = 0; start < m_EntryCount;)
        {
            const uint16_t id = m_Entries[start].id;
            int64_t runLeast = -1;
            int end = start;
            for (; end < m_EntryCount && m_Entries[end].id == id; ++end)
            {
                const int64_t key = keyOf(end);
                if (key >= 0 && (runLeast < 0 || key < runLeast))
                {
                    runLeast = key;
                }
            }
            if (runLeast > taken && (best < 0 || runLeast < best))
            {
                best = runLeast;
                bestId = id;
            }
            start = end;
        }
        if (best < 0)
        {
            break;
        }
        taken = best;
        if (!Written(outIds, written, bestId))
        {
            outIds[written++] = bestId;
        }
    }
    return written;
}
} // namespace VorlaNav
