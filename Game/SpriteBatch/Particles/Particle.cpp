/*
 * Allocates particles with their starting values and converts a particle's tint for use as a
 * vector. New obtains the object and passes it to Construct, which marks it as available.
 * Position, velocity, texture and lifetime are not set here, so they have to be filled in before
 * the particle is put to use.
 */
#include "Game/SpriteBatch/Particles/Particle.h"

#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
// Writes through self without a check, so self must not be null. The emitter argument is ignored
// and ParentEmitter is not assigned, so passing null for it makes no difference here.
void Particle::Construct(Particle* self, ParticleEmitter*)
{
    self->AvailableForUse = true;
    self->Name = Managed::NewString("");
    self->Alpha = 1.0f;
    self->Scale = 1.0f;
    self->BoundingRectScale = 1.0f;
    // Each particle gets a list of its own, so objects one particle passes through do not affect
    // another. Running Construct again on the same particle would replace the list with an empty
    // one.
    self->ColliderList = Managed::NewList<LevelObject*>();
}

Particle* Particle::New(ParticleEmitter* pE)
{
    auto* particle = reinterpret_cast<Particle*>(Managed::NewObject(Managed::ClassOf<Particle>()));
    // Construct may run only on a real object; a failed allocation is passed on to the caller as
    // null.
    if (particle != nullptr)
    {
        Construct(particle, pE);
    }
    return particle;
}

VorlaEngine::Vector3 Particle::get_Color3()
{
    // A component of 255 becomes 1 and one of 51 becomes 0.2; the tint's alpha is left out. The
    // result is also stored in color3, which therefore reflects Color as it was at the last call,
    // not later changes to it.
    color3 = VorlaEngine::Vector3(Color.r / 255.0f, Color.g / 255.0f, Color.b / 255.0f);
    return color3;
}

namespace
{
using P = Particle;

// Lists the instance fields in the order the struct declares them. The names collisionDepth and
// CollisionDepth differ only in the case of the first letter and belong to two separate fields, so
// their spelling must be kept exactly.
Managed::Class* const s_Particle = Managed::ClassBuilder<P>(kGameImage, "Game", "Particle")
                                       .Field<&P::AvailableForUse>("AvailableForUse")
                                       .Field<&P::Name>("Name")
                                       .Field<&P::Texture>("Texture")
                                       .Field<&P::ChildEmitter>("ChildEmitter")
                                       .Field<&P::Position>("Position")
                                       .Field<&P::Velocity>("Velocity")
                                       .Field<&P::VelocityNormalized>("VelocityNormalized")
                                       .Field<&P::Color>("Color")
                                       .Field<&P::color3>("color3", Managed::kFieldPrivate)
                                       .Field<&P::Alpha>("Alpha")
                                       .Field<&P::Transparency>("Transparency")
                                       .Field<&P::Scale>("Scale")
                                       .Field<&P::Rotation>("Rotation")
                                       .Field<&P::UniqueSort>("UniqueSort")
                                       .Field<&P::Origin>("Origin")
                                       .Field<&P::LifeInSeconds>("LifeInSeconds")
                                       .Field<&P::FireAttachment>("FireAttachment")
                                       .Field<&P::IsSolid>("IsSolid")
                                       .Field<&P::BoundingRect>("BoundingRect")
                                       .Field<&P::BoundingRectScale>("BoundingRectScale")
                                       .Field<&P::ColliderList>("ColliderList")
                                       .Field<&P::ParentEmitter>("ParentEmitter")
                                       .Field<&P::ScheduleRemoval>("ScheduleRemoval")
                                       .Field<&P::centerA>("centerA")
                                       .Field<&P::centerB>("centerB")
                                       .Field<&P::collisionDepth>("collisionDepth")
                                       .Field<&P::CollisionDepth>("CollisionDepth")
                                       .Field<&P::LastBounceNormal>("LastBounceNormal")
                                       .Field<&P::NumBouncesX>("NumBouncesX")
                                       .Field<&P::NumBouncesY>("NumBouncesY")
                                       .Method<&P::get_Color3>("get_Color3")
                                       .Register();
} // namespace
} // namespace Game
