// Placeholder thread layer; the full thread module replaces it.
#include "Runtime/Core/Threads/Thread.h"

#include <cmath>
#include <ctime>

namespace
{
const pthread_t g_MainThreadID = pthread_self();
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int)
{
    m_Quit.store(false);
    m_Entry = entry;
    m_UserData = userData;
    m_Running.store(true);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
    {
        pthread_attr_setstacksize(&attributes, stackSize);
    }
    m_HasHandle = pthread_create(&m_Handle, &attributes, &Thread::ThreadEntry, this) == 0;
    pthread_attr_destroy(&attributes);
}

void* Thread::ThreadEntry(void* thread)
{
    Thread* self = static_cast<Thread*>(thread);
    void* result = self->m_Entry(self->m_UserData);
    self->m_Running.store(false);
    return result;
}

void Thread::SignalQuit()
{
    m_Quit.store(true);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (m_Running.load() && signalQuit)
    {
        m_Quit.store(true);
    }
    if (m_HasHandle)
    {
        pthread_join(m_Handle, nullptr);
        m_HasHandle = false;
    }
    m_Running.store(false);
}

void Thread::SetPriority(int priority)
{
    m_Priority = priority;
}

ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), g_MainThreadID) != 0;
}

void ThreadSleep(double seconds)
{
    if (seconds <= 0)
    {
        return;
    }
    timespec duration;
    duration.tv_sec = static_cast<time_t>(seconds);
    duration.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    nanosleep(&duration, nullptr);
}
