/*
 * Checks sunrise and sunset for a place and date to the minute, both as whole results and step by
 * step. A longitude gives a time zone meridian, and the day number gives the sun's declination and
 * its difference from the local clock. From these come minutes of the day, which are wrapped into
 * 0 to 1439 and put on the date asked for. The static steps are called directly where a limit or a
 * rounding matters.
 */
#include "Game/Scene/Camera/SunCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Game::Scene::SunCalculator;
using Managed::DateTime;

struct TimeOfDay
{
    int32_t hour, minute;
};

// Checks the date too, since a time that wraps at midnight must stay on the day asked for. Seconds
// are expected to be zero.
void ExpectOnDay(DateTime moment, int32_t year, int32_t month, int32_t day, TimeOfDay time)
{
    EXPECT_EQ(moment.get_Year(), year);
    EXPECT_EQ(moment.get_Month(), month);
    EXPECT_EQ(moment.get_Day(), day);
    EXPECT_EQ(moment.get_Hour(), time.hour);
    EXPECT_EQ(moment.get_Minute(), time.minute);
    EXPECT_EQ(moment.get_Second(), 0);
}

TEST(SunCalculator, TheTimeZoneMeridianIsTheLongitudesWholeZoneTowardsZero)
{
    struct Case
    {
        double longitude, meridian;
    };

    // Zones are 15 degrees wide and the division is cut towards zero: 77.0367 / 15 is 5.13, so
    // zone 5 and meridian 75, while -14.9 gives 0 and not -15.
    for (const Case& c : {Case{77.0367, 75.0}, Case{-77.0367, -75.0}, Case{14.9, 0.0}, Case{-14.9, 0.0},
                          Case{15.0, 15.0}, Case{179.9, 165.0}})
    {
        SCOPED_TRACE(c.longitude);
        EXPECT_DOUBLE_EQ(SunCalculator::CalculateLongitudeTimeZone(c.longitude), c.meridian);
    }
    const SunCalculator fromPlace(77.0367, 38.8951, false);
    EXPECT_DOUBLE_EQ(fromPlace.longituteTimeZone(), 75.0);
    EXPECT_DOUBLE_EQ(fromPlace.latituteInRadians(), 38.8951 * 3.141592653589793 / 180.0);
}

TEST(SunCalculator, SunriseAndSunsetFollowTheSolarModelOnTheirCalendarDay)
{
    const DateTime october = DateTime::FromCivil(2014, 10, 23, 15, 40, 12);
    const SunCalculator place(77.0367, 38.8951, false);
    // Days count from 1: the nine months before October 2014 have 273 days, and 273 + 23 = 296.
    EXPECT_EQ(SunCalculator::ExtractDayNumber(october), 296);
    ExpectOnDay(place.CalculateSunRise(october), 2014, 10, 23, {6, 16});
    ExpectOnDay(place.CalculateSunSet(october), 2014, 10, 23, {16, 56});

    // Summer time moves both events an hour later on the local clock.
    const SunCalculator summer(77.0367, 38.8951, true);
    ExpectOnDay(summer.CalculateSunRise(october), 2014, 10, 23, {7, 16});
    ExpectOnDay(summer.CalculateSunSet(october), 2014, 10, 23, {17, 56});
}

TEST(SunCalculator, FarNorthInMidsummerTheTangentIsLimitedAndSunsetWrapsAtMidnight)
{
    const DateTime midsummer = DateTime::FromCivil(2014, 6, 21, 12, 0, 0);
    // West of its meridian, so the sun runs behind the clock and the unwrapped sunset passes 1440.
    const SunCalculator north(-7.0, 80.0, 0.0, false);
    const int32_t day = SunCalculator::ExtractDayNumber(midsummer);
    const double tangent = north.CalculateTanSunPosition(SunCalculator::CalculateDeclination(day));
    EXPECT_GT(tangent, 1.0);
    // At the limit of 1 the day fills the full 1440 minutes, so sunrise and sunset fall on the
    // same minute. Here the unwrapped sunset is 1468, and 1468 - 1440 = 28 gives 0:28.
    EXPECT_EQ(SunCalculator::LimitTanSunPosition(tangent), 1.0);
    const double difference = north.CalculateDifferenceSunAndLocalTime(day);
    EXPECT_LT(difference, 0.0);
    EXPECT_EQ(SunCalculator::CalculateSunRiseInternal(1.0, difference), static_cast<int32_t>(-difference));
    EXPECT_EQ(SunCalculator::CalculateSunSetInternal(1.0, difference), static_cast<int32_t>(1440.0 - difference));
    ExpectOnDay(north.CalculateSunSet(midsummer), 2014, 6, 21, {0, 28});
    ExpectOnDay(north.CalculateSunRise(midsummer), 2014, 6, 21, {0, 28});

    EXPECT_EQ(SunCalculator::LimitSunRise(-5), 1435);
    EXPECT_EQ(SunCalculator::LimitSunRise(0), 0);
    EXPECT_EQ(SunCalculator::LimitSunSet(1440), 0);
    EXPECT_EQ(SunCalculator::LimitSunSet(1439), 1439);
}

TEST(SunCalculator, AValueThatIsNoTimeOfTheDayGivesTheDaysStart)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The last day a DateTime can hold, so a result that ran over into the next day could not be
    // represented.
    const DateTime lastDay = DateTime::FromCivil(9999, 12, 31, 23, 59, 0);

    struct Case
    {
        double longitude, latitude, meridian;
    };

    // Besides NaN and infinity there are finite values that give no time of day. A meridian of
    // 2000 is about 8000 minutes off at four minutes a degree, more than one wrap can bring back.
    // Summer time is on, yet the result is 0:00 and not 1:00.
    for (const Case& c : {Case{kNaN, 38.0, 0.0}, Case{10.0, kNaN, 0.0}, Case{10.0, 38.0, kInf}, Case{1e300, 38.0, 0.0},
                          Case{10.0, 38.0, -1e12}, Case{10.0, 38.0, 2000.0}})
    {
        SCOPED_TRACE(testing::Message() << c.longitude << " " << c.latitude << " " << c.meridian);
        const SunCalculator odd(c.longitude, c.latitude, c.meridian, true);
        ExpectOnDay(odd.CalculateSunRise(lastDay), 9999, 12, 31, {0, 0});
        ExpectOnDay(odd.CalculateSunSet(lastDay), 9999, 12, 31, {0, 0});
    }

    const DateTime morning = DateTime::FromCivil(2014, 10, 23, 10, 30, 0);
    EXPECT_EQ(SunCalculator::GetNumberOfMinutesThisDay(morning, 12.7), 642);
    // The offset loses its fraction before it is added: 630 - 12 = 618, whereas cutting the sum
    // 617.3 would give 617. An offset that is not finite counts as zero.
    EXPECT_EQ(SunCalculator::GetNumberOfMinutesThisDay(morning, -12.7), 618);
    EXPECT_EQ(SunCalculator::GetNumberOfMinutesThisDay(morning, kNaN), 630);
    EXPECT_EQ(SunCalculator::GetNumberOfMinutesThisDay(morning, -kInf), 630);
    ExpectOnDay(SunCalculator::CreateDateTime(morning, 1439), 2014, 10, 23, {23, 59});
    // Minute 1440 is already outside the day and gives the start of the same day, not of the next.
    ExpectOnDay(SunCalculator::CreateDateTime(morning, 1440), 2014, 10, 23, {0, 0});
}
} // namespace
