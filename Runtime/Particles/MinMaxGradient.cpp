/*
 * Turns a time and a byte factor into a packed colour, with the same branches on minMaxState
 * whether it reads the gradients or prepared tables. PrepareFastEvaluation must run before the
 * table form, and again after a gradient or the state changes, since the tables are not refreshed
 * here.
 */
#include "Runtime/Particles/MinMaxGradient.h"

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
    // The two constant colour states read no table, so whatever the caller's tables held stays in
    // place.
    if (minMaxState == kMinMaxGradientColor || minMaxState == kMinMaxGradientTwoColors)
    {
        return;
    }
    maxGradient.BuildKeyTable(tables.maxTable);
    // Testing for "not the single gradient" covers the same states as the default branch of
    // EvaluatePacked, which reads both tables.
    if (minMaxState != kMinMaxGradientGradient)
    {
        minGradient.BuildKeyTable(tables.minTable);
    }
}
