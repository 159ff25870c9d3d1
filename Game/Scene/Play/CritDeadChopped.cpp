/*
 * Moves the halves of a cut critter by hand, without a rigid body. Awake caches components and
 * gravity and, when needed, creates the bleeding loop; Run then enables the parts, sets the launch
 * velocity and counts the half. From there Update integrates the motion and OnTriggerEnter2D
 * reflects it off floors. Instances and SFX are static and shared by all halves: Run and OnDestroy
 * keep the count that decides when the loop fades.
 */
#include "Game/Scene/Play/CritDeadChopped.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/EmitBlood.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

int32_t CritDeadChopped::Instances = 0;
VorlaEngine::AudioSource* CritDeadChopped::SFX = nullptr;

// The spin axis points along -z, so a positive Spin turns the half clockwise, the opposite sense
// to Angle.
void CritDeadChopped::Construct(CritDeadChopped* self)
{
    self->GravityScale = 1.0f;
    self->Bounce = 0.9f;
    self->MinVelocityForBounce = 256.0f;
    self->vecSpin = Vector3(0.0f, 0.0f, -1.0f);
}

// Gravity is copied once here; a later change of the physics gravity does not reach a half that is
// already awake.
void CritDeadChopped::Awake()
{
    transform = get_transform();
    const VorlaEngine::Vector2 gravity = VorlaEngine::Physics2D::get_gravity();
    vecGrav = Vector3(gravity.x, gravity.y, 0.0f);
    Collider = GetComponent<VorlaEngine::BoxCollider2D>();
    Emitter = GetComponentInChildren<VorlaEngine::ParticleSystem>();
    EmitBlood = GetComponentInChildren<Game::Scene::EmitBlood>();
    // The first half to wake with a level and a sound manager makes the loop, and later ones reuse
    // it. A loop destroyed along with its level fails the op_Implicit test although the pointer
    // remains, so the next level gets a new one and counts from 0 again.
    if (!Object::op_Implicit(SFX) && LevelLoader::LevelCurrent != nullptr &&
        Object::op_Implicit(SoundManager::Instance))
    {
        SFX = SoundManager::Instance->CreateLooped(Managed::NewString(SceneNames::kBleedingLoopSound), kBleedingVolume,
                                                   1.0f);
        // A child of the level, so the next level makes its own.
        if (Object::op_Implicit(SFX) && Object::op_Implicit(LevelLoader::Instance) &&
            Object::op_Implicit(LevelLoader::Instance->LevelContainer))
        {
            SFX->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        }
        Instances = 0;
    }
}

// Each component is optional and is enabled only when present. The velocity is set even so, and it
// is what Update carries on from.
void CritDeadChopped::Run()
{
    set_enabled(true);
    if (Object::op_Implicit(EmitBlood))
    {
        EmitBlood->set_enabled(true);
    }
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_enabled(true);
    }
    if (Object::op_Implicit(Collider))
    {
        Collider->set_enabled(true);
    }
    if (Object::op_Implicit(Emitter))
    {
        Emitter->Play();
    }
    // The unit x vector is turned by Angle and then scaled: Angle 90 and Speed 300 give a velocity
    // of (0, 300, 0).
    Velocity = VorlaEngine::Quaternion::Euler(0.0f, 0.0f, Angle) * Vector3(1.0f, 0.0f, 0.0f) * Speed;
    if (Object::op_Implicit(SFX))
    {
        const float full = Object::op_Implicit(SoundManager::Instance) ? SoundManager::Instance->SoundVolume : 1.0f;
        // A volume below the target is taken as a sign that OnDestroy's fade is still running.
        // With SoundVolume 0.8 the target is 0.2, so a loop found at 0.1 has its fade stopped
        // first; otherwise the fade would go on pulling down the loop that is being started again.
        if (SFX->get_volume() < kBleedingVolume * full)
        {
            SoundManager::StopFade(SFX);
        }
        SoundManager::PlayExisting(SFX, kBleedingVolume);
    }
    ++Instances;
}

// Velocity is updated before position, so the position already uses this frame's gravity. With
// gravity -600, scale 1 and a frame of 0.02, a vertical speed of 100 becomes 88 and the half rises
// by 1.76.
void CritDeadChopped::Update()
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    Velocity = Velocity + vecGrav * GravityScale * dt;
    transform->set_position(transform->get_position() + Velocity * dt);
    transform->Rotate(vecSpin, Spin * dt);
}

void CritDeadChopped::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    // Trigger messages also reach disabled behaviours, so the enabled test is what keeps a half
    // that has not run from bouncing.
    if (!get_enabled() || !Object::op_Implicit(collider) || !Object::op_Implicit(Collider) ||
        collider->get_gameObject()->get_layer() != kBounceLayer)
    {
        return;
    }
    const VorlaEngine::Bounds own = Collider->get_bounds();
    const VorlaEngine::Bounds other = collider->get_bounds();
    const float dx = own.center().x - other.center().x;
    const float dy = own.center().y - other.center().y;
    const float reachX = own.extents().x + other.extents().x;
    const float reachY = own.extents().y + other.extents().y;
    // The signed overlap on each axis: the summed half sizes, given the sign of the centre offset,
    // less that offset. For reaches of 60 and 20 and offsets of 5 and 16, px is 55 and py is 4,
    // which counts as a landing from above. An offset dy of 0 takes the negative branch and is
    // rejected.
    const float px = (dx > 0.0f ? reachX : -reachX) - dx;
    const float py = (dy > 0.0f ? reachY : -reachY) - dy;
    // Only a landing from above: the vertical overlap is the smaller one and the half is higher.
    if (!(std::fabs(px) > std::fabs(py) && py > 0.0f))
    {
        return;
    }
    // Squares are compared, which spares a square root. The whole speed counts, not just its
    // vertical part; a half that is too slow falls on through the floor, as nothing else here
    // stops it.
    if (Velocity.sqrMagnitude() < MinVelocityForBounce * MinVelocityForBounce)
    {
        return;
    }
    // The vertical part is mirrored and the whole vector damped, so at 0.9 a velocity of (100,
    // -400) becomes (90, 360). The sideways speed therefore shrinks with each bounce as well.
    Velocity = Vector3(Velocity.x, -Velocity.y, Velocity.z) * Bounce;
    // The decal is placed at the lower edge of the half, half its height below the position.
    DecalManager2::AddDecal(DecalType::BloodLarge, transform->get_position() - Vector3(0.0f, own.extents().y, 0.0f));
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::NewString(SceneNames::kSplatSound), kSplatVolume);
    }
}

void CritDeadChopped::OnDestroy()
{
    --Instances;
    // The test is "at most 0" because a half destroyed without having run lowers the count too.
    if (Instances <= 0 && Object::op_Implicit(SFX) && Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Fade(SFX, kBleedingFade);
    }
}

namespace
{
using C = CritDeadChopped;

// Dropping the pointer along with the count makes the next Awake build a new loop.
const GameStaticsReset s_Reset(
    []
    {
        C::Instances = 0;
        C::SFX = nullptr;
    });

Managed::Class* const s_CritDeadChopped = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CritDeadChopped")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&C::Speed>("Speed")
                                              .Field<&C::Angle>("Angle")
                                              .Field<&C::Spin>("Spin")
                                              .Field<&C::GravityScale>("GravityScale")
                                              .Field<&C::Bounce>("Bounce")
                                              .Field<&C::MinVelocityForBounce>("MinVelocityForBounce")
                                              .Field<&C::Velocity>("Velocity")
                                              .Field<&C::Renderer>("Renderer")
                                              .Field<&C::Collider>("Collider")
                                              .Field<&C::transform>("transform", Managed::kFieldPrivate)
                                              .Field<&C::Emitter>("Emitter")
                                              .Field<&C::EmitBlood>("EmitBlood")
                                              .Field<&C::vecGrav>("vecGrav", Managed::kFieldPrivate)
                                              .Field<&C::vecSpin>("vecSpin", Managed::kFieldPrivate)
                                              .StaticField<int32_t>("Instances", &C::Instances)
                                              .StaticField<VorlaEngine::AudioSource*>("SFX", &C::SFX)
                                              .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                              .Method<&C::Run>("Run")
                                              .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                              .Method<&C::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                              .Method<&C::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
                                              .Constructor<&C::Construct>()
                                              .Register();
} // namespace
} // namespace Game::Scene
