#pragma once

#include "Runtime/Textures/Image/PixelFormatDescriptor.h"

#include <cstddef>
#include <cstdint>

// One call of a row routine: `count` destination pixels from the source row (and, for bilinear
// filtering, the row below it, which is `src` itself on the last source row). Positions are 16.16
// fixed point.
struct BlitRow
{
    uint8_t* dst = nullptr;
    const uint8_t* src = nullptr;
    const uint8_t* srcNext = nullptr;
    size_t count = 0;
    uint32_t xStart = 0;
    uint32_t xStep = 0;
    uint32_t yFraction = 0;
};

// Bits of the blit operation a blitter is built for.
enum BlitOperationBits : int32_t
{
    kBlitOpResample = 1,
    kBlitOpConvert = 2,
    kBlitOpFilter = 4,
};

// How one destination channel is taken from a source word: ((word >> right) << left) & mask.
struct BlitChannel
{
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t mask = 0;

    uint32_t Apply(uint32_t word) const { return ((word >> right) << left) & mask; }
};

// Aligns a source channel to a destination channel by their highest bits: a wider source loses its
// low bits, a narrower one leaves the destination's low bits zero. Either mask empty: contributes 0.
BlitChannel MakeBlitChannel(uint32_t srcMask, uint32_t dstMask);

struct Blitter;
using BlitRowFunction = void (*)(const Blitter& blitter, const BlitRow& row);

struct Blitter
{
    BlitChannel red;
    BlitChannel green;
    BlitChannel blue;
    BlitChannel alpha;
    BlitChannel luminance; // places an 8-bit luminance into a luminance/alpha destination
    uint32_t constant = 0; // ORed into every destination pixel (opaque alpha fill)
    PixelFormatDescriptor dstFormat;
    PixelFormatDescriptor srcFormat;
    int32_t op = 0;
    BlitRowFunction rowRoutine = nullptr; // null: nothing applies and nothing is written
};

// Chooses the row routine and channel parameters for integer formats of at most 32 bits per pixel.
Blitter BuildBlitter(const PixelFormatDescriptor& dstFormat, const PixelFormatDescriptor& srcFormat, int32_t op);

// Weighted thirds of the luminance of 8-bit channels, truncated: entry v holds v x 0.114, v x 0.587,
// v x 0.299 and 0.
struct LuminanceWeightTable
{
    uint8_t entries[256][4];

    uint32_t Luminance(uint32_t r, uint32_t g, uint32_t b) const
    {
        return uint32_t(entries[r][2]) + entries[g][1] + entries[b][0];
    }
};

// Built once on first use (thread-safe) and read-only afterwards.
const LuminanceWeightTable& GetLuminanceWeightTable();
