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

    // Without branches: the corner searches compare at random and would mispredict.
    bool operator<(const PackerCorner& o) const
    {
        const int64_t sum = int64_t(x) + y;
        const int64_t otherSum = int64_t(o.x) + o.y;
        return (sum < otherSum) | ((sum == otherSum) & (x < o.x));
    }
};

// The pixels covered by the rectangles placed in one block, one bit each, so that the packer's
// overlap and slide queries read a few words per row instead of the rectangles near a spot.
// Rectangles of no width or height cover no pixel, yet the packer's queries can still meet them:
// they are kept aside as they are and read one by one (a glyph cell has that shape only when the
// font's spacing and padding are 0 or less).
class PackerOccupancy
{
public:
    struct Rect
    {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;

        bool Overlaps(int64_t ox, int64_t oy, int64_t ow, int64_t oh) const
        {
            return ox < int64_t(x) + width && int64_t(x) < ox + ow && oy < int64_t(y) + height && int64_t(y) < oy + oh;
        }
    };

    // Empties the bits for a block of `side` pixels.
    void Reset(int32_t side);
    // Covers the rectangle's pixels inside the block.
    void Add(const Rect& rect);

    int32_t GetSide() const { return m_Side; }

    // Whether a rectangle of positive size inside the block overlaps none placed.
    bool Fits(int64_t x, int64_t y, int64_t width, int64_t height) const;

    // Where a rectangle of positive size that fits at `from` (on the sliding axis) stops when slid
    // towards 0 along the band [across, across + extent) of rows (when `horizontal`) or columns:
    // the largest far edge at or before `from` of the rectangles meeting the band, or 1 if larger.
    int64_t SlideTarget(int64_t from, int64_t across, int64_t extent, bool horizontal) const;

private:
    // The words of a row that pixels [x0, x1) fall in, and the masks of the first and last.
    struct RowSpan
    {
        RowSpan(int64_t x0, int64_t x1);

        int64_t firstWord;
        int64_t lastWord;
        uint64_t firstMask;
        uint64_t lastMask;
    };

    static bool Covered(const uint64_t* line, const RowSpan& span);
    bool IsCovered(int64_t row, int64_t x) const;

    int32_t m_Side = 0;
    size_t m_WordsPerRow = 0;
    FontVector<uint64_t> m_Bits;
    FontVector<Rect> m_Flat;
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

        // A binary search whose steps choose by a conditional move, not a branch.
        const_iterator lower_bound(const PackerCorner& corner) const
        {
            size_t count = m_Corners.size();
            if (count == 0)
            {
                return end();
            }
            const PackerCorner* base = m_Corners.data();
            while (count > 1)
            {
                const size_t half = count / 2;
                base = base[half] < corner ? base + half : base;
                count -= half;
            }
            return begin() + ((base - m_Corners.data()) + (*base < corner ? 1 : 0));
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

    // One cell placed since the texture was last reset: its size and the block size, the block it
    // went to, the corner its search took and where it ended after sliding.
    struct Placement
    {
        int32_t width;
        int32_t height;
        int32_t blockSize;
        int32_t blockIndex;
        PackerCorner corner;
        PackerCorner position;
    };

    FontVector<Placed> placed;
    // Covers the first `indexedCount` entries of `placed`, for a block of its side.
    PackerOccupancy occupancy;
    size_t indexedCount = 0;
    CornerSet corners;
    // Where the next search starts; none means past the last corner.
    PackerCorner candidate;
    bool candidateAtEnd = false;
    // Where each cell went since the texture was last reset, in order. A cell that does not fit
    // closes it: a failed search moves the candidate and may empty blocks, which later cells would
    // depend on and the history does not hold.
    FontVector<Placement> history;
    bool historyClosed = false;
    // The history before the last reset. Placing depends on nothing but the block size and the
    // cells in order, so while a rebuild places the same cells again it takes their places from
    // here instead of searching.
    FontVector<Placement> replay;
    // Set while cells taken from the replay are in the history but not yet in `placed`, `corners`
    // and the candidate.
    bool cellsBehind = false;
    int32_t textureWidth = 256;
    int32_t textureHeight = 256;
    int32_t blockSize = 1;
    int32_t blockIndex = 0;
};
} // namespace TextRenderingPrivate
