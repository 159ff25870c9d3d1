/*
 * Formats printf-style arguments into a stack buffer and returns them as a TempString; a
 * formatting error gives an empty string.
 */
#include "Runtime/Core/Allocator/FormatToTempString.h"

#include <cstdarg>
#include <cstdio>

TempString FormatToTempString(const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
    {
        buffer[0] = '\0';
    }
    return TempString(buffer);
}
