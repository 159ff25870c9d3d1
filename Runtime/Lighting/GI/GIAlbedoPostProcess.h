#pragma once

// What happens to the meta pass's read-back before it becomes a system's albedo or emission: the
// texels are put into R, G, B, A byte order, empty texels (alpha 0) are filled from their covered
// neighbours of the same chart, and the image is box-filtered down. Images are tightly packed rows
// of 4-byte texels.
#include <cstdint>

struct GIImage;

namespace GIAlbedoPostProcess
{
// The largest image the post-processing takes, per side.
constexpr int32_t kMaxSide = 16384;

// In place: each texel's bytes (b0, b1, b2, b3) become (b1, b2, b3, b0), so A, R, G, B turns into
// R, G, B, A. Nothing happens for a side below 1.
void Reorder(uint8_t* texels, int32_t width, int32_t height);

// Whether the chart map is laid out like a width x height image (one identifier per texel).
bool ChartMapFits(const GIImage* chartMap, int32_t width, int32_t height);

// Runs `dilationPasses` dilation passes over a copy of the image, halves it `downsampleCount` times
// and copies the (width >> count) x (height >> count) result into `destination`; the image is left
// as it was. A chart map that does not fit the image is not used. False, with nothing copied, for a
// side below 1 or above kMaxSide, a negative count, or sizes that `downsampleCount` halvings cannot
// divide evenly.
bool PostProcess(const uint32_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                 uint32_t* destination, const GIImage* chartMap);

// One pass: every covered texel is copied; an empty one takes the alpha-weighted mean colour and the
// mean alpha of its covered 3 x 3 neighbours (of its own chart when `charts` is given), or is left
// as `output` holds it when none is covered.
void Dilate(const uint32_t* input, uint32_t* output, int32_t width, int32_t height, const uint32_t* charts);

// In place: texel (x, y) becomes the truncated per-byte mean of the 2 x 2 block at (2x, 2y), rows
// packed at half the width. Width and height must be even.
void Downsample(uint32_t* texels, int32_t width, int32_t height);
} // namespace GIAlbedoPostProcess
