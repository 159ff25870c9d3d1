/*
 * Builds trigger boxes over the open sides of a sign and turns critters back at them. Start reads
 * candidate boxes from the sign's first child, probes downwards from each, and copies those
 * without floor below onto the sign itself as colliderLeft or colliderRight. The trigger handlers
 * then compare a critter's position and velocity with those two boxes and call its TurnAround.
 * Either field may stay null, so both are tested before use.
 */
#include "Game/Scene/Play/StopSign2.h"

#include "Game/Scene/Play/Critter2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::BoxCollider2D;
using VorlaEngine::Object;
using VorlaEngine::Vector2;

void StopSign2::Start()
{
    auto* main = GetComponent<BoxCollider2D>();
    VorlaEngine::Transform* own = get_transform();
    // Without a child there are no candidate boxes: the sign gets no triggers and its own collider
    // stays enabled.
    if (own->get_childCount() == 0)
    {
        return;
    }
    VorlaEngine::GameObject* areas = own->GetChild(0)->get_gameObject();
    Managed::ArrayOf<BoxCollider2D*>* candidates = areas->GetComponents<BoxCollider2D>();
    // The sign's middle is the dividing line between left and right; its position stands in when
    // it has no box of its own.
    const float mainX = Object::op_Implicit(main) ? main->get_bounds().center().x : own->get_position().x;
    for (int32_t i = 0; candidates != nullptr && i < candidates->Length(); ++i)
    {
        BoxCollider2D* c = (*candidates)[i];
        const VorlaEngine::Bounds bounds = c->get_bounds();
        // The probe is a square two units narrower than the candidate, one unit less at each side.
        // A box 16 wide casts a 14 by 14 square, so floor reaching under just its outermost unit
        // does not count.
        const float side = bounds.size().x - 2.0f;
        const VorlaEngine::RaycastHit2D hit =
            VorlaEngine::Physics2D::BoxCast(Vector2(bounds.center().x, bounds.center().y), Vector2(side, side), 0.0f,
                                            Vector2(0.0f, -1.0f), kFloorReach, kFloorMask);
        // Floor within reach means a critter can walk on here, so this side gets no trigger.
        if (hit.get_collider() != nullptr)
        {
            continue;
        }
        // The copy sits on the sign's own object, so it outlasts the child destroyed below.
        auto* area = get_gameObject()->AddComponent<BoxCollider2D>();
        area->set_size(c->get_size());
        area->set_offset(c->get_offset());
        area->set_isTrigger(true);
        // Bounds are in world space, as is mainX. A centre exactly on the line goes to the left,
        // and of two open boxes on one side the later one takes the field.
        if (area->get_bounds().center().x > mainX)
        {
            colliderRight = area;
        }
        else
        {
            colliderLeft = area;
        }
    }
    Object::Destroy(areas);
    if (Object::op_Implicit(main))
    {
        // Switched off last, because its bounds were needed above to find the middle.
        main->set_enabled(false);
    }
}

void StopSign2::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    VorlaEngine::GameObject* object = collider->get_gameObject();
    auto* critter = object->GetComponent<Critter2>();
    // The critter component may sit on the touching object, below it or above it, and is looked
    // for in that order.
    if (!Object::op_Implicit(critter))
    {
        critter = object->GetComponentInChildren<Critter2>();
    }
    if (!Object::op_Implicit(critter))
    {
        critter = object->GetComponentInParent<Critter2>();
    }
    if (!Object::op_Implicit(critter) || !Object::op_Implicit(critter->Rigidbody) ||
        !Object::op_Implicit(critter->Collider))
    {
        return;
    }
    const Vector2 velocity = critter->Rigidbody->get_velocity();
    // Critters in the air or moving faster than they walk are let through. With a Speed of 20, a
    // critter thrown along at 30 exceeds the limit of 21 and is not turned.
    if (!critter->IsGrounded || std::fabs(velocity.x) > critter->Speed + 1.0f)
    {
        return;
    }
    const VorlaEngine::Bounds bounds = critter->Collider->get_bounds();
    if (Object::op_Implicit(colliderRight) && bounds.Intersects(colliderRight->get_bounds()))
    {
        // Turns a critter that is heading outwards and has not yet passed the trigger's middle;
        // one walking back in has the opposite sign of velocity and is left alone.
        if (bounds.center().x < colliderRight->get_bounds().center().x && velocity.x > 0.0f)
        {
            critter->TurnAround();
            return;
        }
    }
    if (Object::op_Implicit(colliderLeft) && bounds.Intersects(colliderLeft->get_bounds()))
    {
        if (bounds.center().x > colliderLeft->get_bounds().center().x && velocity.x < 0.0f)
        {
            critter->TurnAround();
        }
    }
}

void StopSign2::OnTriggerStay2D(VorlaEngine::Collider2D* collider)
{
    // The tests are repeated while the contact lasts, so a critter that entered in the air or too
    // fast can still be turned once it has landed or slowed down.
    OnTriggerEnter2D(collider);
}

namespace
{
using T = StopSign2;

Game::LevelObject* StopSignRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::StopSign*>(Managed::NewObject(Managed::ClassOf<Game::StopSign>()));
    Game::StopSign::Construct(record);
    return record;
}

Managed::Class* const s_StopSign2 = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "StopSign2")
                                        .Parent<LevelObject2>()
                                        .Field<&T::colliderLeft>("colliderLeft")
                                        .Field<&T::colliderRight>("colliderRight")
                                        .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&T::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                        .Method<&T::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                        .Register();

// Runs during static initialisation, after s_StopSign2 because that is defined earlier in the same
// file; the class pointer must be set before operations are attached to it.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &StopSignRecord;
    LevelObject2::RegisterOperations(s_StopSign2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
