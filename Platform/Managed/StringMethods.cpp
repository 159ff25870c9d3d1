// The text operations of System.String that the engine's script side uses: trimming, splitting,
// searching, replacing and cutting. Each works on UTF-16 units and compares them ordinally.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"

#include <string>
#include <string_view>
#include <vector>

namespace Managed
{
namespace
{
std::u16string_view View(const String* text)
{
    return text ? std::u16string_view(text->Chars(), static_cast<size_t>(text->m_Length)) : std::u16string_view();
}

String* Make(std::u16string_view units)
{
    String* made = NewStringUtf16(units.data(), static_cast<int32_t>(units.size()));
    if (!made)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    return made;
}

const String& Require(const String* value, const char* parameterName)
{
    if (!value)
    {
        RaiseArgumentNull(parameterName);
    }
    return *value;
}

bool IsWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F ||
           unit == 0x3000;
}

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

String* StringTrim(String* self)
{
    std::u16string_view text = View(self);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsWhiteSpace(text[end - 1]))
    {
        --end;
    }
    return Make(text.substr(begin, end - begin));
}

// Split (params char[] separator): no separators splits at white space.
ArrayOf<String*>* StringSplit(String* self, ArrayOf<char16_t>* separator)
{
    std::u16string_view text = View(self);
    std::u16string_view separators = separator && separator->Length() > 0
                                         ? std::u16string_view(separator->Elements(), size_t(separator->Length()))
                                         : std::u16string_view();
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const bool cut =
            i == text.size() ||
            (separators.empty() ? IsWhiteSpace(text[i]) : separators.find(text[i]) != std::u16string_view::npos);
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

bool StringStartsWith(String* self, String* value)
{
    return View(self).substr(0, size_t(Require(value, "value").m_Length)) == View(value);
}

bool StringEndsWith(String* self, String* value)
{
    std::u16string_view text = View(self);
    std::u16string_view suffix = View(&Require(value, "value"));
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int32_t StringIndexOfString(String* self, String* value)
{
    const size_t at = View(self).find(View(&Require(value, "value")));
    return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t StringIndexOfChar(String* self, char16_t value)
{
    const size_t at = View(self).find(value);
    return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

bool StringContains(String* self, String* value)
{
    return StringIndexOfString(self, value) >= 0;
}

String* StringReplace(String* self, String* oldValue, String* newValue)
{
    std::u16string_view from = View(&Require(oldValue, "oldValue"));
    if (from.empty())
    {
        RaiseArgument("String cannot be of zero length.");
    }
    std::u16string_view text = View(self);
    std::u16string_view to = View(newValue);
    std::u16string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::u16string_view::npos; at = text.find(from, start))
    {
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return Make(out);
}

String* StringRemove(String* self, int32_t startIndex, int32_t count)
{
    CheckRange(self, startIndex, count);
    std::u16string out(View(self));
    out.erase(size_t(startIndex), size_t(count));
    return Make(out);
}

String* StringRemoveToEnd(String* self, int32_t startIndex)
{
    CheckRange(self, startIndex, 0);
    return StringRemove(self, startIndex, self->m_Length - startIndex);
}

String* StringInsert(String* self, int32_t startIndex, String* value)
{
    CheckRange(self, startIndex, 0);
    std::u16string out(View(self));
    out.insert(size_t(startIndex), View(&Require(value, "value")));
    return Make(out);
}

String* StringSubstring(String* self, int32_t startIndex, int32_t length)
{
    CheckRange(self, startIndex, length);
    return Make(View(self).substr(size_t(startIndex), size_t(length)));
}

String* StringSubstringToEnd(String* self, int32_t startIndex)
{
    CheckRange(self, startIndex, 0);
    return StringSubstring(self, startIndex, self->m_Length - startIndex);
}
} // namespace

namespace Internal
{
void RegisterStringMethods()
{
    Class* string = GetCorlib().string;
    AddMethod<&StringTrim>(string, "Trim", kMethodPublic, true);
    AddMethod<&StringSplit>(string, "Split", kMethodPublic, true);
    AddMethod<&StringStartsWith>(string, "StartsWith", kMethodPublic, true);
    AddMethod<&StringEndsWith>(string, "EndsWith", kMethodPublic, true);
    AddMethod<&StringIndexOfString>(string, "IndexOf", kMethodPublic, true);
    AddMethod<&StringIndexOfChar>(string, "IndexOf", kMethodPublic, true);
    AddMethod<&StringContains>(string, "Contains", kMethodPublic, true);
    AddMethod<&StringReplace>(string, "Replace", kMethodPublic, true);
    AddMethod<&StringRemove>(string, "Remove", kMethodPublic, true);
    AddMethod<&StringRemoveToEnd>(string, "Remove", kMethodPublic, true);
    AddMethod<&StringInsert>(string, "Insert", kMethodPublic, true);
    AddMethod<&StringSubstring>(string, "Substring", kMethodPublic, true);
    AddMethod<&StringSubstringToEnd>(string, "Substring", kMethodPublic, true);
}
} // namespace Internal
} // namespace Managed
