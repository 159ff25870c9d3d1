#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class BoxCollider2D;
class Collider2D;
class ParticleSystem;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class EmitBlood;

// One half of a critter a buzzsaw cut: inert until Run, then it flies off at Speed towards Angle,
// spins, falls under the 2D gravity without a body of its own and bounces on layer-17 floors while
// fast enough, leaving a blood decal and a splat each time. All halves share one bleeding loop,
// faded out when the last half goes.
class CritDeadChopped : public VorlaEngine::MonoBehaviour
{
public:
    // The layer of the surfaces halves bounce on.
    static constexpr int32_t kBounceLayer = 17;
    static constexpr float kBleedingVolume = 0.25f;
    static constexpr float kSplatVolume = 0.7f;
    static constexpr float kBleedingFade = 2.0f;

    float Speed;
    // Degrees from +x, counter-clockwise.
    float Angle;
    // Degrees per second.
    float Spin;
    float GravityScale;
    float Bounce;
    float MinVelocityForBounce;
    VorlaEngine::Vector3 Velocity;
    VorlaEngine::SpriteRenderer* Renderer;
    VorlaEngine::BoxCollider2D* Collider;
    VorlaEngine::Transform* transform;
    VorlaEngine::ParticleSystem* Emitter;
    Game::Scene::EmitBlood* EmitBlood;
    VorlaEngine::Vector3 vecGrav;
    VorlaEngine::Vector3 vecSpin;

    // Halves that ran less halves destroyed; it can go below 0.
    static int32_t Instances;
    static VorlaEngine::AudioSource* SFX;

    static void Construct(CritDeadChopped* self);

    void Awake();
    void Run();
    void Update();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
    void OnDestroy();
};
} // namespace Game::Scene
