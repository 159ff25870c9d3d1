/*
 * Formats a printf-style reason into a 1024-byte buffer, cutting longer text short, and logs it
 * with a prefix.
 */
#include "Runtime/Shaders/ShaderWarnings.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdarg>
#include <cstdio>

void WarnUnsupportedShader(const char* format, ...)
{
    char reason[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    LogToConsole("WARNING: Shader %s", reason);
}
