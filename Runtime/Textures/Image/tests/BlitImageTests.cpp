/*
 * Checks image copying, conversion, scaling, placing and flipping against expected pixels that are
 * either listed by hand or computed by a second, simple implementation in the tests. RuleConvert
 * holds the general conversion rule, ExpectedConvert adds the format pairs that are meant to
 * differ from it, and ConvertOne pushes one pixel through BlitImage for comparison. Destinations
 * are mostly filled with a marker byte first, so a write that is missing or goes too far shows up.
 * Words and bytes are exchanged with memcpy, so the expected words assume a little-endian machine.
 */
#include "Runtime/Textures/Image/Blitter.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace
{
using Bytes = std::vector<uint8_t>;

// The conversion rule written independently of the blitter: each channel's value scaled by its
// bit length, aligned by the top bit.
uint32_t RuleChannel(uint32_t word, uint32_t srcMask, uint32_t dstMask)
{
    // A channel missing on either side adds nothing. The early return also keeps the shifts below
    // defined, because countr_zero(0) is 32.
    if (srcMask == 0 || dstMask == 0)
    {
        return 0;
    }
    // The number of set bits equals the channel's width only for a mask without gaps, which the
    // rule takes for granted.
    const int srcBits = std::popcount(srcMask);
    const int dstBits = std::popcount(dstMask);
    uint32_t v = (word & srcMask) >> std::countr_zero(srcMask);
    // Widening fills with zeros and narrowing drops low bits: 5-bit 31 becomes 31 << 3 = 0xF8 in 8
    // bits, and 8-bit 0x80 becomes 8 in 4 bits.
    v = dstBits >= srcBits ? v << (dstBits - srcBits) : v >> (srcBits - dstBits);
    return v << std::countr_zero(dstMask);
}

uint32_t RuleConvert(uint32_t word, const PixelFormatDescriptor& s, const PixelFormatDescriptor& d)
{
    // The last term makes the result opaque when the source has no alpha mask; a destination
    // without alpha has mask 0, so nothing is added.
    return RuleChannel(word, s.redMask, d.redMask) | RuleChannel(word, s.greenMask, d.greenMask) |
           RuleChannel(word, s.blueMask, d.blueMask) | RuleChannel(word, s.alphaMask, d.alphaMask) |
           (s.alphaMask == 0 ? d.alphaMask : 0);
}

// Multiplies a channel instead of shifting it. The product is not masked, so it must fit the
// destination channel: 15 x 17 = 255 just fills 8 bits, and 8 x 17 gives 0x88.
uint32_t Scale(uint32_t word, uint32_t srcMask, uint32_t dstMask, uint32_t factor)
{
    return (((word & srcMask) >> std::countr_zero(srcMask)) * factor) << std::countr_zero(dstMask);
}

// The results of the fast routines that differ from the rule.
uint32_t ExpectedConvert(uint32_t word, TextureFormat src, TextureFormat dst, bool resample)
{
    const PixelFormatDescriptor s = GetPixelFormatDescriptor(src);
    const PixelFormatDescriptor d = GetPixelFormatDescriptor(dst);
    const bool from4444 = src == TextureFormat::ARGB4444 || src == TextureFormat::RGBA4444;
    const bool to8888 = dst == TextureFormat::BGRA32 || dst == TextureFormat::RGBA32;
    // A copy from RGB565 to a 24-bit format repeats the top bits in the freed low bits, so full
    // scale stays full scale: red 31 gives 248 + 7 = 255, where the rule would stop at 248. With
    // resampling the rule applies again.
    if (!resample && src == TextureFormat::RGB565 && (dst == TextureFormat::BGR24 || dst == TextureFormat::RGB24))
    {
        const uint32_t r = (word >> 11) & 31;
        const uint32_t g = (word >> 5) & 63;
        const uint32_t b = word & 31;
        // The widened channels form a word with red on top and blue at the bottom. RuleChannel
        // then only moves them into the destination's order, as both sides are 8 bits wide.
        return RuleChannel((r * 8 + r / 4) << 16 | (g * 4 + g / 16) << 8 | (b * 8 + b / 4), 0xFF0000, d.redMask) |
               RuleChannel((g * 4 + g / 16) << 8, 0xFF00, d.greenMask) | RuleChannel(b * 8 + b / 4, 0xFF, d.blueMask);
    }
    // Holds for both 4444 layouts into BGRA32 and RGBA32. ARGB32 is not among the targets and
    // follows the rule.
    if (!resample && from4444 && to8888)
    {
        return Scale(word, s.redMask, d.redMask, 17) | Scale(word, s.greenMask, d.greenMask, 17) |
               Scale(word, s.blueMask, d.blueMask, 17) | Scale(word, s.alphaMask, d.alphaMask, 17);
    }
    if (resample && src == TextureFormat::ARGB4444 && dst == TextureFormat::BGRA32)
    {
        // Only alpha takes the exact factor in this resampled pair: a white pixel gives 0xF0 for
        // the colours and 0xFF for alpha. The mask clears the rule's alpha in the top byte before
        // the exact one is put in.
        return (RuleConvert(word, s, d) & 0x00FFFFFF) | Scale(word, s.alphaMask, d.alphaMask, 17);
    }
    return RuleConvert(word, s, d);
}

Bytes ConvertOne(TextureFormat src, const Bytes& pixel, TextureFormat dst, bool resample)
{
    // Resampling needs a size difference, so the source is then two pixels wide for a destination
    // of one. Both pixels are equal, which makes the result independent of the one that gets
    // sampled.
    TestImage in(src, resample ? 2 : 1, 1);
    std::memcpy(in.Pixel(0, 0), pixel.data(), pixel.size());
    if (resample)
    {
        std::memcpy(in.Pixel(1, 0), pixel.data(), pixel.size());
    }
    // The 0xCD fill makes a destination byte that was not written differ from most expected
    // results.
    TestImage out(dst, 1, 1, 0, 0xCD);
    BlitImage(out.ref, in.ref, resample ? kBlitPoint : kBlitCopy);
    return out.PixelBytes(0, 0);
}

const TextureFormat kIntegerFormats[] = {
    TextureFormat::Alpha8, TextureFormat::ARGB4444, TextureFormat::RGB24, TextureFormat::RGBA32,
    TextureFormat::ARGB32, TextureFormat::RGB565,   TextureFormat::BGR24, TextureFormat::RGBA4444,
    TextureFormat::BGRA32, TextureFormat::YUY2,
};
} // namespace

// Hand-written results, kept apart from the rule so that an error in RuleConvert cannot hide one
// in the blitter. Bytes are in memory order, low byte first: BGRA32 {0x10, 0x20, 0x30, 0x80} is
// the word 0x80302010, whose top nibbles 8, 3, 2, 1 make the ARGB4444 word 0x8321, stored as
// {0x21, 0x83}.
TEST(BlitImage, ConversionResults)
{
    struct Case
    {
        const char* what;
        TextureFormat src;
        Bytes pixel;
        TextureFormat dst;
        bool resample;
        Bytes expected; // destination bytes in memory order
    };

    const Case cases[] = {
        {"565 white to BGRA32 is zero-filled",
         TextureFormat::RGB565,
         {0xFF, 0xFF},
         TextureFormat::BGRA32,
         false,
         {0xF8, 0xFC, 0xF8, 0xFF}},
        {"565 white to RGB24 widens",
         TextureFormat::RGB565,
         {0xFF, 0xFF},
         TextureFormat::RGB24,
         false,
         {0xFF, 0xFF, 0xFF}},
        {"565 white to BGR24 widens",
         TextureFormat::RGB565,
         {0xFF, 0xFF},
         TextureFormat::BGR24,
         false,
         {0xFF, 0xFF, 0xFF}},
        {"565 white to BGR24 point is zero-filled",
         TextureFormat::RGB565,
         {0xFF, 0xFF},
         TextureFormat::BGR24,
         true,
         {0xF8, 0xFC, 0xF8}},
        {"4444 to RGBA32 times 17",
         TextureFormat::ARGB4444,
         {0xFF, 0xFF},
         TextureFormat::RGBA32,
         false,
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"4444 to RGBA32 point by the rule",
         TextureFormat::ARGB4444,
         {0xFF, 0xFF},
         TextureFormat::RGBA32,
         true,
         {0xF0, 0xF0, 0xF0, 0xF0}},
        {"4444 to BGRA32 point keeps alpha exact",
         TextureFormat::ARGB4444,
         {0xFF, 0xFF},
         TextureFormat::BGRA32,
         true,
         {0xF0, 0xF0, 0xF0, 0xFF}},
        {"BGRA32 alpha 80 to 4444",
         TextureFormat::BGRA32,
         {0x10, 0x20, 0x30, 0x80},
         TextureFormat::ARGB4444,
         false,
         {0x21, 0x83}},
        {"BGRA32 alpha 80 to 4444 point",
         TextureFormat::BGRA32,
         {0x10, 0x20, 0x30, 0x80},
         TextureFormat::ARGB4444,
         true,
         {0x21, 0x83}},
        {"Alpha8 to RGBA32", TextureFormat::Alpha8, {0x7F}, TextureFormat::RGBA32, false, {0, 0, 0, 0x7F}},
        {"RGB24 to Alpha8 is opaque", TextureFormat::RGB24, {0x10, 0x20, 0x30}, TextureFormat::Alpha8, false, {0xFF}},
        {"RGBA32 to Alpha8 keeps alpha",
         TextureFormat::RGBA32,
         {0x10, 0x20, 0x30, 0x44},
         TextureFormat::Alpha8,
         false,
         {0x44}},
        {"ARGB32 to RGBA32 reorders",
         TextureFormat::ARGB32,
         {0x11, 0x22, 0x33, 0x44},
         TextureFormat::RGBA32,
         false,
         {0x22, 0x33, 0x44, 0x11}},
        {"RGB24 to RGBA32 is opaque",
         TextureFormat::RGB24,
         {0x11, 0x22, 0x33},
         TextureFormat::RGBA32,
         false,
         {0x11, 0x22, 0x33, 0xFF}},
        {"RGBA32 to RGB24 drops alpha",
         TextureFormat::RGBA32,
         {0x11, 0x22, 0x33, 0x44},
         TextureFormat::RGB24,
         false,
         {0x11, 0x22, 0x33}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertOne(c.src, c.pixel, c.dst, c.resample), c.expected);
    }
}

// Every pair of integer formats, fast routine or generic, with and without resampling, against the
// rule and its listed exceptions.
TEST(BlitImage, EveryIntegerPairFollowsTheRule)
{
    // The fixed seed gives the same words on each run, so a failure can be repeated. Nine formats
    // remain after the skip, giving 72 ordered pairs, and with two modes and 64 words each, 9216
    // conversions.
    std::mt19937 random(7);
    for (TextureFormat src : kIntegerFormats)
    {
        for (TextureFormat dst : kIntegerFormats)
        {
            if (src == TextureFormat::Alpha8 || dst == TextureFormat::Alpha8 || src == dst)
            {
                continue; // the luminance layout has its own cases above
            }
            for (bool resample : {false, true})
            {
                SCOPED_TRACE(testing::Message() << int(src) << " to " << int(dst) << (resample ? " point" : ""));
                const int srcBytes = GetBytesPerPixel(src);
                for (int n = 0; n < 64; ++n)
                {
                    // The first word is all ones, so full scale in all channels is tested for each
                    // pair and not left to chance.
                    const uint32_t word = n == 0 ? 0xFFFFFFFFu : uint32_t(random());
                    Bytes pixel(static_cast<size_t>(srcBytes));
                    std::memcpy(pixel.data(), &word, pixel.size());
                    uint32_t masked = 0;
                    // Keeps only the bytes the pixel really has. For a 2-byte format 0xFFFFFFFF
                    // becomes 0x0000FFFF, so the expectation never sees bits that the blitter was
                    // not given.
                    std::memcpy(&masked, pixel.data(), pixel.size());
                    const uint32_t expected = ExpectedConvert(masked, src, dst, resample);
                    Bytes expectedBytes(size_t(GetBytesPerPixel(dst)));
                    // Takes the low bytes of the expected word, as many as a destination pixel
                    // has.
                    std::memcpy(expectedBytes.data(), &expected, expectedBytes.size());
                    // Stops at the first mismatch and prints the source word in hex; the trace
                    // above names the pair and the mode.
                    ASSERT_EQ(ConvertOne(src, pixel, dst, resample), expectedBytes) << std::hex << masked;
                }
            }
        }
    }
}

TEST(BlitImage, SameSizeCopyHonoursRowBytesAndCommonRectangle)
{
    // Source rows are 9 + 5 bytes and destination rows 9 + 1, so a copy that used one row length
    // for both images would misplace the second row.
    TestImage src(TextureFormat::RGB24, 3, 2, 5);
    for (size_t i = 0; i < src.bytes.size(); ++i)
    {
        // All 28 bytes differ, padding included, so a shifted or wrongly started row cannot match
        // by accident.
        src.bytes[i] = uint8_t(i + 1);
    }
    // With equal sizes there is nothing to resample, so all three modes must give the same plain
    // copy.
    for (ImageBlitMode mode : {kBlitCopy, kBlitPoint, kBlitBilinear})
    {
        TestImage dst(TextureFormat::RGB24, 3, 2, 1, 0xEE);
        BlitImage(dst.ref, src.ref, mode);
        for (size_t y = 0; y < 2; ++y)
        {
            EXPECT_EQ(0, std::memcmp(dst.ref.GetRow(y), src.ref.GetRow(y), 9));
            EXPECT_EQ(dst.ref.GetRow(y)[9], 0xEE); // padding untouched
        }
    }

    // Different sizes without resampling: only the top-left 2 x 1 of a 4 x 3 destination.
    TestImage big(TextureFormat::RGBA32, 4, 3, 0, 0xEE);
    TestImage small(TextureFormat::RGBA32, 2, 1, 0, 0x11);
    BlitImage(big.ref, small.ref, kBlitCopy);
    for (size_t y = 0; y < 3; ++y)
    {
        for (size_t x = 0; x < 4; ++x)
        {
            EXPECT_EQ(big.Word(x, y), (x < 2 && y == 0) ? 0x11111111u : 0xEEEEEEEEu) << x << "," << y;
        }
    }
    // The same with a conversion: the common rectangle, converted.
    TestImage bgra(TextureFormat::BGRA32, 1, 2, 0, 0xEE);
    // As RGBA32 this word is red 0x11, green 0x22, blue 0x33, alpha 0x44. BGRA32 keeps alpha on
    // top but swaps red and blue, hence 0x44112233.
    small.SetWord(0, 0, 0x44332211);
    BlitImage(bgra.ref, small.ref, kBlitCopy);
    EXPECT_EQ(bgra.Word(0, 0), 0x44112233u);
    // The images share only one pixel, 2 x 1 against 1 x 2, so the second row must keep its fill.
    EXPECT_EQ(bgra.Word(0, 1), 0xEEEEEEEEu);
}

// The expected pixels follow from sampling at pixel centres: destination pixel i takes source
// pixel floor((i + 0.5) x source / destination). For 2 to 4 that is 0, 0, 1, 1.
TEST(BlitImage, PointSampling)
{
    TestImage two(TextureFormat::Alpha8, 2, 1);
    two.bytes = {10, 20};
    TestImage four(TextureFormat::Alpha8, 4, 1);
    BlitImage(four.ref, two.ref, kBlitPoint);
    EXPECT_EQ(four.bytes, (Bytes{10, 10, 20, 20}));

    four.bytes = {1, 2, 3, 4};
    BlitImage(two.ref, four.ref, kBlitPoint);
    // Centres at (0 + 0.5) x 2 = 1 and (1 + 0.5) x 2 = 3 pick the second and fourth pixels, not
    // the first and third.
    EXPECT_EQ(two.bytes, (Bytes{2, 4}));

    // Rows too, in a 3-byte format: 1 x 4 to 1 x 2 takes rows 1 and 3.
    TestImage column(TextureFormat::RGB24, 1, 4);
    for (size_t y = 0; y < 4; ++y)
    {
        // The three bytes of a pixel are equal, so the check depends on the chosen row and not on
        // channel order.
        column.SetWord(0, y, 0x010101u * uint32_t(y + 1));
    }
    TestImage half(TextureFormat::RGB24, 1, 2);
    BlitImage(half.ref, column.ref, kBlitPoint);
    EXPECT_EQ(half.Word(0, 0), 0x020202u);
    EXPECT_EQ(half.Word(0, 1), 0x040404u);
}

TEST(BlitImage, BilinearSampling)
{
    // Enlargement keeps the outer pixels and averages the middle one, truncating.
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::BGRA32, TextureFormat::BGR24,
                                 TextureFormat::Alpha8, TextureFormat::ARGB32})
    {
        SCOPED_TRACE(int(format));
        TestImage two(format, 2, 1);
        // The start of pixel 1 serves as the end of pixel 0, which fits any pixel size in the
        // list.
        std::fill(two.Pixel(0, 0), two.Pixel(1, 0), 10);
        std::fill(two.Pixel(1, 0), two.Pixel(1, 0) + GetBytesPerPixel(format), 21);
        TestImage three(format, 3, 1);
        BlitImage(three.ref, two.ref, kBlitBilinear);
        const int n = GetBytesPerPixel(format);
        EXPECT_EQ(three.PixelBytes(0, 0), Bytes(size_t(n), 10));
        // (10 + 21) / 2 is 15.5; the odd sum is chosen so that rounding up would give 16 and fail.
        EXPECT_EQ(three.PixelBytes(1, 0), Bytes(size_t(n), 15));
        EXPECT_EQ(three.PixelBytes(2, 0), Bytes(size_t(n), 21));
    }

    // Reduction of 4 x 1 to 1 x 1 starts at 1.5 pixels: half of pixel 1 and half of pixel 2.
    TestImage four(TextureFormat::RGBA32, 4, 1);
    four.SetWord(0, 0, 0xFFFFFFFF);
    four.SetWord(1, 0, 0x40404040);
    four.SetWord(2, 0, 0x80808080);
    four.SetWord(3, 0, 0xFFFFFFFF);
    TestImage one(TextureFormat::RGBA32, 1, 1);
    BlitImage(one.ref, four.ref, kBlitBilinear);
    // Half of 0x40 and half of 0x80 make 0x60. The outer pixels are 0xFF, so any share of them
    // would raise the result.
    EXPECT_EQ(one.Word(0, 0), 0x60606060u);

    // 2 x 2 to 3 x 3: the centre blends all four pixels.
    TestImage square(TextureFormat::BGRA32, 2, 2);
    square.SetWord(0, 0, 0x00000000);
    square.SetWord(1, 0, 0x40404040);
    square.SetWord(0, 1, 0x80808080);
    square.SetWord(1, 1, 0xC0C0C0C0);
    TestImage nine(TextureFormat::BGRA32, 3, 3);
    BlitImage(nine.ref, square.ref, kBlitBilinear);
    // The average of 0x00, 0x40, 0x80 and 0xC0 is 0x60.
    EXPECT_EQ(nine.Word(1, 1), 0x60606060u);
    EXPECT_EQ(nine.Word(2, 2), 0xC0C0C0C0u);
    // The middle of the bottom row blends only the lower two pixels: (0x80 + 0xC0) / 2 = 0xA0.
    EXPECT_EQ(nine.Word(1, 2), 0xA0A0A0A0u);

    // RGB565 with 5-bit weights: halfway between red 0 and 31 is 15.
    TestImage red(TextureFormat::RGB565, 2, 1);
    red.SetWord(0, 0, 0x0000);
    red.SetWord(1, 0, 0xF800);
    TestImage red3(TextureFormat::RGB565, 3, 1);
    BlitImage(red3.ref, red.ref, kBlitBilinear);
    EXPECT_EQ(red3.Word(1, 0), 15u << 11);

    // ARGB4444 with 4-bit weights, every nibble.
    TestImage nibbles(TextureFormat::ARGB4444, 2, 1);
    nibbles.SetWord(0, 0, 0x0000);
    // Halved and truncated, the nibbles F, 9, F, 3 become 7, 4, 7, 1. A half bit carried into the
    // neighbouring nibble would change the word, so this also shows that channels stay apart.
    nibbles.SetWord(1, 0, 0xF9F3);
    TestImage nibbles3(TextureFormat::ARGB4444, 3, 1);
    BlitImage(nibbles3.ref, nibbles.ref, kBlitBilinear);
    EXPECT_EQ(nibbles3.Word(1, 0), 0x7471u);

    // Only the height differs and the width is 1: every row samples column 0.
    TestImage column(TextureFormat::RGBA32, 1, 2);
    column.SetWord(0, 0, 0x10101010);
    column.SetWord(0, 1, 0x30303030);
    TestImage tall(TextureFormat::RGBA32, 1, 3);
    BlitImage(tall.ref, column.ref, kBlitBilinear);
    EXPECT_EQ(tall.Word(0, 0), 0x10101010u);
    EXPECT_EQ(tall.Word(0, 1), 0x20202020u);
    EXPECT_EQ(tall.Word(0, 2), 0x30303030u);

    // A resize that also converts is point-sampled.
    TestImage src(TextureFormat::RGBA32, 2, 1);
    // Red is 0 in the first pixel and 0xFF in the second. Blending would leave partial reds in the
    // middle of the result, while point sampling gives two exact pairs, with red moved to BGRA32's
    // third byte.
    src.SetWord(0, 0, 0xFF000000);
    src.SetWord(1, 0, 0xFF0000FF);
    TestImage dst(TextureFormat::BGRA32, 4, 1);
    BlitImage(dst.ref, src.ref, kBlitBilinear);
    EXPECT_EQ(dst.Word(0, 0), 0xFF000000u);
    EXPECT_EQ(dst.Word(1, 0), 0xFF000000u);
    EXPECT_EQ(dst.Word(2, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.Word(3, 0), 0xFFFF0000u);
}

TEST(BlitImage, WritesNothingForEmptyOrOversizedImages)
{
    TestImage src(TextureFormat::RGBA32, 2, 2, 0, 0x11);
    TestImage dst(TextureFormat::RGBA32, 2, 2, 0, 0xEE);
    // One snapshot serves both calls below: neither the missing data nor the zero width may change
    // a byte.
    const Bytes untouched = dst.bytes;

    // The changes are made to copies of the reference, so src itself keeps its data and width for
    // the next case.
    ImageReference noData = src.ref;
    noData.data = nullptr;
    BlitImage(dst.ref, noData, kBlitCopy);
    ImageReference noWidth = src.ref;
    noWidth.width = 0;
    BlitImage(dst.ref, noWidth, kBlitPoint);
    EXPECT_EQ(dst.bytes, untouched);

    // A side above 65535 would wrap the 16.16 positions.
    TestImage wide(TextureFormat::Alpha8, 70000, 1, 0, 0x11);
    // 70000 x 65536 is 4587520000, more than 32 bits hold, while 65535 x 65536 still fits.
    TestImage tiny(TextureFormat::Alpha8, 1, 1, 0, 0xEE);
    BlitImage(tiny.ref, wide.ref, kBlitPoint);
    BlitImage(tiny.ref, wide.ref, kBlitBilinear);
    EXPECT_EQ(tiny.bytes[0], 0xEE);
    // The limit applies to the destination as well: the wide image keeps 0x11 and must not take up
    // tiny's 0xEE.
    BlitImage(wide.ref, tiny.ref, kBlitPoint);
    EXPECT_EQ(wide.bytes[0], 0x11);
    // The float branch keeps the same limit.
    TestImage wideFloat(TextureFormat::RGBAFloat, 70000, 1, 0, 0x11);
    // Same widths again, in a format of four 32-bit floats per pixel.
    TestImage tinyFloat(TextureFormat::RGBAFloat, 1, 1, 0, 0xEE);
    BlitImage(tinyFloat.ref, wideFloat.ref, kBlitBilinear);
    EXPECT_EQ(tinyFloat.bytes[0], 0xEE);
}

TEST(BlitImage, LuminanceWeights)
{
    const LuminanceWeightTable& table = GetLuminanceWeightTable();
    EXPECT_EQ(table.entries[255][0], 29);
    EXPECT_EQ(table.entries[255][1], 149);
    EXPECT_EQ(table.entries[255][2], 76);
    EXPECT_EQ(table.entries[255][3], 0);
    // Each weight is truncated by itself, so 29 + 149 + 76 = 254 and white does not reach 255.
    EXPECT_EQ(table.Luminance(255, 255, 255), 254u);
    EXPECT_EQ(table.entries[100][1], 58); // 58.7 truncated
}

TEST(BlitImageAt, ClipsToTheDestination)
{
    TestImage src(TextureFormat::Alpha8, 3, 2);
    src.bytes = {1, 2, 3, 4, 5, 6};

    // An offset and the whole destination expected after placing the 3 x 2 source there, row by
    // row, four pixels to a row.
    struct Case
    {
        int x;
        int y;
        Bytes expected; // the 4 x 3 destination
    };

    // At (-2, -1) the first two columns and the first row fall outside, so only the 6 remains, at
    // the corner. Offsets 4, 3, -3 and -2 are the first ones with no overlap on their side. The
    // INT32 extremes catch clipping that negates the offset or adds the width to it in 32-bit int.
    const Case cases[] = {
        {1, 1, {0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6}},
        {-2, -1, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {4, 0, Bytes(12, 0)},
        {0, 3, Bytes(12, 0)},
        {-3, 0, Bytes(12, 0)},
        {0, -2, Bytes(12, 0)},
        {INT32_MIN, INT32_MIN, Bytes(12, 0)},
        {INT32_MAX, 0, Bytes(12, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // A new destination per case, so pixels placed by an earlier case cannot help a later one.
        TestImage dst(TextureFormat::Alpha8, 4, 3);
        BlitImageAt(dst.ref, c.x, c.y, src.ref);
        EXPECT_EQ(dst.bytes, c.expected);
    }

    // The source converts to the destination's format.
    TestImage rgba(TextureFormat::RGBA32, 2, 1);
    BlitImageAt(rgba.ref, 1, 0, src.ref);
    EXPECT_EQ(rgba.Word(0, 0), 0u);
    // Alpha8 value 1 ends up in RGBA32's alpha, the top byte, with black colour. The rest of the
    // source lies beyond the right edge and below the single row.
    EXPECT_EQ(rgba.Word(1, 0), 0x01000000u);
}

TEST(FlipImageY, ReversesRows)
{
    // Three rows make the middle one its own mirror, so it must survive the flip. The two padding
    // bytes per row hold the marker.
    TestImage odd(TextureFormat::RGB565, 2, 3, 2, 0xEE);
    for (size_t y = 0; y < 3; ++y)
    {
        // The two pixels of a row get different values, so a flip that also mirrored left and
        // right, or moved only the first pixel, would fail.
        odd.SetWord(0, y, uint32_t(y + 1));
        odd.SetWord(1, y, uint32_t(y + 10));
    }
    FlipImageY(odd.ref);
    EXPECT_EQ(odd.Word(0, 0), 3u);
    EXPECT_EQ(odd.Word(1, 0), 12u);
    EXPECT_EQ(odd.Word(0, 1), 2u);
    EXPECT_EQ(odd.Word(0, 2), 1u);
    EXPECT_EQ(odd.Word(1, 2), 10u);
    EXPECT_EQ(odd.ref.GetRow(0)[4], 0xEE); // padding is not part of a row

    TestImage even(TextureFormat::RGBAFloat, 1, 2);
    // The marks sit in the first byte of one row and the last byte of the other, so both ends of
    // the 16-byte rows have to be exchanged.
    even.Pixel(0, 0)[0] = 1;
    even.Pixel(0, 1)[15] = 2;
    FlipImageY(even.ref);
    EXPECT_EQ(even.Pixel(0, 0)[15], 2);
    EXPECT_EQ(even.Pixel(0, 1)[0], 1);
}

TEST(TemporaryImage, OwnsRowsWithOneSparePixel)
{
    TemporaryImage image(3, 2, GetPixelFormatDescriptor(TextureFormat::RGB24));
    // Rows are packed: three pixels of 3 bytes, with no padding.
    EXPECT_EQ(image.rowBytes, 9);
    ASSERT_NE(image.data, nullptr);
    // 18 bytes of pixels and 3 more for the spare one; the write relies on the block being at
    // least that long.
    std::memset(image.data, 0x5A, 3 * 2 * 3 + 3); // the whole block, spare pixel included
    TestImage src(TextureFormat::RGB24, 3, 2, 0, 0x11);
    BlitImage(image, src.ref, kBlitCopy);
    // Byte 17 is the last of the image and byte 18 the first of the spare pixel, so the copy must
    // fill the one and leave the other.
    EXPECT_EQ(image.data[17], 0x11);
    EXPECT_EQ(image.data[18], 0x5A);
}

// The bilinear kernels against the integer arithmetic written out here, on odd scales in both
// directions, so every fraction and the last-row and last-column rules are exercised.
TEST(BlitImage, BilinearKernelsMatchTheIntegerArithmetic)
{
    struct Kernel
    {
        TextureFormat format;
        // Number of fraction bits kept as blend weight. It changes the truncation, so a wrong
        // value here shows as results off by small amounts.
        int weightBits; // 16: the generic kernel over 8-bit-aligned channels
    };

    const Kernel kernels[] = {
        {TextureFormat::RGBA32, 16}, {TextureFormat::ARGB32, 16}, {TextureFormat::RGB24, 16},
        {TextureFormat::BGRA32, 8},  {TextureFormat::BGR24, 8},   {TextureFormat::Alpha8, 16},
    };
    // Source width and height, then destination width and height. The first set enlarges both
    // sides, the second reduces both, and the third reduces the width while enlarging the height.
    const size_t sizes[][4] = {{7, 5, 13, 11}, {13, 11, 5, 3}, {9, 4, 2, 7}};
    std::mt19937 random(3);
    for (const Kernel& k : kernels)
    {
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(testing::Message()
                         << int(k.format) << " " << size[0] << "x" << size[1] << " to " << size[2] << "x" << size[3]);
            TestImage src(k.format, size[0], size[1]);
            for (uint8_t& byte : src.bytes)
            {
                byte = uint8_t(random());
            }
            TestImage dst(k.format, size[2], size[3], 0, 0xEE);
            BlitImage(dst.ref, src.ref, kBlitBilinear);

            // Start position and step for one axis in 16.16 fixed point, from source length s and
            // destination length d.
            auto steps = [](uint32_t s, uint32_t d)
            {
                if (d < s)
                {
                    // Reduction samples at pixel centres. For 13 to 5 the step is 170393, about
                    // 2.6 pixels, and the start is 85196 - 32768 = 52428, about 0.8 of a pixel.
                    const uint32_t step = s * 65536 / d;
                    return std::pair<uint32_t, uint32_t>(step / 2 - 32768, step);
                }
                // Enlargement maps the first and last pixels onto each other, hence the lengths
                // less one. For 7 to 13 the step is 6 x 65536 / 12 = 32768, half a pixel, and
                // pixel 12 lands exactly on source pixel 6. The inner test avoids dividing by zero
                // when d is 1.
                return std::pair<uint32_t, uint32_t>(0, (s * 65536 - 65536) / (d > 1 ? d - 1 : 1));
            };
            const auto [x0, dx] = steps(uint32_t(size[0]), uint32_t(size[2]));
            const auto [y0, dy] = steps(uint32_t(size[1]), uint32_t(size[3]));
            const int bytes = GetBytesPerPixel(k.format);
            // The two weights are w and one - w, so they add up to exactly one and blending equal
            // pixels gives the same value back.
            const uint32_t one = 1u << k.weightBits;
            for (size_t j = 0; j < size[3]; ++j)
            {
                const uint32_t y = y0 + uint32_t(j) * dy;
                const size_t r0 = y >> 16;
                // The last row has no row below it and is blended with itself.
                const size_t r1 = std::min(r0 + 1, size[1] - 1);
                // Keeps the top bits of the fraction: half a pixel, 0x8000, stays 32768 of 65536
                // with 16 weight bits and becomes 128 of 256 with 8.
                const uint32_t wy = (y & 0xFFFF) >> (16 - k.weightBits);
                for (size_t i = 0; i < size[2]; ++i)
                {
                    const uint32_t x = x0 + uint32_t(i) * dx;
                    const size_t c0 = x >> 16;
                    // Columns follow another rule than rows: the right neighbour is used only when
                    // there is a fraction. A position exactly on the last column therefore stays
                    // inside the row, and the assertion below confirms that for these sizes.
                    const size_t c1 = (x & 0xFFFF) != 0 ? c0 + 1 : c0;
                    ASSERT_LT(c1, size[0]);
                    const uint32_t wx = (x & 0xFFFF) >> (16 - k.weightBits);
                    for (int b = 0; b < bytes; ++b)
                    {
                        // Both rows are blended across first and truncated, then blended downwards
                        // and truncated again. Another order, or a single shift at the end, could
                        // differ in the lowest bit. The largest sum, 255 x 65536, fits 32 bits.
                        const uint32_t up =
                            (src.Pixel(c0, r0)[b] * (one - wx) + src.Pixel(c1, r0)[b] * wx) >> k.weightBits;
                        const uint32_t lo =
                            (src.Pixel(c0, r1)[b] * (one - wx) + src.Pixel(c1, r1)[b] * wx) >> k.weightBits;
                        const uint32_t v = (up * (one - wy) + lo * wy) >> k.weightBits;
                        ASSERT_EQ(dst.Pixel(i, j)[b], v) << i << "," << j << " byte " << b;
                    }
                }
            }
        }
    }
}
