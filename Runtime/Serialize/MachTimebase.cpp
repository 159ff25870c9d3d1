/*
 * Reads the monotonic clock in nanoseconds and converts ticks through a ratio that is queried on
 * first use and then kept in one process-wide cache.
 */
#include "Runtime/Serialize/MachTimebase.h"

#include <time.h>

uint64_t MachAbsoluteTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void QueryPlatformMachTimebase(MachTimebaseInfo& info)
{
    info.numer = 1;
    info.denom = 1;
}

void MachTimebaseCache::Fill()
{
    if (m_Filled.load(std::memory_order_acquire))
    {
        return;
    }
    MachTimebaseInfo info{0, 0};
    m_Query(info);
    m_Numer.store(info.numer, std::memory_order_relaxed);
    m_Denom.store(info.denom, std::memory_order_relaxed);
    // Stored last: a thread whose acquire load sees the flag also sees both numbers.
    m_Filled.store(true, std::memory_order_release);
}

uint64_t MachTimebaseCache::TicksToNanoseconds(uint64_t ticks)
{
    Fill();
    uint64_t denom = m_Denom.load(std::memory_order_relaxed);
    if (denom == 0)
    {
        return 0;
    }
    // With numer 125 and denom 3, 10 ticks give 1250 / 3 = 416.
    return ticks * m_Numer.load(std::memory_order_relaxed) / denom;
}

namespace
{
// Constant-initialised, so it is usable from any static initialiser.
constinit MachTimebaseCache g_MachTimebase(QueryPlatformMachTimebase);
} // namespace

void CacheMachTimebase()
{
    g_MachTimebase.Fill();
}

uint64_t MachTicksToNanoseconds(uint64_t ticks)
{
    return g_MachTimebase.TicksToNanoseconds(ticks);
}
