#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;

namespace Audio
{
class AudioMixerGroup;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The game's sounds, as far as loading needs them: the global effect volume and a looped sound, each
// on a source of its own under the manager's object, named after the sound. The clips come with the
// sound bank; until then the sources play nothing.
class SoundManager : public VorlaEngine::MonoBehaviour
{
public:
    static SoundManager* Instance;

    float SoundVolume;
    // The group the game's effect sources feed.
    VorlaEngine::Audio::AudioMixerGroup* AudioMixerGroup;

    static void Construct(SoundManager* self);

    void Awake();
    // A looping source of the named sound under the manager, at volume SoundVolume x volumeMod and
    // pitch pitchMod, not yet playing; null for a null name.
    VorlaEngine::AudioSource* CreateLooped(Managed::String* sound, float volumeMod, float pitchMod);
    // CreateLooped, started.
    VorlaEngine::AudioSource* PlayLooped(Managed::String* sound, float volumeMod, float pitchMod);
    // SoundVolume x volumeMod on `source`; nothing for a missing source.
    static void SetVolume(VorlaEngine::AudioSource* source, float volumeMod);
    // Lowers `source` to silence over `seconds` of game time, then pauses it.
    static void Fade(VorlaEngine::AudioSource* source, float seconds);
    // Ends a running fade of `source` where its volume stands.
    static void StopFade(VorlaEngine::AudioSource* source);
    void Update();
    // Plays `source` from its start at SoundVolume x volumeMod; nothing for a missing source.
    static void PlayExisting(VorlaEngine::AudioSource* source, float volumeMod);
    // A one-shot of the named sound on the manager's source of that name, made on first use.
    void PlayOnce(Managed::String* sound, float volumeMod);
    // The number of PlayOnce calls since the manager woke, for tests of sounds without clips.
    int32_t OnceCount;
    // The sources being faded, each with its loss of volume per second.
    Managed::List<VorlaEngine::AudioSource*>* Fading;
    Managed::List<float>* FadeRates;
};
} // namespace Game::Scene
