/*
 * Checks that a MachTimebaseCache turns clock ticks into nanoseconds as ticks x numer / denom and
 * asks for the ratio only once. An injected query counts its calls and returns whatever ratio a
 * test has set, while the last test uses the platform's own clock.
 */
#include "Runtime/Serialize/MachTimebase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
std::atomic<int> g_Queries{0};
MachTimebaseInfo g_Injected{0, 0};

void InjectedQuery(MachTimebaseInfo& info)
{
    ++g_Queries;
    info = g_Injected;
}
} // namespace

TEST(MachTimebase, ConvertsWithTheCachedRatio)
{
    struct Case
    {
        uint32_t numer;
        uint32_t denom;
        uint64_t ticks;
        uint64_t nanoseconds;
    };

    // With 3/2, 5 ticks give 15 / 2 = 7. With 125/3, 3 ticks give 375 / 3 = 125, where dividing
    // first would give 41 x 3 = 123. A zero denominator yields 0.
    const Case cases[] = {
        {3, 2, 0, 0},  {3, 2, 5, 7},     {3, 2, 1, 1}, {1, 1, 123456789, 123456789},
        {7, 0, 99, 0}, {125, 3, 3, 125}, // the product comes first, so nothing but the final truncation is lost
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numer << "/" << c.denom << " of " << c.ticks);
        g_Injected = MachTimebaseInfo{c.numer, c.denom};
        g_Queries = 0;
        MachTimebaseCache cache(InjectedQuery);
        EXPECT_EQ(cache.TicksToNanoseconds(c.ticks), c.nanoseconds);
        // Later conversions use the cached ratio, even when the platform's would differ.
        g_Injected = MachTimebaseInfo{1000, 1};
        EXPECT_EQ(cache.TicksToNanoseconds(c.ticks), c.nanoseconds);
        EXPECT_EQ(g_Queries, 1);
    }
}

TEST(MachTimebase, FirstConversionsFromTwoThreadsAgree)
{
    g_Injected = MachTimebaseInfo{3, 2};
    MachTimebaseCache cache(InjectedQuery);
    uint64_t a = 0;
    uint64_t b = 0;
    // Either thread may be the first to fill the cache; both must still get 1000 x 3 / 2 = 1500.
    std::thread other([&] { a = cache.TicksToNanoseconds(1000); });
    b = cache.TicksToNanoseconds(1000);
    other.join();
    EXPECT_EQ(a, 1500u);
    EXPECT_EQ(b, 1500u);
}

TEST(MachTimebase, PlatformClockMeasuresSpansInNanoseconds)
{
    uint64_t before = MachAbsoluteTime();
    uint64_t after = MachAbsoluteTime();
    EXPECT_GE(after, before);
    CacheMachTimebase();
    // Equality for a nonzero span needs a platform ratio of 1 to 1.
    EXPECT_EQ(MachTicksToNanoseconds(after - before), after - before);
}
