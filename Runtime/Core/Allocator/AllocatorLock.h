#pragma once

#include <atomic>

// A small spin lock for the allocators' short critical sections. It needs no construction at run
// time, so allocators built before main can use it, and it never allocates.
class AllocatorSpinLock
{
public:
    void Lock()
    {
        while (m_Locked.exchange(true, std::memory_order_acquire))
        {
            while (m_Locked.load(std::memory_order_relaxed))
            {
                __builtin_ia32_pause();
            }
        }
    }

    void Unlock() { m_Locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_Locked{false};
};

// A recursive variant for allocators whose operations call each other under the lock.
class AllocatorRecursiveLock
{
public:
    void Lock();
    void Unlock();

private:
    AllocatorSpinLock m_Lock;
    std::atomic<const void*> m_Owner{nullptr};
    int m_Depth = 0;
};

template <class Lock>
class AllocatorLockScope
{
public:
    explicit AllocatorLockScope(Lock& lock, bool enabled = true)
        : m_Lock(enabled ? &lock : nullptr)
    {
        if (m_Lock != nullptr)
        {
            m_Lock->Lock();
        }
    }

    ~AllocatorLockScope()
    {
        if (m_Lock != nullptr)
        {
            m_Lock->Unlock();
        }
    }

    AllocatorLockScope(const AllocatorLockScope&) = delete;
    AllocatorLockScope& operator=(const AllocatorLockScope&) = delete;

private:
    Lock* m_Lock;
};
