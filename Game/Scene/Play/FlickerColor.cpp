/*
 * Fades a sprite endlessly from one random colour to the next. Start finds the renderer and sets
 * the timer so that the first Update ends a fade at once; after that Update blends from colorStart
 * to colorEnd over timespan seconds and draws a new target and duration each time a fade ends.
 * Targets lie between Color1 and Color2, durations between the two components of Timespan.
 */
#include "Game/Scene/Play/FlickerColor.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>

namespace Game::Scene
{
namespace
{
float RandomBetween(const VorlaEngine::Vector2& range)
{
    // Maps a random fraction onto the range: (1, 3) with 0.5 gives 2. Equal ends, as in the
    // default, give a fixed duration.
    const float t = VorlaEngine::Random::get_value();
    return range.x + (range.y - range.x) * t;
}
} // namespace

void FlickerColor::Construct(FlickerColor* self)
{
    self->Timespan = VorlaEngine::Vector2(1.0f, 1.0f);
    self->colorStart = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void FlickerColor::Start()
{
    if (!VorlaEngine::Object::op_Implicit(Renderer))
    {
        Renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    }
    if (!VorlaEngine::Object::op_Implicit(Renderer))
    {
        // Update uses the renderer without a test, so the component switches itself off when there
        // is none.
        set_enabled(false);
        return;
    }
    // With the timer already at its end, the first Update shows the sprite's own colour instead of
    // fading in from the transparent colorStart.
    timespan = timer = RandomBetween(Timespan);
    colorEnd = Renderer->get_color();
}

void FlickerColor::Update()
{
    timer += VorlaEngine::Time::get_deltaTime();
    // A duration of zero counts as a finished fade, which avoids dividing by zero and gives a new
    // colour every frame.
    const float t = timespan > 0.0f ? std::min(timer / timespan, 1.0f) : 1.0f;
    Renderer->set_color(VorlaEngine::Color::Lerp(colorStart, colorEnd, t));
    if (timer >= timespan)
    {
        timer = 0.0f;
        // The next fade starts where this one ended, so the colour never jumps unless the duration
        // is zero.
        colorStart = colorEnd;
        Renderer->set_color(colorStart);
        // One random value blends all channels together, so the result lies on the straight line
        // between the two colours.
        colorEnd = VorlaEngine::Color::Lerp(Color1, Color2, VorlaEngine::Random::get_value());
        timespan = RandomBetween(Timespan);
    }
}

namespace
{
using F = FlickerColor;

Managed::Class* const s_FlickerColor = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "FlickerColor")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&F::Renderer>("Renderer")
                                           .Field<&F::Color1>("Color1")
                                           .Field<&F::Color2>("Color2")
                                           .Field<&F::Timespan>("Timespan")
                                           .Field<&F::timespan>("timespan", Managed::kFieldPrivate)
                                           .Field<&F::timer>("timer", Managed::kFieldPrivate)
                                           .Field<&F::colorStart>("colorStart", Managed::kFieldPrivate)
                                           .Field<&F::colorEnd>("colorEnd", Managed::kFieldPrivate)
                                           .Constructor<&F::Construct>()
                                           .Method<&F::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&F::Update>("Update", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
