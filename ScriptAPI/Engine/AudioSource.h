#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

// VorlaEngine.AudioSource: plays clips at its game object's position, as far as game scripts use it.
namespace VorlaEngine
{
class AudioClip;
struct Vector3;

namespace Audio
{
class AudioMixerGroup;
} // namespace Audio

class AudioSource : public Behaviour
{
public:
    // Internal calls.
    float get_volume();
    // Clamped to 0..1.
    void set_volume(float value);
    // Infinite and NaN values are refused with a warning.
    void set_pitch(float value);
    // Seconds into the clip.
    float get_time();
    AudioClip* get_clip();
    // A null or destroyed clip leaves the source without one.
    void set_clip(AudioClip* value);
    // Null when the source plays straight to the listener.
    Audio::AudioMixerGroup* get_outputAudioMixerGroup();
    void set_outputAudioMixerGroup(Audio::AudioMixerGroup* value);
    // `delay` counts samples at 44100 Hz; a non-zero one is deprecated and warned about.
    void Play(uint64_t delay);

    void Play() { Play(0); }

    // Seconds; a negative delay starts at once.
    void PlayDelayed(float delay);
    // Stops the one-shots too.
    void Stop();

    void Pause() { INTERNAL_CALL_Pause(this); }

    bool get_isPlaying();
    // A null or destroyed clip does nothing.
    void PlayOneShot(AudioClip* clip, float volumeScale);

    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }

    bool get_loop();
    void set_loop(bool value);
    void set_playOnAwake(bool value);
    // 0 plays the source flat (2D), 1 fully placed in space (3D).
    float get_spatialBlend();
    void set_spatialBlend(float value);

    // Plays `clip` on a new game object at `position` and destroys the object once the clip has
    // played (its length times the time scale). A null clip raises System.NullReferenceException
    // before anything is made.
    static void PlayClipAtPoint(AudioClip* clip, Vector3 position, float volume);
    static void PlayClipAtPoint(AudioClip* clip, Vector3 position);

    static void INTERNAL_CALL_Pause(AudioSource* self);
};
} // namespace VorlaEngine
