#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine::Audio
{
class AudioMixerGroup;
}

namespace Game::Scene
{
// The scene's player of the voices, as far as level objects need it: the mixer group their sources
// feed, and its volume.
class VoiceManager : public VorlaEngine::MonoBehaviour
{
public:
    static VoiceManager* Instance;

    VorlaEngine::Audio::AudioMixerGroup* AudioMixerGroup;
    float VoiceVolume;

    static void Construct(VoiceManager* self);

    void Awake();
};
} // namespace Game::Scene
