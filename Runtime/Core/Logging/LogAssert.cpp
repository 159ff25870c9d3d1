// Placeholder console writer; the full reporting pipeline replaces it.
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdarg>
#include <cstdio>

void ReportMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t, int32_t)
{
    if (errorNumber != 0)
    {
        printf("%s\n \n(Error: %i Filename: %s Line: %i)\n\n", message, errorNumber, file, line);
    }
    else
    {
        printf("%s\n \n(Filename: %s Line: %i)\n\n", message, file, line);
    }
    fflush(stdout);
}

void LogToConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}
