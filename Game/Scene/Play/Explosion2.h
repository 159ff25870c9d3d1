#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class CircleCollider2D;
class Collider2D;
class GameObject;
class ParticleSystem;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class LevelObject2;
class ParticlesArc;

// A pooled blast: a circular trigger that grows from nothing to MaxRadius, telling every explosive
// level object it reaches and lighting every oil puddle at once, with a fading flash, particle arcs,
// a scorch decal, a camera shake and a sound. A non-lethal one is only the show. It goes back to its
// pool once the trigger is off and its last particle has died.
class Explosion2 : public VorlaEngine::MonoBehaviour
{
public:
    // The layer of the decal manager's oil puddles.
    static constexpr int32_t kOilPuddleLayer = 18;

    VorlaEngine::Color FlashColor;
    VorlaEngine::SpriteRenderer* Renderer;
    bool NonLethal;
    float MaxRadius;
    float GrowthPerSecond;
    VorlaEngine::Transform* transform;
    VorlaEngine::CircleCollider2D* Collider;
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* Emitters;
    Managed::ArrayOf<ParticlesArc*>* Arcs;
    VorlaEngine::Color flashColor;
    LevelObject2* testObj;

    static void Construct(Explosion2* self);

    // Null, and nothing happens, while the pool of that kind has no idle explosion.
    static VorlaEngine::GameObject* Create(VorlaEngine::Vector3 position, bool isNonLethal, float scale);
    void Trigger(VorlaEngine::Vector3 position, float scale);

    void Awake();
    void FixedUpdate();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);

    bool DoneWithParticles();

private:
    Managed::Coroutine TurnOffCollider();
    void Kill();
};
} // namespace Game::Scene
