#pragma once

// Colour over a 0..1 parameter: up to eight colour keys and eight alpha keys, packed 8-bit colours
// and 16-bit times (0 is 0.0, 65535 is 1.0), evaluated in fixed point with linear blending. Keys of
// each set are in ascending time order; evaluation relies on it.

#include "Runtime/Core/Math/Color.h"

#include <cstdint>

// One merged, sorted list of key times for per-particle evaluation.
struct GradientKeyTable
{
    uint32_t colors[16];
    uint32_t times[16];
    uint32_t reciprocalSpans[16]; // entry i: floor(2^24 / (times[i] - times[i-1])) + 1; entry 0 unused
    uint32_t keyCount;

    // The packed colour at a 16-bit time; opaque white without a span.
    uint32_t EvaluatePacked(uint32_t time16) const;
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Opaque white: two keys of each kind at times 0 and 65535.
    Gradient();
    // The record owns no memory.
    ~Gradient() = default;

    uint32_t EvaluatePacked(uint32_t time16) const;

    ColorRGBA32 Evaluate(float time) const { return ColorRGBA32::FromWord(EvaluatePacked(TimeToUInt16(time))); }

    void BuildKeyTable(GradientKeyTable& table) const;

    // Brings key counts read from outside data into 2..8: counts above 8 are clamped, and a set with
    // fewer than two keys becomes a constant gradient of its first key.
    void ValidateKeyCounts();

    // 0 below 0, 65535 above 1, otherwise rounded to nearest.
    static uint16_t TimeToUInt16(float time);

    // Colour key i uses bytes r, g, b of m_Keys[i]; alpha key i uses byte a of the same entry.
    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
