#include "Game/Scene/Camera/SunCalculator.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// 720 / pi: minutes of the clock per radian of the sun's hour angle.
constexpr double kMinutesPerRadian = 229.1831180523293;
constexpr int32_t kMinutesPerDay = 1440;
// Far beyond any time offset a place can have, and small enough that sums of minutes stay in range.
constexpr double kLargestMinutes = 1.0e9;

// A count of minutes truncated towards zero; a value that is not finite or too large to be a time
// offset gives 0, the day's start.
int32_t TruncateMinutes(double minutes)
{
    if (!std::isfinite(minutes) || std::fabs(minutes) >= kLargestMinutes)
    {
        return 0;
    }
    return static_cast<int32_t>(minutes);
}
} // namespace

SunCalculator::SunCalculator(double longitude, double latitude, double longitudeTimeZone, bool useSummerTime)
    : m_Longitude(longitude)
    , m_LatitudeInRadians(ConvertDegreeToRadian(latitude))
    , m_LongitudeTimeZone(longitudeTimeZone)
    , m_UseSummerTime(useSummerTime)
{
}

SunCalculator::SunCalculator(double longitude, double latitude, bool useSummerTime)
    : SunCalculator(longitude, latitude, CalculateLongitudeTimeZone(longitude), useSummerTime)
{
}

double SunCalculator::CalculateLongitudeTimeZone(double longitude)
{
    const double zones = longitude / 15.0;
    return 15.0 * (zones > 0.0 ? std::floor(zones) : std::ceil(zones));
}

double SunCalculator::ConvertDegreeToRadian(double degrees)
{
    return degrees * kPi / 180.0;
}

int32_t SunCalculator::ExtractDayNumber(Managed::DateTime date)
{
    return date.get_DayOfYear();
}

double SunCalculator::CalculateDifferenceSunAndLocalTime(int32_t dayNumber) const
{
    const double day = dayNumber;
    double difference = 7.95204 * std::sin(0.01768 * day + 3.03217) + 9.98906 * std::sin(0.03383 * day + 3.4687) +
                        4.0 * (m_Longitude - m_LongitudeTimeZone);
    if (m_UseSummerTime)
    {
        difference -= 60.0;
    }
    return difference;
}

double SunCalculator::CalculateDeclination(int32_t dayNumber)
{
    return std::asin(-0.39795 * std::cos(kTwoPi * (double(dayNumber) + 10.0) / 365.0));
}

double SunCalculator::CalculateSinSunPosition(double declination) const
{
    return std::sin(m_LatitudeInRadians) * std::sin(declination);
}

double SunCalculator::CalculateCosSunPosition(double declination) const
{
    return std::cos(m_LatitudeInRadians) * std::cos(declination);
}

double SunCalculator::CalculateTanSunPosition(double declination) const
{
    return CalculateSinSunPosition(declination) / CalculateCosSunPosition(declination);
}

double SunCalculator::LimitTanSunPosition(double tanSunPosition)
{
    // A NaN stays NaN; the truncation of the times below turns it into the day's start.
    if (tanSunPosition > 1.0)
    {
        return 1.0;
    }
    if (tanSunPosition < -1.0)
    {
        return -1.0;
    }
    return tanSunPosition;
}

int32_t SunCalculator::CalculateSunRiseInternal(double tanSunPosition, double differenceSunAndLocalTime)
{
    return TruncateMinutes(720.0 - kMinutesPerRadian * std::acos(-tanSunPosition) - differenceSunAndLocalTime);
}

int32_t SunCalculator::CalculateSunSetInternal(double tanSunPosition, double differenceSunAndLocalTime)
{
    return TruncateMinutes(720.0 + kMinutesPerRadian * std::acos(-tanSunPosition) - differenceSunAndLocalTime);
}

int32_t SunCalculator::LimitSunRise(int32_t sunRise)
{
    return sunRise < 0 ? sunRise + kMinutesPerDay : sunRise;
}

int32_t SunCalculator::LimitSunSet(int32_t sunSet)
{
    return sunSet >= kMinutesPerDay ? sunSet - kMinutesPerDay : sunSet;
}

Managed::DateTime SunCalculator::CreateDateTime(Managed::DateTime date, int32_t minutes)
{
    if (minutes < 0 || minutes >= kMinutesPerDay)
    {
        minutes = 0;
    }
    return Managed::DateTime::FromCivil(date.get_Year(), date.get_Month(), date.get_Day(), minutes / 60, minutes % 60,
                                        0);
}

int32_t SunCalculator::GetNumberOfMinutesThisDay(Managed::DateTime date, double differenceSunAndLocalTime)
{
    return TruncateMinutes(differenceSunAndLocalTime) + date.get_Minute() + 60 * date.get_Hour();
}

Managed::DateTime SunCalculator::CalculateSunRise(Managed::DateTime date) const
{
    const int32_t day = ExtractDayNumber(date);
    const double difference = CalculateDifferenceSunAndLocalTime(day);
    const double tangent = LimitTanSunPosition(CalculateTanSunPosition(CalculateDeclination(day)));
    return CreateDateTime(date, LimitSunRise(CalculateSunRiseInternal(tangent, difference)));
}

Managed::DateTime SunCalculator::CalculateSunSet(Managed::DateTime date) const
{
    const int32_t day = ExtractDayNumber(date);
    const double difference = CalculateDifferenceSunAndLocalTime(day);
    const double tangent = LimitTanSunPosition(CalculateTanSunPosition(CalculateDeclination(day)));
    return CreateDateTime(date, LimitSunSet(CalculateSunSetInternal(tangent, difference)));
}
} // namespace Game::Scene
