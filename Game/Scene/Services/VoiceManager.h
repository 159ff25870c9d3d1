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

namespace UI
{
class Toggle;
}
} // namespace VorlaEngine

namespace Game
{
enum class VocalsType : int32_t;
}

namespace Game::Scene
{
// The critters' voices: clips by situation, a random one played on a critter's source, overlapping
// it, or at the camera, at the voice volume; the swearing lines join two situations when the options
// allow them, and while a level is played a random living critter says an idle line every 8 to 14
// seconds of unpaused time.
class VoiceManager : public VorlaEngine::MonoBehaviour
{
public:
    using Clips = Managed::ArrayOf<VorlaEngine::AudioClip*>;

    static VoiceManager* Instance;

    VorlaEngine::Audio::AudioMixerGroup* AudioMixerGroup;
    // The manager's own source: the options screen's voice test.
    VorlaEngine::AudioSource* AudioSource;
    float VoiceVolume;
    Clips* AboutToDie;
    Clips* AboutToDieR;
    Managed::List<VorlaEngine::AudioClip*>* AboutToDieAll;
    Clips* AboutToDieA;
    Clips* Grabbed;
    Clips* IdleHappy;
    Clips* IdleMorbid;
    Clips* Impact;
    Clips* Falling;
    Clips* OnFire;
    Clips* UngrabbedSexy;
    Clips* UngrabbedSad;
    Clips* UngrabbedSadR;
    Managed::List<VorlaEngine::AudioClip*>* UngrabbedSadAll;
    Clips* UngrabbedSadA;
    bool bScheduledChatter;
    // The level's critters that may chatter, and every critter found in it (critters are reached
    // through the front end's links, so they are held as behaviours).
    Managed::List<VorlaEngine::MonoBehaviour*>* Critters;
    Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* critArray;
    // The number of Play calls and the last situation asked, for tests of voices without clips.
    int32_t CryCount;
    Game::VocalsType LastCry;

    static void Construct(VoiceManager* self);

    void Awake();
    void Start();
    void Update();

    // Rebuilds the active about-to-die and let-go lines: the clean ones, then the swearing ones when
    // the switch is on.
    void UpdateSwearingSettings(VorlaEngine::UI::Toggle* toggle);
    Managed::Coroutine updateSwearing();
    Managed::Coroutine scheduleChatter();

    // A random clip of the situation's lines; null when it has none.
    static VorlaEngine::AudioClip* ChooseClip(Game::VocalsType type);
    // A line of `type`: at the camera when `isOneShot`, else on `source`, cutting off what it plays
    // when `canBeCutOff`, over it otherwise. Nothing plays without a clip, or without a source when
    // not a one-shot.
    static void Play(Game::VocalsType type, VorlaEngine::AudioSource* source, bool canBeCutOff, bool isOneShot,
                     float volumeMod);
};
} // namespace Game::Scene
