/*
 * Measures seconds from one process-wide start reading, set by whichever call gets there first.
 */
#include "Runtime/Core/Utilities/TimeSinceStartup.h"

#include <time.h>

#include <atomic>
#include <cstdint>

namespace
{
uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

// 0 until the first call; two first calls that meet keep the earlier reading.
std::atomic<uint64_t> g_StartTicks{0};
} // namespace

double GetTimeSinceStartup()
{
    const uint64_t now = MonotonicNanoseconds();
    uint64_t start = g_StartTicks.load(std::memory_order_acquire);
    if (start == 0)
    {
        uint64_t expected = 0;
        // On a lost exchange `expected` receives the winner's reading, so both threads count from
        // the same origin.
        start = g_StartTicks.compare_exchange_strong(expected, now, std::memory_order_acq_rel) ? now : expected;
    }
    // A reading older than the winner's start gives 0; the unsigned difference would wrap.
    return now > start ? double(now - start) * 1e-9 : 0.0;
}
