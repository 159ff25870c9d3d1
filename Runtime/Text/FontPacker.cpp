/*
 * Answers the glyph packer's two questions about a block: whether a rectangle fits and how far it
 * can slide towards 0. Reset sizes a bitmap with one bit per pixel, Add sets the bits of each
 * placed rectangle, and Fits and SlideTarget test whole 64-bit words through the masks of a
 * RowSpan. Rectangles without area set no bits, so both queries check them in a separate list at
 * the end.
 */
#include "Runtime/Text/FontPacker.h"

namespace TextRenderingPrivate
{
namespace
{
constexpr uint64_t kAll = ~uint64_t(0);

// The bits of one word from pixel `first` to `last` of it, both included.
uint64_t Span(int64_t first, int64_t last)
{
    // Pixels are taken modulo 64, so absolute coordinates work as well: 3 to 5 and 67 to 69 both
    // give 0x38.
    return (kAll << (first & 63)) & (kAll >> (63 - (last & 63)));
}
} // namespace

void PackerOccupancy::Reset(int32_t side)
{
    m_Side = std::max<int32_t>(side, 0);
    // Rows start on a word boundary: a side of 100 takes 2 words per row and 200 in all. The bits
    // beyond the side stay 0 because Add clips to the block.
    m_WordsPerRow = (size_t(m_Side) + 63) / 64;
    m_Bits.assign(m_WordsPerRow * size_t(m_Side), 0);
    m_Flat.clear();
}

void PackerOccupancy::Add(const Rect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
    {
        m_Flat.push_back(rect);
        return;
    }
    // The sums are made in 64 bits so that a large position plus a size cannot overflow before it
    // is clipped.
    const int64_t x0 = std::max<int64_t>(rect.x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(rect.x) + rect.width, m_Side);
    const int64_t y0 = std::max<int64_t>(rect.y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(rect.y) + rect.height, m_Side);
    if (x0 >= x1 || y0 >= y1)
    {
        return;
    }
    const RowSpan span(x0, x1);
    uint64_t* line = m_Bits.data() + size_t(y0) * m_WordsPerRow;
    uint64_t* const end = m_Bits.data() + size_t(y1) * m_WordsPerRow;
    if (span.lastWord == span.firstWord)
    {
        for (; line != end; line += m_WordsPerRow)
        {
            line[span.firstWord] |= span.firstMask;
        }
        return;
    }
    for (; line != end; line += m_WordsPerRow)
    {
        line[span.firstWord] |= span.firstMask;
        for (int64_t word = span.firstWord + 1; word < span.lastWord; ++word)
        {
            line[word] = kAll;
        }
        line[span.lastWord] |= span.lastMask;
    }
}

// Needs x0 < x1. Pixels 60 up to but not including 130 give words 0 to 2, a first mask of bits 60
// to 63 and a last mask of bits 0 and 1. Within a single word the first mask alone is exact; the
// last one would also take in pixels before x0. The masks read the word numbers, so those must
// stay declared first.
PackerOccupancy::RowSpan::RowSpan(int64_t x0, int64_t x1)
    : firstWord(x0 >> 6)
    , lastWord((x1 - 1) >> 6)
    , firstMask(Span(x0, firstWord == lastWord ? x1 - 1 : 63))
    , lastMask(Span(0, x1 - 1))
{
}

bool PackerOccupancy::Covered(const uint64_t* line, const RowSpan& span)
{
    uint64_t bits = line[span.firstWord] & span.firstMask;
    if (span.lastWord != span.firstWord)
    {
        bits |= line[span.lastWord] & span.lastMask;
        for (int64_t word = span.firstWord + 1; bits == 0 && word < span.lastWord; ++word)
        {
            bits = line[word];
        }
    }
    return bits != 0;
}

bool PackerOccupancy::IsCovered(int64_t row, int64_t x) const
{
    return ((m_Bits[size_t(row) * m_WordsPerRow + size_t(x >> 6)] >> (x & 63)) & 1) != 0;
}

// Nothing is clipped here: a rectangle reaching outside the block would read words of other rows
// or beyond the array.
bool PackerOccupancy::Fits(int64_t x, int64_t y, int64_t width, int64_t height) const
{
    const RowSpan span(x, x + width);
    const uint64_t* line = m_Bits.data() + size_t(y) * m_WordsPerRow;
    const uint64_t* const end = line + size_t(height) * m_WordsPerRow;
    // Cells are narrow: one or two words of a row hold them, and those rows are read plainly.
    if (span.lastWord == span.firstWord)
    {
        for (; line != end; line += m_WordsPerRow)
        {
            if ((line[span.firstWord] & span.firstMask) != 0)
            {
                return false;
            }
        }
    }
    else if (span.lastWord == span.firstWord + 1)
    {
        for (; line != end; line += m_WordsPerRow)
        {
            if (((line[span.firstWord] & span.firstMask) | (line[span.lastWord] & span.lastMask)) != 0)
            {
                return false;
            }
        }
    }
    else
    {
        for (; line != end; line += m_WordsPerRow)
        {
            if (Covered(line, span))
            {
                return false;
            }
        }
    }
    // A rectangle of no width still blocks one that spans it: at x = 5 it overlaps pixels 0 to 10
    // but not a rectangle that starts or ends at 5.
    return std::none_of(m_Flat.begin(), m_Flat.end(), [&](const Rect& r) { return r.Overlaps(x, y, width, height); });
}

int64_t PackerOccupancy::SlideTarget(int64_t from, int64_t across, int64_t extent, bool horizontal) const
{
    // The rectangle fits where it starts, so a covered pixel of the band before `from` belongs to a
    // rectangle ending at or before `from`, and the last such pixel is the edge it stops at.
    int64_t target = 1;
    const int64_t bandEnd = std::min<int64_t>(across + extent, m_Side);
    const int64_t start = std::min<int64_t>(from, m_Side);
    if (horizontal)
    {
        // The band's rows merged a word at a time from `from` back: the last covered pixel met
        // is the edge.
        const int64_t firstRow = std::max<int64_t>(across, 0);
        const int64_t lastWord = (start - 1) >> 6;
        // Most cells start against the one whose corner they took: its pixel in the first row ends
        // the search at once.
        const bool against = firstRow < bandEnd && start > target && IsCovered(firstRow, start - 1);
        if (against)
        {
            target = start;
        }
        for (int64_t word = lastWord; !against && firstRow < bandEnd && start > target && word >= (target >> 6); --word)
        {
            uint64_t bits = 0;
            const uint64_t* column = m_Bits.data() + size_t(firstRow) * m_WordsPerRow + size_t(word);
            for (int64_t row = firstRow; row < bandEnd; ++row, column += m_WordsPerRow)
            {
                bits |= *column;
            }
            // Drops pixels at or after the start in the highest word and those before the target
            // in the lowest; both cuts apply when they are the same word.
            bits &= Span(word == (target >> 6) ? target : 0, word == lastWord ? start - 1 : 63);
            if (bits != 0)
            {
                // Gives one past the highest set bit: in word 1 with bit 5 highest there are 58
                // leading zeros, so 64 + 64 - 58 = 70, just after pixel 69. The count is undefined
                // for 0, hence the test above.
                target = word * 64 + 64 - __builtin_clzll(bits);
                break;
            }
        }
    }
    else if (across < bandEnd && start > target && IsCovered(start - 1, std::max<int64_t>(across, 0)))
    {
        target = start;
    }
    else if (across < bandEnd)
    {
        const RowSpan span(std::max<int64_t>(across, 0), bandEnd);
        const uint64_t* line = m_Bits.data() + size_t(start - 1) * m_WordsPerRow;
        // Walks back row by row, so the first covered row met is the nearest. Row 0 is not looked
        // at, since the target is at least 1 anyway.
        for (int64_t row = start - 1; row >= target; --row, line -= m_WordsPerRow)
        {
            if (Covered(line, span))
            {
                target = row + 1;
                break;
            }
        }
    }
    for (const Rect& r : m_Flat)
    {
        const int64_t bandStart = horizontal ? r.y : r.x;
        const int64_t length = horizontal ? r.height : r.width;
        const int64_t near = horizontal ? int64_t(r.x) + r.width : int64_t(r.y) + r.height;
        // Only edges at or before the start can stop the slide, and one of them can only raise the
        // target found from the bits.
        if (bandStart < across + extent && across < bandStart + length && near <= from)
        {
            target = std::max(target, near);
        }
    }
    return target;
}
} // namespace TextRenderingPrivate
