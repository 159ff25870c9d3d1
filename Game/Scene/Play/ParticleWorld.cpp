/*
 * Moves one particle by its own arithmetic and uses the physics engine only to report contacts.
 * Update integrates Velocity into the position every frame, and OnTriggerEnter2D reverses that
 * same Velocity when a contact passes its tests, so the bounce shows in the next Update. Awake
 * must have cached the transform before either runs.
 */
#include "Game/Scene/Play/ParticleWorld.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

// Gravity is read once, when the component is made, so a later change to the engine's gravity does
// not reach existing particles.
void ParticleWorld::Construct(ParticleWorld* self)
{
    const VorlaEngine::Vector2 gravity = VorlaEngine::Physics2D::get_gravity();
    self->vecGrav = Vector3(gravity.x, gravity.y, 0.0f);
    // With the axis along -z, a positive RotationPerSecond turns the sprite clockwise when x
    // points right and y up.
    self->vecSpin = Vector3(0.0f, 0.0f, -1.0f);
}

void ParticleWorld::Awake()
{
    transform = get_transform();
}

void ParticleWorld::Update()
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    // Velocity changes first and the move uses the new value. With gravity (0, -10), scale 1 and a
    // step of 0.1 seconds, a particle at rest gets (0, -1) and drops 0.1.
    Velocity = Velocity + vecGrav * (GravityScale * dt);
    const Vector3 position = transform->get_position() + Velocity * dt;
    transform->set_position(position);
    transform->Rotate(vecSpin, RotationPerSecond * dt, VorlaEngine::Space::World);
    if (Object::op_Implicit(EmitterAssigned))
    {
        // Puts the emitter right on the particle, whatever offset it had; its rotation is not
        // touched.
        EmitterAssigned->set_position(position);
    }
    // This is the one place where a particle ends itself, and ParticleWorldCreator's Update waits
    // for it before the creator goes.
    if (position.y < kLowestY)
    {
        Object::Destroy(get_gameObject());
    }
}

void ParticleWorld::OnTriggerEnter2D(VorlaEngine::Collider2D* other)
{
    // The enabled test turns away a particle that its creator still keeps parked. Above
    // BounceBelow the ground is ignored and the particle falls through it.
    if (!get_enabled() || !Object::op_Implicit(other) || transform->get_position().y > BounceBelow ||
        other->get_gameObject()->get_layer() != kSolidLayer)
    {
        return;
    }
    const VorlaEngine::Bounds own = Collider->get_bounds();
    const VorlaEngine::Bounds theirs = other->get_bounds();
    const float dx = own.m_Center.x - theirs.m_Center.x;
    const float dy = own.m_Center.y - theirs.m_Center.y;
    const float reachX = own.m_Extents.x + theirs.m_Extents.x;
    const float reachY = own.m_Extents.y + theirs.m_Extents.y;
    // The shift on each axis that would part the two boxes, signed towards the side where the
    // particle's centre lies. A particle at (0, 9) with extents (1, 1) over ground at (0, 0) with
    // extents (50, 10) gives ox = -51 and oy = 11 - 9 = 2: the smaller shift is upwards, so it
    // came from the top. At (50.5, 0) ox is 0.5 and oy -11, a side contact.
    const float ox = (dx <= 0.0f ? -reachX : reachX) - dx;
    const float oy = (dy <= 0.0f ? -reachY : reachY) - dy;
    // Only a particle coming down onto the top of the ground bounces; side and bottom contacts pass.
    if (!(std::fabs(ox) > std::fabs(oy) && oy > 0.0f))
    {
        return;
    }
    const float speedSquared = Velocity.x * Velocity.x + Velocity.y * Velocity.y + Velocity.z * Velocity.z;
    // Squares are compared to save the root. A particle that is too slow or out of bounces is not
    // stopped: it keeps its velocity and sinks through the ground until Update destroys it.
    if (speedSquared < MinVelocityForBounce * MinVelocityForBounce || bounces >= MaxBounces)
    {
        return;
    }
    // The factor applies to the whole vector, so sideways speed is lost as well: (40, -100) with a
    // Bounce of 0.5 becomes (20, 50).
    Velocity = Vector3(Velocity.x, -Velocity.y, Velocity.z) * Bounce;
    if (CreateDecals)
    {
        DecalManager2::AddDecal(DecalType, transform->get_position(), VorlaEngine::Random::Range(0.0f, 360.0f), 1.0f,
                                0.0f);
    }
    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->Play();
    }
    // Counted only for contacts that passed every test above; with MaxBounces 2, the third such
    // contact lets the particle through.
    ++bounces;
}

namespace
{
using P = ParticleWorld;

Managed::Class* const s_ParticleWorld = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "ParticleWorld")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&P::Velocity>("Velocity")
                                            .Field<&P::RotationPerSecond>("RotationPerSecond")
                                            .Field<&P::GravityScale>("GravityScale")
                                            .Field<&P::Bounce>("Bounce")
                                            .Field<&P::MaxBounces>("MaxBounces")
                                            .Field<&P::MinBounces>("MinBounces")
                                            .Field<&P::AudioSource>("AudioSource")
                                            .Field<&P::Collider>("Collider")
                                            .Field<&P::MinVelocityForBounce>("MinVelocityForBounce")
                                            .Field<&P::BounceBelow>("BounceBelow")
                                            .Field<&P::Renderer>("Renderer")
                                            .Field<&P::CreateDecals>("CreateDecals")
                                            .Field<&P::DecalType>("DecalType")
                                            .Field<&P::DecalScales>("DecalScales")
                                            .Field<&P::EmitterAssigned>("EmitterAssigned")
                                            .Field<&P::transform>("transform")
                                            .Field<&P::bounces>("bounces", Managed::kFieldPrivate)
                                            .Field<&P::vecGrav>("vecGrav", Managed::kFieldPrivate)
                                            .Field<&P::vecSpin>("vecSpin", Managed::kFieldPrivate)
                                            .Constructor<&P::Construct>()
                                            .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                            .Method<&P::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
