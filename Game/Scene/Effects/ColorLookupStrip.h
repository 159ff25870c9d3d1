#pragma once

#include <cstdint>
#include <vector>

// How a colour-lookup strip maps onto a volume: a strip of dim slices side by side, each dim x dim with
// one blue level, read into a dim x dim x dim lookup. Pure, so strips of any size can be checked.
namespace Game::Scene
{
// A strip of dim x dim slices: height dim of at least 2 and width exactly dim squared. (Only
// height = floor(sqrt(width)) would let widths past dim squared through, read skewed; a 1 x 1 strip
// would map every colour to one.)
bool ValidLookupStrip(int32_t width, int32_t height);

// For each lookup entry i + j dim + k dim squared, the index of the strip pixel it takes (rows of the
// strip from the bottom, as the engine gives them); empty for a strip ValidLookupStrip refuses.
std::vector<int32_t> LookupStripSourceIndices(int32_t width, int32_t height);
} // namespace Game::Scene
