/*
 * Runs the robot's dive as a two-state cycle in the physics step, with isAttacking telling patrol
 * from attack. FixedUpdate starts the dive, keeps it at full speed and hands over to Rise, which
 * is called step after step until the robot is back at its start height. The drill's tip is a
 * separate component that reacts to what it touches and shares no state with the dive.
 */
#include "Game/Scene/Play/HB_Drill.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/BombStationary2.h"
#include "Game/Scene/Play/BreakableObject2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

void HB_Drill::Construct(HB_Drill* self)
{
    HB_DefaultAttack::Construct(self);
    self->AttackSpeed = 512.0f;
}

// Raises the robot by the height of the drill's collider plus the margin: a collider 100 units
// high gives 164. The drill is activated before its collider is looked up and measured. Without a
// collider the margin alone is used.
void HB_Drill::Start()
{
    if (!Object::op_Implicit(Drill))
    {
        return;
    }
    Drill->SetActive(true);
    auto* tip = Drill->GetComponentInChildren<VorlaEngine::Collider2D>();
    const float lift = Object::op_Implicit(tip) ? tip->get_bounds().size().y + kEntryMargin : kEntryMargin;
    VorlaEngine::Transform* own = get_transform();
    own->set_position(own->get_position() + Vector3(0.0f, lift, 0.0f));
}

void HB_Drill::FixedUpdate()
{
    HateBot2* p = Parent;
    if (!Object::op_Implicit(p) || !Object::op_Implicit(p->Rigidbody))
    {
        return;
    }
    const float vy = p->Rigidbody->get_velocity().y;
    const Vector3 at = get_transform()->get_position();
    if (!isAttacking)
    {
        // With the robot at x = 100, a critter at 130 starts the dive and one at 133 does not.
        // Asking for level flight as well keeps a robot that is still moving up or down from
        // diving.
        if (Object::op_Implicit(Critter) &&
            std::fabs(Critter->get_transform()->get_position().x - at.x) <= kDiveReach && std::fabs(vy) < kLevelSpeed)
        {
            p->Rigidbody->set_velocity(Vector2(0.0f, -AttackSpeed));
            isAttacking = true;
        }
        return;
    }
    const bool stunned = p->stunnedTimer > 0.0f;
    // A dive that has been slowed, say to -300, is put back to -512. A stunned robot is not pushed
    // on.
    if (!stunned && -AttackSpeed < vy && vy < 0.0f)
    {
        p->Rigidbody->set_velocity(Vector2(0.0f, -AttackSpeed));
        return;
    }
    // Upward speed means the robot has bounced or is already rising, so once Rise has set a
    // positive speed this branch is taken again in each step until the height is reached. A
    // stunned robot has to come nearly to rest first.
    if (vy > 0.0f || (stunned && std::fabs(vy) < kLevelSpeed))
    {
        Rise();
    }
}

// Sets the climbing speed on every call and returns until the start height is reached; only then
// does it end the attack and resume the patrol. It relies on FixedUpdate having tested Parent and
// its Rigidbody.
void HB_Drill::Rise()
{
    HateBot2* p = Parent;
    p->Rigidbody->set_velocity(Vector2(0.0f, p->SpeedDescend));
    VorlaEngine::Transform* own = get_transform();
    if (own->get_position().y < p->vecStart.y)
    {
        return;
    }
    isAttacking = false;
    // A random value up to 0.5 sends the robot toward positive x, a larger one toward negative x.
    const float side = VorlaEngine::Random::get_value() <= 0.5f ? 1.0f : -1.0f;
    p->Rigidbody->set_velocity(Vector2(side * p->PatrolSpeed(), 0.0f));
    // The controller holds each state prefix only joined with an attack's suffix, as the other
    // attacks play it.
    p->PlayState(SceneNames::kBossMovingState);
    // The climb may have begun during a stun; clearing it lets the patrol start without one.
    p->stunnedTimer = 0.0f;
}

// A source that is already assigned is kept; otherwise the one on this object is used.
void HB_DrillBit::Start()
{
    if (!Object::op_Implicit(AudioSource))
    {
        AudioSource = GetComponent<VorlaEngine::AudioSource>();
    }
}

// Blocks and bombs are held as their common base, so one path sets off either, and a collider that
// carries one is never tested for the critter. The sound is optional; the explosion or kill
// happens without it.
void HB_DrillBit::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    LevelObject2* target = collider->GetComponent<BreakableObject2>();
    if (!Object::op_Implicit(target))
    {
        target = collider->GetComponent<BombStationary2>();
    }
    if (Object::op_Implicit(target))
    {
        if (Object::op_Implicit(AudioSource))
        {
            AudioSource->Play();
        }
        target->HandleExplosion();
        return;
    }
    if (auto* critter = collider->GetComponent<Critter2>())
    {
        if (Object::op_Implicit(AudioSource))
        {
            AudioSource->Play();
        }
        critter->Kill(Game::DeathType::Chopped);
    }
}

namespace
{
using D = HB_Drill;
using T = HB_DrillBit;

Managed::Class* const s_HB_Drill = Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "HB_Drill")
                                       .Parent<HB_DefaultAttack>()
                                       .Constructor<&D::Construct>()
                                       .Field<&D::AttackSpeed>("AttackSpeed")
                                       .Field<&D::Drill>("Drill")
                                       .Field<&D::isAttacking>("isAttacking", Managed::kFieldPrivate)
                                       .Method<&D::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&D::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
                                       .Register();

Managed::Class* const s_HB_DrillBit = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "HB_DrillBit")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&T::AudioSource>("AudioSource")
                                          .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&T::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace Game::Scene
