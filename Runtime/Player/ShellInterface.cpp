/*
 * Starts, steps and stops the player for the application shell, and relays events, input and
 * settings between the two. Start-up is split into entries for the engine without graphics, the
 * graphics device and the first scene, after which the shell runs frames one by one. Start-up
 * failures and script quits both end through one replaceable exit hook. Platform events are only
 * flagged here for a frame to pick up, while movie calls go back to callbacks the shell
 * registered.
 */
#include "Runtime/Player/ShellInterface.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void ExitWithStdlib(int status)
{
    std::exit(status);
}

// Never null, because the setter puts the default back when given null; ExitProcess relies on this
// and calls it unchecked.
ProcessExitHook g_ExitHook = &ExitWithStdlib;
VorlaPlayMovieCallback g_PlayMovie = nullptr;
VorlaMovieCallback g_WillResign = nullptr;

void FailStartup(const char* text)
{
    std::printf("   %s\n", text);
    // std::exit would flush stdout itself, but an installed hook need not, so the text is pushed
    // out first.
    std::fflush(stdout);
    ExitProcess(1);
}

void SendPause(bool paused)
{
    MessageData data;
    data.SetInt(paused ? 1 : 0, kMessageParamBool);
    SendMessageToAllActiveGameObjects(kApplicationPause, data);
}
} // namespace

void SetProcessExitHook(ProcessExitHook hook)
{
    g_ExitHook = hook != nullptr ? hook : &ExitWithStdlib;
}

void ExitProcess(int status)
{
    g_ExitHook(status);
}

void VorlaStartEngineNoGraphics(const char* bundlePath)
{
    const EngineString dataFolder = JoinPaths(bundlePath, "Data");
    // The managed folder lies inside the data folder: a bundle at /App gives /App/Data and
    // /App/Data/Managed.
    const EngineString managedFolder = JoinPaths(dataFolder.c_str(), "Managed");
    if (!CreateScriptingRootDomain(managedFolder.c_str(), dataFolder.c_str(), 0, nullptr))
    {
        FailStartup("Zintra intialization failed");
        // An installed exit hook may return, so start-up has to stop here rather than go on
        // without a scripting domain.
        return;
    }
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), bundlePath))
    {
        FailStartup("engine intialization failed");
        return;
    }
    if (void (*orient)() = GetPlayerEngineServices().applyStartupOrientation)
    {
        orient();
    }
}

void VorlaStartEngineGraphics()
{
    if (!InitializeGfxDevice())
    {
        FailStartup("gfx device intialization failed");
        return;
    }
    if (!PlayerInitEngineGraphics())
    {
        FailStartup("gfx intialization failed");
        return;
    }
}

void VorlaLoadFirstScene()
{
    LoadFirstSceneEntry();
}

void VorlaRunFrame()
{
    PlayerLoop();
    InputManager* input = GetInputManager();
    if (input != nullptr && input->ShouldQuit())
    {
        // The quit step and the clean-up must both come before the exit hook, which normally does
        // not return.
        PlayerQuit(true);
        RuntimeCleanup();
        ExitProcess(0);
    }
}

void VorlaShutdown()
{
    PlayerQuit(true);
    RuntimeCleanup();
}

void VorlaSetFocus(bool focus)
{
    SetPlayerFocus(focus);
}

void VorlaSetPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    // Preferences are saved on resuming as well as on pausing, since this step does not look at
    // the flag.
    if (void (*save)() = GetPlayerEngineServices().savePlayerPreferences)
    {
        save();
    }
}

bool VorlaIsPaused()
{
    return GetPlayerPause() == kPlayerPaused;
}

// Only sends the message to the game objects; the player's pause state is changed separately, by
// VorlaSetPaused.
void VorlaNotifyPausing()
{
    SendPause(true);
}

void VorlaNotifyResuming()
{
    SendPause(false);
}

void VorlaRegisterMovieCallbacks(VorlaPlayMovieCallback playMovie, VorlaMovieCallback willResign)
{
    // Both callbacks are replaced together, and a null one turns its call into nothing.
    g_PlayMovie = playMovie;
    g_WillResign = willResign;
}

void VorlaPlayFullScreenMovie(const char* path, float red, float green, float blue, float alpha, unsigned controlMode,
                              unsigned scalingMode)
{
    if (g_PlayMovie != nullptr)
    {
        g_PlayMovie(path != nullptr ? path : "", red, green, blue, alpha, controlMode, scalingMode);
    }
}

void VorlaRunWillResignCallback()
{
    if (g_WillResign != nullptr)
    {
        g_WillResign();
    }
}

void VorlaADBannerClicked()
{
    // This is a flag, not a counter: several clicks before it is consumed count as one.
    GetPendingPlatformEvents().bannerClicked = true;
}

void VorlaADBannerLoaded()
{
    GetPendingPlatformEvents().bannerLoaded = true;
}

void VorlaADInterstitialLoaded()
{
    GetPendingPlatformEvents().interstitialLoaded = true;
}

void VorlaMarkDisplayListChanged()
{
    GetPendingPlatformEvents().displayListChanged = true;
}

void VorlaMarkRequestAnswered()
{
    GetPendingPlatformEvents().requestAnswered = true;
}

int VorlaTargetFrameRate()
{
    const int rate = GetApplicationTargetFrameRate();
    if (rate <= 0)
    {
        return 30;
    }
    // For example, -1 gives 30, 45 stays 45 and 120 gives 60.
    return rate > 60 ? 60 : rate;
}

void VorlaSetJoystickAxis(int joystick, int axis, float value)
{
    // Input that arrives while no input manager exists is dropped, not kept for later.
    if (InputManager* input = GetInputManager())
    {
        input->SetJoystickPosition(joystick, axis, value);
    }
}

void VorlaSetJoystickButton(int keyCode, bool down)
{
    if (InputManager* input = GetInputManager())
    {
        input->SetKeyState(keyCode, down);
    }
}

int VorlaKeyCodeForName(const char* name)
{
    return name != nullptr ? StringToKey(name) : 0;
}

void VorlaSetLogCallback(bool (*callback)(int level, const char* format, va_list args))
{
    SetConsoleHook(callback);
}

bool VorlaIsRenderingAPIAllowed(int api)
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Missing settings count as automatic. With a setting of 3, interfaces 2 and 3 are allowed and
    // 4 is not.
    const int32_t target = settings != nullptr ? settings->targetIOSGraphics : -1;
    return target == -1 || target >= api;
}
