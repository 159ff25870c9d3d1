#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysObject2;

// The trigger box on top of a trap: it records the last physics object to enter it, with AboveOnly
// only one that came from above, judged by where both bottoms were two frames back. The trap takes
// the object with GrabObject; the aim prediction asks the same question of a box with Simulate.
class TopCollide : public VorlaEngine::MonoBehaviour
{
public:
    bool AboveOnly;
    bool FoundCollidingObject;
    PhysObject2* CollidedObject;
    VorlaEngine::BoxCollider2D* Collider;
    // The physics object that owns the trigger, on this object or above; null when there is none.
    PhysObject2* Parent;
    VorlaEngine::Vector2 LastColliderVelocity;

    void Awake();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
    // The recorded object once, then null until another enters.
    PhysObject2* GrabObject();
    // Whether a box moving at `obj1velocity` came from above; with AboveOnly off, also whether it
    // touches the owner. Without an owner, the touch counts for nothing.
    bool Simulate(VorlaEngine::Bounds obj1, VorlaEngine::Vector3 obj1velocity);

private:
    // The trigger's top two frames back: the owner's centre when it moves, else the trigger's.
    float ReferenceTop();
};

enum class PredictionType : int32_t
{
    Static = 0,
    Dynamic = 1,
    StaticTrigger = 2,
};

// What the aim prediction knows of an obstacle: its kind, collider, bounciness and top trigger.
class PredictionObstacle : public VorlaEngine::MonoBehaviour
{
public:
    PredictionType Type;
    VorlaEngine::Collider2D* Collider;
    VorlaEngine::Rigidbody2D* Rigidbody;
    VorlaEngine::CircleCollider2D* CircleCollider;
    // Overrides the material's bounciness when 0 or more.
    float ManualBounce;
    float Bounce;
    float Friction;
    bool Instakill;
    TopCollide* TopCollider;

    static void Construct(PredictionObstacle* self);
    void Awake();
};
} // namespace Game::Scene
