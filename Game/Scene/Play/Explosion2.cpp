/*
 * Plays a pooled explosion from its start to its return to the pool. Create takes an idle one and
 * Trigger resets it and sets off the one-time effects. FixedUpdate then grows the circle and fades
 * the flash, while OnTriggerEnter2D handles what the circle reaches. When the circle is full and
 * the particles are gone, Kill hands the object back. Since objects are reused, whatever one run
 * changes has to be restored in Trigger or Kill.
 */
#include "Game/Scene/Play/Explosion2.h"

#include "Game/Scene/Camera/CamShake2.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <iterator>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

void Explosion2::Construct(Explosion2* self)
{
    self->MaxRadius = 128.0f;
    self->GrowthPerSecond = 1200.0f;
    self->FlashColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

VorlaEngine::GameObject* Explosion2::Create(Vector3 position, bool isNonLethal, float scale)
{
    if (!Object::op_Implicit(LevelPrefabs::Instance))
    {
        return nullptr;
    }
    VorlaEngine::GameObject* prefab =
        isNonLethal ? LevelPrefabs::Instance->ExplosionNonLethal : LevelPrefabs::Instance->Explosion;
    // The prefab names the pool to draw from, so Kill must make the same choice by NonLethal, or
    // the object would end up among the other kind.
    auto* explosion = LevelPrefabs::PoolDequeue<Explosion2>(prefab);
    if (!Object::op_Implicit(explosion))
    {
        return nullptr;
    }
    explosion->Trigger(position, scale);
    return explosion->get_gameObject();
}

void Explosion2::Awake()
{
    transform = get_transform();
    Collider = GetComponent<VorlaEngine::CircleCollider2D>();
    // The lists are gathered once, so particle systems or arcs added to the object later are
    // neither emitted nor waited for.
    Emitters = GetComponentsInChildren<VorlaEngine::ParticleSystem>();
    Arcs = GetComponentsInChildren<ParticlesArc>();
}

void Explosion2::Trigger(Vector3 position, float scale)
{
    // flashColor is the working copy that fades; FlashColor keeps the configured value for the
    // next run.
    flashColor = FlashColor;
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_color(FlashColor);
    }
    if (Object::op_Implicit(Collider))
    {
        // The radius goes to zero before the collider is switched on and moved, so the full circle
        // of the last run does not touch anything at the old or the new place. Enabling is needed
        // because TurnOffCollider left it off. A non-lethal explosion keeps it off, yet its radius
        // still grows and so times the effect.
        Collider->set_radius(0.0f);
        Collider->set_enabled(!NonLethal);
    }
    transform->set_position(position);
    DecalManager2::AddDecal(DecalType::Explosion, position);
    for (int32_t i = 0; Arcs != nullptr && i < Arcs->Length(); ++i)
    {
        if (Object::op_Implicit((*Arcs)[i]))
        {
            (*Arcs)[i]->Emit(scale);
        }
    }
    if (Object::op_Implicit(CamShake2::Instance))
    {
        CamShake2::Shake();
    }
    // The upper bound is exclusive, so the array's size gives valid indices only, and sounds added
    // to the array join in without a change here.
    const int32_t pick = VorlaEngine::Random::Range(0, int32_t(std::size(SceneNames::kExplosionSounds)));
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::NewString(SceneNames::kExplosionSounds[pick]), 1.0f);
    }
}

void Explosion2::FixedUpdate()
{
    if (!Object::op_Implicit(Collider))
    {
        return;
    }
    // With the defaults and a fixed step of 0.02 s the radius grows by 24 a step: 24, 48, 72, 96,
    // 120, then 144, which is cut to 128 on the sixth step.
    float radius = Collider->get_radius() + GrowthPerSecond * VorlaEngine::Time::get_fixedDeltaTime();
    // Alpha falls in line with the radius, whatever alpha FlashColor has: at radius 72 of 128 it
    // is 0.4375.
    flashColor.a = 1.0f - radius / MaxRadius;
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_color(flashColor);
    }
    if (radius > MaxRadius)
    {
        radius = MaxRadius;
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(TurnOffCollider().ToObject()));
    }
    Collider->set_radius(radius);
    // Tested after the cut above, so a full circle compares equal here. Particles usually outlast
    // the growth, and the object then waits at full size until they are gone.
    if (radius >= MaxRadius && DoneWithParticles())
    {
        Kill();
    }
}

Managed::Coroutine Explosion2::TurnOffCollider()
{
    // Waits two physics steps, so that the circle at its full size still gets to report what it
    // touches before it is switched off.
    co_yield VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_fixedDeltaTime() * 2.0f);
    if (Object::op_Implicit(Collider))
    {
        Collider->set_enabled(false);
    }
}

// One live particle in any system is enough to keep the explosion going. Missing systems, or no
// list at all, count as finished.
bool Explosion2::DoneWithParticles()
{
    for (int32_t i = 0; Emitters != nullptr && i < Emitters->Length(); ++i)
    {
        VorlaEngine::ParticleSystem* system = (*Emitters)[i];
        if (Object::op_Implicit(system) && system->get_particleCount() > 0)
        {
            return false;
        }
    }
    return true;
}

void Explosion2::Kill()
{
    // The scale is put back for the next user of the pooled object, as Trigger does not set it.
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    if (Object::op_Implicit(LevelPrefabs::Instance))
    {
        LevelPrefabs::PoolEnqueue(
            NonLethal ? LevelPrefabs::Instance->ExplosionNonLethal : LevelPrefabs::Instance->Explosion, this);
    }
}

void Explosion2::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    // The level object is looked for first, and finding one ends the handling whether or not it is
    // explosive. The oil layer is therefore considered only for colliders without a LevelObject2.
    testObj = collider->GetComponent<LevelObject2>();
    if (Object::op_Implicit(testObj))
    {
        if (testObj->IsExplosive)
        {
            testObj->HandleExplosion();
        }
        return;
    }
    if (collider->get_gameObject()->get_layer() == kOilPuddleLayer)
    {
        Fire2::CreateFireFromOilPuddle(collider, true);
    }
}

namespace
{
using E = Explosion2;

// Kill and TurnOffCollider are not registered, as FixedUpdate calls them directly.
Managed::Class* const s_Explosion2 = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "Explosion2")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&E::FlashColor>("FlashColor")
                                         .Field<&E::Renderer>("Renderer")
                                         .Field<&E::NonLethal>("NonLethal")
                                         .Field<&E::MaxRadius>("MaxRadius")
                                         .Field<&E::GrowthPerSecond>("GrowthPerSecond")
                                         .Field<&E::transform>("transform", Managed::kFieldPrivate)
                                         .Field<&E::Collider>("Collider", Managed::kFieldPrivate)
                                         .Field<&E::Emitters>("Emitters", Managed::kFieldPrivate)
                                         .Field<&E::Arcs>("Arcs", Managed::kFieldPrivate)
                                         .Field<&E::flashColor>("flashColor", Managed::kFieldPrivate)
                                         .Field<&E::testObj>("testObj", Managed::kFieldPrivate)
                                         .Method<&E::Create>("Create")
                                         .Method<&E::Trigger>("Trigger")
                                         .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&E::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
                                         .Method<&E::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                         .Method<&E::DoneWithParticles>("DoneWithParticles")
                                         .Constructor<&E::Construct>()
                                         .Register();
} // namespace
} // namespace Game::Scene
