/*
 * Turns clip names into playing audio through static calls that share the manager in Instance.
 * FindClip feeds both PlayOnce and MakeLooped, and MakeLooped does the set-up that PlayLooped then
 * starts and CreateLooped leaves stopped. Without a live manager no clip is found, while
 * PlayExisting and SetVolume still act on the source they are given, at a base volume of 1. Fades
 * run as a coroutine on the manager, and StopFade reaches a running one only through bStopFade,
 * which the coroutine reads at each step.
 */
#include "Game/Scene/Services/SoundManager.h"

#include "Game/Scene/Services/ServiceLinks.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <set>
#include <string>

namespace Game::Scene
{
SoundManager* SoundManager::Instance = nullptr;
VorlaEngine::AudioSource* SoundManager::bIsFading = nullptr;

namespace
{
using VorlaEngine::Object;

// The names already reported missing: a looped caller asks every time it starts.
std::set<std::string>& ReportedNames()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised; s_Reset empties it.
    static std::set<std::string> names;
    return names;
}

// The base factor for each volume set here. The conversion is false for a destroyed manager as
// well as for null, so a stale Instance also gives 1 instead of being read.
float Volume()
{
    return Object::op_Implicit(SoundManager::Instance) ? SoundManager::Instance->SoundVolume : 1.0f;
}
} // namespace

void SoundManager::Construct(SoundManager* self)
{
    self->SoundVolume = 1.0f;
}

// The engine runs Awake before Start, so setting Instance here lets another component's Start
// already play sounds.
void SoundManager::Awake()
{
    Instance = this;
}

// Sets Instance again, so with several managers the one whose Start runs last holds it.
void SoundManager::Start()
{
    Instance = this;
}

// A linear search in array order, so of two clips with the same name the first wins. A null name
// returns null without a log line, and without a live manager every name counts as unknown.
VorlaEngine::AudioClip* SoundManager::FindClip(Managed::String* sound)
{
    if (sound == nullptr)
    {
        return nullptr;
    }
    Managed::ArrayOf<VorlaEngine::AudioClip*>* clips = Object::op_Implicit(Instance) ? Instance->AllSounds : nullptr;
    for (int32_t i = 0; clips != nullptr && i < clips->Length(); ++i)
    {
        // Empty or destroyed slots of the array are skipped, since reading their name would need a
        // live clip.
        VorlaEngine::AudioClip* clip = (*clips)[i];
        if (Object::op_Implicit(clip) && Managed::StringEquals(clip->get_name(), sound))
        {
            return clip;
        }
    }
    const std::string name = Managed::ToUtf8(sound);
    // insert reports true only for a name not yet in the set, so the second request for the same
    // missing clip stays silent.
    if (ReportedNames().insert(name).second)
    {
        VorlaEngine::Debug::Log(Managed::NewString(std::string(ServiceNames::kSoundNotFoundLog) + name +
                                                   ServiceNames::kSoundNotFoundTimeLog +
                                                   std::to_string(VorlaEngine::Time::get_time())));
    }
    return nullptr;
}

void SoundManager::PlayOnce(Managed::String* sound, float volumeMod)
{
    if (Object::op_Implicit(Instance))
    {
        ++Instance->OnceCount;
    }
    if (VorlaEngine::AudioClip* clip = FindClip(sound))
    {
        // The volume is fixed here: no source is returned, so a later change of SoundVolume does
        // not reach a one-shot through SetVolume. With SoundVolume 0.5 and volumeMod 0.8 it plays
        // at 0.4.
        VorlaEngine::AudioSource::PlayClipAtPoint(clip, VorlaEngine::Vector3(0.0f, 0.0f, 0.0f), Volume() * volumeMod);
    }
}

void SoundManager::PlayExisting(VorlaEngine::AudioSource* source, float volumeMod)
{
    if (!Object::op_Implicit(source))
    {
        return;
    }
    // Set before Play, so the sound does not begin at the level left from its last use.
    source->set_volume(Volume() * volumeMod);
    source->Play();
}

// The factor is not stored anywhere. After SoundVolume changes, the caller has to pass the same
// volumeMod again to bring a playing source into line.
void SoundManager::SetVolume(VorlaEngine::AudioSource* source, float volumeMod)
{
    if (Object::op_Implicit(source))
    {
        source->set_volume(Volume() * volumeMod);
    }
}

// Set-up shared by PlayLooped and CreateLooped. The clip is looked up first, so an unknown name
// leaves no empty object behind in the level.
VorlaEngine::AudioSource* SoundManager::MakeLooped(Managed::String* sound, float volumeMod, float pitchMod)
{
    VorlaEngine::AudioClip* clip = FindClip(sound);
    if (clip == nullptr)
    {
        return nullptr;
    }
    auto* holder =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    // NewObject only allocates the managed object; it has to be constructed before it can be
    // placed or take a component.
    VorlaEngine::GameObject::Construct(holder,
                                       Managed::NewString(Managed::ToUtf8(sound) + ServiceNames::kLoopedSourceSuffix));
    ServiceLinks::GrabIntoLevel(holder);
    auto* source = holder->AddComponent<VorlaEngine::AudioSource>();
    if (source == nullptr)
    {
        return nullptr;
    }
    source->set_clip(clip);
    source->set_volume(Volume() * volumeMod);
    source->set_pitch(pitchMod);
    source->set_loop(true);
    // The mixer's effects volume reaches every effect through the group.
    if (Object::op_Implicit(Instance))
    {
        source->set_outputAudioMixerGroup(Instance->AudioMixerGroup);
    }
    return source;
}

VorlaEngine::AudioSource* SoundManager::PlayLooped(Managed::String* sound, float volumeMod, float pitchMod)
{
    VorlaEngine::AudioSource* source = MakeLooped(sound, volumeMod, pitchMod);
    if (source != nullptr)
    {
        source->Play();
    }
    return source;
}

VorlaEngine::AudioSource* SoundManager::CreateLooped(Managed::String* sound, float volumeMod, float pitchMod)
{
    VorlaEngine::AudioSource* source = MakeLooped(sound, volumeMod, pitchMod);
    if (source != nullptr)
    {
        // With this off, activating the holder does not start the loop; the caller starts it, for
        // example with PlayExisting.
        source->set_playOnAwake(false);
        // A blend of 0 makes the loudness independent of the distance to the listener.
        source->set_spatialBlend(0.0f);
    }
    return source;
}

// The coroutine belongs to the manager and not to the source's object, so both must be alive to
// start it.
void SoundManager::Fade(VorlaEngine::AudioSource* source, float time)
{
    if (!Object::op_Implicit(source) || !Object::op_Implicit(Instance))
    {
        return;
    }
    if (Managed::Object* routine = Instance->fade(source, time).ToObject())
    {
        Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

// Only leaves a request: the fade acts on it at its next step, so the source is not changed by the
// time this returns.
void SoundManager::StopFade(VorlaEngine::AudioSource* source)
{
    if (Object::op_Implicit(bIsFading) && Object::op_Implicit(Instance))
    {
        Instance->bStopFade = source;
    }
}

Managed::Coroutine SoundManager::fade(VorlaEngine::AudioSource* source, float time)
{
    bIsFading = source;
    // The ramp starts from the source's present volume, so the caller's factor is already in it.
    const float start = source->get_volume();
    float elapsed = 0.0f;
    // A time of zero or less skips the loop, which also avoids the division by time, and goes
    // straight to silence.
    while (elapsed < time)
    {
        // The source can be destroyed while the coroutine waits between frames, so it is tested
        // again before each use.
        if (!Object::op_Implicit(source))
        {
            co_return;
        }
        if (bStopFade == source)
        {
            // Both markers are cleared, so the request is used up and cannot end a later fade of
            // the same source. The source plays on.
            bIsFading = nullptr;
            bStopFade = nullptr;
            co_return;
        }
        // Linear in time: from a start of 0.8 over 2 seconds, 0.5 seconds in gives 0.8 x (1 -
        // 0.25) = 0.6.
        source->set_volume(start * (1.0f - elapsed / time));
        co_yield nullptr;
        // Read after the yield, so it is the length of the new frame. It is scaled game time, so a
        // time scale of 0 holds the fade.
        elapsed += VorlaEngine::Time::get_deltaTime();
    }
    bIsFading = nullptr;
    if (Object::op_Implicit(source))
    {
        // Inside the loop elapsed is below time, so the ramp itself stops short of zero; the exact
        // zero is set here.
        source->set_volume(0.0f);
        source->Stop();
    }
}

namespace
{
using S = SoundManager;

// Drops pointers to managed objects that would otherwise outlive their game run, and lets missing
// names be logged again.
const GameStaticsReset s_Reset(
    []
    {
        S::Instance = nullptr;
        S::bIsFading = nullptr;
        ReportedNames().clear();
    });

// The strings are the names by which managed code and stored data find the members, so they must
// stay as they are when a C++ member is renamed. OnceCount and FindClip have no entry.
Managed::Class* const s_SoundManager = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SoundManager")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<S*>("Instance", &S::Instance)
                                           .StaticField<VorlaEngine::AudioSource*>("bIsFading", &S::bIsFading)
                                           .Field<&S::AudioMixerGroup>("AudioMixerGroup")
                                           .Field<&S::AudioSource>("AudioSource")
                                           .Field<&S::SoundVolume>("SoundVolume")
                                           .Field<&S::AllSounds>("AllSounds")
                                           .Field<&S::bStopFade>("bStopFade")
                                           .Method<&S::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&S::PlayOnce>("PlayOnce")
                                           .Method<&S::PlayExisting>("PlayExisting")
                                           .Method<&S::SetVolume>("SetVolume")
                                           .Method<&S::PlayLooped>("PlayLooped")
                                           .Method<&S::CreateLooped>("CreateLooped")
                                           .Method<&S::Fade>("Fade")
                                           .Method<&S::StopFade>("StopFade")
                                           .Method<&S::fade>("fade", Managed::kMethodPrivate)
                                           .Constructor<&S::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
