#pragma once

#include "Platform/Managed/DateTime.h"

#include <cstdint>

namespace Game::Scene
{
// The times of sunrise and sunset for a date and a place, from an approximate solar model. Angles
// are radians unless a name says degrees; times of day are minutes after midnight. Every conversion
// of a double to whole minutes gives the day's start for a value that is not finite or not a time of
// the day, so no place or date makes a result fall outside its calendar day.
class SunCalculator
{
public:
    // Longitude east positive and latitude in degrees; the meridian of the time zone in degrees.
    SunCalculator(double longitude, double latitude, double longitudeTimeZone, bool useSummerTime);
    // The meridian taken from the longitude's own 15-degree zone.
    SunCalculator(double longitude, double latitude, bool useSummerTime);

    Managed::DateTime CalculateSunRise(Managed::DateTime date) const;
    Managed::DateTime CalculateSunSet(Managed::DateTime date) const;

    static double CalculateLongitudeTimeZone(double longitude);
    static double ConvertDegreeToRadian(double degrees);
    static int32_t ExtractDayNumber(Managed::DateTime date);
    // Minutes by which the sun's time runs ahead of the local clock on day d.
    double CalculateDifferenceSunAndLocalTime(int32_t dayNumber) const;
    static double CalculateDeclination(int32_t dayNumber);
    double CalculateTanSunPosition(double declination) const;
    double CalculateSinSunPosition(double declination) const;
    double CalculateCosSunPosition(double declination) const;
    static double LimitTanSunPosition(double tanSunPosition);
    static int32_t CalculateSunRiseInternal(double tanSunPosition, double differenceSunAndLocalTime);
    static int32_t CalculateSunSetInternal(double tanSunPosition, double differenceSunAndLocalTime);
    static int32_t LimitSunRise(int32_t sunRise);
    static int32_t LimitSunSet(int32_t sunSet);
    // The date's calendar day at the given minute; a minute outside the day gives the day's start.
    static Managed::DateTime CreateDateTime(Managed::DateTime date, int32_t minutes);
    static int32_t GetNumberOfMinutesThisDay(Managed::DateTime date, double differenceSunAndLocalTime);

    double longitude() const { return m_Longitude; }

    double latituteInRadians() const { return m_LatitudeInRadians; }

    double longituteTimeZone() const { return m_LongitudeTimeZone; }

    bool useSummerTime() const { return m_UseSummerTime; }

private:
    double m_Longitude;
    double m_LatitudeInRadians;
    double m_LongitudeTimeZone;
    bool m_UseSummerTime;
};
} // namespace Game::Scene
