/*
 * Turns managed decimal text into fixed-size integers and reports bad input as managed exceptions.
 * RegisterNumberParsing attaches Parse to the runtime's Int16 class, and a call then passes
 * through Int16Parse and ParseInt16 into one shared template. The class returned by GetCorlib has
 * to exist by the time registration runs.
 */
#include "Platform/Managed/NumberParsing.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <limits>
#include <string_view>

namespace Managed
{
namespace
{
constexpr const char* kNotANumber = "Input string was not in a correct format.";

[[noreturn]] void RaiseOverflow(const char* message)
{
    // Looked up by name at the moment of raising. Without such a class the format exception class
    // stands in, so the failure still surfaces as an exception.
    Class* overflow = FindClassInAnyImage("System", "OverflowException");
    Raise(overflow != nullptr ? overflow : GetCorlib().format, message);
}

// Accumulates in 64 bits and stops as soon as the value leaves the range, so no length overflows.
template <class T>
T ParseSignedDecimal(const String* text, const char* overflowMessage)
{
    if (text == nullptr)
    {
        RaiseArgumentNull("s");
    }
    std::u16string_view units = StringView(text);
    while (!units.empty() && IsStringWhiteSpace(units.front()))
    {
        units.remove_prefix(1);
    }
    while (!units.empty() && IsStringWhiteSpace(units.back()))
    {
        units.remove_suffix(1);
    }
    // The sign is read after trimming, so a space between sign and digits is a format error, and
    // so is a sign alone.
    bool negative = false;
    if (!units.empty() && (units.front() == u'-' || units.front() == u'+'))
    {
        negative = units.front() == u'-';
        units.remove_prefix(1);
    }
    if (units.empty())
    {
        Raise(GetCorlib().format, kNotANumber);
    }
    // The limit is a magnitude and is one larger below zero: for int16_t, -32768 accumulates 32768
    // and passes, while +32768 exceeds 32767. T must be narrower than 64 bits for the negated
    // minimum to fit.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<T>::min())
                                   : static_cast<int64_t>(std::numeric_limits<T>::max());
    int64_t value = 0;
    bool overflow = false;
    for (char16_t unit : units)
    {
        if (unit < u'0' || unit > u'9')
        {
            Raise(GetCorlib().format, kNotANumber);
        }
        if (!overflow)
        {
            value = value * 10 + (unit - u'0');
            overflow = value > limit;
        }
    }
    // A later non-digit is a format error even after an overflowing prefix, as the runtime reports.
    if (overflow)
    {
        RaiseOverflow(overflowMessage);
    }
    return static_cast<T>(negative ? -value : value);
}
} // namespace

int16_t ParseInt16(const String* text)
{
    return ParseSignedDecimal<int16_t>(text, "Value was either too large or too small for an Int16.");
}

namespace Internal
{
namespace
{
int16_t Int16Parse(String* text)
{
    return ParseInt16(text);
}
} // namespace

void RegisterNumberParsing()
{
    AddMethod<&Int16Parse>(GetCorlib().int16, "Parse", kMethodPublic, false);
}
} // namespace Internal
} // namespace Managed
