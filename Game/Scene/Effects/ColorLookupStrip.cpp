/*
 * Checks a lookup strip's size and computes which strip pixel feeds each entry of the volume.
 */
#include "Game/Scene/Effects/ColorLookupStrip.h"

#include <cmath>

namespace Game::Scene
{
bool ValidLookupStrip(int32_t width, int32_t height)
{
    if (width <= 0 || height < 2)
    {
        return false;
    }
    const int32_t root = int32_t(std::floor(std::sqrt(double(width))));
    return height == root && int64_t(height) * int64_t(height) == int64_t(width);
}

std::vector<int32_t> LookupStripSourceIndices(int32_t width, int32_t height)
{
    std::vector<int32_t> indices;
    if (!ValidLookupStrip(width, height))
    {
        return indices;
    }
    const int32_t dim = height;
    const int32_t square = dim * dim;
    indices.resize(size_t(square) * size_t(dim));
    for (int32_t i = 0; i < dim; ++i)
    {
        for (int32_t j = 0; j < dim; ++j)
        {
            for (int32_t k = 0; k < dim; ++k)
            {
                // Rows are flipped: entry row j reads strip row dim - 1 - j. With dim 2, entry
                // i=1, j=0, k=1 sits at 1 + 0 + 4 = 5 and takes pixel 2 + 1 + 4 = 7.
                const int32_t j2 = dim - j - 1;
                indices[size_t(i + j * dim + k * square)] = k * dim + i + j2 * square;
            }
        }
    }
    return indices;
}
} // namespace Game::Scene
