/*
 * Sends the robot along a fixed series of directions, picked by its bounce count, and guards it
 * with a shield that reacts to touch. The attack writes its settings into the robot once in Start
 * and its velocity in each Update, so Parent must be set beforehand. The shield is a component of
 * its own that finds the robot through its transform's parent and switches itself off when the
 * robot is dead.
 */
#include "Game/Scene/Play/HB_Rampaging.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/OilDrum2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;

// The legs are unit directions: positive x, positive y, then negative x twice. The array needs
// room for at least these four entries.
void HB_Rampaging::Construct(HB_Rampaging* self)
{
    HB_DefaultAttack::Construct(self);
    auto* legs = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), kLegs));
    (*legs)[0] = Vector2(1.0f, 0.0f);
    (*legs)[1] = Vector2(0.0f, 1.0f);
    (*legs)[2] = Vector2(-1.0f, 0.0f);
    (*legs)[3] = Vector2(-1.0f, 0.0f);
    self->rampageBounces = legs;
}

// The shield comes on even without a robot; the rest overwrites the robot's own settings and is
// not undone here.
void HB_Rampaging::Start()
{
    if (Object::op_Implicit(Shield))
    {
        Shield->SetActive(true);
    }
    HateBot2* p = Parent;
    if (!Object::op_Implicit(p))
    {
        return;
    }
    if (Object::op_Implicit(p->BoxCollider))
    {
        p->BoxCollider->set_size(Vector2(kBodySize, kBodySize));
    }
    p->Reverse90DegreeRotation = true;
    p->SpeedDescend = kSpeed;
    // Only the lateral speed follows the camera's size: a multiplier of 2 doubles it and leaves
    // the descent as it is.
    p->SpeedLateral = kSpeed * CamMobile::get_SizeMultiplier();
    p->StunnedTime = kStun;
}

// With one bounce and a lateral speed of 300 the velocity is (0, 300). During the descent, or once
// the count is past the table, the robot's velocity is left alone. The count is only read here.
void HB_Rampaging::Update()
{
    HateBot2* p = Parent;
    if (!Object::op_Implicit(p) || p->IsDescending || rampageBounces == nullptr || p->bounces < 0 ||
        p->bounces >= rampageBounces->Length() || !Object::op_Implicit(p->Rigidbody))
    {
        return;
    }
    const Vector2 leg = (*rampageBounces)[p->bounces] * p->SpeedLateral;
    // The robot's own record and its body get the same value, so the two do not disagree.
    p->curVelocity = leg;
    p->Rigidbody->set_velocity(leg);
}

// The robot is expected on the direct parent; without one Bot stays null and the other methods
// skip it.
void HB_Shield::Start()
{
    VorlaEngine::Transform* parent = get_transform()->get_parent();
    Bot = Object::op_Implicit(parent) ? parent->GetComponent<HateBot2>() : nullptr;
    Collider = GetComponent<VorlaEngine::Collider2D>();
}

// Acts once: disabling the component as well ends these checks after the collider is off.
void HB_Shield::Update()
{
    if (Object::op_Implicit(Bot) && Bot->HP <= 0.0f && Object::op_Implicit(Collider) && Collider->get_enabled())
    {
        Collider->set_enabled(false);
        set_enabled(false);
    }
}

void HB_Shield::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    // A drum counts as a hit on the robot and also blows up itself. The return keeps the same
    // touch from being tested for a critter.
    if (auto* drum = collider->GetComponent<OilDrum2>())
    {
        if (Object::op_Implicit(Bot))
        {
            Bot->HandleExplosion();
        }
        drum->HandleExplosion();
        return;
    }
    // The collider may sit above or below the critter in the hierarchy, so the search goes down
    // first and then up.
    Critter2* critter = collider->GetComponentInChildren<Critter2>();
    if (!Object::op_Implicit(critter))
    {
        critter = collider->GetComponentInParent<Critter2>();
    }
    if (Object::op_Implicit(critter))
    {
        critter->Kill(Game::DeathType::Zapped);
    }
}

namespace
{
using R = HB_Rampaging;
using S = HB_Shield;

Managed::Class* const s_HB_Rampaging = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "HB_Rampaging")
                                           .Parent<HB_DefaultAttack>()
                                           .Constructor<&R::Construct>()
                                           .Field<&R::Shield>("Shield")
                                           .Field<&R::rampageBounces>("rampageBounces", Managed::kFieldPrivate)
                                           .Method<&R::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&R::Update>("Update", Managed::kMethodPrivate)
                                           .Register();

Managed::Class* const s_HB_Shield = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "HB_Shield")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .Field<&S::Bot>("Bot", Managed::kFieldPrivate)
                                        .Field<&S::Collider>("Collider", Managed::kFieldPrivate)
                                        .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                        .Method<&S::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                        .Register();
} // namespace
} // namespace Game::Scene
