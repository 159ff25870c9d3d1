#pragma once

// The crowd's spatial hash in the xz plane (y below is the world z): bodies go in as rectangles
// under 16-bit ids, one entry per covered cell, and a query answers the ids sharing a cell with a
// rectangle, nearest cells first. Memory is taken once by Init; Query only reads, so several
// threads may query one grid while nothing inserts.
#include <cstdint>

namespace VorlaNav
{
constexpr uint16_t kGridEntryEnd = 0xFFFF;
constexpr int kMaxGridEntries = 65535;
// Cell coordinates are clamped to what an entry holds, so a far or huge body lands in the border
// cells instead of aliasing a cell near the origin.
constexpr int32_t kMinGridCell = -32768;
constexpr int32_t kMaxGridCell = 32767;

struct NeighbourGridEntry
{
    uint16_t id;
    uint16_t next; // kGridEntryEnd ends the bucket
    int16_t cellX;
    int16_t cellY;
};

static_assert(sizeof(NeighbourGridEntry) == 8);

class NeighbourGrid
{
public:
    NeighbourGrid() = default;
    ~NeighbourGrid();

    NeighbourGrid(const NeighbourGrid&) = delete;
    NeighbourGrid& operator=(const NeighbourGrid&) = delete;

    // At most 65535 entries; false, with the grid left empty, when memory cannot be had.
    bool Init(int capacity);
    void Clear(float cellWidth, float cellHeight);
    // Bounds with a NaN insert nothing; entries past the capacity are silently left out.
    void Insert(uint16_t id, float minX, float minY, float maxX, float maxY);
    // Each id once (a single-cell query lists the cell's bucket as it is), nearest cells first.
    int Query(float minX, float minY, float maxX, float maxY, uint16_t* outIds, int maxIds) const;
    // The same inserts in three steps, for threads sharing them: count the entries of each body,
    // write each body's entries from where the counts before it end (bodies in any order and from
    // any thread, writing only their own entries and their own cell bounds), then finish with the
    // total; the grid is then the one inserting the bodies in order makes. Only when the total
    // fits the capacity: else insert instead.
    int EntriesOf(float minX, float minY, float maxX, float maxY) const;

    struct CellBounds
    {
        int32_t minX = 65535;
        int32_t minY = 65535;
        int32_t maxX = -65535;
        int32_t maxY = -65535;
    };

    void WriteEntries(int first, uint16_t id, float minX, float minY, float maxX, float maxY, CellBounds& bounds);
    void FinishEntries(int count, const CellBounds& bounds);
    // FinishEntries and IndexCells in one, linking the buckets only when the cells are not listed
    // (or when an insert follows), as the listing's queries never read them; until then the
    // entries' bucket links are left as they were.
    void FinishEntriesListed(int count, const CellBounds& bounds);
    // After the inserts: lists each cell's entries in a dense array over the cells the entries
    // span, so queries read a cell directly instead of through its hash bucket. The answers are
    // the same; a grid whose cells do not fit the array keeps its buckets. Any insert or clear
    // drops the listing.
    void IndexCells();

    // Asks for every line a query may read into the calling thread's cache, for a thread about to
    // query a grid another thread has just built: its queries then find the lines at hand instead
    // of fetching them one at a time from the builder's cache.
    void Prefetch() const;

    int EntryCount() const { return m_EntryCount; }

    int EntryCapacity() const { return m_EntryCapacity; }

    int BucketCount() const { return m_BucketCount; }

    const NeighbourGridEntry* Entries() const { return m_Entries; }

    uint32_t BucketOf(int32_t x, int32_t y) const;

private:
    bool CellRange(float minX, float minY, float maxX, float maxY, int32_t& x0, int32_t& y0, int32_t& x1,
                   int32_t& y1) const;
    int QuerySpiral(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const;
    void TakeEntries(int count, const CellBounds& bounds);
    // Links every entry into its bucket, unless that is done.
    void LinkBuckets();
    int QueryListed(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const;
    bool IsOccupied(int64_t cell) const;
    int QueryByEntries(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t* outIds, int maxIds) const;

    float m_InvCellWidth = 1.0f;
    float m_InvCellHeight = 1.0f;
    NeighbourGridEntry* m_Entries = nullptr;
    int32_t m_EntryCount = 0;
    int32_t m_EntryCapacity = 0;
    int16_t* m_BucketHeads = nullptr; // read as uint16: -1 is kGridEntryEnd
    int32_t m_BucketCount = 0;
    int32_t m_MinX = 65535;
    int32_t m_MinY = 65535;
    int32_t m_MaxX = -65535;
    int32_t m_MaxY = -65535;
    // The listing: a bit for each cell that has an entry; the newest entry of each such cell (the
    // others' heads are stale); and for each entry its id in the low half and the next entry of the
    // same cell (kGridEntryEnd at the last) in the high half.
    uint64_t* m_CellBits = nullptr;
    uint16_t* m_CellHeads = nullptr;
    uint32_t* m_CellLinks = nullptr;
    int32_t m_CellCapacity = 0;
    int32_t m_IndexedWidth = 0;  // 0 while the cells are not listed
    bool m_BucketsLinked = true; // false only while listed cells answer the queries
};

// Where the square walk from a query's centre cell visits the offset: 0 the centre, then ring r
// (its larger coordinate) from (2r - 1)^2 on.
int64_t SpiralIndexOf(int32_t dx, int32_t dy);
} // namespace VorlaNav
