// The stripifier over arbitrary triangle lists: nothing crashes, every strip index comes from the
// input, and when no input triangle is degenerate the strip's non-degenerate triangles are the
// input's, each with its winding.
//
// Input: one byte per index; vertex numbers stay below 24 so that triangles share edges often.
#include "Runtime/Renderers/Mesh/TriangleStrips.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace
{
std::array<uint32_t, 3> RotatedToSmallest(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
    {
        return {b, c, a};
    }
    if (c < a && c < b)
    {
        return {c, a, b};
    }
    return {a, b, c};
}

void Check(bool condition)
{
    if (!condition)
    {
        __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> indices(data, data + size);
    for (uint32_t& index : indices)
    {
        index %= 24;
    }
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    const bool made = Stripify(indices.data(), uint32_t(indices.size()), strip);
    if (!made)
    {
        Check(strip.empty());
        return 0;
    }
    const std::set<uint32_t> used(indices.begin(), indices.end());
    std::multiset<std::array<uint32_t, 3>> expected;
    bool degenerate = false;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const uint32_t a = indices[t];
        const uint32_t b = indices[t + 1];
        const uint32_t c = indices[t + 2];
        degenerate = degenerate || a == b || b == c || a == c;
        expected.insert(RotatedToSmallest(a, b, c));
    }
    std::multiset<std::array<uint32_t, 3>> drawn;
    for (size_t k = 0; k < strip.size(); ++k)
    {
        Check(used.count(strip[k]) == 1);
        if (k + 2 < strip.size())
        {
            const uint32_t a = strip[k];
            const uint32_t b = strip[k + 1];
            const uint32_t c = strip[k + 2];
            if (a != b && b != c && a != c)
            {
                drawn.insert((k & 1) == 0 ? RotatedToSmallest(a, b, c) : RotatedToSmallest(b, a, c));
            }
        }
    }
    Check(degenerate || drawn == expected);
    return 0;
}
