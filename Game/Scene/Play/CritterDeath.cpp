/*
 * Runs the timed end of a critter as a small stage machine driven by one countdown. Activate
 * stores the follow-up animation and material, loads the countdown and enables the component;
 * Update then counts down and, at each expiry, performs the step for the current stage, reloads
 * the countdown and advances the stage. The watcher coroutines keep no timer of their own: they
 * poll the shared stage field and do their work once it leaves 0, so they depend on Activate
 * having been given a time that is not negative.
 */
#include "Game/Scene/Play/CritterDeath.h"

#include "Game/Scene/Play/CritDeadFire.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void CritterDeath::Construct(CritterDeath* self)
{
    // Neither duration may be negative: Update would take the reloaded timer for idle, and the
    // body would never be removed.
    self->BodyLingerTime = 3.0f;
    self->FadeTime = 2.0f;
    self->colorFade = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void CritterDeath::Start()
{
    SpriteRenderer = GetComponent<VorlaEngine::SpriteRenderer>();
    Animator = GetComponent<VorlaEngine::Animator>();
    Critter = GetComponent<Critter2>();
}

// The stage is not reset here, so a second call swaps the timer, animation and material but
// carries on from the stage already reached. With a time of 0.5 and the default durations, the
// body lies from 0.5 s, fades from 3.5 s and is destroyed at about 5.5 s.
void CritterDeath::Activate(float currentAnimTime, Managed::String* nextAnim,
                            VorlaEngine::PhysicsMaterial2D* nextMaterial)
{
    // Looks the components up again so that they are set even if Start has not run yet.
    Start();
    strNextAnim = nextAnim;
    matNextPhys = nextMaterial;
    timer = currentAnimTime;
    set_enabled(true);
}

void CritterDeath::Update()
{
    // Zero still counts as running, so a time of 0 ends the first stage on the next Update.
    if (timer < 0.0f)
    {
        return;
    }
    timer -= VorlaEngine::Time::get_deltaTime();
    if (timer <= 0.0f)
    {
        // The stage names the phase that has just run out, so each case sets up the one after it.
        switch (stage)
        {
            case 0:
                if (strNextAnim != nullptr && strNextAnim->m_Length > 0 && Object::op_Implicit(Animator))
                {
                    Animator->Play(strNextAnim);
                }
                if (Object::op_Implicit(matNextPhys))
                {
                    if (auto* collider = GetComponent<VorlaEngine::Collider2D>(); Object::op_Implicit(collider))
                    {
                        collider->set_sharedMaterial(matNextPhys);
                    }
                }
                timer = BodyLingerTime;
                break;
            case 1:
                timer = FadeTime;
                if (!bDisabledEmitters)
                {
                    DisableEmitters();
                    bDisabledEmitters = true;
                }
                break;
            case 2:
                Object::Destroy(Object::op_Implicit(Critter) ? Critter->get_gameObject() : get_gameObject());
                break;
            default:
                break;
        }
        // Advancing before the fade check below lets the first fade frame draw at full alpha, and
        // keeps the destroying frame from computing a negative one.
        ++stage;
    }
    if (stage == 2 && Object::op_Implicit(SpriteRenderer))
    {
        // With FadeTime 2 and 0.5 left, alpha is 0.25. A zero FadeTime gives 0 instead of dividing
        // by zero.
        colorFade.a = FadeTime > 0.0f ? timer / FadeTime : 0.0f;
        SpriteRenderer->set_color(colorFade);
    }
}

void CritterDeath::DisableEmitters()
{
    VorlaEngine::GameObject* object = Object::op_Implicit(Critter) ? Critter->get_gameObject() : get_gameObject();
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems =
        object->GetComponentsInChildren<VorlaEngine::ParticleSystem>();
    // Only emission stops; particles already in the air live out their time while the body fades.
    for (int32_t i = 0; i < systems->Length(); ++i)
    {
        (*systems)[i]->set_enableEmission(false);
    }
}

void CritterDeath::WatchFire(VorlaEngine::GameObject* fire)
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(watchFire(fire).ToObject()));
}

void CritterDeath::WatchShocked()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(watchShocked().ToObject()));
}

Managed::Coroutine CritterDeath::watchFire(VorlaEngine::GameObject* fire)
{
    // Checks once per frame until Update ends stage 0.
    while (stage == 0)
    {
        co_yield nullptr;
    }
    Object::Destroy(fire);
    if (auto* collider = GetComponent<VorlaEngine::Collider2D>();
        Object::op_Implicit(collider) && Object::op_Implicit(Critter))
    {
        // Update applies matNextPhys before it advances the stage, so this later assignment is the
        // one that lasts.
        collider->set_sharedMaterial(Critter->NoBounceMaterial);
    }
    if (Object::op_Implicit(Critter) && Object::op_Implicit(Critter->CritDeadFire))
    {
        Critter->CritDeadFire->set_enabled(false);
    }
}

Managed::Coroutine CritterDeath::watchShocked()
{
    auto* body = GetComponent<VorlaEngine::Rigidbody2D>();
    while (stage == 0)
    {
        if (Object::op_Implicit(body))
        {
            // Cleared on every pass, so speed picked up between frames cannot carry the body away.
            body->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
        }
        co_yield nullptr;
    }
    if (Object::op_Implicit(body))
    {
        // Done only after the loop has stopped zeroing the velocity, so physics can now move the
        // body.
        body->set_isKinematic(false);
    }
    if (Object::op_Implicit(Critter) && Object::op_Implicit(Critter->DeathSmokeFX))
    {
        Critter->DeathSmokeFX->Play();
    }
}

namespace
{
using C = CritterDeath;

// Runs during static initialisation and ties each member to the name it is registered under; the
// two coroutines have no entry, as they are started through WatchFire and WatchShocked.
Managed::Class* const s_CritterDeath = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CritterDeath")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&C::CurrentAnimTime>("CurrentAnimTime", Managed::kFieldPrivate)
                                           .Field<&C::strNextAnim>("strNextAnim", Managed::kFieldPrivate)
                                           .Field<&C::matNextPhys>("matNextPhys", Managed::kFieldPrivate)
                                           .Field<&C::BodyLingerTime>("BodyLingerTime")
                                           .Field<&C::FadeTime>("FadeTime")
                                           .Field<&C::stage>("stage")
                                           .Field<&C::timer>("timer", Managed::kFieldPrivate)
                                           .Field<&C::Animator>("Animator", Managed::kFieldPrivate)
                                           .Field<&C::SpriteRenderer>("SpriteRenderer", Managed::kFieldPrivate)
                                           .Field<&C::Critter>("Critter", Managed::kFieldPrivate)
                                           .Field<&C::colorFade>("colorFade", Managed::kFieldPrivate)
                                           .Field<&C::bDisabledEmitters>("bDisabledEmitters", Managed::kFieldPrivate)
                                           .Constructor<&C::Construct>()
                                           .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&C::Activate>("Activate")
                                           .Method<&C::WatchFire>("WatchFire")
                                           .Method<&C::WatchShocked>("WatchShocked")
                                           .Method<&C::DisableEmitters>("DisableEmitters")
                                           .Register();
} // namespace
} // namespace Game::Scene
