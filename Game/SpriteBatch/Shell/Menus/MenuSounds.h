#pragma once

namespace VorlaEngine
{
class AudioClip;
}

namespace Game
{
// Where the menu widgets send their sounds: the game's audio manager, or a sink a test installs.
struct MenuSounds
{
    using Sink = void (*)(VorlaEngine::AudioClip* clip, float volume);

    // Null restores the audio manager.
    static void SetSink(Sink sink);
    // Nothing without an audio manager (or sink); a volume of 1 plays at the manager's default level.
    static void Play(VorlaEngine::AudioClip* clip, float volume = 1.0f);
};
} // namespace Game
