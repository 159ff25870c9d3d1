/*
 * Runs the boss robot from its entry above the screen to its final explosion. Start lifts it out
 * of view and selects the attack component for its type; Update lowers it to its row, keeps track
 * of its heading and counts stuns down, while collisions turn it round. Explosions reach TakeHit
 * through the operations registered at the end. HitsTaken is the lasting record of damage, from
 * which Update derives HP each frame and PatrolSpeed in turn its speed. Once health is gone, a
 * rampaging robot goes through SpinOut and the others fall until they hit something; both ways end
 * in Die.
 */
#include "Game/Scene/Play/HateBot2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/HB_Buzzsaw.h"
#include "Game/Scene/Play/HB_Drill.h"
#include "Game/Scene/Play/HB_Flamethrower.h"
#include "Game/Scene/Play/HB_Rampaging.h"
#include "Game/Scene/Play/HB_Timebomb.h"
#include "Game/Scene/Play/HB_Zapper.h"
#include "Game/Scene/Play/HateBotLogo.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// Start accepts stored types from 0 up to one less than this. A new type needs this count raised
// as well as a case in AttackClass, or Start will replace it with the timebomb attack.
constexpr int32_t kBossTypes = 6;

// The attack component of each boss type, in the type's order.
Managed::Class* AttackClass(Game::BossBotType type)
{
    switch (type)
    {
        case Game::BossBotType::Timebombs:
            return Managed::ClassOf<HB_Timebomb>();
        case Game::BossBotType::Drill:
            return Managed::ClassOf<HB_Drill>();
        case Game::BossBotType::Buzzsaw:
            return Managed::ClassOf<HB_Buzzsaw>();
        case Game::BossBotType::Zapper:
            return Managed::ClassOf<HB_Zapper>();
        case Game::BossBotType::Flamethrower:
            return Managed::ClassOf<HB_Flamethrower>();
        case Game::BossBotType::Rampaging:
            return Managed::ClassOf<HB_Rampaging>();
    }
    return nullptr;
}

void Play(VorlaEngine::ParticleSystem* system, bool play)
{
    if (!Object::op_Implicit(system))
    {
        return;
    }
    if (play)
    {
        system->Play();
    }
    else
    {
        system->Stop();
    }
}

// Gives null for a missing object, which Play accepts, so a robot without smoke needs no checks in
// TakeHit.
VorlaEngine::ParticleSystem* SmokeOf(VorlaEngine::GameObject* object)
{
    return Object::op_Implicit(object) ? object->GetComponent<VorlaEngine::ParticleSystem>() : nullptr;
}
} // namespace

void HateBot2::Construct(HateBot2* self)
{
    PhysObject2::Construct(self);
    // Never grabbed: the physics object's wake-up then adds no selection and no touch zone.
    self->IsGrabbable = false;
    // These follow the base Construct so that they win over whatever it has set.
    self->HP = 1.0f;
    self->SpeedDescend = 128.0f;
    self->IsDescending = true;
    self->SpeedLateral = 128.0f;
    self->SpeedDamageAdd = 96.0f;
    self->StunnedTime = 2.0f;
    // Starting at -1 makes the count 0 after the first collision; OnCollisionEnter2D relies on
    // this to number the rampage's legs.
    self->bounces = -1;
    self->Emitters = reinterpret_cast<Managed::ArrayOf<VorlaEngine::ParticleSystem*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::ParticleSystem>(), 2));
}

// The robot speeds up as it loses health. With the constructed values it moves at 128 when unhurt,
// at 176 with half its health and would reach 224 at none.
float HateBot2::PatrolSpeed() const
{
    return SpeedLateral + SpeedDamageAdd * (1.0f - HP);
}

// The state's name is the prefix followed by the attack's suffix, so each attack can have its own
// version of an animation. Without an attack or a suffix the prefix is used alone.
void HateBot2::PlayState(const char* prefix)
{
    if (!Object::op_Implicit(Animator))
    {
        return;
    }
    std::string state(prefix);
    if (Object::op_Implicit(Attack) && Attack->AnimSuffix != nullptr)
    {
        state += Managed::ToUtf8(Attack->AnimSuffix);
    }
    Animator->Play(Managed::NewString(state));
}

void HateBot2::Start()
{
    (*Emitters)[0] = SmokeOf(EmitterSmall);
    (*Emitters)[1] = SmokeOf(EmitterLarge);
    IsGrabbable = false;
    // A record's HP is not the robot's: its health counts from its hits, and a collision before its
    // first frame must not find it dead.
    HP = 1.0f - kHitDamage * float(HitsTaken);
    VorlaEngine::Transform* own = get_transform();
    // The placed position is kept as the row to come down to, and the robot is then raised by half
    // its height above CamMobile::Height, so that none of a centred box shows at first. It has a z
    // of 1 until it lands.
    vecStart = own->get_position();
    const float halfHeight = Object::op_Implicit(Collider) ? Collider->get_bounds().extents().y : 0.0f;
    own->set_position(Vector3(vecStart.x, CamMobile::Height + halfHeight, 1.0f));
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_enabled(true);
    }
    if (Object::op_Implicit(Rigidbody))
    {
        Rigidbody->set_velocity(Vector2(0.0f, -SpeedDescend));
    }

    const int32_t stored = static_cast<int32_t>(Type);
    Game::BossBotType type = Type;
    if (stored < 0 || stored >= kBossTypes)
    {
        // The record keeps its value; play goes on with the default attack rather than none.
        VorlaEngine::Debug::LogWarning(Managed::NewString(SceneNames::kBossTypeLog + std::to_string(stored)));
        // Only the local copy changes; BossRecord later writes the untouched Type back.
        type = Game::BossBotType::Timebombs;
    }
    // The attack must already be on the robot's object, as it is looked up and not added. If there
    // is none, the first Update finds nothing to hunt and shuts the robot down.
    Attack = static_cast<HB_DefaultAttack*>(
        Object::CastTo(GetComponent(Object::TypeOf(AttackClass(type))), Managed::ClassOf<HB_DefaultAttack>()));

    const float voice = Object::op_Implicit(VoiceManager::Instance) ? VoiceManager::Instance->VoiceVolume : 1.0f;
    if (Object::op_Implicit(SFXPhrase))
    {
        SFXPhrase->set_clip(Object::op_Implicit(Attack) ? Attack->AudioPhrase : nullptr);
        // Stops the phrase from repeating during a rampage.
        if (type == Game::BossBotType::Rampaging)
        {
            SFXPhrase->set_loop(false);
        }
        SFXPhrase->PlayDelayed(1.5f);
    }
    for (VorlaEngine::AudioSource* source : {SFXDying, SFXHit, SFXPhrase})
    {
        if (Object::op_Implicit(source))
        {
            source->set_volume(voice);
        }
    }
    // Has to come after Attack is set, or the entering state would lack the attack's suffix.
    PlayState(SceneNames::kBossEnteringState);
    if (Object::op_Implicit(HateLogoRenderer) && Object::op_Implicit(Renderer))
    {
        HateLogoRenderer->set_sortingOrder(Renderer->get_sortingOrder() + kLogoSortingOffset);
    }
    if (Object::op_Implicit(Attack))
    {
        Attack->set_enabled(true);
        Attack->Prep();
    }
}

void HateBot2::Update()
{
    if (Object::op_Implicit(HateLogoRenderer) && Object::op_Implicit(Renderer))
    {
        HateLogoRenderer->set_enabled(Renderer->get_enabled());
    }
    // Overwrites HP from the hit count each frame, so a change made to HP alone is gone by the
    // next frame. Damage has to go through HitsTaken to last.
    HP = 1.0f - kHitDamage * float(HitsTaken);
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    const bool rampaging = Type == Game::BossBotType::Rampaging;
    const bool hunting = Object::op_Implicit(Attack) && Object::op_Implicit(Attack->Critter) && !Attack->Critter->Dead;
    // Ends the robot's activity when the critter is dead or missing, and also when a rampaging
    // robot is out of health, as SpinOut then moves it. Another type without health goes on below,
    // since its fall is still under way.
    if (!hunting || (rampaging && HP <= 0.0f))
    {
        ShutDown();
        return;
    }
    VorlaEngine::Rigidbody2D* body = Rigidbody;
    if (!Object::op_Implicit(body))
    {
        return;
    }
    // A stunned robot that still lives holds still where it was hit (a rampaging one keeps going):
    // what bumps it during the stun, a blast or the bomb that made it, would otherwise set the heading
    // it resumes with, and a push upwards carried it off the top of the screen for good.
    const bool held = stunnedTimer > 0.0f && HP > 0.0f && !rampaging && !IsDescending;
    if (held)
    {
        body->set_velocity(Vector2(0.0f, 0.0f));
    }
    const Vector2 velocity = body->get_velocity();
    // Only a real movement is remembered. The zero velocity of a stun would otherwise erase the
    // heading: a robot stopped while moving at (-128, 0) keeps that value here and sets off to the
    // left again.
    if (velocity.magnitude() > 0.0f)
    {
        curVelocity = velocity;
    }
    VorlaEngine::Transform* own = get_transform();
    if (IsDescending)
    {
        const Vector3 at = own->get_position();
        // A frame's step can carry the robot past its row, so reaching or passing it counts as
        // landing and the height is set back exactly. The patrol then starts to the right.
        if (at.y <= vecStart.y)
        {
            own->set_position(Vector3(at.x, vecStart.y, 0.0f));
            body->set_velocity(Vector2(SpeedLateral, 0.0f));
            PlayState(SceneNames::kBossMovingState);
            IsDescending = false;
        }
    }
    else if (stunnedTimer > 0.0f)
    {
        stunnedTimer -= VorlaEngine::Time::get_deltaTime();
        if (stunnedTimer <= 0.0f)
        {
            PlayState(SceneNames::kBossMovingState);
            // A robot that still lives goes on along its row the way it was heading: a heading
            // with a climb in it, from a bump before the hit, took it off the top for good.
            Vector2 heading = curVelocity.normalized();
            if (KeepsToItsRow())
            {
                // Only the sign of x is used: a last velocity of (-100, 80) resumes as (-1, 0)
                // times the patrol speed, and one with no sideways part goes right.
                heading = Vector2(curVelocity.x < 0.0f ? -1.0f : 1.0f, 0.0f);
            }
            body->set_velocity(heading * PatrolSpeed());
            // TakeHit stopped the phrase, so it is taken up again when the stun ends, unless it is
            // already playing.
            if (Object::op_Implicit(SFXPhrase) && !SFXPhrase->get_isPlaying())
            {
                SFXPhrase->Play();
            }
        }
    }
}

// Disables the behaviours on the robot and its children, this one included, after which its Update
// no longer runs. A rampaging robot stays enabled itself, so its Update comes back here each frame
// while the conditions hold.
void HateBot2::ShutDown()
{
    Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* behaviours = GetComponentsInChildren<VorlaEngine::MonoBehaviour>();
    const bool keepSelf = Type == Game::BossBotType::Rampaging;
    for (int32_t i = 0; behaviours != nullptr && i < behaviours->Length(); ++i)
    {
        VorlaEngine::MonoBehaviour* behaviour = (*behaviours)[i];
        if (!Object::op_Implicit(behaviour) || (keepSelf && behaviour == this))
        {
            continue;
        }
        behaviour->set_enabled(false);
    }
}

void HateBot2::OnCollisionEnter2D(VorlaEngine::Collision2D* collision)
{
    // A falling robot blows up at its first contact. This comes before the bounce handling, so
    // that contact never turns it round.
    if (HP <= 0.0f)
    {
        Die(1.0f);
        return;
    }
    const int32_t before = bounces;
    ++bounces;
    // The rampage's own route handles its first collisions. The count beforehand runs -1, 0, 1, 2
    // for the first four, which leave here, and the fifth finds 3 and is the first to reach
    // TurnAround.
    if (Reverse90DegreeRotation && before < 3)
    {
        return;
    }
    Vector3 normal;
    Managed::ArrayOf<VorlaEngine::ContactPoint2D>* contacts =
        collision != nullptr ? collision->get_contacts() : nullptr;
    if (contacts != nullptr && contacts->Length() > 0)
    {
        const Vector2 n = (*contacts)[0].normal();
        normal = Vector3(n.x, n.y, 0.0f);
    }
    TurnAround(normal);
}

// Both the end of a stun and a bounce ask this before choosing a heading. Without health the
// answer is false for each type, so a falling robot whose stun timer runs out keeps its direction
// instead of being levelled onto a row.
bool HateBot2::KeepsToItsRow() const
{
    // The drill dives and rises, the buzzsaw's arm brings a knocked robot back to its height and the
    // rampage drives its own route; nothing brings the others back down once a bump sends them up.
    if (HP <= 0.0f)
    {
        return false;
    }
    switch (Type)
    {
        case Game::BossBotType::Drill:
        case Game::BossBotType::Buzzsaw:
        case Game::BossBotType::Rampaging:
            return false;
        default:
            return true;
    }
}

void HateBot2::TurnAround(Vector3)
{
    if (!Object::op_Implicit(Rigidbody))
    {
        return;
    }
    const Vector2 bounced = Rigidbody->get_velocity();
    // A robot that keeps to its row takes only the horizontal way of the bounce: a flicked bomb that
    // hits it from below would otherwise send it climbing off the top of the screen for good.
    if (KeepsToItsRow())
    {
        // A bump from straight below can leave no sideways speed, so the last known heading
        // decides: a bounce of (0, 90) after moving left at full health becomes (-128, 0).
        const float side = bounced.x != 0.0f ? bounced.x : curVelocity.x;
        Rigidbody->set_velocity(Vector2(side < 0.0f ? -PatrolSpeed() : PatrolSpeed(), 0.0f));
        return;
    }
    // Keeps the direction of the bounce but restores the speed, which the collision may have
    // changed: (30, 40) at full health becomes (76.8, 102.4).
    Rigidbody->set_velocity(bounced.normalized() * PatrolSpeed());
}

// The single way in for damage, called for explosions. A hit during a stun is ignored, so several
// blasts close together cost one hit; the dying stun shields a finished robot in the same way.
void HateBot2::TakeHit()
{
    if (stunnedTimer > 0.0f)
    {
        return;
    }
    // HP is lowered at once because the choice between stun and death below depends on it; the
    // count makes the loss last past the next Update.
    HP -= kHitDamage;
    ++HitsTaken;
    PlayState(SceneNames::kBossHitState);
    const bool rampaging = Type == Game::BossBotType::Rampaging;
    if (HP > 0.0f)
    {
        // A rampaging robot is not stopped, so it carries on along its route while its stun timer
        // runs.
        if (!rampaging && Object::op_Implicit(Rigidbody))
        {
            Rigidbody->set_velocity(Vector2(0.0f, 0.0f));
        }
        stunnedTimer = StunnedTime;
        // The first hit starts the small smoke, and from the second on the large one replaces it.
        if (HitsTaken >= 2)
        {
            Play((*Emitters)[0], false);
            Play((*Emitters)[1], true);
        }
        else
        {
            Play((*Emitters)[0], true);
        }
        if (Object::op_Implicit(SFXPhrase))
        {
            SFXPhrase->Stop();
        }
        if (Object::op_Implicit(SFXHit))
        {
            SFXHit->PlayDelayed(0.25f);
        }
        return;
    }
    if (Object::op_Implicit(SFXPhrase))
    {
        SFXPhrase->Stop();
    }
    if (Object::op_Implicit(SFXDying))
    {
        SFXDying->PlayDelayed(0.1f);
    }
    if (rampaging)
    {
        if (Object::op_Implicit(Renderer))
        {
            Renderer->set_sortingLayerName(Managed::InternString(SceneNames::kBossSpinOutSortingLayer));
            Renderer->set_sortingOrder(kSpinOutSortingOrder);
        }
        // Switched off before SpinOut starts, so the attack's Update does not go on steering a
        // robot that the coroutine is moving.
        if (Object::op_Implicit(Attack))
        {
            Attack->set_enabled(false);
        }
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(SpinOut().ToObject()));
        return;
    }
    if (Object::op_Implicit(Rigidbody))
    {
        // From here gravity brings the robot down, and OnCollisionEnter2D finishes it when it
        // touches something.
        Rigidbody->set_gravityScale(kDeathGravityScale);
    }
    stunnedTimer = kDyingStun;
    if (Object::op_Implicit(Attack))
    {
        Attack->set_enabled(false);
    }
    SetDeathVelocity();
}

// Sends the dying robot towards the middle of the screen from whichever half it is in. The upward
// part only tempers the sideways speed before it is cleared: with SpeedLateral at 128, 0.25 /
// 1.031 * 384 gives about 93, and the fall itself is left to gravity.
void HateBot2::SetDeathVelocity()
{
    const bool leftOfMiddle = get_transform()->get_position().x < CamMobile::Width * 0.5f;
    Vector2 velocity = Vector2(leftOfMiddle ? 0.25f : -0.25f, 1.0f).normalized() * (SpeedLateral * 3.0f);
    velocity.y = 0.0f;
    if (Object::op_Implicit(Rigidbody))
    {
        Rigidbody->set_velocity(velocity);
    }
}

// Carries the rampaging robot to the middle of the view while it grows to twice its size, then
// blows it up. It runs as a coroutine, one step per frame.
Managed::Coroutine HateBot2::SpinOut()
{
    PlayState(SceneNames::kBossSpinOutState);
    stunnedTimer = kDyingStun;
    if (Object::op_Implicit(Rigidbody))
    {
        // From here the position is set by hand. A kinematic body is not moved by forces, and with
        // the collider off no contact can call Die before the spin is over.
        Rigidbody->set_isKinematic(true);
        Rigidbody->set_fixedAngle(false);
    }
    if (Object::op_Implicit(Collider))
    {
        Collider->set_enabled(false);
    }
    VorlaEngine::Transform* own = get_transform();
    if (Object::op_Implicit(HateLogoRenderer))
    {
        // The logo's own behaviour is stopped before the logo is attached to the robot, so it
        // moves and grows with the robot and keeps its place at the moment of attaching.
        if (auto* follow = HateLogoRenderer->GetComponent<HateBotLogo>())
        {
            follow->set_enabled(false);
        }
        HateLogoRenderer->get_transform()->SetParent(own, true);
    }
    const Vector3 from = own->get_position();
    // Without a camera the robot stays where it is and only grows.
    Vector3 middle = from;
    if (Object::op_Implicit(CamMobile::Instance) && Object::op_Implicit(CamMobile::Instance->Camera))
    {
        middle = CamMobile::Instance->Camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 1.0f));
    }
    middle.z = 1.0f;
    float elapsed = 0.0f;
    // The share t runs from 0 and does not go above 1, so neither size nor position overshoots;
    // halfway through, the scale is 1.5.
    while (elapsed <= kSpinOutSeconds)
    {
        const float t = elapsed / kSpinOutSeconds;
        own->set_position(Vector3::Lerp(from, middle, t));
        own->set_localScale(Vector3::Lerp(Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f), t));
        co_yield nullptr;
        elapsed += VorlaEngine::Time::get_deltaTime();
    }
    Die(2.5f);
}

// The common end of both deaths: enables the exit elevator, leaves an explosion at the robot's
// position and removes the robot. The destruction comes last because the blast needs that
// position.
void HateBot2::Die(float explosionScale)
{
    if (LevelLoader::Instance != nullptr && Object::op_Implicit(LevelLoader::Instance->LevelContainer))
    {
        // A boss level without an exit elevator still loses its robot; there is just nothing to open.
        if (auto* elevator = LevelLoader::Instance->LevelContainer->GetComponentInChildren<Elevator2>())
        {
            elevator->Enabled = true;
        }
    }
    if (VorlaEngine::GameObject* blast = Explosion2::Create(get_transform()->get_position(), true, 1.0f))
    {
        // The argument sets the visible size, 1 for a robot that fell and 2.5 for one that spun
        // out.
        blast->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f) * explosionScale);
    }
    Object::Destroy(get_gameObject());
}

namespace
{
using H = HateBot2;

// The cast holds because these operations are registered for HateBot2's class, so the object
// passed in is a robot.
void BossExplosion(LevelObject2* self)
{
    static_cast<HateBot2*>(self)->TakeHit();
}

Game::LevelObject* BossRecord(LevelObject2* self)
{
    auto* record = static_cast<Game::BossBot*>(Game::NewLevelObject(Managed::ClassOf<Game::BossBot>()));
    // Only the type is filled in here; hits and health are not passed on.
    record->BossType = static_cast<HateBot2*>(self)->Type;
    return record;
}

const bool s_Registered = []
{
    Managed::Class* klass = Managed::ClassBuilder<H>(kGameImage, "Game.Scene", "HateBot2")
                                .Parent<PhysObject2>()
                                .Constructor<&H::Construct>()
                                .Field<&H::Type>("Type")
                                .Field<&H::SpeedDescend>("SpeedDescend")
                                .Field<&H::IsDescending>("IsDescending")
                                .Field<&H::SpeedLateral>("SpeedLateral")
                                .Field<&H::SpeedDamageAdd>("SpeedDamageAdd")
                                .Field<&H::StunnedTime>("StunnedTime")
                                .Field<&H::stunnedTimer>("stunnedTimer")
                                .Field<&H::HitsTaken>("HitsTaken")
                                .Field<&H::EmitterSmall>("EmitterSmall")
                                .Field<&H::EmitterLarge>("EmitterLarge")
                                .Field<&H::Emitters>("Emitters")
                                .Field<&H::vecStart>("vecStart")
                                .Field<&H::Animator>("Animator")
                                .Field<&H::Attack>("Attack")
                                .Field<&H::HateLogo>("HateLogo")
                                .Field<&H::HateLogoRenderer>("HateLogoRenderer")
                                .Field<&H::SFXPhrase>("SFXPhrase")
                                .Field<&H::SFXHit>("SFXHit")
                                .Field<&H::SFXDying>("SFXDying")
                                .Field<&H::curVelocity>("curVelocity")
                                .Field<&H::bounces>("bounces")
                                .Method<&H::Start>("Start", Managed::kMethodPrivate)
                                .Method<&H::Update>("Update", Managed::kMethodPrivate)
                                .Method<&H::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
                                .Method<&H::Die>("Die", Managed::kMethodPrivate)
                                .Method<&H::SetDeathVelocity>("SetDeathVelocity", Managed::kMethodPrivate)
                                .Method<&H::TurnAround>("TurnAround", Managed::kMethodPrivate)
                                .Method<&H::SpinOut>("SpinOut", Managed::kMethodPrivate)
                                .Register();
    // The operations are keyed by the class object, so the class must be built first; one
    // initialiser does both to fix that order.
    LevelObject2::Operations operations;
    operations.GenerateType = &BossRecord;
    operations.HandleExplosion = &BossExplosion;
    LevelObject2::RegisterOperations(klass, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
