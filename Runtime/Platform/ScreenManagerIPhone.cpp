/*
 * Keeps one process-wide record of the surface size and orientation the shell reports, beside the
 * size and orientation scripts ask for, and derives from both the size the engine sees.
 * UpdateScreenSizeAndOrientation takes in a report: it corrects the orientation, fits the request
 * to it and then chooses width and height. The manager's methods work on the same record, so a
 * newly requested size shows in GetWidth and GetHeight only after a later report or
 * SetScreenRenderingSize. Sleep and rotation go out through hooks that may be unset.
 */
#include "Runtime/Platform/ScreenManagerIPhone.h"

#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Platform/PlayerPrefs.h"

#include <cstdint>
#include <utility>

namespace
{
ScreenStateIPhone g_ScreenStateIPhone;
bool g_ScreenMaySleep = true;
void (*g_ScreenMaySleepHook)(bool) = nullptr;
void (*g_AttemptRotationHook)() = nullptr;

bool IsPortraitKind(int32_t orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscapeKind(int32_t orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

ScreenManager* MakeScreenManagerIPhone()
{
    return new ScreenManagerIPhone();
}

int32_t ReadQualityPreference(std::string_view key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(key, defaultValue);
}

// The platform's screen manager and preference store are what the engine uses in this build.
const bool g_PlatformScreenInstalled = []
{
    // Only the factory is handed over during static initialisation; the manager itself is created
    // when the factory is called.
    SetScreenManagerFactory(&MakeScreenManagerIPhone);
    SetQualityPreferenceReader(&ReadQualityPreference);
    return true;
}();
} // namespace

ScreenStateIPhone& GetScreenStateIPhone()
{
    return g_ScreenStateIPhone;
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    // Values of 0 or less are stored as they come and count as no request for that axis.
    g_ScreenStateIPhone.requestedWidth = width;
    g_ScreenStateIPhone.requestedHeight = height;
    // Fitted at once, so the shell reads the request the right way round before the next report:
    // 1920x1080 asked for in portrait is kept as 1080x1920.
    FitRequestedSizeToOrientation(GetOrientationToApply());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    // Only two answers exist, so the number a script set is not returned: after
    // SetSleepTimeout(60) this gives 15.
    return GetScreenMaySleep() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    SetScreenMaySleep(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return g_ScreenStateIPhone.width;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return g_ScreenStateIPhone.height;
}

float ScreenManagerIPhone::GetDPI() const
{
    return VorlaDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
    // Kept a second time in the shared record because the free functions below read the request
    // there and not from the manager.
    g_ScreenStateIPhone.requestedOrientation = orientation;
    // Automatic rotation has no shape of its own, so the size is fitted to the current orientation
    // instead.
    FitRequestedSizeToOrientation(orientation == kAutoRotation ? g_ScreenStateIPhone.orientation : orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return g_ScreenStateIPhone.orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    LogToConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::AttemptRotationToDeviceOrientation()
{
    attemptRotationToDeviceOrientation();
}

void attemptRotationToDeviceOrientation()
{
    if (g_AttemptRotationHook != nullptr)
    {
        g_AttemptRotationHook();
    }
}

void SetAttemptRotationHook(void (*hook)())
{
    g_AttemptRotationHook = hook;
}

void FitRequestedSizeToOrientation(int32_t orientation)
{
    ScreenStateIPhone& state = g_ScreenStateIPhone;
    // With one axis unset there is no shape to compare, and a swap would move the request to the
    // other axis.
    if (state.requestedWidth < 1 || state.requestedHeight < 1)
    {
        return;
    }
    if ((IsPortraitKind(orientation) && state.requestedHeight < state.requestedWidth) ||
        (IsLandscapeKind(orientation) && state.requestedWidth < state.requestedHeight))
    {
        std::swap(state.requestedWidth, state.requestedHeight);
    }
}

int32_t UpdateScreenSizeAndOrientation(int32_t width, int32_t height, int32_t orientation)
{
    ScreenStateIPhone& state = g_ScreenStateIPhone;
    state.systemWidth = width;
    state.systemHeight = height;
    state.orientation = orientation;
    if (orientation == kOrientationUnknown)
    {
        // The visible size and the requests keep their earlier values; only the surface size and
        // the orientation were stored.
        return 0;
    }
    // Correct the reported orientation to the surface's shape (sizes compared as unsigned).
    const uint32_t w = uint32_t(width);
    const uint32_t h = uint32_t(height);
    if (IsPortraitKind(orientation) && h < w)
    {
        // A portrait report with a 1920x1080 surface becomes landscape left. A square surface is
        // left uncorrected.
        state.orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    }
    else if (IsLandscapeKind(orientation) && w < h)
    {
        state.orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    }
    FitRequestedSizeToOrientation(state.orientation);
    if (state.requestedOrientation != kAutoRotation)
    {
        // A fixed request follows the orientation the surface took, so GetOrientationToApply
        // agrees with it. Automatic rotation must stay as it is, or the first report would end it.
        state.requestedOrientation = state.orientation;
    }
    // Must follow the fit above, which may swap the two requests. Each axis falls back to the
    // surface size on its own.
    state.width = state.requestedWidth > 0 ? state.requestedWidth : state.systemWidth;
    state.height = state.requestedHeight > 0 ? state.requestedHeight : state.systemHeight;
    return state.orientation;
}

void SetScreenRenderingSize(int32_t width, int32_t height)
{
    // Replaces the visible size only; the next report with a known orientation derives it again
    // from the request and the surface.
    g_ScreenStateIPhone.width = width;
    g_ScreenStateIPhone.height = height;
    SetRenderManagerWindowRect(0, 0, width, height);
}

bool IsAutoRotationRequested()
{
    return g_ScreenStateIPhone.requestedOrientation == kAutoRotation;
}

int32_t GetOrientationToApply()
{
    const ScreenStateIPhone& state = g_ScreenStateIPhone;
    return state.requestedOrientation == kAutoRotation ? state.orientation : state.requestedOrientation;
}

bool GetScreenMaySleep()
{
    return g_ScreenMaySleep;
}

void SetScreenMaySleep(bool maySleep)
{
    g_ScreenMaySleep = maySleep;
    if (g_ScreenMaySleepHook != nullptr)
    {
        g_ScreenMaySleepHook(maySleep);
    }
}

void SetScreenMaySleepHook(void (*hook)(bool maySleep))
{
    g_ScreenMaySleepHook = hook;
    if (hook != nullptr)
    {
        // A new hook is told the current setting at once, so a change made before it was installed
        // is not lost.
        hook(g_ScreenMaySleep);
    }
}
