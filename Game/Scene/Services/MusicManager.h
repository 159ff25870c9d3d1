#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine::Audio
{
class AudioMixerGroup;
}

namespace Game::Scene
{
// The scene's player of the music, as far as level objects need it: the mixer group their sources
// feed, and its volume.
class MusicManager : public VorlaEngine::MonoBehaviour
{
public:
    static MusicManager* Instance;

    VorlaEngine::Audio::AudioMixerGroup* AudioMixerGroup;
    float MusicVolume;

    static void Construct(MusicManager* self);

    void Awake();
};
} // namespace Game::Scene
