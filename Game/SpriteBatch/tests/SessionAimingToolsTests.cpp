// The session's drag with its measured room, the ghost trail of the last flick and the trajectory
// preview, on a level put into play by hand.
#include "Game/SpriteBatch/tests/SessionFixture.h"

#include <cmath>
#include <limits>

namespace
{
using namespace SessionTesting;

// Runs a play session with keys scripted in advance and checks the state that dragging, trail
// recording and the dot preview leave behind. Most tests script a key for a frame number taken
// from FramesRun, step the session with Frames, then read static members of MKIngame and
// PhysObject, so keys must be scripted before the frames that consume them. The drag room and the
// preview dots are also checked by calling MeasureDragBounds and UpdateAimingTools directly. Trail
// tests share a scripted flick, while preview tests compare the dots with a body stepped
// independently. Per-player state is read from slot 0.
PhysObject* Dragged()
{
    return (*MKIngame::get_lvlDragObject())[0];
}

TEST_F(SessionFrame, ADraggedBodyCreepsTowardAStillTargetAndFollowsAMovingOneAtOnce)
{
    // The body's centre is x = 627 + 16 = 643, three units right of the target at 640. One frame
    // at 128 units a second moves it about 2.13, leaving about 0.87, which is within the 2 unit
    // dead zone checked next.
    PhysObject* body = Floating(Rect(627, 344, 32, 32));
    m_Input.KeyDown(FramesRun(), kKeyHold);
    Frames(1);
    ASSERT_EQ(Dragged(), body);
    EXPECT_NEAR(body->get_Position().x, 643.0f - 128.0f / 60.0f, 1e-3f) << "3 units off: 128 units a second";
    const float settled = body->get_Position().x;
    Frames(3);
    EXPECT_EQ(body->get_Position().x, settled) << "at 2 units or less it stays";

    // The sideways speed of 50 must be wiped by the drag while the downward 30 survives, so the
    // two components are given different values to tell them apart.
    body->Velocity = Vector2(50, 30);
    m_Input.KeyDown(FramesRun(), kKeyRight);
    Frames(3);
    ASSERT_EQ(Dragged(), body);
    EXPECT_EQ(body->get_Position().x, MKIngame::posTargetPlayer[0].x) << "the target's centre at once";
    EXPECT_EQ(body->Velocity.x, 0.0f);
    EXPECT_EQ(body->Velocity.y, 30.0f) << "its fall goes on";
    EXPECT_GT(body->get_Position().y, 360.0f);
}

TEST_F(SessionFrame, TheDragRoomEndsAtTheFirstSolidWallOrPastTheScreen)
{
    // One arrangement of the level: place runs after the body exists, and left and right are the x
    // limits the measured room must then have.
    struct Case
    {
        const char* what;
        std::function<void(SessionFrame&)> place;
        float left;
        float right;
    };

    // The body spans x 600 to 632. With nothing in the way the room runs 128 units past each side
    // of the 1280 wide screen, so -128 to 1408. A wall ends it at the wall's near side: 528 + 32 =
    // 560 on the left, 700 on the right.
    const Case cases[] = {
        {"open room", [](SessionFrame&) {}, -128.0f, 1280.0f + 128.0f},
        {"a wall 40 units to the left", [](SessionFrame& f) { f.Wall(Rect(528, 344, 32, 32)); }, 560.0f, 1408.0f},
        {"a wall to the right", [](SessionFrame& f) { f.Wall(Rect(700, 330, 32, 64)); }, -128.0f, 700.0f},
        {"a buzzsaw",
         [](SessionFrame& f)
         {
             LevelObject* saw = f.Place<Game::Buzzsaw>(Rect(528, 344, 32, 32));
             // With both solid settings on, the saw matches the wall that stopped the room at 560
             // in position and flags, so only its type can explain the room staying open.
             saw->IsSolidObject = true;
             saw->CollisionRules = Game::CollisionRules::Solid;
         },
         -128.0f, 1408.0f},
        {"a non-solid object", [](SessionFrame& f) { f.Wall(Rect(528, 344, 32, 32))->IsSolidObject = false; }, -128.0f,
         1408.0f},
        {"a solid object with another rule",
         [](SessionFrame& f) { f.Wall(Rect(528, 344, 32, 32))->CollisionRules = Game::CollisionRules::Spikes; },
         -128.0f, 1408.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, walls from earlier cases would still narrow the room of later ones.
        ClearLevel();
        PhysObject* body = Floating(Rect(600, 344, 32, 32));
        c.place(*this);
        session->MeasureDragBounds(0, body);
        const Rect& bounds = MKIngame::lvlDragObjectBounds[0];
        EXPECT_EQ(bounds.xMin(), c.left);
        EXPECT_EQ(bounds.xMax(), c.right);
        // Only the horizontal extent is measured; the room keeps the body's own top and height.
        EXPECT_EQ(bounds.y(), 344.0f);
        EXPECT_EQ(bounds.height(), 32.0f);
    }
}

TEST_F(SessionFrame, ANaNPositionEndsTheDragRoomWalkAtTheScreenEdges)
{
    PhysObject* body = Floating(Rect(600, 344, 32, 32));
    // Ordered comparisons with NaN are false, so a walk starting here can never test as having
    // passed a screen edge. The call must still return, with the same limits as an open room.
    body->BoundingRect.m_XMin = std::numeric_limits<float>::quiet_NaN();
    session->MeasureDragBounds(0, body);
    EXPECT_EQ(MKIngame::lvlDragObjectBounds[0].xMin(), -128.0f);
    EXPECT_EQ(MKIngame::lvlDragObjectBounds[0].xMax(), 1408.0f);
}

TEST_F(SessionFrame, AfterADragEndsTheHoldKeyMustBeReleasedBeforeTheNextGrab)
{
    PhysObject* first = Floating(Rect(624, 344, 32, 32));
    m_Input.KeyDown(FramesRun(), kKeyHold);
    Frames(1);
    ASSERT_EQ(Dragged(), first);
    EXPECT_TRUE(first->IsBeingDragged);
    EXPECT_GT(MKIngame::lvlDragObjectBounds[0].width(), 0.0f);

    // The hold key stays down while the body is moved away from the target, so the drag ends by
    // distance and not by release.
    first->set_Position(Vector2(200, 200));
    Frames(1);
    EXPECT_EQ(Dragged(), nullptr) << "the target point left the object";
    EXPECT_EQ(MKIngame::lvlDragObjectBounds[0], Rect(-1, -1, 0, 0));
    PhysObject* second = Floating(Rect(624, 344, 32, 32));
    Frames(2);
    EXPECT_EQ(MKIngame::lvlHighlightObject[0], second);
    EXPECT_EQ(Dragged(), nullptr) << "hovering highlights but does not grab";

    // The release lands on the next frame and the new press on the one after, so two frames are
    // needed before the grab can be seen.
    m_Input.KeyUp(FramesRun(), kKeyHold).KeyDown(FramesRun() + 1, kKeyHold);
    Frames(2);
    ASSERT_EQ(Dragged(), second);
    second->Captured = true;
    Frames(1);
    EXPECT_EQ(Dragged(), nullptr) << "a captured object is let go";

    m_Input.KeyUp(FramesRun(), kKeyHold);
    Frames(1);
    EXPECT_EQ(MKIngame::lvlDragObjectBounds[0], Rect(-1, -1, 0, 0));
    EXPECT_FALSE(session->resetDrag[0]);
}

class GhostTrail : public SessionFrame
{
protected:
    // The trail's timer and step are static and outlive a test, so they are rewound here. The 0.1
    // threshold matches the 0.1 second frames used below, which makes each such frame record one
    // position.
    void SetUp() override
    {
        SessionFrame::SetUp();
        PhysObject::GhostTimerThreshold = 0.1f;
        PhysObject::GhostTimer = 0.0f;
        PhysObject::GhostTimerStep = 0;
    }

    // Flicks the body under the target up and to the right.
    void Flick()
    {
        const int32_t release = ScriptPull(Vector2(-60, 60));
        // The comparison includes the release frame itself, so the launch has happened when this
        // returns.
        while (FramesRun() <= release)
        {
            RunSessionFrame();
        }
    }
};

TEST_F(GhostTrail, AFlickRecordsEightPositionsThenTheTrailIsAvailable)
{
    PhysObject* body = Floating(Rect(624, 344, 32, 32));
    Flick();
    ASSERT_EQ(PhysObject::GhostObject, body);
    const Vector2 velocity = body->Velocity;
    // Seven frames fill slots 0 to 6, so slot 6 holds the current position. The eighth completes
    // the trail, lets go of the body and rewinds the step to 0.
    Frames(7, 0.1);
    EXPECT_FALSE(PhysObject::GhostAvailable);
    EXPECT_EQ(PhysObject::GhostTimerStep, 7);
    EXPECT_EQ((*PhysObject::GhostVectors)[6], body->get_Position());
    Frames(1, 0.1);
    EXPECT_TRUE(PhysObject::GhostAvailable);
    EXPECT_EQ(PhysObject::GhostObject, nullptr);
    EXPECT_EQ(PhysObject::GhostTimerStep, 0);
    EXPECT_NEAR(PhysObject::GhostArrowAngle, std::atan2(velocity.y, velocity.x), 1e-4f);
}

TEST_F(GhostTrail, ASecondFlickRestartsTheRecordingFromTheNewBody)
{
    PhysObject* first = Floating(Rect(624, 344, 32, 32));
    Flick();
    Frames(3, 0.1);
    ASSERT_EQ(PhysObject::GhostTimerStep, 3);
    // Clears the spot under the target so that the second flick takes hold of the new body.
    Remove(first);
    PhysObject* second = Floating(Rect(624, 344, 32, 32));
    Frames(1);
    Flick();
    EXPECT_EQ(PhysObject::GhostObject, second);
    EXPECT_FALSE(PhysObject::GhostAvailable);
    EXPECT_EQ(PhysObject::GhostTimerStep, 0);
    // Had the three earlier positions been kept, five more frames would complete the trail. Still
    // being incomplete after seven shows that the count restarted.
    Frames(7, 0.1);
    EXPECT_FALSE(PhysObject::GhostAvailable);
    Frames(1, 0.1);
    EXPECT_TRUE(PhysObject::GhostAvailable);
}

TEST_F(GhostTrail, ABodyAtRestGivesTheTrailAnAngleOfZero)
{
    PhysObject* body = Floating(Rect(100, 100, 32, 32));
    // Recording is started by hand, without a flick, so all eight positions coincide and give no
    // direction to take an angle from.
    PhysObject::GhostObject = body;
    Frames(8, 0.1);
    ASSERT_TRUE(PhysObject::GhostAvailable);
    EXPECT_EQ(PhysObject::GhostArrowAngle, 0.0f);
}

TEST_F(GhostTrail, TheGhostKeyShowsOnlyACompleteTrailAndNeverOnTheFirstLevel)
{
    m_Input.Press(FramesRun(), kKeyGhost);
    Frames(2);
    EXPECT_FALSE(PhysObject::GhostVisible) << "no trail yet";
    EXPECT_FALSE(session->get_UsedAimingTools());

    // Marks a trail as complete without recording one, since only the key's condition is under
    // test.
    PhysObject::GhostAvailable = true;
    m_Input.Press(FramesRun(), kKeyGhost);
    Frames(2);
    EXPECT_TRUE(PhysObject::GhostVisible);
    EXPECT_TRUE(session->get_UsedAimingTools());

    auto* menu = Game::MKMainMenu::New();
    menu->SPCampaignMenu = Game::MenuSystem::New(4);
    menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("first")));
    MKMain::MKMainMenu = menu;
    m_Input.Press(FramesRun(), kKeyGhost);
    // The flag was already true from the previous press, so this shows that the key neither hides
    // nor changes the trail here.
    Frames(2);
    EXPECT_TRUE(PhysObject::GhostVisible) << "the first level keeps the trail as it was";
}

class Preview : public SessionFrame
{
protected:
    // Aims up and to the right at 0.7 of the arrow, with the preview on.
    void Aim(std::vector<Vector2> samples)
    {
        Managed::List<Vector2>* aims = session->TargetAimList[0];
        aims->Clear();
        for (const Vector2& s : samples)
        {
            aims->Add(s);
        }
        MKIngame::fArrowScale[0] = 0.7f;
        MKIngame::GhostVisible = true;
    }

    // A plain body launched from `from` at `velocity` and stepped as the preview steps its probe.
    std::vector<Vector2> Flight(Rect from, Vector2 velocity, float gravity, float bounce, int32_t dots, int32_t steps)
    {
        const int32_t counted = level->TotalObjects;
        PhysObject* body = PhysObject::New();
        // Restores the count so that building this comparison body cannot upset a test's own check
        // of TotalObjects.
        level->TotalObjects = counted;
        body->BoundingRect = from;
        body->set_Position(from.center());
        body->Gravity = gravity;
        body->Bounce = bounce;
        body->CollisionRules = Game::CollisionRules::Intangible;
        body->Velocity = velocity;
        std::vector<Vector2> positions;
        for (int32_t d = 0; d < dots; ++d)
        {
            for (int32_t s = 0; s < steps; ++s)
            {
                body->Update(level, 0.016f);
            }
            // A position is stored after each group of steps, so the first dot lies one group into
            // the flight and not at the launch point.
            positions.push_back(body->get_Position());
        }
        return positions;
    }
};

TEST_F(Preview, WithNothingHighlightedTheDotsFollowTheDefaultProbe)
{
    MKIngame::GhostDots = 4;
    Aim({Vector2(0.4f, -0.6f)});
    const uint64_t before = MKIngame::SessionStateHash();
    const int32_t objects = level->ListAllObjects->Count();
    const int32_t counted = level->TotalObjects;
    session->UpdateAimingTools();
    // The probe is 64 units square, centred on the target at (640, 360), and leaves at (440,
    // -660). Four dots of 16 steps make 64 steps in all, or 1.024 seconds at 0.016 each. Positions
    // are compared exactly, so step size and order of updates must match the preview's.
    const std::vector<Vector2> expected =
        Flight(Rect(608, 328, 64, 64), Vector2(0.4f, -0.6f) * 1100.0f, 900.0f, 0.25f, 4, 16);
    for (int32_t d = 0; d < 4; ++d)
    {
        SCOPED_TRACE(d);
        EXPECT_EQ(session->GhostPosition[d], expected[d]);
    }
    EXPECT_EQ(MKIngame::GhostAlpha, 0.35f);
    EXPECT_EQ(MKIngame::lvlGhostObject->BoundingRect.width(), 64.0f);
    EXPECT_EQ(MKIngame::lvlGhostObject->Gravity, 900.0f);
    EXPECT_TRUE(MKIngame::lvlGhostObject->IsGhostObject);
    EXPECT_FALSE(MKIngame::lvlGhostObject->Visible);
    EXPECT_EQ(MKIngame::GhostLastTargetAngle, -999.0f);
    EXPECT_TRUE(session->get_UsedAimingTools());
    EXPECT_EQ(level->ListAllObjects->Count(), objects) << "the probe never joins the level";
    EXPECT_EQ(level->TotalObjects, counted);
    EXPECT_EQ(MKIngame::SessionStateHash(), before) << "the level is left as it was";
}

TEST_F(Preview, AHighlightedBodyLendsTheProbeItsFlightAndAnEmptyAimDropsItFromRest)
{
    PhysObject* body = Floating(Rect(620, 340, 40, 48));
    body->Gravity = 500.0f;
    body->Bounce = 0.5f;
    // The body must be highlighted by a real frame before the preview is asked for, because the
    // probe takes its size, gravity and bounce from it.
    Frames(1);
    ASSERT_EQ(MKIngame::lvlHighlightObject[0], body);
    MKIngame::GhostDots = 2;
    Aim({});
    session->UpdateAimingTools();
    // Halving the dots to two doubles the spacing to 32 steps, so the preview still covers 64
    // steps. The empty aim list stands for a launch velocity of zero.
    const std::vector<Vector2> expected = Flight(body->BoundingRect, Vector2(0, 0), 500.0f, 0.5f, 2, 32);
    EXPECT_EQ(session->GhostPosition[0], expected[0]);
    EXPECT_EQ(session->GhostPosition[1], expected[1]);
    EXPECT_EQ(session->GhostPosition[1].x, body->get_Position().x) << "dropped from rest";
    EXPECT_GT(session->GhostPosition[1].y, session->GhostPosition[0].y);
    EXPECT_EQ(MKIngame::GhostAlpha, 1.0f);
}

TEST_F(Preview, ThePreviewKeyChargesTheToolEvenWithNoDotsAndTheNoticeShows)
{
    MKIngame::GhostDots = 0;
    // The list may not exist until a first message is posted, so a null list counts as zero
    // messages.
    const int32_t messages = Game::MKHUD::MessageList != nullptr ? Game::MKHUD::MessageList->Count() : 0;
    m_Input.Press(FramesRun(), kKeyPreview);
    Frames(1);
    EXPECT_TRUE(session->get_UsedAimingTools());
    EXPECT_FALSE(MKIngame::GhostVisible) << "hidden again in the same frame";
    ASSERT_NE(Game::MKHUD::MessageList, nullptr);
    EXPECT_EQ(Game::MKHUD::MessageList->Count(), messages + 1);
    EXPECT_EQ(Rules()->Tracker_strToolUsePenalty != nullptr, true);
}

TEST_F(Preview, NeitherToolActsWithTwoPlayers)
{
    level->RulesetType = Game::RulesetType::Multiplayer;
    // A complete trail is supplied so that the ruleset is the only thing left to stop the ghost
    // key.
    PhysObject::GhostAvailable = true;
    m_Input.Press(FramesRun(), kKeyPreview).Press(FramesRun(), kKeyGhost);
    Frames(2);
    EXPECT_FALSE(MKIngame::GhostVisible);
    EXPECT_FALSE(PhysObject::GhostVisible);
    EXPECT_FALSE(session->get_UsedAimingTools());
}
} // namespace
