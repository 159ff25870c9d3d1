#pragma once

#include "Game/Scene/Camera/SunCalculator.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

#include <optional>

namespace VorlaEngine
{
class SpriteRenderer;
}

namespace Game::Scene
{
// Tints the world map's sprite by the time of day at the player's place: night, sunrise, day and
// sunset colours, with a change centred on each event.
class WorldMapLighting : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Color DayColor;
    VorlaEngine::Color SunsetColor;
    VorlaEngine::Color NightColor;
    VorlaEngine::Color SunriseColor;
    // Width in minutes of each change; 60 from the constructor.
    float TransitionMins;
    VorlaEngine::SpriteRenderer* Renderer;
    // Made by the first world map that starts and kept for the rest of the run.
    static std::optional<SunCalculator> Calculator;
    bool EnabledTesting;
    // The test mode's time in percent of a day; 50 from the constructor.
    float TestTimeOfDay;

    // The managed constructor: the fields' defaults.
    static void Construct(WorldMapLighting* self);
    void Start();
    void Update();
    // The test form of the colouring, at the given moment.
    void UpdateColoringByTime(Managed::DateTime date);

    // The colour at a moment of the day of the given sunrise and sunset: the changes fade linearly
    // or, in the test form, with a quadratic weight.
    VorlaEngine::Color ColourAt(Managed::DateTime now, Managed::DateTime sunrise, Managed::DateTime sunset,
                                bool quadratic) const;

    // The place the sky is computed for when the device gives none.
    static constexpr double kDefaultLatitude = 38.8951;
    static constexpr double kDefaultLongitude = 77.0367;

private:
    void ApplyColour(const VorlaEngine::Color& colour);
};
} // namespace Game::Scene
