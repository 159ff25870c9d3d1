/*
 * Tests the UI text generator and the search for its best-fit size. The search is driven alone
 * with a made-up set of fitting sizes; the generator mostly runs on the font of fixed metrics, so
 * vertex counts and cursor positions can be computed by hand. Request describes the font and the
 * rectangle, Populate hands over a string, and the results are read back from the generator's
 * vertices, characters and lines. Some tests populate one generator twice to see what the later
 * call clears or keeps.
 */
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/TextLayoutPass.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;

// Plays the role of the layout: takes each candidate, answers whether it is in fitting, and goes
// on until the search is done. After that, Candidate no longer offers a size to try but gives the
// one to lay out at.
std::vector<int32_t> Tries(int32_t start, int32_t minSize, int32_t maxSize, const std::vector<int32_t>& fitting,
                           int32_t& laidOutAt)
{
    BestFitSearch search(start, minSize, maxSize);
    std::vector<int32_t> tried;
    while (!search.Done())
    {
        const int32_t c = search.Candidate();
        tried.push_back(c);
        search.Record(std::find(fitting.begin(), fitting.end(), c) != fitting.end());
    }
    laidOutAt = search.Candidate();
    return tried;
}

// The start size goes first, then midpoints. 40 fails, (10 + 40) / 2 = 25 fails and (10 + 25) / 2
// = 17 fits, so the search moves up between 17 and 25: 21 fails, 19 fits, 20 fails, and nothing is
// left between 19 and 20.
TEST(BestFitSearch, HalvesTheUntriedRangeUpwardsAndSettlesOnTheLargestFit)
{
    int32_t laidOutAt = 0;
    // 17 and 19 fit, 21 and 20 do not: the search need not see a monotonic answer.
    EXPECT_EQ(Tries(40, 10, 40, {17, 19}, laidOutAt), (std::vector<int32_t>{40, 25, 17, 21, 19, 20}));
    EXPECT_EQ(laidOutAt, 19);
    // Each failure halves downwards: 25, 17, 13, 11. The next midpoint, (10 + 11) / 2, is 10, the
    // lower bound itself, and the search ends without trying it.
    EXPECT_EQ(Tries(40, 10, 40, {}, laidOutAt), (std::vector<int32_t>{40, 25, 17, 13, 11}));
    EXPECT_EQ(laidOutAt, 40) << "when no size fits, the start size";
    EXPECT_EQ(Tries(12, 12, 12, {12}, laidOutAt), (std::vector<int32_t>{12}));
    EXPECT_EQ(laidOutAt, 12);
    // A range over most of int's neither overflows nor runs away.
    EXPECT_LT(Tries(0, INT32_MIN + 1, INT32_MAX, {0}, laidOutAt).size(), 70u);
}

// The default pivot (0, 1) is the upper left corner, so positions count from there and go negative
// downwards. The request holds a bare pointer to the font, which the caller must keep alive.
TextGenerationRequest Request(Font& font, Vector2f extents, int32_t anchor = 0, Vector2f pivot = Vector2f(0.0f, 1.0f))
{
    TextGenerationRequest request;
    request.font = &font;
    request.extents = extents;
    request.anchor = anchor;
    request.pivot = pivot;
    return request;
}

bool Populate(NativeTextGenerator& generator, const std::string& text, const TextGenerationRequest& request)
{
    return generator.Populate(text.data(), int32_t(text.size()), request);
}

// The fixed font: letters advance 10, a space 5, lines are 12 high.
TEST(NativeTextGenerator, ThreeCharactersGiveFourQuadsWithTheTemplateMembers)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    NativeTextGenerator generator;
    ASSERT_TRUE(Populate(generator, "abc", Request(*font, Vector2f(200.0f, 100.0f))));
    // Three letters and the end of the text make four quads: 4 * 4 = 16.
    EXPECT_EQ(generator.GetVertexCount(), 16);
    ASSERT_EQ(generator.GetVertices().size(), 16u);
    EXPECT_EQ(generator.GetCharacters().size(), 4u) << "one per index up to the end of the text";
    ASSERT_EQ(generator.GetLines().size(), 1u);
    EXPECT_EQ(generator.GetLines()[0].height, 12);
    const UIVertex expected = NativeTextGenerator::TemplateVertex();
    for (const UIVertex& v : generator.GetVertices())
    {
        EXPECT_EQ(v.normal, expected.normal);
        EXPECT_EQ(v.tangent, expected.tangent);
        EXPECT_EQ(v.uv1, expected.uv1);
    }
    EXPECT_EQ(generator.GetCharacters()[1].cursorPos, Vector2f(10.0f, 0.0f)) << "pivot at the upper left, y up";
    EXPECT_EQ(generator.GetCharacters()[1].charWidth, 10.0f);
}

TEST(NativeTextGenerator, AnchorAndPivotPlaceTheBlock)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();

    struct Case
    {
        int32_t anchor;
        Vector2f pivot;
        // Where the first character's cursor ends up: the block is 20 wide and one line of 12 high.
        Vector2f cursor;
    };

    // Anchor 8 puts the 20 x 12 block at the lower right of 100 x 50: x = 100 - 20 = 80, y = -(50
    // - 12) = -38. Anchor 2 also gives x = 80, and the pivot at the right edge takes off 100,
    // leaving -20. Anchor 42 is out of range and is treated like 0.
    const Case cases[] = {
        {0, Vector2f(0.0f, 1.0f), Vector2f(0.0f, 0.0f)},   {0, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 50.0f)},
        {4, Vector2f(0.5f, 0.5f), Vector2f(-10.0f, 6.0f)}, {8, Vector2f(0.0f, 1.0f), Vector2f(80.0f, -38.0f)},
        {2, Vector2f(1.0f, 1.0f), Vector2f(-20.0f, 0.0f)}, {42, Vector2f(0.0f, 1.0f), Vector2f(0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        NativeTextGenerator generator;
        ASSERT_TRUE(Populate(generator, "ab", Request(*font, Vector2f(100.0f, 50.0f), c.anchor, c.pivot)));
        EXPECT_EQ(generator.GetCharacters()[0].cursorPos, c.cursor);
        EXPECT_EQ(generator.GetRectWidth(), 100.0f);
        EXPECT_EQ(generator.GetRectHeight(), 50.0f);
    }
}

TEST(NativeTextGenerator, OverflowWithUpdatedBoundsReportsTheBlock)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    NativeTextGenerator generator;
    TextGenerationRequest request = Request(*font, Vector2f(15.0f, 5.0f));
    request.horizontalOverflow = 1;
    request.verticalOverflow = 1;
    request.updateBounds = true;
    ASSERT_TRUE(Populate(generator, "abc def", request));
    // Six letters and a space: 6 * 10 + 5 = 65. With both overflows on, the extents of 15 x 5
    // limit nothing.
    EXPECT_EQ(generator.GetRectWidth(), 65.0f) << "one line, never wrapped at 15";
    EXPECT_EQ(generator.GetRectHeight(), 12.0f);
    EXPECT_EQ(generator.GetLines().size(), 1u);
}

TEST(NativeTextGenerator, AHeightLimitBelowOneLineIsAValidEmptyResult)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    NativeTextGenerator generator;
    // Fills the arrays first, so that the second call has to clear them.
    ASSERT_TRUE(Populate(generator, "abc", Request(*font, Vector2f(100.0f, 100.0f))));
    ASSERT_TRUE(Populate(generator, "abc", Request(*font, Vector2f(100.0f, 5.0f), 4, Vector2f(0.5f, 0.5f))));
    EXPECT_TRUE(generator.IsValid());
    EXPECT_EQ(generator.GetVertexCount(), 0);
    EXPECT_TRUE(generator.GetVertices().empty());
    EXPECT_TRUE(generator.GetLines().empty());
    ASSERT_EQ(generator.GetCharacters().size(), 4u);
    // The entries stay, one per index, but zeroed: not even an offset from the centred anchor and
    // pivot is added.
    for (const UICharInfo& info : generator.GetCharacters())
    {
        EXPECT_EQ(info.cursorPos, Vector2f(0.0f, 0.0f));
        EXPECT_EQ(info.charWidth, 0.0f);
    }
}

TEST(NativeTextGenerator, ATextPastTheLayoutLimitTakesNoMoreRoomThanTheLimit)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    NativeTextGenerator generator;
    TextGenerationRequest request = Request(*font, Vector2f(100.0f, 100.0f));
    // With both overflows on, the extents cut nothing, which leaves the length limit to do it.
    request.horizontalOverflow = 1;
    request.verticalOverflow = 1;
    const std::string text(40000, 'a');
    const std::string log = CaptureReports([&] { ASSERT_TRUE(Populate(generator, text, request)); });
    EXPECT_NE(log.find("String too long for TextMeshGenerator."), std::string::npos) << log;
    EXPECT_EQ(generator.GetVertexCount(), TextLayoutPass::kMaxLength * 4 + 4);
    EXPECT_LE(generator.GetVertices().capacity(), size_t(TextLayoutPass::kMaxLength) * 4 + 4)
        << "no room for the cut-off characters";
    EXPECT_EQ(generator.GetCharacters().size(), size_t(TextLayoutPass::kMaxLength) + 1);
}

TEST(NativeTextGenerator, ANullFontChangesNothing)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    NativeTextGenerator generator;
    ASSERT_TRUE(Populate(generator, "abc", Request(*font, Vector2f(100.0f, 100.0f))));
    TextGenerationRequest none = Request(*font, Vector2f(100.0f, 100.0f));
    none.font = nullptr;
    EXPECT_FALSE(Populate(generator, "xy", none));
    EXPECT_FALSE(generator.IsValid());
    // "xy" would have given 3 * 4 = 12 vertices, so 16 shows that the old result is untouched.
    EXPECT_EQ(generator.GetVertexCount(), 16) << "the arrays keep the last layout";
}

TEST(NativeTextGenerator, BestFitLaysOutAtTheLargestSizeThatFitted)
{
    // Locals are destroyed in reverse order: generator and font go while the font folder and the
    // device still exist.
    ScopedCurrentTestDevice device;
    DynamicFontTest::SystemFontFolder folder;
    DynamicFontTest::DynamicFont dejavu(DynamicFontTest::ReadFile(DynamicFontTest::DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    NativeTextGenerator generator;
    TextGenerationRequest request = Request(*dejavu.font, Vector2f(200.0f, 30.0f));
    request.fontSize = 40;
    request.bestFit = true;
    request.minSize = 10;
    request.maxSize = 40;
    // The callback runs for each layout pass with the size and whether the text fitted, which
    // makes the search visible from outside.
    std::vector<std::pair<int32_t, bool>> passes;
    const std::string text = "Fit me";
    ASSERT_TRUE(generator.Populate(text.data(), int32_t(text.size()), request,
                                   [&](int32_t size, bool fits) { passes.emplace_back(size, fits); }));
    ASSERT_GE(passes.size(), 3u);
    EXPECT_EQ(passes.front().first, 40);
    EXPECT_FALSE(passes.front().second) << "a 40-pixel line is taller than 30";
    int32_t largestFit = 0;
    // Leaves out the last pass, the final layout, because that one is compared with this maximum
    // afterwards.
    for (size_t i = 0; i + 1 < passes.size(); ++i)
    {
        if (passes[i].second)
        {
            largestFit = std::max(largestFit, passes[i].first);
        }
    }
    ASSERT_GT(largestFit, 10);
    EXPECT_EQ(passes.back().first, largestFit) << "the last pass lays out the best size";
    EXPECT_TRUE(passes.back().second);
    EXPECT_EQ(generator.GetFontSizeUsedForBestFit(), largestFit);
    EXPECT_EQ(generator.GetVertexCount(), int32_t(text.size()) * 4 + 4) << "a quad per character and one at the end";
}
} // namespace
