/*
 * Releases pooled blood droplets at a steady pace from wherever the emitter is. Awake turns the
 * rate into a waiting time and caches the components, and Update adds up frame time until that
 * wait is over. It then takes a droplet from the pool, places and turns it like the emitter, and
 * starts it.
 */
#include "Game/Scene/Play/EmitBlood.h"

#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/BloodSpackle.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
void EmitBlood::Construct(EmitBlood* self)
{
    self->EmissionRate = 4.0f;
    self->AngleOfEmission = 20.0f;
}

void EmitBlood::Awake()
{
    transform = get_transform();
    Emitter = GetComponent<VorlaEngine::ParticleSystem>();
    // Seconds between droplets: the default rate of 4 gives 0.25. It is computed once, so changing
    // EmissionRate after Awake has no effect on the pace.
    Threshold = 1.0f / EmissionRate;
}

void EmitBlood::Update()
{
    timer += VorlaEngine::Time::get_deltaTime();
    const VorlaEngine::Vector3 position = transform->get_position();
    // The timer keeps running below the lowest height, so an emitter that comes back up can
    // release a droplet at once.
    if (timer < Threshold || position.y <= kLowestEmission)
    {
        return;
    }
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    if (!VorlaEngine::Object::op_Implicit(prefabs))
    {
        return;
    }
    // An empty pool leaves the timer running, so the next frame tries again.
    auto* droplet = LevelPrefabs::PoolDequeue<BloodSpackle>(prefabs->FXBloodSpackler);
    if (!VorlaEngine::Object::op_Implicit(droplet))
    {
        return;
    }
    // Starting from zero drops any time beyond the threshold, and at most one droplet leaves per
    // frame. With frames of 0.1 s and a threshold of 0.25, droplets come every 0.3 s.
    timer = 0.0f;
    VorlaEngine::Transform* at = droplet->get_transform();
    // The z coordinate carries the launch speed here, not a depth. Place and rotation must both be
    // set before StartUp is called.
    at->set_position(VorlaEngine::Vector3(position.x, position.y, Emitter->get_startSpeed()));
    at->set_rotation(transform->get_rotation());
    droplet->StartUp();
}

namespace
{
using E = EmitBlood;

Managed::Class* const s_EmitBlood = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "EmitBlood")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .Field<&E::EmissionRate>("EmissionRate")
                                        .Field<&E::AngleOfEmission>("AngleOfEmission")
                                        .Field<&E::BloodSpackleTemplate>("BloodSpackleTemplate")
                                        .Field<&E::Emitter>("Emitter", Managed::kFieldPrivate)
                                        .Field<&E::timer>("timer", Managed::kFieldPrivate)
                                        .Field<&E::Threshold>("Threshold", Managed::kFieldPrivate)
                                        .Field<&E::transform>("transform", Managed::kFieldPrivate)
                                        .Constructor<&E::Construct>()
                                        .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
                                        .Method<&E::Update>("Update", Managed::kMethodPrivate)
                                        .Register();
} // namespace
} // namespace Game::Scene
