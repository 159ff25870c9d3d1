// The data builder's switches, one row each: the parser and the usage text are made from this table.
#include "tools/databuilder/BuildDataCommandLine.h"

#include "Runtime/Core/Utilities/SwitchTable.h"

#include <string_view>

namespace
{
using Row = SwitchRow<BuildDataOptions>;
using Values = const char* const*;

// One writer a run: a second mode switch is refused.
bool ChooseMode(BuildDataOptions& options, BuildDataMode mode, const char* name, std::string& error)
{
    // Giving the same mode switch twice is accepted. With --web-stream and then --net-sample, the
    // text is "--net-sample cannot be given with --web-stream", the later switch named first.
    if (options.modeSwitch != nullptr && options.mode != mode)
    {
        error = std::string(name) + " cannot be given with " + options.modeSwitch;
        return false;
    }
    options.mode = mode;
    options.modeSwitch = name;
    return true;
}

// Makes the row of a switch that takes no value and picks a mode. The name and mode are pasted
// into the lambda as constants, so it needs no capture. GROUP is a heading on the first row of a
// group and nullptr on the rows that follow it.
#define VORLA_MODE_ROW(NAME, MODE, HELP, GROUP)                                                                        \
    Row                                                                                                                \
    {                                                                                                                  \
        {NAME, nullptr, nullptr, HELP, GROUP}, [](BuildDataOptions& o, Values, std::string& e)                         \
        {                                                                                                              \
            return ChooseMode(o, BuildDataMode::MODE, NAME, e);                                                        \
        }                                                                                                              \
    }

// The table is built on the first call and shared afterwards. A row's handler stores its switch
// and returns false with the error text set to refuse it. Handlers read v[0] only in rows that
// name a value. Checks between switches don't belong here, because a handler can't know what comes
// later on the line; MisplacedSwitch makes them.
const std::vector<Row>& BuildDataSwitches()
{
    static const std::vector<Row> rows = {
        {{"--game", nullptr, nullptr, "write the game's data folder in place of the sample scene's", "Data folders"},
         [](BuildDataOptions& o, Values, std::string&)
         {
             o.game = true;
             return true;
         }},
        {{"--levels", "FOLDER", "the source tree's Data/Levels", "the level sources --game reads"},
         [](BuildDataOptions& o, Values v, std::string&)
         {
             // Keeps the pointer and not a copy, so the argument strings have to outlive the
             // options; the same goes for --path.
             o.levels = v[0];
             return true;
         }},
        {{"--verbose", nullptr, nullptr, "list what was skipped and why"},
         [](BuildDataOptions& o, Values, std::string&)
         {
             o.verbose = true;
             return true;
         }},
        {{"--quiet", nullptr, nullptr, "print nothing on success (the default)"},
         [](BuildDataOptions& o, Values, std::string&)
         {
             o.verbose = false;
             return true;
         }},
        VORLA_MODE_ROW("--gi-sample", kGISample, "write the real-time GI sample's data folder", "Samples"),
        VORLA_MODE_ROW("--lit-sample", kLitSample, "write the light pre-pass sample's data folder", nullptr),
        {{"--path", "NAME", "prepass", "the lit sample camera's rendering path: prepass, forward or vertex"},
         [](BuildDataOptions& o, Values v, std::string& e)
         {
             // Stored before the word is checked, so litPath may hold a refused word after a
             // failed parse.
             o.litPath = v[0];
             const std::string_view name(v[0]);
             if (name == "prepass" || name == "forward" || name == "vertex")
             {
                 return true;
             }
             e = "--path needs prepass, forward or vertex";
             return false;
         }},
        VORLA_MODE_ROW("--terrain-sample", kTerrainSample, "write the terrain sample's data folder", nullptr),
        VORLA_MODE_ROW("--net-sample", kNetSample, "write the network sample's data folder", nullptr),
        VORLA_MODE_ROW("--nav-sample", kNavSample, "write the navigation sample's data folder", nullptr),
        VORLA_MODE_ROW("--particle-systems", kParticleSystems, "write a file of two particle systems", nullptr),
        VORLA_MODE_ROW("--legacy-particles", kLegacyParticles, "write a file of three legacy emitters", nullptr),
        VORLA_MODE_ROW("--light-probes", kLightProbes, "write a light-probe asset file", nullptr),
        VORLA_MODE_ROW("--video-clip", kVideoClip,
                       "write a clip file of a moving gradient (64 x 32, 30 frames, 30 fps)", nullptr),
        VORLA_MODE_ROW("--asset-bundle", kAssetBundle, "write the sample asset bundle", "Containers"),
        VORLA_MODE_ROW("--web-stream", kWebStream, "pack files into a streamed container", nullptr),
        {{"--raw", nullptr, nullptr, "store the container uncompressed"},
         [](BuildDataOptions& o, Values, std::string&)
         {
             o.raw = true;
             return true;
         }},
        {{"--no-type-trees", nullptr, nullptr, "leave the type trees out of the asset bundle"},
         [](BuildDataOptions& o, Values, std::string&)
         {
             o.typeTrees = false;
             return true;
         }},
    };
    return rows;
}

#undef VORLA_MODE_ROW

// The operand count is left open here because it depends on the mode, which is known once all
// switches are read; kOperandRules settles it. The forms in the text are written by hand and have
// to be kept in step with the rows above and those rules.
const SwitchProgram kBuildData{"vorla-build-data",
                               "OPERAND...",
                               "Writes data the player and the tests read. The forms:\n"
                               "  vorla-build-data [--game [--levels FOLDER]] [--verbose] FOLDER\n"
                               "  vorla-build-data --gi-sample FOLDER\n"
                               "  vorla-build-data --lit-sample [--path prepass|forward|vertex] FOLDER\n"
                               "  vorla-build-data --terrain-sample FOLDER\n"
                               "  vorla-build-data --net-sample FOLDER\n"
                               "  vorla-build-data --nav-sample FOLDER\n"
                               "  vorla-build-data --particle-systems|--legacy-particles|--light-probes FILE\n"
                               "  vorla-build-data --video-clip FILE [WIDTH HEIGHT FRAMES FPS]\n"
                               "  vorla-build-data --asset-bundle [--raw] [--no-type-trees] CONTAINER\n"
                               "  vorla-build-data --web-stream [--raw] CONTAINER FILE...",
                               0,
                               kAnyOperands,
                               nullptr,
                               "A data folder's FOLDER is the \"Data\" folder the player finds under its BUNDLE."};

// How many operands a mode takes, both bounds included, and how error messages name them.
struct OperandRule
{
    BuildDataMode mode;
    size_t minimum;
    size_t maximum;
    const char* names;
};

// One row for each BuildDataMode. A mode without a row would have its operands accepted unchecked,
// so a new mode needs one here. The video clip's range of 1 to 5 is wider than what it accepts:
// the parser also refuses 2, 3 and 4.
const OperandRule kOperandRules[] = {
    {BuildDataMode::kDataFolder, 1, 1, "FOLDER"},
    {BuildDataMode::kGISample, 1, 1, "FOLDER"},
    {BuildDataMode::kLitSample, 1, 1, "FOLDER"},
    {BuildDataMode::kTerrainSample, 1, 1, "FOLDER"},
    {BuildDataMode::kNetSample, 1, 1, "FOLDER"},
    {BuildDataMode::kNavSample, 1, 1, "FOLDER"},
    {BuildDataMode::kParticleSystems, 1, 1, "FILE"},
    {BuildDataMode::kLegacyParticles, 1, 1, "FILE"},
    {BuildDataMode::kLightProbes, 1, 1, "FILE"},
    {BuildDataMode::kAssetBundle, 1, 1, "CONTAINER"},
    {BuildDataMode::kWebStream, 2, kAnyOperands, "CONTAINER FILE..."},
    {BuildDataMode::kVideoClip, 1, 5, "FILE [WIDTH HEIGHT FRAMES FPS]"},
};

// The switches that belong to one form only, or an empty text when they fit the mode.
std::string MisplacedSwitch(const BuildDataOptions& options)
{
    // Runs on the finished options, so the order of switches doesn't matter: "--raw
    // --asset-bundle" and "--asset-bundle --raw" both pass. The first conflict found is the one
    // reported.
    const bool container = options.mode == BuildDataMode::kAssetBundle || options.mode == BuildDataMode::kWebStream;
    const bool folder = options.mode == BuildDataMode::kDataFolder;
    if (options.raw && !container)
    {
        return "--raw needs --asset-bundle or --web-stream";
    }
    // Narrower than --raw: a web stream packs given files and has no type trees to leave out.
    if (!options.typeTrees && options.mode != BuildDataMode::kAssetBundle)
    {
        return "--no-type-trees needs --asset-bundle";
    }
    if (options.game && !folder)
    {
        // modeSwitch is set here, because ChooseMode, which moves the mode away from the data
        // folder, records the switch with it.
        return std::string("--game cannot be given with ") + options.modeSwitch;
    }
    // Tested after --game, so --levels together with --game in a sample mode is reported as the
    // --game conflict.
    if (options.levels != nullptr && !options.game)
    {
        return "--levels needs --game";
    }
    if (options.litPath != nullptr && options.mode != BuildDataMode::kLitSample)
    {
        return "--path needs --lit-sample";
    }
    return {};
}
} // namespace

// Works in three stages: the switch table fills the options and operands, MisplacedSwitch checks
// the switches against the mode, and the mode's rule checks the operand count. Each stage can end
// the run, and the first problem is the one reported. The options may be partly filled when it
// returns false.
bool ParseBuildDataCommandLine(int argc, const char* const* argv, BuildDataOptions& options, int& exitStatus)
{
    const SwitchParseResult result =
        ApplySwitches(kBuildData, BuildDataSwitches(), argc, argv, options, options.operands);
    if (result != SwitchParseResult::kRun)
    {
        exitStatus = result == SwitchParseResult::kHelp ? 0 : 2;
        return false;
    }
    // Set ahead for the failing returns below, and cleared once every check has passed.
    exitStatus = 2;
    if (const std::string misplaced = MisplacedSwitch(options); !misplaced.empty())
    {
        ReportSwitchError(kBuildData, misplaced);
        return false;
    }
    for (const OperandRule& rule : kOperandRules)
    {
        if (rule.mode != options.mode)
        {
            continue;
        }
        const size_t count = options.operands.size();
        // The clip's size, frame count and rate come as the four together.
        const bool clipCount = rule.mode != BuildDataMode::kVideoClip || count == 1 || count == 5;
        // Too many operands, or a video clip with 2 to 4 of them. A clip with none falls through
        // to the missing-operand message.
        if (count > rule.maximum || (!clipCount && count > 1 && count < 5))
        {
            // Picks the first operand that doesn't fit. A data folder given A and B has a maximum
            // of 1, so index 1 names B. A video clip given FILE 64 32 is within its maximum of 5,
            // so index 1 names 64, where the incomplete group starts.
            const size_t stray = count > rule.maximum ? rule.maximum : 1;
            ReportSwitchError(kBuildData, std::string("stray argument \"") + options.operands[stray] + "\" (" +
                                              (options.modeSwitch != nullptr ? options.modeSwitch : "a data folder") +
                                              " takes " + rule.names + ")");
            return false;
        }
        // A web stream needs its container and at least one file, so a lone CONTAINER ends here
        // with the message "missing CONTAINER FILE... after --web-stream".
        if (count < rule.minimum)
        {
            ReportSwitchError(
                kBuildData,
                std::string("missing ") + rule.names +
                    (options.modeSwitch != nullptr ? std::string(" after ") + options.modeSwitch : std::string()));
            return false;
        }
    }
    exitStatus = 0;
    return true;
}
