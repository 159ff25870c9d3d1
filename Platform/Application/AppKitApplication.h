#pragma once

#include "Platform/Application/AppKitInput.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Application/AppKitViews.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Our application kit's application object: the delegate's life-cycle calls (each followed by its
// notification), the screens, the key window, touch delivery, interface rotation and the run loop
// that a backend drives. Main thread.
namespace VorlaKit
{
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool WillFinishLaunching() { return true; }

    virtual bool DidFinishLaunching() { return true; }

    virtual void DidBecomeActive() {}

    virtual void WillResignActive() {}

    virtual void DidEnterBackground() {}

    virtual void WillEnterForeground() {}

    virtual void WillTerminate() {}

    virtual void DidReceiveMemoryWarning() {}

    virtual int SupportedInterfaceOrientationsForWindow(const Window*) const { return kAllInterfaceOrientationsMask; }
};

// Posted with the screen as object.
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

class Application;

// What drives the run loop: the windowed backend waits for its 60 Hz timer and turns window events
// into application calls, the headless one ticks without sleeping and plays scripted events.
class ApplicationBackend
{
public:
    virtual ~ApplicationBackend() = default;

    virtual const char* GetName() const = 0;
    // The screen's size in points at start.
    virtual Size GetScreenSize() const = 0;
    // Delivers what happened since the last call, then waits for the next vertical blank. False once
    // the backend has nothing more to run (window closed, script finished).
    virtual bool PumpEvents(Application& application) = 0;
    virtual void SetScreenSaverEnabled(bool enabled) = 0;

    // What the backend's mouse, fingers and keys go through.
    PointerRouter& GetPointerRouter() { return m_PointerRouter; }

private:
    PointerRouter m_PointerRouter;
};

class Application
{
public:
    Application(ApplicationDelegate& delegate, ApplicationBackend& backend);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application made by the running ApplicationMain (or a test), else null.
    static Application* Shared();

    ApplicationDelegate& GetDelegate() const { return m_Delegate; }

    ApplicationBackend& GetBackend() const { return m_Backend; }

    MainQueue& GetMainQueue() { return m_MainQueue; }

    Screen& GetMainScreen() { return *m_Screens.front(); }

    // The main screen first, then connected ones in order.
    const std::vector<std::unique_ptr<Screen>>& GetScreens() const { return m_Screens; }

    // The window that receives touches and follows the screen's size (borrowed).
    Window* GetKeyWindow() const { return m_KeyWindow; }

    void SetKeyWindow(Window* window) { m_KeyWindow = window; }

    int GetStatusBarOrientation() const { return m_StatusBarOrientation; }

    // Hidden from launch, as the player's settings ask.
    bool IsStatusBarHidden() const { return m_StatusBarHidden; }

    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }

    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }

    // The display links the run loop fires at each vertical blank (borrowed).
    void AddDisplayLink(DisplayLink* link);
    void RemoveDisplayLink(DisplayLink* link);

    // Life-cycle steps; each calls the delegate once per real change of state, then posts its
    // notification. Becoming active also brings a backgrounded application to the foreground.
    void Launch();
    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();
    void Terminate();
    void ReceiveMemoryWarning();

    bool IsActive() const { return m_Active; }

    bool IsInBackground() const { return m_Background; }

    bool IsTerminated() const { return m_Terminated; }

    // Each touch lands on the frontmost visible view of the key window that holds its point when it
    // begins (the window when none does) and keeps it; the event goes, by the phase of the changed
    // touches, to the first view that takes touches up from the first changed touch's view.
    void DeliverTouches(const TouchEvent& event, int32_t changedPhase);
    // The screen, and the key window with it, takes the new size in points.
    void ResizeScreen(Size size);
    // The device turned: the key window's root controller is asked to follow when it autorotates
    // and supports the orientation (system 8 calls when the system is at least 8.0).
    void RotateDevice(int orientation);
    // The system's rotation request of the interface to the device orientation.
    void AttemptRotationToDeviceOrientation();
    Screen* ConnectScreen(Size bounds, double scale);
    // Index 0 (the main screen) cannot be disconnected.
    void DisconnectScreen(size_t index);

    // One vertical blank: fire the display links, then run the main queue.
    void VerticalBlank();
    // Runs until the backend stops or the application terminates, or `Stop` is called.
    void Run();

    void Stop() { m_StopRequested = true; }

    int64_t GetVerticalBlankCount() const { return m_VerticalBlanks; }

private:
    void RotateInterfaceTo(ViewController& controller, int orientation);
    View* ViewOfTouch(const Touch& touch);
    static void DeliverTouchesTo(View& target, const TouchEvent& event, int32_t changedPhase);

    ApplicationDelegate& m_Delegate;
    ApplicationBackend& m_Backend;
    MainQueue& m_MainQueue = MainQueue::Main();
    std::vector<std::unique_ptr<Screen>> m_Screens;
    std::vector<DisplayLink*> m_DisplayLinks;
    Window* m_KeyWindow = nullptr;
    // The view each touch that has not ended began on.
    std::vector<std::pair<int64_t, View*>> m_TouchViews;
    int m_StatusBarOrientation = 1;
    bool m_StatusBarHidden = true;
    int64_t m_VerticalBlanks = 0;
    bool m_Launched = false;
    bool m_Active = false;
    bool m_Background = false;
    bool m_Terminated = false;
    bool m_StopRequested = false;
};

// Launches, becomes active, runs the loop until it ends and terminates; answers the process status 0.
int ApplicationMain(ApplicationDelegate& delegate, ApplicationBackend& backend);
} // namespace VorlaKit
