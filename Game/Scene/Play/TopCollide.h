#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class BoxCollider2D;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysObject2;

// A trigger box on top of a trap that tells whether something arrived from above. The aim
// prediction asks it the same of a simulated box.
class TopCollide : public VorlaEngine::MonoBehaviour
{
public:
    bool AboveOnly;
    bool FoundCollidingObject;
    PhysObject2* CollidedObject;
    VorlaEngine::BoxCollider2D* Collider;
    // The physics object owning the trigger (this object or an ancestor), when there is one.
    PhysObject2* Parent;
    VorlaEngine::Vector2 LastColliderVelocity;

    void Awake();
    // Whether a box moving at `obj1velocity` came down onto the trigger, judged by where it and a
    // moving owner were two frames back. Without AboveOnly any overlap with the owner counts; with
    // no owner then, the answer is false.
    bool Simulate(VorlaEngine::Bounds obj1, VorlaEngine::Vector3 obj1velocity);

private:
    // The trigger's reference height two frames back.
    float ReferenceHeight();
};
} // namespace Game::Scene
