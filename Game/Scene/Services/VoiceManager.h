#pragma once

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

namespace Game
{
enum class VocalsType : int32_t;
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
    // A cry of `type` on `source` (or on the manager's own source when null): an uninterruptible cry
    // still playing keeps the source; a one-shot layers over it. The clips come with the voice bank,
    // so the count of cries and the last type are what can be seen until then.
    static void Play(Game::VocalsType type, VorlaEngine::AudioSource* source, bool canInterrupt, bool oneShot,
                     float volumeMod);

    int32_t CryCount;
    Game::VocalsType LastCry;
};
} // namespace Game::Scene
