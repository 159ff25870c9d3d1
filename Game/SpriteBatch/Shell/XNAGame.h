#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class AudioSource;
}

namespace Game
{
// The behaviour that brings the game up: it fixes the frame rate, adds the shell and the game's
// input manager to its own object, and runs the coroutine helpers other code starts through it.
class XNAGame : public VorlaEngine::MonoBehaviour
{
public:
    // The user-defaults key of the mobile switch; absent means mobile, as the player stands in for
    // the phone.
    static constexpr const char* kIsMobileKey = "VorlaGame.IsMobile";
    static constexpr int32_t kTargetFrameRate = 60;

    // Set by Start; the static helpers run their coroutines on it.
    static XNAGame* Instance;

    static bool get_IsMobile();

    // The screenshot coroutine's target width, kept between frames.
    int32_t width;

    static void Construct(XNAGame* self) { self->width = 0; }

    void Start();

    // Stops the source a second from now, leaving its volume alone.
    static void QuietlyStopSong(VorlaEngine::AudioSource* source);

    static void ResetStatics() { Instance = nullptr; }

    static Managed::Coroutine StopSongAfterDelay(VorlaEngine::AudioSource* source);
};
} // namespace Game
