#include "Runtime/Navigation/Crowd/NeighbourGrid.h"

#include "Runtime/Core/Utilities/Prefetch.h"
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

// The ids a query has written, as a small open-addressed set: each entry of the walk is checked in
// constant time instead of against every id written so far.
class WrittenSet
{
public:
    static constexpr int kSlots = 256; // at least twice the ids a query may write

    WrittenSet() { std::memset(m_Slots, 0xFF, sizeof(m_Slots)); }

    // True when the id was not in the set (it is now).
    bool Add(uint16_t id)
    {
        for (uint32_t slot = (uint32_t(id) * 40503u >> 8) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1))
        {
            if (m_Slots[slot] == id)
            {
                return false;
            }
            if (m_Slots[slot] == kGridEntryEnd)
            {
                m_Slots[slot] = id;
                return true;
            }
        }
    }

private:
    uint16_t m_Slots[kSlots];
};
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
    navFree(m_CellBits);
    navFree(m_CellHeads);
    navFree(m_CellLinks);
}

bool NeighbourGrid::Init(int capacity)
{
    navFree(m_Entries);
    navFree(m_BucketHeads);
    navFree(m_CellBits);
    navFree(m_CellHeads);
    navFree(m_CellLinks);
    m_Entries = nullptr;
    m_BucketHeads = nullptr;
    m_CellBits = nullptr;
    m_CellHeads = nullptr;
    m_CellLinks = nullptr;
    m_EntryCapacity = 0;
    m_BucketCount = 0;
    m_CellCapacity = 0;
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
    // The cell listing is an optimisation: without its memory the buckets serve every query.
    const int cells = std::min(8 * std::max(entries, 512), 1 << 19);
    const size_t words = size_t(cells + 63) / 64;
    m_CellBits = static_cast<uint64_t*>(navAlloc(sizeof(uint64_t) * words));
    m_CellHeads = static_cast<uint16_t*>(navAlloc(sizeof(uint16_t) * size_t(cells)));
    m_CellLinks = static_cast<uint32_t*>(navAlloc(sizeof(uint32_t) * size_t(std::max(entries, 1))));
    if (m_CellBits == nullptr || m_CellHeads == nullptr || m_CellLinks == nullptr)
    {
        navFree(m_CellBits);
        navFree(m_CellHeads);
        navFree(m_CellLinks);
        m_CellBits = nullptr;
        m_CellHeads = nullptr;
        m_CellLinks = nullptr;
    }
    else
    {
        m_CellCapacity = cells;
    }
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
    m_IndexedWidth = 0;
    m_BucketsLinked = true;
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
    LinkBuckets();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellRange(minX, minY, maxX, maxY, x0, y0, x1, y1))
    {
        return;
    }
    m_IndexedWidth = 0;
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

int NeighbourGrid::EntriesOf(float minX, float minY, float maxX, float maxY) const
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellRange(minX, minY, maxX, maxY, x0, y0, x1, y1) || x1 < x0 || y1 < y0)
    {
        return 0;
    }
    const int64_t count = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1);
    return int(std::min<int64_t>(count, kMaxGridEntries + 1));
}

void NeighbourGrid::WriteEntries(int first, uint16_t id, float minX, float minY, float maxX, float maxY,
                                 CellBounds& bounds)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellRange(minX, minY, maxX, maxY, x0, y0, x1, y1))
    {
        return;
    }
    bounds.minX = std::min(bounds.minX, x0);
    bounds.minY = std::min(bounds.minY, y0);
    bounds.maxX = std::max(bounds.maxX, x1);
    bounds.maxY = std::max(bounds.maxY, y1);
    NeighbourGridEntry* entry = m_Entries + first;
    for (int32_t y = y0; y <= y1; ++y)
    {
        for (int32_t x = x0; x <= x1; ++x)
        {
            entry->id = id;
            entry->cellX = int16_t(x);
            entry->cellY = int16_t(y);
            ++entry;
        }
    }
}

void NeighbourGrid::FinishEntries(int count, const CellBounds& bounds)
{
    TakeEntries(count, bounds);
    LinkBuckets();
}

void NeighbourGrid::FinishEntriesListed(int count, const CellBounds& bounds)
{
    TakeEntries(count, bounds);
    IndexCells();
}

void NeighbourGrid::TakeEntries(int count, const CellBounds& bounds)
{
    m_IndexedWidth = 0;
    m_BucketsLinked = false;
    m_EntryCount = std::clamp(count, 0, m_EntryCapacity);
    m_MinX = std::min(m_MinX, bounds.minX);
    m_MinY = std::min(m_MinY, bounds.minY);
    m_MaxX = std::max(m_MaxX, bounds.maxX);
    m_MaxY = std::max(m_MaxY, bounds.maxY);
}

void NeighbourGrid::LinkBuckets()
{
    if (m_BucketsLinked)
    {
        return;
    }
    m_BucketsLinked = true;
    for (int i = 0; i < m_EntryCount; ++i)
    {
        NeighbourGridEntry& entry = m_Entries[i];
        const uint32_t bucket = BucketOf(entry.cellX, entry.cellY);
        entry.next = uint16_t(m_BucketHeads[bucket]);
        m_BucketHeads[bucket] = int16_t(uint16_t(i));
    }
}

void NeighbourGrid::IndexCells()
{
    m_IndexedWidth = 0;
    const int64_t width = int64_t(m_MaxX) - m_MinX + 1;
    const int64_t cells = width * (int64_t(m_MaxY) - m_MinY + 1);
    if (m_EntryCount == 0 || m_CellBits == nullptr || cells > m_CellCapacity)
    {
        // Queries then walk the buckets.
        LinkBuckets();
        return;
    }
    memset(m_CellBits, 0, sizeof(uint64_t) * size_t((cells + 63) / 64));
    // Queries read a head only where a bit is set, but with every head starting at the end an entry
    // links to its cell's head as it is, without a branch on the cell's bit that no predictor
    // could learn.
    memset(m_CellHeads, 0xFF, sizeof(uint16_t) * size_t(cells));
    // Taking the entries in insertion order and putting each first keeps a cell's entries in the
    // order its bucket lists them.
    for (int i = 0; i < m_EntryCount; ++i)
    {
        const NeighbourGridEntry& entry = m_Entries[i];
        const int64_t cell = (int64_t(entry.cellY) - m_MinY) * width + (int64_t(entry.cellX) - m_MinX);
        m_CellBits[cell >> 6] |= uint64_t(1) << (cell & 63);
        m_CellLinks[i] = uint32_t(entry.id) | uint32_t(m_CellHeads[cell]) << 16;
        m_CellHeads[cell] = uint16_t(i);
    }
    m_IndexedWidth = int32_t(width);
}

void NeighbourGrid::Prefetch() const
{
    if (m_IndexedWidth > 0)
    {
        const int64_t cells = int64_t(m_IndexedWidth) * (int64_t(m_MaxY) - m_MinY + 1);
        PrefetchBytes(m_CellBits, sizeof(uint64_t) * size_t((cells + 63) / 64));
        PrefetchBytes(m_CellHeads, sizeof(uint16_t) * size_t(cells));
        PrefetchBytes(m_CellLinks, sizeof(uint32_t) * size_t(m_EntryCount));
    }
    else
    {
        PrefetchBytes(m_BucketHeads, sizeof(int16_t) * size_t(m_BucketCount));
        PrefetchBytes(m_Entries, sizeof(NeighbourGridEntry) * size_t(m_EntryCount));
    }
}

bool NeighbourGrid::IsOccupied(int64_t cell) const
{
    return (m_CellBits[cell >> 6] >> (cell & 63) & 1) != 0;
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
        if (m_IndexedWidth > 0)
        {
            const int64_t cell = (int64_t(y0) - m_MinY) * m_IndexedWidth + (int64_t(x0) - m_MinX);
            for (uint16_t i = IsOccupied(cell) ? m_CellHeads[cell] : kGridEntryEnd;
                 i != kGridEntryEnd && written < maxIds; i = uint16_t(m_CellLinks[i] >> 16))
            {
                outIds[written++] = uint16_t(m_CellLinks[i]);
            }
            return written;
        }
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
    if (m_IndexedWidth > 0)
    {
        // The listing's walk reads only occupied cells, and its box lies within the listed cells.
        return QueryListed(x0, y0, x1, y1, outIds, maxIds);
    }
    const int64_t side = std::max(int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1) | 1;
    // A walk over more cells than there are entries costs more than ordering the entries themselves.
    if (side * side > m_EntryCount)
    {
        return QueryByEntries(x0, y0, x1, y1, outIds, maxIds);
    }
    return QuerySpiral(x0, y0, x1, y1, outIds, maxIds);
}

int NeighbourGrid::QueryListed(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const
{
    // The same square walk as QuerySpiral, but the cells are found through the bits: a side of a
    // ring along a row takes its occupied cells from a word or two at once, a side along a column
    // tests one bit a cell, and only occupied cells are read at all.
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int64_t side = std::max(int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1) | 1;
    int written = 0;
    const bool useSet = maxIds <= WrittenSet::kSlots / 2;
    WrittenSet seen;
    const int64_t width = m_IndexedWidth;
    auto bitOf = [&](int64_t x, int64_t y)
    {
        return (y - m_MinY) * width + (x - m_MinX);
    };
    auto visit = [&](int64_t bit)
    {
        for (uint16_t i = m_CellHeads[bit]; i != kGridEntryEnd && written < maxIds; i = uint16_t(m_CellLinks[i] >> 16))
        {
            const uint16_t id = uint16_t(m_CellLinks[i]);
            if (useSet ? seen.Add(id) : !Written(outIds, written, id))
            {
                outIds[written++] = id;
            }
        }
    };
    // The occupied cells from bit a to bit b (a <= b), in increasing or decreasing order.
    auto visitSpan = [&](int64_t a, int64_t b, bool increasing)
    {
        const int64_t first = a >> 6, last = b >> 6;
        for (int64_t n = 0; n <= last - first && written < maxIds; ++n)
        {
            const int64_t w = increasing ? first + n : last - n;
            uint64_t bits = m_CellBits[w];
            if (w == first)
            {
                bits &= ~uint64_t(0) << (a & 63);
            }
            if (w == last)
            {
                bits &= ~uint64_t(0) >> (63 - (b & 63));
            }
            while (bits != 0 && written < maxIds)
            {
                const int at = increasing ? __builtin_ctzll(bits) : 63 - __builtin_clzll(bits);
                bits &= ~(uint64_t(1) << at);
                visit(w * 64 + at);
            }
        }
    };
    auto visitColumn = [&](int64_t x, int64_t yFrom, int64_t yTo)
    {
        const int64_t step = yFrom <= yTo ? 1 : -1;
        for (int64_t y = yFrom, bit = bitOf(x, yFrom); written < maxIds; y += step, bit += step * width)
        {
            if (IsOccupied(bit))
            {
                visit(bit);
            }
            if (y == yTo)
            {
                break;
            }
        }
    };
    const int64_t bx0 = int64_t(x0) - cx, bx1 = int64_t(x1) - cx;
    const int64_t by0 = int64_t(y0) - cy, by1 = int64_t(y1) - cy;
    if (bx0 <= 0 && 0 <= bx1 && by0 <= 0 && 0 <= by1 && IsOccupied(bitOf(cx, cy)))
    {
        visit(bitOf(cx, cy));
    }
    for (int64_t r = 1; r <= side / 2 && written < maxIds; ++r)
    {
        if (r <= bx1)
        {
            const int64_t from = std::max(1 - r, by0), to = std::min(r, by1);
            if (from <= to)
            {
                visitColumn(cx + r, cy + from, cy + to);
            }
        }
        if (r <= by1)
        {
            const int64_t from = std::min(r - 1, bx1), to = std::max(-r, bx0);
            if (to <= from)
            {
                visitSpan(bitOf(cx + to, cy + r), bitOf(cx + from, cy + r), false);
            }
        }
        if (-r >= bx0)
        {
            const int64_t from = std::min(r - 1, by1), to = std::max(-r, by0);
            if (to <= from)
            {
                visitColumn(cx - r, cy + from, cy + to);
            }
        }
        if (-r >= by0)
        {
            const int64_t from = std::max(1 - r, bx0), to = std::min(r, bx1);
            if (from <= to)
            {
                visitSpan(bitOf(cx + from, cy - r), bitOf(cx + to, cy - r), true);
            }
        }
    }
    return written;
}

int NeighbourGrid::QuerySpiral(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const
{
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int64_t side = std::max(int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1) | 1;
    int written = 0;
    // Ids are below kGridEntryEnd, the set's empty mark; a query writing more ids than half the set
    // holds checks them against the list instead.
    const bool useSet = maxIds <= WrittenSet::kSlots / 2;
    WrittenSet seen;
    auto take = [&](uint16_t id)
    {
        if (useSet ? seen.Add(id) : !Written(outIds, written, id))
        {
            outIds[written++] = id;
        }
    };
    // A cell of the box: its entries newest first, through the cell's bucket.
    auto visit = [&](int64_t x, int64_t y)
    {
        for (uint16_t i = uint16_t(m_BucketHeads[BucketOf(int32_t(x), int32_t(y))]);
             i != kGridEntryEnd && written < maxIds; i = m_Entries[i].next)
        {
            const NeighbourGridEntry& entry = m_Entries[i];
            if (entry.cellX == x && entry.cellY == y)
            {
                take(entry.id);
            }
        }
    };
    // The square walk from the centre cell, ring after ring. Ring r starts just above the centre's
    // lower right corner and runs up its right side, left along its top, down its left side and
    // right along its bottom; only the part of each side inside the box is visited.
    const int64_t bx0 = int64_t(x0) - cx, bx1 = int64_t(x1) - cx;
    const int64_t by0 = int64_t(y0) - cy, by1 = int64_t(y1) - cy;
    if (bx0 <= 0 && 0 <= bx1 && by0 <= 0 && 0 <= by1)
    {
        visit(cx, cy);
    }
    for (int64_t r = 1; r <= side / 2 && written < maxIds; ++r)
    {
        if (r <= bx1)
        {
            for (int64_t dy = std::max(1 - r, by0), last = std::min(r, by1); dy <= last && written < maxIds; ++dy)
            {
                visit(cx + r, cy + dy);
            }
        }
        if (r <= by1)
        {
            for (int64_t dx = std::min(r - 1, bx1), last = std::max(-r, bx0); dx >= last && written < maxIds; --dx)
            {
                visit(cx + dx, cy + r);
            }
        }
        if (-r >= bx0)
        {
            for (int64_t dy = std::min(r - 1, by1), last = std::max(-r, by0); dy >= last && written < maxIds; --dy)
            {
                visit(cx - r, cy + dy);
            }
        }
        if (-r >= by0)
        {
            for (int64_t dx = std::max(1 - r, bx0), last = std::min(r, bx1); dx <= last && written < maxIds; ++dx)
            {
                visit(cx + dx, cy - r);
            }
        }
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
