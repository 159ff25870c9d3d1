/*
 * Lays out short texts with a fixed-metrics test font and checks lines, cursors, vertices and
 * index lists against numbers worked out by hand. A helper owns the text and the vertex array,
 * builds the pass over both, then prepares and runs it in its constructor, so a test only reads
 * results. In the ten-pixel font a letter advances the pen by 10, a space by 5 and a line by 12,
 * with y growing downwards. A completed pass leaves one quad per character, tags and newlines
 * included, and one more for the end of the text.
 */
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextLayoutPass.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;

constexpr float kNoLimit = std::numeric_limits<float>::max();

// The pass receives a pointer into the text and refers to the vertex array, so both live here
// beside it.
struct Layout
{
    Layout(const std::u16string& input, Font& font, float wrap = 0.0f, float height = kNoLimit, int32_t alignment = 0,
           bool rich = false, bool outOfBounds = false, int32_t tabSize = 4, int32_t fontSize = 0)
        : text(input)
        , pass(text.data(), int32_t(text.size()), font, 0xFFFFFFFFu, fontSize, TextLayoutPass::Limits{wrap, height},
               rich, 0, 1.0f, 1.0f, alignment, tabSize, TextLayoutPass::Flags{true, outOfBounds}, vertices)
    {
        // Prepare comes before Run, and Run follows whatever Prepare returned; a test can look at
        // either result.
        prepared = pass.Prepare();
        fits = pass.Run();
    }

    std::vector<int32_t> LineStarts() const
    {
        return std::vector<int32_t>(pass.GetLineStarts().begin(), pass.GetLineStarts().end());
    }

    Vector2f Cursor(int32_t i) const { return pass.GetCursorPositions()[size_t(i)]; }

    // Members are initialised in declaration order, so the text and the vertices must stay above
    // the pass that is built from them.
    std::u16string text;
    dynamic_array<UIVertex> vertices;
    TextLayoutPass pass;
    bool prepared = false;
    bool fits = false;
};

TEST(TextLayoutPass, EmptyTextIsOneLineOfTheDefaultHeight)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    Layout empty(u"", *font);
    // These four vertices are the end quad, collapsed to a point at the origin.
    ASSERT_EQ(empty.vertices.size(), 4u);
    for (const UIVertex& v : empty.vertices)
    {
        EXPECT_EQ(v.position, Vector3f(0.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(empty.LineStarts(), (std::vector<int32_t>{0}));
    EXPECT_EQ(empty.pass.GetLineHeights()[0], 12.0f);
    EXPECT_EQ(empty.pass.GetPen().y, 12.0f);
    EXPECT_EQ(empty.pass.GetMaxLineWidth(), 0.0f);
    EXPECT_TRUE(empty.fits);
}

TEST(TextLayoutPass, LengthLimitAndFullPasses)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    // With the end quad, 16382 characters take 16383 x 4 = 65532 vertices. The highest vertex
    // number is then 65531, which fits the 16-bit indices.
    const std::u16string longest(16382, u'a');
    std::string reports = CaptureReports([&] { Layout whole(longest, *font, 0.0f); });
    EXPECT_EQ(CountOccurrences(reports, "String too long for TextMeshGenerator."), 0u);
    Layout whole(longest, *font);
    EXPECT_EQ(whole.vertices.size(), (longest.size() + 1) * 4);
    uint16_t largest = 0;
    for (uint16_t index : whole.pass.GetIndexList(0))
    {
        largest = std::max(largest, index);
    }
    EXPECT_LE(largest, 65531);

    const std::u16string tooLong(16383, u'a');
    reports = CaptureReports(
        [&]
        {
            Layout cut(tooLong, *font);
            EXPECT_EQ(cut.pass.GetLength(), 16382);
            // The cut text still gets its end quad, so the count equals that of the longest
            // allowed text.
            EXPECT_EQ(cut.vertices.size(), 16383u * 4);
        });
    EXPECT_EQ(CountOccurrences(reports, "String too long for TextMeshGenerator. Cutting off characters."), 1u);
}

TEST(TextLayoutPass, WrappingAndLines)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();

    struct Case
    {
        const char* what;
        std::u16string text;
        float wrap;
        int32_t alignment;
        std::vector<int32_t> lineStarts;
        // Index of the character whose cursor position is compared.
        int32_t probe;
        Vector2f cursor;
        float maxWidth;
    };

    // With a wrap width of 25 two letters reach 20 and a third would reach 30, so "aaaaa" breaks
    // at 2 and 4. In "aa  bb" the letters and spaces reach 30 and the next letter would reach 40,
    // past 35. Right alignment then shifts that line by the 20 of its letters, while the maximum
    // width keeps the 30.
    const Case cases[] = {
        {"a long word breaks between characters", u"aaaaa", 25.0f, 0, {0, 2, 4}, 2, {0.0f, 12.0f}, 20.0f},
        {"a too-wide first character leaves an empty line", u"a", 5.0f, 0, {0, 0}, 0, {0.0f, 12.0f}, 10.0f},
        {"trailing spaces count in the maximum width only", u"aa  bb", 35.0f, 2, {0, 4}, 0, {-20.0f, 0.0f}, 30.0f},
        {"a tab past the wrap width ends the line", u"aa\tb", 25.0f, 0, {0, 3}, 3, {0.0f, 12.0f}, 20.0f},
        {"a newline starts a line", u"ab\nc", 0.0f, 1, {0, 3}, 3, {-5.0f, 12.0f}, 20.0f},
        {"centre alignment moves by half the width", u"ab", 0.0f, 1, {0}, 0, {-10.0f, 0.0f}, 20.0f},
        {"alignment 3 aligns nothing", u"ab", 0.0f, 3, {0}, 1, {10.0f, 0.0f}, 20.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Layout layout(c.text, *font, c.wrap, kNoLimit, c.alignment);
        EXPECT_EQ(layout.LineStarts(), c.lineStarts);
        EXPECT_EQ(layout.Cursor(c.probe), c.cursor);
        EXPECT_EQ(layout.pass.GetMaxLineWidth(), c.maxWidth);
        EXPECT_EQ(layout.vertices.size(), (c.text.size() + 1) * 4);
    }
    Layout unaligned(u"ab", *font, 0.0f, kNoLimit, 3);
    // With alignment 3 the block's width stays 0 although the line is 20 wide; only the height is
    // filled in.
    EXPECT_EQ(unaligned.pass.GetBlockRect(), Rectf(0.0f, 0.0f, 0.0f, 12.0f));
    Layout centred(u"ab", *font, 0.0f, kNoLimit, 1);
    EXPECT_EQ(centred.pass.GetBlockRect(), Rectf(-10.0f, 0.0f, 20.0f, 12.0f));
}

TEST(TextLayoutPass, KerningReachesAcrossSpaces)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    Layout kerned(u"A V", *font);
    // 'A' 10, the space 5, then -2: the V's quad starts at 13 plus its left edge 1.
    EXPECT_EQ(kerned.vertices[8].position.x, 14.0f);
    EXPECT_EQ(kerned.Cursor(2).x, 15.0f) << "the cursor is the pen before kerning";
    Layout plain(u"A W", *font);
    EXPECT_EQ(plain.vertices[8].position.x, 16.0f);
}

TEST(TextLayoutPass, TheFirstLineThatDoesNotFitEndsThePass)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont();
    // Two lines need 24 of the 30 and a third would need 36. The quads written are those of a, the
    // newline, b and the second newline.
    Layout newline(u"a\nb\nc", *font, 0.0f, 30.0f);
    EXPECT_TRUE(newline.prepared);
    EXPECT_FALSE(newline.fits);
    EXPECT_EQ(newline.LineStarts(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(newline.vertices.size(), 16u) << "stopped at the second newline";

    // Each letter needs its own line at this wrap width, and the second line would reach 24, past
    // 20. The pass stops there without an end quad.
    Layout wrapped(u"aaa", *font, 15.0f, 20.0f);
    EXPECT_FALSE(wrapped.fits);
    EXPECT_EQ(wrapped.vertices.size(), 4u) << "the overflowing character is dropped";
    EXPECT_EQ(wrapped.pass.GetIndexList(0).size(), 6u);
    EXPECT_EQ(wrapped.pass.GetPen().y, 12.0f);

    // The last flag lets the pass write all three letters and the end quad, yet the result still
    // says that the text did not fit.
    Layout kept(u"aaa", *font, 15.0f, 20.0f, 0, false, true);
    EXPECT_FALSE(kept.fits);
    EXPECT_EQ(kept.vertices.size(), 16u) << "out of bounds goes on";

    // One line of 12 is already higher than the limit of 5, so Prepare itself reports the failure.
    Layout tooLow(u"a", *font, 0.0f, 5.0f);
    EXPECT_FALSE(tooLow.prepared);
}

TEST(TextLayoutPass, SizesMaterialsAndImagesInMarkup)
{
    ObjectPtr<Font> font = LayoutTest::MakeFixedFont(20);
    std::string reports = CaptureReports(
        [&]
        {
            Layout sized(u"a<size=10>b</size>", *font, 0.0f, kNoLimit, 0, true);
            // The font's line height of 12 belongs to size 20, so size 10 gives 12 x 10 / 20 = 6.
            EXPECT_EQ(sized.pass.GetDefaultLineHeight(), 6.0f) << "lines start at size 10's height";
            EXPECT_EQ(sized.pass.GetLineHeights()[0], 12.0f) << "and grow to their tallest character";
            EXPECT_EQ(sized.Cursor(1), Vector2f(10.0f, 0.0f)) << "a tag's characters sit at the pen";
            EXPECT_EQ(sized.pass.GetCharacterWidths()[1], 0.0f);
        });

    ObjectPtr<Font> tenPixel = LayoutTest::MakeFixedFont();
    // Material numbers run from 0 to 7. One outside that range is reported and its character goes
    // to list 0, so no further list appears.
    for (const char16_t* markup : {u"<material=8>a</material>", u"<material=-1>a</material>"})
    {
        reports = CaptureReports(
            [&]
            {
                Layout material(markup, *tenPixel, 0.0f, kNoLimit, 0, true);
                EXPECT_EQ(material.pass.GetMaterialCount(), 1);
                EXPECT_EQ(material.pass.GetIndexList(0).size(), 6u);
            });
        EXPECT_EQ(CountOccurrences(reports, "Only 8 materials are allowed per TextMesh."), 1u) << reports;
    }
    Layout second(u"a<material=2>b</material>", *tenPixel, 0.0f, kNoLimit, 0, true);
    // The count is the highest number used plus one, so material 1 is counted although no
    // character uses it.
    EXPECT_EQ(second.pass.GetMaterialCount(), 3);
    EXPECT_EQ(second.pass.GetIndexList(2).size(), 6u);

    Layout image(u"a<quad x=0.5 y=0 width=0.5 height=0.5>", *tenPixel, 0.0f, kNoLimit, 0, true);
    const size_t last = 4 * 37; // the image takes the quad of its tag's last character
    EXPECT_EQ(image.vertices[last].position, Vector3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(image.vertices[last + 2].position, Vector3f(18.0f, 8.0f, 0.0f)) << "a square of the ascent";
    // The first vertex is the upper left corner: u is x = 0.5 and v is y + height = 0 + 0.5.
    EXPECT_EQ(image.vertices[last].uv0, Vector2f(0.5f, 0.5f));
    Layout flat(u"a<quad height=0>b", *tenPixel, 0.0f, kNoLimit, 0, true);
    // The tag fills 1 to 15, so index 16 is the b, which stands directly after the a's advance of
    // 10.
    EXPECT_EQ(flat.Cursor(16).x, 10.0f) << "an image of height 0 has width 0";
}
} // namespace
