#pragma once

#include <semaphore.h>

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
