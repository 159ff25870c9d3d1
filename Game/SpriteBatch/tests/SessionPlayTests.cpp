// One authored level played as a player plays it: read through the level reader, put into play by
// the session's activation, three critters flicked with the scripted pointer, and the level's end through its Next
// button.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/tests/SessionFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Runtime/Core/Math/Random.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace SessionTesting;

// Counts the departures the class-wide elevator event reports.
struct Departures : Managed::Object
{
    int32_t Calls;

    void OnElevator(Game::Elevator*) { ++Calls; }
};

Managed::Class* const s_Departures =
    Managed::ClassBuilder<Departures>("Assembly-SessionPlayTest.dll", "SessionPlayTest", "Departures")
        .Field<&Departures::Calls>("Calls")
        .Method<&Departures::OnElevator>("OnElevator")
        .Register();

std::string ReadLevelText(const char* name)
{
    std::ifstream in(std::filesystem::path(VORLA_LEVEL_DATA_DIR) / "Test" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayedLevel : public SessionFrame
{
protected:
    void SetUp() override
    {
        SessionFrame::SetUp();
        SetUpPlay();
    }

    void SetUpPlay()
    {
        MKMain::isFocused = true;
        Game::GameEvents::Reset();
        departures = reinterpret_cast<Departures*>(Managed::NewObject(s_Departures));
        Game::GameEvents::add_ElevatorHandler(reinterpret_cast<Game::ElevatorEventHandler*>(Managed::NewDelegate(
            Managed::ClassOf<Game::ElevatorEventHandler>(), departures, s_Departures->methods[0])));
        SetUpCampaign();
    }

    void TearDown() override
    {
        Game::GameEvents::Reset();
        Game::Campaign::Instance = nullptr;
        Game::MKMainMenu::SPCampaignCostList = nullptr;
        MKMain::isFocused = false;
        SessionFrame::TearDown();
    }

    // The first campaign level of four per stage, with the second one open at no cost.
    void SetUpCampaign()
    {
        auto* menu = Game::MKMainMenu::New();
        menu->SPCampaignMenu = Game::MenuSystem::New(8);
        MKMain::MKMainMenu = menu;
        campaign = reinterpret_cast<Game::Campaign*>(Managed::NewObject(Managed::ClassOf<Game::Campaign>()));
        campaign->LevelsPerStage = 4;
        Game::Campaign::Instance = campaign;
        MKMain::PlayerInfo->PlayerBestResults = Managed::NewList<int32_t>();
        Game::MKMainMenu::SPCampaignCostList = Managed::NewList<int32_t>();
        for (int32_t i = 0; i < 8; ++i)
        {
            menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("level")));
            Game::MKMainMenu::SPCampaignCostList->Add(0);
            MKMain::PlayerInfo->PlayerBestResults->Add(0);
        }
    }

    // Through the session's own activation, as the shell's level switch enters a level.
    void PutIntoPlay(Game::Level* played)
    {
        level = played;
        MKIngame::LevelCurrent = played;
        MKIngame::Activate();
        target = played->TargetPlayer1;
        ASSERT_NE(target, nullptr);
        ASSERT_NE(Rules(), nullptr);
        ASSERT_NE(Rules()->spEndMessage, nullptr);
    }

    Game::Level* ReadFirstFlicks()
    {
        const std::string text = ReadLevelText("FirstFlicks.xml");
        EXPECT_FALSE(text.empty());
        return MKMain::DeserializeFromText<Game::Level>(Managed::NewString(text.c_str()));
    }

    std::vector<Game::Critter*> Critters() const
    {
        std::vector<Game::Critter*> found;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            LevelObject* obj = (*level->ListAllObjects)[k];
            if (obj->Kind == LevelObjectKind::Critter)
            {
                found.push_back(static_cast<Game::Critter*>(obj));
            }
        }
        return found;
    }

    Departures* departures = nullptr;
    Game::Campaign* campaign = nullptr;
};

// The record of one played run: the session's hash after every frame, and the frame the level was
// decided in.
struct PlayRecord
{
    std::vector<uint64_t> hashes;
    int32_t decidedAt = -1;
};

class PlayedFirstFlicks : public PlayedLevel
{
protected:
    // Holds Right until the target's centre is over the critter, then lets go.
    void MoveTargetOver(const Game::Critter* critter)
    {
        m_Input.KeyDown(FramesRun(), kKeyRight);
        for (int32_t guard = 0; guard < 300; ++guard)
        {
            Step();
            if (target->get_Position().x >= critter->get_Position().x - 2.0f)
            {
                break;
            }
        }
        m_Input.KeyUp(FramesRun(), kKeyRight);
        Step();
        Step();
    }

    // A pull that throws the critter at 45 degrees to land `distance` units to the right: the arrow
    // is 80 units of pull at the full 1100 units a second.
    static Vector2 PullFor(float distance)
    {
        const float speed = std::sqrt(900.0f * distance);
        const float pull = 80.0f * speed / 1100.0f / std::sqrt(2.0f);
        return Vector2(-pull, pull);
    }

    void Flick(Vector2 pull)
    {
        const int32_t release = ScriptPull(pull);
        while (FramesRun() <= release)
        {
            Step();
        }
    }

    void Step()
    {
        RunSessionFrame();
        run.hashes.push_back(MKIngame::SessionStateHash());
        if (run.decidedAt < 0 && MKIngame::get_EndLevelCheck())
        {
            run.decidedAt = int32_t(run.hashes.size());
        }
    }

    PlayRecord PlayOnce()
    {
        run = PlayRecord();
        PutIntoPlay(ReadFirstFlicks());
        std::vector<Game::Critter*> critters = Critters();
        EXPECT_EQ(critters.size(), 3u);
        Step();
        EXPECT_EQ(MKIngame::lvlHighlightObject[0], critters[0]) << "the target starts over the first critter";
        const float elevatorX = level->Elevator1->get_Position().x;
        Flick(PullFor(elevatorX - critters[0]->get_Position().x));
        MoveTargetOver(critters[1]);
        Flick(PullFor(elevatorX - critters[1]->get_Position().x));
        MoveTargetOver(critters[2]);
        // A short hop onto the strip of spikes just ahead.
        Flick(PullFor(660.0f - critters[2]->get_Position().x));
        for (int32_t guard = 0; guard < 900 && !Rules()->spEndMessage->Visible; ++guard)
        {
            Step();
        }
        Step();
        return run;
    }

    void ClickNext()
    {
        Game::MenuButton* next = session->btnNext;
        const Vector2 at(next->Position.x + 10.0f, next->Position.y + 10.0f);
        const int32_t start = FramesRun();
        m_Input.PointerTo(start, at.x, at.y).KeyDown(start + 1, kMouse0).KeyUp(start + 2, kMouse0);
        for (int32_t k = 0; k < 4; ++k)
        {
            Step();
        }
    }

    PlayRecord run;
};

TEST_F(PlayedFirstFlicks, TwoCrittersReachTheElevatorOneTheSpikesAndNextEndsTheLevel)
{
    PlayOnce();
    EXPECT_EQ(Rules()->get_Tracker_CrittersSaved(), 2);
    EXPECT_EQ(MKIngame::TotalDeadCritters, 1);
    EXPECT_EQ(departures->Calls, 1) << "the elevator lifted off once";
    EXPECT_TRUE(Rules()->Tracker_ElevatorDeparted);
    EXPECT_TRUE(Rules()->spEndMessage->Visible);
    EXPECT_TRUE(session->msgVictoryNext->Visible) << "the next level is open";
    EXPECT_TRUE(session->btnNext->get_Visible());
    EXPECT_FALSE(MKIngame::get_EndLevelCheck());

    ClickNext();
    EXPECT_TRUE(MKIngame::get_EndLevelCheck());
    EXPECT_FALSE(session->btnNext->get_Visible());
    const Vector2 at = target->get_Position();
    m_Input.KeyDown(FramesRun(), kKeyLeft).KeyDown(FramesRun(), kKeyRestart);
    Frames(30);
    EXPECT_EQ(target->get_Position(), at) << "no further input acts";
    EXPECT_FALSE(session->msgResetLevel->Visible);
}

TEST_F(PlayedFirstFlicks, TheSameRunTwiceGivesTheSameFrames)
{
    PlayOnce();
    ClickNext();
    const PlayRecord firstWithClick = run;
    ASSERT_GT(firstWithClick.decidedAt, 0);

    GameHarness::ResetGameStatics();
    GetGlobalRandomGenerator().SetSeed(m_Settings.seed);
    BuildSession();
    SetUpPlay();
    PlayOnce();
    ClickNext();
    EXPECT_EQ(run.decidedAt, firstWithClick.decidedAt);
    ASSERT_EQ(run.hashes.size(), firstWithClick.hashes.size());
    for (size_t k = 0; k < run.hashes.size(); ++k)
    {
        ASSERT_EQ(run.hashes[k], firstWithClick.hashes[k]) << "frame " << k;
    }
}
} // namespace

namespace
{
using namespace SessionTesting;

// The handlers on the session's flick event: one per critter made and not yet unsubscribed.
int32_t FlickSubscribers()
{
    auto* handler = reinterpret_cast<Managed::Delegate*>(MKIngame::FlickHandler);
    if (handler == nullptr)
    {
        return 0;
    }
    return handler->m_Invocations != nullptr ? Managed::GetArrayLength(handler->m_Invocations) : 1;
}

using RestartedLevel = PlayedFirstFlicks;

// Each restart reads the level again and puts a new copy into play; the copy it replaces, and a copy
// read but not played, must leave the flick event, or every restart adds the level's critters to it.
TEST_F(RestartedLevel, KeepsOneFlickHandlerPerCritterInPlayOverManyRestarts)
{
    for (const bool weekly : {false, true})
    {
        SCOPED_TRACE(weekly ? "the level of the week, played from its own record" : "a campaign level");
        Game::MKMainMenu::IsLevelOfTheWeek = weekly;
        Game::MKMainMenu::LevelOfTheWeek = weekly ? ReadFirstFlicks() : nullptr;
        PutIntoPlay(weekly ? Game::MKMainMenu::LevelOfTheWeek->Clone() : ReadFirstFlicks());
        Game::MKHUD* hud = Game::MKHUD::New();
        const int32_t inPlay = FlickSubscribers();
        for (int32_t restart = 0; restart < 6; ++restart)
        {
            Game::Level* before = MKIngame::LevelCurrent;
            m_Input.KeyDown(FramesRun(), kKeyRestart);
            Frames(30);
            m_Input.KeyUp(FramesRun(), kKeyRestart);
            Frames(2);
            // The full restart bar's rebuild, as the HUD runs it once the reloaded level is ready.
            hud->RebuildRestartedLevel(Game::GameState::Ingame);
            ASSERT_NE(MKIngame::LevelCurrent, before) << "restart " << restart << " put a new copy into play";
            level = MKIngame::LevelCurrent;
            ASSERT_EQ(Critters().size(), 3u);
            EXPECT_EQ(FlickSubscribers(), inPlay) << "after restart " << restart;
        }
    }
    Game::MKMainMenu::IsLevelOfTheWeek = false;
    Game::MKMainMenu::LevelOfTheWeek = nullptr;
}
} // namespace
