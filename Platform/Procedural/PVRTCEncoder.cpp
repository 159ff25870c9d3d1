/*
 * Compresses an RGBA image with 8 bits a channel into PVRTC blocks of 4 bits a texel. EncodePVRTC4
 * works in three passes: it fits two end colours to each block, picks for each texel one of four
 * mixes of the two interpolated end images, and writes the blocks in interleaved order. The first
 * pass must finish before the second starts, because a texel blends the ends of four neighbouring
 * blocks, wrapping round at the image's edges. The ends are kept as a decoder will expand them, so
 * the choice of mix is measured against what will be shown.
 */
#include "Platform/Procedural/PVRTCEncoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 4;
// Eighths of the way from the low to the high end colour; the position in this table is the 2-bit
// value stored for a texel.
constexpr int kWeights[4] = {0, 3, 5, 8};

// End colours as a decoder expands them: 5-bit colour channels, 4-bit alpha.
struct Colour
{
    int c[4];
};

// `low` and `high` must hold just what a decoder reads back from `colourWord`; if they drift
// apart, the modulation is chosen for the wrong colours.
struct Block
{
    uint32_t colourWord = 0;
    Colour low{};
    Colour high{};
};

int Widen4To5(int v)
{
    // Repeating the top bit below keeps both ends of the range: 15 becomes 31, 8 becomes 17 and 0
    // stays 0.
    return (v << 1) | (v >> 3);
}

int Widen3To5(int v)
{
    // The same with the top two bits: 7 becomes 31 and 4 becomes 18.
    return (v << 2) | (v >> 1);
}

// End colours of a block: the extremes of the texels around it (its own and two more on every side,
// the texels whose interpolation reads this block) along their principal axis, so that colours
// that change in opposite directions still lie between the two ends.
void Bounds(const uint8_t* rgba, int width, int height, int textureWidth, int textureHeight, int bx, int by,
            int (&low)[4], int (&high)[4])
{
    constexpr int kSide = kBlock + 4;
    float texels[kSide * kSide][4];
    float mean[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int n = 0;
    for (int dy = -2; dy < kBlock + 2; ++dy)
    {
        // The second modulo lifts negative positions, as % keeps the sign: with a height of 16,
        // row -2 becomes 14. The later `ty % height` repeats an image that is smaller than the
        // padded grid of at least 2 by 2 blocks.
        const int ty = ((by * kBlock + dy) % textureHeight + textureHeight) % textureHeight;
        for (int dx = -2; dx < kBlock + 2; ++dx, ++n)
        {
            const int tx = ((bx * kBlock + dx) % textureWidth + textureWidth) % textureWidth;
            const uint8_t* p = rgba + (size_t(ty % height) * size_t(width) + size_t(tx % width)) * 4;
            for (int c = 0; c < 4; ++c)
            {
                texels[n][c] = p[c];
                mean[c] += p[c];
            }
        }
    }
    float covariance[4][4] = {};
    for (int c = 0; c < 4; ++c)
    {
        mean[c] /= float(n);
    }
    for (int i = 0; i < n; ++i)
    {
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                // Left as a sum, not divided by the count, since only the direction of the axis is
                // taken from it.
                covariance[r][c] += (texels[i][r] - mean[r]) * (texels[i][c] - mean[c]);
            }
        }
    }
    // Power iteration from the channel that varies most.
    int widest = 0;
    for (int c = 1; c < 4; ++c)
    {
        widest = covariance[c][c] > covariance[widest][widest] ? c : widest;
    }
    float axis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    axis[widest] = 1.0f;
    for (int iteration = 0; iteration < 8; ++iteration)
    {
        float next[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float length = 0.0f;
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                next[r] += covariance[r][c] * axis[c];
            }
            length = std::max(length, std::fabs(next[r]));
        }
        // Happens when all 64 samples are equal. The axis keeps its starting value, the
        // projections come out 0 and both ends become the mean.
        if (length <= 0.0f)
        {
            break;
        }
        for (int c = 0; c < 4; ++c)
        {
            // Scaling by the largest component keeps the values in range without a square root,
            // but leaves the axis at other than unit length.
            axis[c] = next[c] / length;
        }
    }
    float norm = 0.0f;
    for (float a : axis)
    {
        norm += a * a;
    }
    float lowest = 0.0f, highest = 0.0f;
    if (norm > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            float t = 0.0f;
            for (int c = 0; c < 4; ++c)
            {
                t += (texels[i][c] - mean[c]) * axis[c];
            }
            // Dividing by the squared length makes t count in steps of `axis`: with axis (1, 1, 0,
            // 0) and a deviation of 10 in both channels, t is 20 / 2 = 10, which gives the 10 back
            // in each.
            lowest = std::min(lowest, t / norm);
            highest = std::max(highest, t / norm);
        }
    }
    for (int c = 0; c < 4; ++c)
    {
        // The ends are points on the axis, not minima and maxima per channel: where green falls as
        // red rises, low green can exceed high green. A point on the line may also leave the 0 to
        // 255 range, hence the clamp.
        low[c] = std::clamp(int(std::lround(mean[c] + lowest * axis[c])), 0, 255);
        high[c] = std::clamp(int(std::lround(mean[c] + highest * axis[c])), 0, 255);
    }
}

// The nearest value of `bits` bits to an 8-bit channel.
int Quantise(int v, int bits)
{
    const int top = (1 << bits) - 1;
    // Adding 127 rounds to nearest: 128 at 5 bits gives (3968 + 127) / 255 = 16.
    return std::min(top, (v * top + 127) / 255);
}

// Packs both ends into the colour word, the low one in the lower 16 bits, and keeps their expanded
// form beside it. Bit 0 stays clear in both layouts, which selects the plain four-step modulation
// of kWeights and leaves low blue one bit fewer than high blue. Both ends must be fully opaque for
// the layout without alpha.
Block MakeBlock(const int (&low)[4], const int (&high)[4])
{
    Block block;
    if (low[3] == 255 && high[3] == 255)
    {
        // Opaque: low RGB 5:5:4, high RGB 5:5:5, each with its opaque bit.
        const int r0 = Quantise(low[0], 5), g0 = Quantise(low[1], 5), b0 = Quantise(low[2], 4);
        const int r1 = Quantise(high[0], 5), g1 = Quantise(high[1], 5), b1 = Quantise(high[2], 5);
        block.colourWord = 0x8000u | uint32_t(r0) << 10 | uint32_t(g0) << 5 | uint32_t(b0) << 1 | 0x80000000u |
                           uint32_t(r1) << 26 | uint32_t(g1) << 21 | uint32_t(b1) << 16;
        block.low = {{r0, g0, Widen4To5(b0), 15}};
        block.high = {{r1, g1, b1, 15}};
        return block;
    }
    // Translucent: low ARGB 3:4:4:3, high ARGB 3:4:4:4.
    const int a0 = Quantise(low[3], 3), r0 = Quantise(low[0], 4), g0 = Quantise(low[1], 4), b0 = Quantise(low[2], 3);
    const int a1 = Quantise(high[3], 3), r1 = Quantise(high[0], 4), g1 = Quantise(high[1], 4),
              b1 = Quantise(high[2], 4);
    block.colourWord = uint32_t(a0) << 12 | uint32_t(r0) << 8 | uint32_t(g0) << 4 | uint32_t(b0) << 1 |
                       uint32_t(a1) << 28 | uint32_t(r1) << 24 | uint32_t(g1) << 20 | uint32_t(b1) << 16;
    // Alpha has 3 bits and gains a zero below, so its top value here is 14, which Interpolate
    // turns into 238; only the opaque layout reaches 255.
    block.low = {{Widen4To5(r0), Widen4To5(g0), Widen3To5(b0), a0 << 1}};
    block.high = {{Widen4To5(r1), Widen4To5(g1), Widen4To5(b1), a1 << 1}};
    return block;
}

// Bits of the two block coordinates interleaved (y in the even bits) up to the smaller block count,
// the rest of the larger coordinate above them: the order in which blocks are stored.
uint32_t BlockIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    // Counts that are powers of two give each block its own index with no gaps. With 8 by 2
    // blocks, x 5 and y 1 interleave one bit each to 3, and the remaining x bits, 2, go above
    // them: 3 + (2 << 2) = 11.
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < minimum; bit <<= 1, ++shift)
    {
        index |= ((y & bit) != 0 ? 1u : 0u) << (2 * shift);
        index |= ((x & bit) != 0 ? 1u : 0u) << (2 * shift + 1);
    }
    return index | (((blocksY < blocksX ? x : y) >> shift) << (2 * shift));
}

// A channel of the four surrounding blocks' end colours, bilinearly weighted (the weights sum to 16)
// and widened to 8 bits.
uint8_t Interpolate(const Colour* const (&colours)[4], int channel, int x, int y)
{
    // x and y run from 0 to 3, measured from the centre of the first block; at 0, 0 that block has
    // the full weight of 16. The order is first, right, below, diagonal, as the caller builds it.
    const int v = colours[0]->c[channel] * (kBlock - x) * (kBlock - y) + colours[1]->c[channel] * x * (kBlock - y) +
                  colours[2]->c[channel] * (kBlock - x) * y + colours[3]->c[channel] * x * y;
    // The sum is 16 times the end value, and the shifts stretch it to 8 bits: colour 31 gives 496,
    // then 7 + 248 = 255; alpha 15 gives 240, then 15 + 240 = 255.
    return channel == 3 ? uint8_t((v >> 4) + v) : uint8_t((v >> 6) + (v >> 1));
}
} // namespace

// The bytes EncodePVRTC4 writes for one level. Each side counts at least two blocks, so a 4 by 4
// level still takes 32 bytes, while 16 by 8 takes 64.
size_t PVRTC4LevelSize(int width, int height)
{
    return size_t(std::max(2, width / kBlock)) * size_t(std::max(2, height / kBlock)) * 8;
}

void EncodePVRTC4(const uint8_t* rgba, int width, int height, uint8_t* destination)
{
    const int blocksX = std::max(2, width / kBlock);
    const int blocksY = std::max(2, height / kBlock);
    const int textureWidth = blocksX * kBlock;
    const int textureHeight = blocksY * kBlock;
    std::vector<Block> blocks(size_t(blocksX) * size_t(blocksY));
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            int low[4], high[4];
            Bounds(rgba, width, height, textureWidth, textureHeight, bx, by, low, high);
            blocks[size_t(by) * blocksX + bx] = MakeBlock(low, high);
        }
    }
    // Starts at zero because the indexes are ORed in; positions of the padded grid outside a small
    // image keep index 0.
    std::vector<uint32_t> modulation(blocks.size(), 0);
    for (int ty = 0; ty < height; ++ty)
    {
        // The texel lies in the window between the centres of blocks (bx, by) and the next ones.
        const int wy = (ty - kBlock / 2 + textureHeight) % textureHeight;
        const int by = wy / kBlock, y = wy % kBlock, ny = (by + 1) % blocksY;
        for (int tx = 0; tx < width; ++tx)
        {
            // Block centres sit at texel 2, so the window starts two texels earlier. With a width
            // of 16, texel 0 becomes 14: block 3 with x 2, blended with block 0 across the edge.
            const int wx = (tx - kBlock / 2 + textureWidth) % textureWidth;
            const int bx = wx / kBlock, x = wx % kBlock, nx = (bx + 1) % blocksX;
            const Block* corners[4] = {&blocks[size_t(by) * blocksX + bx], &blocks[size_t(by) * blocksX + nx],
                                       &blocks[size_t(ny) * blocksX + bx], &blocks[size_t(ny) * blocksX + nx]};
            const Colour* const lows[4] = {&corners[0]->low, &corners[1]->low, &corners[2]->low, &corners[3]->low};
            const Colour* const highs[4] = {&corners[0]->high, &corners[1]->high, &corners[2]->high, &corners[3]->high};
            const uint8_t* texel = rgba + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
            int a[4], b[4];
            for (int c = 0; c < 4; ++c)
            {
                a[c] = Interpolate(lows, c, x, y);
                b[c] = Interpolate(highs, c, x, y);
            }
            int best = 0;
            long bestError = -1;
            for (int index = 0; index < 4; ++index)
            {
                const int w = kWeights[index];
                long error = 0;
                for (int c = 0; c < 4; ++c)
                {
                    // Mixes in whole eighths: ends 40 and 200 at weight 3 give (200 + 600) / 8 =
                    // 100. The squared errors of all four channels count alike.
                    const int d = (a[c] * (8 - w) + b[c] * w) / 8 - texel[c];
                    error += long(d) * d;
                }
                // -1 marks that nothing was tried yet. On a tie the lower index stays, so equal
                // ends give 0.
                if (bestError < 0 || error < bestError)
                {
                    bestError = error;
                    best = index;
                }
            }
            // The index belongs to the block that contains the texel, which is often not the block
            // its window starts at. Row 1, column 2 within the block goes to bits 12 and 13.
            const size_t own = size_t(ty / kBlock) * blocksX + size_t(tx / kBlock);
            modulation[own] |= uint32_t(best) << (2 * ((ty % kBlock) * kBlock + tx % kBlock));
        }
    }
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t at = size_t(by) * blocksX + bx;
            uint8_t* out = destination + size_t(BlockIndex(uint32_t(blocksX), uint32_t(blocksY), bx, by)) * 8;
            const uint32_t words[2] = {modulation[at], blocks[at].colourWord};
            for (int i = 0; i < 8; ++i)
            {
                // The modulation word comes first, then the colour word, each from its lowest byte
                // up, so the output does not depend on the host's byte order.
                out[i] = uint8_t(words[i / 4] >> (8 * (i % 4)));
            }
        }
    }
}
