#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class AudioSource;
class Canvas;

namespace Audio
{
class AudioMixerGroup;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The music on one source: each frame the kind the screen wants (0 menu, 1 level playlist, 2 the
// playlist damped under a level menu, 3 boss, 4 credits, 5 silence in the editor); a change fades the
// old track out, starts the new one and ramps the volume by where the player came from. Other audio
// on the device stops the game's music until it ends.
class MusicManager : public VorlaEngine::MonoBehaviour
{
public:
    static MusicManager* Instance;

    VorlaEngine::Audio::AudioMixerGroup* AudioMixerGroup;
    VorlaEngine::AudioClip* MenuMusic;
    VorlaEngine::AudioClip* BossMusic;
    VorlaEngine::AudioClip* CreditsMusic;
    Managed::ArrayOf<VorlaEngine::AudioClip*>* LevelMusic;
    Managed::ArrayOf<VorlaEngine::Canvas*>* LevelMenuCanvases;
    VorlaEngine::AudioSource* AudioSource;
    float Damping;
    float FadeTime;
    // Applied to the mixer by the options screen; not read here.
    float MusicVolume;
    bool PlayingLevelMusic;
    bool bCanChangeTrack;
    int32_t iTrackIndex;
    int32_t iMusicType;
    int32_t iOldMusicType;
    bool bFading;

    static void Construct(MusicManager* self);

    void Awake();
    void Start();
    void Update();

    void Play(VorlaEngine::AudioClip* clip, bool loop);
    void Play(VorlaEngine::AudioClip* clip, bool loop, float fadeTime);
    void ChangeVolume(float finalVolume, float adjustTime);

    void VolumeHasBeenAdjusted() {}

    // LevelMenuIsActive: some canvas of LevelMenuCanvases is enabled.
    bool get_LevelMenuIsActive();
    bool IsPlayingLevelMusic();
    // The platform's other-audio query.
    static bool IsMusicPlaying();
    // The same query on the phone player, false elsewhere.
    static bool IsDeviceMediaPlaying();

    Managed::Coroutine play(VorlaEngine::AudioClip* clip, bool loop, float fadeTime);
    Managed::Coroutine changeVolume(float finalVolume, float adjustTime);

    // The wanted kind this frame, by the Part's order of tests.
    int32_t WantedKind();
};
} // namespace Game::Scene
