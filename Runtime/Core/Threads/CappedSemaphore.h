#pragma once

#include "Runtime/Core/Threads/PlatformSemaphore.h"

#include <atomic>
#include <cstdint>

// A counting semaphore with an atomic fast path that never banks more than `cap` signals. The
// platform semaphore is touched only when a thread must sleep or be woken.
class CappedSemaphore
{
public:
    explicit CappedSemaphore(int32_t cap)
        : m_Cap(cap)
    {
    }

    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    // Wakes one waiter or banks one signal; dropped when `cap` signals are already banked.
    void Signal();
    // Takes a banked signal or blocks until signalled.
    void WaitForSignal();

    // Above 0: banked signals; below 0: minus the number of waiting threads.
    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }

    int32_t GetCap() const { return m_Cap; }

private:
    std::atomic<int32_t> m_Count{0};
    int32_t m_Cap;
    PlatformSemaphore m_Semaphore;
};
