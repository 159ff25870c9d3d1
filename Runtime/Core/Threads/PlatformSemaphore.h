#pragma once

#include <semaphore.h>

#include <cerrno>
#include <ctime>

// A counting semaphore created with count 0; a signal given before the wait is kept.
class PlatformSemaphore
{
public:
    PlatformSemaphore() { Create(); }

    ~PlatformSemaphore() { Destroy(); }

    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    void Create()
    {
        if (!m_Created)
        {
            sem_init(&m_Semaphore, 0, 0);
            m_Created = true;
        }
    }

    void Destroy()
    {
        if (m_Created)
        {
            sem_destroy(&m_Semaphore);
            m_Created = false;
        }
    }

    // Waits without time-out; an interrupted wait is resumed.
    void WaitForSignal()
    {
        while (sem_wait(&m_Semaphore) != 0)
        {
        }
    }

    // Waits at most `seconds` (monotonic clock); true when a signal was taken.
    bool TimedWaitForSignal(double seconds)
    {
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        const long nanos = seconds > 0.0 ? static_cast<long>(seconds * 1e9) : 0;
        deadline.tv_sec += nanos / 1000000000L;
        deadline.tv_nsec += nanos % 1000000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        for (;;)
        {
            if (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) == 0)
            {
                return true;
            }
            if (errno != EINTR)
            {
                return false;
            }
        }
    }

    void Signal() { sem_post(&m_Semaphore); }

    // Drops every banked signal.
    void Reset()
    {
        Destroy();
        Create();
    }

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
