/*
 * Leaves a decal where this object's particles strike a collider. Awake fetches the particle
 * system; each collision message then copies its events into a new array, and the first usable one
 * goes to DecalManager2 with a random rotation.
 */
#include "Game/Scene/Play/ReceiveDecals.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Random.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
constexpr float kDecalScale = 1.0f;
constexpr float kDecalColliderRadius = 16.0f;
} // namespace

void ReceiveDecals::Awake()
{
    Emitter = GetComponent<VorlaEngine::ParticleSystem>();
}

void ReceiveDecals::OnParticleCollision(VorlaEngine::GameObject* other)
{
    // Without a particle system there are no events to read, so the message is ignored.
    if (!Object::op_Implicit(Emitter))
    {
        return;
    }
    const int32_t size = VorlaEngine::ParticlePhysicsExtensions::GetSafeCollisionEventSize(Emitter);
    if (size <= 0)
    {
        return;
    }
    auto* events = reinterpret_cast<Managed::ArrayOf<VorlaEngine::ParticleCollisionEvent>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::ParticleCollisionEvent>(), size));
    const int32_t count = VorlaEngine::ParticlePhysicsExtensions::GetCollisionEvents(Emitter, other, events);
    // Bounded by both the reported count and the array's length, so neither unfilled entries nor
    // slots past the end are read.
    for (int32_t i = 0; i < count && i < events->Length(); ++i)
    {
        VorlaEngine::Collider* collider = (*events)[i].get_collider();
        if (Object::op_Implicit(collider))
        {
            // The random value runs from 0 to 1, so it becomes an angle in degrees: 0.25 gives 90.
            DecalManager2::AddDecal(Type, (*events)[i].get_intersection(), VorlaEngine::Random::get_value() * 360.0f,
                                    kDecalScale, kDecalColliderRadius, collider);
            // Stops at the first event with a collider. If the first event has none and the second
            // and third do, only the second leaves a decal.
            return;
        }
    }
}

namespace
{
using R = ReceiveDecals;

Managed::Class* const s_ReceiveDecals =
    Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "ReceiveDecals")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&R::Type>("Type")
        .Field<&R::Emitter>("Emitter")
        .Method<&R::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&R::OnParticleCollision>("OnParticleCollision", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
