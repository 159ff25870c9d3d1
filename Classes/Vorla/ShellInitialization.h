#pragma once

#include <cstdarg>

// The shell's preparation of the process before the application loop starts.

// The system version compared once with the levels the shell's paths depend on (older levels are
// always taken as reached).
struct ShellOSVersionFlags
{
    bool atLeast7_0 = false;
    bool atLeast8_0 = false;
    bool atLeast8_1 = false;
    bool atLeast8_2 = false;
};

const ShellOSVersionFlags& GetShellOSVersionFlags();

// The uncaught-exception log: an exception that leaves the program is logged as
// "Uncaught exception: %s: %s\n%s" (its type, its reason, the call stack), then the handler that
// was installed before runs.
void InstallUncaughtExceptionHandler();
// The line for an exception, for the handler and tests.
void LogUncaughtException(const char* name, const char* reason, const char* callStack);

// Writes a newline to standard output; answers true when standard output is not a file (its
// position cannot be told), in which case the caller installs ShellLogRoute as the console route.
bool ShellStandardOutputNeedsLogRoute();
// Every engine console line formatted and written through the platform's log (and only there).
bool ShellLogRoute(int level, const char* format, va_list args);

// The shell's first work at the entry point: the uncaught-exception handler and the system version
// flags; answers whether the log route is needed.
bool InitializeShell();
