#pragma once

#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitInput.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GLESPlatform;

// The windowed backend over SDL2: one window that is the main screen, its OpenGL ES 3 context on an
// EGL surface, a 60 Hz monotonic timer as display link, window events as life-cycle calls, and the
// mouse and fingers as touches. Only this backend's source includes SDL.
namespace VorlaKit
{
enum class WindowEventKind
{
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    Closed,
};

enum class LifeCycleStep
{
    BecomeActive,
    ResignActive,
    EnterBackground,
    EnterForeground,
    Terminate,
};

// Focus becomes active and resign active; minimising resigns then backgrounds, restoring comes to
// the foreground then becomes active; closing terminates.
std::vector<LifeCycleStep> LifeCycleStepsForWindowEvent(WindowEventKind kind);
void ApplyLifeCycleStep(Application& application, LifeCycleStep step);

// 60 vertical blanks a second on the monotonic clock; a late blank starts the next period from now.
class VerticalBlankTimer
{
public:
    using Clock = std::chrono::steady_clock;

    // The time to wait for before the next blank.
    Clock::time_point NextBlank(Clock::time_point now);

private:
    Clock::time_point m_Next{};
    bool m_Started = false;
};

// The engine's key code of an SDL key code (0 for keys the engine has none for), and the text
// character of an engine key (0 for keys without one).
int32_t KeyCodeForSdlKey(int32_t sdlKey);
uint32_t KeyCharacter(int32_t key);

// Delivers SDL's queued events to the application through its backend's pointer router; a window
// size change updates `windowSize`. The window's pump and the window-less one share it.
void PumpSdlEvents(Application& application, Size& windowSize);

// SDL's events over its video alone, with no window or GL context: the windowed backend's event
// code, which tests run under SDL's dummy video driver with pushed events.
class SdlEventPump
{
public:
    // Null, with the reason in `error`, when SDL or its video cannot be had.
    static std::unique_ptr<SdlEventPump> Create(std::string& error);
    ~SdlEventPump();
    SdlEventPump(const SdlEventPump&) = delete;
    SdlEventPump& operator=(const SdlEventPump&) = delete;

    void Pump(Application& application) { PumpSdlEvents(application, m_Size); }

    // `sdlEvent` points at an SDL_Event; false when SDL refused it.
    bool Push(const void* sdlEvent);

    void SetWindowSize(Size size) { m_Size = size; }

private:
    struct Impl;
    explicit SdlEventPump(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_Impl;
    Size m_Size{640, 480};
};

class WindowedBackend final : public ApplicationBackend
{
public:
    // Null, with the reason in `error`, when SDL's video or the window or its GL context cannot be had.
    // Full screen, the screen size is what the display gave the window, which may differ from `size`.
    static std::unique_ptr<WindowedBackend> Create(Size size, const char* title, std::string& error,
                                                   bool fullScreen = false);
    ~WindowedBackend() override;
    WindowedBackend(const WindowedBackend&) = delete;
    WindowedBackend& operator=(const WindowedBackend&) = delete;

    const char* GetName() const override { return "windowed"; }

    Size GetScreenSize() const override { return m_Size; }

    bool PumpEvents(Application& application) override;
    void SetScreenSaverEnabled(bool enabled) override;

    // The engine's Cursor.visible and cursor lock; a locked cursor moves the mouse relatively.
    void SetCursor(bool visible, bool locked);

    // The window's GL context, for the OpenGL ES device.
    GLESPlatform& GetGLESPlatform();
    // The EGL display, window surface and context the window's GL context is made of (for the GL
    // context kit's registry of contexts).
    void GetEGLObjects(void*& display, void*& surface, void*& context) const;

private:
    struct Impl;
    explicit WindowedBackend(std::unique_ptr<Impl> impl, Size size);

    std::unique_ptr<Impl> m_Impl;
    Size m_Size;
    VerticalBlankTimer m_Timer;
    bool m_CursorApplied = false;
    bool m_CursorVisible = true;
    bool m_CursorLocked = false;
};
} // namespace VorlaKit
