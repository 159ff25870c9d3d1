#pragma once

// One ICMP echo of an IPv4 address, measured on the network manager's ping thread. The caller and
// the thread each hold a reference; the last Release frees the record, so either side may let go
// first. Every ping ends with done set; a failure leaves the time at -1.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PingTime
{
public:
    // A record with one reference, time -1 and not done.
    static PingTime* Create(const char* address);

    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }

    void Release();

    // Milliseconds; -1 until a reply arrived, and after a failure.
    int32_t GetTime() const;
    bool IsDone() const;
    EngineString GetAddress() const;

    void SetTime(int32_t milliseconds);
    void SetDone(bool done);

    // Records not freed yet, process-wide.
    static int32_t GetLiveCount();

private:
    explicit PingTime(const char* address);
    ~PingTime() = default;

    int32_t m_Time = -1;
    bool m_Done = false;
    EngineString m_Address;
    std::atomic<int32_t> m_References{1};
    // Guards the time, the done flag and the address.
    mutable Mutex m_Mutex;
};

// The ping thread's function; takes over one reference of the PingTime it is given.
void* PingWorker(void* pingTime);

// The Internet checksum of ICMP messages: the one's complement of the one's-complement sum of the
// 16-bit words in memory order, a last odd byte added as it lies.
uint16_t InternetChecksum(const void* data, size_t length);
