#pragma once

#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitApplication.h"
#include "Runtime/Platform/NotificationStore.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace VorlaKit
{
class MainQueue;
} // namespace VorlaKit

// The application delegate: turns the application's life-cycle calls into calls on the engine-side
// shell interface and owns the frame pump. The engine steps are given to it, so that the shell and
// tests can run it on the headless kit.
struct AppControllerEngine
{
    std::function<void()> startEngineNoGraphics;
    std::function<int()> selectRenderingAPI; // the chosen interface
    // The window with the main screen's bounds and the rendering view (after the interface is chosen).
    std::function<void()> createWindowAndView;
    // The display manager, with the main display made over the window and the rendering view.
    std::function<void()> initDisplayManager;
    std::function<void()> createUI;
    std::function<void()> preStartVorla;
    std::function<void()> initKeyboard;
    std::function<void()> startEngineGraphics;
    std::function<void()> updateDisplayList;
    std::function<void()> loadFirstScene;
    std::function<void()> showGameUI;
    std::function<void(bool)> setFocus;
    std::function<bool()> isPaused;
    std::function<void(bool)> setPaused;
    std::function<void()> notifyPausing;
    std::function<void()> notifyResuming;
    std::function<void()> runFrame;
    std::function<void()> runWillResignCallback;
    std::function<int()> backgroundBehavior; // the player setting "iosAppInBackgroundBehavior"
    std::function<int()> targetFrameRate;
    std::function<void()> recreateSurfaceIfNeeded;
    std::function<void()> shutdown;
    std::function<void()> stopMotionSensors;
    // Notifications and registration results handed to the engine for scripts; a null error is one
    // without a description.
    std::function<void(const PlatformLocalNotification& notification)> storeLocalNotification;
    std::function<void(const PlatformValue& payload)> storeRemoteNotification;
    std::function<void(const uint8_t* token, size_t length)> storeDeviceToken;
    std::function<void(const char* error)> storeRegistrationError;
};

// What the application was launched for; only tests set it here (no notification service delivers).
struct AppLaunchOptions
{
    std::optional<PlatformLocalNotification> localNotification;
    std::optional<PlatformValue> remoteNotification;
};

// What a URL opening carries; an absent value is left out of the posted dictionary.
struct OpenURLRequest
{
    const char* url = nullptr;
    const char* sourceApplication = nullptr;
    const char* annotation = nullptr;
};

// The notifications the delegate posts, with itself as object.
extern const char* const kVorlaDidReceiveLocalNotification;
extern const char* const kVorlaDidReceiveRemoteNotification;
extern const char* const kVorlaDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kVorlaDidFailToRegisterForRemoteNotificationsWithError;
// User info: a std::map<std::string, std::string> with "url", "sourceApplication", "annotation".
extern const char* const kVorlaOnOpenURL;

// The customisation points that were removed; a delegate that still offers one is refused with an
// assertion naming what replaces it.
struct RemovedCustomisationPoints
{
    bool createVorlaViewImpl = false;
    bool createViewHierarchyImpl = false;
    bool createViewHierarchy = false;
};

void RefuseRemovedCustomisationPoints(const RemovedCustomisationPoints& offered);

class VorlaAppController final : public VorlaKit::ApplicationDelegate
{
public:
    VorlaAppController(VorlaKit::MainQueue& mainQueue, AppControllerEngine engine, FramePumpSteps frameSteps,
                       const RemovedCustomisationPoints& offered = {});

    bool WillFinishLaunching() override { return true; }

    bool DidFinishLaunching() override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;

    // All four orientations.
    int SupportedInterfaceOrientations() const { return 30; }

    int SupportedInterfaceOrientationsForWindow(const VorlaKit::Window*) const override
    {
        return SupportedInterfaceOrientations();
    }

    void DidReceiveLocalNotification(const PlatformLocalNotification& notification);
    void DidReceiveRemoteNotification(const PlatformValue& payload);
    void DidRegisterForRemoteNotificationsWithDeviceToken(const uint8_t* token, size_t length);
    void DidFailToRegisterForRemoteNotificationsWithError(const char* error);
    bool OpenURL(const OpenURLRequest& request);

    // The second start-up phase, scheduled by the first become-active.
    void StartVorla();

    bool IsGameUIShown() const { return m_GameUIShown; }

    // The interface chosen at launch; asking before the choice is a programming error.
    int GetRenderingAPI() const;

    FramePump& GetFramePump() { return m_FramePump; }

    // The steps, for the shell to wire the ones that need the views once those exist.
    AppControllerEngine& GetEngine() { return m_Engine; }

    // Stored when launching finishes, once the engine has started.
    void SetLaunchOptions(AppLaunchOptions options) { m_LaunchOptions = std::move(options); }

private:
    VorlaKit::MainQueue& m_MainQueue;
    AppControllerEngine m_Engine;
    AppLaunchOptions m_LaunchOptions;
    FramePump m_FramePump;
    int m_RenderingAPI = apiNone;
    bool m_RenderingAPISelected = false;
    bool m_GameUIShown = false;
    bool m_StartScheduled = false;
    bool m_Terminated = false;
};
