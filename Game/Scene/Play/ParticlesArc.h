#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// Emits a fan of engine particles spread evenly over an arc around its forward direction: an open
// arc has a particle on both ends, a full circle spaces them evenly without doubling the start.
class ParticlesArc : public VorlaEngine::MonoBehaviour
{
public:
    float ArcDegrees;
    int32_t Particles;
    bool AutoEmit;
    VorlaEngine::ParticleSystem* Emitter;
    VorlaEngine::Transform* Transform;

    // Degrees between neighbouring directions of `count` over `arc` (clamped into [0, 360]); 0 for
    // a single direction.
    static float ArcStep(float arc, int32_t count);

    static void Construct(ParticlesArc* self);
    void Awake();
    void Start();

    void Emit() { Emit(1.0f); }

    void Emit(float scale);
};
} // namespace Game::Scene
