/*
 * Spins the saw arm and steers the robot's height through Parent, which must be set before Start
 * and Update can act on the robot. Update runs each frame: it handles a dead robot first, then the
 * way back in from above, then the spin, and last the height. A height correction runs as a
 * coroutine over several frames, guarded by bControllingAltitude. The stunnedTimer and
 * IsDescending fields of the robot carry the re-entry state from frame to frame.
 */
#include "Game/Scene/Play/HB_Buzzsaw.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Buzzsaw2.h"
#include "Game/Scene/Play/Fan2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// Moves a box into the plane z = 0 with no depth, so that two boxes are compared by x and y only
// and a difference in depth cannot make them miss.
VorlaEngine::Bounds Flat(VorlaEngine::Bounds bounds)
{
    Vector3 centre = bounds.center();
    centre.z = 0.0f;
    Vector3 size = bounds.size();
    size.z = 0.0f;
    return VorlaEngine::Bounds(centre, size);
}
} // namespace

void HB_Buzzsaw::Construct(HB_Buzzsaw* self)
{
    HB_DefaultAttack::Construct(self);
    self->RotateDegreesPerSecond = 270.0f;
    self->ExtraRotationPerHit = 90.0f;
    self->axis = Vector3(0.0f, 0.0f, 1.0f);
}

// Two hits give 270 + 90 * 2 = 450 degrees per second with the constructor's values. Without a
// robot the hits count as zero.
float HB_Buzzsaw::RotationSpeed() const
{
    const int32_t hits = Object::op_Implicit(Parent) ? Parent->HitsTaken : 0;
    return RotateDegreesPerSecond + ExtraRotationPerHit * float(hits);
}

void HB_Buzzsaw::Start()
{
    if (Object::op_Implicit(Rotator))
    {
        Rotator->SetActive(true);
        transRotator = Rotator->get_transform();
    }
    VorlaEngine::GameObject* robot = get_gameObject();
    // The old layer has to be read before the entry layer replaces it; Update puts it back once
    // the robot is no longer descending.
    iOldLayer = robot->get_layer();
    robot->set_layer(kEntryLayer);
    if (LevelLoader::Instance != nullptr && Object::op_Implicit(LevelLoader::Instance->LevelContainer))
    {
        // The fans are gathered once, so one added to the level later is not noticed. Without a
        // level container IsBeingLofted has to cope with a null array.
        Fans = LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Fan2>();
    }
    Buzzsaw = GetComponentInChildren<Buzzsaw2>();
    if (Object::op_Implicit(Parent) && Object::op_Implicit(Parent->BoxCollider))
    {
        Parent->BoxCollider->set_size(Vector2(160.0f, 180.0f));
        Parent->BoxCollider->set_offset(Vector2(0.0f, 0.0f));
    }
}

void HB_Buzzsaw::Update()
{
    HateBot2* p = Parent;
    if (!Object::op_Implicit(p) || !Object::op_Implicit(p->Rigidbody))
    {
        return;
    }
    // A dead robot gets no more steering. Its arm is removed only if it was hit at least once, and
    // clearing Rotator keeps that from being repeated.
    if (p->HP <= 0.0f)
    {
        if (p->HitsTaken > 0 && Object::op_Implicit(Rotator))
        {
            Object::Destroy(Rotator);
            Rotator = nullptr;
        }
        return;
    }
    VorlaEngine::GameObject* robot = get_gameObject();
    if (!p->IsDescending && robot->get_layer() != iOldLayer)
    {
        robot->set_layer(iOldLayer);
    }
    // A stun above the mark with the descent over means the re-entry is complete: the collider
    // comes back and the stun ends.
    if (!p->IsDescending && p->stunnedTimer > kReentryMark)
    {
        if (Object::op_Implicit(p->Collider))
        {
            p->Collider->set_enabled(true);
        }
        p->stunnedTimer = 0.0f;
    }
    VorlaEngine::Transform* own = get_transform();
    // With a start height of 300, the robot has to be above 428 while stunned. The collider goes
    // off for the way down, and IsDescending must be set along with the large stun, or the check
    // above would end the re-entry in the next frame.
    if (p->stunnedTimer > 0.0f && !p->IsDescending && own->get_position().y > p->vecStart.y + kReentryHeight)
    {
        if (Object::op_Implicit(p->Collider))
        {
            p->Collider->set_enabled(false);
        }
        p->stunnedTimer = kReentryStun;
        p->IsDescending = true;
    }
    if (p->stunnedTimer > kReentryMark)
    {
        p->Rigidbody->set_velocity(Vector2(0.0f, -p->SpeedDescend));
    }
    if (Object::op_Implicit(transRotator))
    {
        transRotator->Rotate(axis, VorlaEngine::Time::get_deltaTime() * RotationSpeed());
    }
    // The exact comparison works because a correction ends by writing this very height. While one
    // is under way this starts another each frame, which ends at once on the flag.
    if (own->get_position().y != p->vecStart.y && !p->IsDescending && !IsBeingLofted())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(ControlAltitude().ToObject()));
    }
}

// True if the robot's box overlaps that of at least one enabled fan; destroyed fans and those
// without a collider are passed over.
bool HB_Buzzsaw::IsBeingLofted()
{
    if (Fans == nullptr || !Object::op_Implicit(Parent) || !Object::op_Implicit(Parent->Collider))
    {
        return false;
    }
    const VorlaEngine::Bounds own = Flat(Parent->Collider->get_bounds());
    for (int32_t i = 0; i < Fans->Length(); ++i)
    {
        Fan2* fan = (*Fans)[i];
        if (!Object::op_Implicit(fan) || !fan->Enabled)
        {
            continue;
        }
        auto* column = fan->GetComponent<VorlaEngine::Collider2D>();
        if (Object::op_Implicit(column) && Flat(column->get_bounds()).Intersects(own))
        {
            return true;
        }
    }
    return false;
}

// Drives the robot back to its start height at a fixed vertical speed, keeping its sideways speed.
// From 356 to 300 it covers 56 units at 128 per second, about 0.44 seconds. Parent and its
// Rigidbody are read unchecked at the top, since Update has just tested both.
Managed::Coroutine HB_Buzzsaw::ControlAltitude()
{
    if (bControllingAltitude)
    {
        co_return;
    }
    bControllingAltitude = true;
    VorlaEngine::Transform* own = get_transform();
    const float stamp = own->get_position().y;
    const float target = Parent->vecStart.y;
    const Vector2 velocity = Parent->Rigidbody->get_velocity();
    Parent->Rigidbody->set_velocity(Vector2(velocity.x, stamp > target ? -kAltitudeSpeed : kAltitudeSpeed));
    // A robot blocked on the way would never arrive and hold off every later correction.
    float elapsed = 0.0f;
    // Distance is measured from the starting point, so the same test serves both directions and an
    // overshoot still ends the loop. The transform is tested again each frame because the robot
    // may be destroyed between them.
    while (Object::op_Implicit(own) && std::fabs(own->get_position().y - stamp) < std::fabs(target - stamp) &&
           elapsed < kAltitudeTimeout)
    {
        co_yield nullptr;
        elapsed += VorlaEngine::Time::get_deltaTime();
    }
    if (Object::op_Implicit(own))
    {
        const Vector3 at = own->get_position();
        own->set_position(Vector3(at.x, target, at.z));
    }
    // Sideways speed is read afresh, as it may have changed during the wait; only the vertical
    // part is cleared.
    if (Object::op_Implicit(Parent) && Object::op_Implicit(Parent->Rigidbody))
    {
        const Vector2 now = Parent->Rigidbody->get_velocity();
        Parent->Rigidbody->set_velocity(Vector2(now.x, 0.0f));
    }
    bControllingAltitude = false;
}

// Switches off the blade's component and the collider beside it, so neither stays enabled after
// the arm is disabled.
void HB_Buzzsaw::OnDisable()
{
    if (!Object::op_Implicit(Buzzsaw))
    {
        return;
    }
    Buzzsaw->set_enabled(false);
    if (auto* blade = Buzzsaw->GetComponent<VorlaEngine::Collider2D>())
    {
        blade->set_enabled(false);
    }
}

namespace
{
using B = HB_Buzzsaw;

Managed::Class* const s_HB_Buzzsaw =
    Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "HB_Buzzsaw")
        .Parent<HB_DefaultAttack>()
        .Constructor<&B::Construct>()
        .Field<&B::RotateDegreesPerSecond>("RotateDegreesPerSecond")
        .Field<&B::ExtraRotationPerHit>("ExtraRotationPerHit")
        .Field<&B::Rotator>("Rotator")
        .Field<&B::transRotator>("transRotator", Managed::kFieldPrivate)
        .Field<&B::iOldLayer>("iOldLayer", Managed::kFieldPrivate)
        .Field<&B::Fans>("Fans", Managed::kFieldPrivate)
        .Field<&B::Buzzsaw>("Buzzsaw", Managed::kFieldPrivate)
        .Field<&B::axis>("axis", Managed::kFieldPrivate)
        .Field<&B::bControllingAltitude>("bControllingAltitude", Managed::kFieldPrivate)
        .Method<&B::Start>("Start", Managed::kMethodPrivate)
        .Method<&B::Update>("Update", Managed::kMethodPrivate)
        .Method<&B::OnDisable>("OnDisable", Managed::kMethodPrivate)
        .Method<&B::IsBeingLofted>("IsBeingLofted", Managed::kMethodPrivate)
        .Method<&B::ControlAltitude>("ControlAltitude", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
