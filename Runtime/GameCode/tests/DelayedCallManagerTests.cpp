/*
 * Runs the delayed call manager against a hand-driven clock and checks which calls run, in what
 * order and when their cleanup follows. Tests schedule named calls, advance the clock, run a pass
 * with Update and compare the names collected in a global log. The clock and the manager are
 * installed globally for the length of a test, and the clock must outlive the manager. The later
 * tests cover object destruction that is scheduled through the same manager.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

using Vorla::GameObject;

namespace
{
// Time stands still except in NextFrame, so several passes can run in one frame and results don't
// depend on the speed of the machine.
class VirtualClock final : public TimeManagerClock
{
public:
    double GetFixedTime() const override { return fixedTime; }

    double GetFrameTime() const override { return frameTime; }

    double GetCurrentTime() const override { return frameTime; }

    int32_t GetFrameCount() const override { return frame; }

    void NextFrame(double seconds)
    {
        frameTime += seconds;
        // Fixed time follows frame time, so a delay comes due at the same step whichever of the
        // two it is measured against.
        fixedTime = frameTime;
        ++frame;
    }

    double fixedTime = 0.0;
    double frameTime = 0.0;
    int32_t frame = 0;
};

// Global because the callbacks are plain functions and have no fixture to write to. SetUp clears
// it.
std::vector<std::string> g_Calls;

// userData must point to a string that lives until the call has run; the tests pass literals.
void Record(Object*, void* userData)
{
    g_Calls.push_back(static_cast<const char*>(userData));
}

void RecordCleanup(void* userData)
{
    g_Calls.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

class DelayedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        // The clock is in place before the manager exists, so delays are measured from virtual
        // time zero.
        SetTimeManagerClock(&m_Clock);
        m_Manager =
            static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
        SetDelayedCallManager(m_Manager);
        m_Target = &MakeGameObject("Target");
        // The id is kept beside the pointer because some tests destroy the target, after which
        // only the id may be used.
        m_TargetID = m_Target->GetInstanceID();
    }

    void TearDown() override
    {
        // Goes first: deleting the manager still runs pending destructions and cleanups, which
        // need the target lookup and the clock.
        DeleteObjectNow(m_Manager);
        DestroyObjectChecked(FindLoadedObject(m_TargetID), true);
        SetTimeManagerClock(nullptr);
        GetFakeHierarchy().Clear();
    }

    // The cast only satisfies the void* parameter; Record and RecordCleanup just read the name.
    void Schedule(const char* name, int32_t mode, float delay, float repeatRate = 0.0f)
    {
        m_Manager->Schedule(&Record, m_TargetID, const_cast<char*>(name), &RecordCleanup, mode, delay, repeatRate);
    }

    VirtualClock m_Clock;
    DelayedCallManager* m_Manager = nullptr;
    GameObject* m_Target = nullptr;
    InstanceID m_TargetID = 0;
};

using Calls = std::vector<std::string>;
} // namespace

// Pass kinds are separate bits, which lets a call combine one with a flag such as
// kWaitForNextFrame.
TEST(DelayedCallModes, NamedPassKinds)
{
    EXPECT_EQ(kRunFixedFrameRate, 1);
    EXPECT_EQ(kRunDynamicFrameRate, 2);
    EXPECT_EQ(kRunStartupFrame, 4);
    EXPECT_EQ(kAfterLoadingCompleted, 16);
    EXPECT_EQ(kEndOfFrame, 32);
}

TEST_F(DelayedCallTest, DueCallsRunInTimeThenSchedulingOrder)
{
    Schedule("late", kRunDynamicFrameRate, 2.0f);
    Schedule("a", kRunDynamicFrameRate, 1.0f);
    Schedule("b", kRunDynamicFrameRate, 1.0f);
    Schedule("end", kEndOfFrame, 0.0f);
    m_Clock.NextFrame(1.0);
    m_Manager->Update(kRunDynamicFrameRate);
    // At time 1.0 both a and b are due and tie, so scheduling order decides. "late" waits for 2.0,
    // and "end" is due but belongs to another pass. Each cleanup directly follows its own call.
    EXPECT_EQ(g_Calls, (Calls{"a", "cleanup a", "b", "cleanup b"}));
    g_Calls.clear();
    m_Manager->Update(kEndOfFrame);
    EXPECT_EQ(g_Calls, (Calls{"end", "cleanup end"}));
    EXPECT_EQ(m_Manager->GetPendingCount(), 1u);
}

TEST_F(DelayedCallTest, CallScheduledInsideAPassRunsInTheNext)
{
    // A lambda with captures can't become a function pointer, so the manager is reached through a
    // static.
    static DelayedCallManager* s_Manager;
    s_Manager = m_Manager;
    auto scheduleMore = [](Object* object, void*)
    {
        g_Calls.push_back("outer");
        s_Manager->Schedule(&Record, object->GetInstanceID(), const_cast<char*>("inner"), nullptr, kRunDynamicFrameRate,
                            0.0f, 0.0f);
    };
    m_Manager->Schedule(scheduleMore, m_TargetID, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    // The inner call has no delay and is due at once, yet it waits for the next Update. Otherwise
    // a call that keeps scheduling itself could hold a pass forever.
    EXPECT_EQ(g_Calls, (Calls{"outer"}));
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, (Calls{"outer", "inner"}));
}

TEST_F(DelayedCallTest, WaitForNextFrameAndEveryFrameRepeats)
{
    // The negative delay makes the call overdue from the start, so only the flag can hold it back
    // until the frame count changes.
    Schedule("next", kRunDynamicFrameRate | kWaitForNextFrame, -10.0f);
    // A repeat rate of -1 makes the call run once per frame. Three frames with two passes each
    // give three polls, not six.
    Schedule("poll", kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, -1.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Calls, Calls{});
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Clock.NextFrame(0.016);
        m_Manager->Update(kRunDynamicFrameRate);
        m_Manager->Update(kRunDynamicFrameRate); // after LateUpdate: same frame, no second run
    }
    EXPECT_EQ(g_Calls, (Calls{"next", "cleanup next", "poll", "poll", "poll"}));
    m_Manager->Cancel(m_TargetID, &Record, nullptr, nullptr);
    // A repeating call is cleaned up when it is cancelled, not after each run, since its user data
    // is still needed in between.
    EXPECT_EQ(g_Calls.back(), "cleanup poll");
    EXPECT_EQ(m_Manager->GetPendingCount(), 0u);
}

TEST_F(DelayedCallTest, TinyRepeatRateCannotHangAPass)
{
    Schedule("a", kRunDynamicFrameRate, 0.0f, 1e-6f);
    Schedule("b", kRunDynamicFrameRate, 0.0f, 1e-6f);
    // At a rate of 1e-6, 1000 seconds would owe each call about a billion repeats. The cap per
    // pass cuts this short, and both calls stay scheduled.
    m_Clock.NextFrame(1000.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_LE(g_Calls.size(), 2u * DelayedCallManager::kMaxRepeatsPerPass);
    EXPECT_GE(g_Calls.size(), 2u);
    EXPECT_EQ(m_Manager->GetPendingCount(), 2u);
}

TEST_F(DelayedCallTest, MissingObjectsOnlyCleanUpAndTearDownRunsShutdownCalls)
{
    m_Manager->Schedule(&Record, 0, const_cast<char*>("nobody"), &RecordCleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    ScheduleObjectDestruction(0, 0.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    // Without a target the call itself is skipped, but its cleanup still runs so that the user
    // data can be released. The destruction of id 0 vanishes silently.
    EXPECT_EQ(g_Calls, (Calls{"cleanup nobody"}));
    EXPECT_EQ(m_Manager->GetPendingCount(), 0u);

    g_Calls.clear();
    ScheduleObjectDestruction(m_TargetID, 5.0f);
    Schedule("pending", kRunDynamicFrameRate, 5.0f);
    // Neither entry has reached its 5 seconds. Deleting the manager carries out the destruction
    // anyway, while the ordinary call is only cleaned up.
    DeleteObjectNow(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(FindLoadedObject(m_TargetID), nullptr);
    EXPECT_EQ(g_Calls, (Calls{"cleanup pending"}));
}

TEST_F(DelayedCallTest, DelayedDestructionUsesTheCheckedPath)
{
    Vorla::Component* transform = m_Target->GetTransform();
    const InstanceID transformID = transform->GetInstanceID();
    ScheduleObjectDestruction(transformID, 1.0f);
    m_Clock.NextFrame(1.0);
    std::string reports = CaptureReports([&] { m_Manager->Update(kRunDynamicFrameRate); });
    EXPECT_NE(reports.find("Can't destroy Transform component of 'Target'."), std::string::npos);
    // The refusal is reported and the transform survives, just as when it is destroyed directly.
    EXPECT_NE(FindLoadedObject(transformID), nullptr);

    ScheduleObjectDestruction(m_TargetID, 1.0f);
    m_Clock.NextFrame(1.0);
    // The first destruction ran in the dynamic pass and this one runs in the fixed pass, so a
    // scheduled destruction is served by either.
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_EQ(FindLoadedObject(m_TargetID), nullptr);
}
