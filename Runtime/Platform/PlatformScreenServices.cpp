/*
 * Connects the player's loop and engine service tables to the screen manager, quality settings and
 * skinning through small adapter functions. Installing only fills in pointers; the adapters that
 * need the screen manager fetch it again at each call. That matters because creating and
 * destroying the manager are themselves entries of these tables, so a call may come while there is
 * none.
 */
#include "Runtime/Platform/PlatformScreenServices.h"

#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/HardwareStats.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"

namespace
{
bool ApplyPendingScreenResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a manager nothing was applied, so the answer is false.
    return screen != nullptr && screen->ApplyRequestedResolution();
}

void GetScreenSizeForInput(int& width, int& height)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Both outputs are written in either case; without a manager the size is 0 by 0, which callers
    // must not divide by.
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

void SetMouseInsideScreen(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetCursorInsideWindow(inside);
    }
}

int ScreenRefreshRate()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // 0 stands for no known rate when there is no manager.
    return screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
}

int QualityVSyncCount()
{
    return GetQualityVSyncCount();
}

void ReleaseCursorLock()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // Focus loss and pause: not focused, and the lock goes with it.
        screen->SetIsFocused(false);
    }
}

// Passing false here has the same effect as ReleaseCursorLock.
void SetScreenFocus(bool focused)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetIsFocused(focused);
    }
}

// Once the player settings are loaded: the enabled orientations and the default orientation.
void ApplyStartupOrientation()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->ApplyStartupOrientationFromPlayerSettings();
    }
}

// The frame's skinning pass: every visible skinned mesh renderer deformed into its vertex buffer.
void UpdateSkinnedMeshes()
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
}

// Shows the cursor and also marks it as outside the window, undoing what
// SetMouseInsideScreen(true) set.
void ShowCursor()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
    }
}
} // namespace

// Each entry is simply overwritten, so a service installed earlier in one of these slots is
// replaced.
void InstallPlatformScreenServices()
{
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.applyPendingResolution = &ApplyPendingScreenResolution;
    loop.getScreenSize = &GetScreenSizeForInput;
    loop.setMouseInsideScreen = &SetMouseInsideScreen;
    loop.vSyncCount = &QualityVSyncCount;
    loop.screenRefreshRate = &ScreenRefreshRate;
    loop.updateSkinnedMeshes = &UpdateSkinnedMeshes;
    PlayerEngineServices& engine = GetPlayerEngineServices();
    engine.createScreenManager = &InitializeScreenManager;
    engine.destroyScreenManager = &CleanupScreenManager;
    engine.releaseCursorLock = &ReleaseCursorLock;
    engine.showCursor = &ShowCursor;
    engine.setScreenFocus = &SetScreenFocus;
    engine.applyStartupOrientation = &ApplyStartupOrientation;
    InstallHardwareStatsReport();
}

void ReportSurfaceSizeToScreen(int width, int height)
{
    // The orientation is only a starting value. Both calls must get the same width and height, so
    // that the screen and its rendering size describe one surface.
    UpdateScreenSizeAndOrientation(width, height, kPortrait);
    SetScreenRenderingSize(width, height);
}
