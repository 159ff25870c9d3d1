// The text operations of System.String that the engine's script side uses: trimming, splitting,
// searching, replacing and cutting. Each works on UTF-16 units and compares them ordinally.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <string>
#include <string_view>
#include <vector>

namespace Managed
{
namespace
{
// Every string result in this file except lower-casing is built here, so a failed allocation
// raises instead of handing null to managed code.
String* Make(std::u16string_view units)
{
    String* made = NewStringUtf16(units.data(), static_cast<int32_t>(units.size()));
    if (!made)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    return made;
}

// Returns a reference so that the check and the use fit in one expression.
const String& Require(const String* value, const char* parameterName)
{
    if (!value)
    {
        RaiseArgumentNull(parameterName);
    }
    return *value;
}

// A start equal to the length is valid and denotes the empty range at the end. The start is
// checked first so that the subtraction stays in range: in a string of 5, start 2 allows length 3
// but not 4.
void CheckRange(const String* self, int32_t startIndex, int32_t length)
{
    if (startIndex < 0 || startIndex > self->m_Length)
    {
        RaiseArgumentOutOfRange("startIndex");
    }
    if (length < 0 || length > self->m_Length - startIndex)
    {
        RaiseArgumentOutOfRange("length");
    }
}

// For text of nothing but white space, begin runs up to end, the second loop does not run and the
// result is empty. Two spaces, "a" and one space give begin 2 and end 3.
String* StringMethodTrim(String* self)
{
    std::u16string_view text = StringView(self);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsStringWhiteSpace(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsStringWhiteSpace(text[end - 1]))
    {
        --end;
    }
    return Make(text.substr(begin, end - begin));
}

// Split (params char[] separator): no separators splits at white space.
ArrayOf<String*>* StringMethodSplit(String* self, ArrayOf<char16_t>* separator)
{
    std::u16string_view text = StringView(self);
    // A null array and an empty one are treated alike; both leave the view empty, which selects
    // white space below.
    std::u16string_view separators = separator && separator->Length() > 0
                                         ? std::u16string_view(separator->Elements(), size_t(separator->Length()))
                                         : std::u16string_view();
    // The parts are views into the original text. They are collected first because the managed
    // array needs its length when it is made.
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    // The extra pass at i == size closes the last part. Empty parts are kept: "a,,b" gives "a", ""
    // and "b", "a," ends with an empty part, and empty text gives one empty part.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const bool cut =
            i == text.size() ||
            (separators.empty() ? IsStringWhiteSpace(text[i]) : separators.find(text[i]) != std::u16string_view::npos);
        if (cut)
        {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    auto* result =
        reinterpret_cast<ArrayOf<String*>*>(NewArray(GetCorlib().string, static_cast<int32_t>(parts.size())));
    if (!result)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    for (size_t i = 0; i < parts.size(); ++i)
    {
        (*result)[static_cast<int32_t>(i)] = Make(parts[i]);
    }
    return result;
}

// substr shortens the count to what is there, so a longer value simply compares unequal: "ab"
// against "abc" is false. An empty value matches.
bool StringMethodStartsWith(String* self, String* value)
{
    return StringView(self).substr(0, size_t(Require(value, "value").m_Length)) == StringView(value);
}

bool StringMethodEndsWith(String* self, String* value)
{
    std::u16string_view text = StringView(self);
    std::u16string_view suffix = StringView(&Require(value, "value"));
    // The size test must come first, since the unsigned subtraction would wrap for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An empty value is found at 0, so Contains is true for it as well.
int32_t StringMethodIndexOfString(String* self, String* value)
{
    const size_t at = StringView(self).find(StringView(&Require(value, "value")));
    return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t StringMethodIndexOfChar(String* self, char16_t value)
{
    const size_t at = StringView(self).find(value);
    return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

bool StringMethodContains(String* self, String* value)
{
    return StringMethodIndexOfString(self, value) >= 0;
}

String* StringMethodReplace(String* self, String* oldValue, String* newValue)
{
    std::u16string_view from = StringView(&Require(oldValue, "oldValue"));
    // An empty match would be found at the same place again and start would never advance, so the
    // loop below would not end.
    if (from.empty())
    {
        RaiseArgument("String cannot be of zero length.");
    }
    std::u16string_view text = StringView(self);
    std::u16string_view to = StringView(newValue);
    std::u16string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::u16string_view::npos; at = text.find(from, start))
    {
        out.append(text.substr(start, at - start));
        out.append(to);
        // The search resumes behind the match in the source, so matches do not overlap and
        // inserted text is not searched again: replacing "aa" with "b" in "aaa" gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return Make(out);
}

// Removing 3 units from index 1 of "hello" leaves "ho". The edit is made on a copy; self is not
// changed.
String* StringMethodRemove(String* self, int32_t startIndex, int32_t count)
{
    CheckRange(self, startIndex, count);
    std::u16string out(StringView(self));
    out.erase(size_t(startIndex), size_t(count));
    return Make(out);
}

String* StringMethodRemoveToEnd(String* self, int32_t startIndex)
{
    // Checks the start alone before the count is derived from it, so a bad start is reported as
    // such. Substring without a length does the same.
    CheckRange(self, startIndex, 0);
    return StringMethodRemove(self, startIndex, self->m_Length - startIndex);
}

// A start equal to the length appends. Since the target is a copy, a string can be inserted into
// itself.
String* StringMethodInsert(String* self, int32_t startIndex, String* value)
{
    CheckRange(self, startIndex, 0);
    std::u16string out(StringView(self));
    out.insert(size_t(startIndex), StringView(&Require(value, "value")));
    return Make(out);
}

String* StringMethodSubstring(String* self, int32_t startIndex, int32_t length)
{
    // Needed because substr would quietly shorten a length that is too long, where this method has
    // to raise.
    CheckRange(self, startIndex, length);
    return Make(StringView(self).substr(size_t(startIndex), size_t(length)));
}

String* StringMethodSubstringToEnd(String* self, int32_t startIndex)
{
    CheckRange(self, startIndex, 0);
    return StringMethodSubstring(self, startIndex, self->m_Length - startIndex);
}
} // namespace

namespace Internal
{
// Serves both ToLower and ToLowerInvariant, so lower-casing does not depend on a culture.
String* StringMethodToLower(String* self)
{
    return StringToLowerInvariant(self);
}

// The string class must already be in the corlib record when this runs. The C++ functions have
// distinct names, but IndexOf, Remove and Substring are each registered twice, as overloads that
// differ in their parameters.
void RegisterStringMethods()
{
    Class* string = GetCorlib().string;
    AddMethod<&StringMethodTrim>(string, "Trim", kMethodPublic, true);
    AddMethod<&StringMethodToLower>(string, "ToLower", kMethodPublic, true);
    AddMethod<&StringMethodToLower>(string, "ToLowerInvariant", kMethodPublic, true);
    AddMethod<&StringMethodSplit>(string, "Split", kMethodPublic, true);
    AddMethod<&StringMethodStartsWith>(string, "StartsWith", kMethodPublic, true);
    AddMethod<&StringMethodEndsWith>(string, "EndsWith", kMethodPublic, true);
    AddMethod<&StringMethodIndexOfString>(string, "IndexOf", kMethodPublic, true);
    AddMethod<&StringMethodIndexOfChar>(string, "IndexOf", kMethodPublic, true);
    AddMethod<&StringMethodContains>(string, "Contains", kMethodPublic, true);
    AddMethod<&StringMethodReplace>(string, "Replace", kMethodPublic, true);
    AddMethod<&StringMethodRemove>(string, "Remove", kMethodPublic, true);
    AddMethod<&StringMethodRemoveToEnd>(string, "Remove", kMethodPublic, true);
    AddMethod<&StringMethodInsert>(string, "Insert", kMethodPublic, true);
    AddMethod<&StringMethodSubstring>(string, "Substring", kMethodPublic, true);
    AddMethod<&StringMethodSubstringToEnd>(string, "Substring", kMethodPublic, true);
}
} // namespace Internal
} // namespace Managed
