#pragma once

#include <atomic>
#include <cstdint>

// The ratio between ticks of the monotonic tick counter and nanoseconds.
struct MachTimebaseInfo
{
    uint32_t numer;
    uint32_t denom;
};

// Fills the record with the platform's timebase, as mach_timebase_info does.
using MachTimebaseQuery = void (*)(MachTimebaseInfo& info);

// The tick counter (our stand-in for mach_absolute_time): CLOCK_MONOTONIC, whose ticks are nanoseconds.
uint64_t MachAbsoluteTime();
void QueryPlatformMachTimebase(MachTimebaseInfo& info);

// A timebase asked for once and kept: a conversion costs one multiplication and one division.
// Safe across threads without a lock; two first conversions that meet may both query.
class MachTimebaseCache
{
public:
    constexpr explicit MachTimebaseCache(MachTimebaseQuery query)
        : m_Query(query)
    {
    }

    // Fills the cache unless it is filled already.
    void Fill();
    // ticks * numer / denom, the product first so only the final truncation loses; 0 when denom is 0.
    uint64_t TicksToNanoseconds(uint64_t ticks);

private:
    MachTimebaseQuery m_Query;
    std::atomic<uint64_t> m_Numer{0};
    std::atomic<uint64_t> m_Denom{0};
    std::atomic<bool> m_Filled{false};
};

// The process-wide cache over the platform's timebase.
void CacheMachTimebase();
// Converts a difference of two MachAbsoluteTime readings into nanoseconds.
uint64_t MachTicksToNanoseconds(uint64_t ticks);
