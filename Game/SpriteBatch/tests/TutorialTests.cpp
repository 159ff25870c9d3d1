// The two lessons in the game's scene on the stepped clock: the steps' goals (holding, dragging),
// the level switches (the exit elevator, hidden critters, see-through coloured blocks), the boxes
// that do or do not end a step, the elevator bonus and the restart.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/Tutorial.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Game::GameState;
using Game::Level;
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::MKHUD;
using Game::MKIngame;
using Game::MKMain;
using Game::Tutorial;

constexpr int32_t kHoldKey = 115;
constexpr int32_t kPreviewKey = 113;

// Each test gets a fresh session object whose reset message and pause box the fixture supplies. A
// test calls Play first, adds objects to that level, and then lets frames run so that the lesson
// notices them.
class Lessons : public GameTesting::GameHarness
{
protected:
    // The fatal assertions matter here: when one fails in SetUp, the test body is skipped, so no
    // test works with a null tutorial or unmade lines. TearDown still runs, and it only resets
    // statics, so it copes with a half-finished setup.
    void SetUp() override
    {
        GameHarness::SetUp();
        // The lessons read the shell's loaded content: start from the main menu.
        for (int32_t i = 0; i < 1200 && MKMain::get_GameState() != GameState::MainMenu; ++i)
        {
            RunFrames(1);
        }
        ASSERT_EQ(MKMain::get_GameState(), GameState::MainMenu);
        // One frame beyond the state change gives the tutorial its chance to make the lines, which
        // the last assertion of this method relies on.
        RunFrames(1);
        m_Tutorial = Tutorial::Instance;
        ASSERT_NE(m_Tutorial, nullptr) << "the game's scene carries the tutorial";
        m_Ingame = reinterpret_cast<MKIngame*>(Managed::NewObject(Managed::ClassOf<MKIngame>()));
        m_Ingame->msgResetLevel = Game::Message::New();
        m_Ingame->msgResetLevel->Visible = false;
        m_Ingame->mboxPause = NewBox();
        MKMain::MKIngame = m_Ingame;
        ASSERT_NE(m_Tutorial->strTut1, nullptr) << "the lines are made once the main menu shows";
    }

    // Boxes, session, level, debugging switch and dragged object are statics that would outlive
    // the fixture and reach the next test. They are cleared before the base shuts its harness
    // down.
    void TearDown() override
    {
        MKHUD::set_CurrentMessageBox(nullptr);
        MKHUD::MessageBoxOpen = false;
        MKMain::MKIngame = nullptr;
        MKIngame::LevelCurrent = nullptr;
        Game::FluidManager::Debugging = false;
        (*MKIngame::get_lvlDragObject())[0] = nullptr;
        GameHarness::TearDown();
    }

    static Game::MessageBox* NewBox()
    {
        return reinterpret_cast<Game::MessageBox*>(Managed::NewObject(Managed::ClassOf<Game::MessageBox>()));
    }

    // Play must have run first, because the object goes into the list of the level that Play
    // stored in m_Level.
    LevelObject* Add(LevelObjectKind kind)
    {
        auto* object = reinterpret_cast<LevelObject*>(Managed::NewObject(Managed::ClassOf<LevelObject>()));
        LevelObject::Construct(object);
        object->Kind = kind;
        object->Visible = true;
        object->Enabled = true;
        object->IsSolidObject = true;
        m_Level->ListAllObjects->Add(object);
        return object;
    }

    // A level with the given name in play, with an exit elevator at y 400.
    void Play(const char* name)
    {
        m_Level = Level::New();
        m_Level->Name = Managed::NewString(name);
        m_Level->Ruleset = reinterpret_cast<Managed::Object*>(Game::Ruleset::New());
        auto* elevator = reinterpret_cast<Game::Elevator*>(Managed::NewObject(Managed::ClassOf<Game::Elevator>()));
        LevelObject::Construct(elevator);
        elevator->set_Position(VorlaEngine::Vector2(600.0f, 400.0f));
        elevator->Enabled = true;
        m_Level->Elevator1 = elevator;
        // The lessons are checked against the hold key and the dragged object the tests set; the
        // session's frame, which would let go of that object and judge the empty level failed, stands
        // still under its debugging switch.
        Game::FluidManager::Debugging = true;
        // The level becomes current only once its rule set and elevator are in place. The lesson
        // then meets it on the next frame a test runs.
        MKIngame::LevelCurrent = m_Level;
        MKMain::GameState = GameState::Ingame;
    }

    // Adding a half rounds to the nearest frame instead of cutting down: 0.4 seconds gives 24
    // frames and 0.5 seconds gives 30.
    void Seconds(double seconds) { RunFrames(int32_t(seconds * 60.0 + 0.5)); }

    // Runs until the current line rests after a step change.
    void UntilResting(int32_t& step, int32_t wanted)
    {
        // The step arrives as a reference, so the loop sees the tutorial's own counter change.
        // Both conditions are needed, since the counter can already show the new step while its
        // line is still sliding towards offset 0. The wait is limited to 1200 frames, or twenty
        // seconds.
        for (int32_t i = 0; i < 60 * 20 && !(step == wanted && m_Tutorial->vecXOffset.x == 0.0f); ++i)
        {
            RunFrames(1);
        }
        // A fatal assertion in a helper leaves only the helper, so the calling test carries on
        // with its next line.
        ASSERT_EQ(step, wanted);
        ASSERT_EQ(m_Tutorial->vecXOffset.x, 0.0f);
    }

    // Both key events are stamped with the current frame count. The extra frame at the end lets
    // the game see the release before the caller checks anything.
    void Hold(int32_t key, double seconds)
    {
        m_Input.KeyDown(FramesRun(), key);
        Seconds(seconds);
        m_Input.KeyUp(FramesRun(), key);
        RunFrames(1);
    }

    Tutorial* m_Tutorial = nullptr;
    MKIngame* m_Ingame = nullptr;
    Level* m_Level = nullptr;
};

TEST_F(Lessons, LessonOneNeedsAFullHoldAndASummedDragAndKeepsTheElevatorShutUntilItsThirdStep)
{
    Play(Tutorial::kLevel1);
    RunFrames(1);
    EXPECT_EQ(m_Tutorial->iTut1, 0);
    EXPECT_NE(Managed::ToUtf8((*m_Tutorial->strTut1)[1]).find("hold s or"), std::string::npos)
        << "the hold key's name is in the line";
    EXPECT_FALSE(m_Level->Elevator1->Enabled);
    UntilResting(m_Tutorial->iTut1, 1);

    // The critter is put in the first drag slot by hand, so moving it later counts as dragging
    // without any pointer input.
    Game::PhysObject* critter = Game::PhysObject::New();
    critter->set_Position(VorlaEngine::Vector2(100.0f, 300.0f));
    (*MKIngame::get_lvlDragObject())[0] = critter;
    Hold(kHoldKey, 0.4);
    EXPECT_FALSE(m_Tutorial->get_SwooshingOut()) << "the hold timer restarts on release";
    // The two holds together come to 0.9 seconds, yet the first left the step open. Thirty frames
    // in one piece finish it where 24 did not.
    Hold(kHoldKey, 0.5);
    EXPECT_TRUE(m_Tutorial->get_SwooshingOut());
    UntilResting(m_Tutorial->iTut1, 2);
    EXPECT_FALSE(m_Level->Elevator1->Enabled);

    float x = 100.0f;
    for (int32_t i = 0; i < 20; ++i)
    {
        x += 10.0f;
        critter->set_Position(VorlaEngine::Vector2(x, 300.0f));
        RunFrames(1);
    }
    EXPECT_FALSE(m_Tutorial->get_SwooshingOut()) << "200 pixels so far";
    // Twenty moves of 10 made 200 pixels, and seven moves of 8 back add 56, giving 256. The
    // critter ends at x 244, only 144 from its start, so a goal measured from start to end would
    // not tell the same story.
    for (int32_t i = 0; i < 7; ++i)
    {
        x -= 8.0f;
        critter->set_Position(VorlaEngine::Vector2(x, 300.0f));
        RunFrames(1);
    }
    EXPECT_TRUE(m_Tutorial->get_SwooshingOut()) << "256 pixels moved, back and forth";
    UntilResting(m_Tutorial->iTut1, 3);
    EXPECT_TRUE(m_Level->Elevator1->Enabled);
}

TEST_F(Lessons, LessonTwoHidesItsCrittersWaitsForANonPauseBoxAndGivesOneElevatorBonusPerRun)
{
    Play(Tutorial::kLevel2);
    LevelObject* colored = Add(LevelObjectKind::LevelColoredObject);
    LevelObject* critter = Add(LevelObjectKind::Critter);
    // The coloured block and the critter have to be in the list before this frame, in which the
    // lesson recolours the one and hides the other.
    RunFrames(1);
    EXPECT_EQ(colored->Color, MKHUD::cBlackA0);
    EXPECT_FALSE(critter->Visible);
    EXPECT_TRUE(Tutorial::DisallowPreview);
    UntilResting(m_Tutorial->iTut2, 1);

    MKHUD::set_CurrentMessageBox(m_Ingame->mboxPause);
    MKHUD::MessageBoxOpen = true;
    RunFrames(5);
    EXPECT_FALSE(m_Tutorial->get_SwooshingOut()) << "the pause box does not count";
    // MessageBoxOpen stays true from the pause box, so the only thing that changes here is which
    // box is current.
    MKHUD::set_CurrentMessageBox(NewBox());
    RunFrames(1);
    EXPECT_TRUE(m_Tutorial->get_SwooshingOut());
    EXPECT_FALSE(Tutorial::DisallowPreview);
    MKHUD::set_CurrentMessageBox(nullptr);
    MKHUD::MessageBoxOpen = false;
    // Moving on to the second step undoes the hiding of the critter and turns the coloured block
    // off, so that it no longer collides.
    UntilResting(m_Tutorial->iTut2, 2);
    EXPECT_TRUE(critter->Visible);
    EXPECT_FALSE(colored->Enabled);
    EXPECT_EQ(colored->CollisionRules, Game::CollisionRules::Intangible);
    EXPECT_FALSE(m_Level->Elevator1->Enabled);

    auto* rules = reinterpret_cast<Game::Ruleset*>(m_Level->Ruleset);
    // The count is compared with its value before the ride, so the check doesn't depend on where
    // it started.
    const int32_t saved = rules->get_Tracker_CrittersSaved();
    m_Input.Press(FramesRun(), kPreviewKey);
    RunFrames(2);
    // The elevator rises from 400 to 300 in ten moves of 10 pixels, one a frame. The count must
    // grow by one over the whole ride, not by one for each frame of movement.
    for (int32_t i = 0; i < 10; ++i)
    {
        m_Level->Elevator1->set_Position(VorlaEngine::Vector2(600.0f, 390.0f - float(i) * 10.0f));
        RunFrames(1);
    }
    EXPECT_EQ(rules->get_Tracker_CrittersSaved(), saved + 1);

    // While the reset message shows, the step is held at -1. Hiding it lets the next frame go back
    // to step 0, with the line left of its resting offset and sliding in again.
    m_Ingame->msgResetLevel->Visible = true;
    RunFrames(1);
    EXPECT_EQ(m_Tutorial->iTut2, -1);
    m_Ingame->msgResetLevel->Visible = false;
    RunFrames(1);
    EXPECT_EQ(m_Tutorial->iTut2, 0) << "the lesson starts again from its first line";
    EXPECT_LT(m_Tutorial->vecXOffset.x, 0.0f);
}
} // namespace
