// The read-back's way to a system's albedo: reorder, dilation inside charts, downsampling, and the
// sizes that are refused.
#include "Runtime/Lighting/GI/GIAlbedoPostProcess.h"
#include "Runtime/Lighting/GI/GIImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
// Packs red into the low byte and alpha into the high one, so on a little-endian machine the bytes
// in memory run r, g, b, a. Nothing is masked, so each argument has to lie in 0 to 255.
uint32_t Texel(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Owns the chart ids and points image.pixels at them, so a ChartMap has to outlive the use of its
// image, and a copy's image would still point into the original's vector. The ids must number
// width times height; the constructor does not check it.
struct ChartMap
{
    explicit ChartMap(int32_t width, int32_t height, std::vector<uint32_t> ids)
        : texels(std::move(ids))
    {
        image.pixels = texels.data();
        image.width = width;
        image.height = height;
    }

    std::vector<uint32_t> texels;
    GIImage image{};
};

// One dilation pass, no downsample, over a 3 x 3 image.
std::vector<uint32_t> DilateOnce(const std::vector<uint32_t>& image, const GIImage* charts = nullptr)
{
    // The fill value differs from 0 and from the colours the tests use, so a texel that
    // PostProcess left unwritten shows up in the comparison.
    std::vector<uint32_t> out(image.size(), 0xDEADBEEF);
    EXPECT_TRUE(GIAlbedoPostProcess::PostProcess(image.data(), 3, 3, 0, 1, out.data(), charts));
    return out;
}
} // namespace

TEST(GIAlbedoPostProcess, DilationFillsEmptyTexelsFromCoveredNeighboursOfTheirChart)
{
    const uint32_t red = Texel(200, 0, 0, 255);
    {
        SCOPED_TRACE("one covered neighbour");
        const std::vector<uint32_t> out = DilateOnce({0, 0, 0, 0, 0, red, 0, 0, 0});
        EXPECT_EQ(out[4], red);
        EXPECT_EQ(out[5], red);
        EXPECT_EQ(out[0], 0u) << "too far from the covered texel";
    }
    {
        SCOPED_TRACE("alpha-weighted colour, mean alpha");
        const std::vector<uint32_t> out =
            DilateOnce({Texel(255, 0, 0, 255), 0, Texel(0, 0, 255, 51), 0, 0, 0, 0, 0, 0});
        // The weights are the alphas 255 and 51, summing to 306: red is 255 * 255 / 306 = 212.5
        // and blue 255 * 51 / 306 = 42.5, both cut down. Alpha is the plain mean, (255 + 51) / 2 =
        // 153.
        EXPECT_EQ(out[1], Texel(212, 0, 42, 153));
    }
    {
        SCOPED_TRACE("a neighbour of another chart is ignored");
        ChartMap charts(3, 3, {1, 1, 2, 1, 1, 2, 1, 1, 2});
        const std::vector<uint32_t> out =
            DilateOnce({Texel(10, 20, 30, 255), 0, Texel(250, 0, 0, 255), 0, 0, 0, 0, 0, 0}, &charts.image);
        // Texel 1 touches both covered texels but shares its chart only with texel 0, so it takes
        // that colour unmixed.
        EXPECT_EQ(out[1], Texel(10, 20, 30, 255));
        EXPECT_EQ(out[5], Texel(250, 0, 0, 255));
    }
    {
        SCOPED_TRACE("all neighbours of other charts: stays empty");
        ChartMap charts(3, 3, {2, 2, 2, 2, 1, 2, 2, 2, 2});
        std::vector<uint32_t> image(9, Texel(9, 9, 9, 255));
        image[4] = 0;
        EXPECT_EQ(DilateOnce(image, &charts.image)[4], 0u);
    }
    {
        SCOPED_TRACE("a second pass reaches two texels out");
        const std::vector<uint32_t> image = {red, 0, 0, 0, 0, 0, 0, 0, 0};
        std::vector<uint32_t> out(9, 0);
        ASSERT_TRUE(GIAlbedoPostProcess::PostProcess(image.data(), 3, 3, 0, 2, out.data(), nullptr));
        // Texel 8 is the opposite corner: the first pass fills the centre diagonally and the
        // second goes on from there.
        EXPECT_EQ(out[8], red);
    }
}

TEST(GIAlbedoPostProcess, DownsamplingTakesTheTruncatedMeanOfEachBlock)
{
    {
        SCOPED_TRACE("2 x 2 to one texel");
        const std::vector<uint32_t> image = {Texel(0, 0, 0, 0), Texel(1, 1, 1, 1), Texel(2, 2, 2, 2),
                                             Texel(4, 4, 4, 4)};
        std::array<uint32_t, 2> out{};
        ASSERT_TRUE(GIAlbedoPostProcess::PostProcess(image.data(), 2, 2, 1, 0, out.data(), nullptr));
        // Each channel sums to 0 + 1 + 2 + 4 = 7, and 7 / 4 is cut to 1.
        EXPECT_EQ(out[0], Texel(1, 1, 1, 1));
        // With a pass first the empty texel is filled, and still one texel is written.
        out = {0, 0xDEADBEEF};
        ASSERT_TRUE(GIAlbedoPostProcess::PostProcess(image.data(), 2, 2, 1, 1, out.data(), nullptr));
        EXPECT_NE(out[0], 0u);
        // The output buffer need only hold the final size, so the full 2 x 2 result of the pass
        // must not spill into it.
        EXPECT_EQ(out[1], 0xDEADBEEF);
    }
    {
        SCOPED_TRACE("4 x 2: rows packed at the new width, image untouched");
        const std::vector<uint32_t> image = {Texel(8, 0, 0, 255),  Texel(8, 0, 0, 255), Texel(0, 40, 0, 255),
                                             Texel(0, 40, 0, 255), Texel(8, 0, 0, 255), Texel(8, 0, 0, 255),
                                             Texel(0, 40, 0, 255), Texel(0, 40, 0, 255)};
        const std::vector<uint32_t> before = image;
        std::array<uint32_t, 2> out{};
        ASSERT_TRUE(GIAlbedoPostProcess::PostProcess(image.data(), 4, 2, 1, 1, out.data(), nullptr));
        EXPECT_EQ(out[0], Texel(8, 0, 0, 255));
        EXPECT_EQ(out[1], Texel(0, 40, 0, 255));
        EXPECT_EQ(image, before);
    }
    {
        SCOPED_TRACE("twice over 8 x 8, past the stack scratch size too");
        for (const int32_t side : {8, 128})
        {
            std::vector<uint32_t> image(size_t(side * side), Texel(100, 50, 25, 255));
            // Two halvings of both sides leave 1/16 of the texels: 4 for side 8 and 1024 for side
            // 128.
            std::vector<uint32_t> out(size_t(side * side / 16), 0);
            ASSERT_TRUE(GIAlbedoPostProcess::PostProcess(image.data(), side, side, 2, 1, out.data(), nullptr));
            for (const uint32_t texel : out)
            {
                ASSERT_EQ(texel, Texel(100, 50, 25, 255));
            }
        }
    }
}

TEST(GIAlbedoPostProcess, ReorderTurnsARGBIntoRGBA)
{
    std::vector<uint8_t> texels = {1, 2, 3, 4, 5, 6, 7, 8};
    GIAlbedoPostProcess::Reorder(texels.data(), 2, 1);
    // The bytes are changed in place: in each group of four the first moves to the end.
    EXPECT_EQ(texels, (std::vector<uint8_t>{2, 3, 4, 1, 6, 7, 8, 5}));
}

TEST(GIAlbedoPostProcess, RefusedSizesCopyNothing)
{
    struct Case
    {
        const char* what;
        int32_t width;
        int32_t height;
        int32_t downsamples;
        int32_t passes;
    };

    // A 4 x 4 image halves to 2 and then to 1, so a third step has nothing left to halve. Adding 2
    // to kMaxSide keeps its parity.
    const Case cases[] = {
        {"odd width", 3, 2, 1, 1},
        {"odd height", 2, 3, 1, 1},
        {"more downsamples than the sides allow", 4, 4, 3, 1},
        {"empty", 0, 4, 0, 1},
        {"negative passes", 2, 2, 1, -1},
        {"negative downsamples", 2, 2, -1, 1},
        {"side past the limit", GIAlbedoPostProcess::kMaxSide + 2, 2, 1, 1},
    };
    // The buffers hold 64 texels, fewer than the oversized case describes, so that refusal has to
    // come before the texels are touched.
    const std::vector<uint32_t> image(64, Texel(1, 2, 3, 255));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> out(64, 7);
        EXPECT_FALSE(GIAlbedoPostProcess::PostProcess(image.data(), c.width, c.height, c.downsamples, c.passes,
                                                      out.data(), nullptr));
        EXPECT_EQ(out, std::vector<uint32_t>(64, 7));
    }
}

TEST(GIAlbedoPostProcess, AChartMapOfAnotherSizeIsNotUsed)
{
    // Laid out for 2 x 2, so reading it as 3 x 3 would run past its texels.
    ChartMap charts(2, 2, {1, 2, 3, 4});
    EXPECT_FALSE(GIAlbedoPostProcess::ChartMapFits(&charts.image, 3, 3));
    const std::vector<uint32_t> out = DilateOnce({Texel(90, 0, 0, 255), 0, 0, 0, 0, 0, 0, 0, 0}, &charts.image);
    // Under the 2 x 2 map texels 0 and 1 lie in charts 1 and 2, and texel 1 would stay empty. Its
    // being filled shows that the map was dropped while the call still succeeded.
    EXPECT_EQ(out[1], Texel(90, 0, 0, 255)) << "dilated without charts";
}
