/*
 * Drives PlayerClock with a hand-moved time source and checks the media-time arithmetic beside it.
 * The clock gets a lambda reading a local variable, so adding to that variable passes time without
 * sleeping and makes the expected seconds exact.
 */
#include "Platform/Media/PlayerClock.h"

#include <gtest/gtest.h>

using namespace VorlaKit;

TEST(PlayerClock, RunsAtItsRateInsideTheDurationAndTellsTheEndOnce)
{
    double now = 10.0;
    PlayerClock clock([&] { return now; });
    clock.SetDuration(MakeMediaTime(3, 1));
    now += 1.0;
    EXPECT_EQ(CompareMediaTime(clock.GetCurrentTime(), MakeMediaTime(0, 1)), 0) << "a new clock is paused";

    clock.Play();
    now += 0.5;
    EXPECT_DOUBLE_EQ(MediaTimeSeconds(clock.GetCurrentTime()), 0.5);
    clock.SetRate(2.0f);
    now += 0.5;
    EXPECT_DOUBLE_EQ(MediaTimeSeconds(clock.GetCurrentTime()), 1.5);
    clock.Pause();
    now += 5.0;
    EXPECT_DOUBLE_EQ(MediaTimeSeconds(clock.GetCurrentTime()), 1.5);
    EXPECT_FALSE(clock.PollEnd());

    clock.Play();
    // At 1.5 with 5 seconds more, the position would pass the duration of 3, so it is held there
    // and the end can be polled.
    now += 5.0;
    EXPECT_DOUBLE_EQ(MediaTimeSeconds(clock.GetCurrentTime()), 3.0);
    EXPECT_TRUE(clock.PollEnd());
    EXPECT_EQ(clock.GetRate(), 0.0f);
    clock.Play();
    EXPECT_FALSE(clock.PollEnd()) << "the end is told once until a seek";

    clock.Seek(MakeMediaTime(-4, 1));
    EXPECT_DOUBLE_EQ(MediaTimeSeconds(clock.GetCurrentTime()), 0.0);
    clock.Seek(MakeMediaTime(2, 1));
    // From 2, one second lands exactly on 3, which counts as the end, and the seek has armed
    // PollEnd again.
    now += 1.0;
    EXPECT_TRUE(clock.PollEnd());
}

TEST(MediaTime, ComparesAcrossTimescalesAndTreatsInvalidAsZero)
{
    EXPECT_EQ(CompareMediaTime(MakeMediaTime(1, 30), MakeMediaTime(20, 600)), 0);
    EXPECT_LT(CompareMediaTime(MakeMediaTime(1, 30), MakeMediaTime(21, 600)), 0);
    // Cross-multiplying these would need INT64_MAX * 2, which does not fit in 64 bits.
    EXPECT_GT(CompareMediaTime(MakeMediaTime(INT64_MAX, 1), MakeMediaTime(INT64_MAX, 2)), 0);
    EXPECT_EQ(CompareMediaTime(MediaTime{}, MakeMediaTime(0, 600)), 0);
    EXPECT_EQ(MediaTimeSeconds(MediaTime{5, 1, 0, 0}), 0.0);
}

TEST(MediaTime, SecondsPastWhatTheTimescaleCountsAreHeldAtTheLastCount)
{
    EXPECT_EQ(MediaTimeFromSeconds(1e300, 600).value, INT64_MAX);
    EXPECT_EQ(MediaTimeFromSeconds(-1e300, 600).value, INT64_MIN);
    EXPECT_EQ(MediaTimeFromSeconds(2.5, 600).value, 1500);

    // A clip whose stored duration is more seconds than 600 ticks a second can count.
    double now = 0.0;
    PlayerClock clock([&] { return now; });
    clock.SetDuration(MakeMediaTime(INT64_MAX, 1));
    // Half of INT64_MAX seconds at 600 ticks each overflows the count, so it stays at INT64_MAX.
    clock.Seek(MakeMediaTime(INT64_MAX / 2, 1));
    EXPECT_TRUE(IsValid(clock.GetCurrentTime()));
    EXPECT_EQ(clock.GetCurrentTime().value, INT64_MAX);
}
