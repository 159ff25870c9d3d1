/*
 * Plays a sound when a physics object is struck hard enough. Start builds a child object with its
 * own audio source and looks up the PhysObject2 beside it; each collision then goes through the
 * held-object test and the speed test before the sound plays.
 */
#include "Game/Scene/Play/ImpactNoise.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void ImpactNoise::Construct(ImpactNoise* self)
{
    // The threshold is a relative speed, in the units of the collision's velocity.
    self->ImpactThreshold = 96.0f;
    self->VolumeMod = 1.0f;
}

void ImpactNoise::Start()
{
    auto* holder =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(holder, Managed::InternString(SceneNames::kImpactNoiseChild));
    holder->get_transform()->set_parent(get_transform());
    Audio = holder->AddComponent<VorlaEngine::AudioSource>();
    if (Audio != nullptr)
    {
        Audio->set_playOnAwake(false);
        // The sound volume is read once, here, so a later change of the setting does not reach
        // this source. Without a sound manager the factor is 1.
        const float volume = Object::op_Implicit(SoundManager::Instance) ? SoundManager::Instance->SoundVolume : 1.0f;
        Audio->set_volume(VolumeMod * volume);
        Audio->set_clip(Clip);
    }
    PhysObj = GetComponent<PhysObject2>();
}

void ImpactNoise::OnCollisionEnter2D(VorlaEngine::Collision2D* collision)
{
    Target2* target = Target2::Instance;
    // The drag object is tested before the comparison, so that a missing one does not match a
    // missing PhysObj.
    if (Object::op_Implicit(target) && Object::op_Implicit(target->DragObject) && target->DragObject == PhysObj)
    {
        return;
    }
    if (collision == nullptr)
    {
        return;
    }
    const VorlaEngine::Vector2 relative = collision->get_relativeVelocity();
    // Squares are compared to spare a root: with a threshold of 96 the bound is 9216, so (60, 80)
    // with 10000 knocks and (60, 70) with 8500 does not.
    if (VorlaEngine::Vector2::SqrMagnitude(relative) >= ImpactThreshold * ImpactThreshold)
    {
        // Counted before the source is tested, so a knock without a source still counts.
        ++Knocks;
        if (Object::op_Implicit(Audio))
        {
            Audio->Play();
        }
    }
}

namespace
{
using I = ImpactNoise;

Managed::Class* const s_ImpactNoise = Managed::ClassBuilder<I>(kGameImage, "Game.Scene", "ImpactNoise")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&I::Clip>("Clip")
                                          .Field<&I::ImpactThreshold>("ImpactThreshold")
                                          .Field<&I::VolumeMod>("VolumeMod")
                                          .Field<&I::Audio>("Audio")
                                          .Field<&I::PhysObj>("PhysObj")
                                          .Constructor<&I::Construct>()
                                          .Method<&I::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&I::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace Game::Scene
