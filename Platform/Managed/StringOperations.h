#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <string_view>

// The System.String operations script code uses, over the strings' UTF-16 text. Case mapping is
// invariant and covers ASCII and Latin-1 letters. Positions and lengths count UTF-16 units; none
// reads outside the string.
namespace Managed
{
// System.Char.IsWhiteSpace over one UTF-16 unit.
bool IsStringWhiteSpace(char16_t unit);
std::u16string_view StringView(const String* string);
// A new string of the units.
String* NewString(std::u16string_view units);

String* StringToUpperInvariant(const String* string);
String* StringToLowerInvariant(const String* string);
// The first position at or after `start` of `value`, or -1.
int32_t StringIndexOf(const String* string, std::u16string_view value, int32_t start = 0, bool ignoreCase = false);
int32_t StringIndexOf(const String* string, char16_t value, int32_t start = 0);
bool StringStartsWith(const String* string, std::u16string_view prefix);
// Units from `start` to the end, or `length` of them; out-of-range values raise
// System.ArgumentOutOfRangeException.
String* StringSubstring(const String* string, int32_t start);
String* StringSubstring(const String* string, int32_t start, int32_t length);
// Without the leading and trailing white space, or without the given characters.
String* StringTrim(const String* string);
String* StringTrim(const String* string, std::u16string_view characters);
} // namespace Managed
