/*
 * Replays a script of input and life-cycle events against the application, one virtual blank per
 * pump. The backend sorts its script, hands the due events to a free function that turns them into
 * router or application calls, drops what was played and then advances its blank counter.
 * Timestamps derive from blank numbers instead of a clock, so they do not depend on how fast the
 * machine runs. A separate chooser picks between this backend and a windowed one.
 */
#include "Platform/Application/AppKitHeadless.h"

#include <algorithm>

namespace VorlaKit
{
// Ready-made touches go straight to the application and skip the router's touch tracker; button,
// motion and finger events pass through it and may be dropped there. The timestamp uses the
// event's own blank, so one scripted for blank 90 says 1.5 seconds even when it is played later.
void PlayScriptedEvent(Application& application, const ScriptedEvent& event)
{
    using Kind = ScriptedEvent::Kind;
    PointerRouter& router = application.GetBackend().GetPointerRouter();
    // Virtual time: sixty blanks a second.
    const double time = double(event.atBlank) / 60.0;
    switch (event.kind)
    {
        case Kind::Touches:
            application.DeliverTouches(event.touches, event.changedPhase);
            break;
        case Kind::MouseButton:
            router.MouseButton(application, event.button, event.down, event.point.x, event.point.y, time, event.clicks);
            break;
        case Kind::MouseMove:
            router.MouseMotion(application, event.point.x, event.point.y, time);
            break;
        case Kind::Finger:
            router.Finger(application, event.device, event.finger, event.changedPhase, event.point.x, event.point.y,
                          time);
            break;
        case Kind::Key:
            router.Key(application, event.keyCode, event.down, event.character, time);
            break;
        case Kind::Wheel:
            router.Wheel(event.wheel.x, event.wheel.y);
            break;
        case Kind::Text:
            router.Text(event.text);
            break;
        case Kind::EditingText:
            router.EditingText(event.text);
            break;
        case Kind::Resize:
            application.ResizeScreen(event.size);
            break;
        case Kind::Rotate:
            application.RotateDevice(event.orientation);
            break;
        case Kind::ResignActive:
            application.ResignActive();
            break;
        case Kind::BecomeActive:
            application.BecomeActive();
            break;
        case Kind::EnterBackground:
            application.EnterBackground();
            break;
        case Kind::EnterForeground:
            application.EnterForeground();
            break;
        case Kind::ScreenConnect:
            application.ConnectScreen(event.size, 1.0);
            break;
        case Kind::ScreenDisconnect:
            application.DisconnectScreen(event.screenIndex);
            break;
        case Kind::Terminate:
            application.Terminate();
            break;
    }
}

bool HeadlessBackend::PumpEvents(Application& application)
{
    // With a limit of 2, the calls at blanks 0 and 1 play and the third returns false, leaving
    // events that are due unplayed.
    if (m_BlankLimit >= 0 && m_Blank >= m_BlankLimit)
    {
        return false;
    }
    // Stable by insertion order for events of the same blank.
    std::stable_sort(m_Script.begin(), m_Script.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.atBlank < b.atBlank; });
    size_t played = 0;
    // The sort lets the loop stop at the first future event; less-or-equal also picks up events
    // added after their blank had passed.
    while (played < m_Script.size() && m_Script[played].atBlank <= m_Blank)
    {
        PlayScriptedEvent(application, m_Script[played]);
        ++played;
    }
    m_Script.erase(m_Script.begin(), m_Script.begin() + static_cast<std::ptrdiff_t>(played));
    ++m_Blank;
    return true;
}

BackendKind ChooseBackendKind(const char* display, const char* waylandDisplay, bool headlessRequested)
{
    // An empty name counts as a missing one, so "" and null together give headless.
    const bool named =
        (display != nullptr && *display != '\0') || (waylandDisplay != nullptr && *waylandDisplay != '\0');
    return named && !headlessRequested ? BackendKind::Windowed : BackendKind::Headless;
}
} // namespace VorlaKit
