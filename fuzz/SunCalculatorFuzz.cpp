// Arbitrary doubles for the longitude, latitude and time-zone meridian, arbitrary dates and summer-time
// flags through both constructors of the sky's sun calculator: no conversion is undefined (the
// sanitizer checks), sunrise and sunset fall on the date's own calendar day, and the minutes of the
// day stay a sum of a bounded offset and the clock's minutes.
#include "FuzzInput.h"
#include "Game/Scene/Camera/SunCalculator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
double ReadDouble(FuzzInput& in)
{
    const uint64_t bits = uint64_t(in.Read(4)) | uint64_t(in.Read(4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Managed::DateTime ReadDate(FuzzInput& in)
{
    // Any tick from 1 January of year 1 to the last tick of 31 December 9999.
    static const int64_t kTicks =
        Managed::DateTime::FromCivil(9999, 12, 31, 23, 59, 59).ticks + Managed::DateTime::kTicksPerSecond;
    const uint64_t bits = uint64_t(in.Read(4)) | uint64_t(in.Read(4)) << 32;
    Managed::DateTime date;
    date.ticks = int64_t(bits % uint64_t(kTicks));
    return date;
}

void CheckOnDay(Managed::DateTime result, Managed::DateTime date)
{
    if (result.get_Year() != date.get_Year() || result.get_Month() != date.get_Month() ||
        result.get_Day() != date.get_Day() || result.get_Second() != 0)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Game::Scene::SunCalculator;
    FuzzInput in(data, size);
    const double longitude = ReadDouble(in);
    const double latitude = ReadDouble(in);
    const double meridian = ReadDouble(in);
    const uint32_t flags = in.Read(1);
    const Managed::DateTime date = ReadDate(in);

    const SunCalculator withMeridian(longitude, latitude, meridian, (flags & 1) != 0);
    const SunCalculator fromPlace(longitude, latitude, (flags & 2) != 0);
    for (const SunCalculator* calculator : {&withMeridian, &fromPlace})
    {
        CheckOnDay(calculator->CalculateSunRise(date), date);
        CheckOnDay(calculator->CalculateSunSet(date), date);
        const double difference = calculator->CalculateDifferenceSunAndLocalTime(SunCalculator::ExtractDayNumber(date));
        const int32_t minutes = SunCalculator::GetNumberOfMinutesThisDay(date, difference);
        const int32_t clock = date.get_Minute() + 60 * date.get_Hour();
        if (minutes - clock >= 1'000'000'000 || clock - minutes >= 1'000'000'000)
        {
            std::abort();
        }
    }
    const int32_t raw = SunCalculator::CalculateSunSetInternal(ReadDouble(in), ReadDouble(in));
    (void)SunCalculator::LimitSunSet(raw);
    (void)SunCalculator::LimitSunRise(SunCalculator::CalculateSunRiseInternal(ReadDouble(in), ReadDouble(in)));
    return 0;
}
