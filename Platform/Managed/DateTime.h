#pragma once

#include <cstdint>

// System.DateTime of the class library: a moment as 100-nanosecond ticks since midnight of
// 1 January of year 1 in the proleptic Gregorian calendar. Now reads the clock in the process's
// local time zone, UtcNow in universal time.
namespace Managed
{
// System.DayOfWeek.
enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
};

struct DateTime
{
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;

    int64_t ticks = 0;

    // The local clock Now reads: the process's real-time clock in its local zone, unless a test has
    // set a source of its own (null restores the real clock).
    using ClockSource = DateTime (*)();
    static void SetClockSource(ClockSource source);

    static DateTime get_Now();
    static DateTime get_UtcNow();
    // The moment of a calendar date and time of day.
    static DateTime FromCivil(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    int64_t get_Ticks() const { return ticks; }

    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    Managed::DayOfWeek get_DayOfWeek() const;
    // 1 for the first of January, up to 366 in a leap year.
    int32_t get_DayOfYear() const;
    // Whether the process's local time zone observes daylight saving time at this local moment; false
    // for a moment the zone cannot place (outside the C library's range).
    bool IsDaylightSavingTime() const;

    // The moment moved by whole and fractional days, rounded to the millisecond as the class library
    // does; a result outside the calendar's range raises the argument-out-of-range error.
    DateTime AddDays(double value) const;

    int32_t get_Hour() const { return static_cast<int32_t>(ticks % kTicksPerDay / (kTicksPerSecond * 3600)); }

    int32_t get_Minute() const
    {
        return static_cast<int32_t>(ticks % (kTicksPerSecond * 3600) / (kTicksPerSecond * 60));
    }

    int32_t get_Second() const { return static_cast<int32_t>(ticks % (kTicksPerSecond * 60) / kTicksPerSecond); }
};
} // namespace Managed
