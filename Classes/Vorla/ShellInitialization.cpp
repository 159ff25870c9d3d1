/*
 * Readies the process for failure logging and console output. Startup installs a terminate
 * handler, computes the version flags once and tells the caller whether console lines need the
 * platform log. When an exception later escapes, the handler turns it into a type name, a reason
 * and a call stack, logs them together and then hands over to the earlier handler.
 */
#include "Classes/Vorla/ShellInitialization.h"

#include "Platform/Application/AppKitInfo.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace
{
std::terminate_handler g_PreviousTerminateHandler = nullptr;

// Falls back to the raw name when demangling fails. The demangler allocates its result, so it is
// freed after the copy.
std::string ShellDemangle(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && demangled != nullptr ? demangled : name;
    std::free(demangled);
    return text;
}

std::string ShellCallStack()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols != nullptr && i < count; ++i)
    {
        text += symbols[i];
        text += '\n';
    }
    // The strings share one block with the array, so this single free releases them all.
    std::free(symbols);
    return text;
}

// Rethrows the current exception to look inside it: a std::runtime_error gives its own type and
// message, `throw 5` gives "int" with an empty reason. With no exception in flight the name stays
// "unknown".
[[noreturn]] void ShellTerminateHandler()
{
    std::string name = "unknown";
    std::string reason;
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            name = ShellDemangle(typeid(exception).name());
            reason = exception.what();
        }
        catch (...)
        {
            if (const std::type_info* type = abi::__cxa_current_exception_type())
            {
                name = ShellDemangle(type->name());
            }
        }
    }
    LogUncaughtException(name.c_str(), reason.c_str(), ShellCallStack().c_str());
    if (g_PreviousTerminateHandler != nullptr && g_PreviousTerminateHandler != &ShellTerminateHandler)
    {
        g_PreviousTerminateHandler();
    }
    // Keeps the noreturn promise if the earlier handler returns.
    std::abort();
}
} // namespace

const ShellOSVersionFlags& GetShellOSVersionFlags()
{
    static const ShellOSVersionFlags flags = []
    {
        const char* version = VorlaKit::GetCurrentDevice().systemVersion.c_str();
        ShellOSVersionFlags computed;
        computed.atLeast7_0 = VorlaKit::SystemVersionAtLeast(version, "7.0");
        computed.atLeast8_0 = VorlaKit::SystemVersionAtLeast(version, "8.0");
        computed.atLeast8_1 = VorlaKit::SystemVersionAtLeast(version, "8.1");
        computed.atLeast8_2 = VorlaKit::SystemVersionAtLeast(version, "8.2");
        return computed;
    }();
    return flags;
}

void InstallUncaughtExceptionHandler()
{
    std::terminate_handler previous = std::set_terminate(&ShellTerminateHandler);
    // On a repeated call set_terminate gives back this same handler; saving it would lose the
    // earlier one.
    if (previous != &ShellTerminateHandler)
    {
        g_PreviousTerminateHandler = previous;
    }
}

void LogUncaughtException(const char* name, const char* reason, const char* callStack)
{
    VorlaKit::PlatformLog("Uncaught exception: %s: %s\n%s", name, reason, callStack);
}

bool ShellStandardOutputNeedsLogRoute()
{
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // ftell answers -1 for a stream that cannot seek, such as a pipe.
    return std::ftell(stdout) < 0;
}

bool ShellLogRoute(int, const char* format, va_list args)
{
    VorlaKit::PlatformLogV(format, args);
    return false; // taken: not written to standard output as well
}

bool InitializeShell()
{
    InstallUncaughtExceptionHandler();
    GetShellOSVersionFlags();
    return ShellStandardOutputNeedsLogRoute();
}
