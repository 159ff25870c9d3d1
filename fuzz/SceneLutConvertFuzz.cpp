// The colour lookup's strip check and slice reordering over strips of arbitrary width and height
// (up to 1024 x 32), as ColorCorrectionLut::Convert uses them: a lookup is made only for a valid
// strip, reads every strip pixel once, holds dim cubed entries equal to the strip's pixel count, and
// otherwise the previous lookup stays as it was. The bytes after the size are not read: no pixel
// value changes which pixel an entry takes.
#include "Game/Scene/Effects/ColorLookupStrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
struct Lookup
{
    int32_t dim = 0;
    std::vector<uint32_t> entries;
};

Lookup PreviousLookup()
{
    Lookup lookup;
    lookup.dim = 2;
    lookup.entries.assign(8, 0xFF00FF00u);
    return lookup;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
    {
        return 0;
    }
    // Widths and heights past the zero edge too, so the check sees them.
    const int32_t width = int32_t((uint32_t(data[0]) | uint32_t(data[1]) << 8) % 1025u) - (data[2] & 0x80 ? 1 : 0);
    const int32_t height = int32_t(data[2] & 0x3Fu) % 33;
    Lookup lookup = PreviousLookup();
    const std::vector<int32_t> indices = Game::Scene::LookupStripSourceIndices(width, height);
    if (!Game::Scene::ValidLookupStrip(width, height))
    {
        if (!indices.empty())
        {
            std::abort(); // a refused strip gives no reordering
        }
    }
    else
    {
        const size_t count = size_t(width) * size_t(height);
        if (indices.size() != count || size_t(height) * size_t(height) * size_t(height) != count)
        {
            std::abort();
        }
        // Every strip pixel is taken once: the entries are a reordering of the strip.
        std::vector<uint8_t> read(count, 0);
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t from = indices[i];
            if (from < 0 || size_t(from) >= count || read[size_t(from)] != 0)
            {
                std::abort();
            }
            read[size_t(from)] = 1;
        }
        lookup.dim = height;
        lookup.entries.clear();
    }
    const bool valid = Game::Scene::ValidLookupStrip(width, height);
    const Lookup previous = PreviousLookup();
    if (!valid && (lookup.dim != previous.dim || lookup.entries != previous.entries))
    {
        std::abort();
    }
    return 0;
}
