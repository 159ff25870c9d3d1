#include "Runtime/Core/Utilities/CommandLine.h"

#include "Runtime/Core/Utilities/StringUtilities.h"

#include <atomic>

namespace
{
std::vector<EngineString>& Arguments()
{
    static std::vector<EngineString> arguments;
    return arguments;
}

std::atomic<bool> g_BatchMode{false};
std::atomic<bool> g_Automated{false};

bool MatchesSwitch(const EngineString& argument, const char* name)
{
    return argument.size() > 1 && argument[0] == '-' && StrICmp(argument.c_str() + 1, name) == 0;
}
} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<EngineString>& arguments = Arguments();
    arguments.clear();
    for (int i = 0; i < argc && argv != nullptr; ++i)
    {
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    g_BatchMode = HasCommandLineSwitch("batchmode");
    g_Automated = HasCommandLineSwitch("automated");
    // Looked up for compatibility; it changes nothing in the player.
    (void)HasCommandLineSwitch("runUnitTests");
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
        for (size_t j = i + 1; j < arguments.size() && !BeginsWith(arguments[j].c_str(), "-"); ++j)
        {
            values.push_back(arguments[j]);
        }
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

bool IsInteractiveSession()
{
    return !g_BatchMode && !g_Automated;
}
