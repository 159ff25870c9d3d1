/*
 * Converts between tick counts and calendar dates, reads the system clock, and registers DateTime
 * and DayOfWeek as managed types. Both directions go through a day number counted from 1 January
 * of year 1: FromCivil turns a date into days and then ticks, and the date getters divide the
 * ticks back into days and decode those. The replaceable clock source is the one piece of mutable
 * shared state here, and only get_Now consults it.
 */
#include "Platform/Managed/DateTime.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace Managed
{
namespace
{
// Days from 1 January of year 1 to the civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // The year is taken to begin in March, so January and February belong to the year before and
    // the leap day comes last, where it shifts no other month.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 first makes the division round down for negative years, where plain division
    // would round toward zero: year -1 falls in era -1.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With months numbered from March = 0, (153 * m + 2) / 5 is the number of days before month m:
    // April gives 31 and January, m = 10, gives 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The era arithmetic counts from 1 March of year 0; 306 days later is 1 January of year 1.
    return era * 146097 + dayOfEra - 306;
}

struct CivilDate
{
    int32_t year;
    int32_t month;
    int32_t day;
};

// The inverse of DaysFromCivil. Day 0 becomes 306 after the shift, which decodes to month index 10
// and day 1, that is 1 January of year 1.
CivilDate CivilFromDays(int64_t days)
{
    days += 306;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460 of an era is a 29 February and
    // gives 1459 / 365 = 3; uncorrected it would spill into year 4.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day)};
}

DateTime FromClock(bool local)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    if (local)
    {
        localtime_r(&now.tv_sec, &parts);
    }
    else
    {
        gmtime_r(&now.tv_sec, &parts);
    }
    // The C library counts years from 1900 and months from 0.
    DateTime moment = DateTime::FromCivil(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                                          parts.tm_min, parts.tm_sec);
    moment.ticks += now.tv_nsec / 100;
    return moment;
}

std::atomic<DateTime::ClockSource> s_ClockSource{nullptr};
} // namespace

void DateTime::SetClockSource(ClockSource source)
{
    s_ClockSource.store(source);
}

DateTime DateTime::get_Now()
{
    // Loaded once, so a concurrent reset to null cannot come between the test and the call.
    if (const ClockSource source = s_ClockSource.load())
    {
        return source();
    }
    return FromClock(true);
}

DateTime DateTime::get_UtcNow()
{
    return FromClock(false);
}

DateTime DateTime::FromCivil(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    DateTime moment;
    // The fields are not range-checked here. A second of 60 simply runs on into the next minute.
    moment.ticks = DaysFromCivil(year, month, day) * kTicksPerDay +
                   (int64_t(hour) * 3600 + int64_t(minute) * 60 + second) * kTicksPerSecond;
    return moment;
}

int32_t DateTime::get_Year() const
{
    return CivilFromDays(ticks / kTicksPerDay).year;
}

int32_t DateTime::get_Month() const
{
    return CivilFromDays(ticks / kTicksPerDay).month;
}

int32_t DateTime::get_Day() const
{
    return CivilFromDays(ticks / kTicksPerDay).day;
}

DayOfWeek DateTime::get_DayOfWeek() const
{
    // The ticks count days from 1 January of year 1; chrono's civil days count from 1970.
    static const int64_t kUnixEpochDay = DaysFromCivil(1970, 1, 1);
    const std::chrono::sys_days day{std::chrono::days{ticks / kTicksPerDay - kUnixEpochDay}};
    // The C encoding numbers Sunday as 0, as DayOfWeek does, so the cast needs no table.
    return static_cast<DayOfWeek>(std::chrono::weekday{day}.c_encoding());
}

int32_t DateTime::get_DayOfYear() const
{
    const int64_t days = ticks / kTicksPerDay;
    return static_cast<int32_t>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1) + 1);
}

bool DateTime::IsDaylightSavingTime() const
{
    std::tm parts{};
    const int32_t year = get_Year();
    // The C library counts years from 1900 in an int; every DateTime year fits.
    parts.tm_year = year - 1900;
    parts.tm_mon = get_Month() - 1;
    parts.tm_mday = get_Day();
    parts.tm_hour = get_Hour();
    parts.tm_min = get_Minute();
    parts.tm_sec = get_Second();
    // A negative value asks mktime to work out from the zone's rules whether daylight saving
    // applies.
    parts.tm_isdst = -1;
    // A result of -1 is also the valid time one second before 1970 UTC, so failure is assumed only
    // if tm_isdst was left negative too.
    if (mktime(&parts) == static_cast<time_t>(-1) && parts.tm_isdst < 0)
    {
        return false;
    }
    return parts.tm_isdst > 0;
}

DateTime DateTime::AddDays(double value) const
{
    // The last tick of 31 December 9999.
    static const int64_t kMaxTicks = DaysFromCivil(10000, 1, 1) * kTicksPerDay - 1;
    const double milliseconds = value * 86'400'000.0;
    // The later cast truncates, so adding half with the sign of the value rounds halves away from
    // zero: 0.864 ms becomes 1 ms, or 10,000 ticks.
    const double rounded = milliseconds + (milliseconds >= 0.0 ? 0.5 : -0.5);
    const double limit = double(kMaxTicks / 10'000);
    // Tested before the cast, because converting NaN or an oversized double to an integer is
    // undefined. The limit also keeps the multiplication and the sum below within 64 bits.
    if (!std::isfinite(rounded) || rounded >= limit || rounded <= -limit)
    {
        RaiseArgumentOutOfRange("value");
    }
    const int64_t moved = ticks + static_cast<int64_t>(rounded) * 10'000;
    if (moved < 0 || moved > kMaxTicks)
    {
        RaiseArgumentOutOfRange("value");
    }
    DateTime result;
    result.ticks = moved;
    return result;
}

namespace
{
Class* const s_DayOfWeek = ClassBuilder<DayOfWeek>("mscorlib.dll", "System", "DayOfWeek").Register();

Class* const s_DateTime = ClassBuilder<DateTime>("mscorlib.dll", "System", "DateTime")
                              .Serializable()
                              .Field<&DateTime::ticks>("ticks", kFieldPrivate)
                              .Method<&DateTime::get_Now>("get_Now")
                              .Method<&DateTime::get_UtcNow>("get_UtcNow")
                              .Method<&DateTime::get_Ticks>("get_Ticks")
                              .Method<&DateTime::get_Year>("get_Year")
                              .Method<&DateTime::get_Month>("get_Month")
                              .Method<&DateTime::get_Day>("get_Day")
                              .Method<&DateTime::get_DayOfWeek>("get_DayOfWeek")
                              .Method<&DateTime::get_DayOfYear>("get_DayOfYear")
                              .Method<&DateTime::IsDaylightSavingTime>("IsDaylightSavingTime")
                              .Method<&DateTime::AddDays>("AddDays")
                              .Method<&DateTime::get_Hour>("get_Hour")
                              .Method<&DateTime::get_Minute>("get_Minute")
                              .Method<&DateTime::get_Second>("get_Second")
                              .Register();
} // namespace
} // namespace Managed
