// Every authored campaign level played by the real player on the game's data folder: started with
// --start-level, driven by its own solution script from the source tree, the run ends "result won";
// the same level with an empty script is not won within its time limit or 3,600 frames of play.
// Each level is a CTest entry of its own (DataBuilderTests.campaignNN) on one folder that a fixture
// entry builds; run alone, the test builds a folder for the process.
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path kSolutionFolder = std::filesystem::path(VORLA_LEVEL_SOURCES_DIR) / "Campaign/solutions";
// --start-level has the level in play from this frame on; an idle level is decided within this many
// frames of play.
constexpr int kLevelInPlayFrame = 190;
constexpr int kIdleFrames = 3600;
// The window size the runs draw at. The scripts' pointer lines are in design pixels of 1280 x 720,
// which the player scales to the window.
constexpr const char* kSize = "1280x720";

// The folder the fixture entry built, else one built for this process.
const std::filesystem::path& GameFolder()
{
    static const std::filesystem::path folder = []
    {
        if (const char* built = std::getenv("VORLA_CAMPAIGN_GAME_FOLDER"))
        {
            return std::filesystem::path(built);
        }
        const std::filesystem::path own =
            std::filesystem::temp_directory_path() / ("vorla-campaign-game-" + std::to_string(::getpid()));
        std::filesystem::remove_all(own);
        const CommandResult made = RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (own / "Data").string() + "'");
        EXPECT_EQ(made.status, 0) << made.output;
        return own;
    }();
    return folder;
}

struct PlayerRun
{
    int status = -1;
    std::string gameLine;
    bool sanitizerReport = false;
    std::string tail;
};

// One headless session of the player that ends once the level's result is decided (or at its frame
// count), from no saved progress.
PlayerRun PlayLevel(int level, const std::filesystem::path& script, const std::string& extra,
                    const std::filesystem::path& home)
{
    std::filesystem::remove_all(home);
    const char* saved = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(saved != nullptr ? saved : "") + (saved != nullptr ? ":" : "");
    const CommandResult result = RunTool(
        "VORLA_PLAYER",
        std::string("--headless --size ") + kSize + " --start-level " + std::to_string(level) +
            " --until-result --input-script '" + script.string() + "' " + extra + " '" + GameFolder().string() + "'",
        {{"XDG_DATA_HOME", home.string()}, {"ASAN_OPTIONS", options + "detect_leaks=0"}}, 3600);
    PlayerRun run;
    run.status = result.status;
    const size_t at = result.output.rfind("\ngame: ");
    if (at != std::string::npos)
    {
        run.gameLine = result.output.substr(at + 1, result.output.find('\n', at + 1) - at - 1);
    }
    run.sanitizerReport = result.output.find("AddressSanitizer") != std::string::npos ||
                          result.output.find("runtime error:") != std::string::npos;
    run.tail = result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
    std::filesystem::remove_all(home);
    return run;
}

class CampaignPlayer : public testing::TestWithParam<int>
{
};

TEST_P(CampaignPlayer, TheSolutionWinsTheLevelAndNoInputDoesNot)
{
    const int level = GetParam();
    char name[16];
    std::snprintf(name, sizeof(name), "%02d.txt", level);
    const std::filesystem::path solution = kSolutionFolder / name;
    ASSERT_TRUE(std::filesystem::is_regular_file(solution)) << solution;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        ("vorla-campaign-" + std::to_string(level) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string number = " level " + std::to_string(level) + " \"";

    const PlayerRun won = PlayLevel(level, solution, "", scratch / "home");
    EXPECT_EQ(won.status, 0) << won.tail;
    EXPECT_FALSE(won.sanitizerReport) << won.tail;
    EXPECT_NE(won.gameLine.find(number), std::string::npos) << won.gameLine;
    EXPECT_NE(won.gameLine.find(", result won,"), std::string::npos) << won.gameLine << "\n" << won.tail;

    const std::filesystem::path empty = scratch / "empty.txt";
    std::ofstream(empty) << "# no input\n";
    const PlayerRun idle =
        PlayLevel(level, empty, "--frames " + std::to_string(kLevelInPlayFrame + kIdleFrames), scratch / "home");
    EXPECT_EQ(idle.status, 0) << idle.tail;
    EXPECT_FALSE(idle.sanitizerReport) << idle.tail;
    EXPECT_NE(idle.gameLine.find(number), std::string::npos) << idle.gameLine;
    EXPECT_EQ(idle.gameLine.find(", result won,"), std::string::npos) << idle.gameLine;
    std::filesystem::remove_all(scratch);
}

std::string LevelName(const testing::TestParamInfo<int>& info)
{
    return "Level" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignPlayer, testing::Range(1, 13), LevelName);
} // namespace
