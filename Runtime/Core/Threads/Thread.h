#pragma once

#include "Runtime/Core/Threads/Mutex.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <ctime>

class Thread;

// The native side of a Thread: handle, the scheduler priority the thread had when it was created
// (used as "normal") and the processor mask it was asked to run on (stored only; Linux threads are
// not pinned). Creation holds the lock until the handle and the priority are set, so the new thread
// changing its own priority waits for them.
class PlatformThread
{
public:
    // False when the system refused to create the thread.
    bool Create(Thread* thread, size_t stackSize, int processorMask);
    void UpdatePriority(const Thread* thread) const;
    void Join(const Thread* thread);

    bool HasHandle() const { return m_HasHandle; }

    bool IsCurrentThread() const;

    int GetNormalPriority() const { return m_NormalPriority; }

    // Guards the handle, the normal priority and the owning Thread's priority.
    Mutex& GetLock() const { return m_Lock; }

private:
    mutable Mutex m_Lock;
    pthread_t m_Handle{};
    bool m_HasHandle = false;
    int m_NormalPriority = 0;
    int m_ProcessorMask = -1;
};

// Every engine thread is a Thread: it registers with the memory manager (and the engine thread
// hooks) when it starts and unregisters when its entry function returns. Destroying a Thread does
// not join it: the owner calls WaitForExit first.
class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    enum Priority
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4,
    };

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // A stack size of 0 keeps the system default. Answers false (and reports) when the system
    // thread could not be created; the thread is then not running.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processorMask = -1);
    void SignalQuit();
    // Joins the thread; with signalQuit the quit flag is raised first.
    void WaitForExit(bool signalQuit = true);
    // Applied at once while running, otherwise when the thread starts; an unchanged value does nothing.
    void SetPriority(int priority);

    // The text is the caller's and must outlive the thread; Linux keeps at most 15 characters of it.
    void SetName(const char* name) { m_Name = name; }

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    bool IsQuitSignaled() const { return m_Quit.load(std::memory_order_acquire); }

    int GetPriority() const
    {
        ScopedMutexLock lock(m_Thread.GetLock());
        return m_Priority;
    }

    const char* GetName() const { return m_Name; }

    const PlatformThread& GetPlatformThread() const { return m_Thread; }

private:
    friend class PlatformThread;
    static void* ThreadEntry(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Quit{false};
    int m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

// The scheduler priority an engine priority maps to under a policy's limits: 4 the maximum, 2 the
// priority the thread had at creation, 1 halfway between the minimum and that, anything else the
// minimum.
int MapThreadPriority(int priority, int normalPriority, int minimumPriority, int maximumPriority);

// Process-wide functions every engine thread calls right after it registered with the memory
// manager and right before it unregisters (null = none). The managed runtime installs them.
void SetEngineThreadHooks(void (*onThreadStart)(), void (*onThreadExit)());

// Gives the calling thread a system name, cut to the 15 characters Linux allows. Silent when the
// system has no naming call.
void SetCurrentThreadName(const char* name);

using ThreadID = pthread_t;

// The thread that loaded the program, recorded before any other static initialiser runs.
extern ThreadID MainThreadID;

ThreadID GetCurrentThreadID();
bool CurrentThreadIsMainThread();
// Negative durations return at once; sub-microsecond remainders are dropped.
void ThreadSleep(double seconds);
// The single nanosleep duration ThreadSleep uses; tv_sec is negative for a negative duration.
timespec ThreadSleepDuration(double seconds);

// The number of processors this process may run on, asked once and kept: the processors of its
// affinity mask (which `taskset` and container limits narrow), at most the count the environment
// variable "VORLA_PROCESSORS" names, so that a test runner that holds N cores for a process can say so.
int GetProcessorCount();
// The count GetProcessorCount() keeps for `available` processors and the variable's text (null when
// unset): a limit that is not a whole number of at least 1 is ignored; never less than 1.
int ProcessorCountWithin(int available, const char* limit);

// Always false here: fatal paths that consult it stop the program.
bool SkipFatalTrap();

// Reports "Function <name> may only be called from main thread!" and stops the program when the
// calling thread is not the main thread.
void CheckMainThread(const char* function);
