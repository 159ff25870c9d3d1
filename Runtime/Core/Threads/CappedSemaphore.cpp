/*
 * Moves the count by compare-and-swap and uses the platform semaphore only when the old count
 * shows that a thread has to sleep or wake.
 */
#include "Runtime/Core/Threads/CappedSemaphore.h"

#include <climits>

void CappedSemaphore::Signal()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int32_t count = m_Count.load(std::memory_order_relaxed);
    do
    {
        if (count >= m_Cap)
        {
            return;
        }
    } while (!m_Count.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Going from -1 to 0 releases a waiter; from 0 to 1 just banks the signal.
    if (count < 0)
    {
        m_Semaphore.Signal();
    }
}

void CappedSemaphore::WaitForSignal()
{
    int32_t count = m_Count.load(std::memory_order_relaxed);
    do
    {
        if (count == INT32_MIN + 1)
        {
            return;
        }
    } while (!m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst, std::memory_order_relaxed));
    if (count <= 0)
    {
        m_Semaphore.WaitForSignal();
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
