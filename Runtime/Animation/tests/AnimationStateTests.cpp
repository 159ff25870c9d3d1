// The legacy animation state: the wrap-mode mapping, the advance with its event scans and parking,
// the fades with the end-of-clip fade-out, and the clip hook.
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/tests/LiveAllocations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// The checked read's converters, which the persistent manager would register.
struct Conversions
{
    Conversions() { RegisterAllConversions(); }
};
} // namespace

// For every file of the executable; the scripting runtime and manager serve the script curves.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager, Conversions);

namespace
{
// Event times in the order they fired. SetUp clears it, and tests clear it again between steps to
// look at one advance alone.
std::vector<float> g_Fired;
// Optional reaction run from inside the event scan, which lets a test change the state or delete
// its clip while an update is still in progress.
std::function<void(AnimationState&)> g_OnFire;

// Records the time before running the reaction, since the reaction may delete the clip and the
// event must not be read after that.
bool RecordFiring(const AnimationEvent& event, Vorla::Component&, AnimationState& state)
{
    g_Fired.push_back(event.time);
    if (g_OnFire)
    {
        g_OnFire(state);
    }
    return true;
}

class AnimationStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Fired.clear();
        g_OnFire = nullptr;
        SetLegacyEventFirer(&RecordFiring);
        InstallLegacyClipHook();
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents("animated", "Transform", nullptr);
        // Kept as an ID, not a pointer, so TearDown can look up whether the object still exists.
        m_GameObject = gameObject.GetInstanceID();
        component = gameObject.GetTransform();
    }

    // States go first, because Cleanup unlinks them from their clips' state lists. Clips are
    // looked up by ID, as a test may have deleted one already. The clip hook is removed only after
    // the clips are gone, and g_OnFire is emptied because its lambda can hold references to locals
    // of the finished test.
    void TearDown() override
    {
        for (AnimationState* state : states)
        {
            state->Cleanup();
            delete state;
        }
        for (InstanceID id : clips)
        {
            if (Object* clip = FindLoadedObject(id))
            {
                DeleteObjectNow(clip);
            }
        }
        if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(m_GameObject)))
        {
            DestroyGameObject(*gameObject);
        }
        RemoveLegacyClipHook();
        SetLegacyEventFirer(nullptr);
        g_OnFire = nullptr;
    }

    // A legacy clip over [start, stop) with events at the times given.
    AnimationClip& Clip(float start, float stop, std::vector<float> events = {})
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        clips.push_back(clip->GetInstanceID());
        clip->SetName("clip");
        clip->SetLegacy(true);
        FloatCurve curve;
        curve.attribute = "value";
        // The two keys define the range the state reads back: keys at 0.5 and 2 give the range
        // (0.5, 2). Equal times give a range of zero length.
        curve.curve.InsertKey(Keyframe(start, 0.0f));
        curve.curve.InsertKey(Keyframe(stop, 1.0f));
        clip->GetFloatCurves().push_back(curve);
        for (float time : events)
        {
            AnimationEvent event;
            event.time = time;
            event.functionName = "Step";
            clip->GetEvents().push_back(event);
        }
        // Comes last, when curves and events are in place. A test that edits a clip later has to
        // call it again for linked states to pick up the change.
        clip->AfterLoad(0);
        return *clip;
    }

    // Gives a running state at full weight whose clock starts at 0. The enabled flag is set
    // directly, because SetEnabled would restart the clock from the time manager. The fixture owns
    // the state and frees it in TearDown.
    AnimationState& State(AnimationClip* clip, uint32_t wrapMode)
    {
        auto* state = new AnimationState();
        states.push_back(state);
        state->Init("state", clip, wrapMode, false, 0.0);
        state->SetFlags(uint16_t(state->GetFlags() | AnimationState::kEnabled));
        state->SetWeightImmediate(1.0f, false);
        return *state;
    }

    // Advances by `dt` from the state's last update.
    bool Advance(AnimationState& state, double dt)
    {
        // The update takes an absolute time, so `dt` is real time before the speed is applied: at
        // speed -1, 0.5 moves the state back by 0.5. The result is true when this update stopped
        // the state.
        return state.UpdateAnimationState(*component, state.GetLastUpdateTime() + dt);
    }

    Vorla::Component* component = nullptr;
    std::vector<AnimationState*> states;
    std::vector<InstanceID> clips;

private:
    InstanceID m_GameObject = 0;
};

TEST(WrapTime, MapsTimesOutsideTheRangeByMode)
{
    struct Case
    {
        uint32_t mode;
        float start;
        float stop;
        float time;
        float expected;
    };

    // Loop takes the remainder, so 5 over a length of 2 gives 1, -0.5 gives 1.5, and the stop
    // itself folds to the start. PingPong has a period of twice the length: 3 is one past the turn
    // and gives 1, while 2 is the turn and stays 2. Once and ClampHold clamp to the range. Default
    // and the unlisted mode 3 pass the time through unchanged.
    const Case cases[] = {
        {LegacyWrapMode::Loop, 0, 2, 5, 1},
        {LegacyWrapMode::Loop, 0, 2, -0.5f, 1.5f},
        {LegacyWrapMode::Loop, 0, 2, 2, 0},
        {LegacyWrapMode::PingPong, 0, 2, 3, 1},
        {LegacyWrapMode::PingPong, 0, 2, 4, 0},
        {LegacyWrapMode::PingPong, 0, 2, 2, 2},
        {LegacyWrapMode::Once, 0, 2, 5, 2},
        {LegacyWrapMode::Once, 0, 2, -1, 0},
        {LegacyWrapMode::ClampHold, 0, 2, 5, 2},
        {LegacyWrapMode::ClampHold, 0, 2, -1, 0},
        {LegacyWrapMode::Default, 0, 2, 5, 5},
        {3, 0, 2, 5, 5},
        {LegacyWrapMode::Default, 0, 2, 1.5f, 1.5f},
        {LegacyWrapMode::Once, 0, 2, 1.5f, 1.5f},
        {LegacyWrapMode::Loop, 0, 2, 1.5f, 1.5f},
        {LegacyWrapMode::PingPong, 0, 2, 1.5f, 1.5f},
        {LegacyWrapMode::ClampHold, 0, 2, 1.5f, 1.5f},
        // Nothing to wrap over: the start, never a division by zero.
        {LegacyWrapMode::Loop, 1, 1, 7, 1},
        {LegacyWrapMode::PingPong, 1, 1, -3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " time " << c.time);
        EXPECT_FLOAT_EQ(WrapTime({c.start, c.stop}, c.mode, c.time), c.expected);
    }
}

TEST_F(AnimationStateTest, InitGivesThePlaybackDefaultsAndTheStopTimeBySpeedSign)
{
    AnimationClip& clip = Clip(0.5f, 2.0f, {1.0f});
    // Lives on the stack and not in `states`, so the test itself has to call Cleanup to unlink it
    // from the clip.
    AnimationState state;
    state.Init("walk", &clip, LegacyWrapMode::Once, true, 3.0);
    EXPECT_EQ(state.GetName(), "walk");
    EXPECT_EQ(state.GetRange(), std::make_pair(0.5f, 2.0f));
    EXPECT_EQ(state.GetLastUpdateTime(), 3.0);
    EXPECT_EQ(state.GetDirtyFlags(), 3u);
    EXPECT_EQ(state.GetFlags() & (AnimationState::kHasEvents | AnimationState::kIsClone | AnimationState::kCursorMask),
              AnimationState::kHasEvents | AnimationState::kIsClone | AnimationState::kCursorRefind);
    // Playback begins at the first key, 0.5, not at zero.
    EXPECT_EQ(state.GetWrappedTime(), 0.5f);
    EXPECT_EQ(state.GetStopTime(), 2.0f);
    EXPECT_TRUE(clip.GetStateList().IsLinked());

    // Played backwards, the state ends at the start of its range, so the stop time becomes 0.5
    // instead of 2. Modes without an end get an infinite stop time with the sign of the speed,
    // which playback can never reach.
    state.SetSpeed(-1.0f);
    state.SetWrapMode(LegacyWrapMode::Default);
    EXPECT_EQ(state.GetStopTime(), 0.5f);
    state.SetWrapMode(LegacyWrapMode::Loop);
    EXPECT_EQ(state.GetStopTime(), -std::numeric_limits<float>::infinity());
    state.SetSpeed(1.0f);
    state.SetWrapMode(LegacyWrapMode::ClampHold);
    EXPECT_EQ(state.GetStopTime(), std::numeric_limits<float>::infinity());
    state.Cleanup();
    EXPECT_FALSE(clip.GetStateList().IsLinked());
    EXPECT_EQ(state.GetClip(), nullptr);
}

TEST_F(AnimationStateTest, ALoopingStepFiresTheEventsOfTheCycleItLeavesAndTheOneItEnters)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f, {0.2f, 0.9f}), LegacyWrapMode::Loop);
    // 0.8 + 0.5 = 1.3 wraps to 0.3. The rest of the old cycle, 0.8 to 1, holds 0.9; the part of
    // the new one, 0 to 0.3, holds 0.2, hence the order.
    state.SetTime(0.8);
    Advance(state, 0.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{0.9f, 0.2f}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.3f, 1e-6f);
    EXPECT_NEAR(state.GetTime(), 1.3, 1e-6);

    // Several lengths in one step: each event at most twice.
    g_Fired.clear();
    // From 1.3 to 4.8: the rest of the first cycle fires 0.9 and the start of the last fires 0.2.
    // The two whole cycles in between fire nothing, which bounds the work of a long step.
    Advance(state, 3.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{0.9f, 0.2f}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.8f, 1e-5f);

    // Backwards over the start.
    g_Fired.clear();
    state.SetSpeed(-1.0f);
    state.SetTime(0.3);
    // 0.3 - 0.5 = -0.2 wraps to 0.8, so the scan runs down past 0.2 to the start and then down
    // from the stop past 0.9.
    Advance(state, 0.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{0.2f, 0.9f}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.8f, 1e-6f);
}

TEST_F(AnimationStateTest, APingPongTurnFiresAnEventAtEitherEndOnce)
{
    // Events sit exactly on both ends, where the way in and the way out of a turn touch the same
    // event; it must not fire for both.
    AnimationState& state = State(&Clip(0.0f, 1.0f, {0.0f, 0.5f, 1.0f}), LegacyWrapMode::PingPong);
    state.SetTime(0.8);
    Advance(state, 0.4); // turns at the stop: 1.2 wraps to 0.8
    EXPECT_EQ(g_Fired, (std::vector<float>{1.0f}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.8f, 1e-6f);

    g_Fired.clear();
    Advance(state, 1.0); // down past 0.5 and turning at the start: 2.2 wraps to 0.2
    EXPECT_EQ(g_Fired, (std::vector<float>{0.5f, 0.0f}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.2f, 1e-5f);

    g_Fired.clear();
    // 2.2 to 2.6 is 0.2 to 0.6 in wrapped time. The event at 0, where the last turn took place,
    // does not fire again.
    Advance(state, 0.4); // up again, within one cycle
    EXPECT_EQ(g_Fired, (std::vector<float>{0.5f}));
}

TEST_F(AnimationStateTest, AHandlerThatMovesTheTimeEndsTheScanAndOneThatZeroesTheSpeedParksTheState)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f, {0.2f, 0.4f, 0.6f}), LegacyWrapMode::Loop);
    g_OnFire = [](AnimationState& fired)
    {
        fired.SetTime(0.9);
    };
    // Without the handler the step would end at 0.5 and also fire 0.4. The jump to 0.9 ends the
    // scan, and the update must not overwrite it with the time it had computed.
    Advance(state, 0.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{0.2f}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.9f);

    g_Fired.clear();
    state.SetTime(0.1);
    g_OnFire = [](AnimationState& fired)
    {
        // Speed zero means the rest of the step can't be played, so the state stays at the event's
        // time, 0.2, instead of moving on to 0.5 and firing 0.4.
        fired.SetEffectiveSpeed(0.0f);
        fired.SetTime(fired.GetWrappedTime()); // marks the cursor, leaves the wrapped time
    };
    Advance(state, 0.4);
    EXPECT_EQ(g_Fired, (std::vector<float>{0.2f}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.2f);
    EXPECT_NEAR(state.GetTime(), 0.2, 1e-6);
    // The cursor state records that the state was parked at an event, so the next update does not
    // fire that event a second time.
    EXPECT_EQ(state.GetFlags() & AnimationState::kCursorMask, AnimationState::kCursorParked);

    // Parked, with no speed, nothing moves and nothing fires.
    g_Fired.clear();
    g_OnFire = nullptr;
    Advance(state, 1.0);
    EXPECT_TRUE(g_Fired.empty());
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.2f);
}

TEST_F(AnimationStateTest, AHandlerThatReversesAfterAPingPongTurnParksTheStateWhereItWas)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f, {0.3f, 0.7f}), LegacyWrapMode::PingPong);
    state.SetTime(0.8);
    g_OnFire = [](AnimationState& fired)
    {
        fired.SetSpeed(-1.0f);
        fired.SetTime(fired.GetWrappedTime());
    };
    // 0.8 + 0.6 = 1.4 would wrap to 0.6. The event at 0.7 lies below the starting point, so it is
    // met only after the turn.
    Advance(state, 0.6); // up to the stop, then down past 0.7
    EXPECT_EQ(g_Fired, (std::vector<float>{0.7f}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.7f);
    // The time at which the wrapped time passed 0.7 on its way down: the motion goes on from there.
    EXPECT_NEAR(state.GetTime(), 1.3, 1e-6);
    g_OnFire = nullptr;
    // 1.3 - 0.1 = 1.2 wraps to 0.8: on the downward leg, reversing moves the wrapped time up. Had
    // the time been reset to the wrapped 0.7, the same step would have led down to 0.6.
    Advance(state, 0.1);
    EXPECT_NEAR(state.GetWrappedTime(), 0.8f, 1e-5f);
}

TEST_F(AnimationStateTest, AHandlerThatDeletesTheClipEndsTheScan)
{
    AnimationClip& clip = Clip(0.0f, 1.0f, {0.2f, 0.4f});
    AnimationState& state = State(&clip, LegacyWrapMode::Loop);
    g_OnFire = [&clip](AnimationState&)
    {
        // Frees the events while the scan is among them, so the scan has to check that the clip is
        // still there after a firing before it reads the next event.
        DeleteObjectNow(&clip);
    };
    Advance(state, 0.5);
    EXPECT_EQ(g_Fired, (std::vector<float>{0.2f}));
    EXPECT_EQ(state.GetClip(), nullptr);
    // Unlike a handler that sets the time, losing the clip leaves the step itself valid, so the
    // state still arrives at 0.5.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
}

TEST_F(AnimationStateTest, WithoutSpeedNothingMovesWhileAFadeRunsOnRealTime)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f, {0.1f}), LegacyWrapMode::Loop);
    state.SetSpeed(0.0f);
    // A fade from 1 to 0 over one second loses 0.25 in the quarter second below. It ignores the
    // speed, so a paused state can still be faded out.
    state.SetWeightTarget(0.0f, 1.0f, false);
    Advance(state, 0.25);
    EXPECT_TRUE(g_Fired.empty());
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.75f);
}

TEST_F(AnimationStateTest, APlayOnceClipFadesOutBeforeItsEndAndStops)
{
    AnimationState& state = State(&Clip(0.0f, 2.0f), LegacyWrapMode::Once);
    // The fade has to be complete at the end of the clip, so it starts at 2 - 0.3 = 1.7. The first
    // step, to 1.6, stays short of that.
    state.SetFadeOutLength(0.3f);
    EXPECT_FALSE(Advance(state, 1.6));
    EXPECT_FALSE(state.IsFading());
    EXPECT_FALSE(Advance(state, 0.15)); // 1.75: the overshoot of 0.05, then the step of 0.15
    EXPECT_TRUE(state.IsFading());
    EXPECT_NEAR(state.GetWeight(), 1.0f - 0.2f / 0.3f, 1e-5f);
    // 0.2 seconds take off 0.667 of weight where only 0.333 is left, so the weight is cut at 0 and
    // the state stops. Stopping also rewinds the time to 0.
    EXPECT_TRUE(Advance(state, 0.2)); // passes the target
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetTime(), 0.0);

    // Without a fade-out length the update that passes the end stops it, keeping where it stopped.
    AnimationState& cut = State(&Clip(0.0f, 2.0f), LegacyWrapMode::Once);
    EXPECT_FALSE(Advance(cut, 1.9));
    EXPECT_TRUE(Advance(cut, 0.2));
    EXPECT_FALSE(cut.IsEnabled());
    // The step ran to 2.1, but the kept time is the clamped end of the clip, which a final sample
    // can pose.
    EXPECT_EQ(cut.GetStoppedWrappedTime(), 2.0f);
}

TEST_F(AnimationStateTest, OnlyDefaultAndOnceFadeOutOnTheirOwn)
{
    for (uint32_t mode : {LegacyWrapMode::Loop, LegacyWrapMode::PingPong, LegacyWrapMode::ClampHold})
    {
        SCOPED_TRACE(mode);
        AnimationState& state = State(&Clip(0.0f, 1.0f), mode);
        // Ten steps of 0.7 reach 7, seven times the clip's length, so a fade-out tied to the end
        // would have shown itself.
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_FALSE(Advance(state, 0.7));
        }
        EXPECT_TRUE(state.IsEnabled());
        EXPECT_EQ(state.GetWeight(), 1.0f);
    }
}

TEST_F(AnimationStateTest, ShortFadesCutAndRetargetingKeepsTheFasterSpeed)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f), LegacyWrapMode::Loop);
    // Both lengths are shorter than the 0.002 step, so one advance must land exactly on the
    // target. For length 0 no finite fade speed exists.
    for (float length : {0.001f, 0.0f})
    {
        SCOPED_TRACE(length);
        state.SetWeightImmediate(1.0f, false);
        state.SetWeightTarget(0.0f, length, false);
        Advance(state, 0.002);
        EXPECT_EQ(state.GetWeight(), 0.0f);
        EXPECT_FALSE(state.IsFading());
    }

    state.SetWeightImmediate(1.0f, false);
    state.SetWeightTarget(0.0f, 0.5f, false);
    const float fast = state.GetFadeSpeed();
    // The target is almost the one already being faded to, so the running speed of -2 per second
    // is kept over the slower one a 2 second fade would give. The stop request in the last
    // argument still takes effect.
    state.SetWeightTarget(0.00005f, 2.0f, true);
    EXPECT_EQ(state.GetFadeSpeed(), fast);
    EXPECT_TRUE((state.GetFlags() & AnimationState::kStopWhenFaded) != 0);
    // A clearly different target starts a fresh fade. No advance has run, so the weight is still 1
    // and the speed is (0.5 - 1) / 2 = -0.25.
    state.SetWeightTarget(0.5f, 2.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -0.25f);
}

TEST_F(AnimationStateTest, AnUnknownWrapModeReportsOncePerMovingAdvanceAndFiresNothing)
{
    // Mode 3 matches none of the known modes. The step below passes the event at 0.5, so an empty
    // g_Fired shows that the scan was left out.
    AnimationState& state = State(&Clip(0.0f, 1.0f, {0.5f}), 3);
    const std::string moving = CaptureReports([&] { Advance(state, 0.75); });
    EXPECT_EQ(CountOccurrences(moving, "Unknown wrapMode"), 1u);
    EXPECT_TRUE(g_Fired.empty());
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.75f);
    // At speed zero the time does not move, so the mode is not consulted and no report is made.
    state.SetSpeed(0.0f);
    EXPECT_EQ(CountOccurrences(CaptureReports([&] { Advance(state, 0.5); }), "Unknown wrapMode"), 0u);
}

TEST_F(AnimationStateTest, ZeroLengthRangesLoopToTheirStartWithoutEvents)
{
    for (uint32_t mode : {LegacyWrapMode::Loop, LegacyWrapMode::PingPong})
    {
        SCOPED_TRACE(mode);
        // Both keys are at 1, so the length is zero and dividing by it would give NaN. The event
        // lies on the only reachable time and still must not fire.
        AnimationState& state = State(&Clip(1.0f, 1.0f, {1.0f}), mode);
        Advance(state, 0.75);
        Advance(state, 2.5);
        EXPECT_EQ(state.GetWrappedTime(), 1.0f);
        EXPECT_FALSE(std::isnan(state.GetWeight()));
        EXPECT_TRUE(g_Fired.empty());
    }
}

TEST_F(AnimationStateTest, EnablingRestartsTheClockOnlyForADisabledState)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f), LegacyWrapMode::Loop);
    Advance(state, 0.5);
    // Already enabled: restarting the clock here would lose or repeat playing time.
    state.SetEnabled(true);
    EXPECT_EQ(state.GetLastUpdateTime(), 0.5);
    state.Stop();
    // After a stop the clock has to restart, or the next update would count the whole disabled
    // period as one step.
    state.SetEnabled(true);
    EXPECT_EQ(state.GetLastUpdateTime(), 0.0); // the time manager's current time
}

TEST_F(AnimationStateTest, StoppingAQueuedCloneMarksItForDestruction)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f), LegacyWrapMode::Loop);
    state.SetFlags(uint16_t(state.GetFlags() | AnimationState::kDestroyWhenStopped));
    // Stop only marks the state and does not delete it, so the pointer stays valid for the check
    // and for TearDown.
    state.Stop();
    EXPECT_TRUE((state.GetFlags() & AnimationState::kDestroyNextUpdate) != 0);
    // Stopped already: a second stop marks nothing new.
    AnimationState& other = State(&Clip(0.0f, 1.0f), LegacyWrapMode::Loop);
    other.Stop();
    // The flag is added only after the first stop, so the second Stop could set the mark only by
    // acting on a disabled state.
    other.SetFlags(uint16_t(other.GetFlags() | AnimationState::kDestroyWhenStopped));
    other.Stop();
    EXPECT_EQ(other.GetFlags() & AnimationState::kDestroyNextUpdate, 0);
}

TEST_F(AnimationStateTest, AFinalSamplePosesTheStoppedTimeJustAboveTheSamplingThreshold)
{
    AnimationState& state = State(&Clip(0.0f, 2.0f), LegacyWrapMode::Once);
    Advance(state, 1.0);
    // 1 + 1.5 = 2.5 passes the end at 2, so the state stops here and is rewound, with the end kept
    // as its stopped time.
    EXPECT_TRUE(Advance(state, 1.5));
    // Brings the stopped state back for one sample at time 2 with a tiny weight, so that the last
    // pose is applied. The call must be paired with EndFinalSample, which restores the time,
    // weight and disabled state.
    state.BeginFinalSample();
    EXPECT_EQ(state.GetWrappedTime(), 2.0f);
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.0001001f);
    EXPECT_TRUE(state.IsEnabled());
    state.EndFinalSample();
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AnimationStateTest, TheClipHookRefreshesReloadedClipsAndDetachesDeletedOnes)
{
    AnimationClip& clip = Clip(0.0f, 1.0f);
    AnimationState& state = State(&clip, LegacyWrapMode::Loop);
    // Init leaves dirty flags set; clearing them shows which ones the reload sets by itself.
    state.SetDirtyFlags(0);
    clip.GetFloatCurves()[0].curve.InsertKey(Keyframe(3.0f, 2.0f));
    AnimationEvent event;
    event.time = 0.5f;
    clip.GetEvents().push_back(event);
    // Runs the hook, which refreshes the linked state: the new key at 3 stretches its range from 1
    // to 3, and the added event turns on kHasEvents.
    clip.AfterLoad(0);
    EXPECT_EQ(state.GetRange(), std::make_pair(0.0f, 3.0f));
    EXPECT_TRUE((state.GetFlags() & AnimationState::kHasEvents) != 0);
    EXPECT_EQ(state.GetDirtyFlags(), 1u);

    // The hook also has to drop the clip pointer and the events flag, or the next advance would
    // read freed memory.
    DeleteObjectNow(&clip);
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_EQ(state.GetFlags() & AnimationState::kHasEvents, 0);
    // It keeps its time running, with nothing to fire.
    Advance(state, 0.7);
    EXPECT_TRUE(g_Fired.empty());
}

TEST_F(AnimationStateTest, MixingTransformsRestrictTheAnimatedTransforms)
{
    AnimationState& state = State(&Clip(0.0f, 1.0f), LegacyWrapMode::Loop);
    Vorla::GameObject& parent = CreateGameObjectWithComponents("parent", "Transform", nullptr);
    Vorla::GameObject& child = CreateGameObjectWithComponents("child", "Transform", nullptr);
    Vorla::GameObject& other = CreateGameObjectWithComponents("other", "Transform", nullptr);
    Transform& parentTransform = *GetTransformOf(parent);
    Transform& childTransform = *GetTransformOf(child);
    Transform& otherTransform = *GetTransformOf(other);
    childTransform.SetParent(&parentTransform);
    // An empty mixing list means no restriction. From the first entry on, only listed transforms
    // are animated.
    EXPECT_TRUE(state.ShouldMixTransform(otherTransform));

    // The second argument makes the entry cover descendants too, so the child matches through its
    // parent while the unrelated transform drops out.
    state.AddMixingTransform(parentTransform.GetInstanceID(), true);
    EXPECT_TRUE(state.ShouldMixTransform(childTransform));
    EXPECT_FALSE(state.ShouldMixTransform(otherTransform));
    state.AddMixingTransform(otherTransform.GetInstanceID(), false);
    EXPECT_TRUE(state.ShouldMixTransform(otherTransform));

    // A recursive entry whose transform is gone matches nothing.
    DestroyGameObject(child);
    DestroyGameObject(parent);
    Vorla::GameObject& lone = CreateGameObjectWithComponents("lone", "Transform", nullptr);
    // This transform has no parent, so an entry that now resolves to null must not be taken as
    // equal to the missing parent.
    EXPECT_FALSE(state.ShouldMixTransform(*GetTransformOf(lone)));
    DestroyGameObject(lone);
    DestroyGameObject(other);
}

TEST_F(AnimationStateTest, AdvancingAllocatesNothing)
{
    AnimationState& looping = State(&Clip(0.0f, 1.0f, {0.1f, 0.5f, 0.9f}), LegacyWrapMode::Loop);
    AnimationState& pingPong = State(&Clip(0.0f, 1.0f, {0.0f, 0.5f, 1.0f}), LegacyWrapMode::PingPong);
    AnimationState& once = State(&Clip(0.0f, 5.0f, {1.0f}), LegacyWrapMode::Once);
    once.SetFadeOutLength(0.5f);
    // Keeps the recorder's own vector from growing while allocations are counted. The 20 steps
    // cover 7.4 seconds, which is about 22 events for each of the two cycling states and one for
    // the third, well below 256.
    g_Fired.reserve(256);
    // Taken after the setup, so only the advances are measured. They take the play-once state past
    // 4.5, where its fade begins, and past its end at 5, so fading and stopping are covered too.
    const std::pair<int64_t, size_t> before = LiveAllocations();
    for (int i = 0; i < 20; ++i)
    {
        Advance(looping, 0.37);
        Advance(pingPong, 0.37);
        Advance(once, 0.37);
    }
    EXPECT_EQ(LiveAllocations(), before);
    // Shows that events did fire; otherwise the test could pass without the scan having done any
    // work.
    EXPECT_FALSE(g_Fired.empty());
}
} // namespace
