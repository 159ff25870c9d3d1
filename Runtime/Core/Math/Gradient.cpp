/*
 * Evaluates a gradient of colour and alpha keys in integer arithmetic, either straight from the
 * keys or through a merged table built once for many lookups. Direct evaluation finds the segment
 * separately for colour and alpha, then blends bytes with a 0..256 weight. BuildKeyTable runs that
 * evaluation at each distinct key time, so the table's own lookup needs one search and one blend
 * for all four channels. The table is a snapshot: after keys, times or counts change it has to be
 * built again.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
// c0 + floor((c1 - c0) * f / 256), f in 0..256; the shift floors negative differences too.
uint32_t LerpByte(uint32_t c0, uint32_t c1, uint32_t f)
{
    // Signed arithmetic is needed because c1 may be below c0: 200 to 100 at f = 128 gives -12800
    // >> 8 = -50, so 150.
    const int32_t difference = static_cast<int32_t>(c1) - static_cast<int32_t>(c0);
    return static_cast<uint32_t>(static_cast<int32_t>(c0) + ((difference * static_cast<int32_t>(f)) >> 8)) & 0xFFu;
}

uint32_t LerpWord(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        result |= LerpByte((a >> shift) & 0xFFu, (b >> shift) & 0xFFu, f) << shift;
    }
    return result;
}

// The segment k with times[k + 1] >= t (t already clamped) and the fraction 0..256 within it.
void FindKey(const uint16_t* times, int count, uint32_t t, int& k, uint32_t& f)
{
    k = 0;
    // Stopping at count - 2 keeps k + 1 a valid index, so the last segment also takes whatever
    // lies beyond it.
    while (k < count - 2 && times[k + 1] < t)
    {
        ++k;
    }
    uint32_t span = static_cast<uint32_t>(times[k + 1]) - times[k];
    // Unsorted keys from outside data give a "negative" span; treat it like coincident keys.
    if (times[k + 1] <= times[k])
    {
        span = 1;
    }
    const uint32_t offset = t > times[k] ? t - times[k] : 0;
    // The offset is at most 65535, so the shift by 16 fits in 32 bits. Halfway, 32768 over a span
    // of 65535 gives 32768 >> 8 = 128; the cap at 256 matters when the span was forced to 1.
    f = std::min<uint32_t>(((offset << 16) / span) >> 8, 256);
}
} // namespace

Gradient::Gradient()
    : m_Keys{}
    , m_ColorTimes{}
    , m_AlphaTimes{}
    , m_NumColorKeys(2)
    , m_NumAlphaKeys(2)
{
    m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

uint16_t Gradient::TimeToUInt16(float time)
{
    if (time < 0.0f)
    {
        return 0;
    }
    if (time > 1.0f)
    {
        return 65535;
    }
    // NaN lands here; 0 keeps it in range.
    return time >= 0.0f ? static_cast<uint16_t>(time * 65535.0f + 0.5f) : 0;
}

uint32_t Gradient::EvaluatePacked(uint32_t time16) const
{
    uint32_t result = 0xFFFFFFFFu;
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    if (colorCount >= 2)
    {
        // The upper bound is raised to at least the first time because std::clamp requires low <=
        // high, which unsorted times would break.
        const uint32_t t = std::clamp<uint32_t>(time16, m_ColorTimes[0],
                                                std::max<uint32_t>(m_ColorTimes[0], m_ColorTimes[colorCount - 1]));
        int k;
        uint32_t f;
        FindKey(m_ColorTimes, colorCount, t, k, f);
        result = LerpWord(m_Keys[k].GetWord(), m_Keys[k + 1].GetWord(), f);
    }
    if (alphaCount >= 2)
    {
        const uint32_t t = std::clamp<uint32_t>(time16, m_AlphaTimes[0],
                                                std::max<uint32_t>(m_AlphaTimes[0], m_AlphaTimes[alphaCount - 1]));
        int k;
        uint32_t f;
        FindKey(m_AlphaTimes, alphaCount, t, k, f);
        const uint32_t alpha = LerpByte(m_Keys[k].a, m_Keys[k + 1].a, f);
        // The colour blend also mixed the alpha bytes of the colour segment's entries; they are
        // replaced here because alpha has its own times and segment.
        result = (result & 0x00FFFFFFu) | (alpha << 24);
    }
    return result;
}

void Gradient::BuildKeyTable(GradientKeyTable& table) const
{
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
    {
        table.times[n++] = m_ColorTimes[i];
    }
    for (int i = 0; i < alphaCount; ++i)
    {
        table.times[n++] = m_AlphaTimes[i];
    }
    // Removes duplicate times by moving the last entry into the gap. j stays put after a swap,
    // since the entry moved in has not been compared yet. Distinct times keep the spans below from
    // being zero.
    for (int k = 0; k < n - 1; ++k)
    {
        for (int j = k + 1; j < n;)
        {
            if (table.times[j] == table.times[k])
            {
                --n;
                std::swap(table.times[j], table.times[n]);
            }
            else
            {
                ++j;
            }
        }
    }
    std::sort(table.times, table.times + n);
    for (int i = 0; i < n; ++i)
    {
        // The trip through float returns the same 16-bit time, as its rounding error is far below
        // one half.
        table.colors[i] = EvaluatePacked(TimeToUInt16(static_cast<float>(table.times[i]) / 65535.0f));
    }
    table.keyCount = static_cast<uint32_t>(n);
    table.reciprocalSpans[0] = 0;
    for (int i = 1; i < n; ++i)
    {
        // The + 1 makes the end of a span reach the full weight 256. For a span of 3, 5592405 * 3
        // >> 16 would be 255, while 5592406 * 3 >> 16 is 256.
        table.reciprocalSpans[i] = 16777216u / (table.times[i] - table.times[i - 1]) + 1u;
    }
}

uint32_t GradientKeyTable::EvaluatePacked(uint32_t time16) const
{
    const uint32_t n = std::min<uint32_t>(keyCount, 16);
    if (n < 2)
    {
        return 0xFFFFFFFFu;
    }
    const uint32_t t = std::clamp(time16, times[0], times[n - 1]);
    uint32_t i = 1;
    while (i < n - 1 && times[i] < t)
    {
        ++i;
    }
    const uint32_t f = (reciprocalSpans[i] * (t - times[i - 1])) >> 16;
    return LerpWord(colors[i - 1], colors[i], f);
}

void Gradient::ValidateKeyCounts()
{
    m_NumColorKeys = std::min<uint8_t>(m_NumColorKeys, kMaxKeys);
    m_NumAlphaKeys = std::min<uint8_t>(m_NumAlphaKeys, kMaxKeys);
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // Copies r, g and b alone, because byte a of the same entry belongs to an alpha key.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}
