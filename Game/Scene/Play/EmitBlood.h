#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// Sprays blood droplets from a wound: EmissionRate droplets a second from the level's pools, each
// launched along the emitter's forward direction at its particle system's start speed, while the
// emitter is above the level's floor.
class EmitBlood : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr float kLowestEmission = -256.0f;

    float EmissionRate;
    float AngleOfEmission;
    VorlaEngine::GameObject* BloodSpackleTemplate;
    VorlaEngine::ParticleSystem* Emitter;
    float timer;
    float Threshold;
    VorlaEngine::Transform* transform;

    static void Construct(EmitBlood* self);
    void Awake();
    void Update();
};
} // namespace Game::Scene
