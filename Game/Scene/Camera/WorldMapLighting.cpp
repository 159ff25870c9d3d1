#include "Game/Scene/Camera/WorldMapLighting.h"

#include "Game/Scene/Camera/CameraNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Renderer.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Game::Scene
{
std::optional<SunCalculator> WorldMapLighting::Calculator;

namespace
{
constexpr double kTicksPerMinute = double(Managed::DateTime::kTicksPerSecond) * 60.0;

struct Place
{
    double latitude;
    double longitude;
};

// The device's last reading when the user has enabled the location service on a mobile device,
// otherwise the default place. Only the service's status reaches the log, never a coordinate.
Place FindPlace()
{
    if (XNAGame::get_IsMobile())
    {
        VorlaEngine::LocationService* location = VorlaEngine::Input::get_location();
        if (location != nullptr && location->get_isEnabledByUser())
        {
            VorlaEngine::Debug::Log(
                Managed::NewString(CameraNames::kLocationStatusLog + std::to_string(int32_t(location->get_status()))));
            const VorlaEngine::LocationInfo reading = location->get_lastData();
            return {reading.get_latitude(), reading.get_longitude()};
        }
    }
    return {WorldMapLighting::kDefaultLatitude, WorldMapLighting::kDefaultLongitude};
}

std::string DateText(Managed::DateTime moment)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", moment.get_Year(), moment.get_Month(),
                  moment.get_Day(), moment.get_Hour(), moment.get_Minute(), moment.get_Second());
    return text;
}

double MinutesBetween(Managed::DateTime from, Managed::DateTime to)
{
    return double(to.ticks - from.ticks) / kTicksPerMinute;
}
} // namespace

VorlaEngine::Color WorldMapLighting::ColourAt(Managed::DateTime now, Managed::DateTime sunrise,
                                              Managed::DateTime sunset, bool quadratic) const
{
    const bool night = now.ticks < sunrise.ticks || now.ticks > sunset.ticks;
    const double half = double(TransitionMins) / 2.0;
    // The event colour's weight: 1 at the event, 0 at either edge of its window.
    const auto blend = [&](double minutes, const VorlaEngine::Color& event, const VorlaEngine::Color& before,
                           const VorlaEngine::Color& after)
    {
        const VorlaEngine::Color& other = minutes <= 0.0 ? before : after;
        const double ratio = minutes / half;
        const float weight = quadratic ? float(1.0 - ratio * ratio) : float(1.0 - std::fabs(ratio));
        return event * weight + other * (1.0f - weight);
    };
    const double fromSunset = MinutesBetween(sunset, now);
    if (std::fabs(fromSunset) <= half)
    {
        return blend(fromSunset, SunsetColor, DayColor, NightColor);
    }
    const double fromSunrise = MinutesBetween(sunrise, now);
    if (std::fabs(fromSunrise) <= half)
    {
        return blend(fromSunrise, SunriseColor, NightColor, DayColor);
    }
    return night ? NightColor : DayColor;
}

void WorldMapLighting::ApplyColour(const VorlaEngine::Color& colour)
{
    if (VorlaEngine::Object::op_Implicit(Renderer))
    {
        Renderer->set_color(colour);
    }
}

void WorldMapLighting::Construct(WorldMapLighting* self)
{
    self->TransitionMins = 60.0f;
    self->TestTimeOfDay = 50.0f;
}

void WorldMapLighting::Start()
{
    Renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    const Place place = FindPlace();
    if (!Calculator.has_value())
    {
        const Managed::DateTime now = Managed::DateTime::get_Now();
        const bool summer = now.IsDaylightSavingTime();
        Calculator.emplace(place.longitude, place.latitude, summer);
        const std::string flag = summer ? "True" : "False";
        VorlaEngine::Debug::Log(Managed::NewString(CameraNames::kSkySummerTimeLog + flag + CameraNames::kSkyNowLog +
                                                   DateText(now) + CameraNames::kSkySunsetLog +
                                                   DateText(Calculator->CalculateSunSet(now)) +
                                                   CameraNames::kSkySummerTimeAgainLog + flag));
    }
    const Managed::DateTime now = Managed::DateTime::get_Now();
    ApplyColour(ColourAt(now, Calculator->CalculateSunRise(now), Calculator->CalculateSunSet(now), false));
}

void WorldMapLighting::Update()
{
    if (EnabledTesting)
    {
        UpdateColoringByTime(Managed::DateTime::FromCivil(2014, 10, 23, 0, 0, 0).AddDays(TestTimeOfDay / 100.0));
    }
}

void WorldMapLighting::UpdateColoringByTime(Managed::DateTime date)
{
    const Place place = FindPlace();
    if (!Calculator.has_value())
    {
        Calculator.emplace(place.longitude, place.latitude, true);
    }
    ApplyColour(ColourAt(date, Calculator->CalculateSunRise(date), Calculator->CalculateSunSet(date), true));
}

namespace
{
using W = WorldMapLighting;

Managed::Class* const s_WorldMapLighting = Managed::ClassBuilder<W>(kGameImage, "Game.Scene", "WorldMapLighting")
                                               .Parent<VorlaEngine::MonoBehaviour>()
                                               .Constructor<&W::Construct>()
                                               .Field<&W::DayColor>("DayColor")
                                               .Field<&W::SunsetColor>("SunsetColor")
                                               .Field<&W::NightColor>("NightColor")
                                               .Field<&W::SunriseColor>("SunriseColor")
                                               .Field<&W::TransitionMins>("TransitionMins")
                                               .Field<&W::Renderer>("Renderer", Managed::kFieldPrivate)
                                               .Field<&W::EnabledTesting>("EnabledTesting")
                                               .Field<&W::TestTimeOfDay>("TestTimeOfDay")
                                               .Method<&W::Start>("Start", Managed::kMethodPrivate)
                                               .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                               .Method<&W::UpdateColoringByTime>("UpdateColoringByTime")
                                               .Register();
} // namespace
} // namespace Game::Scene
