// The engine's first start-up step over arbitrary command lines: the bytes split at zero bytes into
// arguments, each in an allocation of its own exact size so that a read past one is caught. Each of
// the engine's switches is set exactly when some argument is a hyphen and the switch's name, ASCII
// letters in any case; a switch's values are arguments that follow it and start with no hyphen.
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Player/PlayerInit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsSwitch(std::string_view argument, std::string_view name)
{
    if (argument.size() != name.size() + 1 || argument[0] != '-')
    {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i)
    {
        if (FoldAscii(argument[i + 1]) != FoldAscii(name[i]))
        {
            return false;
        }
    }
    return true;
}

bool AnyIsSwitch(const std::vector<const char*>& arguments, std::string_view name)
{
    for (const char* argument : arguments)
    {
        if (IsSwitch(argument, name))
        {
            return true;
        }
    }
    return false;
}

void CheckValues(const std::vector<const char*>& arguments, const char* name)
{
    for (const EngineString& value : GetCommandLineSwitchValues(name))
    {
        if (!value.empty() && value[0] == '-')
        {
            std::abort();
        }
        bool found = false;
        for (const char* argument : arguments)
        {
            found = found || std::string_view(argument) == std::string_view(value.c_str(), value.size());
        }
        if (!found)
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<const char*> arguments;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i < size && data[i] != 0)
        {
            continue;
        }
        const size_t length = i - start;
        storage.push_back(std::make_unique<char[]>(length + 1));
        if (length > 0)
        {
            std::memcpy(storage.back().get(), data + start, length);
        }
        storage.back()[length] = '\0';
        arguments.push_back(storage.back().get());
        start = i + 1;
    }

    PlayerEarlyStartup(int(arguments.size()), arguments.data());
    const bool batch = AnyIsSwitch(arguments, "batchmode");
    const bool automated = AnyIsSwitch(arguments, "automated");
    if (IsBatchMode() != batch || IsAutomatedRun() != automated ||
        IsRunUnitTests() != AnyIsSwitch(arguments, "runUnitTests") || IsInteractiveSession() != (!batch && !automated))
    {
        std::abort();
    }
    for (const char* argument : arguments)
    {
        const bool engine =
            IsSwitch(argument, "batchmode") || IsSwitch(argument, "automated") || IsSwitch(argument, "runUnitTests");
        if (IsEngineCommandLineSwitch(argument) != engine)
        {
            std::abort();
        }
    }
    CheckValues(arguments, "batchmode");
    CheckValues(arguments, "runUnitTests");
    // A switch named by the input itself: the first argument without its hyphen.
    if (arguments[0][0] == '-')
    {
        CheckValues(arguments, arguments[0] + 1);
    }
    CheckValues(arguments, "automated");
    // The engine keeps copies: they outlive the texts it was handed.
    storage.clear();
    if (HasCommandLineSwitch("batchmode") != batch || HasCommandLineSwitch("AUTOMATED") != automated)
    {
        std::abort();
    }
    return 0;
}
