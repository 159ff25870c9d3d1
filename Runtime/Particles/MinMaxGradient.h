#pragma once

// The colour of a particle module property over a normalised time: a constant colour, a gradient,
// or a blend by a per-particle byte factor between two colours or two gradients.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"

#include <cstdint>

enum MinMaxGradientState : int16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
};

// a towards b by f / 256 in packed fixed point, red and blue in one word and green and alpha in
// another, so a factor of 255 stops one step short of b.
// Inline, as MultiplyPackedColors: both run once per particle in the colour passes.
inline uint32_t MixPackedColors(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t aRedBlue = a & 0x00FF00FFu;
    const uint32_t bRedBlue = b & 0x00FF00FFu;
    const uint32_t redBlue = (aRedBlue + (((bRedBlue - aRedBlue) * f) >> 8)) & 0x00FF00FFu;
    const uint32_t aGreenAlpha = (a >> 8) & 0x00FF00FFu;
    const uint32_t bGreenAlpha = (b >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha = ((a & 0xFF00FF00u) + f * (bGreenAlpha - aGreenAlpha)) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

// Per channel (c * (m + 1)) >> 8: 255 keeps a channel, 0 clears it.
inline uint32_t MultiplyPackedColors(uint32_t c, uint32_t m)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t channel = (((c >> shift) & 0xFFu) * (((m >> shift) & 0xFFu) + 1u)) >> 8;
        result |= channel << shift;
    }
    return result;
}

// The gradients' fast evaluation forms for one pass of a colour module.
struct MinMaxGradientTables
{
    GradientKeyTable maxTable;
    GradientKeyTable minTable;
};

class MinMaxGradient
{
public:
    // Opaque white in every state.
    MinMaxGradient();

    // The packed colour at t (quantised to 16 bits) with byte factor f: state 0 maxColor, 1 the max
    // gradient, 2 the colours mixed by f, 3 the gradients mixed by f; any other state as 3.
    uint32_t EvaluatePacked(float t, uint32_t f) const;
    // The same from prepared tables.
    uint32_t EvaluatePacked(const MinMaxGradientTables& tables, float t, uint32_t f) const;

    // The max gradient's table, and in state 3 (or any state past 2) the min gradient's.
    void PrepareFastEvaluation(MinMaxGradientTables& tables) const;

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState = kMinMaxGradientColor;

    // The stored "MinMaxGradient": "maxGradient", "minGradient", "minColor", "maxColor" (each a
    // "ColorRGBA" word), "minMaxState", then alignment.
    static const char* GetTypeString() { return "MinMaxGradient"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        SerializedColorRGBA min{minColor.GetWord()};
        transfer.Transfer(min, "minColor");
        minColor = ColorRGBA32::FromWord(min.rgba);
        SerializedColorRGBA max{maxColor.GetWord()};
        transfer.Transfer(max, "maxColor");
        maxColor = ColorRGBA32::FromWord(max.rgba);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
};
