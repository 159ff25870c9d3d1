#include "Runtime/Text/FontPacker.h"

namespace TextRenderingPrivate
{
namespace
{
constexpr uint64_t kAll = ~uint64_t(0);

// The bits of one word from pixel `first` to `last` of it, both included.
uint64_t Span(int64_t first, int64_t last)
{
    return (kAll << (first & 63)) & (kAll >> (63 - (last & 63)));
}
} // namespace

void PackerOccupancy::Reset(int32_t side)
{
    m_Side = std::max<int32_t>(side, 0);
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
    const int64_t x0 = std::max<int64_t>(rect.x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(rect.x) + rect.width, m_Side);
    const int64_t y0 = std::max<int64_t>(rect.y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(rect.y) + rect.height, m_Side);
    if (x0 >= x1)
    {
        return;
    }
    const int64_t firstWord = x0 >> 6;
    const int64_t lastWord = (x1 - 1) >> 6;
    for (int64_t row = y0; row < y1; ++row)
    {
        uint64_t* line = m_Bits.data() + size_t(row) * m_WordsPerRow;
        for (int64_t word = firstWord; word <= lastWord; ++word)
        {
            line[word] |= Span(word == firstWord ? x0 : 0, word == lastWord ? x1 - 1 : 63);
        }
    }
}

bool PackerOccupancy::Covered(int64_t row, int64_t x0, int64_t x1) const
{
    const uint64_t* line = m_Bits.data() + size_t(row) * m_WordsPerRow;
    const int64_t firstWord = x0 >> 6;
    const int64_t lastWord = (x1 - 1) >> 6;
    if (firstWord == lastWord)
    {
        return (line[firstWord] & Span(x0, x1 - 1)) != 0;
    }
    if ((line[firstWord] & Span(x0, 63)) != 0)
    {
        return true;
    }
    for (int64_t word = firstWord + 1; word < lastWord; ++word)
    {
        if (line[word] != 0)
        {
            return true;
        }
    }
    return (line[lastWord] & Span(0, x1 - 1)) != 0;
}

int64_t PackerOccupancy::LastCovered(int64_t row, int64_t floor, int64_t before) const
{
    if (before <= floor)
    {
        return -1;
    }
    const uint64_t* line = m_Bits.data() + size_t(row) * m_WordsPerRow;
    const int64_t firstWord = floor >> 6;
    for (int64_t word = (before - 1) >> 6; word >= firstWord; --word)
    {
        const int64_t last = word == (before - 1) >> 6 ? before - 1 : 63;
        const uint64_t bits = line[word] & Span(word == firstWord ? floor : 0, last);
        if (bits != 0)
        {
            return word * 64 + 63 - __builtin_clzll(bits);
        }
    }
    return -1;
}

bool PackerOccupancy::Fits(int64_t x, int64_t y, int64_t width, int64_t height) const
{
    for (int64_t row = y; row < y + height; ++row)
    {
        if (Covered(row, x, x + width))
        {
            return false;
        }
    }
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
        for (int64_t row = std::max<int64_t>(across, 0); row < bandEnd; ++row)
        {
            const int64_t last = LastCovered(row, target, start);
            if (last >= 0)
            {
                target = last + 1;
            }
        }
    }
    else if (across < bandEnd)
    {
        const int64_t x0 = std::max<int64_t>(across, 0);
        for (int64_t row = start - 1; row >= target; --row)
        {
            if (Covered(row, x0, bandEnd))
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
        if (bandStart < across + extent && across < bandStart + length && near <= from)
        {
            target = std::max(target, near);
        }
    }
    return target;
}
} // namespace TextRenderingPrivate
