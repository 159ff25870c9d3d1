/*
 * Turns the markup tags of a UTF-16 text into an ordered list of format changes and leaves the
 * text itself alone. ParseFormatChanges walks the text once; at each '<' a MarkupParser matches a
 * name from the tag table and reads the value or attributes after it, and small converters make
 * colours, sizes and numbers of those strings. A last pass checks the nesting, and one mismatch
 * empties the whole list. Nothing is kept between calls, and unreadable values fall back to
 * defaults instead of failing.
 */
#include "Runtime/Text/RichText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace TextRenderingPrivate
{
namespace
{
struct TagName
{
    const char* name;
    int32_t kind;
};

// Table order is match order; the image attribute names are tags too, of no kind.
constexpr TagName kTagNames[] = {
    {"b", kFormatBold},
    {"i", kFormatItalic},
    {"color", kFormatColor},
    {"size", kFormatSize},
    {"material", kFormatMaterial},
    {"quad", kFormatImage},
    {"x", 0},
    {"y", 0},
    {"width", 0},
    {"height", 0},
};

// Positions in kTagNames. The parser hands out table indices that the switches compare with these
// values, so the table and this list must change together and keep the same order.
enum TagIndex
{
    kTagB,
    kTagI,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
};

struct ColorName
{
    const char* name;
    uint32_t rgba; // as written: red in the top byte
};

constexpr ColorName kColorNames[] = {
    {"red", 0xff0000ff},       {"cyan", 0x00ffffff},    {"blue", 0x0000ffff},   {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff},  {"yellow", 0xffff00ff}, {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff},   {"white", 0xffffffff},   {"silver", 0xc0c0c0ff}, {"grey", 0x808080ff},
    {"black", 0x000000ff},     {"orange", 0xffa500ff},  {"brown", 0xa52a2aff},  {"maroon", 0x800000ff},
    {"green", 0x008000ff},     {"olive", 0x808000ff},   {"navy", 0x000080ff},   {"teal", 0x008080ff},
    {"aqua", 0x00ffffff},      {"magenta", 0xff00ffff},
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Red goes into the lowest byte, the reverse of the colour table. Arguments must not exceed 255,
// or they would spill into the next channel: orange's 0xff, 0xa5, 0, 0xff gives 0xFF00A5FF.
uint32_t Packed(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return red | green << 8 | blue << 16 | alpha << 24;
}

char16_t FoldCase(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

char FoldCase8(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// A name from the tag table written at `at`, in either letter case; the index after it or -1.
int32_t MatchName(const char16_t* text, int32_t length, int32_t at, const char* name)
{
    int32_t j = at;
    for (const char* letter = name; *letter != '\0'; ++letter, ++j)
    {
        // Just the text's side is folded, so table names must be lower case. This is a prefix
        // test: "b" also matches at the start of "bold", so callers must check the character at
        // the returned index.
        if (j >= length || FoldCase(text[j]) != char16_t(*letter))
        {
            return -1;
        }
    }
    return j;
}

// A hexadecimal digit; anything else counts as 0.
uint32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return uint32_t(c - '0');
    }
    c = FoldCase8(c);
    if (c >= 'a' && c <= 'f')
    {
        return uint32_t(c - 'a' + 10);
    }
    return 0;
}

// Casting a double outside the int range is undefined, so NaN and the limits are dealt with first.
// The rest is cut towards zero: 12.9 becomes 12 and -12.9 becomes -12.
int32_t SaturateToInt(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= double(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= double(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(value);
}

// The C conversion of text to a long: blanks, a sign and leading digits; 0 without digits. Digits
// past the range saturate instead of overflowing.
double TextToInteger(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
    {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
    {
        negative = value[i] == '-';
        ++i;
    }
    double result = 0.0;
    constexpr double kLimit = 9.3e18; // past the range of a 64-bit long
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        // The cap is applied at each digit, so even a very long number stays finite. Text after
        // the digits is ignored: "-12px" gives -12.
        result = std::min(result * 10.0 + double(value[i] - '0'), kLimit);
    }
    return negative ? -result : result;
}

// Sizes from markup: 0 keeps the current size, a negative one becomes 1, at most kMaxTextSize.
int32_t ClampTextSize(int32_t size)
{
    if (size < 0)
    {
        return 1;
    }
    return size > kMaxTextSize ? kMaxTextSize : size;
}

// from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first. Text
// that is no number, or is out of range for a float, leaves `current` in place; "0.5px" gives 0.5.
float TextToFloat(const std::string& value, float current)
{
    const char* first = value.c_str();
    const char* last = first + value.size();
    while (first < last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
    {
        ++first;
    }
    if (first < last && *first == '+')
    {
        ++first;
    }
    float parsed = 0.0f;
    const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
    return result.ec == std::errc() ? parsed : current;
}

// Holds no reading position; callers pass one in. The text is borrowed, needs no terminator and
// must outlive the parser.
class MarkupParser
{
public:
    MarkupParser(const char16_t* text, int32_t length)
        : m_Text(text)
        , m_Length(length)
    {
    }

    // The tag at c: its name index, whether it closes, and the reading position after the name.
    bool MatchTag(int32_t c, int32_t& nameIndex, bool& closing, int32_t& position) const
    {
        // `c` must lie inside the text, because it is read before any bound is checked.
        if (m_Text[c] != u'<' || c + 1 >= m_Length)
        {
            return false;
        }
        closing = m_Text[c + 1] == u'/';
        const int32_t nameStart = closing ? c + 2 : c + 1;
        for (int32_t n = 0; n < int32_t(std::size(kTagNames)); ++n)
        {
            const int32_t j = MatchName(m_Text, m_Length, nameStart, kTagNames[n].name);
            if (j < 0 || j >= m_Length)
            {
                continue;
            }
            const char16_t next = m_Text[j];
            // The character after the name settles the match. "<bold>" fails because 'o' follows
            // "b", and "</color=red>" fails because a closing tag takes no value.
            if ((!closing && next == u'=') || (next == u' ' && n == kTagQuad) || next == u'>')
            {
                nameIndex = n;
                position = j;
                return true;
            }
        }
        return false;
    }

    // A value after '=' at p, up to '>', the end, or in attribute mode a space; p ends on the
    // terminator. Nothing without '='.
    std::string ReadValue(int32_t& p, bool attributeMode) const
    {
        std::string value;
        if (p >= m_Length || m_Text[p] != u'=')
        {
            return value;
        }
        ++p;
        while (p < m_Length && m_Text[p] != u'>' && !(attributeMode && m_Text[p] == u' '))
        {
            value.push_back(char(uint8_t(m_Text[p] & 0xFF)));
            ++p;
        }
        // A matching pair of quotes is taken off, so "red" in quotes reads as red. An empty pair
        // is too short for this test and stays as two characters.
        if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }

    // Reads the rest of a quad tag and leaves p on its '>' or at the end of the text. Attributes
    // may come in any order, a repeated one overrides the earlier, and those not given keep the
    // defaults of FormatChange.
    void ReadAttributes(int32_t& p, FormatChange& change) const
    {
        while (p < m_Length && m_Text[p] != u'>')
        {
            int32_t matched = -1;
            int32_t after = 0;
            for (int32_t n = 0; n < int32_t(std::size(kTagNames)); ++n)
            {
                const int32_t j = MatchName(m_Text, m_Length, p, kTagNames[n].name);
                if (j >= 0 && j < m_Length && m_Text[j] == u'=')
                {
                    matched = n;
                    after = j;
                    break;
                }
            }
            if (matched < 0)
            {
                // Spaces and unknown characters are passed one at a time, so an unknown attribute
                // does not end the tag.
                ++p;
                continue;
            }
            p = after;
            switch (matched)
            {
                case kTagColor:
                {
                    change.flags |= kFormatColor;
                    const std::string value = ReadValue(p, true);
                    change.color = ParseFormatColor(value.data(), int32_t(value.size()));
                    break;
                }
                case kTagSize:
                    change.flags |= kFormatSize;
                    change.size = ClampTextSize(SaturateToInt(TextToInteger(ReadValue(p, true))));
                    break;
                case kTagMaterial:
                    change.flags |= kFormatMaterial;
                    change.material = SaturateToInt(TextToInteger(ReadValue(p, true)));
                    break;
                case kTagX:
                    change.x = TextToFloat(ReadValue(p, true), change.x);
                    break;
                case kTagY:
                    change.y = TextToFloat(ReadValue(p, true), change.y);
                    break;
                case kTagWidth:
                    change.width = TextToFloat(ReadValue(p, true), change.width);
                    break;
                case kTagHeight:
                    change.height = TextToFloat(ReadValue(p, true), change.height);
                    break;
                // Names such as b or quad set nothing here. p rests on the '=', which starts no
                // name, so the next round moves on.
                default:
                    break;
            }
        }
    }

private:
    const char16_t* m_Text;
    int32_t m_Length;
};

// Treats tags as brackets, with a stack of the open ones. "<b><i></b></i>" fails because the
// closing bold (1) meets italic (2) on top; a tag left open fails at the end.
bool NestingIsValid(const FormatChangeList& changes)
{
    FontVector<int32_t> stack;
    for (const FormatChange& change : changes)
    {
        if ((change.flags & kFormatClosing) != 0)
        {
            // The whole flag word is compared, not just the tag's kind. A quad with a colour is
            // pushed as 32 + 4 = 36, so its closing half must carry the same bits.
            if (stack.empty() || stack.back() != (change.flags & ~kFormatClosing))
            {
                return false;
            }
            stack.pop_back();
        }
        else
        {
            stack.push_back(change.flags);
        }
    }
    return stack.empty();
}
} // namespace

uint32_t ParseFormatColor(const char* value, int32_t length)
{
    if (length <= 0)
    {
        return kWhite;
    }
    if (value[0] != '#')
    {
        for (const ColorName& entry : kColorNames)
        {
            const int32_t nameLength = int32_t(std::strlen(entry.name));
            if (nameLength != length)
            {
                continue;
            }
            bool equal = true;
            for (int32_t i = 0; i < length && equal; ++i)
            {
                equal = FoldCase8(value[i]) == entry.name[i];
            }
            if (equal)
            {
                return Packed(entry.rgba >> 24, (entry.rgba >> 16) & 0xFF, (entry.rgba >> 8) & 0xFF, entry.rgba & 0xFF);
            }
        }
        return kWhite;
    }
    char digits[8];
    int32_t count = 0;
    if (length == 4 || length == 5)
    {
        // Short forms repeat each digit: "#f80" becomes ff8800, that is red 255, green 136, blue
        // 0. Four digits fill the buffer exactly.
        for (int32_t i = 1; i < length && count + 2 <= int32_t(sizeof(digits)); ++i)
        {
            digits[count++] = value[i];
            digits[count++] = value[i];
        }
    }
    else if (length == 7 || length == 9)
    {
        for (int32_t i = 1; i < length; ++i)
        {
            digits[count++] = value[i];
        }
    }
    else
    {
        return kWhite;
    }
    // Alpha starts at 255 and is replaced when there is a fourth pair, so three or six digits give
    // an opaque colour.
    uint32_t bytes[4] = {0, 0, 0, 255};
    for (int32_t b = 0; b < count / 2; ++b)
    {
        bytes[b] = HexDigit(digits[2 * b]) << 4 | HexDigit(digits[2 * b + 1]);
    }
    return Packed(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void ParseFormatChanges(const char16_t* text, int32_t length, float scale, FormatChangeList& changes)
{
    changes.clear();
    const MarkupParser parser(text, length);
    int32_t c = 0;
    while (c < length)
    {
        int32_t nameIndex = 0;
        bool closing = false;
        int32_t p = 0;
        if (!parser.MatchTag(c, nameIndex, closing, p))
        {
            ++c;
            continue;
        }
        FormatChange change;
        change.start = c;
        // An attribute name used as a tag, such as "<width=5>", gets the closing bit without a
        // kind. No open tag can match that, so NestingIsValid rejects the whole list.
        change.flags = closing ? kFormatClosing | kTagNames[nameIndex].kind
                               : (kTagNames[nameIndex].kind != 0 ? kTagNames[nameIndex].kind : kFormatClosing);
        if (!closing)
        {
            switch (nameIndex)
            {
                case kTagColor:
                {
                    const std::string value = parser.ReadValue(p, false);
                    change.color = ParseFormatColor(value.data(), int32_t(value.size()));
                    break;
                }
                case kTagSize:
                {
                    // Rounds to the nearest whole size after scaling: 15 at a scale of 1.5 is 22.5
                    // and gives 23. A small size that rounds to 0 keeps the current size.
                    const double scaled = std::floor(TextToInteger(parser.ReadValue(p, false)) * double(scale) + 0.5);
                    change.size = ClampTextSize(SaturateToInt(scaled));
                    break;
                }
                case kTagMaterial:
                    change.material = SaturateToInt(TextToInteger(parser.ReadValue(p, false)));
                    break;
                case kTagQuad:
                    parser.ReadAttributes(p, change);
                    break;
                default:
                    break;
            }
        }
        // p stands on the terminator, which counts as part of the tag. In "<b>Hi</b>" the tags
        // have start 0 with length 3, and start 5 with length 4.
        change.length = p - c + 1;
        changes.push_back(change);
        // A quad is closed at once by a second entry that takes up no text. A written "</quad>"
        // therefore finds nothing open and empties the list.
        if (!closing && nameIndex == kTagQuad)
        {
            FormatChange closed = change;
            closed.flags |= kFormatClosing;
            closed.length = 0;
            changes.push_back(closed);
        }
        c = p + 1;
    }
    if (!NestingIsValid(changes))
    {
        changes.clear();
    }
}
} // namespace TextRenderingPrivate
