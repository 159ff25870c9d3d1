/*
 * Keeps the process's arguments in one list and answers questions about switches by scanning it.
 * SetCommandLine replaces the list and then caches three switches in atomics, which the Is...
 * functions without parameters read without a scan. The list has no lock, so it must not be
 * replaced while another thread queries it.
 */
#include "Runtime/Core/Utilities/CommandLine.h"

#include "Runtime/Core/Utilities/StringUtilities.h"

#include <atomic>

namespace
{
// A function-local static is built on first use, so the list also works for callers that run
// during static initialization.
std::vector<EngineString>& Arguments()
{
    static std::vector<EngineString> arguments;
    return arguments;
}

std::atomic<bool> g_BatchMode{false};
std::atomic<bool> g_Automated{false};
std::atomic<bool> g_RunUnitTests{false};

constexpr const char* kBatchModeSwitch = "batchmode";
constexpr const char* kAutomatedSwitch = "automated";
constexpr const char* kRunUnitTestsSwitch = "runUnitTests";

bool MatchesSwitch(const char* argument, const char* name)
{
    // The tests run left to right, so an empty argument stops at the first one. A lone "-" never
    // matches, even for an empty name.
    return argument[0] == '-' && argument[1] != '\0' && StrICmp(argument + 1, name) == 0;
}

bool MatchesSwitch(const EngineString& argument, const char* name)
{
    return MatchesSwitch(argument.c_str(), name);
}
} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<EngineString>& arguments = Arguments();
    arguments.clear();
    for (int i = 0; i < argc && argv != nullptr; ++i)
    {
        // A null entry becomes an empty string, which keeps the later arguments at their
        // positions.
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    // These scan the list, so they must follow the loop that fills it.
    g_BatchMode = HasCommandLineSwitch(kBatchModeSwitch);
    g_Automated = HasCommandLineSwitch(kAutomatedSwitch);
    g_RunUnitTests = HasCommandLineSwitch(kRunUnitTestsSwitch);
}

bool HasCommandLineSwitch(const char* name)
{
    for (const EngineString& argument : Arguments())
    {
        if (MatchesSwitch(argument, name))
        {
            return true;
        }
    }
    return false;
}

bool IsEngineCommandLineSwitch(const char* argument)
{
    if (argument == nullptr)
    {
        return false;
    }
    for (const char* name : {kBatchModeSwitch, kAutomatedSwitch, kRunUnitTestsSwitch})
    {
        if (MatchesSwitch(argument, name))
        {
            return true;
        }
    }
    return false;
}

std::vector<EngineString> GetCommandLineSwitchValues(const char* name)
{
    std::vector<EngineString> values;
    const std::vector<EngineString>& arguments = Arguments();
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (!MatchesSwitch(arguments[i], name))
        {
            continue;
        }
        // For "-a x y -b z" the switch "a" yields x and y. A value such as "-5" also ends the run.
        for (size_t j = i + 1; j < arguments.size() && !BeginsWith(arguments[j].c_str(), "-"); ++j)
        {
            values.push_back(arguments[j]);
        }
        // Only the first occurrence counts, even when it has no values.
        break;
    }
    return values;
}

EngineString GetFirstCommandLineSwitchValue(const char* name)
{
    std::vector<EngineString> values = GetCommandLineSwitchValues(name);
    return values.empty() ? EngineString() : values.front();
}

bool IsBatchMode()
{
    return g_BatchMode;
}

bool IsAutomatedRun()
{
    return g_Automated;
}

bool IsRunUnitTests()
{
    return g_RunUnitTests;
}

bool IsInteractiveSession()
{
    return !g_BatchMode && !g_Automated;
}
