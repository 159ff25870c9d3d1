/*
 * Tests AsyncOperation's reference count and completion slot, and how PreloadManager carries
 * queued operations through performing on its loading thread, integration, and finishing on the
 * main thread. TestOperation supplies those halves and logs them, while SlotRecord counts the
 * callbacks and cleanups a slot runs. The log is shared between tests, so a test that compares it
 * first empties it with TakeOperationLog. A test's own reference lets it read an operation's state
 * after the manager has dropped its reference, and it must be released by the test itself.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Loading/tests/LoadingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Tallies what a completion slot ran. Tests keep it on the stack and pass its address as user
// data, so it must outlive any slot that still points to it.
struct SlotRecord
{
    int callbacks = 0;
    int cleanups = 0;
};

void CountCallback(Object*, void* userData)
{
    ++static_cast<SlotRecord*>(userData)->callbacks;
}

// Receives the user data but no object, so it can still run when the slot's owner has been
// deleted.
void CountCleanup(void* userData)
{
    ++static_cast<SlotRecord*>(userData)->cleanups;
}

// Makes an object that can own a completion slot. The caller deletes it with DeleteObjectNow,
// either early to test a dead owner or at the end of the test.
Object& MakeLiveObject()
{
    return *CreateObjectByClassID(49, 0, kMemBaseObject); // a text asset
}
} // namespace

// A new operation starts with one reference: Retain makes it two, the first Release leaves one,
// and the second destroys the operation.
TEST(AsyncOperation, LastReleaseDestroysOnce)
{
    // The counter is static and other tests destroy operations too, so it has to start from zero
    // here.
    TestOperation::destroyed = 0;
    TestOperation* operation = new TestOperation("a");
    operation->Retain();
    operation->Release();
    EXPECT_EQ(TestOperation::destroyed, 0);
    EXPECT_EQ(operation->GetRefCount(), 1);
    // The pointer is dangling after this call, which is why the check below reads the static
    // counter and not the operation.
    operation->Release();
    EXPECT_EQ(TestOperation::destroyed, 1);
}

// Invoking or cancelling empties the slot, and its cleanup runs exactly once either way. The
// counts are cumulative over one record: callbacks stays at 1 after the first part, while cleanups
// goes 1, 2, 3 and then stays at 3.
TEST(AsyncOperation, CompletionSlotRunsCleanupOnceAndCallbackOnlyForLiveObject)
{
    TestOperation* operation = new TestOperation("slot");
    SlotRecord record;

    Object& live = MakeLiveObject();
    operation->SetCompletionCallback(&CountCallback, &live, &record, &CountCleanup);
    operation->InvokeCompletionCallback();
    operation->InvokeCompletionCallback(); // the slot is empty now
    EXPECT_EQ(record.callbacks, 1);
    EXPECT_EQ(record.cleanups, 1);

    Object& gone = MakeLiveObject();
    operation->SetCompletionCallback(&CountCallback, &gone, &record, &CountCleanup);
    // The owner dies while the slot is still filled. Invoking must then skip the callback but
    // still run the cleanup, or the user data would never be given back.
    DeleteObjectNow(&gone);
    operation->InvokeCompletionCallback();
    EXPECT_EQ(record.callbacks, 1);
    EXPECT_EQ(record.cleanups, 2);

    operation->SetCompletionCallback(&CountCallback, &live, &record, &CountCleanup);
    // Cancelling runs the cleanup without the callback even though the owner is alive. The second
    // cancel finds an empty slot, so cleanups rises from 2 to 3 and no further.
    operation->CancelCompletionCallback();
    operation->CancelCompletionCallback();
    EXPECT_EQ(record.callbacks, 1);
    EXPECT_EQ(record.cleanups, 3);

    // Empty functions clear the slot without calling anything.
    operation->SetCompletionCallback(&CountCallback, &live, &record, &CountCleanup);
    // The cleanup of the slot being replaced is skipped as well, so user data that needs freeing
    // must go through a cancel, not through this call.
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(operation->HasCompletionCallback());
    operation->CancelCompletionCallback();
    EXPECT_EQ(record.cleanups, 3);

    DeleteObjectNow(&live);
    operation->Release();
}

TEST(AsyncOperation, TheDefaultsIgnoreWhatIsSetAndManagedOperationsStorePriority)
{
    // Overrides no priority or activation function, so the checks below see the base class's own
    // behaviour.
    struct Plain final : AsyncOperation
    {
        bool IsDone() const override { return false; }

        float GetProgress() const override { return 0.0f; }
    };

    Plain* plain = new Plain;
    plain->SetPriority(7);
    EXPECT_EQ(plain->GetPriority(), 0);
    plain->SetActivationAllowed(false);
    EXPECT_TRUE(plain->GetActivationAllowed());
    plain->Release();

    // TestOperation derives from PreloadManagerOperation, which keeps the value it is given; the
    // -3 shows that negative priorities are not clamped.
    TestOperation* operation = new TestOperation("p");
    operation->SetPriority(-3);
    EXPECT_EQ(operation->GetPriority(), -3);
    operation->Release();
}

TEST(PreloadManager, BudgetByLoadingPriority)
{
    // Pairs of loading priority and expected milliseconds. The values 3, 7 and -1 get the same 4
    // ms as priority 1, which is what a new manager starts with.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (auto [priority, budget] : cases)
    {
        EXPECT_EQ(PreloadBudgetMilliseconds(priority), budget) << "priority " << priority;
    }
}

// The highest priority goes first and equal priorities keep their queue order, so "zero" is queued
// first but performed last, after both operations of priority 5.
TEST(PreloadManager, PerformsByPriorityAndFinishesInTakenOrder)
{
    TakeOperationLog();
    PreloadManager manager;
    EXPECT_EQ(manager.GetLoadingPriority(), 1);
    const std::pair<const char*, int> queued[] = {{"zero", 0}, {"five", 5}, {"five again", 5}};
    for (auto [name, priority] : queued)
    {
        TestOperation* operation = new TestOperation(name);
        operation->SetPriority(priority);
        manager.AddToQueue(operation);
        // The queue holds its own reference, so the manager is now the sole owner and the pointer
        // must not be used again.
        operation->Release();
    }
    // Queuing does not start the thread; the next main-thread step does.
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_TRUE(manager.HasPendingOperations());

    manager.WaitForAllOperations();
    EXPECT_FALSE(manager.HasPendingOperations());
    // Waiting for everything must leave the loading priority as it was before.
    EXPECT_EQ(manager.GetLoadingPriority(), 1);
    std::vector<std::string> log = TakeOperationLog();
    // The thread may perform ahead of the main thread's finishing; the two orders must each hold.
    std::vector<std::string> performs, finishes;
    for (const std::string& entry : log)
    {
        (entry.rfind("perform", 0) == 0 ? performs : finishes).push_back(entry);
    }
    EXPECT_EQ(performs, (std::vector<std::string>{"perform five", "perform five again", "perform zero"}));
    EXPECT_EQ(finishes, (std::vector<std::string>{"finish five", "finish five again", "finish zero"}));
    manager.Stop();
}

TEST(PreloadManager, StepIntegratesUntilDoneThenFinishesWithCallback)
{
    TakeOperationLog();
    PreloadManager manager;
    TestOperation* operation = new TestOperation("slices");
    int slices = 0;
    // Returns false for the first two slices and true on the third. The lambda captures the local
    // counter by reference, so the operation must not be integrated after this test returns.
    operation->integrate = [&]
    {
        return ++slices >= 3;
    };
    Object& owner = MakeLiveObject();
    SlotRecord record;
    operation->SetCompletionCallback(&CountCallback, &owner, &record, &CountCleanup);
    manager.AddToQueue(operation);

    // A step may find the operation still on the loading thread or between two slices, so the
    // number of steps needed is not fixed.
    while (!operation->IsDone())
    {
        manager.MainThreadStep(false);
    }
    EXPECT_GE(slices, 3);
    EXPECT_EQ(record.callbacks, 1);
    EXPECT_EQ(record.cleanups, 1);
    EXPECT_EQ(operation->GetRefCount(), 1); // the manager has dropped its reference
    operation->Release();
    DeleteObjectNow(&owner);
    manager.Stop();
}

// While the first operation is blocked, steps report kActivationBlocked and the later one stays
// queued. Stop then treats them differently: what was already performed is finished, and what the
// thread never took is dropped.
TEST(PreloadManager, ActivationBlockHoldsLaterOperationsUntilStop)
{
    TakeOperationLog();
    PreloadManager manager;
    TestOperation* blocked = new TestOperation("blocked");
    blocked->activationAllowed = false;
    blocked->mayContinue = false; // the thread takes nothing else until it is finished
    TestOperation* later = new TestOperation("later");
    SlotRecord blockedSlot, laterSlot;
    Object& owner = MakeLiveObject();
    blocked->SetCompletionCallback(&CountCallback, &owner, &blockedSlot, &CountCleanup);
    later->SetCompletionCallback(&CountCallback, &owner, &laterSlot, &CountCleanup);
    manager.AddToQueue(blocked);
    manager.AddToQueue(later);

    // Until the thread has performed the operation there is nothing to activate, so a step could
    // return something other than kActivationBlocked.
    while (blocked->GetStatus() != PreloadManagerOperation::kPerformed)
    {
        manager.MainThreadStep(false);
    }
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(manager.MainThreadStep(false), PreloadManager::kActivationBlocked);
    }
    EXPECT_FALSE(blocked->IsDone());

    // Waiting gives up with a warning instead of hanging.
    const std::string reports = CaptureReports([&] { manager.WaitForAllOperations(); });
    EXPECT_NE(reports.find("activation disallowed"), std::string::npos) << reports;
    EXPECT_FALSE(blocked->IsDone());

    // Stop finishes the performed operation although activation is still disallowed, so its
    // callback runs. The queued one is dropped: it never becomes done and its slot runs the
    // cleanup without the callback.
    manager.Stop();
    EXPECT_TRUE(blocked->IsDone());
    EXPECT_EQ(blockedSlot.callbacks, 1);
    EXPECT_FALSE(later->IsDone());
    EXPECT_EQ(laterSlot.callbacks, 0);
    EXPECT_EQ(laterSlot.cleanups, 1);
    EXPECT_EQ(TakeOperationLog(), (std::vector<std::string>{"perform blocked", "finish blocked"}));
    EXPECT_FALSE(manager.HasPendingOperations());
    blocked->Release();
    later->Release();
    DeleteObjectNow(&owner);
}

// The second pass shows that a stopped manager accepts new work and starts its thread again.
TEST(PreloadManager, RestartsAfterStop)
{
    TakeOperationLog();
    PreloadManager manager;
    for (const char* name : {"first", "second"})
    {
        TestOperation* operation = new TestOperation(name);
        manager.AddToQueue(operation);
        manager.WaitForAllOperations();
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
        manager.Stop();
        EXPECT_FALSE(manager.IsThreadRunning());
    }
    // One operation is in flight at a time, so thread and main thread cannot interleave and the
    // whole log can be compared as a single order.
    EXPECT_EQ(TakeOperationLog(),
              (std::vector<std::string>{"perform first", "finish first", "perform second", "finish second"}));
}

// Uses the global manager, because creating the unload operation registers it there without an
// AddToQueue call. Stopping drops the operation unfinished, so it is no longer pending and yet not
// done.
TEST(PreloadManager, UnusedAssetUnloadAloneCountsAsPending)
{
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation(false);
    EXPECT_TRUE(GetPreloadManager().HasPendingOperations());
    StopPreloadManager();
    EXPECT_FALSE(GetPreloadManager().HasPendingOperations());
    EXPECT_FALSE(operation->IsDone());
    // The creating function hands the caller a reference, which is still valid after the manager
    // has let go of its own.
    operation->Release();
    DestroyPreloadManager();
}

namespace
{
// Carries the manager into the callback and the newly made operation back out to the test.
struct FollowUp
{
    PreloadManager* manager;
    TestOperation* queued = nullptr;
};

// A completion callback that queues one more operation.
void QueueFollowUp(Object*, void* userData)
{
    auto* followUp = static_cast<FollowUp*>(userData);
    // The creation reference stays in this field, so the test can read the operation later and has
    // to release it.
    followUp->queued = new TestOperation("follow-up");
    followUp->manager->AddToQueue(followUp->queued);
}

// Keeps the relative order of the matching entries, so performs and finishes can each be checked
// even when the two threads interleave in the log.
std::vector<std::string> EntriesStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& entry : log)
    {
        // A backward search starting at position 0 can match only at the very start, which makes
        // this a starts-with test.
        if (entry.rfind(prefix, 0) == 0)
        {
            kept.push_back(entry);
        }
    }
    return kept;
}
} // namespace

// On a stepped clock a frame's loading step finishes what was queued before it, however slowly the
// loading thread runs, and the thread takes nothing between the steps.
TEST(PreloadManager, SteppedLoadingFinishesWhatWasQueuedBeforeTheStepAtAnyThreadSpeed)
{
    // Without a delay the thread may run ahead of the step; with 0.03 s per operation the step has
    // to wait for it. The expectations are the same for both.
    for (const double delay : {0.0, 0.03})
    {
        SCOPED_TRACE(testing::Message() << "thread delay " << delay << " s");
        TakeOperationLog();
        PreloadManager manager;
        manager.SetSteppedLoading(true);
        manager.SetPerformDelayForTesting(delay);
        TestOperation* low = new TestOperation("low");
        TestOperation* high = new TestOperation("high");
        high->SetPriority(5);
        int slices = 0;
        low->integrate = [&]
        {
            return ++slices >= 4;
        };
        Object& owner = MakeLiveObject();
        FollowUp followUp{&manager};
        // No cleanup is given because the user data is a local of this loop body and needs no
        // freeing.
        high->SetCompletionCallback(&QueueFollowUp, &owner, &followUp, nullptr);
        manager.AddToQueue(low);
        manager.AddToQueue(high);
        // In stepped mode queuing alone hands nothing to the thread, so the log must still be
        // empty whatever the delay.
        EXPECT_TRUE(TakeOperationLog().empty());

        manager.PlayerLoopUpdate();
        EXPECT_TRUE(low->IsDone());
        EXPECT_TRUE(high->IsDone());
        EXPECT_GE(slices, 4) << "one step integrates every slice";
        const std::vector<std::string> log = TakeOperationLog();
        EXPECT_EQ(EntriesStartingWith(log, "perform"), (std::vector<std::string>{"perform high", "perform low"}));
        EXPECT_EQ(EntriesStartingWith(log, "finish"), (std::vector<std::string>{"finish high", "finish low"}));
        // Queued by a callback of the step: it waits for the next one.
        ASSERT_NE(followUp.queued, nullptr);
        // If a step also took work queued by its own callbacks, a callback that keeps queuing
        // could hold the frame indefinitely.
        EXPECT_FALSE(followUp.queued->IsDone());
        EXPECT_TRUE(manager.HasPendingOperations());

        manager.PlayerLoopUpdate();
        EXPECT_TRUE(followUp.queued->IsDone());
        EXPECT_EQ(TakeOperationLog(), (std::vector<std::string>{"perform follow-up", "finish follow-up"}));

        // A wait for everything takes what no step has handed the thread yet.
        TestOperation* waited = new TestOperation("waited");
        manager.AddToQueue(waited);
        manager.WaitForAllOperations();
        EXPECT_TRUE(waited->IsDone());
        EXPECT_FALSE(manager.HasPendingOperations());

        manager.Stop();
        for (TestOperation* operation : {low, high, followUp.queued, waited})
        {
            operation->Release();
        }
        DeleteObjectNow(&owner);
    }
}

// A step stops quietly at an operation whose activation is disallowed, once the thread has done what
// it can: the next operation performed when the thread may go on, left queued when it must wait.
TEST(PreloadManager, SteppedLoadingStopsAtABlockedActivationOnceTheThreadIsParked)
{
    // The performed list is the whole log expected after the blocked frames; it holds no finish
    // entry because nothing may finish behind the blocked operation.
    struct Case
    {
        bool mayContinue;
        std::vector<std::string> performed;
    };

    const Case cases[] = {
        {true, {"perform blocked", "perform later"}},
        {false, {"perform blocked"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "thread may continue: " << c.mayContinue);
        TakeOperationLog();
        PreloadManager manager;
        manager.SetSteppedLoading(true);
        manager.SetPerformDelayForTesting(0.01);
        TestOperation* blocked = new TestOperation("blocked");
        blocked->activationAllowed = false;
        blocked->mayContinue = c.mayContinue;
        TestOperation* later = new TestOperation("later");
        manager.AddToQueue(blocked);
        manager.AddToQueue(later);

        // Repeating the frame shows that the blocked state is stable: later frames perform nothing
        // twice and finish nothing.
        for (int frame = 0; frame < 3; ++frame)
        {
            const std::string reports = CaptureReports([&] { manager.PlayerLoopUpdate(); });
            // Unlike WaitForAllOperations, which reports a disallowed activation, a frame step
            // must report nothing, since a block can last many frames.
            EXPECT_EQ(reports, "");
            EXPECT_FALSE(blocked->IsDone());
            EXPECT_FALSE(later->IsDone());
        }
        EXPECT_EQ(TakeOperationLog(), c.performed);

        // Lifting the block lets a single step finish both operations. When the thread had to
        // wait, that same step also has to get "later" performed first.
        blocked->activationAllowed = true;
        manager.PlayerLoopUpdate();
        EXPECT_TRUE(blocked->IsDone());
        EXPECT_TRUE(later->IsDone());
        EXPECT_FALSE(manager.HasPendingOperations());
        manager.Stop();
        blocked->Release();
        later->Release();
    }
}
