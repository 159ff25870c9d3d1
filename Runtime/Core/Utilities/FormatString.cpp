/*
 * Formats printf-style text through a fixed stack buffer, returning an empty string if vsnprintf
 * fails.
 */
#include "Runtime/Core/Utilities/FormatString.h"

#include <cstdio>

EngineString FormatStringVA(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
    {
        return EngineString();
    }
    // vsnprintf returns the length of the uncut text, so a result of 12000 is reduced to the 10239
    // characters really stored.
    size_t length =
        static_cast<size_t>(written) < kFormatStringMaxLength ? static_cast<size_t>(written) : kFormatStringMaxLength;
    return EngineString(buffer, length);
}

EngineString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = FormatStringVA(format, args);
    va_end(args);
    return result;
}
