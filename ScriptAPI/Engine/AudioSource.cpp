#include "ScriptAPI/Engine/AudioSource.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
namespace
{
// The temporary object of PlayClipAtPoint.
constexpr const char* kClipAtPointObjectName = "Clip At Point";

constinit Managed::InternalCallSite s_GetVolume("VorlaEngine.AudioSource::get_volume()");
constinit Managed::InternalCallSite s_SetVolume("VorlaEngine.AudioSource::set_volume(System.Single)");
constinit Managed::InternalCallSite s_SetPitch("VorlaEngine.AudioSource::set_pitch(System.Single)");
constinit Managed::InternalCallSite s_GetTime("VorlaEngine.AudioSource::get_time()");
constinit Managed::InternalCallSite s_GetClip("VorlaEngine.AudioSource::get_clip()");
constinit Managed::InternalCallSite s_SetClip("VorlaEngine.AudioSource::set_clip(VorlaEngine.AudioClip)");
constinit Managed::InternalCallSite
    s_SetOutputGroup("VorlaEngine.AudioSource::set_outputAudioMixerGroup(VorlaEngine.Audio.AudioMixerGroup)");
constinit Managed::InternalCallSite s_GetOutputGroup("VorlaEngine.AudioSource::get_outputAudioMixerGroup()");
constinit Managed::InternalCallSite s_GetSpatialBlend("VorlaEngine.AudioSource::get_spatialBlend()");
constinit Managed::InternalCallSite s_Play("VorlaEngine.AudioSource::Play(System.UInt64)");
constinit Managed::InternalCallSite s_PlayDelayed("VorlaEngine.AudioSource::PlayDelayed(System.Single)");
constinit Managed::InternalCallSite s_Stop("VorlaEngine.AudioSource::Stop()");
constinit Managed::InternalCallSite s_Pause("VorlaEngine.AudioSource::INTERNAL_CALL_Pause(VorlaEngine.AudioSource)");
constinit Managed::InternalCallSite s_IsPlaying("VorlaEngine.AudioSource::get_isPlaying()");
constinit Managed::InternalCallSite
    s_PlayOneShot("VorlaEngine.AudioSource::PlayOneShot(VorlaEngine.AudioClip,System.Single)");
constinit Managed::InternalCallSite s_GetLoop("VorlaEngine.AudioSource::get_loop()");
constinit Managed::InternalCallSite s_SetLoop("VorlaEngine.AudioSource::set_loop(System.Boolean)");
constinit Managed::InternalCallSite s_SetPlayOnAwake("VorlaEngine.AudioSource::set_playOnAwake(System.Boolean)");
constinit Managed::InternalCallSite s_SetSpatialBlend("VorlaEngine.AudioSource::set_spatialBlend(System.Single)");
} // namespace

float AudioSource::get_volume()
{
    return s_GetVolume.Get<float(AudioSource*)>()(this);
}

void AudioSource::set_volume(float value)
{
    s_SetVolume.Get<void(AudioSource*, float)>()(this, value);
}

void AudioSource::set_pitch(float value)
{
    s_SetPitch.Get<void(AudioSource*, float)>()(this, value);
}

float AudioSource::get_time()
{
    return s_GetTime.Get<float(AudioSource*)>()(this);
}

AudioClip* AudioSource::get_clip()
{
    return s_GetClip.Get<AudioClip*(AudioSource*)>()(this);
}

void AudioSource::set_clip(AudioClip* value)
{
    s_SetClip.Get<void(AudioSource*, AudioClip*)>()(this, value);
}

Audio::AudioMixerGroup* AudioSource::get_outputAudioMixerGroup()
{
    return s_GetOutputGroup.Get<Audio::AudioMixerGroup*(AudioSource*)>()(this);
}

float AudioSource::get_spatialBlend()
{
    return s_GetSpatialBlend.Get<float(AudioSource*)>()(this);
}

void AudioSource::set_outputAudioMixerGroup(Audio::AudioMixerGroup* value)
{
    s_SetOutputGroup.Get<void(AudioSource*, Audio::AudioMixerGroup*)>()(this, value);
}

void AudioSource::Play(uint64_t delay)
{
    s_Play.Get<void(AudioSource*, uint64_t)>()(this, delay);
}

void AudioSource::PlayDelayed(float delay)
{
    s_PlayDelayed.Get<void(AudioSource*, float)>()(this, delay);
}

void AudioSource::Stop()
{
    s_Stop.Get<void(AudioSource*)>()(this);
}

void AudioSource::INTERNAL_CALL_Pause(AudioSource* self)
{
    s_Pause.Get<void(AudioSource*)>()(self);
}

bool AudioSource::get_isPlaying()
{
    return s_IsPlaying.Get<bool(AudioSource*)>()(this);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    s_PlayOneShot.Get<void(AudioSource*, AudioClip*, float)>()(this, clip, volumeScale);
}

bool AudioSource::get_loop()
{
    return s_GetLoop.Get<bool(AudioSource*)>()(this);
}

void AudioSource::set_loop(bool value)
{
    s_SetLoop.Get<void(AudioSource*, bool)>()(this, value);
}

void AudioSource::set_playOnAwake(bool value)
{
    s_SetPlayOnAwake.Get<void(AudioSource*, bool)>()(this, value);
}

void AudioSource::set_spatialBlend(float value)
{
    s_SetSpatialBlend.Get<void(AudioSource*, float)>()(this, value);
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, Vector3 position, float volume)
{
    // The clip's length is needed for the destruction, so a null clip is refused before the
    // temporary object exists; made first, it would never be destroyed.
    if (clip == nullptr)
    {
        Managed::RaiseNullReference("");
    }
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(kClipAtPointObjectName));
    object->get_transform()->set_position(position);
    AudioSource* source = object->AddComponent<AudioSource>();
    source->set_clip(clip);
    source->set_volume(volume);
    source->Play();
    Object::Destroy(object, clip->get_length() * Time::get_timeScale());
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, Vector3 position)
{
    PlayClipAtPoint(clip, position, 1.0f);
}

namespace
{
using S = AudioSource;

// Bound by name to the engine's source class.
Managed::Class* const s_AudioSource =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "AudioSource")
        .Flags(Managed::kClassSealed)
        .Parent<Behaviour>()
        .Method<&S::get_volume>("get_volume")
        .Method<&S::set_volume>("set_volume")
        .Method<&S::set_pitch>("set_pitch")
        .Method<&S::get_time>("get_time")
        .Method<&S::get_clip>("get_clip")
        .Method<&S::set_clip>("set_clip")
        .Method<&S::get_outputAudioMixerGroup>("get_outputAudioMixerGroup")
        .Method<&S::set_outputAudioMixerGroup>("set_outputAudioMixerGroup")
        .Method<static_cast<void (S::*)()>(&S::Play)>("Play")
        .Method<static_cast<void (S::*)(uint64_t)>(&S::Play)>("Play")
        .Method<&S::PlayDelayed>("PlayDelayed")
        .Method<&S::Stop>("Stop")
        .Method<&S::Pause>("Pause")
        .Method<&S::get_isPlaying>("get_isPlaying")
        .Method<static_cast<void (S::*)(AudioClip*)>(&S::PlayOneShot)>("PlayOneShot")
        .Method<static_cast<void (S::*)(AudioClip*, float)>(&S::PlayOneShot)>("PlayOneShot")
        .Method<&S::get_loop>("get_loop")
        .Method<&S::set_loop>("set_loop")
        .Method<&S::set_playOnAwake>("set_playOnAwake")
        .Method<&S::get_spatialBlend>("get_spatialBlend")
        .Method<&S::set_spatialBlend>("set_spatialBlend")
        .Method<static_cast<void (*)(AudioClip*, Vector3)>(&S::PlayClipAtPoint)>("PlayClipAtPoint")
        .Method<static_cast<void (*)(AudioClip*, Vector3, float)>(&S::PlayClipAtPoint)>("PlayClipAtPoint")
        .Method<&S::INTERNAL_CALL_Pause>("INTERNAL_CALL_Pause", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
