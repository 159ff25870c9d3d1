#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace
{
struct FakeClock
{
    double now = 100.0;

    static double Read(void* context) { return static_cast<FakeClock*>(context)->now; }
};

// A time manager made through the class registry, driven by a clock the test sets.
class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Object* object = CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject);
        ASSERT_NE(object, nullptr);
        time = dynamic_cast<TimeManager*>(object);
        ASSERT_NE(time, nullptr);
        time->SetClock(&FakeClock::Read, &clock);
        time->ResetTime(true);
    }

    void TearDown() override { DeleteObjectNow(time); }

    // Runs one frame at clock reading `at`; the result is the number of fixed steps granted.
    int Frame(double at)
    {
        clock.now = at;
        time->UpdateTime();
        int steps = 0;
        while (time->StepFixedTime())
        {
            ++steps;
            EXPECT_TRUE(time->IsUsingFixedTimeStep());
            EXPECT_EQ(time->GetDeltaTime(), time->GetFixedDeltaTime());
            if (steps > 1000)
            {
                ADD_FAILURE() << "the fixed loop does not end";
                break;
            }
        }
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        return steps;
    }

    FakeClock clock;
    TimeManager* time = nullptr;
};

// Records the transferred fields in order and, when given values, reads them in by name.
class FloatFieldTransfer
{
public:
    template <class T>
    void Transfer(T& data, const char* name, int32_t = 0)
    {
        names.push_back(name);
        auto stored = values.find(name);
        if (stored != values.end())
        {
            data = stored->second;
        }
    }

    std::vector<std::string> names;
    std::map<std::string, float> values;
};
} // namespace

TEST_F(TimeManagerTest, IsTheRegisteredClassWithItsDefaults)
{
    EXPECT_FALSE(IsPlaceholderClass(TimeManager::kClassID));
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_TRUE(time->IsDerivedFrom(GlobalGameManager::kClassID));
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(time->GetTimeScale(), 1.0f);
    EXPECT_EQ(time->GetVSyncFrameRate(), -1);
    // Reset as playing: a frame of 0.02 s is assumed before the first real one.
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 50.0f);

    time->ResetTime(false);
    EXPECT_EQ(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(time->GetInvDeltaTime(), 0.0f);
}

TEST_F(TimeManagerTest, FirstFramesKeepTimeThenFollowTheClock)
{
    // The first update after a reset only counts the frame.
    clock.now = 100.5;
    time->UpdateTime();
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_EQ(time->GetRenderFrameCount(), 1);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_DOUBLE_EQ(time->GetUnscaledTime(), 0.5);
    EXPECT_DOUBLE_EQ(time->GetUnscaledDeltaTime(), 0.5);

    // The first frame after the load advances by exactly 0.02 whatever the clock says.
    clock.now = 101.0;
    time->UpdateTime();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), double(1.0f * 0.02f));
    EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetDynamicTime().smoothingWeight, 0.0f);

    // From then on the time follows the clock exactly at scale 1.
    clock.now = 101.05;
    time->UpdateTime();
    EXPECT_NEAR(time->GetCurTime(), double(0.02f) + 0.05, 1e-12);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(time->GetInvDeltaTime(), 20.0f, 1e-3f);
    EXPECT_NEAR(time->GetSmoothDeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 0.05, 1e-12);
    EXPECT_EQ(time->GetFrameCount(), 3);

    // A clock that does not move still advances time by the smallest step, which is its delta.
    const double before = time->GetCurTime();
    time->UpdateTime();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), before + 0.00001);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.00001f);
    EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);
    EXPECT_NEAR(time->GetRealtime(), 1.05, 1e-12);
}

TEST_F(TimeManagerTest, SmoothedDeltaFollowsTheWeightedAverage)
{
    Frame(100.0);
    Frame(100.0);
    Frame(100.1); // delta 0.1, weight 0.2: takes the delta as it is
    EXPECT_NEAR(time->GetSmoothDeltaTime(), 0.1f, 1e-6f);
    Frame(100.15); // delta 0.05, weight 0.36: k = 5/9
    EXPECT_NEAR(time->GetSmoothDeltaTime(), (4.0f / 9.0f) * 0.1f + (5.0f / 9.0f) * 0.05f, 1e-6f);
}

TEST_F(TimeManagerTest, AStallAdvancesByTheMaximumStepAndGrantsWhatFits)
{
    struct Case
    {
        const char* what;
        double lastFrame; // clock of the frame before the stall
        int stepsThen;
        int stepsAfterStall;
    };

    // The fixed clock left behind the frame clock decides between 16 and 17 steps.
    const Case cases[] = {
        {"nothing left over", 100.02, 2, 16},
        {"0.019 s left over", 100.039, 2, 17},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        time->ResetTime(true);
        EXPECT_EQ(Frame(100.0), 1); // the first fixed frame is granted without advancing
        EXPECT_EQ(Frame(100.0), 1); // time 0.02: one step to 0.02
        EXPECT_EQ(Frame(c.lastFrame), c.stepsThen - 1);
        const double before = time->GetCurTime();
        EXPECT_EQ(Frame(c.lastFrame + 2.0), c.stepsAfterStall);
        EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-7);
        EXPECT_NEAR(time->GetDeltaTime(), 1.0f / 3.0f, 1e-6f);
        EXPECT_DOUBLE_EQ(time->GetUnscaledDeltaTime(), 2.0);
        // The fixed clock never runs ahead of the frame clock.
        EXPECT_LE(time->GetFixedTime().currentTime, time->GetCurTime());
        EXPECT_GT(time->GetFixedTime().currentTime + time->GetFixedDeltaTime(), time->GetCurTime());
    }
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsTimeAndFixedSteps)
{
    time->SetTimeScale(0.0f);
    EXPECT_EQ(Frame(100.0), 1); // only the first fixed frame
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ(Frame(100.0 + 0.1 * i), 0);
        EXPECT_EQ(time->GetCurTime(), 0.0);
        EXPECT_EQ(time->GetDeltaTime(), 0.0f);
        EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);
    }
    EXPECT_EQ(time->GetFrameCount(), 6);
}

TEST_F(TimeManagerTest, OtherTimeScalesScaleTheElapsedTime)
{
    time->SetTimeScale(2.0f);
    Frame(100.0);
    Frame(100.0); // first frame after the load: 2 * 0.02
    EXPECT_DOUBLE_EQ(time->GetCurTime(), double(2.0f * 0.02f));
    const double before = time->GetCurTime();
    EXPECT_EQ(Frame(100.1), 10); // 0.2 s of game time at 0.02 per step
    EXPECT_DOUBLE_EQ(time->GetCurTime(), before + double(2.0f * static_cast<float>(0.1)));

    time->SetTimeScale(0.5f);
    const double slow = time->GetCurTime();
    Frame(100.2);
    EXPECT_NEAR(time->GetCurTime() - slow, 0.05, 1e-6);
}

TEST_F(TimeManagerTest, LevelLoadAndPauseRestartTheFirstFrames)
{
    Frame(100.0);
    Frame(100.0);
    Frame(100.5);
    const double atLoad = time->GetCurTime();
    time->DidLoadLevel();
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-12);
    Frame(107.0); // first frame again: no advance
    EXPECT_EQ(time->GetCurTime(), atLoad);
    Frame(107.5); // first frame after the load: 0.02
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-6);

    time->DidChangePause();
    const double beforePause = time->GetCurTime();
    Frame(150.0);
    EXPECT_NEAR(time->GetCurTime() - beforePause, 0.02, 1e-6);
    Frame(150.1);
    EXPECT_NEAR(time->GetCurTime() - beforePause, 0.12, 1e-6);
}

TEST_F(TimeManagerTest, ConsistencyCheckClampsStoredSettings)
{
    struct Case
    {
        float fixed;
        float maximum;
        float fixedAfter;
        float maximumAfter;
    };

    const Case cases[] = {
        {0.00001f, 0.33f, 0.0001f, 0.33f},
        {20.0f, 30.0f, 10.0f, 10.0f},
        {0.05f, 0.01f, 0.05f, 0.05f},
        {0.02f, 0.25f, 0.02f, 0.25f},
        {-1.0f, 0.25f, 0.0001f, 0.25f},
        // Not-a-number from a file would grant fixed steps without end; it takes the defaults.
        {std::nanf(""), 0.25f, 0.02f, 0.25f},
        {0.05f, std::nanf(""), 0.05f, 0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        FloatFieldTransfer read;
        read.values = {{"Fixed Timestep", c.fixed}, {"Maximum Allowed Timestep", c.maximum}};
        time->Transfer(read);
        time->CheckConsistency();
        time->AfterLoad(kAfterLoadFromFile);
        EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), c.fixedAfter);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), c.maximumAfter);
        EXPECT_FLOAT_EQ(time->GetFixedTime().invDeltaTime, 1.0f / c.fixedAfter);
        EXPECT_FLOAT_EQ(time->GetFixedTime().smoothDeltaTime, c.fixedAfter);
    }

    FloatFieldTransfer read;
    read.values = {{"m_TimeScale", std::nanf("")}};
    time->Transfer(read);
    time->CheckConsistency();
    EXPECT_EQ(time->GetTimeScale(), 1.0f);
    Frame(100.0);
    Frame(100.1);
    // Fixed delta and maximum step are 0.05 from the last case: time 0.02 + 0.05, one step.
    EXPECT_EQ(Frame(100.2), 1);
    EXPECT_NEAR(time->GetCurTime(), 0.07, 1e-6);
}

// Settings far outside any project's (a damaged file) are bounded, with a warning, so that every
// frame ends after a bounded number of fixed steps.
TEST_F(TimeManagerTest, ExtremeStoredSettingsAreBoundedSoEveryFrameEnds)
{
    struct Case
    {
        const char* what;
        float fixed;
        float maximum;
        float scale;
        float maximumAfter;
        float scaleAfter;
        bool warns;
    };

    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"damaged file", 1e-38f, 6e28f, 1.7e25f, 0.01f, 100.0f, true},
        {"infinite values", 0.02f, infinity, infinity, 2.0f, 100.0f, true},
        {"negative time scale", 0.02f, 0.25f, -3.0f, 0.25f, 0.0f, true},
        {"long steps at scale 1", 0.02f, 30.0f, 1.0f, 10.0f, 1.0f, true},
        {"fast but sane", 0.01f, 0.1f, 10.0f, 0.1f, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FloatFieldTransfer read;
        read.values = {{"Fixed Timestep", c.fixed}, {"Maximum Allowed Timestep", c.maximum}, {"m_TimeScale", c.scale}};
        time->Transfer(read);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        time->CheckConsistency();
        const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        time->AfterLoad(kAfterLoadFromFile);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), c.maximumAfter);
        EXPECT_FLOAT_EQ(time->GetTimeScale(), c.scaleAfter);
        EXPECT_EQ(console.find("The stored time settings were out of range") != std::string::npos, c.warns) << console;

        // The first frame after the load, then a stall: each grants a bounded count.
        time->ResetTime(true);
        for (double at : {200.0, 200.01, 260.0, 260.5})
        {
            clock.now = at;
            time->UpdateTime();
            long steps = 0;
            while (time->StepFixedTime() && steps <= 20001)
            {
                ++steps;
            }
            EXPECT_LE(steps, 20001) << "at " << at;
        }
    }
}

TEST_F(TimeManagerTest, TransfersItsThreeSettingsInOrder)
{
    FloatFieldTransfer transfer;
    transfer.values = {{"m_TimeScale", 0.25f}};
    time->Transfer(transfer);
    const std::vector<std::string> expected = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    EXPECT_EQ(transfer.names, expected);
    EXPECT_EQ(time->GetTimeScale(), 0.25f);
}

TEST_F(TimeManagerTest, ASteppedClockMovesFrameAndRealTimeTogether)
{
    SteppedClock stepped(50.0);
    stepped.Install(*time);
    time->UpdateTime();
    for (int frame = 0; frame < 120; ++frame)
    {
        stepped.Advance(1.0 / 60.0);
        time->UpdateTime();
    }
    EXPECT_NEAR(time->GetRealtime(), 2.0, 1e-9);
    EXPECT_NEAR(time->GetDeltaTime(), 1.0 / 60.0, 1e-6);

    stepped.Advance(-1.0);
    stepped.Advance(std::numeric_limits<double>::quiet_NaN());
    stepped.JumpTo(10.0);
    EXPECT_NEAR(time->GetRealtime(), 2.0, 1e-9) << "the clock never runs backwards";

    WaitForRealtime(*time, 2.67);
    EXPECT_NEAR(time->GetRealtime(), 2.67, 1e-9) << "a stepped clock jumps to the mark";
    WaitForRealtime(*time, 1.0);
    EXPECT_NEAR(time->GetRealtime(), 2.67, 1e-9) << "a mark already passed returns at once";
}

// 1/60 is not exact as the stored single-precision step: the steps must still keep pace with frames
// of 1/60 s, one step a frame (two at half the step), neither lost nor doubled however long the run.
TEST_F(TimeManagerTest, FramesOfOneFixedStepGrantOneStepEachWithoutDrift)
{
    for (const auto& [frames, perFrame] : {std::pair{3600, 1}, std::pair{3600, 2}, std::pair{216000, 1}})
    {
        SCOPED_TRACE(testing::Message() << frames << " frames of " << perFrame << " steps");
        time->SetFixedDeltaTime(1.0f / (60.0f * float(perFrame)));
        SteppedClock stepped(12.0);
        stepped.Install(*time);
        // The first frame keeps time 0 and the one after the load advances by 0.02: both are left
        // out, as the first frames of every run.
        for (int warmUp = 0; warmUp < 2; ++warmUp)
        {
            stepped.Advance(1.0 / 60.0);
            Frame(stepped.Now());
        }
        int uneven = 0;
        int total = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            stepped.Advance(1.0 / 60.0);
            const int steps = Frame(stepped.Now());
            total += steps;
            uneven += steps != perFrame ? 1 : 0;
        }
        EXPECT_EQ(uneven, 0);
        EXPECT_EQ(total, frames * perFrame);
        time->SetClock(&FakeClock::Read, &clock);
        time->ResetTime(true);
    }
}

TEST_F(TimeManagerTest, WaitingOnTheMachineClockReturnsOnceTheMarkIsReached)
{
    time->SetClock(nullptr, nullptr);
    time->ResetTime(true);
    const double mark = time->GetRealtime() + 0.003;
    WaitForRealtime(*time, mark);
    EXPECT_GE(time->GetRealtime(), mark);
}
