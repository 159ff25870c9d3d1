/*
 * Turns numbers, enums and other objects into text and expands composite format strings.
 * FormatComposite splits the string into literal text and items, and ArgumentText picks a
 * formatter by the argument's class. Floating-point values become a list of decimal digits with a
 * scale, which is then rounded and laid out as fixed, scientific or general text; integers are
 * written directly for the D, X and plain G formats and otherwise take the floating-point path.
 * Malformed formats raise the managed format exception, and no state is kept between calls.
 */
#include "Platform/Managed/Formatting.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Managed
{
namespace
{
constexpr const char* kBadSpecifier = "Format specifier was invalid.";
constexpr const char* kBadComposite = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

// The defaults are what an empty format means: general text, upper-case exponent letter, precision
// chosen by the type.
struct Specifier
{
    char kind = 'G';
    bool upper = true;
    // -1 when the format gave none.
    int precision = -1;
};

// Accepts one letter and at most two digits. "f3" gives kind 'F', upper false and precision 3; "F"
// leaves the precision at -1.
Specifier ParseSpecifier(std::string_view format)
{
    Specifier specifier;
    if (format.empty())
    {
        return specifier;
    }
    const char letter = format[0];
    const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
    if (upper != 'G' && upper != 'F' && upper != 'N' && upper != 'E' && upper != 'R' && upper != 'D' && upper != 'X')
    {
        Raise(GetCorlib().format, kBadSpecifier);
    }
    specifier.kind = upper;
    // The letter's case is kept apart from the kind because it decides the case of the exponent
    // letter and of hexadecimal digits.
    specifier.upper = letter == upper;
    // Limits the precision to 99, which also bounds the padding and the number of decimals written
    // later.
    if (format.size() > 3)
    {
        Raise(GetCorlib().format, kBadSpecifier);
    }
    if (format.size() > 1)
    {
        int precision = 0;
        for (size_t i = 1; i < format.size(); ++i)
        {
            if (format[i] < '0' || format[i] > '9')
            {
                Raise(GetCorlib().format, kBadSpecifier);
            }
            precision = precision * 10 + (format[i] - '0');
        }
        specifier.precision = precision;
    }
    return specifier;
}

// A number as the class library formats it: 0.DIGITS times ten to the power `scale`, the digits
// already rounded to the type's precision. No digits means zero.
struct DecimalDigits
{
    bool negative = false;
    std::string digits;
    int scale = 0;
};

// The value rounded to `precision` significant digits (round half to even on the exact binary value,
// as the C library does), trailing zeros dropped.
DecimalDigits ToDigits(double value, int precision)
{
    // Scientific form counts the digits after the point, hence `precision - 1`. The largest
    // precision used here is 17, so sign, point and exponent fit the buffer easily.
    char buffer[64];
    std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, precision - 1);
    const std::string text(buffer, result.ptr);
    DecimalDigits number;
    size_t i = 0;
    if (text[i] == '-')
    {
        number.negative = true;
        ++i;
    }
    const size_t e = text.find('e');
    for (; i < e; ++i)
    {
        if (text[i] != '.')
        {
            number.digits += text[i];
        }
    }
    // The exponent is for one digit before the point, while `scale` assumes none, hence the added
    // one. 1234.5 is written as "1.234500e+03" at precision 7 and becomes digits "12345" with
    // scale 4.
    number.scale = std::atoi(text.c_str() + e + 1) + 1;
    while (!number.digits.empty() && number.digits.back() == '0')
    {
        number.digits.pop_back();
    }
    if (number.digits.empty())
    {
        number.scale = 0;
    }
    return number;
}

// Keeps the first `count` digits, rounding half away from zero on the decimal digits; a result of
// zero loses its sign, so that tiny negatives read "0.00".
void RoundDigits(DecimalDigits& number, int count)
{
    // Fixed can ask for a position left of the first digit: 0.0001 has scale -3, so two decimals
    // give a count of -1. The count is used as an index below and must not be negative.
    if (count < 0)
    {
        count = 0;
    }
    if (static_cast<size_t>(count) < number.digits.size())
    {
        const bool up = number.digits[static_cast<size_t>(count)] >= '5';
        number.digits.resize(static_cast<size_t>(count));
        if (up)
        {
            // Carries through nines, which would become trailing zeros and are therefore dropped.
            // "1296" cut to three digits becomes "129" and then "13".
            int i = count - 1;
            while (i >= 0 && number.digits[static_cast<size_t>(i)] == '9')
            {
                number.digits.pop_back();
                --i;
            }
            if (i < 0)
            {
                // All kept digits were nines, or none were kept, so the carry makes a new leading
                // digit. 0.996 at two decimals turns from "99" with scale 0 into "1" with scale 1,
                // which reads "1.00".
                number.digits = "1";
                ++number.scale;
            }
            else
            {
                ++number.digits[static_cast<size_t>(i)];
            }
        }
    }
    // Cutting can expose zeros, as in "1002" cut to "10"; dropping them keeps the rule that the
    // last digit is not zero.
    while (!number.digits.empty() && number.digits.back() == '0')
    {
        number.digits.pop_back();
    }
    if (number.digits.empty())
    {
        number.scale = 0;
        number.negative = false;
    }
}

// Positions outside the stored digits read as zero. This restores dropped trailing zeros and
// supplies the zeros after the point of a small number: 0.05 is "5" with scale -1, so index -1
// gives '0'.
char DigitAt(const DecimalDigits& number, int index)
{
    return index >= 0 && static_cast<size_t>(index) < number.digits.size() ? number.digits[static_cast<size_t>(index)]
                                                                           : '0';
}

// `scale` is the number of digits before the point; zero or less gives "0". A comma goes wherever
// a multiple of three digits remains, so scale 7 places them before indexes 1 and 4: "1,234,567".
std::string IntegerPart(const DecimalDigits& number, bool grouped)
{
    std::string text;
    for (int i = 0; i < number.scale; ++i)
    {
        if (grouped && i > 0 && (number.scale - i) % 3 == 0)
        {
            text += ',';
        }
        text += DigitAt(number, i);
    }
    return text.empty() ? "0" : text;
}

std::string Fixed(DecimalDigits number, int decimals, bool grouped)
{
    // The digits to keep are those before the point plus the decimals. 1234.567 with two decimals
    // has scale 4, keeps six digits and becomes "1234.57". The parameter is a copy, so the
    // caller's digits stay unrounded.
    RoundDigits(number, number.scale + decimals);
    std::string text = number.negative ? "-" : "";
    text += IntegerPart(number, grouped);
    if (decimals > 0)
    {
        text += '.';
        for (int i = 0; i < decimals; ++i)
        {
            text += DigitAt(number, number.scale + i);
        }
    }
    return text;
}

// The width is a minimum: exponent 5 gives "E+05" for two digits and "E+005" for three, while 100
// keeps its three digits in both cases.
std::string ExponentText(int exponent, bool upper, int minimumDigits)
{
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(digits.size()) < minimumDigits)
    {
        digits.insert(0, "0");
    }
    return std::string(upper ? "E" : "e") + (exponent < 0 ? "-" : "+") + digits;
}

std::string Scientific(DecimalDigits number, int decimals, bool upper)
{
    // One digit stands before the point, so one more than the decimals is kept.
    RoundDigits(number, decimals + 1);
    std::string text = number.negative ? "-" : "";
    text += DigitAt(number, 0);
    if (decimals > 0)
    {
        text += '.';
        for (int i = 1; i <= decimals; ++i)
        {
            text += DigitAt(number, i);
        }
    }
    // Zero has no digits and scale 0, which would give exponent -1 without the special case. For
    // 1234.5 the scale of 4 gives "E+003".
    return text + ExponentText(number.digits.empty() ? 0 : number.scale - 1, upper, 3);
}

std::string General(DecimalDigits number, int precision, bool upper)
{
    RoundDigits(number, precision);
    if (number.digits.empty())
    {
        return "0";
    }
    // Taken after rounding, since a carry can raise the scale: 9.99 at two digits becomes "1" with
    // scale 2, so the exponent is 1 and the text "10".
    const int exponent = number.scale - 1;
    std::string text = number.negative ? "-" : "";
    // Plain notation is used from exponent -4 up to one below the precision. 0.0001 stays "0.0001"
    // and 0.00001 becomes "1E-05"; at precision 7, 1234567 stays plain and 10000000 becomes
    // "1E+07".
    if (exponent > -5 && exponent < precision)
    {
        text += IntegerPart(number, false);
        if (static_cast<int>(number.digits.size()) > number.scale)
        {
            text += '.';
            // A negative scale starts the loop before the first digit, which writes the zeros
            // after the point: scale -3 with digit "1" yields "0001".
            for (int i = number.scale; i < static_cast<int>(number.digits.size()); ++i)
            {
                text += DigitAt(number, i);
            }
        }
        return text;
    }
    text += number.digits[0];
    if (number.digits.size() > 1)
    {
        text += '.';
        text += number.digits.substr(1);
    }
    return text + ExponentText(exponent, upper, 2);
}

std::string FormatFloating(double value, std::string_view format, bool single)
{
    const Specifier specifier = ParseSpecifier(format);
    // These two kinds are for integers only. The test comes before NaN and infinity, so a wrong
    // format raises whatever the value is.
    if (specifier.kind == 'D' || specifier.kind == 'X')
    {
        Raise(GetCorlib().format, kBadSpecifier);
    }
    if (std::isnan(value))
    {
        return "NaN";
    }
    if (std::isinf(value))
    {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    // Singles carry 7 significant digits, doubles 15; more only where the format asks for them.
    const int precision = single ? 7 : 15;
    const int fullPrecision = single ? 9 : 17;
    switch (specifier.kind)
    {
        case 'F':
        case 'N':
            // The value is first rounded to the type's usual precision, so extra decimals are
            // filled with zeros: one third as a double with "F20" shows fifteen threes and then
            // five zeros.
            return Fixed(ToDigits(value, precision), specifier.precision < 0 ? 2 : specifier.precision,
                         specifier.kind == 'N');
        case 'E':
            return Scientific(ToDigits(value, precision), specifier.precision < 0 ? 6 : specifier.precision,
                              specifier.upper);
        case 'R':
        {
            // The default precision when it reads back to the same value, else the full one.
            const std::string text = General(ToDigits(value, precision), precision, specifier.upper);
            bool same = false;
            if (single)
            {
                // A single must be parsed back as a float: the short text of 0.1f equals it as a
                // float but not as the widened double.
                float back = 0.0f;
                std::from_chars(text.data(), text.data() + text.size(), back);
                same = back == static_cast<float>(value);
            }
            else
            {
                // Stays 0 if parsing fails. The largest double rounded to 15 digits lies beyond
                // the range, so it does not compare equal and falls through to the 17-digit text.
                double back = 0.0;
                std::from_chars(text.data(), text.data() + text.size(), back);
                same = back == value;
            }
            return same ? text : General(ToDigits(value, fullPrecision), fullPrecision, specifier.upper);
        }
        default:
        {
            // A precision of zero means the default, and requests beyond the full precision are
            // capped. Digits are produced at no less than the default precision and then rounded
            // again, so 2.5 with "G1" rounds half away from zero to "3"; asking for one digit
            // directly would give "2".
            const int digits = specifier.precision <= 0 ? precision : std::min(specifier.precision, fullPrecision);
            return General(ToDigits(value, std::max(digits, precision)), digits, specifier.upper);
        }
    }
}

// `hexMask` keeps the hexadecimal text of a negative value to the width of its type.
std::string FormatInteger(int64_t value, std::string_view format, uint64_t hexMask = ~0ull)
{
    const Specifier specifier = ParseSpecifier(format);
    if (specifier.kind == 'X')
    {
        char buffer[32];
        // Widening sign-extends negative values, and the mask cuts that off: an int32 of -1 gives
        // "FFFFFFFF" rather than sixteen digits.
        std::to_chars_result result =
            std::to_chars(buffer, buffer + sizeof(buffer), static_cast<uint64_t>(value) & hexMask, 16);
        std::string text(buffer, result.ptr);
        if (specifier.upper)
        {
            for (char& c : text)
            {
                c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
            }
        }
        while (static_cast<int>(text.size()) < specifier.precision)
        {
            text.insert(0, "0");
        }
        return text;
    }
    // G with a positive precision is left to the floating-point path, so 1234 with "G2" reads
    // "1.2E+03".
    if (specifier.kind == 'D' || (specifier.kind == 'G' && specifier.precision <= 0))
    {
        // The magnitude in unsigned arithmetic, so that the most negative value has one too.
        std::string digits =
            std::to_string(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
        // Padding is applied before the sign is added, so the precision counts digits only: -42
        // with "D5" gives "-00042".
        while (static_cast<int>(digits.size()) < specifier.precision)
        {
            digits.insert(0, "0");
        }
        return value < 0 ? "-" + digits : digits;
    }
    return FormatFloating(static_cast<double>(value), format, false);
}

// Searches from the class itself towards its base, so the most derived declaration wins. With
// `withFormat` only an overload taking a single string counts; null means that no class in the
// chain has a match.
const Method* FindToString(Class* klass, bool withFormat)
{
    for (Class* current = klass; current; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            if (method->name != "ToString" || method->IsStatic())
            {
                continue;
            }
            if (!withFormat && method->GetParamCount() == 0)
            {
                return method;
            }
            if (withFormat && method->GetParamCount() == 1 && method->GetParamClass(0) == GetCorlib().string)
            {
                return method;
            }
        }
    }
    return nullptr;
}

// The text of one argument; `format` is the item's format string.
std::u16string ArgumentText(Object* argument, std::string_view format)
{
    const CorlibClasses& c = GetCorlib();
    if (!argument)
    {
        return std::u16string();
    }
    Class* klass = GetObjectClass(argument);
    // A string is copied as it is and its item format is ignored.
    if (klass == c.string)
    {
        const String* string = reinterpret_cast<const String*>(argument);
        return std::u16string(string->m_Chars, static_cast<size_t>(string->m_Length));
    }
    std::string text;
    // Read only in the branches for numbers, booleans, characters and enums; the final branch
    // works out its own call target.
    const void* data = Unbox(argument);
    if (klass == c.single)
    {
        text = FormatSingle(*static_cast<const float*>(data), format);
    }
    else if (klass == c.doubleClass)
    {
        text = FormatDouble(*static_cast<const double*>(data), format);
    }
    else if (klass == c.int32)
    {
        // The signed types narrower than 64 bits pass a mask for hexadecimal text. Unsigned ones
        // widen without sign bits and need none.
        text = FormatInteger(*static_cast<const int32_t*>(data), format, 0xFFFFFFFFull);
    }
    else if (klass == c.int64)
    {
        text = FormatInteger(*static_cast<const int64_t*>(data), format);
    }
    else if (klass == c.byte)
    {
        text = FormatInteger(*static_cast<const uint8_t*>(data), format);
    }
    else if (klass == c.int16)
    {
        text = FormatInteger(*static_cast<const int16_t*>(data), format, 0xFFFFull);
    }
    else if (klass == c.uint16)
    {
        text = FormatInteger(*static_cast<const uint16_t*>(data), format);
    }
    else if (klass == c.uint32)
    {
        text = FormatInteger(*static_cast<const uint32_t*>(data), format);
    }
    else if (klass == c.boolean)
    {
        text = *static_cast<const bool*>(data) ? "True" : "False";
    }
    else if (klass == c.charClass)
    {
        return std::u16string(1, *static_cast<const char16_t*>(data));
    }
    else if (klass->isEnum)
    {
        text = EnumMemberName(klass, data);
        if (text.empty())
        {
            // A value no member has reads as its number, as the class library writes it.
            int64_t number = 0;
            // The number was zeroed, so on a little-endian machine copying just the enum's own
            // bytes gives its unsigned value.
            std::memcpy(&number, data, std::min<size_t>(sizeof(number), size_t(klass->valueSize)));
            const Class* underlying = klass->elementClass;
            const bool isSigned = underlying == c.sbyte || underlying == c.int16 || underlying == c.int32;
            // Restores the sign of a narrow signed enum. A 16-bit -2 is copied as 65534; bit 15 is
            // set, so or-ing with -65536 gives -2.
            if (isSigned && klass->valueSize < 8 && (number >> (klass->valueSize * 8 - 1) & 1) != 0)
            {
                number |= -(int64_t(1) << (klass->valueSize * 8));
            }
            text = std::to_string(number);
        }
    }
    else
    {
        const bool withFormat = !format.empty();
        const Method* method = FindToString(klass, withFormat);
        // A class without a format overload still gets its plain ToString, and the format is then
        // ignored. Without either, the full class name is used.
        if (!method && withFormat)
        {
            method = FindToString(klass, false);
        }
        if (!method)
        {
            text = GetClassFullName(klass);
        }
        else
        {
            // A method of a value type receives the address of the data inside the box, a method
            // of a class the object itself.
            void* target = klass->valueType ? Unbox(argument) : static_cast<void*>(argument);
            String* formatString = method->GetParamCount() == 1 ? NewString(format) : nullptr;
            void* args[] = {formatString};
            const String* result = reinterpret_cast<const String*>(CallMethod(method, target, args));
            // A ToString that returns null counts as empty text.
            return result ? std::u16string(result->m_Chars, static_cast<size_t>(result->m_Length)) : std::u16string();
        }
    }
    return std::u16string(text.begin(), text.end());
}

// Reads a decimal number of the item at `i`; false when there is none.
bool ReadNumber(const char16_t* units, int32_t length, int32_t& i, int32_t& number)
{
    const int32_t start = i;
    number = 0;
    while (i < length && units[i] >= u'0' && units[i] <= u'9')
    {
        // Tested before the multiplication, so the largest number that can arise is 10000009, far
        // from overflowing.
        if (number > 1000000)
        {
            Raise(GetCorlib().format, kBadComposite);
        }
        number = number * 10 + (units[i] - u'0');
        ++i;
    }
    // Tells a missing number from a written zero, since `number` is 0 in both cases.
    return i > start;
}

void SkipSpaces(const char16_t* units, int32_t length, int32_t& i)
{
    while (i < length && units[i] == u' ')
    {
        ++i;
    }
}
} // namespace

std::string FormatSingle(float value, std::string_view format)
{
    return FormatFloating(value, format, true);
}

std::string FormatDouble(double value, std::string_view format)
{
    return FormatFloating(value, format, false);
}

std::string ObjectToText(Object* object)
{
    const std::u16string text = ArgumentText(object, {});
    // Goes through a managed string to use the shared UTF-16 to UTF-8 conversion. A null object
    // gives empty text.
    return ToUtf8(NewStringUtf16(text.data(), static_cast<int32_t>(text.size())));
}

// Ordinary comparison except that two NaN values count as equal; positive and negative zero are
// equal as well.
bool SingleEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// An item has the form {index[,alignment][:format]}. "{0,6:F2}" with the single 3.14159 produces
// "3.14" preceded by two spaces. Doubled braces stand for single ones.
String* FormatComposite(String* format, Array* args)
{
    if (!format)
    {
        RaiseArgumentNull("format");
    }
    if (!args)
    {
        RaiseArgumentNull("args");
    }
    const char16_t* units = format->m_Chars;
    const int32_t length = format->m_Length;
    // The elements are read as object references, so the array must hold objects, with numbers
    // boxed.
    Object** arguments = static_cast<Object**>(args->Data());
    std::u16string out;
    for (int32_t i = 0; i < length;)
    {
        // `i` already points behind the current unit, so `units[i]` below is the look-ahead for a
        // doubled brace.
        const char16_t unit = units[i++];
        if (unit == u'}')
        {
            if (i < length && units[i] == u'}')
            {
                out += u'}';
                ++i;
                continue;
            }
            Raise(GetCorlib().format, kBadComposite);
        }
        if (unit != u'{')
        {
            out += unit;
            continue;
        }
        if (i < length && units[i] == u'{')
        {
            out += u'{';
            ++i;
            continue;
        }
        int32_t index = 0;
        // Spaces are skipped only after the index, so "{ 0}" is refused like "{}".
        if (!ReadNumber(units, length, i, index))
        {
            Raise(GetCorlib().format, kBadComposite);
        }
        // ReadNumber takes no sign, so only the upper bound needs a test.
        if (index >= args->m_Length)
        {
            Raise(GetCorlib().format, kBadIndex);
        }
        SkipSpaces(units, length, i);
        int32_t alignment = 0;
        bool leftAligned = false;
        if (i < length && units[i] == u',')
        {
            ++i;
            SkipSpaces(units, length, i);
            if (i < length && units[i] == u'-')
            {
                leftAligned = true;
                ++i;
            }
            if (!ReadNumber(units, length, i, alignment))
            {
                Raise(GetCorlib().format, kBadComposite);
            }
            SkipSpaces(units, length, i);
        }
        std::string itemFormat;
        if (i < length && units[i] == u':')
        {
            ++i;
            while (i < length && units[i] != u'}')
            {
                // An opening brace is refused within an item's format, and the first closing brace
                // ends it; braces cannot be doubled there.
                if (units[i] == u'{')
                {
                    Raise(GetCorlib().format, kBadComposite);
                }
                // Formats are handled as narrow text. A unit outside ASCII becomes '?', which
                // ParseSpecifier refuses for numbers.
                itemFormat += static_cast<char>(units[i] < 0x80 ? units[i] : '?');
                ++i;
            }
        }
        // Catches both a string that ends inside an item and stray characters before the brace, as
        // in "{0 x}".
        if (i >= length || units[i] != u'}')
        {
            Raise(GetCorlib().format, kBadComposite);
        }
        ++i;
        const std::u16string text = ArgumentText(arguments[index], itemFormat);
        // The width is a minimum: longer text is not cut, and a null argument is padded like empty
        // text.
        const size_t width = static_cast<size_t>(alignment);
        if (!leftAligned && text.size() < width)
        {
            out.append(width - text.size(), u' ');
        }
        out += text;
        if (leftAligned && text.size() < width)
        {
            out.append(width - text.size(), u' ');
        }
    }
    return NewStringUtf16(out.data(), static_cast<int32_t>(out.size()));
}
} // namespace Managed
