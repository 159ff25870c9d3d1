// The play session's frame on a level put into play by hand: its gates, the hand-over to the next
// level, the shake and initial offsets, the highlight, the desktop aim and flick, the keyboard target,
// and the level's end, failure and restart.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/Tutorial.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Game/SpriteBatch/tests/SessionFixture.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <functional>

namespace
{
using namespace SessionTesting;
using Game::Critter;
using Game::Elevator;

// Each case raises one gate, holds a movement key through three frames, then lowers the gate.
// Timer, body and target must all be unchanged, which covers simulation and input with one check.
TEST_F(SessionFrame, AMessageBoxOrAPendingRestartFreezesTheLevel)
{
    struct Case
    {
        const char* what;
        bool box;
        bool reset;
    };

    const Case cases[] = {{"message box", true, false}, {"restart notice", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PhysObject* body = Place<PhysObject>(Rect(100, 100, 32, 32));
        body->Velocity = Vector2(60, 0);
        const Vector2 before = body->get_Position();
        const Vector2 targetBefore = target->get_Position();
        const float timer = level->InternalTimer;
        Game::MKHUD::MessageBoxOpen = c.box;
        // Both flags are written in every case, so the gate not under test is down and a freeze
        // can be put down to the one that is up.
        session->msgResetLevel->Visible = c.reset;
        // Input is scripted by frame index. FramesRun() is the index of the frame about to run, so
        // the key is down from the first of the three frames and the target would move if the gate
        // let input through.
        m_Input.KeyDown(FramesRun(), kKeyLeft);
        Frames(3);
        EXPECT_EQ(level->InternalTimer, timer) << "no timer grows";
        EXPECT_EQ(body->get_Position(), before) << "no object moves";
        EXPECT_EQ(target->get_Position(), targetBefore) << "no input is read";
        m_Input.KeyUp(FramesRun(), kKeyLeft);
        Game::MKHUD::MessageBoxOpen = false;
        session->msgResetLevel->Visible = false;
        // One open frame moves the same body and timer. Without it, a body that could never move
        // would also pass the checks above.
        Frames(1);
        EXPECT_GT(level->InternalTimer, timer);
        EXPECT_NE(body->get_Position(), before);
    }
}

// Scheduling a level only raises the ready flag; the swap happens in the session frame once the
// wait has grown past its limit.
TEST_F(SessionFrame, TheHandOverWaitsPastThreeQuartersOfASecondAndTakesTheOldLevelDown)
{
    Game::Level* old = level;
    Game::StorageHandler::ScheduleLoadLevel(Managed::NewString("Next"), Game::LoadLevelType::Custom, false);
    ASSERT_TRUE(Game::StorageHandler::get_ReadyToRetrieveLevel());
    // 0.25 and its sums are exact in binary, so three frames make exactly 0.75 with no rounding.
    // The wait must therefore be strictly longer than 0.75 s, and the fourth frame, at 1.0 s,
    // makes the swap.
    Frames(3, 0.25);
    EXPECT_EQ(MKIngame::LevelCurrent, old) << "at exactly 0.75 s nothing happens";
    EXPECT_EQ(MKIngame::LevelJunked, nullptr);
    // Emptied just before the swap frame, so the later comparison can only fail on text that this
    // one frame wrote.
    Game::MKHUD::strDebugText = Game::MKHUD::strEmpty;
    const std::string log = CaptureReports([&] { Frames(1, 0.25); });
    EXPECT_NE(MKIngame::LevelCurrent, old);
    EXPECT_NE(MKIngame::LevelCurrent, nullptr);
    // Its debug line goes to the log; on the HUD it would flash over the new level's first frame.
    EXPECT_NE(log.find(Game::SessionTexts::kDebugHandOver), std::string::npos) << log;
    EXPECT_TRUE(Managed::StringEquals(Game::MKHUD::strDebugText, Game::MKHUD::strEmpty))
        << Managed::ToUtf8(Game::MKHUD::strDebugText);
    EXPECT_EQ(MKIngame::LevelJunked, old) << "the old level left the class-wide events first";
    // The wait is back at 0, so the next hand-over waits its full time again instead of starting
    // with the time left from this one.
    EXPECT_EQ(session->LevelTransitionWait, 0.0f);
    EXPECT_FALSE(MKIngame::SwitchToNextLevel);
}

// The setter caps the limit at 16, and the frame then lowers it by 6 a second. 16 / 6 is about
// 2.67 s, or 160 frames at 60 a second; one frame of slack allows for rounding in the repeated
// subtraction.
TEST_F(SessionFrame, AShakeOfTwentyRunsAsSixteenAndEndsAtZero)
{
    MKIngame::set_ShakeLimit(20.0f);
    EXPECT_EQ(MKIngame::get_ShakeLimit(), 16.0f);
    int32_t frames = 0;
    // The cap of 1000 frames ends the loop if the limit never falls, so a broken decay fails the
    // duration check instead of hanging the run.
    while (MKIngame::get_ShakeLimit() > 0.0f && frames < 1000)
    {
        RunSessionFrame();
        ++frames;
        // The offset is bounded by the whole part of the limit left after the frame. With 15.9
        // left the whole part is 15, and each axis must lie between -15 and 16.
        const float limit = float(int32_t(MKIngame::get_ShakeLimit()));
        // On the frame that brings the limit to 0 the range is not checked; the exact zero checks
        // after the loop cover it.
        if (MKIngame::get_ShakeLimit() > 0.0f)
        {
            EXPECT_GE(MKIngame::ShakeOffset.x, -limit);
            EXPECT_LE(MKIngame::ShakeOffset.x, limit + 1.0f);
            EXPECT_GE(MKIngame::ShakeOffset.y, -limit);
            EXPECT_LE(MKIngame::ShakeOffset.y, limit + 1.0f);
        }
    }
    EXPECT_NEAR(frames / 60.0, 16.0 / 6.0, 1.0 / 60.0 + 1e-6);
    EXPECT_EQ(MKIngame::ShakeOffset.x, 0.0f);
    EXPECT_EQ(MKIngame::ShakeOffset.y, 0.0f);
}

// The clearing depends on InitOffset alone: 0 leaves the amounts as they are, while -1 zeroes them
// in one frame. One amount is positive and one negative, so a clearing that looked at the sign
// would be noticed.
TEST_F(SessionFrame, InitialOffsetsAreClearedWhileInitOffsetIsMinusOne)
{
    LevelObject* a = Place<Game::LevelSolidObject>(Rect(0, 600, 64, 64));
    LevelObject* b = Place<Game::LevelSolidObject>(Rect(64, 600, 64, 64));
    a->InitOffsetAmount = 12.0f;
    b->InitOffsetAmount = -3.0f;
    MKIngame::InitOffset = 0;
    Frames(1);
    EXPECT_EQ(a->InitOffsetAmount, 12.0f);
    MKIngame::InitOffset = -1;
    Frames(1);
    EXPECT_EQ(a->InitOffsetAmount, 0.0f);
    EXPECT_EQ(b->InitOffsetAmount, 0.0f);
}

TEST_F(SessionFrame, AnObjectAppendedDuringTheObjectPassRunsInTheSameFrame)
{
    // The zapper makes its upward beam's zone on its first update; the zone, appended behind every
    // other object, sets off the drum in the beam in that same pass.
    auto* zapper = Place<Game::Zapper>(Rect(100, 484, 32, 32));
    zapper->Enabled = true;
    // The drum spans x 96 to 136 and y 300 to 340, above the zapper at x 100 to 132 and y 484, so
    // the upward beam runs through it. Its gravity is turned off to keep it there.
    auto* drum = Place<Game::Oildrum>(Rect(96, 300, 40, 40));
    drum->Gravity = 0.0f;
    Frames(1);
    ASSERT_NE(zapper->Child, nullptr);
    bool drumLeft = true;
    // The list is searched for the drum's pointer; a single match turns the flag false for good.
    // Count() is read on each turn because the pass both added the zone and removed the drum.
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        drumLeft = drumLeft && (*level->ListAllObjects)[k] != drum;
    }
    EXPECT_TRUE(drumLeft) << "the drum was set off and taken out in the first frame";
}

// Once the level is decided, move, hold and restart keys are all held together for 30 frames and
// none may have an effect. The body sits centred on (640, 360), where the other tests pick it up
// with the hold key.
TEST_F(SessionFrame, ADecidedLevelTakesNoInput)
{
    PhysObject* body = Floating(Rect(624, 344, 32, 32));
    Frames(1);
    // Set after one ordinary frame, so the body has already been offered for highlighting and
    // holding when input is cut off.
    MKIngame::set_EndLevelCheck(true);
    const Vector2 at = target->get_Position();
    const int32_t start = FramesRun();
    m_Input.KeyDown(start, kKeyLeft).KeyDown(start, kKeyHold).KeyDown(start, kKeyRestart);
    Frames(30);
    EXPECT_EQ(target->get_Position(), at);
    EXPECT_EQ((*MKIngame::get_lvlDragObject())[0], nullptr);
    EXPECT_FALSE(body->IsBeingDragged);
    EXPECT_FALSE(session->msgResetLevel->Visible);
    // The timer itself must stay at 0, not just the notice stay hidden; otherwise held time would
    // be stored up unseen.
    EXPECT_EQ(session->RestartTimer, 0.0f);
}

// Every case puts its object on the same rectangle under the target, so only the object's kind and
// flags decide the result. The floating body is the positive case that shows the place itself is
// in reach.
TEST_F(SessionFrame, OnlyALiveFreeFlickableBodyIsHighlighted)
{
    struct Case
    {
        const char* what;
        std::function<LevelObject*(SessionFrame&)> make;
        bool highlighted;
    };

    const Case cases[] = {
        {"a floating body", [](SessionFrame& f) { return f.Floating(Rect(624, 344, 32, 32)); }, true},
        {"a dead critter",
         [](SessionFrame& f)
         {
             auto* critter = f.Place<Critter>(Rect(624, 344, 32, 32));
             critter->Dead = true;
             // Without gravity the object stays under the target during the frame, so a missing
             // highlight comes from the flag and not from the object having fallen away.
             critter->Gravity = 0.0f;
             return critter;
         },
         false},
        {"an unflickable body",
         [](SessionFrame& f)
         {
             PhysObject* body = f.Floating(Rect(624, 344, 32, 32));
             body->IsNotFlickable = true;
             return body;
         },
         false},
        {"a captured body",
         [](SessionFrame& f)
         {
             PhysObject* body = f.Floating(Rect(624, 344, 32, 32));
             body->Captured = true;
             return body;
         },
         false},
        {"a boss robot",
         [](SessionFrame& f)
         {
             auto* boss = f.Place<Game::BossBot>(Rect(624, 344, 32, 32));
             boss->Gravity = 0.0f;
             return boss;
         },
         false},
        {"a solid block", [](SessionFrame& f) { return f.Wall(Rect(624, 344, 32, 32)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The level is emptied for each case, since an object left from the case before would lie
        // on the same spot and could take the highlight.
        ClearLevel();
        LevelObject* obj = c.make(*this);
        Frames(1);
        EXPECT_EQ(MKIngame::lvlHighlightObject[0], c.highlighted ? obj : nullptr);
    }
}

// Death has to release both references within one frame: the drag slot and the highlight slot. The
// assertion after two frames makes sure the critter really was held before it died.
TEST_F(SessionFrame, ADraggedCritterThatDiesIsDroppedAndUnhighlighted)
{
    auto* critter = Place<Critter>(Rect(624, 344, 32, 32));
    critter->Gravity = 0.0f;
    m_Input.KeyDown(FramesRun(), kKeyHold);
    Frames(2);
    ASSERT_EQ((*MKIngame::get_lvlDragObject())[0], critter);
    critter->Dead = true;
    Frames(1);
    EXPECT_EQ((*MKIngame::get_lvlDragObject())[0], nullptr);
    EXPECT_EQ(MKIngame::lvlHighlightObject[0], nullptr);
}

// The scale does not grow in proportion to the option: from 4 at scale 1, halving to 2 gives 0.75,
// while doubling to 8 gives 4. It is read again in the frame, so a changed option works at once.
TEST_F(SessionFrame, TheSensitivityOptionScalesTheAimOnTheDesktop)
{
    const std::pair<float, float> cases[] = {{4.0f, 1.0f}, {2.0f, 0.75f}, {8.0f, 4.0f}, {1.0f, 0.5f}};
    for (const auto& [option, scale] : cases)
    {
        SCOPED_TRACE(option);
        MKMain::PlayerOptions->MouseSensitivity = option;
        Frames(1);
        EXPECT_EQ(session->readSensitivity, scale);
    }
}

// Each case highlights a body, pulls the pointer, looks at the arrow just before release, then
// runs the release frame alone and checks what the flick left behind.
TEST_F(SessionFrame, AFlickThrowsTheHighlightedBodyWithTheMeanAim)
{
    struct Case
    {
        const char* what;
        Vector2 pull;
        float speed;
        bool effect;
    };

    // The full arrow is 80 units of aim; the pull is the opposite of the throw.
    const Case cases[] = {
        {"a full arrow", Vector2(-60, 60), 1100.0f, true},
        {"half an arrow", Vector2(-40, 0), 550.0f, true},
        {"an aim of 0.03 of the arrow or less", Vector2(0, 2.4f), 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearLevel();
        PhysObject* body = Floating(Rect(624, 344, 32, 32));
        // The body starts with a velocity of its own, so the last case shows that a release
        // without a real aim still stops it: the flick replaces the velocity and does not add to
        // it.
        body->Velocity = Vector2(5, 5);
        // Set by hand to show that a flick also ends a drag.
        body->IsBeingDragged = true;
        // Leftover emitters from the case before would make the effect check pass or fail wrongly,
        // so the count has to start at 0.
        MKMain::ParticleManager->ParticleEmitterList->Clear();
        Frames(1);
        ASSERT_EQ(MKIngame::lvlHighlightObject[0], body);
        const int32_t release = ScriptPull(c.pull);
        // ScriptPull returns the index of the release frame, and the loop stops just short of it.
        // The arrow is thus still in its aiming state for the checks below, and line by line the
        // next single frame is the release.
        while (FramesRun() < release)
        {
            RunSessionFrame();
        }
        if (c.speed > 0.0f)
        {
            EXPECT_GT(MKIngame::fArrowScale[0], 0.0f) << "the arrow shows while aiming";
        }
        else
        {
            EXPECT_EQ(MKIngame::fArrowScale[0], 0.0f);
            EXPECT_EQ(target->Rotation, 0.0f);
        }
        RunSessionFrame();
        // Speed is the share of the full arrow times 1100. The pull (-60, 60) is about 84.9 long
        // and is cut to the full 80, giving 1100; (-40, 0) gives 40 / 80 = 0.5, so 550; 2.4 / 80 =
        // 0.03 still counts as no aim and gives 0.
        EXPECT_NEAR(body->Velocity.magnitude(), c.speed, 0.5f);
        if (c.speed > 0.0f)
        {
            // Both components are negated, so the pull (-60, 60) must throw along (60, -60). The
            // angle has no meaning at zero speed, which is why this sits behind the speed check.
            EXPECT_NEAR(std::atan2(body->Velocity.y, body->Velocity.x), std::atan2(-c.pull.y, -c.pull.x), 1e-3f);
        }
        EXPECT_FALSE(body->IsBeingDragged);
        EXPECT_EQ(PhysObject::GhostObject, body) << "the trail starts";
        // The trail starts even for the zero-speed release; only the particle effect tells a real
        // throw from an empty one.
        EXPECT_EQ(MKMain::ParticleManager->ParticleEmitterList->Count() > 0, c.effect);
        EXPECT_EQ(MKIngame::fArrowScale[0], 0.0f);
        // The collected aims are emptied on release, because samples kept from this pull would
        // bend the mean of the next one.
        EXPECT_EQ(session->TargetAimList[0]->Count(), 0);
        Frames(2);
    }
}

// The only other body lies at (100, 100), far from the target. The loop includes the release
// frame, and the aim list and arrow must be reset even though there was nothing to throw.
TEST_F(SessionFrame, ReleasingWithNothingHighlightedMovesNothing)
{
    PhysObject* aside = Floating(Rect(100, 100, 32, 32));
    const int32_t release = ScriptPull(Vector2(-60, 60));
    while (FramesRun() <= release)
    {
        RunSessionFrame();
    }
    EXPECT_EQ(aside->Velocity, Vector2(0, 0));
    EXPECT_EQ(PhysObject::GhostObject, nullptr);
    EXPECT_EQ(session->TargetAimList[0]->Count(), 0);
    EXPECT_EQ(MKIngame::fArrowScale[0], 0.0f);
}

// The highlight trusts IsPhysical, but flicking and holding need a real PhysObject. This block
// carries the flag without being one, so it is highlighted and must then be passed over by both,
// one after the other.
TEST_F(SessionFrame, AnObjectMarkedPhysicalThatIsNoBodyIsNeitherFlickedNorHeld)
{
    LevelObject* block = Place<Game::LevelSolidObject>(Rect(624, 344, 32, 32));
    block->IsPhysical = true;
    block->IsSolidObject = false;
    block->CollisionRules = Game::CollisionRules::Intangible;
    Frames(1);
    ASSERT_EQ(MKIngame::lvlHighlightObject[0], block) << "the highlight reads the flag alone";
    const int32_t release = ScriptPull(Vector2(-60, 60));
    while (FramesRun() <= release)
    {
        RunSessionFrame();
    }
    EXPECT_EQ(PhysObject::GhostObject, nullptr);
    m_Input.KeyDown(FramesRun(), kKeyHold);
    Frames(2);
    EXPECT_EQ((*MKIngame::get_lvlDragObject())[0], nullptr);
}

// The pointer jumps by (-40, -30), which is 50 pixels, and with the precision key held only 3 of
// them may reach the virtual pointer in that frame.
TEST_F(SessionFrame, ThePrecisionKeyCapsTheVirtualPointerAtThreePixelsAFrame)
{
    const int32_t start = FramesRun();
    m_Input.PointerTo(start, 640, 360).KeyDown(start + 1, kMouse0).KeyDown(start + 1, kKeyPrecision);
    m_Input.PointerTo(start + 2, 600, 330);
    // These two frames place the pointer and press both keys, so the jump falls alone in the third
    // frame and the measured step holds nothing else.
    Frames(2);
    const Vector2 before = session->simMouseVec;
    Frames(1);
    EXPECT_NEAR((session->simMouseVec - before).magnitude(), 3.0f, 1e-4f);
    EXPECT_NEAR(session->deltaMouseVec.magnitude(), 3.0f, 1e-4f);
}

// The raw pointer goes 540 units left, but x stops at 640 - 144 = 496. On y it moves 20 units and
// arrives in full at 380.
TEST_F(SessionFrame, AVirtualPointerPushedFarLeftStopsAtItsRangeWhileYStaysFree)
{
    const int32_t start = FramesRun();
    m_Input.PointerTo(start, 640, 360).KeyDown(start + 1, kMouse0).PointerTo(start + 2, 100, 380);
    Frames(3);
    EXPECT_EQ(session->simMouseVec.x, 640.0f - 144.0f) << "the range is 144 units at sensitivity 1";
    EXPECT_EQ(session->simMouseVec.y, 380.0f);
}

// This repeats the full-arrow pull that throws a body at full speed on the desktop; with IsOnPC
// off the release frame must leave the body at rest and start no trail.
TEST_F(SessionFrame, WithoutTheDesktopFlagTheSamePointerFlicksNothing)
{
    MKMain::IsOnPC = false;
    PhysObject* body = Floating(Rect(624, 344, 32, 32));
    const int32_t release = ScriptPull(Vector2(-60, 60));
    while (FramesRun() <= release)
    {
        RunSessionFrame();
    }
    EXPECT_EQ(body->Velocity, Vector2(0, 0));
    EXPECT_EQ(PhysObject::GhostObject, nullptr);
}

// On the desktop the pointer moved with its button up moves the target along its row; while the
// button is held the same motion aims instead and leaves the target where it is.
TEST_F(SessionFrame, ThePointerMovedWithTheButtonUpMovesTheTargetAndHeldItAims)
{
    MKIngame::UseMouseToMove = true;
    // The pointer is first settled at a known place, so the move to 700 is read as a step of 60 to
    // the right and not as a jump from wherever it was before.
    m_Input.PointerTo(FramesRun(), 640, 360);
    Frames(2);
    const Vector2 start = target->get_Position();
    m_Input.PointerTo(FramesRun(), 700, 360);
    Frames(1);
    EXPECT_GT(target->get_Position().x, start.x) << "the pointer went right";
    EXPECT_EQ(target->get_Position().y, start.y);

    const Vector2 moved = target->get_Position();
    // The button goes down one frame before the pointer moves, so the whole motion to x 600
    // happens while it is held.
    m_Input.KeyDown(FramesRun(), kMouse0);
    Frames(1);
    m_Input.PointerTo(FramesRun(), 600, 360);
    Frames(1);
    EXPECT_EQ(target->get_Position(), moved) << "a held button aims";
}

TEST_F(SessionFrame, TheKeysMoveTheTargetButNeverToTheLeftEdge)
{
    const Vector2 start = target->get_Position();
    m_Input.KeyDown(FramesRun(), kKeyRight);
    Frames(30);
    // 30 frames at 60 a second are half a second, so the target must travel 384 * 0.5 = 192 units.
    EXPECT_NEAR(target->get_Position().x - start.x, 384.0f * 0.5f, 0.1f) << "384 units a second";
    m_Input.KeyUp(FramesRun(), kKeyRight);
    Frames(1);
    // One frame's step is 384 / 60 = 6.4 units, which from x 6 would end at -0.4. The step is
    // refused as a whole: the target stays at 6 and is not pulled to 0.
    target->set_Position(Vector2(6, 360));
    m_Input.KeyDown(FramesRun(), kKeyLeft);
    Frames(1);
    EXPECT_EQ(target->get_Position().x, 6.0f) << "a step to x 0 or less does not move at all";
}

TEST_F(SessionFrame, ShellHelpersFollowTheScreenAndTheMenu)
{
    const int32_t width = GameTesting::HarnessScreen::width;
    // The width is shared by the whole harness, so it is saved above and put back right after the
    // two checks. 2560 gives a factor of 2 on both axes, although only the width was changed.
    GameTesting::HarnessScreen::width = 2560;
    EXPECT_EQ(MKMain::get_ScreenMatrixMultiplier(), Vector2(2, 2));
    EXPECT_EQ(MKMain::get_ScreenFraction(), 2.0f);
    GameTesting::HarnessScreen::width = width;
    MKMain::MousePoint = Game::Point(17, -4);
    EXPECT_EQ(MKMain::get_MouseVector(), Vector2(17, -4));

    auto* menu = Game::MKMainMenu::New();
    menu->SPCampaignMenu = Game::MenuSystem::New(4);
    menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("first")));
    menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("second")));
    MKMain::MKMainMenu = menu;
    // This is the state in which the first-level check holds. Each step below changes one
    // condition that defeats it and, except for the last, puts it back before trying the next.
    Game::MKMainMenu::menuLastActive = 0;
    EXPECT_TRUE(Game::MKMainMenu::get_IsFirstLevel());
    MKMain::GameState = Game::GameState::Preview;
    EXPECT_FALSE(Game::MKMainMenu::get_IsFirstLevel()) << "a level played from the editor";
    MKMain::GameState = Game::GameState::Ingame;
    Game::MKMainMenu::IsLevelOfTheWeek = true;
    EXPECT_FALSE(Game::MKMainMenu::get_IsFirstLevel());
    Game::MKMainMenu::IsLevelOfTheWeek = false;
    Game::MKMainMenu::menuLastActive = 2;
    EXPECT_FALSE(Game::MKMainMenu::get_IsFirstLevel());
    // menuLastActive is still 2 here, which alone made the check false a moment ago, so the ban
    // overrides the menu state.
    Game::Tutorial::DisallowPreview = true;
    EXPECT_TRUE(Game::MKMainMenu::get_IsFirstLevel()) << "the tutorial's ban stands in";
}

// The two signs overlap under the target, so both are in reach of the same double click. Only the
// one placed first may open, and MessageBoxIndex must point to it.
TEST_F(SessionFrame, ADoubleClickOnTwoInfoPointsOpensTheFirstOnesBox)
{
    auto* first = Place<Game::InfoPoint>(Rect(624, 344, 32, 32));
    auto* second = Place<Game::InfoPoint>(Rect(630, 350, 32, 32));
    first->Message = Managed::NewString("Read me");
    const int32_t start = FramesRun();
    m_Input.Press(start, kMouse0);
    Frames(3);
    EXPECT_TRUE(session->msgReadMessage->Visible) << "the hint that a sign can be read";
    EXPECT_EQ(Game::MKHUD::get_CurrentMessageBox(), nullptr) << "one click opens nothing";
    // The second press comes three frames after the first, soon enough for the pair to count as a
    // double click.
    m_Input.Press(FramesRun(), kMouse0);
    Frames(2);
    ASSERT_NE(Game::MKHUD::get_CurrentMessageBox(), nullptr);
    EXPECT_EQ(Game::MKHUD::MessageBoxIndex, first);
    EXPECT_TRUE(first->Open);
    EXPECT_FALSE(second->Open);
    EXPECT_EQ(session->doubleClickTimer, -2.0f);
    EXPECT_TRUE(session->msgReadMessage->Visible) << "the second sign sets the hint again";
}

// Builds on the session fixture with a floor whose top is at y 656 and an elevator standing on it
// (528 + 128 = 656). The base SetUp has to run first, since the level and the bystander removed
// here come from it.
class LevelEnd : public SessionFrame
{
protected:
    void SetUp() override
    {
        SessionFrame::SetUp();
        Remove(bystander);
        Wall(Rect(0, 656, 1280, 64));
        elevator = Place<Elevator>(Rect(1000, 528, 128, 128));
    }

    // The feet are at 592 + 64 = 656, level with the floor. With no gravity and no velocity the
    // critter stays where it is put, so waiting many frames does not change the scene.
    Critter* CritterAt(float x)
    {
        auto* critter = Place<Critter>(Rect(x, 592, 32, 64));
        critter->Gravity = 0.0f;
        critter->Velocity = Vector2(0, 0);
        return critter;
    }

    Elevator* elevator = nullptr;
};

// The level ends by itself when no critter is left to save, at least one was saved and an elevator
// exists. The first three cases vary how critters drop out; the last two each take away one of the
// other conditions.
TEST_F(LevelEnd, OneSecondAfterTheLastSaveableCritterWentTheElevatorLeaves)
{
    struct Case
    {
        const char* what;
        int32_t saved;
        bool withElevator;
        std::function<void(Critter*)> gone;
        bool ends;
    };

    const auto captured = [](Critter* c)
    {
        c->Captured = true;
    };
    const auto permanent = [](Critter* c)
    {
        c->Permanent = true;
    };
    const auto writtenOff = [](Critter* c)
    {
        c->CritterDeadCheck = true;
    };
    const Case cases[] = {
        {"the others captured", 1, true, captured, true},      {"the others permanent", 1, true, permanent, true},
        {"the others written off", 1, true, writtenOff, true}, {"none saved", 0, true, writtenOff, false},
        {"no elevator", 1, false, writtenOff, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The delay is class-wide and ends at -1 after a case that fired, so it is set back to 0,
        // and the elevator's flag with it, for the next case to count its second afresh.
        MKIngame::AutoLevelEndDelay = 0.0f;
        elevator->set_LevelEnding(false);
        if (!c.withElevator)
        {
            Remove(elevator);
        }
        Critter* a = CritterAt(200);
        Critter* b = CritterAt(400);
        c.gone(a);
        c.gone(b);
        Rules()->crittersSaved = c.saved;
        // 59 frames are about 0.98 s and must not be enough; two more make about 1.02 s. The spare
        // frame covers rounding in the summed time.
        Frames(59);
        EXPECT_FALSE(elevator->get_LevelEnding());
        Frames(2);
        EXPECT_EQ(elevator->get_LevelEnding(), c.ends);
        EXPECT_EQ(MKIngame::AutoLevelEndDelay == -1.0f, c.ends);
        if (c.ends)
        {
            EXPECT_EQ(Rules()->sp_IconFadeTimer, 10.0f);
        }
        Remove(a);
        Remove(b);
        if (!c.withElevator)
        {
            // Remove() took the elevator only out of the level; the fixture still holds it, so the
            // same object can be checked while absent and put back for later cases.
            level->ListAllObjects->Add(elevator);
        }
    }
}

TEST_F(LevelEnd, TheEndKeyNeedsHalfASecondsHoldAndAnElevator)
{
    Rules()->crittersSaved = 1;
    // A critter that can still be saved keeps the automatic end away, so only the key can make the
    // elevator leave.
    CritterAt(200);
    int32_t start = FramesRun();
    // The key is down for 29 frames, one short of the 30 that make half a second.
    m_Input.KeyDown(start, kKeyEndLevel).KeyUp(start + 29, kKeyEndLevel);
    Frames(30);
    EXPECT_FALSE(elevator->get_LevelEnding()) << "0.49 s of holding does nothing";
    EXPECT_EQ(session->YbuttonTimer, 0.0f) << "and the next hold starts from 0";
    start = FramesRun();
    m_Input.KeyDown(start, kKeyEndLevel);
    Frames(31);
    EXPECT_TRUE(elevator->get_LevelEnding());
    EXPECT_GT(Rules()->sp_IconFadeTimer, 9.9f) << "set to 10, and fading since";

    // The key was never released after the second hold, and 40 more frames are well over half a
    // second, so only the missing elevator can stop the end.
    elevator->set_LevelEnding(false);
    Remove(elevator);
    Frames(40);
    EXPECT_FALSE(elevator->get_LevelEnding()) << "without an elevator the key does nothing";
}

// Restart time adds up over separate taps, unlike the end key, whose timer falls back to 0 on
// release. For one player the special flag and the last menu choose the load type; for two players
// the selected source does, as the last row shows with menu 0 and source 1.
TEST_F(LevelEnd, FourShortRestartTapsReloadTheLevelByItsRow)
{
    CritterAt(200);

    struct Case
    {
        const char* what;
        Game::RulesetType type;
        bool special;
        int32_t menu;
        int32_t source;
        Game::LoadLevelType load;
        const char* name;
    };

    const Case cases[] = {
        {"campaign", Game::RulesetType::Singleplayer, false, 0, 0, Game::LoadLevelType::Campaign, "First Flicks"},
        {"special", Game::RulesetType::Singleplayer, true, 1, 0, Game::LoadLevelType::Special, "First Flicks"},
        {"custom", Game::RulesetType::Singleplayer, false, 2, 0, Game::LoadLevelType::Custom, "Custom Level"},
        {"two players, campaign", Game::RulesetType::Multiplayer, false, 0, 0, Game::LoadLevelType::Campaign,
         "First Flicks"},
        {"two players, custom", Game::RulesetType::Multiplayer, false, 0, 1, Game::LoadLevelType::Custom,
         "First Flicks"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level->RulesetType = c.type;
        level->SpecialLevel = c.special;
        Game::MKMainMenu::menuLastActive = c.menu;
        Game::MKMultiplayerMenu::selectedSource = c.source;
        Game::StorageHandler::set_ReadyToRetrieveLevel(false);
        // No row expects Subscribed, so a matching load type afterwards must have been written by
        // the restart.
        Game::StorageHandler::LoadType = Game::LoadLevelType::Subscribed;
        session->btnNext->set_Visible(true);
        for (int32_t tap = 0; tap < 4; ++tap)
        {
            // Each tap holds the key for four frames of 0.07 / 4 s, so 0.07 s, and leaves it up
            // for the fifth. Three taps make 0.21 s and the notice is still hidden before the
            // fourth, which brings the sum to 0.28 s and triggers the restart.
            m_Input.KeyDown(FramesRun(), kKeyRestart).KeyUp(FramesRun() + 4, kKeyRestart);
            EXPECT_FALSE(session->msgResetLevel->Visible);
            Frames(5, 0.07 / 4.0);
        }
        EXPECT_TRUE(session->msgResetLevel->Visible);
        EXPECT_FALSE(session->btnNext->get_Visible());
        EXPECT_EQ(session->RestartTimer, 0.0f);
        EXPECT_EQ(Game::StorageHandler::LoadType, c.load);
        EXPECT_TRUE(Game::StorageHandler::get_ReadyToRetrieveLevel());
        // With the request withdrawn no reload will come, so the notice can be seen to stay up on
        // its own.
        Game::StorageHandler::set_ReadyToRetrieveLevel(false);
        Frames(2);
        EXPECT_TRUE(session->msgResetLevel->Visible) << "the frame stays frozen until the reload";
        // A visible restart notice freezes the frame and its input, so it has to be hidden by hand
        // or the next row's taps would not be read.
        session->msgResetLevel->Visible = false;
    }
}

// The restart looks the level up by its name, so a name that would lead out of the level folder is
// refused: no load is requested and the storage message box appears instead.
TEST_F(LevelEnd, ARestartOfALevelWhoseNameIsAPathLoadsNothing)
{
    CritterAt(200);
    level->Name = Managed::NewString("../../outside");
    Game::StorageHandler::set_ReadyToRetrieveLevel(false);
    m_Input.KeyDown(FramesRun(), kKeyRestart);
    // 20 frames are about 0.33 s, longer than the 0.28 s that four taps need, so the restart has
    // certainly been tried.
    Frames(20);
    EXPECT_FALSE(Game::StorageHandler::get_ReadyToRetrieveLevel());
    // The notice must stay hidden here, because it would freeze the level for a reload that never
    // arrives.
    EXPECT_FALSE(session->msgResetLevel->Visible);
    EXPECT_EQ(Game::MKHUD::get_CurrentMessageBox(), Game::StorageHandler::mboxCantSL_Levels);
}

// A permanent critter does not count as a survivor, so one dead critter beside it is already a
// failure. Showing the failure does not decide the level; that waits for the quit message.
TEST_F(LevelEnd, WhenEveryCritterDiedTheFailureShowsUntilTheQuitMessageGoes)
{
    Critter* dead = CritterAt(200);
    dead->Dead = true;
    Critter* permanent = CritterAt(300);
    permanent->Permanent = true;
    Frames(1);
    EXPECT_TRUE(session->msgEverythingDied->Visible);
    EXPECT_TRUE(MKIngame::msgFailureRestart->Visible);
    EXPECT_TRUE(MKIngame::msgFailureQuit->Visible);
    EXPECT_TRUE(MKIngame::waitForDeadMessage);
    EXPECT_FALSE(MKIngame::get_EndLevelCheck());
    Frames(3);
    EXPECT_TRUE(session->btnQuit->get_Visible()) << "the failure buttons are laid out on the desktop";
    EXPECT_EQ(session->btnRestart->Position.x, session->btnQuit->Position.x);
    // The restart button sits straight above the quit button, 16 + 32 = 48 units higher.
    EXPECT_EQ(session->btnRestart->Position.y, session->btnQuit->Position.y - 16.0f - 32.0f);
    // Hiding this one message is the signal to finish: the next frame decides the level and takes
    // the remaining failure text down.
    MKIngame::msgFailureQuit->Visible = false;
    Frames(1);
    EXPECT_TRUE(MKIngame::get_EndLevelCheck());
    EXPECT_FALSE(session->msgEverythingDied->Visible);
    EXPECT_FALSE(MKIngame::waitForDeadMessage);
}

// The two end checks treat capture differently. For the automatic end a captured critter is
// already gone, but for the failure it still counts as living, so one dead critter beside it is
// not enough.
TEST_F(LevelEnd, ALiveCritterKeepsTheFailureAway)
{
    Critter* dead = CritterAt(200);
    dead->Dead = true;
    Critter* captured = CritterAt(300);
    captured->Captured = true;
    Frames(2);
    EXPECT_FALSE(session->msgEverythingDied->Visible) << "a captured critter is alive until it is dead";
}

TEST_F(LevelEnd, TheVictoryRowIsLaidOutOnceAndItsClickEndsTheLevel)
{
    Game::Ruleset* rules = Rules();
    // The victory state is set by hand, with a saved critter and visible messages, so the row can
    // be tested without playing a level to its end.
    rules->crittersSaved = 1;
    rules->spEndMessage = Game::Message::New();
    rules->spEndMessage->Position = Vector2(500, 300);
    rules->spEndMessage->Visible = true;
    session->msgVictoryNext->Visible = true;
    session->msgVictoryNext->Dimensions = Vector2(200, 40);
    // Without a campaign the next level is not available: the insufficient row is shown, and its
    // debug line goes to the log once, not to the HUD.
    std::string log = CaptureReports([&] { Frames(1); });
    EXPECT_NE(log.find(Game::SessionTexts::kDebugInsufficient), std::string::npos) << log;
    const float c = MKMain::TITLESAFEAREA.center().x;
    EXPECT_TRUE(session->btnInsufficient->get_Visible());
    // The expected x is half of 0 + 96 + 16 = 112 to the left of the safe area's centre, so 56
    // units.
    EXPECT_EQ(session->btnInsufficient->Position.x, c - (0.0f + 96.0f + 16.0f) / 2.0f);
    // 17 is a marker the layout would not produce; if the next frame laid the row out again, it
    // would be overwritten.
    session->btnInsufficient->Position.y = 17.0f;
    log = CaptureReports([&] { Frames(1); });
    EXPECT_EQ(log.find(Game::SessionTexts::kDebugInsufficient), std::string::npos) << log;
    EXPECT_TRUE(Managed::StringEquals(Game::MKHUD::strDebugText, Game::MKHUD::strEmpty))
        << Managed::ToUtf8(Game::MKHUD::strDebugText);
    EXPECT_EQ(session->btnInsufficient->Position.y, 17.0f) << "laid out once; only its visibility is refreshed";

    // A click on the shown Next button: press and release over its click area.
    session->btnInsufficient->set_Visible(false);
    // The insufficient row is swapped for the Next button by hand, so the click can be tried
    // without a campaign to supply a next level.
    session->msgVictoryIns->Visible = false;
    session->btnNext->set_Visible(true);
    session->btnNext->Position = Vector2(300, 400);
    const int32_t start = FramesRun();
    // The pointer arrives a frame before the press, at (320, 410), which is 20 right of and 10
    // below the button's position. Press and release fall on separate frames, so three frames are
    // needed to complete the click.
    m_Input.PointerTo(start, 320, 410).KeyDown(start + 1, kMouse0).KeyUp(start + 2, kMouse0);
    Frames(3);
    EXPECT_TRUE(MKIngame::get_EndLevelCheck());
    EXPECT_FALSE(rules->spEndMessage->Visible);
    EXPECT_FALSE(session->btnNext->get_Visible());
    // Next and quit both end the level; this flag staying false shows that the click was taken as
    // Next.
    EXPECT_FALSE(MKIngame::QuitLevelFromMenu);
}
} // namespace
