/*
 * Fires particles from one point in evenly turned directions through the engine emitter on the
 * same object. Awake caches the emitter and transform that Emit reads, so it has to run first;
 * Start then fires once if AutoEmit is set, and other code can call Emit for further bursts.
 * Speed, size, lifetime and colour come from the emitter's own start settings.
 */
#include "Game/Scene/Play/ParticlesArc.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

float ParticlesArc::ArcStep(float arc, int32_t count)
{
    if (count <= 1)
    {
        return 0.0f;
    }
    // A full circle has as many gaps as directions, an open arc one fewer: 30 degrees with 6
    // particles gives 30 / 5 = 6, and 360 with 6 gives 360 / 6 = 60. Dividing the circle by 5
    // would put the last particle on top of the first.
    return arc >= 360.0f ? arc / float(count) : arc / float(count - 1);
}

void ParticlesArc::Construct(ParticlesArc* self)
{
    self->ArcDegrees = 30.0f;
    self->Particles = 6;
}

void ParticlesArc::Awake()
{
    Emitter = GetComponent<VorlaEngine::ParticleSystem>();
    if (VorlaEngine::Object::op_Implicit(Emitter))
    {
        // In world space, particles already in flight keep their course when the object moves or
        // turns.
        Emitter->set_simulationSpace(VorlaEngine::ParticleSystemSimulationSpace::World);
    }
    Transform = get_transform();
    ArcDegrees = std::clamp(ArcDegrees, 0.0f, 360.0f);
}

void ParticlesArc::Start()
{
    if (AutoEmit)
    {
        Emit(1.0f);
    }
}

void ParticlesArc::Emit(float scale)
{
    // Starts at one edge of the fan, half the arc back, so 30 degrees runs from -15 to 15.
    Vector3 direction = Quaternion::Euler(0.0f, 0.0f, -ArcDegrees * 0.5f) * Transform->get_forward();
    const Quaternion step = Quaternion::Euler(0.0f, 0.0f, ArcStep(ArcDegrees, Particles));
    const Vector3 position = Transform->get_position();
    const float speed = Emitter->get_startSpeed();
    const float size = Emitter->get_startSize() * scale;
    const float lifetime = Emitter->get_startLifetime();
    const VorlaEngine::Color32 color(Emitter->get_startColor());
    for (int32_t i = 0; i < Particles; ++i)
    {
        Emitter->Emit(position, direction * speed, size, lifetime, color);
        direction = step * direction;
    }
}

namespace
{
using P = ParticlesArc;

Managed::Class* const s_ParticlesArc = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "ParticlesArc")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&P::ArcDegrees>("ArcDegrees")
                                           .Field<&P::Particles>("Particles")
                                           .Field<&P::AutoEmit>("AutoEmit")
                                           .Field<&P::Emitter>("Emitter", Managed::kFieldPrivate)
                                           .Field<&P::Transform>("Transform", Managed::kFieldPrivate)
                                           .Constructor<&P::Construct>()
                                           .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                           .Method<static_cast<void (P::*)()>(&P::Emit)>("Emit")
                                           .Method<static_cast<void (P::*)(float)>(&P::Emit)>("Emit")
                                           .Register();
} // namespace
} // namespace Game::Scene
