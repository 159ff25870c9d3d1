#pragma once

#include "Runtime/Platform/PlatformEventSink.h"
#include "Runtime/Player/DisplaySurfaceRecord.h"

#include <cstddef>
#include <functional>

class RenderPluginDelegate;

// The shell-wide flags that the delegate, its frame pump and the views share. Main thread.
struct ShellFlags
{
    // Set once by showGameUI; the life-cycle handlers treat the engine as started from then on.
    bool gameUIShown = false;
    // While set, the delegate's present callback does nothing (surface rebuilds, showGameUI's frame).
    bool presentSuppressed = false;
    // Set when graphics are initialised; the main display's surface is only rebuilt from then on.
    bool graphicsInitialized = false;
};

ShellFlags& GetShellFlags();

// The engine and display-manager steps the views and view handling call, so that the shell's
// objects run over the real engine in the player and over recorders in tests. An unset step does
// nothing (queries answer 0, false or null).
struct ShellViewEngine
{
    // The screen manager (the engine-side shell interface).
    std::function<int(unsigned width, unsigned height, int orientation)> surfaceSizeChanged;
    std::function<void(int* width, int* height)> requestedResolution;
    std::function<bool()> isAutorotating;
    std::function<int()> requestedOrientation;
    std::function<bool(int orientation)> isOrientationEnabled;
    std::function<void(PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count)> touchesChanged;
    // Settings.
    std::function<int()> desiredSampleCount; // 0 to 4
    std::function<bool()> usesLinearColorSpace;
    std::function<bool()> disableDepthAndStencil;
    std::function<bool()> useOSAutorotation;
    std::function<bool()> multisampleAvailable;
    // The main display (the display manager's).
    std::function<const VorlaDisplaySurfaceBase*()> mainDisplaySurface;
    std::function<void(const RenderingSurfaceParams& params)> recreateMainSurface;
    // The main display's target pair becomes the back buffer and the screen takes the target size.
    std::function<void(int width, int height)> setMainSurface;
    std::function<void()> finishRendering;
    // Engine frames.
    std::function<bool()> isPaused;
    std::function<void()> runFrame;
    // The on-screen keyboard around an orientation change, and its making while the launch finishes
    // (when the application delegate's engine table has no step of its own).
    std::function<void()> startReorientation;
    std::function<void()> finishReorientation;
    std::function<void()> initKeyboard;
};

ShellViewEngine& GetShellViewEngine();

// A shell step table's query: its answer, or the type's zero value while the step is unset.
template <class Query>
auto ShellAsk(const Query& query) -> decltype(query())
{
    return query ? query() : decltype(query())();
}

// Runs a shell step table's step; an unset step does nothing.
inline void ShellRun(const std::function<void()>& step)
{
    if (step)
    {
        step();
    }
}

// The application controller's render plug-in delegate (none is attached on this platform); borrowed.
RenderPluginDelegate* GetShellRenderDelegate();
void SetShellRenderDelegate(RenderPluginDelegate* delegate);
