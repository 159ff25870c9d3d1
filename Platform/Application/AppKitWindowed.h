#pragma once

#include "Platform/Application/AppKitApplication.h"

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

// The set of touches on the window: the mouse (while a button is held) is touch 0, finger n of a
// touch device is touch n + 1. Each change answers the whole set, the changed touch with its phase
// and the others stationary; an ended touch leaves the set afterwards.
class TouchTracker
{
public:
    // False when the change does not apply (a move or end of a touch that is not down).
    bool Down(int64_t id, double x, double y, double time, TouchEvent& event);
    bool Move(int64_t id, double x, double y, double time, TouchEvent& event);
    bool Up(int64_t id, double x, double y, double time, TouchEvent& event);

    size_t GetActiveCount() const { return m_Active.size(); }

private:
    bool Change(int64_t id, double x, double y, double time, int32_t phase, TouchEvent& event);

    std::vector<Touch> m_Active;
};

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

class WindowedBackend final : public ApplicationBackend
{
public:
    // Null, with the reason in `error`, when SDL's video or the window or its GL context cannot be had.
    static std::unique_ptr<WindowedBackend> Create(Size size, const char* title, std::string& error);
    ~WindowedBackend() override;
    WindowedBackend(const WindowedBackend&) = delete;
    WindowedBackend& operator=(const WindowedBackend&) = delete;

    const char* GetName() const override { return "windowed"; }

    Size GetScreenSize() const override { return m_Size; }

    bool PumpEvents(Application& application) override;
    void SetScreenSaverEnabled(bool enabled) override;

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
    TouchTracker m_Touches;
    VerticalBlankTimer m_Timer;
};
} // namespace VorlaKit
