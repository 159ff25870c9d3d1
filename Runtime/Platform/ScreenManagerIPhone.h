#pragma once

#include "Runtime/Camera/Screen/ScreenManager.h"

#include <cstdint>

// The screen state of this platform, kept for the whole process (it outlives the manager object).
// The shell's rendering view reports the surface size and orientation; scripts' requests are kept
// beside them.
struct ScreenStateIPhone
{
    int32_t systemWidth = 0; // the surface size last reported by the view
    int32_t systemHeight = 0;
    int32_t width = 0; // what the engine and scripts see
    int32_t height = 0;
    int32_t requestedWidth = -1; // 0 or less: no request
    int32_t requestedHeight = -1;
    int32_t orientation = 0;
    int32_t requestedOrientation = 0;
};

ScreenStateIPhone& GetScreenStateIPhone();

// The platform's screen manager: size and orientation come from the shell, requests are kept and
// fitted to the orientation.
class ScreenManagerIPhone final : public ScreenManager
{
public:
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() const override;
    // 15 while the screen may sleep, -1 while it is kept awake.
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // The shell owns the orientation: logs and changes nothing.
    void SetScreenOrientation(int32_t orientation) override;

protected:
    void AttemptRotationToDeviceOrientation() override;
};

// Swaps the requested size so that it is taller than wide in portrait, wider than tall in landscape.
void FitRequestedSizeToOrientation(int32_t orientation);
// From the view at each surface size change; answers the orientation stored (0 when given 0).
int32_t UpdateScreenSizeAndOrientation(int32_t width, int32_t height, int32_t orientation);
// After the view recreated its surface.
void SetScreenRenderingSize(int32_t width, int32_t height);
bool IsAutoRotationRequested();
int32_t GetOrientationToApply();

// The platform's request that the view controller rotate to the device's orientation, through the
// shell's hook (nothing is rotated while none is installed).
void attemptRotationToDeviceOrientation();
void SetAttemptRotationHook(void (*hook)());

// The platform's switch that lets the screen dim and sleep; the shell's hook turns the window
// system's screen saver on and off with it.
bool GetScreenMaySleep();
void SetScreenMaySleep(bool maySleep);
void SetScreenMaySleepHook(void (*hook)(bool maySleep));
