#pragma once

#include "Game/Scene/Play/DecalManager2.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class BoxCollider2D;
class Collider2D;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// One flying gib, spark or shell piece: a ballistic sprite of its own that bounces off the top of
// solid ground a limited number of times, may leave a decal and a sound at each bounce and destroys
// itself once it has fallen out of the level.
class ParticleWorld : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSolidLayer = 16;
    static constexpr float kLowestY = -256.0f;

    VorlaEngine::Vector3 Velocity;
    float RotationPerSecond;
    float GravityScale;
    float Bounce;
    int32_t MaxBounces;
    int32_t MinBounces;
    VorlaEngine::AudioSource* AudioSource;
    VorlaEngine::BoxCollider2D* Collider;
    float MinVelocityForBounce;
    float BounceBelow;
    VorlaEngine::SpriteRenderer* Renderer;
    bool CreateDecals;
    Game::Scene::DecalType DecalType;
    VorlaEngine::Vector2 DecalScales;
    VorlaEngine::Transform* EmitterAssigned;
    VorlaEngine::Transform* transform;
    int32_t bounces;
    VorlaEngine::Vector3 vecGrav;
    VorlaEngine::Vector3 vecSpin;

    static void Construct(ParticleWorld* self);
    void Awake();
    void Update();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* other);
};
} // namespace Game::Scene
