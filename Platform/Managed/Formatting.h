#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <string>
#include <string_view>

// The class library's number and composite formatting. Texts never depend on the process locale:
// the decimal mark is always "." and the group separator ",".
namespace Managed
{
// System.Single.ToString (format): the standard numeric formats "G", "F", "N", "E" and "R" (either
// case) with an optional precision of up to two digits; empty means "G". Any other format raises
// System.FormatException.
std::string FormatSingle(float value, std::string_view format);
std::string FormatDouble(double value, std::string_view format);

// System.Single.Equals: exact, except that NaN equals NaN (and 0 equals -0, as == already does).
bool SingleEquals(float a, float b);

// System.String.Format (format, args): "{index[,alignment][:format]}" items and "{{", "}}" escapes.
// Boxed numbers format through the functions above, strings as they are, null as nothing and other
// objects through their ToString (format) or ToString (), else their class's full name.
String* FormatComposite(String* format, Array* args);

// The text an object gives as a composite item without a format ("" for null).
std::string ObjectToText(Object* object);
} // namespace Managed
