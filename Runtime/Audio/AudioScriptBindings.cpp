// Internal calls of the script-side audio classes (VorlaEngine.AudioClip and AudioSource). Each call
// first turns its script object into the native object: a null script object or one whose native
// object is gone raises System.NullReferenceException with an empty message and does nothing.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>
#include <cstdint>

namespace
{
// The lines the console shows for the script-side warnings, so that they read the same wherever
// the native side sits.
constexpr int32_t kInfinitePitchLine = 531;
constexpr int32_t kNaNPitchLine = 536;
constexpr int32_t kDelayedPlayLine = 751;

// Samples at this rate make up the delay of the deprecated delayed Play.
constexpr double kDelaySampleRate = 44100.0;

// Reports with an empty file name and a fixed line number, and passes the source's instance ID so
// that the message is tied to that object.
void ScriptWarning(const char* message, int32_t line, const AudioSource& source)
{
    ReportMessage(message, 0, "", line, kReportWarning, source.GetInstanceID());
}

float AudioClip_get_length(ScriptingObjectPtr self)
{
    // ResolveSelfAs returns a reference, so there is no null to test. This call and the ones below
    // rely on it raising the exception instead of returning when the object is gone.
    return ResolveSelfAs<AudioClip>(self).GetLength();
}

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return ResolveSelfAs<AudioSource>(self).GetVolume();
}

// The value is passed on without the finite test that the pitch setter makes; set_spatialBlend
// does the same.
void AudioSource_set_volume(ScriptingObjectPtr self, float value)
{
    ResolveSelfAs<AudioSource>(self).SetVolume(value);
}

// The source is resolved before the value is looked at, so a dead object raises even when the
// value would be ignored, and the warnings have an object to name.
void AudioSource_set_pitch(ScriptingObjectPtr self, float value)
{
    AudioSource& source = ResolveSelfAs<AudioSource>(self);
    // Matches both positive and negative infinity. This branch and the NaN one return before
    // SetPitch, so the source keeps the pitch it had.
    if (std::isinf(value))
    {
        ScriptWarning("Attempt to set pitch to infinite value from script ignored!", kInfinitePitchLine, source);
        return;
    }
    if (std::isnan(value))
    {
        ScriptWarning("Attempt to set pitch to NaN value from script ignored!", kNaNPitchLine, source);
        return;
    }
    source.SetPitch(value);
}

float AudioSource_get_time(ScriptingObjectPtr self)
{
    return ResolveSelfAs<AudioSource>(self).GetTime();
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(ResolveSelfAs<AudioSource>(self).GetAudioClip());
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AudioSource& source = ResolveSelfAs<AudioSource>(self);
    // The clip goes through the resolver that can yield null, unlike the source itself. A null
    // clip from the script is therefore passed on as null rather than raising.
    source.SetAudioClip(ResolveOrNullAs<AudioClip>(clip));
}

void AudioSource_set_outputAudioMixerGroup(ScriptingObjectPtr self, ScriptingObjectPtr group)
{
    AudioSource& source = ResolveSelfAs<AudioSource>(self);
    // Only the instance ID is taken from the group, and the native group object is not resolved
    // here. A null group becomes ID 0, which the getter below reads as no group.
    source.SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(group != nullptr ? GetScriptingObjectInstanceID(group) : 0));
}

ScriptingObjectPtr AudioSource_get_outputAudioMixerGroup(ScriptingObjectPtr self)
{
    const int32_t id = ResolveSelfAs<AudioSource>(self).GetOutputAudioMixerGroup().GetInstanceID();
    // ID 0 skips the lookup. An ID for which no object is found ends the same way, so the script
    // gets null in both cases.
    Object* group = id != 0 ? InstanceIDToObject(id, false) : nullptr;
    return group != nullptr ? GetOrCreateScriptingWrapper(group) : nullptr;
}

// The delay counts samples at a fixed 44100 per second, whatever rate the output runs at: 22050
// becomes -(22050 / 44100) = -0.5, a start half a second from now. A non-zero delay brings a
// warning but is still honoured, and 0 plays without one.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = ResolveSelfAs<AudioSource>(self);
    if (delay != 0)
    {
        ScriptWarning("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                      kDelayedPlayLine, source);
    }
    // A negative start time starts that many seconds after now.
    source.Play(-(double(delay) / kDelaySampleRate));
}

void AudioSource_PlayDelayed(ScriptingObjectPtr self, float delay)
{
    // The delay is in seconds and is negated for Play: 1.5 becomes -1.5. Negative delays are
    // raised to 0 first, since negating -2 would give +2, which is no longer a delay.
    ResolveSelfAs<AudioSource>(self).Play(delay < 0.0f ? 0.0 : -double(delay));
}

void AudioSource_Stop(ScriptingObjectPtr self)
{
    ResolveSelfAs<AudioSource>(self).Stop(true);
}

void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self)
{
    ResolveSelfAs<AudioSource>(self).Pause();
}

bool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return ResolveSelfAs<AudioSource>(self).IsPlaying();
}

void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& source = ResolveSelfAs<AudioSource>(self);
    // A clip that resolves to null is skipped without a message, whereas a missing source has
    // already raised on the line before.
    if (AudioClip* live = ResolveOrNullAs<AudioClip>(clip))
    {
        source.PlayOneShot(*live, volumeScale);
    }
}

bool AudioSource_get_loop(ScriptingObjectPtr self)
{
    return ResolveSelfAs<AudioSource>(self).GetLoop();
}

void AudioSource_set_loop(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<AudioSource>(self).SetLoop(value);
}

void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<AudioSource>(self).SetPlayOnAwake(value);
}

void AudioSource_set_spatialBlend(ScriptingObjectPtr self, float value)
{
    ResolveSelfAs<AudioSource>(self).SetSpatialBlend(value);
}

float AudioSource_get_spatialBlend(ScriptingObjectPtr self)
{
    return ResolveSelfAs<AudioSource>(self).GetSpatialBlend();
}

// The constructors of these static objects register the calls during static initialisation, before
// any script runs. Nothing else refers to the objects, so this file has to be linked into the
// program for them to take effect. Each string has to match the script-side class and method name
// exactly, and the compiler checks neither the string nor its pairing with the function.
InternalCallRegistration s_ClipLength("VorlaEngine.AudioClip::get_length", &AudioClip_get_length);
InternalCallRegistration s_GetVolume("VorlaEngine.AudioSource::get_volume", &AudioSource_get_volume);
InternalCallRegistration s_SetVolume("VorlaEngine.AudioSource::set_volume", &AudioSource_set_volume);
InternalCallRegistration s_SetPitch("VorlaEngine.AudioSource::set_pitch", &AudioSource_set_pitch);
InternalCallRegistration s_GetTime("VorlaEngine.AudioSource::get_time", &AudioSource_get_time);
InternalCallRegistration s_GetClip("VorlaEngine.AudioSource::get_clip", &AudioSource_get_clip);
InternalCallRegistration s_SetClip("VorlaEngine.AudioSource::set_clip", &AudioSource_set_clip);
InternalCallRegistration s_SetOutputGroup("VorlaEngine.AudioSource::set_outputAudioMixerGroup",
                                          &AudioSource_set_outputAudioMixerGroup);
InternalCallRegistration s_GetOutputGroup("VorlaEngine.AudioSource::get_outputAudioMixerGroup",
                                          &AudioSource_get_outputAudioMixerGroup);
// The function's parameters have to mirror the script declaration, with the script object first.
// The optional delay is an ordinary argument on the native side, so a plain Play has to arrive
// with 0.
InternalCallRegistration s_Play("VorlaEngine.AudioSource::Play", &AudioSource_Play);
InternalCallRegistration s_PlayDelayed("VorlaEngine.AudioSource::PlayDelayed", &AudioSource_PlayDelayed);
InternalCallRegistration s_Stop("VorlaEngine.AudioSource::Stop", &AudioSource_Stop);
// The INTERNAL_CALL_ prefix is part of the registered name, so it has to stay in step with the
// script-side declaration.
InternalCallRegistration s_Pause("VorlaEngine.AudioSource::INTERNAL_CALL_Pause", &AudioSource_INTERNAL_CALL_Pause);
InternalCallRegistration s_IsPlaying("VorlaEngine.AudioSource::get_isPlaying", &AudioSource_get_isPlaying);
InternalCallRegistration s_PlayOneShot("VorlaEngine.AudioSource::PlayOneShot", &AudioSource_PlayOneShot);
InternalCallRegistration s_GetLoop("VorlaEngine.AudioSource::get_loop", &AudioSource_get_loop);
InternalCallRegistration s_SetLoop("VorlaEngine.AudioSource::set_loop", &AudioSource_set_loop);
InternalCallRegistration s_SetPlayOnAwake("VorlaEngine.AudioSource::set_playOnAwake", &AudioSource_set_playOnAwake);
InternalCallRegistration s_SetSpatialBlend("VorlaEngine.AudioSource::set_spatialBlend", &AudioSource_set_spatialBlend);
InternalCallRegistration s_GetSpatialBlend("VorlaEngine.AudioSource::get_spatialBlend", &AudioSource_get_spatialBlend);
} // namespace
