/*
 * Decides for Box2D whether two fixtures may collide, by a chain of tests in which the first
 * refusal ends the matter. Body types come first, then the colliders' enabled state, then either
 * an effector's mask or the layer matrix, and last the manager's ignored pairs. The one filter
 * object holds no state of its own, so each answer follows the current settings.
 */
#include "Runtime/Physics2D/ContactFilter2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/box2d.h>

namespace
{
class ContactFilter2D final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        // Two static or kinematic bodies are refused here unless one of the fixtures is a sensor,
        // which goes on to the remaining tests.
        if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
            !fixtureA->IsSensor() && !fixtureB->IsSensor())
        {
            return false;
        }
        // The user data of a fixture holds its collider's address, or zero when no collider made
        // it.
        const auto* a = reinterpret_cast<const Collider2D*>(fixtureA->GetUserData().pointer);
        const auto* b = reinterpret_cast<const Collider2D*>(fixtureB->GetUserData().pointer);
        // Fixtures that no collider made (the module's own test and benchmark scenes) collide as
        // the library would have them.
        if (a == nullptr || b == nullptr)
        {
            return true;
        }
        if (!a->GetEnabled() || !b->GetEnabled())
        {
            return false;
        }
        // An effector's collider mask replaces the layer collision matrix for pairs with its colliders.
        if (Effector2D::UsesColliderMask(*a) || Effector2D::UsesColliderMask(*b))
        {
            if (!Effector2D::ShouldCollide(*a, *b))
            {
                return false;
            }
        }
        else
        {
            const Vorla::GameObject* objectA = a->GetGameObjectPtr();
            const Vorla::GameObject* objectB = b->GetGameObjectPtr();
            const Physics2DSettings* settings = GetPhysics2DSettings();
            // Without settings or a game object there is no layer pair to look up, so the matrix
            // refuses nothing.
            if (settings != nullptr && objectA != nullptr && objectB != nullptr &&
                settings->GetIgnoreLayerCollision(int32_t(objectA->GetLayer()), int32_t(objectB->GetLayer())))
            {
                return false;
            }
        }
        const Physics2DManager* manager = GetPhysics2DManager();
        return manager == nullptr || !manager->IsCollisionIgnored(a, b);
    }
};

ContactFilter2D g_ContactFilter;
} // namespace

b2ContactFilter& GetPhysics2DContactFilter()
{
    return g_ContactFilter;
}
