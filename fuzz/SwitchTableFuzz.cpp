// The programs' command lines over arbitrary bytes, split at zero bytes into arguments (the first the
// program's name), each in an allocation of its own exact size so that a read past one is caught:
// the switch parser over a small table, the player's table and the data builder's. A line that is
// taken accounts for every argument once (a switch, one of its values, an operand, an engine switch
// passed over or the "--" that ends the switches); a refused one says why; --help is only answered
// when it was given.
#include "Classes/PlayerCommandLine.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/SwitchTable.h"
#include "tools/databuilder/BuildDataCommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
// The programs print their usage and refusals; the fuzzer's own reports must still reach stderr.
class SilencedOutput
{
public:
    SilencedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_Null = open("/dev/null", O_WRONLY);
        m_Out = dup(1);
        m_Err = dup(2);
        dup2(m_Null, 1);
        dup2(m_Null, 2);
    }

    ~SilencedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_Out, 1);
        dup2(m_Err, 2);
        close(m_Out);
        close(m_Err);
        close(m_Null);
    }

    SilencedOutput(const SilencedOutput&) = delete;
    SilencedOutput& operator=(const SilencedOutput&) = delete;

private:
    int m_Null = -1;
    int m_Out = -1;
    int m_Err = -1;
};

bool GivenHelp(const std::vector<const char*>& arguments)
{
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        if (std::strcmp(arguments[i], "--help") == 0 || std::strcmp(arguments[i], "-h") == 0)
        {
            return true;
        }
    }
    return false;
}

const std::vector<SwitchSpec> kRows = {
    {"--flag", nullptr, nullptr, "a flag"},
    {"--one", "N", "1", "one value"},
    {"--two", "N FILE", nullptr, "two values"},
};

const SwitchProgram kProgram{"fuzz", "A [B]", nullptr, 1, 2, &IsEngineCommandLineSwitch};

// What the line holds, read word by word the plain way: a taken line must be exactly this.
void CheckTable(const std::vector<const char*>& arguments)
{
    ParsedCommandLine parsed;
    std::string error;
    const SwitchParseResult result =
        ParseSwitches(kProgram, kRows, int(arguments.size()), arguments.data(), parsed, error);
    if (result == SwitchParseResult::kHelp && !GivenHelp(arguments))
    {
        std::abort();
    }
    if (result == SwitchParseResult::kError && error.empty())
    {
        std::abort();
    }
    if (result != SwitchParseResult::kRun)
    {
        return;
    }
    size_t nextSwitch = 0;
    size_t nextOperand = 0;
    bool ended = false;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const char* word = arguments[i];
        if (IsEngineCommandLineSwitch(word))
        {
            continue;
        }
        if (!ended && std::strcmp(word, "--") == 0)
        {
            ended = true;
            continue;
        }
        if (ended || word[0] != '-' || word[1] == '\0')
        {
            if (nextOperand == parsed.operands.size() || parsed.operands[nextOperand++] != word)
            {
                std::abort();
            }
            continue;
        }
        if (nextSwitch == parsed.switches.size())
        {
            std::abort();
        }
        const ParsedSwitch& given = parsed.switches[nextSwitch++];
        if (given.row >= kRows.size() || std::strcmp(kRows[given.row].name, word) != 0)
        {
            std::abort();
        }
        for (const char* value : given.values)
        {
            if (++i >= arguments.size() || arguments[i] != value)
            {
                std::abort();
            }
        }
    }
    if (nextSwitch != parsed.switches.size() || nextOperand != parsed.operands.size() ||
        parsed.operands.size() < kProgram.minOperands || parsed.operands.size() > kProgram.maxOperands)
    {
        std::abort();
    }
}

void CheckPrograms(const std::vector<const char*>& arguments)
{
    const int argc = int(arguments.size());
    const bool help = GivenHelp(arguments);
    PlayerOptions player;
    int status = -1;
    bool run = false;
    {
        SilencedOutput quiet;
        run = ParsePlayerCommandLine(argc, arguments.data(), player, status);
    }
    if ((!run && status != 0 && status != 2) || (!run && status == 0 && !help))
    {
        std::abort();
    }
    if (run && (player.bundle == nullptr || player.width < 1 || player.height < 1 || player.seed < 0))
    {
        std::abort();
    }
    BuildDataOptions builder;
    status = -1;
    {
        SilencedOutput quiet;
        run = ParseBuildDataCommandLine(argc, arguments.data(), builder, status);
    }
    if ((!run && status != 0 && status != 2) || (!run && status == 0 && !help) || (run && builder.operands.empty()))
    {
        std::abort();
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
    CheckTable(arguments);
    CheckPrograms(arguments);
    return 0;
}
