#pragma once

#include "Game/Scene/Play/PhysObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class AudioSource;
class CircleCollider2D;
class Collider2D;
class GameObject;
class ParticleSystem;
class Rigidbody2D;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class Bubble2;

// A physics object that releases a bubble from its top every EmitEvery seconds.
class BubbleMaker2 : public PhysObject2
{
public:
    VorlaEngine::GameObject* BubbleTemplate;
    float EmitEvery;
    // Extra seconds before the first bubble.
    float StartDelay;
    // Seconds since the last bubble.
    float timer;

    static void Construct(BubbleMaker2* self);

    void Start();
    void Update();
    // The top centre of the maker's collider bounds, where its bubbles start.
    VorlaEngine::Vector3 TopCentre();
};

// A bubble: grows on its maker for two seconds, then rises; the first critter it touches rides in
// it, weightless, until it pops on one of its popping layers, when its passenger is captured or gone,
// or at the top cleanup zone.
class Bubble2 : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCritterLayer = 12;
    // Half the diagonal of a unit square.
    static constexpr float kHalfDiagonal = 0.70710677f;

    bool IsMature;
    float GrowthPerSecond;
    float Speed;
    float MatureRadius;
    Managed::ArrayOf<int32_t>* PopOnLayers;
    VorlaEngine::Transform* transform;
    PhysObject2* Carrying;
    VorlaEngine::CircleCollider2D* Collider;
    VorlaEngine::ParticleSystem* Emitter;
    VorlaEngine::AudioSource* AudioSource;
    VorlaEngine::Rigidbody2D* Rigidbody;
    BubbleMaker2* ParentEmitter;
    // A passenger was taken; stays set once it is gone.
    bool isCarrying;

    static void Construct(Bubble2* self);

    void Start();
    void Update();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* other);
    // Pops: the passenger falls again with half its horizontal speed, the pop effect plays and the
    // bubble goes.
    void Kill();

    VorlaEngine::Vector3 get_vecStartPos();

private:
    // Moves the passenger so that the centre of its collider (or of `touched` when it has none) lies
    // on the bubble: a critter's pivot is not its middle, so its place alone would leave it outside.
    void CentreOnBubble(PhysObject2* passenger, VorlaEngine::Collider2D* touched = nullptr);
};
} // namespace Game::Scene
