/*
 * Pours water drops from a pipe in timed bursts while the pipe is enabled. Start subscribes to the
 * activator signal, takes the drop amount from the level record and readies the particle system;
 * Update then counts timer down and emits a burst each time it runs out. Switch flips Enabled when
 * the signal comes from the pipe's own activator, and Update picks the change up on its next call.
 */
#include "Game/Scene/Play/WaterPipe2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/LevelRecordKind.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

void WaterPipe2::Start()
{
    // Subscribes in a running level only, and bSubscribed holds it to one subscription if Start
    // runs again. The handler is named by a string that has to match the "Switch" registered
    // below.
    if (!bSubscribed && LevelLoader::CheckState(this) == ObjectState::Ingame)
    {
        InputOutput::Subscribe(Managed::InternString(SceneNames::kActivatorSignal),
                               InputOutput::Handler(AsObject(), Managed::ClassOf<WaterPipe2>(), "Switch"));
        bSubscribed = true;
    }
    // The kind is checked before the cast to the pipe's record. Without such a record Amount keeps
    // its value; with one it is held between 0 and MaxAmount.
    if (Record != nullptr && Record->Kind == Game::LevelObjectKind::WaterPipe)
    {
        Amount = std::clamp(static_cast<Game::WaterPipe*>(Record)->Amount, 0, Game::WaterPipe::MaxAmount);
    }
    Water = GetComponentInChildren<VorlaEngine::ParticleSystem>();
    if (Object::op_Implicit(Water))
    {
        // The pipe pours its drops itself, burst by burst.
        Water->set_enableEmission(false);
        Water->Play();
    }
}

void WaterPipe2::Update()
{
    // The particle system is not stopped, so drops already poured finish their fall.
    if (!Enabled)
    {
        timer = 0.0f;
        return;
    }
    if (timer <= 0.0f)
    {
        if (Object::op_Implicit(Water))
        {
            // Without a sprite the bounds have no size and the mouth is the pipe's own position.
            // With a centre at y 100 and a half height of 20 the mouth is at y 80.
            auto* renderer = get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
            const VorlaEngine::Bounds bounds = Object::op_Implicit(renderer)
                                                   ? renderer->get_bounds()
                                                   : VorlaEngine::Bounds(get_transform()->get_position(), Vector3());
            const Vector3 mouth(bounds.center().x, bounds.center().y - bounds.extents().y, 0.0f);
            // Amount 4 gives five drops at -12, -6, 0, 6 and 12 from the middle; Amount 0 gives
            // one in the middle.
            for (int32_t i = 0; i <= Amount; ++i)
            {
                // The drops of one burst spread a little across the mouth.
                const float across = (float(i) - float(Amount) * 0.5f) * 6.0f;
                Water->Emit(mouth + Vector3(across, 0.0f, 0.0f), Vector3(0.0f, -kDropSpeed, 0.0f), kDropSize, kDropLife,
                            VorlaEngine::Color32(74, 160, 240, 255));
            }
        }
        // Set anew, not added to, so a long frame brings one burst and no catching up. With frames
        // of 0.04 s a burst comes every third frame.
        timer = kBurstSeconds;
    }
    timer -= VorlaEngine::Time::get_deltaTime();
}

void WaterPipe2::Switch(LevelObject2* sender, Managed::Object*)
{
    // The signal is shared, so each pipe compares the sender with its own Activator.
    if (Object::op_Implicit(sender) && sender->UniqueID == Activator)
    {
        Enabled = !Enabled;
    }
}

int32_t WaterPipe2::DropsInFlight()
{
    return Object::op_Implicit(Water) ? Water->get_particleCount() : 0;
}

namespace
{
using P = WaterPipe2;

Managed::Class* const s_WaterPipe2 = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "WaterPipe2")
                                         .Parent<LevelObject2>()
                                         .Field<&P::Amount>("Amount")
                                         .Field<&P::timer>("timer", Managed::kFieldPrivate)
                                         .Field<&P::bSubscribed>("bSubscribed", Managed::kFieldPrivate)
                                         .Field<&P::Water>("Water")
                                         .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                         .Method<&P::Switch>("Switch")
                                         .Method<&P::DropsInFlight>("DropsInFlight")
                                         .Register();

// Needs s_WaterPipe2, so it stays below it.
const bool s_Operations = []
{
    RegisterRecordKind<Game::WaterPipe>(s_WaterPipe2);
    return true;
}();
} // namespace
} // namespace Game::Scene
