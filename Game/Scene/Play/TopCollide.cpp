/*
 * Decides whether another body counts as coming from above this collider. Awake finds the collider
 * and the owning PhysObject2; Simulate takes the other body's bounds and velocity and compares its
 * lower edge with this collider's top, both moved back along their vertical velocity.
 */
#include "Game/Scene/Play/TopCollide.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game::Scene
{
using VorlaEngine::Object;

// A collider that is already assigned is kept; Parent is always looked up again.
void TopCollide::Awake()
{
    if (!Object::op_Implicit(Collider))
    {
        Collider = GetComponent<VorlaEngine::BoxCollider2D>();
    }
    Parent = GetComponentInParent<PhysObject2>();
}

// The height of the owner's centre two time steps ago: falling at 10 with a step of 0.02 puts it
// 0.4 higher. Without a complete owner it is the collider's present centre, so Collider must be
// set; Simulate checks that first.
float TopCollide::ReferenceHeight()
{
    if (Object::op_Implicit(Parent) && Object::op_Implicit(Parent->Collider) && Object::op_Implicit(Parent->Rigidbody))
    {
        return Parent->Collider->get_bounds().center().y +
               Parent->Rigidbody->get_velocity().y * VorlaEngine::Time::get_deltaTime() * -2.0f;
    }
    return Collider->get_bounds().center().y;
}

bool TopCollide::Simulate(VorlaEngine::Bounds obj1, VorlaEngine::Vector3 obj1velocity)
{
    // Unless AboveOnly is set, touching the owner is enough from any side, and without an owner's
    // collider the answer is no.
    if (!AboveOnly)
    {
        if (!Object::op_Implicit(Parent) || !Object::op_Implicit(Parent->Collider))
        {
            return false;
        }
        if (obj1.Intersects(Parent->Collider->get_bounds()))
        {
            return true;
        }
    }
    if (!Object::op_Implicit(Collider))
    {
        return false;
    }
    // Stepping back catches a fast body that has already sunk in. With centre 14, half height 2,
    // velocity -50 and a step of 0.02, the edge is 14 + 2 - 2 = 14, above a top at 13, though it
    // now stands at 12. An equal height counts as above.
    const float bottom =
        obj1.center().y + obj1velocity.y * VorlaEngine::Time::get_deltaTime() * -2.0f - obj1.extents().y;
    return bottom >= ReferenceHeight() + Collider->get_bounds().extents().y;
}

namespace
{
using T = TopCollide;

Managed::Class* const s_TopCollide = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TopCollide")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&T::AboveOnly>("AboveOnly")
                                         .Field<&T::FoundCollidingObject>("FoundCollidingObject")
                                         .Field<&T::CollidedObject>("CollidedObject")
                                         .Field<&T::Collider>("Collider")
                                         .Field<&T::Parent>("Parent")
                                         .Field<&T::LastColliderVelocity>("LastColliderVelocity")
                                         .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&T::Simulate>("Simulate")
                                         .Register();
} // namespace
} // namespace Game::Scene
