/*
 * Decodes ETC2 textures, made of 4x4 pixel blocks, into rows of 8-bit RGBA pixels. The image loop
 * checks the source size, then unpacks each visible block into small row-major colour and alpha
 * buffers and copies out the part that fits the destination. A colour block is read as one 64-bit
 * big-endian word, and its mode comes from a flag bit and from whether base plus delta leaves the
 * 5-bit range. With 8-bit alpha, a separate 8-byte alpha block precedes the colour block. The
 * functions share only constant tables, so blocks can be decoded in any order.
 */
#include "Runtime/Textures/Image/ETC2Decoder.h"

#include <algorithm>

namespace
{
// Intensity modifiers by table codeword; pixel index 0 to 3 selects +a, +b, -a, -b.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// The same without the small modifier, for punch-through blocks whose opaque bit is clear (index 2
// is the transparent entry).
constexpr int kModifiersPunchThrough[8][4] = {
    {0, 8, 0, -8},   {0, 17, 0, -17}, {0, 29, 0, -29},   {0, 42, 0, -42},
    {0, 60, 0, -60}, {0, 80, 0, -80}, {0, 106, 0, -106}, {0, 183, 0, -183},
};

// Colour offsets for the T and H modes, selected by a 3-bit index that each mode assembles
// differently.
constexpr int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// The row is the block's 4-bit table codeword and the column a pixel's 3-bit index; entries are
// scaled by the block's multiplier before use.
constexpr int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Puts the first byte in bits 63 to 56 whatever the host byte order, so the bit positions used by
// the decoders hold everywhere.
uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
    {
        v = (v << 8) | p[i];
    }
    return v;
}

// `high` is the topmost bit taken, inclusive: Bits(v, 63, 4) shifts by 60 and keeps bits 63 to 60.
// `count` must stay below 32 for the mask shift to be valid.
uint32_t Bits(uint64_t v, int high, int count)
{
    return uint32_t((v >> (high - count + 1)) & ((1u << count) - 1));
}

uint8_t Clamp255(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Multiplying by 17 repeats the nibble, so 0xA becomes 0xAA and 15 becomes 255.
int Extend4(uint32_t v)
{
    return int(v * 17);
}

// Refilling the low bits from the top ones makes the range reach both ends: 31 gives 248 | 7 =
// 255, and 16 gives 132.
int Extend5(uint32_t v)
{
    return int((v << 3) | (v >> 2));
}

int Extend6(uint32_t v)
{
    return int((v << 2) | (v >> 4));
}

// The single low bit is a copy of the top one: 64 gives 129 and 127 gives 255.
int Extend7(uint32_t v)
{
    return int((v << 1) | (v >> 6));
}

// Signed ints let a sum run below 0 or above 255 until it is clamped.
struct Rgb
{
    int r, g, b;
};

// The 2-bit index of block pixel (x, y): pixels run column-major in the index bits.
int PixelIndex(uint64_t v, int x, int y)
{
    // The low index bits occupy bits 0 to 15 and the high ones bits 16 to 31; pixel (1, 2) has i =
    // 6 and uses bits 6 and 22.
    const int i = x * 4 + y;
    return int(((v >> (16 + i)) & 1) << 1 | ((v >> i) & 1));
}

// Output is row-major, unlike the index bits, and needs 48 bytes of colour and 16 of alpha. A null
// alphaOut leaves alpha to the caller.
void Write(uint8_t* rgbOut, uint8_t* alphaOut, int x, int y, Rgb c, int alpha)
{
    uint8_t* p = rgbOut + (y * 4 + x) * 3;
    p[0] = Clamp255(c.r);
    p[1] = Clamp255(c.g);
    p[2] = Clamp255(c.b);
    if (alphaOut != nullptr)
    {
        alphaOut[y * 4 + x] = uint8_t(alpha);
    }
}

// Four paint colours chosen by the pixel index (T and H modes); with `transparentTwo` index 2 is
// the transparent entry.
void WritePaintColors(uint64_t v, const Rgb (&paint)[4], bool transparentTwo, uint8_t* rgbOut, uint8_t* alphaOut)
{
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const int index = PixelIndex(v, x, y);
            if (transparentTwo && index == 2)
            {
                Write(rgbOut, alphaOut, x, y, {0, 0, 0}, 0);
            }
            else
            {
                Write(rgbOut, alphaOut, x, y, paint[index], 255);
            }
        }
    }
}

Rgb Offset(Rgb c, int d)
{
    return {std::clamp(c.r + d, 0, 255), std::clamp(c.g + d, 0, 255), std::clamp(c.b + d, 0, 255)};
}

// Reached when red overflows, so the red nibble is split around bit 58, which only helps to force
// that overflow. The first colour is used as is; the second also appears brighter and darker by
// the distance.
void DecodeT(uint64_t v, bool transparentTwo, uint8_t* rgbOut, uint8_t* alphaOut)
{
    const Rgb c1 = {Extend4(Bits(v, 60, 2) << 2 | Bits(v, 57, 2)), Extend4(Bits(v, 55, 4)), Extend4(Bits(v, 51, 4))};
    const Rgb c2 = {Extend4(Bits(v, 47, 4)), Extend4(Bits(v, 43, 4)), Extend4(Bits(v, 39, 4))};
    // Bit 33 is skipped because it is the differential flag. Bits 35 to 34 equal to 2 with bit 32
    // set give index 5, a distance of 32.
    const int d = kDistances[Bits(v, 35, 2) << 1 | Bits(v, 32, 1)];
    const Rgb paint[4] = {c1, Offset(c2, d), c2, Offset(c2, -d)};
    WritePaintColors(v, paint, transparentTwo, rgbOut, alphaOut);
}

// Reached when green overflows; the two base colours are scattered around the bits that force it.
// Both get a brighter and a darker variant, and neither is used unmodified.
void DecodeH(uint64_t v, bool transparentTwo, uint8_t* rgbOut, uint8_t* alphaOut)
{
    const uint32_t r1 = Bits(v, 62, 4);
    const uint32_t g1 = Bits(v, 58, 3) << 1 | Bits(v, 52, 1);
    const uint32_t b1 = Bits(v, 51, 1) << 3 | Bits(v, 49, 3);
    const uint32_t r2 = Bits(v, 46, 4);
    const uint32_t g2 = Bits(v, 42, 4);
    const uint32_t b2 = Bits(v, 38, 4);
    // The lowest bit of the distance index is not stored but follows from which packed 12-bit
    // colour is larger, so the order of the two colours carries data and must not be normalised.
    const uint32_t order = ((r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2)) ? 1 : 0;
    const int d = kDistances[Bits(v, 34, 1) << 2 | Bits(v, 32, 1) << 1 | order];
    const Rgb c1 = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const Rgb c2 = {Extend4(r2), Extend4(g2), Extend4(b2)};
    const Rgb paint[4] = {Offset(c1, d), Offset(c1, -d), Offset(c2, d), Offset(c2, -d)};
    WritePaintColors(v, paint, transparentTwo, rgbOut, alphaOut);
}

// Reached when blue overflows. The block stores three colours, for the origin and for the points
// four pixels right and four pixels down, and the bits that otherwise hold pixel indices carry
// part of them.
void DecodePlanar(uint64_t v, uint8_t* rgbOut, uint8_t* alphaOut)
{
    const int ro = Extend6(Bits(v, 62, 6));
    const int go = Extend7(Bits(v, 56, 1) << 6 | Bits(v, 54, 6));
    const int bo = Extend6(Bits(v, 48, 1) << 5 | Bits(v, 44, 2) << 3 | Bits(v, 41, 3));
    const int rh = Extend6(Bits(v, 38, 5) << 1 | Bits(v, 32, 1));
    const int gh = Extend7(Bits(v, 31, 7));
    const int bh = Extend6(Bits(v, 24, 6));
    const int rv = Extend6(Bits(v, 18, 6));
    const int gv = Extend7(Bits(v, 12, 7));
    const int bv = Extend6(Bits(v, 5, 6));
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            // Adding 2 before the shift rounds to nearest: with ro = 0, rh = 255 and rv = 0, x = 3
            // gives 767 >> 2 = 191. Far corners can extrapolate beyond 0 to 255, which Write
            // clamps.
            const Rgb c = {(x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                           (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                           (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2};
            Write(rgbOut, alphaOut, x, y, c, 255);
        }
    }
}

// Individual and differential modes: two sub-blocks with a base colour and a modifier table each,
// so each sub-block has four colours; they are worked out once and each pixel picks one.
void DecodeSubBlocks(uint64_t v, Rgb base1, Rgb base2, bool transparentTwo, uint8_t* rgbOut, uint8_t* alphaOut)
{
    // Set, the halves are top and bottom; clear, they are left and right.
    const bool flip = Bits(v, 32, 1) != 0;
    const int(&table)[8][4] = transparentTwo ? kModifiersPunchThrough : kModifiers;
    uint8_t palette[2][4][4];
    const Rgb bases[2] = {base1, base2};
    const uint32_t codewords[2] = {Bits(v, 39, 3), Bits(v, 36, 3)};
    for (int half = 0; half < 2; ++half)
    {
        for (int index = 0; index < 4; ++index)
        {
            const int m = table[codewords[half]][index];
            uint8_t* entry = palette[half][index];
            entry[0] = Clamp255(bases[half].r + m);
            entry[1] = Clamp255(bases[half].g + m);
            entry[2] = Clamp255(bases[half].b + m);
            entry[3] = 255;
        }
        if (transparentTwo)
        {
            // The table's zero modifier left the opaque base colour here; both colour and alpha
            // have to be cleared for the transparent entry.
            palette[half][2][0] = palette[half][2][1] = palette[half][2][2] = palette[half][2][3] = 0;
        }
    }
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const int half = flip ? (y >> 1) : (x >> 1);
            const uint8_t* entry = palette[half][PixelIndex(v, x, y)];
            uint8_t* p = rgbOut + (y * 4 + x) * 3;
            p[0] = entry[0];
            p[1] = entry[1];
            p[2] = entry[2];
            if (alphaOut != nullptr)
            {
                alphaOut[y * 4 + x] = entry[3];
            }
        }
    }
}

// Two's complement on three bits: 0 to 3 stay, 4 to 7 become -4 to -1.
int SignExtend3(uint32_t v)
{
    return (v & 4) != 0 ? int(v) - 8 : int(v);
}

// Each alpha is base + modifier x multiplier, clamped. Base 100, multiplier 2, table 0 and index 7
// give 100 + 14 x 2 = 128; a zero multiplier makes the block uniform.
void DecodeEACAlpha(const uint8_t* block, uint8_t* alphaOut)
{
    const uint64_t v = ReadBigEndian64(block);
    const int base = int(Bits(v, 63, 8));
    const int multiplier = int(Bits(v, 55, 4));
    const int* modifiers = kAlphaModifiers[Bits(v, 51, 4)];
    for (int i = 0; i < 16; ++i)
    {
        // Indices run down from bit 47 in column-major order: i = 5 reads bits 32 to 30 and lands
        // at x = 1, y = 1.
        const int index = int(Bits(v, 47 - 3 * i, 3));
        const int x = i / 4;
        const int y = i % 4;
        alphaOut[y * 4 + x] = Clamp255(base + modifiers[index] * multiplier);
    }
}

enum class Etc2Kind
{
    RGB,
    RGBA1,
    RGBA8,
};

// Source dimensions determine the block layout, destination dimensions the row stride and
// clipping. Returns false before writing anything when the source is too short; an empty image
// succeeds without output.
bool DecodeImage(Etc2Kind kind, uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                 int destinationWidth, int destinationHeight)
{
    if (width <= 0 || height <= 0)
    {
        return true;
    }
    const size_t blockBytes = kind == Etc2Kind::RGBA8 ? 16 : 8;
    const size_t columns = (size_t(width) + 3) / 4;
    const size_t rows = (size_t(height) + 3) / 4;
    // Dividing avoids an overflow that multiplying the counts could cause. An 8x8 RGB image needs
    // 2 rows of 2 blocks: 32 bytes give 32 / 8 / 2 = 2 and pass, 31 give 1 and fail.
    if (sourceSize / blockBytes / columns < rows)
    {
        return false;
    }
    const size_t stride = size_t(std::max(destinationWidth, 0)) * 4;
    uint8_t rgb[48];
    uint8_t alpha[16];
    for (size_t i = 0; i < rows; ++i)
    {
        // A destination 6 pixels high takes 4 rows from the first block row and 2 from the second;
        // later ones come out zero or negative and are skipped.
        const int rowsHere = std::min<int64_t>(4, int64_t(destinationHeight) - int64_t(4 * i));
        for (size_t j = 0; j < columns; ++j)
        {
            const uint8_t* block = source + (i * columns + j) * blockBytes;
            const int columnsHere = std::min<int64_t>(4, int64_t(destinationWidth) - int64_t(4 * j));
            if (rowsHere <= 0 || columnsHere <= 0)
            {
                continue;
            }
            switch (kind)
            {
                case Etc2Kind::RGB:
                    DecodeETC2ColorBlock(block, rgb, alpha, false);
                    break;
                case Etc2Kind::RGBA1:
                    DecodeETC2ColorBlock(block, rgb, alpha, true);
                    break;
                case Etc2Kind::RGBA8:
                    DecodeEACAlpha(block, alpha);
                    // The null alpha pointer keeps the colour decoder from overwriting the alpha
                    // just decoded with 255.
                    DecodeETC2ColorBlock(block + 8, rgb, nullptr, false);
                    break;
            }
            for (int y = 0; y < rowsHere; ++y)
            {
                uint8_t* out = destination + (4 * i + size_t(y)) * stride + 4 * j * 4;
                for (int x = 0; x < columnsHere; ++x)
                {
                    const int p = y * 4 + x;
                    out[x * 4 + 0] = rgb[p * 3 + 0];
                    out[x * 4 + 1] = rgb[p * 3 + 1];
                    out[x * 4 + 2] = rgb[p * 3 + 2];
                    out[x * 4 + 3] = alpha[p];
                }
            }
        }
    }
    return true;
}
} // namespace

// Writes one 4x4 block, reading 8 bytes. Without punchThrough any alpha written is 255.
void DecodeETC2ColorBlock(const uint8_t* block, uint8_t* rgbOut, uint8_t* alphaOut, bool punchThrough)
{
    const uint64_t v = ReadBigEndian64(block);
    const bool differentialBit = Bits(v, 33, 1) != 0;
    // In punch-through blocks the differential bit says "opaque"; the mode is always differential.
    const bool transparentTwo = punchThrough && !differentialBit;
    // Individual mode: two independent 4-bit colours, with no delta and hence no overflow modes.
    if (!punchThrough && !differentialBit)
    {
        const Rgb base1 = {Extend4(Bits(v, 63, 4)), Extend4(Bits(v, 55, 4)), Extend4(Bits(v, 47, 4))};
        const Rgb base2 = {Extend4(Bits(v, 59, 4)), Extend4(Bits(v, 51, 4)), Extend4(Bits(v, 43, 4))};
        DecodeSubBlocks(v, base1, base2, false, rgbOut, alphaOut);
        return;
    }
    const int r = int(Bits(v, 63, 5));
    const int g = int(Bits(v, 55, 5));
    const int b = int(Bits(v, 47, 5));
    // The sum is tested in 5-bit units before expansion. A base of 30 with delta 3 gives 33, which
    // is no valid colour and so signals another mode.
    const int r2 = r + SignExtend3(Bits(v, 58, 3));
    const int g2 = g + SignExtend3(Bits(v, 50, 3));
    const int b2 = b + SignExtend3(Bits(v, 42, 3));
    // The order of the tests matters: a red overflow selects T whatever green and blue do, and
    // green is likewise tested before blue.
    if (r2 < 0 || r2 > 31)
    {
        DecodeT(v, transparentTwo, rgbOut, alphaOut);
    }
    else if (g2 < 0 || g2 > 31)
    {
        DecodeH(v, transparentTwo, rgbOut, alphaOut);
    }
    else if (b2 < 0 || b2 > 31)
    {
        DecodePlanar(v, rgbOut, alphaOut); // always opaque
    }
    else
    {
        const Rgb base1 = {Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))};
        const Rgb base2 = {Extend5(uint32_t(r2)), Extend5(uint32_t(g2)), Extend5(uint32_t(b2))};
        DecodeSubBlocks(v, base1, base2, transparentTwo, rgbOut, alphaOut);
    }
}

// Output still has four bytes per pixel, with alpha 255.
bool DecodeETC2RGBImage(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                        int destinationWidth, int destinationHeight)
{
    return DecodeImage(Etc2Kind::RGB, destination, source, sourceSize, width, height, destinationWidth,
                       destinationHeight);
}

// Uses the same 8-byte blocks as RGB, but alpha comes out as either 0 or 255.
bool DecodeETC2RGBA1Image(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                          int destinationWidth, int destinationHeight)
{
    return DecodeImage(Etc2Kind::RGBA1, destination, source, sourceSize, width, height, destinationWidth,
                       destinationHeight);
}

// Blocks take 16 bytes, so the source must be twice as long as for the other two formats.
bool DecodeETC2RGBA8Image(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                          int destinationWidth, int destinationHeight)
{
    return DecodeImage(Etc2Kind::RGBA8, destination, source, sourceSize, width, height, destinationWidth,
                       destinationHeight);
}
