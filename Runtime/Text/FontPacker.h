#pragma once

#include "Runtime/Text/FontTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace TextRenderingPrivate
{
// A corner of the packer, in block coordinates; corners are ordered by x + y, then by x.
struct PackerCorner
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator<(const PackerCorner& o) const
    {
        const int64_t sum = int64_t(x) + y;
        const int64_t otherSum = int64_t(o.x) + o.y;
        return sum != otherSum ? sum < otherSum : x < o.x;
    }
};

// An index of the rectangles placed in one block: a square grid of cells, each listing the
// rectangles that reach into it, so that the packer's overlap and slide queries read the few
// rectangles near a spot instead of all of them. A rectangle of no width or height counts as one
// pixel wide or high here, since the packer's queries can still meet it.
class PackerGrid
{
public:
    struct Rect
    {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };

    // Empties the grid for a block of `side` pixels.
    void Reset(int32_t side);
    void Add(const Rect& rect, int32_t index);

    int32_t GetSide() const { return m_Side; }

    // Calls visit(index) for each rectangle reaching into a cell the span meets (once per cell)
    // while it answers true; answers false when a visit stopped it.
    template <class Visit>
    bool ForEachNear(int64_t x, int64_t y, int64_t width, int64_t height, Visit visit) const
    {
        const int32_t lastColumn = Cell(x + std::max<int64_t>(width, 1) - 1);
        const int32_t lastRow = Cell(y + std::max<int64_t>(height, 1) - 1);
        for (int32_t row = Cell(y); row <= lastRow; ++row)
        {
            for (int32_t column = Cell(x); column <= lastColumn; ++column)
            {
                for (int32_t link = m_Heads[size_t(row) * size_t(m_Cells) + size_t(column)]; link >= 0;
                     link = m_Links[size_t(link)].next)
                {
                    if (!visit(m_Links[size_t(link)].index))
                    {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // Calls visit(index) for the rectangles in the band [across, across + extent) of cells (rows of
    // cells when `horizontal`, else columns), one line of cells at a time from the one holding
    // `from` towards 0; stops once done(first pixel of the line just read) answers true.
    template <class Visit, class Done>
    void ForEachTowardsZero(bool horizontal, int64_t from, int64_t across, int64_t extent, Visit visit, Done done) const
    {
        const int32_t first = Cell(across);
        const int32_t last = Cell(across + std::max<int64_t>(extent, 1) - 1);
        for (int32_t line = Cell(from); line >= 0; --line)
        {
            for (int32_t band = first; band <= last; ++band)
            {
                const int32_t row = horizontal ? band : line;
                const int32_t column = horizontal ? line : band;
                for (int32_t link = m_Heads[size_t(row) * size_t(m_Cells) + size_t(column)]; link >= 0;
                     link = m_Links[size_t(link)].next)
                {
                    visit(m_Links[size_t(link)].index);
                }
            }
            if (done(int64_t(line) << kCellShift))
            {
                return;
            }
        }
    }

private:
    static constexpr int32_t kCellShift = 5;

    struct Link
    {
        int32_t index;
        int32_t next;
    };

    int32_t Cell(int64_t position) const
    {
        return int32_t(std::clamp<int64_t>(position >> kCellShift, 0, int64_t(m_Cells) - 1));
    }

    int32_t m_Side = 0;
    int32_t m_Cells = 0;
    FontVector<int32_t> m_Heads;
    FontVector<Link> m_Links;
};

// The glyph packer's state of a dynamic font's texture. The texture is cut into square blocks of
// blockSize pixels, numbered row by row; glyphs are packed inside one block at a time.
struct FontPackerState
{
    struct Placed
    {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };

    // The open corners in order, without repeats. A sorted array: its few hundred entries are
    // searched and shifted faster than a tree allocates and frees a node for each.
    class CornerSet
    {
    public:
        using const_iterator = FontVector<PackerCorner>::const_iterator;

        void clear() { m_Corners.clear(); }

        bool empty() const { return m_Corners.empty(); }

        const_iterator begin() const { return m_Corners.begin(); }

        const_iterator end() const { return m_Corners.end(); }

        const_iterator lower_bound(const PackerCorner& corner) const
        {
            return std::lower_bound(m_Corners.begin(), m_Corners.end(), corner);
        }

        // A corner already held is not added again.
        void insert(const PackerCorner& corner)
        {
            const const_iterator at = lower_bound(corner);
            if (at == end() || corner < *at)
            {
                m_Corners.insert(at, corner);
            }
        }

        void erase(const_iterator at) { m_Corners.erase(at); }

    private:
        FontVector<PackerCorner> m_Corners;
    };

    FontVector<Placed> placed;
    // Indexes the first `indexedCount` entries of `placed`, for a block of the grid's side.
    PackerGrid grid;
    size_t indexedCount = 0;
    CornerSet corners;
    // Where the next search starts; none means past the last corner.
    PackerCorner candidate;
    bool candidateAtEnd = false;
    int32_t textureWidth = 256;
    int32_t textureHeight = 256;
    int32_t blockSize = 1;
    int32_t blockIndex = 0;
};
} // namespace TextRenderingPrivate
