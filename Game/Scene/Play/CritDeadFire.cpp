/*
 * Keeps a burning body hopping by replacing its velocity on landing. Awake caches the rigid body;
 * OnCollisionEnter2D then checks the direction of the hit and the contact normal before it sets
 * the new velocity. The component only acts while enabled.
 */
#include "Game/Scene/Play/CritDeadFire.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/Physics2D.h"

#include <cmath>

namespace Game::Scene
{
void CritDeadFire::Construct(CritDeadFire* self)
{
    self->BounceUpVelocity = 640.0f;
}

void CritDeadFire::Awake()
{
    Rigidbody = GetComponent<VorlaEngine::Rigidbody2D>();
}

VorlaEngine::Vector2 CritDeadFire::FindCollisionNormal(VorlaEngine::Collision2D* collision)
{
    if (collision == nullptr)
    {
        return VorlaEngine::Vector2(0.0f, 0.0f);
    }
    Managed::ArrayOf<VorlaEngine::ContactPoint2D>* contacts = collision->get_contacts();
    if (contacts == nullptr || contacts->Length() == 0)
    {
        return VorlaEngine::Vector2(0.0f, 0.0f);
    }
    return (*contacts)[0].normal();
}

void CritDeadFire::OnCollisionEnter2D(VorlaEngine::Collision2D* collision)
{
    // Collision messages arrive at disabled behaviours too, so this test keeps a living critter
    // from hopping.
    if (!get_enabled() || collision == nullptr || !VorlaEngine::Object::op_Implicit(Rigidbody))
    {
        return;
    }
    float vx = Rigidbody->get_velocity().x;
    // Raises slow drift to the minimum and keeps its direction: -10 becomes -64, 0 becomes 64, and
    // 100 stays as it is.
    if (std::fabs(vx) < kMinDrift)
    {
        vx = (vx < 0.0f ? -1.0f : 1.0f) * kMinDrift;
    }
    // The normal must point exactly straight up. A slope with the normal (0.6, 0.8), or a wall,
    // leaves the velocity to the physics engine.
    if (collision->get_relativeVelocity().y < 0.0f && FindCollisionNormal(collision).y == 1.0f)
    {
        Rigidbody->set_velocity(VorlaEngine::Vector2(vx, BounceUpVelocity));
    }
}

namespace
{
using F = CritDeadFire;

Managed::Class* const s_CritDeadFire =
    Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "CritDeadFire")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&F::BounceUpVelocity>("BounceUpVelocity")
        .Field<&F::Rigidbody>("Rigidbody")
        .Method<&F::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&F::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
        .Method<&F::FindCollisionNormal>("FindCollisionNormal")
        .Constructor<&F::Construct>()
        .Register();
} // namespace
} // namespace Game::Scene
