/*
 * Runs a repeating cycle of waiting, sparking and flaming, driven by one timer that is reset at
 * each step. Start finds the flame object's parts and turns its collider off; Update aims,
 * advances the timer and moves through the stages, letting one stage run into the next within a
 * frame. Ignite and the end of the flaming stage are counterparts that switch sound, collider and
 * emission on and off. A stun stops the aiming but not the cycle.
 */
#include "Game/Scene/Play/HB_Flamethrower.h"

#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/FlamethrowerFlames.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

namespace
{
// 180 divided by pi: atan2 gives radians, while Euler takes degrees.
constexpr float kDegreesPerRadian = 57.2957795f;
} // namespace

void HB_Flamethrower::Construct(HB_Flamethrower* self)
{
    HB_DefaultAttack::Construct(self);
    self->AttackThreshold = 5.0f;
    self->AttackDuration = 1.5f;
    self->SparkDelay = 0.33f;
}

// Without a flamethrower object nothing is looked up, and Update then relies on its own tests of
// each part.
void HB_Flamethrower::Start()
{
    if (!Object::op_Implicit(Flamethrower))
    {
        return;
    }
    Flamethrower->SetActive(true);
    TransFlamethrower = Flamethrower->get_transform();
    Flames = Flamethrower->GetComponentInChildren<FlamethrowerFlames>();
    // The flames must not touch anything until Ignite turns the collider on.
    SetFlamesCollider(false);
    Managed::ArrayOf<VorlaEngine::AudioSource*>* sources =
        Flamethrower->GetComponentsInChildren<VorlaEngine::AudioSource>();
    const float volume = Object::op_Implicit(SoundManager::Instance) ? SoundManager::Instance->SoundVolume : 1.0f;
    // The sources are told apart by their loop setting: the looping one is the burning sound, the
    // other the lighter. If several are of one kind, the last one found is kept, but all of them
    // get the volume.
    for (int32_t i = 0; sources != nullptr && i < sources->Length(); ++i)
    {
        VorlaEngine::AudioSource* source = (*sources)[i];
        if (source->get_loop())
        {
            SfxFlames = source;
        }
        else
        {
            SfxLighter = source;
        }
        source->set_volume(volume);
    }
}

// Does nothing when the flames or their collider are absent, so callers need no test.
void HB_Flamethrower::SetFlamesCollider(bool enabled)
{
    if (!Object::op_Implicit(Flames))
    {
        return;
    }
    if (auto* trigger = Flames->GetComponent<VorlaEngine::Collider2D>())
    {
        trigger->set_enabled(enabled);
    }
}

void HB_Flamethrower::Ignite()
{
    if (Object::op_Implicit(SfxFlames))
    {
        SfxFlames->Play();
    }
    SetFlamesCollider(true);
    if (Object::op_Implicit(FlameEmitter))
    {
        FlameEmitter->set_enableEmission(true);
        FlameEmitter->Play();
    }
}

void HB_Flamethrower::Update()
{
    const bool stunned = Object::op_Implicit(Parent) && Parent->stunnedTimer > 0.0f;
    const bool flameAlive = Object::op_Implicit(FlameEmitter) && FlameEmitter->get_particleCount() > 0;
    // The direction is held while any flame particle is alive, so a burst is not swung round after
    // it has started. A critter equally far to the right and above gives 45 degrees.
    if (!stunned && Object::op_Implicit(Critter) && !flameAlive && Object::op_Implicit(TransFlamethrower))
    {
        const Vector3 d = (Critter->get_transform()->get_position() - TransFlamethrower->get_position()).normalized();
        const float degrees = std::atan2(d.y, d.x) * kDegreesPerRadian;
        TransFlamethrower->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, degrees));
    }
    timer += VorlaEngine::Time::get_deltaTime();
    if (stage == kWaiting && timer > AttackThreshold)
    {
        stage = kSparking;
        timer = 0.0f;
    }
    // A timer of exactly 0 lets the first spark come in the frame that enters the stage. With a
    // delay of 0.33, sparks come at about 0 and 0.33 seconds; at about 0.66 the count is full and
    // the stage changes to flaming instead.
    if (stage == kSparking && (timer == 0.0f || timer >= SparkDelay))
    {
        timer = 0.0f;
        if (iSparks >= kSparks)
        {
            iSparks = 0;
            stage = kFlaming;
        }
        else
        {
            if (Object::op_Implicit(SfxLighter))
            {
                SfxLighter->Play();
            }
            if (Object::op_Implicit(SparkEmitter))
            {
                SparkEmitter->Play();
            }
            ++iSparks;
            // Returning here leaves the timer at 0, so that the next frame starts counting toward
            // the following spark.
            return;
        }
    }
    if (stage != kFlaming)
    {
        return;
    }
    // The zero comes from the sparking step above, so ignition happens in the same frame as the
    // change of stage. Later frames have added time and skip it.
    if (timer == 0.0f)
    {
        Ignite();
    }
    // The collider goes off at once, while particles already emitted live on and keep the aim
    // fixed until they are gone. With the constructor's values a full cycle takes about 5 + 0.66 +
    // 1.5 = 7.16 seconds.
    if (timer >= AttackDuration)
    {
        if (Object::op_Implicit(SfxFlames))
        {
            SfxFlames->Pause();
        }
        SetFlamesCollider(false);
        if (Object::op_Implicit(FlameEmitter))
        {
            FlameEmitter->set_enableEmission(false);
        }
        stage = kWaiting;
        timer = 0.0f;
    }
}

namespace
{
using F = HB_Flamethrower;

Managed::Class* const s_HB_Flamethrower = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "HB_Flamethrower")
                                              .Parent<HB_DefaultAttack>()
                                              .Constructor<&F::Construct>()
                                              .Field<&F::Flamethrower>("Flamethrower")
                                              .Field<&F::TransFlamethrower>("TransFlamethrower")
                                              .Field<&F::stage>("stage", Managed::kFieldPrivate)
                                              .Field<&F::timer>("timer", Managed::kFieldPrivate)
                                              .Field<&F::AttackThreshold>("AttackThreshold")
                                              .Field<&F::AttackDuration>("AttackDuration")
                                              .Field<&F::SparkDelay>("SparkDelay")
                                              .Field<&F::iSparks>("iSparks", Managed::kFieldPrivate)
                                              .Field<&F::SparkEmitter>("SparkEmitter")
                                              .Field<&F::FlameEmitter>("FlameEmitter")
                                              .Field<&F::SfxLighter>("SfxLighter")
                                              .Field<&F::SfxFlames>("SfxFlames")
                                              .Field<&F::Flames>("Flames")
                                              .Method<&F::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&F::Update>("Update", Managed::kMethodPrivate)
                                              .Register();
} // namespace
} // namespace Game::Scene
