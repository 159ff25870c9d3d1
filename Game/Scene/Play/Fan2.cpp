/*
 * Runs a switchable fan: its state drives the animation, the particles, the trigger collider and a
 * sound loop shared by the class, and its trigger pushes bodies along the fan's up axis. Start
 * finds the components, subscribes Switch to the activator signal and then calls SetEnabled, which
 * applies the Enabled flag to them all. Switch flips that flag and calls SetEnabled again. The
 * particles' emission flag doubles as the record of the state last applied, and ActiveFans is
 * counted from it. OnTriggerStay2D does the pushing, with the direction that Start stored in
 * vecPush.
 */
#include "Game/Scene/Play/Fan2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

int32_t Fan2::ActiveFans = 0;
VorlaEngine::AudioSource* Fan2::sfx = nullptr;

void Fan2::Construct(Fan2* self)
{
    LevelObject2::Construct(self);
    self->TargetSpeed = 96.0f;
    self->TargetSpeedModifier = 1024.0f;
    // OnTriggerStay2D compares object names with this one and leaves a match unpushed, unless it
    // is a bubble.
    self->strGC = Managed::InternString(SceneNames::kFanIgnoredName);
}

void Fan2::Start()
{
    transform = get_transform();
    // The handler is bound by method name, so the text here has to match the name under which
    // Switch is registered at the end of the file.
    InputOutput::Subscribe(Managed::InternString(SceneNames::kActivatorSignal),
                           InputOutput::Handler(AsObject(), Managed::ClassOf<Fan2>(), "Switch"));
    // Divides the field in place, so this must run once per fan; a second run would weaken the
    // wind again.
    TargetSpeedModifier /= CamMobile::get_SizeMultiplier();
    Animator = GetComponent<VorlaEngine::Animator>();
    if (transform->get_childCount() > 0)
    {
        Particles = transform->GetChild(0)->GetComponent<VorlaEngine::ParticleSystem>();
    }
    if (Object::op_Implicit(Particles))
    {
        // Emission starts off so that SetEnabled sees a fan that is not yet streaming. A fan
        // placed as Enabled is then counted exactly once.
        Particles->set_enableEmission(false);
    }
    // The loop is made and the count restarted only when no object of this name exists. This has
    // to come before SetEnabled, or the reset to zero would wipe out this fan's own entry in the
    // count.
    if (!Object::op_Implicit(VorlaEngine::GameObject::Find(Managed::InternString(SceneNames::kFanSoundObject))))
    {
        sfx = Object::op_Implicit(SoundManager::Instance)
                  ? SoundManager::Instance->CreateLooped(Managed::InternString(SceneNames::kFanSound), 0.33f, 1.0f)
                  : nullptr;
        if (Object::op_Implicit(sfx))
        {
            LevelLoader::Grab(sfx->get_gameObject());
        }
        ActiveFans = 0;
    }
    SetEnabled();
    if (auto* box = GetComponent<VorlaEngine::BoxCollider2D>())
    {
        box->set_size(Vector2(kColumnWidth, kColumnLength));
        box->set_offset(Vector2(0.0f, kColumnOffset));
    }
    const Vector3 up = transform->get_up();
    // The direction is taken once, so turning the fan later does not turn the wind.
    // OnTriggerStay2D relies on its unit length for the 0.9 test and for the strength of the push.
    vecPush = Vector2(up.x, up.y).normalized();
}

void Fan2::SetEnabled()
{
    if (Object::op_Implicit(Animator))
    {
        Animator->set_enabled(true);
    }
    // Read before emission is set below, while the flag still holds the previous state. Comparing
    // it with Enabled shows whether the fan really changes, so a repeated call with the same state
    // leaves the count of a fan with particles alone.
    const bool streaming = Object::op_Implicit(Particles) && Particles->get_enableEmission();
    if (Enabled && !streaming)
    {
        ++ActiveFans;
    }
    else if (!Enabled && streaming)
    {
        ActiveFans = std::clamp(ActiveFans - 1, 0, 999);
    }
    if (Object::op_Implicit(Animator))
    {
        Animator->Play(Managed::InternString(Enabled ? SceneNames::kFanOnState : SceneNames::kFanOffState));
    }
    if (Object::op_Implicit(Particles))
    {
        Particles->set_enableEmission(Enabled);
    }
    if (auto* column = GetComponent<VorlaEngine::Collider2D>())
    {
        // The collider is the wind itself: with it off, no trigger calls arrive and nothing is
        // pushed.
        column->set_enabled(Enabled);
    }
    const bool live = Object::op_Implicit(sfx);
    if (Enabled)
    {
        if (live && !sfx->get_isPlaying())
        {
            sfx->Play();
        }
        if (Object::op_Implicit(Particles))
        {
            Particles->Play();
        }
    }
    else if (live && sfx->get_isPlaying() && ActiveFans == 0)
    {
        // Reached only when the count, already lowered above, is zero. With two fans running,
        // switching one off leaves ActiveFans at 1 and the loop goes on.
        sfx->Pause();
    }
}

void Fan2::Switch(LevelObject2* sender, Managed::Object*)
{
    // The signal is not addressed to one fan, so the sender's id is matched here. Fans that name
    // the same activator toggle together.
    if (Object::op_Implicit(sender) && sender->UniqueID == Activator)
    {
        Enabled = !Enabled;
        SetEnabled();
    }
}

Managed::Coroutine Fan2::toggleInEditor()
{
    VorlaEngine::Animator* animator = GetComponent<VorlaEngine::Animator>();
    if (Object::op_Implicit(animator))
    {
        animator->set_enabled(Enabled);
    }
    // Waits a frame between changing the animator's enabled flag and choosing its state.
    co_yield nullptr;
    if (Object::op_Implicit(animator))
    {
        animator->Play(Managed::InternString(Enabled ? SceneNames::kFanOnState : SceneNames::kFanOffState));
    }
}

void Fan2::OnTriggerStay2D(VorlaEngine::Collider2D* collider)
{
    if (LevelLoader::LevelCurrent == nullptr || !Object::op_Implicit(collider))
    {
        return;
    }
    VorlaEngine::GameObject* object = collider->get_gameObject();
    VorlaEngine::Rigidbody2D* body = collider->get_attachedRigidbody();
    if (!Object::op_Implicit(body))
    {
        return;
    }
    float limit = TargetSpeed;
    if (Bubble2* bubble = object->GetComponent<Bubble2>())
    {
        // A bubble is held to its own speed instead of TargetSpeed, and it skips the layer, name
        // and kinematic tests that other bodies must pass.
        limit = bubble->Speed;
    }
    else if (object->get_layer() != kPushedLayer || Managed::StringEquals(object->get_name(), strGC) ||
             body->get_isKinematic())
    {
        return;
    }
    const Vector2 v = body->get_velocity();
    // Weighs each velocity component by the wind's share of that axis, so sideways motion drops
    // out for an upright fan. With vecPush (0, 1) and velocity (30, 50) this gives (0, 50).
    testvel = Vector3(v.x * std::fabs(vecPush.x), v.y * std::fabs(vecPush.y), 0.0f);
    const Vector2 along = Vector2(testvel.x, testvel.y).normalized();
    // The dot product of two directions: 1 is straight downwind, -1 straight against it. Only a
    // body moving close to downwind can reach the limit; one falling against the wind is pushed at
    // any speed.
    const bool withWind = along.x * vecPush.x + along.y * vecPush.y >= 0.9f;
    if (withWind && testvel.magnitude() >= limit)
    {
        return;
    }
    // The limit is tested before the push, so a body can end up to one step above it. With a
    // modifier of 1024 and a step of 0.02 s each call adds 20.48: from rest, with no other force,
    // the fifth call gives 102.4, past a limit of 96, and the sixth adds nothing.
    body->set_velocity(v + vecPush * (TargetSpeedModifier * VorlaEngine::Time::get_fixedDeltaTime()));
}

namespace
{
Game::LevelObject* FanRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::Fan*>(Managed::NewObject(Managed::ClassOf<Game::Fan>()));
    Game::Fan::Construct(record);
    return record;
}

void ToggleFanInEditor(LevelObject2* self)
{
    // The cast is unchecked and relies on this function being registered for the Fan2 class alone,
    // as is done below.
    auto* fan = static_cast<Fan2*>(self);
    fan->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(fan->toggleInEditor().ToObject()));
}

using F = Fan2;

Managed::Class* const s_Fan2 = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "Fan2")
                                   .Parent<LevelObject2>()
                                   .Constructor<&F::Construct>()
                                   .Field<&F::TargetSpeed>("TargetSpeed")
                                   .Field<&F::TargetSpeedModifier>("TargetSpeedModifier")
                                   .Field<&F::transform>("transform", Managed::kFieldPrivate)
                                   .Field<&F::Animator>("Animator", Managed::kFieldPrivate)
                                   .Field<&F::Particles>("Particles", Managed::kFieldPrivate)
                                   .Field<&F::vecPush>("vecPush", Managed::kFieldPrivate)
                                   .StaticField<int32_t>("ActiveFans", &Fan2::ActiveFans)
                                   .StaticField<VorlaEngine::AudioSource*>("sfx", &Fan2::sfx, Managed::kFieldPrivate)
                                   .Field<&F::testvel>("testvel", Managed::kFieldPrivate)
                                   .Field<&F::strGC>("strGC", Managed::kFieldPrivate)
                                   .Method<&F::Start>("Start", Managed::kMethodPrivate)
                                   .Method<&F::Update>("Update", Managed::kMethodPrivate)
                                   .Method<&F::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                   .Method<&F::Switch>("Switch")
                                   .Method<&F::toggleInEditor>("toggleInEditor", Managed::kMethodPrivate)
                                   .Register();

// Has to stay below s_Fan2. Objects in one source file are initialised from top to bottom, so the
// class handle is ready when the operations are attached to it.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &FanRecord;
    operations.ToggleInEditor = &ToggleFanInEditor;
    LevelObject2::RegisterOperations(s_Fan2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
