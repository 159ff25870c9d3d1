/*
 * Formats printf-style text into an engine string, either replacing or extending what it holds.
 * Both public functions pass their arguments to AppendFormattedV, which tries a stack buffer first
 * and formats again on the heap when the text is longer.
 */
#include "Runtime/GameCode/GameCodeText.h"

#include <cstdio>
#include <vector>

namespace
{
void AppendFormattedV(EngineString& out, const char* format, va_list arguments)
{
    char buffer[1024];
    va_list copy;
    va_copy(copy, arguments);
    // Formatting uses up a va_list, so this pass takes the copy and leaves the original for the
    // second pass.
    const int length = vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
    {
        return;
    }
    // The length excludes the terminator: 1023 characters fit, 1024 do not.
    if (static_cast<size_t>(length) < sizeof(buffer))
    {
        out.append(buffer, static_cast<size_t>(length));
        return;
    }
    // Long names are kept whole rather than cut.
    std::vector<char> large(static_cast<size_t>(length) + 1);
    vsnprintf(large.data(), large.size(), format, arguments);
    out.append(large.data(), static_cast<size_t>(length));
}
} // namespace

void FormatInto(EngineString& out, const char* format, ...)
{
    out.clear();
    va_list arguments;
    va_start(arguments, format);
    AppendFormattedV(out, format, arguments);
    va_end(arguments);
}

void AppendFormatted(EngineString& out, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    AppendFormattedV(out, format, arguments);
    va_end(arguments);
}
