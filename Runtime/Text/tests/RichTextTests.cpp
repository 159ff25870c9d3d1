/*
 * Checks the markup parser by comparing the records it returns for a text with expected ones. Each
 * text goes through one helper that copies the parser's change list into a vector; a second helper
 * cuts the records down to position, length and flags where the attributes do not matter. A tag
 * pair gives an opening and a closing record, and a pairing error discards all records of the
 * text, not just those of the bad tag. Tests that read attributes first assert the record count,
 * because they index the result directly.
 */
#include "Runtime/Text/RichText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;

// Colours are packed with red in the lowest byte and alpha in the highest, so "#ff000080" becomes
// 0x800000FF.
constexpr uint32_t kRed = 0xFF0000FFu;
// Also the result expected for a colour value that is neither a known name nor a supported number
// of digits.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

std::vector<FormatChange> Parse(const std::u16string& text, float scale = 1.0f)
{
    FormatChangeList changes;
    ParseFormatChanges(text.data(), int32_t(text.size()), scale, changes);
    return std::vector<FormatChange>(changes.begin(), changes.end());
}

// The start is the index of the tag's '<' and the length normally includes both brackets. A
// closing record carries its opening record's flags plus 0x8000.
struct Span
{
    int32_t start;
    int32_t length;
    int32_t flags;

    bool operator==(const Span&) const = default;
};

std::vector<Span> Spans(const std::vector<FormatChange>& changes)
{
    std::vector<Span> spans;
    for (const FormatChange& change : changes)
    {
        spans.push_back({change.start, change.length, change.flags});
    }
    return spans;
}

// GoogleTest finds this by argument-dependent lookup and prints failed spans with it; std::dec
// undoes std::hex so that later numbers on the stream stay decimal.
void PrintTo(const Span& s, std::ostream* os)
{
    *os << "(" << s.start << ", " << s.length << ", 0x" << std::hex << s.flags << std::dec << ")";
}

TEST(RichText, TagsAndTheirExtents)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        std::vector<Span> spans;
    };

    // In "<b>word</b>" the opening tag fills 0 to 2 and the word 3 to 6, so the closing record is
    // {7, 4, 0x8000 | 1}. An empty list means the whole text is shown literally.
    const Case cases[] = {
        {"bold around a word", u"<b>word</b>", {{0, 3, 1}, {7, 4, 0x8001}}},
        {"names in either case", u"<B>word</B>", {{0, 3, 1}, {7, 4, 0x8001}}},
        {"nested bold and italic", u"<b><i>x</i></b>", {{0, 3, 1}, {3, 3, 2}, {7, 4, 0x8002}, {11, 4, 0x8001}}},
        {"crossed bold and italic", u"<b><i>x</b></i>", {}},
        {"a tag left open", u"<b>x", {}},
        {"a closing tag without opening", u"x</i>", {}},
        {"bold written with '=' ends at the '='", u"<b=1>x</b>", {{0, 3, 1}, {6, 4, 0x8001}}},
        {"a closing colour with a value is no tag", u"<color=red>x</color=red>", {}},
        {"other names and a lone '<' are text", u"a < b <bold> <q> <", {}},
        {"a tag named x turns markup off", u"<b>x</b><x>", {}},
        {"a closing height tag turns markup off", u"<b>x</b></height>", {}},
        {"a value tag without '>' at the end", u"<size=12", {}},
        {"an image opens and closes at once", u"<quad>", {{0, 6, 32}, {0, 0, 0x8020}}},
        {"a colour value reaches its '>'", u"<color=#ff0000>r</color>", {{0, 15, 4}, {16, 8, 0x8004}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Spans(Parse(c.text)), c.spans);
    }
}

TEST(RichText, ColourValues)
{
    struct Case
    {
        const char* value;
        uint32_t color;
    };

    // Short forms double each digit: "#f008" reads as ff, 00, 00, 88 and packs to 0x880000FF.
    // Without alpha digits the alpha is 0xFF.
    const Case cases[] = {
        {"red", kRed},
        {"RED", kRed},
        {"rEd", kRed},
        {"'red'", kRed},
        {"\"red\"", kRed},
        {"#f00", kRed},
        {"#FF0000", kRed},
        {"#ff000080", 0x800000FFu},
        {"#f008", 0x880000FFu},
        {"#ff", kWhite},
        {"mauve", kWhite},
        {"", kWhite},
        {"darkblue", 0xFFA00000u},
        {"lightblue", 0xFFE6D8ADu},
        {"magenta", 0xFFFF00FFu},
        {"#zz0000", 0xFF000000u}, // not a hexadecimal digit: 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        std::u16string text = u"<color=";
        for (const char* p = c.value; *p != '\0'; ++p)
        {
            // Widening char by char is enough because the values are plain ASCII.
            text.push_back(char16_t(*p));
        }
        text += u">x</color>";
        const std::vector<FormatChange> changes = Parse(text);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].color, c.color) << std::hex << changes[0].color;
    }
}

TEST(RichText, SizesScaleSaturateAndClamp)
{
    struct Case
    {
        std::u16string value;
        float scale;
        int32_t size;
    };

    // The parsed number is multiplied by the scale, rounded and limited to 1 to 500: 15 x 0.5 =
    // 7.5 gives 8, and -5 gives 1. A value without digits stays 0 instead of rising to 1. Numbers
    // too long for an integer saturate with their sign, so they end at 500 or 1 and do not wrap.
    const Case cases[] = {
        {u"20", 0.5f, 10},
        {u"20", 1.0f, 20},
        {u"15", 0.5f, 8},
        {u"+7px", 1.0f, 7},
        {u"abc", 1.0f, 0},
        {u"99999", 1.0f, 500},
        {u"-5", 1.0f, 1},
        {u"99999999999999999999999999", 1.0f, 500},
        {u"-99999999999999999999999999", 1.0f, 1},
        {u"20", std::numeric_limits<float>::quiet_NaN(), 0},
        {u"20", std::numeric_limits<float>::infinity(), 500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.value.begin(), c.value.end()) << " x " << c.scale);
        const std::vector<FormatChange> changes = Parse(u"<size=" + c.value + u">x</size>", c.scale);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].flags, kFormatSize);
        EXPECT_EQ(changes[0].size, c.size);
    }
    const std::vector<FormatChange> material = Parse(u"<material=12>x</material>");
    ASSERT_EQ(material.size(), 2u);
    EXPECT_EQ(material[0].material, 12) << "stored as parsed; the layout checks the bound";
}

TEST(RichText, ImageAttributes)
{
    const std::vector<FormatChange> changes =
        Parse(u"ab<quad material=1 size=32 x=0.5 y=0 width=0.5 height=0.5>cd", 0.25f);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].start, 2);
    EXPECT_EQ(changes[0].flags, 0x38);
    EXPECT_EQ(changes[0].length, 56);
    EXPECT_EQ(changes[0].material, 1);
    EXPECT_EQ(changes[0].size, 32) << "an image's size is not scaled";
    EXPECT_EQ(changes[0].x, 0.5f);
    EXPECT_EQ(changes[0].y, 0.0f);
    EXPECT_EQ(changes[0].width, 0.5f);
    EXPECT_EQ(changes[0].height, 0.5f);
    // The closing record repeats the image's start and has length 0, since the opening one already
    // covers the 56 characters of the tag.
    EXPECT_EQ(changes[1].flags, 0x8038);
    EXPECT_EQ(changes[1].length, 0);
    EXPECT_EQ(changes[1].start, 2);

    // An unknown word among the attributes is skipped and those after it still count. Names match
    // in either case, and an image's size has the same upper limit of 500.
    const std::vector<FormatChange> colored = Parse(u"<quad color=#00ff00 size=99999 junk WIDTH=2>");
    ASSERT_EQ(colored.size(), 2u);
    EXPECT_EQ(colored[0].flags, 32 | kFormatColor | kFormatSize);
    EXPECT_EQ(colored[0].color, 0xFF00FF00u);
    EXPECT_EQ(colored[0].size, 500);
    EXPECT_EQ(colored[0].width, 2.0f);
    EXPECT_EQ(colored[0].height, 1.0f) << "defaults stay";
}

TEST(RichText, RecordsStayInsideTheText)
{
    // Every prefix of a marked-up text: no record may start outside it.
    const std::u16string text = u"<b><color='#ff000080'>a<size=20>b</size><quad x=1 y=2></color></b>";
    // Runs from the empty text, which must give no records, up to and including the full one.
    for (size_t n = 0; n <= text.size(); ++n)
    {
        const std::u16string prefix = text.substr(0, n);
        for (const FormatChange& change : Parse(prefix))
        {
            EXPECT_GE(change.start, 0);
            EXPECT_LT(size_t(change.start), prefix.size());
        }
    }
    // Three pairs for bold, colour and size give six records, and the image adds an opening and a
    // closing one.
    EXPECT_EQ(Parse(text).size(), 8u);
}
} // namespace
