/*
 * Shakes the camera by placing it at a random offset from a fixed rest position each frame while a
 * timer runs down. Start publishes the instance and records the rest position, Shake adds strength
 * and restarts the timer, and Update turns the time left into an offset. Start must have run
 * before Shake or the pixel offset is used, as both go straight through Instance.
 */
#include "Game/Scene/Camera/CamShake2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Services/PlayState.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
CamShake2* CamShake2::Instance = nullptr;

namespace
{
// A shake cut short when no level is in play still runs this one last frame.
constexpr float kCutTimer = 0.0001f;
} // namespace

// With these values and a size multiplier of 1, eight shakes of 2 reach the limit of 16.
void CamShake2::Construct(CamShake2* self)
{
    self->Jitter = 2.0f;
    self->MaxJitter = 16.0f;
    self->CurrentJitter = 0.0f;
    self->Duration = 1.5f;
    self->timer = 0.0f;
}

// Every shake is drawn around vecRef and ends on it, so the camera must already stand in its final
// place here.
void CamShake2::Start()
{
    Instance = this;
    transform = get_transform();
    vecRef = transform->get_position();
}

void CamShake2::Shake()
{
    const float size = CamMobile::get_SizeMultiplier();
    // At a multiplier of 0.75 each shake adds 1.5, up to 12. Update does not reduce CurrentJitter,
    // so a shake after an earlier one has died away still starts stronger.
    Instance->CurrentJitter = std::min(Instance->CurrentJitter + Instance->Jitter * size, Instance->MaxJitter * size);
    Instance->timer = Instance->Duration;
}

VorlaEngine::Vector3 CamShake2::get_CurrentPixelOffset()
{
    return VorlaEngine::Vector3(Instance->CurrentOffset.x / float(VorlaEngine::Screen::get_width()),
                                Instance->CurrentOffset.y / float(VorlaEngine::Screen::get_height()), 0.0f);
}

void CamShake2::Update()
{
    if (LevelLoader::LevelCurrent == nullptr)
    {
        if (timer > 0.0f)
        {
            timer = kCutTimer;
        }
    }
    else if (PlayState::Paused())
    {
        // Returning before the timer is touched freezes the shake, which resumes with the same
        // time left.
        return;
    }
    if (Instance == nullptr || Instance->timer <= 0.0f)
    {
        return;
    }
    timer -= VorlaEngine::Time::get_deltaTime();
    if (timer <= 0.0f)
    {
        timer = 0.0f;
        CurrentOffset = VorlaEngine::Vector3(0.0f, 0.0f, 0.0f);
        // Back to the exact rest position, so no last offset remains.
        transform->set_position(vecRef);
        return;
    }
    // The strength follows the time left: jitter 16 with 0.75 of 1.5 seconds to go gives 8, so
    // each axis moves by at most 4.
    const float k = CurrentJitter * timer / Duration;
    CurrentOffset = VorlaEngine::Vector3(VorlaEngine::Random::Range(-0.5f, 0.5f) * k,
                                         VorlaEngine::Random::Range(-0.5f, 0.5f) * k, 0.0f);
    // Added to vecRef rather than to the current position, so the offsets do not pile up.
    transform->set_position(vecRef + CurrentOffset);
}

namespace
{
using C = CamShake2;

const GameStaticsReset s_Reset([] { C::Instance = nullptr; });

Managed::Class* const s_CamShake2 = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CamShake2")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .Field<&C::Jitter>("Jitter")
                                        .Field<&C::MaxJitter>("MaxJitter")
                                        .Field<&C::CurrentJitter>("CurrentJitter")
                                        .Field<&C::CurrentOffset>("CurrentOffset")
                                        .Field<&C::Duration>("Duration")
                                        .Field<&C::timer>("timer")
                                        .StaticField<C*>("Instance", &C::Instance)
                                        .Field<&C::vecRef>("vecRef", Managed::kFieldPrivate)
                                        .Field<&C::transform>("transform")
                                        .Constructor<&C::Construct>()
                                        .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                        .Method<&C::Shake>("Shake")
                                        .Method<&C::get_CurrentPixelOffset>("get_CurrentPixelOffset")
                                        .Register();
} // namespace
} // namespace Game::Scene
