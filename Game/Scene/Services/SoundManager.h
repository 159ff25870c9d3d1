#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class AudioSource;

namespace Audio
{
class AudioMixerGroup;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The game's sound effects, found by clip name in AllSounds, each at the effects volume times the
// caller's factor: one-shots at the origin, looped sources that live in the level container, and a
// fade to silence. Nearly every call goes through Instance.
class SoundManager : public VorlaEngine::MonoBehaviour
{
public:
    static SoundManager* Instance;
    // The source of the fade that started last and still runs, or null.
    static VorlaEngine::AudioSource* bIsFading;

    // The group the game's effect sources feed.
    VorlaEngine::Audio::AudioMixerGroup* AudioMixerGroup;
    // The manager's own source: the options screen's effects test.
    VorlaEngine::AudioSource* AudioSource;
    float SoundVolume;
    Managed::ArrayOf<VorlaEngine::AudioClip*>* AllSounds;
    // The source whose running fade is asked to stop.
    VorlaEngine::AudioSource* bStopFade;
    // The number of PlayOnce calls since the manager woke, known clip or not.
    int32_t OnceCount;

    static void Construct(SoundManager* self);

    void Awake();
    void Start();

    void Update() {}

    // The first clip of AllSounds named exactly `sound`, or null; an unknown name is logged once.
    static VorlaEngine::AudioClip* FindClip(Managed::String* sound);
    // The named clip once at the origin on a temporary source, at SoundVolume x volumeMod.
    static void PlayOnce(Managed::String* sound, float volumeMod);
    // Starts `source` at SoundVolume x volumeMod; nothing for a missing source.
    static void PlayExisting(VorlaEngine::AudioSource* source, float volumeMod);
    // SoundVolume x volumeMod on `source`; nothing for a missing source.
    static void SetVolume(VorlaEngine::AudioSource* source, float volumeMod);
    // A new looping source of the named clip in the level container, playing; null for an unknown name.
    static VorlaEngine::AudioSource* PlayLooped(Managed::String* sound, float volumeMod, float pitchMod);
    // PlayLooped's source, stopped, not playing on awake and fully two-dimensional.
    static VorlaEngine::AudioSource* CreateLooped(Managed::String* sound, float volumeMod, float pitchMod);
    // Lowers `source` to silence over `time` seconds of game time, then stops it.
    static void Fade(VorlaEngine::AudioSource* source, float time);
    // Ends the running fade of `source` where its volume stands; ignored while no fade runs.
    static void StopFade(VorlaEngine::AudioSource* source);

    Managed::Coroutine fade(VorlaEngine::AudioSource* source, float time);

private:
    static VorlaEngine::AudioSource* MakeLooped(Managed::String* sound, float volumeMod, float pitchMod);
};
} // namespace Game::Scene
