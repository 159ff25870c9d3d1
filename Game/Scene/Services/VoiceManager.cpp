/*
 * Picks and plays the critters' voice lines and lets a random critter chatter while a level is in
 * play. Play is the way in: it asks ChooseClip for a random clip of the wanted kind and sends it
 * to an audio source, and both work through the shared `Instance`. UpdateSwearingSettings builds
 * two of the clip arrays from the player's setting, once updateSwearing has found the options.
 * Update drops dead critters from the list and starts one scheduleChatter round at a time; that
 * coroutine fills the list, whose size also decides the mood of idle lines.
 */
#include "Game/Scene/Services/VoiceManager.h"

#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ServiceLinks.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/Toggle.h"

namespace Game::Scene
{
// Set in Awake and Start, and put back to null by the statics reset at the end of the file.
// ChooseClip and Play test it first and do nothing without it.
VoiceManager* VoiceManager::Instance = nullptr;

namespace
{
using VorlaEngine::Object;

// A null array adds nothing, so a clip list left unset does no harm.
void Append(Managed::List<VorlaEngine::AudioClip*>* to, VoiceManager::Clips* clips)
{
    for (int32_t i = 0; clips != nullptr && i < clips->Length(); ++i)
    {
        to->Add((*clips)[i]);
    }
}

// The array has exactly the list's length; an empty list gives an empty array, which ChooseClip
// answers with no clip.
VoiceManager::Clips* ToArray(Managed::List<VorlaEngine::AudioClip*>* list)
{
    auto* clips = reinterpret_cast<VoiceManager::Clips*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::AudioClip>(), list->Count()));
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        (*clips)[i] = (*list)[i];
    }
    return clips;
}
} // namespace

void VoiceManager::Construct(VoiceManager* self)
{
    self->VoiceVolume = 1.0f;
    // These lists must exist before the first Update or settings change, as both use them without
    // a null test.
    self->AboutToDieAll = Managed::NewList<VorlaEngine::AudioClip*>();
    self->UngrabbedSadAll = Managed::NewList<VorlaEngine::AudioClip*>();
    self->Critters = Managed::NewList<VorlaEngine::MonoBehaviour*>();
}

void VoiceManager::Awake()
{
    // Critters may cry before Start has run.
    Instance = this;
}

void VoiceManager::Start()
{
    Instance = this;
    // Started by name, so the string must match the name the method is registered under below.
    StartCoroutine(Managed::InternString("updateSwearing"));
}

void VoiceManager::UpdateSwearingSettings(VorlaEngine::UI::Toggle* toggle)
{
    // Both lists are rebuilt from nothing, so calling this on each change of the toggle adds no
    // duplicates. With 4 clips in `AboutToDie` and 3 in `AboutToDieR`, the array has 7 entries
    // when the toggle is on and 4 when it is off or missing.
    AboutToDieAll->Clear();
    UngrabbedSadAll->Clear();
    Append(AboutToDieAll, AboutToDie);
    Append(UngrabbedSadAll, UngrabbedSad);
    if (Object::op_Implicit(toggle) && toggle->get_isOn())
    {
        Append(AboutToDieAll, AboutToDieR);
        Append(UngrabbedSadAll, UngrabbedSadR);
    }
    AboutToDieA = ToArray(AboutToDieAll);
    UngrabbedSadA = ToArray(UngrabbedSadAll);
}

Managed::Coroutine VoiceManager::updateSwearing()
{
    // The options object may appear later than this one, so its toggle is read only once it
    // exists.
    while (!Object::op_Implicit(Options2::Instance))
    {
        co_yield nullptr;
    }
    UpdateSwearingSettings(Options2::Instance->Swearing);
}

VorlaEngine::AudioClip* VoiceManager::ChooseClip(Game::VocalsType type)
{
    VoiceManager* self = Instance;
    if (!Object::op_Implicit(self))
    {
        return nullptr;
    }
    Clips* clips = nullptr;
    // Dying and ungrabbed cries read the arrays prepared by UpdateSwearingSettings, the others
    // their own fields directly. A type without a case leaves `clips` null and gives no line.
    switch (type)
    {
        case Game::VocalsType::AboutToDie:
            clips = self->AboutToDieA;
            break;
        case Game::VocalsType::Grabbed:
            clips = self->Grabbed;
            break;
        case Game::VocalsType::Idle:
            // Happy while at least half of the non-permanent critters are still listed. The
            // comparison is in floats, so an odd count keeps its half: of 7 critters the limit is
            // 3.5, which 4 meet and 3 do not.
            clips = float(self->Critters->Count()) >= float(ServiceLinks::NonPermanentCritters()) * 0.5f
                        ? self->IdleHappy
                        : self->IdleMorbid;
            break;
        case Game::VocalsType::Impact:
            clips = self->Impact;
            break;
        case Game::VocalsType::Ungrabbed:
            clips = self->UngrabbedSadA;
            break;
        case Game::VocalsType::Falling:
            clips = self->Falling;
            break;
        case Game::VocalsType::OnFire:
            clips = self->OnFire;
            break;
    }
    // An empty list gives no line rather than an index error on every cry.
    if (clips == nullptr || clips->Length() == 0)
    {
        return nullptr;
    }
    // The upper bound is exclusive for integers: 3 clips give an index from 0 to 2.
    return (*clips)[VorlaEngine::Random::Range(0, clips->Length())];
}

// There are three ways to play, tested in this order: a one-shot at the camera, which needs no
// source; a line that replaces what the source is playing; and a line mixed over it. The last two
// are silent without a source.
void VoiceManager::Play(Game::VocalsType type, VorlaEngine::AudioSource* source, bool canBeCutOff, bool isOneShot,
                        float volumeMod)
{
    VoiceManager* self = Instance;
    if (!Object::op_Implicit(self))
    {
        return;
    }
    // Counted before a clip is chosen, so `CryCount` and `LastCry` also record cries that stay
    // silent.
    ++self->CryCount;
    self->LastCry = type;
    VorlaEngine::AudioClip* clip = ChooseClip(type);
    const bool hasSource = Object::op_Implicit(source);
    if (hasSource)
    {
        // An earlier cry of the replacing kind leaves its own volume on the source, which would
        // scale a later PlayOneShot as well.
        source->set_volume(1.0f);
    }
    if (clip == nullptr)
    {
        return;
    }
    const float volume = self->VoiceVolume * volumeMod;
    if (isOneShot)
    {
        VorlaEngine::AudioSource::PlayClipAtPoint(clip, ServiceLinks::CameraPosition(), volume);
        return;
    }
    if (!hasSource)
    {
        return;
    }
    if (canBeCutOff)
    {
        // Here the volume belongs to the source and Play restarts it with the new clip, so the
        // next such cry cuts this one off. PlayOneShot below takes the volume as an argument and
        // leaves running sounds alone.
        source->set_volume(volume);
        source->set_clip(clip);
        source->Play();
        return;
    }
    source->PlayOneShot(clip, volume);
}

void VoiceManager::Update()
{
    if (!ServiceLinks::LevelInPlay())
    {
        // The list and `critArray` are dropped together: scheduleChatter collects critters only
        // while `critArray` is null, so keeping it would leave the next level's list empty.
        Critters->Clear();
        critArray = nullptr;
        return;
    }
    // Runs backwards because RemoveAt moves later entries down: removing index 2 of 5 shifts only
    // entries that have been looked at.
    for (int32_t i = Critters->Count() - 1; i >= 0; --i)
    {
        VorlaEngine::MonoBehaviour* critter = (*Critters)[i];
        // The object test comes first, so CritterDead is not asked about a critter that is gone.
        if (!Object::op_Implicit(critter) || ServiceLinks::CritterDead(critter))
        {
            Critters->RemoveAt(i);
        }
    }
    // StartCoroutine runs the routine up to its first yield at once, so the flag is already set
    // when the next Update tests it and no second round begins.
    if (!bScheduledChatter)
    {
        StartCoroutine(Managed::InternString("scheduleChatter"));
    }
}

// One round of chatter: wait for the level rules, collect the critters if that has not been done,
// wait a random time and let one critter speak.
Managed::Coroutine VoiceManager::scheduleChatter()
{
    bScheduledChatter = true;
    while (!ServiceLinks::LevelRulesExist())
    {
        co_yield nullptr;
    }
    if (critArray == nullptr)
    {
        critArray = ServiceLinks::CrittersInLevel();
        for (int32_t i = 0; i < critArray->Length(); ++i)
        {
            // Permanent critters stay out, so the list can be compared with the non-permanent
            // count in ChooseClip.
            if (!ServiceLinks::CritterPermanent((*critArray)[i]))
            {
                Critters->Add((*critArray)[i]);
            }
        }
    }
    // Between 8 and 14 seconds: a random value of 0 gives 8, 0.5 gives 11 and 1 gives 14.
    float timer = 8.0f + (14.0f - 8.0f) * VorlaEngine::Random::get_value();
    while (timer >= 0.0f)
    {
        // Time counts only while the game runs unpaused, so a pause holds the timer instead of
        // using it up.
        if (ServiceLinks::RunningUnpaused())
        {
            timer -= VorlaEngine::Time::get_deltaTime();
        }
        co_yield nullptr;
    }
    // Update may have emptied the list during the wait, and an index drawn from an empty list
    // would be out of range.
    if (Critters->Count() > 0)
    {
        VorlaEngine::MonoBehaviour* critter = (*Critters)[VorlaEngine::Random::Range(0, Critters->Count())];
        Play(Game::VocalsType::Idle, ServiceLinks::CritterSource(critter), true, false, 1.0f);
    }
    // Cleared last, so the next Update in a level starts a new round with a new delay.
    bScheduledChatter = false;
}

namespace
{
using M = VoiceManager;

// Clears the shared pointer on a statics reset, so that it does not go on naming an old object.
const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

// "updateSwearing" and "scheduleChatter" are also the strings passed to StartCoroutine above, so a
// method's registered name and its string must change together.
Managed::Class* const s_VoiceManager = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "VoiceManager")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<M*>("Instance", &M::Instance)
                                           .Field<&M::AudioMixerGroup>("AudioMixerGroup")
                                           .Field<&M::AudioSource>("AudioSource")
                                           .Field<&M::VoiceVolume>("VoiceVolume")
                                           .Field<&M::AboutToDie>("AboutToDie")
                                           .Field<&M::AboutToDieR>("AboutToDieR")
                                           .Field<&M::AboutToDieAll>("AboutToDieAll")
                                           .Field<&M::AboutToDieA>("AboutToDieA")
                                           .Field<&M::Grabbed>("Grabbed")
                                           .Field<&M::IdleHappy>("IdleHappy")
                                           .Field<&M::IdleMorbid>("IdleMorbid")
                                           .Field<&M::Impact>("Impact")
                                           .Field<&M::Falling>("Falling")
                                           .Field<&M::OnFire>("OnFire")
                                           .Field<&M::UngrabbedSexy>("UngrabbedSexy")
                                           .Field<&M::UngrabbedSad>("UngrabbedSad")
                                           .Field<&M::UngrabbedSadR>("UngrabbedSadR")
                                           .Field<&M::UngrabbedSadAll>("UngrabbedSadAll")
                                           .Field<&M::UngrabbedSadA>("UngrabbedSadA")
                                           .Field<&M::bScheduledChatter>("bScheduledChatter")
                                           .Field<&M::Critters>("Critters")
                                           .Field<&M::critArray>("critArray")
                                           .Constructor<&M::Construct>()
                                           .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&M::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&M::UpdateSwearingSettings>("UpdateSwearingSettings")
                                           .Method<&M::updateSwearing>("updateSwearing", Managed::kMethodPrivate)
                                           .Method<&M::scheduleChatter>("scheduleChatter", Managed::kMethodPrivate)
                                           .Method<&M::ChooseClip>("ChooseClip")
                                           .Method<&M::Play>("Play")
                                           .Register();
} // namespace
} // namespace Game::Scene
