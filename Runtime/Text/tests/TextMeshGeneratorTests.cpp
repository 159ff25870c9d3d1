/*
 * Tests the global cache that turns a text and its settings into a generator, and the mesh,
 * rectangle and cursor answers a generator gives. Requests go through a helper that fixes the
 * settings a test does not vary, and the same settings must return the same pointer. Frames are
 * stepped by hand: the frame count moves first and ageing follows, dropping generators that were
 * not asked for recently. Since the cache outlives a test, the fixture empties it before and after
 * each one.
 */
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace TextRenderingPrivate;

constexpr ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

// A time manager whose frame count the test steps, and an empty cache before and after.
class GeneratorCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FlushTextMeshGenerators();
        time = MakeObject<TimeManager>();
        // The slot takes a plain pointer while the fixture's member holds the object, so TearDown
        // clears the slot before that member is released.
        SetManagerBySlot(kTimeManagerSlot, time.get());
        font = LayoutTest::MakeFixedFont();
    }

    void TearDown() override
    {
        FlushTextMeshGenerators();
        SetManagerBySlot(kTimeManagerSlot, nullptr);
    }

    // Leaves markup off and uses the fixture's fixed font unless another is given. The settings
    // that are not parameters are the same in each call, so they cannot cause a cache miss.
    TextMeshGenerator* Get(const std::u16string& text, int32_t anchor = 0, int32_t alignment = 0,
                           ColorRGBA32 color = kOpaqueWhite, int32_t size = 0, Font* which = nullptr)
    {
        return GetTextMeshGenerator(text.data(), int32_t(text.size()), which != nullptr ? which : font.get(), anchor,
                                    alignment, false, true, color, size, 0.0f, 4.0f, 1.0f, 0);
    }

    void NextFrame()
    {
        // The count has to advance before ageing, which would otherwise compare against the
        // previous frame.
        time->UpdateTime();
        AgeTextMeshGenerators();
    }

    ObjectPtr<TimeManager> time;
    ObjectPtr<Font> font;
};

TEST_F(GeneratorCache, ExactSettingsFindTheCachedGenerator)
{
    TextMeshGenerator* first = Get(u"ab");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Get(u"ab"), first);
    EXPECT_NE(Get(u"ab", 0, 0, ColorRGBA32(255, 255, 255, 254)), first) << "alpha alone makes another";
    EXPECT_NE(Get(u"abc"), first);
    // The plain one, the one with the other alpha and "abc"; the repeated request added none.
    EXPECT_EQ(GetTextMeshGeneratorCount(), 3u);

    // The requested alignment of 2 differs from the cached 0 as well, and the request still hits.
    EXPECT_EQ(Get(u"ab", 9, 2), first) << "anchor 9 takes the first cached one whatever its anchor";
    // Nothing is cached for this text, so a generator is made, and anchor 9 is replaced by 0 in
    // its settings.
    TextMeshGenerator* any = Get(u"new", 9, 3);
    EXPECT_EQ(any->GetSettings().anchor, 0);
    EXPECT_EQ(any->GetSettings().alignment, 3) << "alignment 3 with anchor 9 stays 3";
    // Anchors count row by row in threes, so anchor 5 lies in column 5 % 3 = 2, which is right
    // alignment.
    EXPECT_EQ(Get(u"right", 5, 3)->GetSettings().alignment, 2) << "alignment 3 takes the anchor's column";
}

TEST_F(GeneratorCache, AStaticFontIgnoresSizeOverridesAndWarnsWhenMaking)
{
    TextMeshGenerator* plain = Get(u"ab");
    // The size is dropped before the lookup, so asking for 20 finds the generator made without a
    // size.
    std::string reports = CaptureReports([&] { EXPECT_EQ(Get(u"ab", 0, 0, kOpaqueWhite, 20), plain); });
    EXPECT_EQ(CountOccurrences(reports, "Font size and style overrides are only supported for dynamic fonts."), 0u)
        << "no warning on a hit";
    reports = CaptureReports([&] { Get(u"cd", 0, 0, kOpaqueWhite, 20); });
    EXPECT_EQ(CountOccurrences(reports, "Font size and style overrides are only supported for dynamic fonts."), 1u)
        << reports;
}

TEST_F(GeneratorCache, AgingKeepsWhatIsAskedForAndFlushingEmpties)
{
    TextMeshGenerator* kept = Get(u"kept");
    Get(u"once");
    const int32_t asked = time->GetFrameCount();
    // Asking for "kept" each frame renews it. "once" was last asked for at frame F and must
    // survive up to F + 5.
    for (int frame = 1; frame <= 5; ++frame)
    {
        NextFrame();
        EXPECT_EQ(Get(u"kept"), kept);
        EXPECT_EQ(GetTextMeshGeneratorCount(), 2u) << "frame " << asked + frame;
    }
    NextFrame(); // F + 6
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u);
    EXPECT_EQ(Get(u"kept"), kept);
    FlushTextMeshGenerators();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);
}

// Generators that differ only by anchor share a key: aging one of them must leave the others
// findable in creation order, and a request after aging must never get a destroyed generator.
TEST_F(GeneratorCache, AgingOneOfASharedKeyKeepsTheOthersAndForgetsItself)
{
    TextMeshGenerator* left = Get(u"same", 0);
    TextMeshGenerator* right = Get(u"same", 2);
    ASSERT_NE(left, right);
    // Only the right one is renewed, so the left one, last asked for before the loop, goes at the
    // sixth step.
    for (int frame = 0; frame < 6; ++frame)
    {
        NextFrame();
        EXPECT_EQ(Get(u"same", 2), right);
    }
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u) << "the left one aged out";
    EXPECT_EQ(Get(u"same", 9), right) << "anchor 9 takes the one left";
    TextMeshGenerator* again = Get(u"same", 0);
    // The pointer is not compared with the old one, because a new generator may be given the freed
    // address. The count below shows that one was made.
    EXPECT_EQ(again->GetSettings().anchor, 0);
    EXPECT_EQ(GetTextMeshGeneratorCount(), 2u) << "the aged one was made anew, not found stale";
    // The remade left one is now the younger of the two, so anchor 9 still meets the right one
    // first.
    EXPECT_EQ(Get(u"same", 9), right) << "creation order still decides";

    FlushTextMeshGenerators();
    EXPECT_NE(Get(u"same", 2), nullptr);
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u) << "flushing forgets every key";
}

TEST_F(GeneratorCache, TheMeshHoldsPositionsColoursAndCoordinates)
{
    // The text has 25 characters: 1 for a, 12 for the opening tag, 1 for b and 11 for the closing
    // tag. With the end quad that makes 26 quads.
    TextMeshGenerator* generator = GetTextMeshGenerator(u"a<material=1>b</material>", 25, font.get(), 0, 1, true, true,
                                                        ColorRGBA32(10, 20, 30, 40), 0, 0.0f, 4.0f, 1.0f, 0);
    ASSERT_NE(generator, nullptr);
    Mesh* mesh = generator->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetChannelMask(),
              ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0));
    EXPECT_EQ(mesh->GetVertexCount(), 26u * 4);
    // One submesh per material: the a is drawn with material 0 and the b with material 1.
    EXPECT_EQ(mesh->GetSubMeshCount(), 2u);
    EXPECT_EQ(mesh->GetHideFlags(), 61u);
    ColorRGBA32 colors[4];
    std::vector<ColorRGBA32> all(mesh->GetVertexCount());
    mesh->GetColors32(all.data());
    EXPECT_EQ(all[0], ColorRGBA32(10, 20, 30, 40));
    const Rectf block = generator->GetRect();
    EXPECT_EQ(block, Rectf(-10.0f, 0.0f, 20.0f, 12.0f)) << "centred";
    const AABB& bounds = mesh->GetLocalAABB();
    // The bounds match the block: 20 wide and centred on x = 0, so from -10 to 10.
    EXPECT_FLOAT_EQ(bounds.GetMin().x, -10.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax().x, 10.0f);
    EXPECT_FLOAT_EQ(bounds.GetMin().y, 0.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, 12.0f);
    (void)colors;
}

TEST_F(GeneratorCache, CursorsAndOffsets)
{
    TextMeshGenerator* generator = Get(u"ab\ncd");
    const Rectf area(100.0f, 50.0f, 200.0f, 100.0f);
    EXPECT_EQ(generator->GetTextOffset(area), Vector2f(100.0f, 50.0f));
    // Index 99 is limited to 5, the end of the text: two letters along the second line give (100 +
    // 20, 50 + 12). A negative index is limited to 0.
    EXPECT_EQ(generator->GetCursorPosition(area, 99), Vector2f(120.0f, 62.0f)) << "past the end: after the last";
    EXPECT_EQ(generator->GetCursorPosition(area, -3), Vector2f(100.0f, 50.0f));
    // Above the text the answer is its start and below it its end, whatever x is; at x = 110 the
    // first line alone would give 1.
    EXPECT_EQ(generator->GetCursorIndexAtPosition(area, Vector2f(110.0f, -500.0f)), 0);
    EXPECT_EQ(generator->GetCursorIndexAtPosition(area, Vector2f(110.0f, 5000.0f)), 5);
    EXPECT_EQ(generator->GetCursorIndexAtPosition(area, Vector2f(111.0f, 55.0f)), 1);
    // Relative to the area this is (18, 18): the second line, where index 4 is at x = 10 and index
    // 5 at x = 20, and 18 is nearer to 20.
    EXPECT_EQ(generator->GetCursorIndexAtPosition(area, Vector2f(118.0f, 68.0f)), 5);

    TextMeshGenerator* lower = Get(u"ab\ncd", 8);
    // The right edge is 100 + 200 = 300, and the top is the area's bottom less the block's height,
    // 50 + 100 - 24 = 126.
    EXPECT_EQ(lower->GetTextOffset(area), Vector2f(300.0f, 126.0f)) << "lower right: the block's height is 24";
}

TEST_F(GeneratorCache, WithoutTheBuiltInFontARequestIsRefusedAndReportedOnce)
{
    const std::u16string text = u"x";
    // Starts as a non-null value that is never dereferenced, so the null check below proves that
    // the call returned null.
    TextMeshGenerator* result = reinterpret_cast<TextMeshGenerator*>(1);
    std::string reports = CaptureReports(
        [&]
        {
            result =
                GetTextMeshGenerator(text.data(), 1, nullptr, 0, 0, false, false, kOpaqueWhite, 0, 0.0f, 4.0f, 1.0f, 0);
            // A second refused request must add no second report.
            GetTextMeshGenerator(text.data(), 1, nullptr, 0, 0, false, false, kOpaqueWhite, 0, 0.0f, 4.0f, 1.0f, 0);
        });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(CountOccurrences(reports, "The built-in font \"Arial.ttf\" is missing"), 1u) << reports;
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);
}
} // namespace
