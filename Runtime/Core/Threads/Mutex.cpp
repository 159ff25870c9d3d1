/*
 * Implements a recursive lock over a pthread mutex, with one process-wide hook that Lock calls
 * between a failed first try and the blocking wait; TryLock and Unlock never touch the hook.
 */
#include "Runtime/Core/Threads/Mutex.h"

#include "Runtime/Core/Threads/MutexContention.h"

#include <atomic>

namespace
{
std::atomic<MutexContendedHook> g_ContendedHook{nullptr};
} // namespace

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

void SetMutexContendedHookForTests(MutexContendedHook hook)
{
    g_ContendedHook.store(hook, std::memory_order_release);
}

void Mutex::Lock()
{
    // The uncontended path stays one call: the hook is read only when the lock is taken.
    if (pthread_mutex_trylock(&m_Mutex) == 0)
    {
        return;
    }
    // A holder that locks again succeeds in the try above, so it never gets here. The hook runs
    // without the mutex held, and the holder may unlock meanwhile; the call below then returns
    // without waiting.
    if (MutexContendedHook hook = g_ContendedHook.load(std::memory_order_acquire))
    {
        hook(*this);
    }
    pthread_mutex_lock(&m_Mutex);
}

void Mutex::Unlock()
{
    pthread_mutex_unlock(&m_Mutex);
}

bool Mutex::TryLock()
{
    return pthread_mutex_trylock(&m_Mutex) == 0;
}
