#pragma once

#include <pthread.h>

// The engine's mutex: always recursive, so the holder may lock it again and must unlock it as often.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();

private:
    pthread_mutex_t m_Mutex;
};

// Holds a Mutex locked for its own lifetime.
class ScopedMutexLock
{
public:
    explicit ScopedMutexLock(Mutex& mutex)
        : m_Mutex(mutex)
    {
        m_Mutex.Lock();
    }

    ~ScopedMutexLock() { m_Mutex.Unlock(); }

    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

private:
    Mutex& m_Mutex;
};
