// Every authored campaign level played by the real player on the game's data folder: started with
// --start-level, driven by its own solution script from the source tree, the run ends "result won";
// the same level with an empty script is not won within its time limit or 3,600 frames of play.
// Each level is a CTest entry of its own (DataBuilderTests.campaignNN) on one folder that a fixture
// entry builds; run alone, the test builds a folder for the process. Beside them, the game folder's
// mouse axes, which the game's pointer adds up in play.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Input/InputManager.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GameDataFolder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
const std::filesystem::path kSolutionFolder = std::filesystem::path(VORLA_LEVEL_SOURCES_DIR) / "Campaign/solutions";
// The window size the runs draw at, small to keep them cheap: the scripts' pointer lines are in
// design pixels of 1280 x 720, which the player scales to the window, and the game's pointer turns
// back into design pixels, so a solution plays alike at every size and a small one costs least.
constexpr const char* kSize = "320x180";
// One run of the player is stopped after this long.
constexpr int kRunTimeoutSeconds = 1500;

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
    double seconds = 0.0;
};

// One headless session of the player that ends once the level's result is decided (or at its frame
// count), from no saved progress.
PlayerRun PlayLevel(int level, const std::filesystem::path& script, const std::string& extra,
                    const std::filesystem::path& home)
{
    std::filesystem::remove_all(home);
    const auto start = std::chrono::steady_clock::now();
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on a chain of + from a literal.
    std::string arguments = "--headless --size ";
    arguments += kSize;
    arguments += " --start-level " + std::to_string(level);
    arguments += " --until-result --input-script '" + script.string() + "' " + extra;
    arguments += " '" + GameFolder().string() + "'";
    const CommandResult result = RunGamePlayer(arguments, home, kRunTimeoutSeconds);
    PlayerRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// That a level is not won without input is checked in the game's own tests (CampaignIdle), which
// play the same frames in-process at a fraction of a player run's cost.
TEST_P(CampaignPlayer, TheSolutionWinsTheLevel)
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
    // What the run cost, for the suite's time budget.
    std::printf("solution: %s (%.0f s)\n", won.gameLine.c_str(), won.seconds);
    std::filesystem::remove_all(scratch);
}

struct DeleteRead
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

// The game's pointer adds up the mouse axes while the cursor is locked in play: its data folder's
// axes count one unit per device pixel, where a new project's count a tenth; the others stay a new
// project's.
TEST(GameProjectSettings, TheMouseAxesCountDevicePixelsAndTheOtherAxesStayAsTheyWere)
{
    const auto storedAxes = [](const ProjectSettings& settings)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(BuildMainData(bytes, nullptr, nullptr, nullptr, settings));
        SerializedFilePtr file = OpenBytes(bytes);
        std::vector<std::pair<std::string, float>> axes;
        if (file == nullptr)
        {
            ADD_FAILURE() << "mainData does not open";
            return axes;
        }
        const int64_t id = MainDataLocalID(kInputManagerSlot);
        std::vector<uint8_t> stored;
        EXPECT_TRUE(file->ReadObjectBytes(id, stored));
        std::unique_ptr<Object, DeleteRead> input(CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject));
        ReadStored(*input, stored, file->GetTypeTreeOfObject(id), ReadKind::kTypeTreeChecked);
        for (const InputAxis& axis : static_cast<InputManager&>(*input).GetAxes())
        {
            axes.emplace_back(std::string(axis.m_Name.c_str()) + "/" + std::to_string(axis.type), axis.sensitivity);
        }
        return axes;
    };
    const auto newProject = storedAxes({});
    const auto game = storedAxes(&ApplyGameProjectSettings);
    ASSERT_EQ(game.size(), newProject.size());
    int mouseAxes = 0;
    for (size_t i = 0; i < game.size(); ++i)
    {
        SCOPED_TRACE(game[i].first);
        EXPECT_EQ(game[i].first, newProject[i].first);
        if (game[i].first == "Mouse X/1" || game[i].first == "Mouse Y/1")
        {
            ++mouseAxes;
            EXPECT_EQ(newProject[i].second, 0.1f);
            EXPECT_EQ(game[i].second, 1.0f);
        }
        else
        {
            EXPECT_EQ(game[i].second, newProject[i].second);
        }
    }
    EXPECT_EQ(mouseAxes, 2);
}

std::string LevelName(const testing::TestParamInfo<int>& info)
{
    return "Level" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignPlayer, testing::Range(1, 13), LevelName);
} // namespace
