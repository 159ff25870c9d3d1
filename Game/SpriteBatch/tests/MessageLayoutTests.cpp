// Box wrapping and button-token replacement of HUD messages, measured by a fixed-pitch stand-in
// font: each character is (index + 1) x 10 pixels wide, each line 20 pixels high.
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MessageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace
{
using Game::MessageLayout::Measurer;
using Game::MessageLayout::ReplaceTokens;
using Game::MessageLayout::Size;
using Game::MessageLayout::WrapIntoBox;

Size FixedPitch(std::u16string_view text, int32_t font)
{
    float widest = 0.0f;
    float width = 0.0f;
    float lines = 1.0f;
    for (char16_t c : text)
    {
        if (c == u'\n')
        {
            lines += 1.0f;
            width = 0.0f;
            continue;
        }
        width += 10.0f * float(font + 1);
        widest = std::max(widest, width);
    }
    return {widest, lines * 20.0f};
}

const Measurer kMeasure = FixedPitch;

std::u16string Joined(const std::u16string& wrapped)
{
    std::u16string text = wrapped;
    std::replace(text.begin(), text.end(), u'\n', u' ');
    return text;
}

TEST(MessageWrapping, BreaksAtTheLastFittingSeparatorAndShrinksDownTheLadder)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        float width;
        float height;
        int32_t numInputs;
        int32_t font;
        bool shrink;
        std::u16string wrapped;
        int32_t fontAfter;
    };

    const Case cases[] = {
        {"fits one line", u"ab cd", 200, 200, 0, 0, true, u"ab cd ", 0},
        // "ab cd " is 60 wide: the break falls at the last separator that fitted.
        {"wraps", u"ab cd ef", 60, 200, 0, 0, true, u"ab cd\nef ", 0},
        // Three lines in font 1 (60 high) exceed 200 - 3 x 56 + 16 = 48; one line in font 0 fits.
        {"too tall steps down", u"ab cd ef", 100, 200, 3, 1, true, u"ab cd ef ", 0},
        {"too tall even in font 0 stays there", u"ab cd ef gh", 30, 60, 1, 2, true, u"ab\ncd\nef\ngh ", 0},
        // numInputs 2 leaves 100 - 96 = 4 pixels: never enough, so the text ends in font 0.
        {"two button rows", u"ab", 200, 100, 2, 1, true, u"ab ", 0},
        {"exactly at the limit stays", u"ab", 200, 132, 2, 1, true, u"ab ", 1},
        {"a font outside the ladder never shrinks", u"ab cd ef", 100, 200, 3, 1, false, u"ab\ncd\nef ", 1},
        // "abcd" fits font 0 (40) but not font 1 (80 > 50): it stands alone and overflows.
        {"word wider than a line of the current font", u"x abcd y", 50, 400, 0, 1, true, u"x\nabcd\ny ", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto result = WrapIntoBox(c.text, c.width, c.height, c.numInputs, c.font, c.shrink, kMeasure);
        EXPECT_EQ(result.text, c.wrapped);
        EXPECT_EQ(result.fontIndex, c.fontAfter);
        EXPECT_FALSE(result.usedFallback);
        EXPECT_EQ(Joined(result.text), c.text + u" ") << "every character is kept";
    }
}

TEST(MessageWrapping, AWordWiderThanTheBoxInTheSmallestFontGivesTheFallback)
{
    for (float width : {35.0f, 0.0f, -10.0f})
    {
        SCOPED_TRACE(width);
        const auto result = WrapIntoBox(u"ok abcd ok", width, 1000, 0, 3, true, kMeasure);
        EXPECT_TRUE(result.usedFallback);
        EXPECT_EQ(Joined(result.text), std::u16string(Game::HudTexts::kLongWordFallback) + u" ");
    }
}

std::vector<const char16_t*> Tokens()
{
    return std::vector<const char16_t*>(std::begin(Game::HudTexts::kButtonTokens),
                                        std::end(Game::HudTexts::kButtonTokens));
}

TEST(MessageTokens, EachTokenBlanksEveryOccurrenceOnceInTheTablesOrder)
{
    const std::vector<const char16_t*> tokens = Tokens();

    struct Case
    {
        const char* what;
        std::u16string text;
        std::u16string after;
        std::vector<int32_t> found;
    };

    // Token i is blanked by i % 3 + 1 separators.
    const Case cases[] = {
        {"at the start", u"[BA]go", u" go", {0}},
        {"twice", u"[BB] or [BB]", u"   or   ", {1}},
        {"in the last four characters", u"press [BX]", u"press    ", {2}},
        {"two kinds, in the text's order", u"[BY][BA]", u"  ", {3, 0}},
        {"no token", u"[ZZ] [BA", u"[ZZ] [BA", {}},
        {"shorter than a token", u"[B", u"[B", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::u16string text = c.text;
        const std::vector<int32_t> found = ReplaceTokens(text, tokens, [](int32_t token) { return token % 3 + 1; });
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(found, c.found);
    }
}

TEST(MessageTokens, AMissingIconLeavesItsTokenAndAnEmptyBlankRemovesIt)
{
    const std::vector<const char16_t*> tokens = Tokens();
    std::u16string text = u"[BA] and [BB]";
    EXPECT_EQ(ReplaceTokens(text, tokens, [](int32_t token) { return token == 0 ? -1 : 2; }), std::vector<int32_t>{1});
    EXPECT_EQ(text, u"[BA] and   ");

    // Removing the inner token joins its neighbours into a new one, which is found too.
    text = u"[B[BX]A]!";
    EXPECT_EQ(ReplaceTokens(text, tokens, [](int32_t) { return 0; }), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(text, u"!");
}
} // namespace
