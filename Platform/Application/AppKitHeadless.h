#pragma once

#include "Platform/Application/AppKitApplication.h"

#include <cstdint>
#include <string>
#include <vector>

// The headless backend: a configured screen size, virtual vertical blanks with no sleeping, and a
// script of events played at given blanks (for the tests; the player runs it with an empty script).
namespace VorlaKit
{
struct ScriptedEvent
{
    enum class Kind
    {
        Touches,
        MouseButton,
        MouseMove,
        Finger,
        Key,
        Wheel,
        Text,
        EditingText,
        Resize,
        Rotate,
        ResignActive,
        BecomeActive,
        EnterBackground,
        EnterForeground,
        ScreenConnect,
        ScreenDisconnect,
        Terminate,
    };

    int64_t atBlank = 0; // delivered before this vertical blank (0: the first)
    Kind kind = Kind::Touches;
    TouchEvent touches;       // Touches: every touch, changed ones with their phase
    int32_t changedPhase = 0; // Touches
    Size size;                // Resize, ScreenConnect
    int orientation = 0;      // Rotate
    size_t screenIndex = 0;   // ScreenDisconnect
    // The pointer's events go through the backend's pointer router, as the window's do.
    Point point;            // MouseButton, MouseMove, Finger: window points
    int32_t button = 0;     // MouseButton: 0 left, 1 right, 2 middle
    bool down = false;      // MouseButton, Key
    int32_t clicks = 1;     // MouseButton
    int64_t device = 0;     // Finger
    int64_t finger = 0;     // Finger; its phase is changedPhase
    int32_t keyCode = 0;    // Key: the engine's key code
    uint32_t character = 0; // Key
    Point wheel;            // Wheel: steps right and up
    std::string text;       // Text, EditingText: UTF-8 bytes as typed
};

class HeadlessBackend final : public ApplicationBackend
{
public:
    explicit HeadlessBackend(Size screenSize = {640, 480})
        : m_ScreenSize(screenSize)
    {
    }

    const char* GetName() const override { return "headless"; }

    Size GetScreenSize() const override { return m_ScreenSize; }

    // Plays the events due at the coming blank; never sleeps. False once `blankLimit` blanks ran
    // (a negative limit: no end but the application's own).
    bool PumpEvents(Application& application) override;

    void SetScreenSaverEnabled(bool enabled) override { m_ScreenSaverEnabled = enabled; }

    bool IsScreenSaverEnabled() const { return m_ScreenSaverEnabled; }

    void AddEvent(ScriptedEvent event) { m_Script.push_back(std::move(event)); }

    void SetBlankLimit(int64_t limit) { m_BlankLimit = limit; }

private:
    Size m_ScreenSize;
    std::vector<ScriptedEvent> m_Script;
    int64_t m_Blank = 0;
    int64_t m_BlankLimit = -1;
    bool m_ScreenSaverEnabled = true;
};

// Plays one scripted event on the application.
void PlayScriptedEvent(Application& application, const ScriptedEvent& event);

enum class BackendKind
{
    Headless,
    Windowed,
};

// Windowed only when a display is named (DISPLAY or WAYLAND_DISPLAY set and not empty) and
// `--headless` was not given; the windowed backend may still fail to start and fall back.
BackendKind ChooseBackendKind(const char* display, const char* waylandDisplay, bool headlessRequested);
} // namespace VorlaKit
