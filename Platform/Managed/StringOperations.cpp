/*
 * Implements the string calls of script code on UTF-16 views. The operations that take a managed
 * string pass it through Required, which raises on null, and then read its units through
 * StringView without copying them. String results leave through NewString as separate objects, and
 * the case conversions edit a std::u16string copy, so the source string is not written to. Start
 * and length arguments are checked against the view before they are used as unsigned sizes.
 */
#include "Platform/Managed/StringOperations.h"

#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"

#include <string>

namespace Managed
{
namespace
{
// Small letters lie 0x20 above their capitals in both ranges, so 0xE9 becomes 0xC9. 0xF7 is the
// division sign, not a letter. 0xDF and 0xFF stay as they are, since neither has its capital 0x20
// below.
char16_t UpperInvariant(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'\xE0' && c <= u'\xFE' && c != u'\xF7'))
    {
        return static_cast<char16_t>(c - 0x20);
    }
    return c;
}

char16_t LowerInvariant(char16_t c)
{
    // Without the exception for the multiplication sign 0xD7, it would turn into the division sign
    // 0xF7.
    if ((c >= u'A' && c <= u'Z') || (c >= u'\xC0' && c <= u'\xDE' && c != u'\xD7'))
    {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

template <class Predicate>
String* TrimWhere(const String* string, Predicate trimmed)
{
    std::u16string_view text = StringView(string);
    while (!text.empty() && trimmed(text.front()))
    {
        text.remove_prefix(1);
    }
    // A string made up wholly of trimmed units is already empty here, so the result is an empty
    // string.
    while (!text.empty() && trimmed(text.back()))
    {
        text.remove_suffix(1);
    }
    return NewString(text);
}

const String* Required(const String* string)
{
    if (string == nullptr)
    {
        RaiseNullReference();
    }
    return string;
}
} // namespace

bool IsStringWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F ||
           unit == 0x3000;
}

// Null gives an empty view, which is why callers that must reject null apply Required first. The
// view owns nothing and is usable only while the string's characters stay in place.
std::u16string_view StringView(const String* string)
{
    return string != nullptr ? std::u16string_view(string->Chars(), static_cast<size_t>(string->m_Length))
                             : std::u16string_view();
}

String* NewString(std::u16string_view units)
{
    return NewStringUtf16(units.data(), static_cast<int32_t>(units.size()));
}

String* StringToUpperInvariant(const String* string)
{
    std::u16string units(StringView(Required(string)));
    for (char16_t& c : units)
    {
        c = UpperInvariant(c);
    }
    return NewString(units);
}

String* StringToLowerInvariant(const String* string)
{
    std::u16string units(StringView(Required(string)));
    for (char16_t& c : units)
    {
        c = LowerInvariant(c);
    }
    return NewString(units);
}

int32_t StringIndexOf(const String* string, std::u16string_view value, int32_t start, bool ignoreCase)
{
    const std::u16string_view text = StringView(Required(string));
    // A start equal to the length passes, so an empty value is found there: with 3 units, 3 is
    // accepted and 4 raises.
    if (start < 0 || static_cast<size_t>(start) > text.size())
    {
        RaiseArgumentOutOfRange("startIndex");
    }
    if (!ignoreCase)
    {
        const size_t found = text.find(value, static_cast<size_t>(start));
        return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
    }
    // Adding on the left avoids subtracting a longer value from a shorter text, which would wrap
    // around. For "aXb" and "xB", position 0 fails on the first unit and position 1 matches both,
    // so 1 is returned.
    for (size_t at = static_cast<size_t>(start); at + value.size() <= text.size(); ++at)
    {
        size_t matched = 0;
        while (matched < value.size() && UpperInvariant(text[at + matched]) == UpperInvariant(value[matched]))
        {
            ++matched;
        }
        if (matched == value.size())
        {
            return static_cast<int32_t>(at);
        }
    }
    return -1;
}

int32_t StringIndexOf(const String* string, char16_t value, int32_t start)
{
    return StringIndexOf(string, std::u16string_view(&value, 1), start, false);
}

bool StringStartsWith(const String* string, std::u16string_view prefix)
{
    // substr stops at the end of the text, so a string shorter than the prefix simply compares
    // unequal.
    return StringView(Required(string)).substr(0, prefix.size()) == prefix;
}

String* StringSubstring(const String* string, int32_t start)
{
    return StringSubstring(string, start, Required(string)->m_Length - start);
}

String* StringSubstring(const String* string, int32_t start, int32_t length)
{
    const std::u16string_view text = StringView(Required(string));
    if (start < 0 || static_cast<size_t>(start) > text.size())
    {
        RaiseArgumentOutOfRange("startIndex");
    }
    // Comparing with what is left after start avoids a sum of start and length. With 5 units and
    // start 3, length 2 passes and 3 raises.
    if (length < 0 || static_cast<size_t>(length) > text.size() - static_cast<size_t>(start))
    {
        RaiseArgumentOutOfRange("length");
    }
    return NewString(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

String* StringTrim(const String* string)
{
    return TrimWhere(Required(string), &IsStringWhiteSpace);
}

String* StringTrim(const String* string, std::u16string_view characters)
{
    // An empty set of characters matches nothing and leaves the text whole.
    return TrimWhere(Required(string),
                     [characters](char16_t c) { return characters.find(c) != std::u16string_view::npos; });
}
} // namespace Managed
