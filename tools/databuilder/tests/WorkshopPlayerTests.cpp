// The desktop game service through the real player: the player has only the unavailable Vorla
// Workshop service, so a headless run of the authored game reaches its main menu with the manager
// off (600 frames: the logos take the first five seconds), its captions naming no outside service
// and no workshop file written.
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Runtime/Testing/SharedGameFolder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
TEST(WorkshopPlayer, TheGameReachesItsMenusWithTheServiceOffAndWritesNoWorkshopFile)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-workshop-player-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    if (!TestGameFolder::LinkSharedData(bundle / "Data"))
    {
        const CommandResult built = RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (bundle / "Data").string() + "'");
        ASSERT_EQ(built.status, 0) << built.output;
    }

    const std::filesystem::path home = bundle / "home";
    std::filesystem::create_directories(home);
    const CommandResult run = RunGamePlayer("--frames 600 --headless --size 128x72 '" + bundle.string() + "'", home);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("MKMain: game state MainMenu"), std::string::npos) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find(Game::WorkshopNames::kStartFailed), std::string::npos);
    EXPECT_EQ(run.output.find("SteamMgr: merging the workshop levels"), std::string::npos);
    EXPECT_EQ(run.output.find("Steam "), std::string::npos) << "no text names the outside service";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle))
    {
        EXPECT_NE(entry.path().filename(), "Subscribed") << entry.path();
    }
    std::filesystem::remove_all(bundle);
}
} // namespace
