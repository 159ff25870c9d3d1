#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <string>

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
    // A custom level's screenshot is the custom folder joined with this prefix, the level's name and
    // the extension.
    static constexpr const char* kScreenshotSeparator = "_";
    static constexpr const char* kScreenshotExtension = ".jpg";
    static constexpr int32_t kScreenshotHeight = 512;
    static constexpr int32_t kScreenshotQuality = 75;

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

    // Starts the screenshot of the custom level `name` on Instance; without an Instance it reports
    // and takes none.
    static void CustomLevelScreenshot(Managed::String* name);

    // The screenshot coroutine: captures the first drawn frame of the level in test once no
    // transition runs, and writes it (scaled to 512 rows) only once the player is back in the editor.
    static VorlaEngine::Enumerator customLevelScreenshot(Managed::String* name);

    // The width of a screenshot of a screen of that size: (int)(width / height x 512) in single
    // precision.
    static int32_t ScreenshotWidth(int32_t screenWidth, int32_t screenHeight);

    // The screenshot file of a level under the custom folder; false, with `path` untouched, for a name
    // the level-name rule refuses or a path that would leave the folder.
    static bool ScreenshotPath(const std::string& customFolder, Managed::String* name, std::string& path);
};
} // namespace Game
