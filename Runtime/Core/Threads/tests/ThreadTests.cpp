/*
 * Runs threads, locks, semaphores and processor counts through small scenarios with fixed expected
 * results. Most thread tests pass a record through the untyped pointer of Thread::Run to an entry
 * function, which stores its finding in an atomic that the test reads after joining or polling.
 * Semaphores and atomics order the two sides, so that a check depends on a known state rather than
 * on timing. The records mostly live on the test's stack, which makes joining before the scope
 * ends part of each such scenario. Pure calculations are checked against tables of cases.
 */
#include "Runtime/Core/Threads/CappedSemaphore.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/MutexContention.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>

namespace
{
// Shared between a test and its thread. Entry functions that use self need it set before Run,
// since they dereference it without a null check. A value of 0 means nothing is recorded yet; 1
// and 2 are the two outcomes an entry function can report.
struct Gate
{
    PlatformSemaphore go;
    PlatformSemaphore started;
    std::atomic<int> value{0};
    Thread* self = nullptr;
};

void* ReturnUserData(void* userData)
{
    return userData;
}

// Ends solely through the quit flag, so it has to be joined with WaitForExit(true). Signalling
// started first lets the test ask for the quit when this function is known to be running.
void* SpinUntilQuit(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->started.Signal();
    while (!gate->self->IsQuitSignaled())
    {
        sched_yield();
    }
    return nullptr;
}

void* WaitForGoThenRecordQuit(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->go.WaitForSignal();
    // Records 1 if a quit was requested and 2 if not, keeping both apart from the initial 0 of a
    // thread that never got here.
    gate->value.store(gate->self->IsQuitSignaled() ? 1 : 2);
    return nullptr;
}

void* JoinItself(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    // Holds the self-join back until the creating thread has returned from Run and signalled go.
    gate->go.WaitForSignal();
    gate->self->WaitForExit(false);
    // Reports 2 when the self-join has given up the platform handle.
    gate->value.store(gate->self->GetPlatformThread().HasHandle() ? 1 : 2);
    return nullptr;
}

void* RecordNameAndMainThread(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    // The expected name is the first 15 characters of the one the test sets, because Linux thread
    // names hold 16 bytes including the terminating zero.
    gate->value.store(std::string(name) == "VorlaWorkerWith" && !CurrentThreadIsMainThread() ? 1 : 2);
    return nullptr;
}

// The start hook adds 1 and the exit hook adds 10, so a total of 11 means that each ran once.
std::atomic<int> g_HookLog{0};
// Moves 0, 1, 2, 3 through start hook, entry function and exit hook. The last two advance it only
// from the step just before theirs and otherwise store -1, so a final 3 proves the order.
std::atomic<int> g_EntryStep{0};

void OnThreadStart()
{
    g_HookLog.fetch_add(1);
    g_EntryStep.store(1);
}

void OnThreadExit()
{
    g_HookLog.fetch_add(10);
    g_EntryStep.store(g_EntryStep.load() == 2 ? 3 : -1);
}

void* CheckStartHookRan(void*)
{
    g_EntryStep.store(g_EntryStep.load() == 1 ? 2 : -1);
    return nullptr;
}
} // namespace

TEST(Thread, RunPassesUserDataAndEndsIdle)
{
    int token = 0;
    Thread thread;
    EXPECT_EQ(thread.GetPriority(), Thread::kNormalPriority);
    ASSERT_TRUE(thread.Run(&ReturnUserData, &token));
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.GetPlatformThread().HasHandle());
    // A finished Thread can run again and its quit flag is cleared by the new run.
    ASSERT_TRUE(thread.Run(&ReturnUserData, &token));
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, WaitForExitSignalsQuitOnlyWhenAsked)
{
    Gate gate;
    Thread thread;
    gate.self = &thread;
    ASSERT_TRUE(thread.Run(&SpinUntilQuit, &gate));
    gate.started.WaitForSignal();
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());

    Gate second;
    second.self = &thread;
    ASSERT_TRUE(thread.Run(&WaitForGoThenRecordQuit, &second));
    // The signal is banked if the thread has not reached its wait yet, so the order of the two
    // does not matter.
    second.go.Signal();
    thread.WaitForExit(false);
    EXPECT_EQ(second.value.load(), 2);
    // The first run raised this flag, so a false here also shows that the second Run cleared it.
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, WaitForExitOnNeverStartedThreadIsSilent)
{
    Thread thread;
    testing::internal::CaptureStdout();
    thread.WaitForExit(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, JoiningItselfReportsAndDoesNotBlock)
{
    // A thread that joined itself is never joined by anyone: keep its records alive for good.
    static Gate gate;
    static Thread thread;
    thread.SetName("SelfJoiner");
    gate.self = &thread;
    // The gate is static, so when the test is repeated in one process the 2 from the previous pass
    // would end the polling loop too early.
    gate.value.store(0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(thread.Run(&JoinItself, &gate));
    gate.go.Signal();
    // Polls the value instead of joining, because the self-join gives up the handle. The value is
    // stored after that join returns, so both messages are already out when the capture ends.
    while (gate.value.load() == 0)
    {
        sched_yield();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("***Thread 'SelfJoiner' tried to join itself!***"), std::string::npos);
    EXPECT_NE(output.find("Error joining threads: "), std::string::npos);
    EXPECT_EQ(gate.value.load(), 2);
}

TEST(Thread, FailedCreationIsReportedAndLeavesThreadIdle)
{
    Thread thread;
    thread.SetName("TooBig");
    testing::internal::CaptureStdout();
    // No system can map a stack of a quarter of the address space.
    EXPECT_FALSE(thread.Run(&ReturnUserData, nullptr, size_t(1) << 62));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Thread 'TooBig' could not be created"), std::string::npos);
    EXPECT_FALSE(thread.IsRunning());
    // Waiting after a failed creation must return, as there is no thread to join.
    thread.WaitForExit();
}

TEST(Thread, NameIsTruncatedToTheSystemLimit)
{
    Gate gate;
    Thread thread;
    thread.SetName("VorlaWorkerWithALongName");
    ASSERT_TRUE(thread.Run(&RecordNameAndMainThread, &gate));
    thread.WaitForExit();
    EXPECT_EQ(gate.value.load(), 1);
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_TRUE(pthread_equal(MainThreadID, GetCurrentThreadID()));
}

TEST(Thread, EngineHooksSurroundTheEntryFunction)
{
    g_HookLog.store(0);
    g_EntryStep.store(0);
    SetEngineThreadHooks(&OnThreadStart, &OnThreadExit);
    Thread thread;
    ASSERT_TRUE(thread.Run(&CheckStartHookRan, nullptr));
    thread.WaitForExit();
    // The hooks are global, so they are removed before other tests start threads, but after the
    // join, so that the exit hook has run.
    SetEngineThreadHooks(nullptr, nullptr);
    EXPECT_EQ(g_HookLog.load(), 11);
    EXPECT_EQ(g_EntryStep.load(), 3);
}

TEST(Thread, PriorityMapping)
{
    struct Case
    {
        int priority;
        int expected;
    };

    // Normal 10 under limits 1 ... 99.
    const Case cases[] = {{4, 99}, {2, 10}, {1, 5}, {0, 1}, {3, 1}, {-7, 1}};
    // Priority 4 maps to the maximum 99, 2 to the normal 10, 1 to 5 in between and 0 to the
    // minimum 1. Values without a level of their own, 3 and -7, also fall to the minimum, although
    // 3 lies between two known levels.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(MapThreadPriority(c.priority, 10, 1, 99), c.expected);
    }
    // Priorities are harmless under the default scheduler, before and while running.
    Thread thread;
    thread.SetPriority(Thread::kLowPriority);
    ASSERT_TRUE(thread.Run(&ReturnUserData, nullptr));
    thread.SetPriority(Thread::kHighPriority);
    thread.WaitForExit();
    EXPECT_EQ(thread.GetPriority(), Thread::kHighPriority);
}

namespace
{
// Sets its own thread's priority first thing, while its creator may still be setting the thread up.
void* RaiseOwnPriority(void* userData)
{
    static_cast<Thread*>(userData)->SetPriority(Thread::kBelowNormalPriority);
    return nullptr;
}
} // namespace

TEST(Thread, APrioritySetByTheNewThreadItselfDoesNotRaceItsCreation)
{
    // Repeats with a fresh Thread to give the two sides several chances to interleave. If Run
    // wrote the priority after the new thread had set its own, the final check would read the
    // wrong level.
    for (int run = 0; run < 20; ++run)
    {
        Thread thread;
        ASSERT_TRUE(thread.Run(&RaiseOwnPriority, &thread));
        thread.WaitForExit();
        EXPECT_EQ(thread.GetPriority(), Thread::kBelowNormalPriority);
    }
}

TEST(ThreadSleep, DurationSplitsIntoSecondsAndWholeMicroseconds)
{
    struct Case
    {
        double seconds;
        long sec;
        long nsec;
    };

    // 0.0000004 seconds is 400 nanoseconds, less than one microsecond, so it becomes zero instead
    // of being passed on as nanoseconds.
    const Case cases[] = {{1.5, 1, 500000000}, {0.0000004, 0, 0}, {0.25, 0, 250000000}, {2.0, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const timespec duration = ThreadSleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.sec);
        EXPECT_EQ(duration.tv_nsec, c.nsec);
    }
    // Cutting -0.5 toward zero would lose the sign, so the seconds field itself has to come out
    // negative.
    EXPECT_LT(ThreadSleepDuration(-0.5).tv_sec, 0);
    ThreadSleep(-1.0); // returns at once
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    // Starts at -1 so that a thread that never ran is not mistaken for a refused lock, which
    // stores 0.
    std::atomic<int> otherGotIt{-1};
    Thread other;

    struct Context
    {
        Mutex* mutex;
        std::atomic<int>* result;
    } context{&mutex, &otherGotIt};

    other.Run(
        [](void* data) -> void*
        {
            Context* c = static_cast<Context*>(data);
            const bool taken = c->mutex->TryLock();
            if (taken)
            {
                c->mutex->Unlock();
            }
            c->result->store(taken ? 1 : 0);
            return nullptr;
        },
        &context);
    other.WaitForExit();
    EXPECT_EQ(otherGotIt.load(), 0);
    // One Unlock for Lock and one for the successful TryLock; the mutex stays held until both are
    // done.
    mutex.Unlock();
    mutex.Unlock();
    {
        ScopedMutexLock lock(mutex);
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    }
}

namespace
{
std::atomic<const Mutex*> s_ContendedMutex{nullptr};
std::atomic<int> s_ContendedCalls{0};

// Runs on the thread that met the held lock. The mutex is stored before the count rises, so a test
// woken by the count can already read which mutex it was.
void NoteContended(const Mutex& mutex)
{
    s_ContendedMutex = &mutex;
    s_ContendedCalls.fetch_add(1);
    s_ContendedCalls.notify_all();
}

// Clears what an earlier use recorded before installing the hook, and uninstalls it on every way
// out of the test.
struct ContendedHookScope
{
    ContendedHookScope()
    {
        s_ContendedMutex = nullptr;
        s_ContendedCalls = 0;
        SetMutexContendedHookForTests(&NoteContended);
    }

    ~ContendedHookScope() { SetMutexContendedHookForTests(nullptr); }
};
} // namespace

// The hook tells a test that another thread has reached a held lock; a free lock, or one the same
// thread already holds, does not call it.
TEST(Mutex, ContendedHookRunsOnlyWhenAnotherThreadHoldsTheLock)
{
    const ContendedHookScope scope;
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    mutex.Unlock();
    EXPECT_EQ(s_ContendedCalls.load(), 0);

    std::atomic<bool> taken{false};

    struct Context
    {
        Mutex* mutex;
        std::atomic<bool>* taken;
    } context{&mutex, &taken};

    Thread other;
    other.Run(
        [](void* data) -> void*
        {
            Context* c = static_cast<Context*>(data);
            c->mutex->Lock();
            c->taken->store(true);
            c->mutex->Unlock();
            return nullptr;
        },
        &context);
    // Blocks until the count leaves 0, which means the other thread has reached the held lock. It
    // cannot have taken it yet, so the check of taken below does not depend on timing.
    s_ContendedCalls.wait(0);
    EXPECT_EQ(s_ContendedMutex.load(), &mutex);
    EXPECT_FALSE(taken.load());
    mutex.Unlock();
    other.WaitForExit();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(s_ContendedCalls.load(), 1);
}

TEST(CappedSemaphore, BanksAtMostTheCap)
{
    struct Case
    {
        int32_t cap;
        int signals;
        int32_t banked;
    };

    // With a cap of 4, six signals leave 4 banked and two leave 2; with a cap of 0 nothing is
    // banked when nobody waits.
    const Case cases[] = {{4, 6, 4}, {4, 2, 2}, {0, 3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cap);
        CappedSemaphore semaphore(c.cap);
        for (int i = 0; i < c.signals; ++i)
        {
            semaphore.Signal();
        }
        EXPECT_EQ(semaphore.GetCount(), c.banked);
        for (int i = 0; i < c.banked; ++i)
        {
            semaphore.WaitForSignal(); // never blocks: a signal is banked
        }
        EXPECT_EQ(semaphore.GetCount(), 0);
    }
}

TEST(CappedSemaphore, SignalWakesAWaiter)
{
    CappedSemaphore semaphore(0);
    Thread waiter;
    ASSERT_TRUE(waiter.Run(
        [](void* data) -> void*
        {
            static_cast<CappedSemaphore*>(data)->WaitForSignal();
            return nullptr;
        },
        &semaphore));
    // A count of -1 means one thread is waiting. Signalling earlier would lose the signal, since a
    // cap of 0 banks nothing, and the waiter would then block forever.
    while (semaphore.GetCount() != -1)
    {
        sched_yield();
    }
    // Even a cap of 0 lets a signal through to a thread that waits.
    semaphore.Signal();
    waiter.WaitForExit(false);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

namespace
{
// Returns without joining, so the caller must keep both objects alive and wait for the signaller
// itself.
void SignalFrom(Thread& signaller, PlatformSemaphore& semaphore)
{
    signaller.Run(
        [](void* data) -> void*
        {
            static_cast<PlatformSemaphore*>(data)->Signal();
            return nullptr;
        },
        &semaphore);
}
} // namespace

TEST(PlatformSemaphore, KeepsEarlySignalsUntilAReset)
{
    PlatformSemaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    // Two signals were banked and two waits took them, so a third finds nothing.
    EXPECT_FALSE(semaphore.TimedWaitForSignal(0.0));
    semaphore.Reset();
    semaphore.Signal();
    semaphore.WaitForSignal();

    // A reset drops the banked signal: the wait is still blocked after 50 ms and the next signal,
    // from another thread, ends it.
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_FALSE(semaphore.TimedWaitForSignal(0.05));
    Thread signaller;
    SignalFrom(signaller, semaphore);
    semaphore.WaitForSignal();
    signaller.WaitForExit(false);
    EXPECT_FALSE(semaphore.TimedWaitForSignal(0.0));
}

TEST(PlatformSemaphore, TimedWaitTakesABankedSignalOrTimesOut)
{
    PlatformSemaphore semaphore;
    EXPECT_FALSE(semaphore.TimedWaitForSignal(0.0));
    EXPECT_FALSE(semaphore.TimedWaitForSignal(-1.0));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TimedWaitForSignal(0.0));
    EXPECT_FALSE(semaphore.TimedWaitForSignal(0.001));

    // A signal from another thread ends a long wait.
    Thread signaller;
    SignalFrom(signaller, semaphore);
    // The 60 seconds are just an upper bound: the signal ends the wait, or is already banked when
    // it begins.
    EXPECT_TRUE(semaphore.TimedWaitForSignal(60.0));
    signaller.WaitForExit(false);
}

TEST(Thread, MainThreadCheckPassesOnTheMainThread)
{
    testing::internal::CaptureStdout();
    CheckMainThread("MainThreadCheckPassesOnTheMainThread");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ProcessorCount, IsPositiveAndStable)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(GetProcessorCount(), GetProcessorCount());
    // No more than the processors the process may run on.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    EXPECT_LE(GetProcessorCount(), CPU_COUNT(&mask));
}

TEST(ProcessorCount, AnEnvironmentLimitOnlyLowersTheAvailableCount)
{
    struct Case
    {
        int available;
        const char* limit;
        int expected;
    };

    const Case cases[] = {
        {8, nullptr, 8},
        {8, "2", 2},
        {8, "1", 1},
        {8, "8", 8},
        {8, "20", 8},
        {8, "0", 8},
        {8, "-3", 8},
        {8, "", 8},
        {8, "2x", 8},
        {8, "two", 8},
        {8, "99999999999999999999", 8},
        {0, nullptr, 1},
        {0, "4", 1},
    };
    // A limit counts when it is a whole number from 1 up to the available count: "2" turns 8 into
    // 2, while "20" leaves 8. Zero, negative, malformed such as "2x" and overflowing limits are
    // ignored. An available count of 0 gives 1, even with a limit of 4.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.available << " / " << (c.limit ? c.limit : "(unset)"));
        EXPECT_EQ(ProcessorCountWithin(c.available, c.limit), c.expected);
    }
}
