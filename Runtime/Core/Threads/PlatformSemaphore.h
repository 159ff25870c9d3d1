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

    void Create() { sem_init(&m_Semaphore, 0, 0); }
    void Destroy() { sem_destroy(&m_Semaphore); }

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
};
