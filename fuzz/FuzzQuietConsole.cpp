// Linked into every fuzz target: refused inputs make reports by the thousand a second, and printing
// them would take most of a run. The console drops them; report listeners still receive each one,
// so a target's checks on reports are unchanged. The replay programs of the test suite leave the
// console as it is.
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdarg>

namespace
{
bool DropFuzzConsoleLine(int, const char*, va_list)
{
    return false;
}

const bool g_FuzzConsoleQuiet = []
{
    SetConsoleHook(&DropFuzzConsoleLine);
    return true;
}();
} // namespace
