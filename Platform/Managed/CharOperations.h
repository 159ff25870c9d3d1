#pragma once

// System.Char's letter and case tests over one UTF-16 unit, by the Unicode character database and
// independent of any culture. A lone surrogate is no letter and maps to itself; a letter whose
// other case needs more than one unit ('ß' has "SS") maps to itself.
namespace Managed
{
bool CharIsLetter(char16_t unit);
bool CharIsUpper(char16_t unit);
bool CharIsLower(char16_t unit);
char16_t CharToUpper(char16_t unit);
char16_t CharToLower(char16_t unit);
} // namespace Managed
