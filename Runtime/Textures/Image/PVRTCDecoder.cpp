#include "Runtime/Textures/Image/PVRTCDecoder.h"

#include <algorithm>

namespace
{
struct Colour
{
    int r, g, b, a; // 5-bit colour channels, 4-bit alpha
};

struct Word
{
    uint32_t modulation;
    uint32_t colour;
};

// The colour of bits 0-15 (bit 0 is the modulation mode): RGB 5:5:4 or ARGB 3:4:4:3. Modulation
// weight 0 selects it.
Colour LowColour(uint32_t c)
{
    if ((c & 0x8000u) != 0)
    {
        const int b = int((c >> 1) & 0xF);
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), (b << 1) | (b >> 3), 15};
    }
    const int r = int((c >> 8) & 0xF);
    const int g = int((c >> 4) & 0xF);
    const int b = int((c >> 1) & 0x7);
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 2) | (b >> 1), int((c >> 12) & 0x7) << 1};
}

// The colour of bits 16-31: RGB 5:5:5 or ARGB 3:4:4:4. Modulation weight 8 selects it.
Colour HighColour(uint32_t c)
{
    if ((c & 0x80000000u) != 0)
    {
        return {int((c >> 26) & 0x1F), int((c >> 21) & 0x1F), int((c >> 16) & 0x1F), 15};
    }
    const int r = int((c >> 24) & 0xF);
    const int g = int((c >> 20) & 0xF);
    const int b = int((c >> 16) & 0xF);
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 1) | (b >> 3), int((c >> 28) & 0x7) << 1};
}

// Block number of block (x, y): the bits of the two coordinates interleaved (y in the even bits)
// up to the smaller block count, the rest of the larger coordinate above them.
uint32_t MortonIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t index = 0;
    uint32_t bit = 1;
    int shift = 0;
    for (; bit < minimum; bit <<= 1, ++shift)
    {
        index |= ((y & bit) != 0 ? 1u : 0u) << (2 * shift);
        index |= ((x & bit) != 0 ? 1u : 0u) << (2 * shift + 1);
    }
    const uint32_t rest = (blocksY < blocksX ? x : y) >> shift;
    return index | (rest << (2 * shift));
}

Word ReadWord(const uint8_t* source, uint32_t index)
{
    const uint8_t* p = source + size_t(index) * 8;
    return {uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24,
            uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24};
}

constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchWeights[4] = {0, 4, 4, 8};
constexpr int kPunchThrough = 16; // added to a weight whose texel is transparent

// Modulation of four words laid out as a 2 x 2 grid of word areas (W x 4 texels each).
struct ModulationGrid
{
    int weight[8][16]; // [y][x]; 2 bpp mode-1 texels off the checkerboard hold -1 until averaged
    bool averaged[8][16];

    void Unpack(const Word& word, int offsetX, int offsetY, int wordWidth)
    {
        uint32_t bits = word.modulation;
        const bool mode = (word.colour & 1) != 0;
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < wordWidth; ++x)
            {
                int& w = weight[offsetY + y][offsetX + x];
                bool& avg = averaged[offsetY + y][offsetX + x];
                avg = false;
                if (wordWidth == 4)
                {
                    const int index = int(bits & 3);
                    bits >>= 2;
                    w = mode ? kPunchWeights[index] + (index == 2 ? kPunchThrough : 0) : kWeights[index];
                }
                else if (!mode)
                {
                    w = (bits & 1) != 0 ? 8 : 0;
                    bits >>= 1;
                }
                else if (((x ^ y) & 1) == 0)
                {
                    w = kWeights[bits & 3];
                    bits >>= 2;
                }
                else
                {
                    w = 0;
                    avg = true;
                }
            }
        }
    }

    int At(int x, int y) const
    {
        if (!averaged[y][x])
        {
            return weight[y][x];
        }
        // Rounded half up; the four neighbours always hold stored weights.
        return (weight[y][x - 1] + weight[y][x + 1] + weight[y - 1][x] + weight[y + 1][x] + 2) / 4;
    }
};

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

uint8_t To8Bits(int v, int colourShift, int alphaShift, bool alpha)
{
    // v is the channel scaled by the window area (16 or 32): widen by repeating the top bits.
    return alpha ? uint8_t((v >> alphaShift) + (v >> (alphaShift - 4)))
                 : uint8_t((v >> colourShift) + (v >> (colourShift - 5)));
}
} // namespace

bool DecodePVRTCImage(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                      int destinationWidth, int destinationHeight, bool twoBitsPerTexel)
{
    // Block addressing masks coordinates with size - 1: other sizes would read outside the data.
    // A destination smaller than the level would be written past its end.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || destinationWidth < width || destinationHeight < height)
    {
        return false;
    }
    const int wordWidth = twoBitsPerTexel ? 8 : 4;
    constexpr int kWordHeight = 4;
    const uint32_t blocksX = uint32_t(std::max(2, width / wordWidth));
    const uint32_t blocksY = uint32_t(std::max(2, height / kWordHeight));
    if (sourceSize / 8 / blocksX < blocksY)
    {
        return false;
    }
    const int textureWidth = int(blocksX) * wordWidth;
    const int textureHeight = int(blocksY) * kWordHeight;
    const size_t stride = size_t(destinationWidth) * 4;
    // Interpolated values carry the window's area (W x 4) as scale: 5-bit colours become 8 bits by
    // (v >> s) + (v >> (s + 5)) with s the scale's bits minus 3.
    const int colourShift = twoBitsPerTexel ? 7 : 6;
    const int alphaShift = twoBitsPerTexel ? 5 : 4;
    ModulationGrid grid;
    for (uint32_t by = 0; by < blocksY; ++by)
    {
        for (uint32_t bx = 0; bx < blocksX; ++bx)
        {
            // The window between the centres of four blocks: P top-left, Q right, R below, S diagonal.
            const uint32_t nx = (bx + 1) & (blocksX - 1);
            const uint32_t ny = (by + 1) & (blocksY - 1);
            const Word p = ReadWord(source, MortonIndex(blocksX, blocksY, bx, by));
            const Word q = ReadWord(source, MortonIndex(blocksX, blocksY, nx, by));
            const Word r = ReadWord(source, MortonIndex(blocksX, blocksY, bx, ny));
            const Word s = ReadWord(source, MortonIndex(blocksX, blocksY, nx, ny));
            grid.Unpack(p, 0, 0, wordWidth);
            grid.Unpack(q, wordWidth, 0, wordWidth);
            grid.Unpack(r, 0, kWordHeight, wordWidth);
            grid.Unpack(s, wordWidth, kWordHeight, wordWidth);
            const Colour lows[4] = {LowColour(p.colour), LowColour(q.colour), LowColour(r.colour), LowColour(s.colour)};
            const Colour highs[4] = {HighColour(p.colour), HighColour(q.colour), HighColour(r.colour),
                                     HighColour(s.colour)};
            for (int y = 0; y < kWordHeight; ++y)
            {
                const int ty = (int(by) * kWordHeight + kWordHeight / 2 + y) & (textureHeight - 1);
                if (ty >= height)
                {
                    continue;
                }
                for (int x = 0; x < wordWidth; ++x)
                {
                    const int tx = (int(bx) * wordWidth + wordWidth / 2 + x) & (textureWidth - 1);
                    if (tx >= width)
                    {
                        continue;
                    }
                    const int w00 = (wordWidth - x) * (kWordHeight - y);
                    const int w10 = x * (kWordHeight - y);
                    const int w01 = (wordWidth - x) * y;
                    const int w11 = x * y;
                    auto blend = [&](const Colour(&c)[4], int Colour::*channel)
                    {
                        return c[0].*channel * w00 + c[1].*channel * w10 + c[2].*channel * w01 + c[3].*channel * w11;
                    };
                    int weight = grid.At(x + wordWidth / 2, y + kWordHeight / 2);
                    const bool transparent = weight >= kPunchThrough;
                    weight -= transparent ? kPunchThrough : 0;
                    uint8_t* out = destination + size_t(ty) * stride + size_t(tx) * 4;
                    int Colour::*const channels[4] = {&Colour::r, &Colour::g, &Colour::b, &Colour::a};
                    for (int c = 0; c < 4; ++c)
                    {
                        const bool isAlpha = c == 3;
                        const int a = To8Bits(blend(lows, channels[c]), colourShift, alphaShift, isAlpha);
                        const int b = To8Bits(blend(highs, channels[c]), colourShift, alphaShift, isAlpha);
                        out[c] = uint8_t((a * (8 - weight) + b * weight) / 8);
                    }
                    if (transparent)
                    {
                        out[3] = 0;
                    }
                }
            }
        }
    }
    return true;
}
