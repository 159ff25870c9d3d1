// The game's side of the player's scripted sessions: the summary line from the level in play, and
// starting a campaign level by its number.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/ScriptedSession.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Game;

// The session reads and writes static game state, so it is reset on both sides of each test:
// before, for a known start, and after, so that no level stays in play for other tests.
class ScriptedSessionTest : public testing::Test
{
protected:
    void SetUp() override { ResetGameStatics(); }

    void TearDown() override { ResetGameStatics(); }

    // Puts a level into play by filling the statics directly, without activating it. Each call
    // overwrites every value the summary depends on, so cases can follow one another without a
    // reset between them.
    static Level* InPlay(const char* name, int32_t saved, bool departed, int32_t critters, int32_t dead)
    {
        Level* level = Level::New();
        level->Name = Managed::NewString(name);
        Ruleset* rules = Ruleset::New();
        rules->crittersSaved = saved;
        rules->Tracker_ElevatorDeparted = departed;
        level->Ruleset = rules;
        MKIngame::LevelCurrent = level;
        MKIngame::OriginalCritterCount = critters;
        MKIngame::TotalDeadCritters = dead;
        MKMain::GameState = GameState::Ingame;
        return level;
    }
};

TEST_F(ScriptedSessionTest, SummaryLineTellsHowTheLevelStands)
{
    // After the reset no level is in play, and the line still has all its fields: level 0, an
    // empty name and zero counts. The frame count is simply the argument.
    EXPECT_EQ(ScriptedSession::SummaryLine(7),
              "game: state Setup, level 0 \"\", saved 0, lost 0, result playing, frames 7");

    struct Case
    {
        const char* name;
        int32_t saved;
        bool departed;
        int32_t critters;
        int32_t dead;
        const char* line;
    };

    // A win needs both a departed elevator and a saved critter: two saved with the elevator gone
    // is won, none saved with it gone is still playing. Failure comes when all are dead, as with 3
    // of 3; 1 of 3 plays on. The level number is found from the name, and a name outside the
    // campaign gives 0. Double quotes in a name turn into single ones and the line break into a
    // space, so the summary stays one line.
    const Case cases[] = {
        {"First Flicks", 0, false, 3, 0,
         "game: state Ingame, level 1 \"First Flicks\", saved 0, lost 0, result playing, frames 60"},
        {"Short Fuse", 2, true, 2, 0,
         "game: state Ingame, level 7 \"Short Fuse\", saved 2, lost 0, result won, frames 60"},
        // The elevator leaving empty is no win.
        {"Hot Feet", 0, true, 3, 1,
         "game: state Ingame, level 6 \"Hot Feet\", saved 0, lost 1, result playing, frames 60"},
        {"Robot Rumble", 0, false, 3, 3,
         "game: state Ingame, level 12 \"Robot Rumble\", saved 0, lost 3, result failed, frames 60"},
        {"My \"own\"\nlevel", 1, false, 2, 1,
         "game: state Ingame, level 0 \"My 'own' level\", saved 1, lost 1, result playing, frames 60"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InPlay(c.name, c.saved, c.departed, c.critters, c.dead);
        EXPECT_EQ(ScriptedSession::SummaryLine(60), c.line);
    }
}

// The conditions for a start are supplied one after another, and the answer must stay Pending
// until the last is there. Pending means that the same call may succeed later; Refused means that
// the number itself cannot be played.
TEST_F(ScriptedSessionTest, StartsACampaignLevelThroughTheLevelSwitchOnceStartUpIsDone)
{
    std::string message;
    // Levels count from 1, so 0 is refused even before anything is loaded.
    EXPECT_EQ(ScriptedSession::StartCampaignLevel(0, message), ScriptedSession::StartResult::Refused);
    EXPECT_NE(message.find("from 1"), std::string::npos) << message;

    MKMain::LoadState = LoadState::InitialLoad;
    EXPECT_EQ(ScriptedSession::StartCampaignLevel(2, message), ScriptedSession::StartResult::Pending);
    // Loading is done now, but Transition::Instance is still null, so the wait has a different
    // cause than in the call before.
    MKMain::LoadState = LoadState::Ready;
    EXPECT_EQ(ScriptedSession::StartCampaignLevel(2, message), ScriptedSession::StartResult::Pending)
        << "no level switch yet";
    Transition::Instance = Transition::New();
    // Cleared explicitly, so that the missing list is the only condition left unmet.
    MKMainMenu::SPCampaignShadowList = nullptr;
    EXPECT_EQ(ScriptedSession::StartCampaignLevel(2, message), ScriptedSession::StartResult::Pending)
        << "no campaign list yet";

    auto* list = Managed::NewList<Managed::String*>();
    for (const char* name : {"FirstFlicks", "MindTheSpikes", "SpringStep"})
    {
        list->Add(Managed::NewString(name));
    }
    // The list gives the level names and their number, while the menu below gets the same three
    // rows because a start also moves its selection. Both must have the same length for level and
    // row to agree.
    MKMainMenu::SPCampaignShadowList = list;
    MKMainMenu* menu = MKMainMenu::New();
    menu->SPCampaignMenu = MenuSystem::New(8);
    for (int32_t i = 0; i < 3; ++i)
    {
        menu->SPCampaignMenu->MenuEntryList->Add(MenuEntry(Managed::NewString("level")));
    }
    MKMain::MKMainMenu = menu;
    // A successful start sets this to 0, so beginning at 2 makes it visible whether the refused
    // start below touched it.
    MKMainMenu::menuLastActive = 2;
    EXPECT_EQ(ScriptedSession::StartCampaignLevel(4, message), ScriptedSession::StartResult::Refused);
    EXPECT_EQ(message, "the campaign has 3 levels");
    EXPECT_EQ(MKMainMenu::menuLastActive, 2) << "a refused start changes nothing";
    EXPECT_FALSE(Transition::IsTransitioning);

    EXPECT_EQ(ScriptedSession::StartCampaignLevel(2, message), ScriptedSession::StartResult::Started);
    EXPECT_EQ(MKMainMenu::menuLastActive, 0);
    // Level 2 is row 1 counted from zero, which is also its index in the name list: FirstFlicks,
    // then MindTheSpikes.
    EXPECT_EQ(menu->SPCampaignMenu->get_CurrentSelection(), 1) << "the level's end reads the row it came from";
    // The switch has taken the cover and asked for the level in the campaign's folder of the bundle.
    EXPECT_TRUE(Transition::IsTransitioning);
    // Ends the test here if no level was requested, before the name is converted below.
    ASSERT_NE(Transition::Instance->RequestedName, nullptr);
    EXPECT_EQ(Managed::ToUtf8(Transition::Instance->RequestedName), "MindTheSpikes");
    EXPECT_EQ(Managed::ToUtf8(Transition::Instance->RequestedPath), StorageNames::kCampaignPrefix);
    EXPECT_TRUE(Transition::Instance->RequestedResourcePath);
    // Level 1 exists and everything is loaded, so the running transition is the only reason left
    // to wait.
    EXPECT_EQ(ScriptedSession::StartCampaignLevel(1, message), ScriptedSession::StartResult::Pending)
        << "one switch at a time";
}
} // namespace
