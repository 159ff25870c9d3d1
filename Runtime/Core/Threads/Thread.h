#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>

// Every engine thread is a Thread: it registers with the memory manager when it starts and
// unregisters when its entry function returns. Destroying a Thread does not join it: the owner
// calls WaitForExit first.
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

    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processorMask = -1);
    void SignalQuit();
    void WaitForExit(bool signalQuit = true);
    void SetPriority(int priority);
    void SetName(const char* name) { m_Name = name; }

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_Quit.load(std::memory_order_acquire); }
    int GetPriority() const { return m_Priority; }
    const char* GetName() const { return m_Name; }

private:
    static void* ThreadEntry(void* thread);

    pthread_t m_Handle{};
    bool m_HasHandle = false;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Quit{false};
    int m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

using ThreadID = pthread_t;

ThreadID GetCurrentThreadID();
bool CurrentThreadIsMainThread();
void ThreadSleep(double seconds);
