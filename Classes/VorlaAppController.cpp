/*
 * Drives the engine through the application's life cycle in two phases. DidFinishLaunching starts
 * the engine without graphics, picks the rendering interface and builds window and UI; the first
 * DidBecomeActive then queues StartVorla, which starts graphics, loads the first scene, shows the
 * game and creates the display link. From then on m_GameUIShown lets the activation handlers
 * pause, resume and refocus the player. Notifications, registration results and opened URLs are
 * posted to observers, and all but the URLs are also stored in the engine.
 */
#include "Classes/VorlaAppController.h"

#include "Classes/ShellState.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>
#include <utility>

const char* const kVorlaDidReceiveLocalNotification = "kVorlaDidReceiveLocalNotification";
const char* const kVorlaDidReceiveRemoteNotification = "kVorlaDidReceiveRemoteNotification";
const char* const kVorlaDidRegisterForRemoteNotificationsWithDeviceToken =
    "kVorlaDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kVorlaDidFailToRegisterForRemoteNotificationsWithError =
    "kVorlaDidFailToRegisterForRemoteNotificationsWithError";
const char* const kVorlaOnOpenURL = "kVorlaOnOpenURL";

namespace
{
void AppControllerLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Runs an engine step only if it was supplied. Calling an empty std::function throws, so this lets
// a caller such as a test leave out steps it does not need.
template <class Function, class... Args>
void AppControllerCall(const Function& function, const Args&... args)
{
    if (function)
    {
        function(args...);
    }
}
} // namespace

void RefuseRemovedCustomisationPoints(const RemovedCustomisationPoints& offered)
{
    if (offered.createVorlaViewImpl)
    {
        AssertString("createVorlaViewImpl is deprecated and will not be called. Override createVorlaView");
    }
    if (offered.createViewHierarchyImpl)
    {
        AssertString(
            "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController");
    }
    if (offered.createViewHierarchy)
    {
        AssertString("createViewHierarchy is deprecated and will not be implemented. Use createUI");
    }
}

VorlaAppController::VorlaAppController(VorlaKit::MainQueue& mainQueue, AppControllerEngine engine,
                                       FramePumpSteps frameSteps, const RemovedCustomisationPoints& offered)
    : m_MainQueue(mainQueue)
    , m_Engine(std::move(engine))
    , m_FramePump(mainQueue, std::move(frameSteps))
{
    RefuseRemovedCustomisationPoints(offered);
}

int VorlaAppController::GetRenderingAPI() const
{
    if (!m_RenderingAPISelected)
    {
        AssertString("[VorlaAppController renderingAPI] called before [VorlaAppController selectRenderingApi]");
    }
    return m_RenderingAPI;
}

bool VorlaAppController::DidFinishLaunching()
{
    AppControllerLine("-> applicationDidFinishLaunching()");
    VorlaKit::GetCurrentDevice().generatesOrientationNotifications = true;
    // Must come before the two stores below, which hand launch notifications to an engine that has
    // already started.
    AppControllerCall(m_Engine.startEngineNoGraphics);
    if (m_LaunchOptions.localNotification.has_value())
    {
        AppControllerCall(m_Engine.storeLocalNotification, *m_LaunchOptions.localNotification);
    }
    if (m_LaunchOptions.remoteNotification.has_value())
    {
        AppControllerCall(m_Engine.storeRemoteNotification, *m_LaunchOptions.remoteNotification);
    }
    if (m_RenderingAPISelected)
    {
        AssertString("[VorlaAppController selectRenderingApi] called twice");
    }
    // Chosen before the window and view are made, since the view depends on the interface. Without
    // a selection step the result is apiNone, yet the choice counts as made.
    m_RenderingAPI = m_Engine.selectRenderingAPI ? m_Engine.selectRenderingAPI() : apiNone;
    m_RenderingAPISelected = true;
    AppControllerCall(m_Engine.createWindowAndView);
    AppControllerCall(m_Engine.initDisplayManager);
    AppControllerCall(m_Engine.createUI);
    AppControllerCall(m_Engine.preStartVorla);
    // A keyboard step given to this controller wins; otherwise the one in the shell view engine
    // runs, if there is one.
    AppControllerCall(m_Engine.initKeyboard ? m_Engine.initKeyboard : GetShellViewEngine().initKeyboard);
    return true;
}

// Before the game is shown this only schedules the second phase; afterwards it undoes what
// WillResignActive did. A player that is not paused, for instance because the background behaviour
// left it so, gets the focus back but no resume call.
void VorlaAppController::DidBecomeActive()
{
    AppControllerLine("-> applicationDidBecomeActive()");
    if (m_GameUIShown)
    {
        if (m_Engine.isPaused && m_Engine.isPaused())
        {
            AppControllerCall(m_Engine.setPaused, false);
            AppControllerCall(m_Engine.notifyResuming);
        }
        AppControllerCall(m_Engine.setFocus, true);
    }
    else if (!m_StartScheduled)
    {
        // Deferred, so that the heavy second phase runs after this callback has returned.
        m_StartScheduled = true;
        // m_StartScheduled is never cleared, so a second activation before the queue runs does not
        // queue StartVorla twice. The closure holds this, so the controller must outlive the
        // queued call.
        m_MainQueue.PostDelayed([this] { StartVorla(); }, 0);
    }
    m_FramePump.SetResignedActive(false);
}

void VorlaAppController::StartVorla()
{
    if (m_GameUIShown)
    {
        AssertString("[VorlaAppController startVorla:] called after Vorla has been initialized");
        return;
    }
    AppControllerCall(m_Engine.startEngineGraphics);
    AppControllerCall(m_Engine.updateDisplayList);
    AppControllerCall(m_Engine.loadFirstScene);
    AppControllerCall(m_Engine.showGameUI);
    // Set only after the steps above; the shell flag below carries the same fact to the view
    // handling.
    m_GameUIShown = true;
    GetShellFlags().gameUIShown = true;
    // Created after the scene is loaded and the UI shown, so no tick comes earlier. With no
    // frame-rate step, -1 is passed, which the pump takes as 30 and turns into an interval of 2.
    m_FramePump.CreateDisplayLink(m_Engine.targetFrameRate ? m_Engine.targetFrameRate() : -1);
    AppControllerCall(m_Engine.setFocus, true);
}

void VorlaAppController::WillResignActive()
{
    AppControllerLine("-> applicationWillResignActive()");
    if (m_GameUIShown)
    {
        AppControllerCall(m_Engine.runWillResignCallback);
        AppControllerCall(m_Engine.setFocus, false);
        // Behaviours 0 and 1 pause the player, as does a missing step, which counts as 0; from 2
        // up the player loses focus but is not paused here.
        const int behavior = m_Engine.backgroundBehavior ? m_Engine.backgroundBehavior() : 0;
        if (behavior < 2)
        {
            // The engine is told of the pause, runs one more frame that can still react to it, and
            // only then is paused.
            AppControllerCall(m_Engine.notifyPausing);
            AppControllerCall(m_Engine.runFrame);
            // Reaches the main queue after this handler, and then only resumes the display link.
            if (m_FramePump.GetDisplayLink() != nullptr)
            {
                m_FramePump.RepaintDisplayLink();
            }
            AppControllerCall(m_Engine.setPaused, true);
        }
    }
    // Set last, because the pump drops presents while the flag is true and the final frame above
    // may still need to present.
    m_FramePump.SetResignedActive(true);
}

void VorlaAppController::DidEnterBackground()
{
    AppControllerLine("-> applicationDidEnterBackground()");
}

void VorlaAppController::WillEnterForeground()
{
    AppControllerLine("-> applicationWillEnterForeground()");
    if (m_GameUIShown)
    {
        AppControllerCall(m_Engine.recreateSurfaceIfNeeded);
    }
}

void VorlaAppController::DidReceiveMemoryWarning()
{
    AppControllerLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void VorlaAppController::WillTerminate()
{
    AppControllerLine("-> applicationWillTerminate()");
    if (!m_Terminated)
    {
        m_Terminated = true;
        AppControllerCall(m_Engine.shutdown);
        AppControllerCall(m_Engine.stopMotionSensors);
    }
}

void VorlaAppController::DidReceiveLocalNotification(const PlatformLocalNotification& notification)
{
    VorlaKit::NotificationCenter::Default().Post(kVorlaDidReceiveLocalNotification, this, &notification);
    AppControllerCall(m_Engine.storeLocalNotification, notification);
}

void VorlaAppController::DidReceiveRemoteNotification(const PlatformValue& payload)
{
    VorlaKit::NotificationCenter::Default().Post(kVorlaDidReceiveRemoteNotification, this, &payload);
    AppControllerCall(m_Engine.storeRemoteNotification, payload);
}

void VorlaAppController::DidRegisterForRemoteNotificationsWithDeviceToken(const uint8_t* token, size_t length)
{
    VorlaKit::NotificationCenter::Default().Post(kVorlaDidRegisterForRemoteNotificationsWithDeviceToken, this, token);
    AppControllerCall(m_Engine.storeDeviceToken, token, length);
}

void VorlaAppController::DidFailToRegisterForRemoteNotificationsWithError(const char* error)
{
    VorlaKit::NotificationCenter::Default().Post(kVorlaDidFailToRegisterForRemoteNotificationsWithError, this, error);
    AppControllerCall(m_Engine.storeRegistrationError, error);
}

bool VorlaAppController::OpenURL(const OpenURLRequest& request)
{
    std::map<std::string, std::string> info;
    // Absent values must be skipped, since building a std::string from a null pointer is
    // undefined.
    if (request.url != nullptr)
    {
        info["url"] = request.url;
    }
    if (request.sourceApplication != nullptr)
    {
        info["sourceApplication"] = request.sourceApplication;
    }
    if (request.annotation != nullptr)
    {
        info["annotation"] = request.annotation;
    }
    // The map is local to this call, so observers must copy what they want to keep.
    VorlaKit::NotificationCenter::Default().Post(kVorlaOnOpenURL, this, &info);
    return true;
}
