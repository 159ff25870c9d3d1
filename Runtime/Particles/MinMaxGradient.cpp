#include "Runtime/Particles/MinMaxGradient.h"

uint32_t MixPackedColors(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t aRedBlue = a & 0x00FF00FFu;
    const uint32_t bRedBlue = b & 0x00FF00FFu;
    const uint32_t redBlue = (aRedBlue + (((bRedBlue - aRedBlue) * f) >> 8)) & 0x00FF00FFu;
    const uint32_t aGreenAlpha = (a >> 8) & 0x00FF00FFu;
    const uint32_t bGreenAlpha = (b >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha = ((a & 0xFF00FF00u) + f * (bGreenAlpha - aGreenAlpha)) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

uint32_t MultiplyPackedColors(uint32_t c, uint32_t m)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t channel = (((c >> shift) & 0xFFu) * (((m >> shift) & 0xFFu) + 1u)) >> 8;
        result |= channel << shift;
    }
    return result;
}

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255)
    , maxColor(255, 255, 255, 255)
{
}

uint32_t MinMaxGradient::EvaluatePacked(float t, uint32_t f) const
{
    const uint32_t time = Gradient::TimeToUInt16(t);
    switch (minMaxState)
    {
        case kMinMaxGradientColor:
            return maxColor.GetWord();
        case kMinMaxGradientGradient:
            return maxGradient.EvaluatePacked(time);
        case kMinMaxGradientTwoColors:
            return MixPackedColors(minColor.GetWord(), maxColor.GetWord(), f);
        default:
            return MixPackedColors(minGradient.EvaluatePacked(time), maxGradient.EvaluatePacked(time), f);
    }
}

uint32_t MinMaxGradient::EvaluatePacked(const MinMaxGradientTables& tables, float t, uint32_t f) const
{
    const uint32_t time = Gradient::TimeToUInt16(t);
    switch (minMaxState)
    {
        case kMinMaxGradientColor:
            return maxColor.GetWord();
        case kMinMaxGradientGradient:
            return tables.maxTable.EvaluatePacked(time);
        case kMinMaxGradientTwoColors:
            return MixPackedColors(minColor.GetWord(), maxColor.GetWord(), f);
        default:
            return MixPackedColors(tables.minTable.EvaluatePacked(time), tables.maxTable.EvaluatePacked(time), f);
    }
}

void MinMaxGradient::PrepareFastEvaluation(MinMaxGradientTables& tables) const
{
    if (minMaxState == kMinMaxGradientColor || minMaxState == kMinMaxGradientTwoColors)
    {
        return;
    }
    maxGradient.BuildKeyTable(tables.maxTable);
    if (minMaxState != kMinMaxGradientGradient)
    {
        minGradient.BuildKeyTable(tables.minTable);
    }
}
