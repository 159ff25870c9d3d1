/*
 * Drives the application controller through launch, activation, resignation and termination, and
 * compares the engine calls it makes with an expected order. The recorder supplies both the engine
 * hooks and the frame pump's steps, and each recorded hook appends a name to one shared list, so
 * order and repetition show up alike. The controller defers its first engine start to a main queue
 * that the tests drain by hand, which lets them look at the state before and after it. Tests clear
 * the list between phases so that a comparison covers just the latest step.
 */
#include "Classes/VorlaAppController.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The hooks capture this object's address, so a recorder must be declared before the controller
// that uses it and must not be copied or moved once the hooks are handed out.
struct AppControllerRecorder
{
    std::vector<std::string> calls;
    bool paused = false;
    int behavior = 0;

    void Add(const char* name) { calls.push_back(name); }

    AppControllerEngine Engine()
    {
        // Hooks that store notifications, tokens and errors are left unset here; the test that
        // needs them adds its own before handing the engine over.
        AppControllerEngine e;
        e.startEngineNoGraphics = [this]
        {
            Add("noGraphics");
        };
        e.selectRenderingAPI = [this]
        {
            Add("select");
            return int(apiOpenGLES3);
        };
        e.createUI = [this]
        {
            Add("createUI");
        };
        e.startEngineGraphics = [this]
        {
            Add("graphics");
        };
        e.updateDisplayList = [this]
        {
            Add("displayList");
        };
        e.loadFirstScene = [this]
        {
            Add("firstScene");
        };
        e.showGameUI = [this]
        {
            Add("showGameUI");
        };
        e.setFocus = [this](bool focus)
        {
            Add(focus ? "focus" : "unfocus");
        };
        // Answers with the flag that the next hook stores, so a pause made by the controller is
        // what it finds on the next activation. The query is not recorded, which keeps it out of
        // the expected lists.
        e.isPaused = [this]
        {
            return paused;
        };
        e.setPaused = [this](bool p)
        {
            paused = p;
            Add(p ? "pause" : "unpause");
        };
        e.notifyPausing = [this]
        {
            Add("pausing");
        };
        e.notifyResuming = [this]
        {
            Add("resuming");
        };
        // Recorded as "frame", while the pump's step records "pumpFrame". The two names tell a
        // frame the controller runs itself while pausing from one driven by the display link.
        e.runFrame = [this]
        {
            Add("frame");
        };
        e.runWillResignCallback = [this]
        {
            Add("willResign");
        };
        e.backgroundBehavior = [this]
        {
            return behavior;
        };
        e.targetFrameRate = []
        {
            return 60;
        };
        e.shutdown = [this]
        {
            Add("shutdown");
        };
        return e;
    }

    FramePumpSteps Steps()
    {
        FramePumpSteps steps;
        steps.runFrame = [this]
        {
            Add("pumpFrame");
        };
        steps.present = [this]
        {
            Add("present");
        };
        return steps;
    }
};

using Calls = std::vector<std::string>;
} // namespace

TEST(AppController, FirstBecomeActiveStartsTheEngineOnce)
{
    VorlaKit::MainQueue queue;
    AppControllerRecorder recorder;
    VorlaAppController controller(queue, recorder.Engine(), recorder.Steps());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(controller.DidFinishLaunching());
    EXPECT_EQ(controller.GetRenderingAPI(), apiOpenGLES3);
    controller.DidBecomeActive();
    controller.DidBecomeActive(); // before the deferred start ran: not scheduled again
    // Launch stops at the interface. Graphics, the first scene and the focus wait in the queue,
    // and the second activation must add nothing, or the drain below would record the start twice.
    EXPECT_EQ(recorder.calls, (Calls{"noGraphics", "select", "createUI"}));
    queue.Drain();
    EXPECT_TRUE(controller.IsGameUIShown());
    EXPECT_EQ(recorder.calls, (Calls{"noGraphics", "select", "createUI", "graphics", "displayList", "firstScene",
                                     "showGameUI", "focus"}));
    ASSERT_NE(controller.GetFramePump().GetDisplayLink(), nullptr);
    // The engine hook asks for 60 frames a second, and the link is expected to fire on every
    // refresh, an interval of 1.
    EXPECT_EQ(controller.GetFramePump().GetDisplayLink()->GetFrameInterval(), 1);

    recorder.calls.clear();
    controller.DidBecomeActive();
    queue.Drain();
    EXPECT_EQ(recorder.calls, Calls{"focus"}); // not paused: only the focus
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-> applicationDidFinishLaunching()\n"), std::string::npos);
    EXPECT_NE(out.find("-> applicationDidBecomeActive()\n"), std::string::npos);
}

TEST(AppController, TheRenderingInterfaceIsChosenOnceAndAskedForAfterwards)
{
    VorlaKit::MainQueue queue;
    AppControllerRecorder recorder;
    VorlaAppController controller(queue, recorder.Engine(), recorder.Steps());
    // Asking too early is reported but does not count as choosing: the launch that follows gives
    // no "called twice". A second launch does, because the choice has been made by then.
    EXPECT_NE(CaptureReports([&] { controller.GetRenderingAPI(); })
                  .find("[VorlaAppController renderingAPI] called before [VorlaAppController selectRenderingApi]"),
              std::string::npos);
    EXPECT_EQ(CaptureReports([&] { controller.DidFinishLaunching(); })
                  .find("[VorlaAppController selectRenderingApi] called twice"),
              std::string::npos);
    EXPECT_EQ(CaptureReports([&] { controller.GetRenderingAPI(); }), "");
    EXPECT_NE(CaptureReports([&] { controller.DidFinishLaunching(); })
                  .find("[VorlaAppController selectRenderingApi] called twice"),
              std::string::npos);
}

TEST(AppController, ResignPausesOrOnlyRemovesFocusByTheBackgroundBehaviour)
{
    VorlaKit::MainQueue queue;
    AppControllerRecorder recorder;
    VorlaAppController controller(queue, recorder.Engine(), recorder.Steps());
    testing::internal::CaptureStdout();
    controller.DidFinishLaunching();
    controller.DidBecomeActive();
    queue.Drain();
    VorlaKit::DisplayLink& link = *controller.GetFramePump().GetDisplayLink();

    recorder.calls.clear();
    controller.WillResignActive();
    // One last frame runs between the pausing notice and the pause itself. With the order changed,
    // the engine would already be paused when that frame came.
    EXPECT_EQ(recorder.calls, (Calls{"willResign", "unfocus", "pausing", "frame", "pause"}));
    // Ticks while resigned resume the link but run no frame and present nothing.
    recorder.calls.clear();
    queue.Drain();
    link.VerticalBlank();
    queue.Drain();
    controller.GetFramePump().CallbackPresent();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(link.IsPaused());

    controller.DidBecomeActive();
    // No drain is needed here: once the engine has started, an activation acts immediately. The
    // engine is unpaused before it is told that it is resuming, and focus returns last, the mirror
    // of the resign order.
    EXPECT_EQ(recorder.calls, (Calls{"unpause", "resuming", "focus"}));
    recorder.calls.clear();
    link.VerticalBlank();
    queue.Drain();
    EXPECT_EQ(recorder.calls, Calls{"pumpFrame"});

    recorder.calls.clear();
    // Behaviour 0 paused the engine above; with 2 it loses focus but keeps running, so there is no
    // pausing notice, extra frame or pause.
    recorder.behavior = 2;
    controller.WillResignActive();
    EXPECT_EQ(recorder.calls, (Calls{"willResign", "unfocus"}));
    EXPECT_FALSE(recorder.paused);

    recorder.calls.clear();
    controller.DidReceiveMemoryWarning();
    EXPECT_TRUE(recorder.calls.empty()); // frees nothing
    controller.WillTerminate();
    // Termination may be announced twice, yet the engine is shut down once.
    controller.WillTerminate();
    EXPECT_EQ(recorder.calls, Calls{"shutdown"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING -> applicationDidReceiveMemoryWarning()\n"), std::string::npos);
    EXPECT_NE(out.find("-> applicationWillTerminate()\n"), std::string::npos);
}

TEST(AppController, LaunchOptionsAndDeliveriesReachTheStoreAfterTheEngineStarts)
{
    VorlaKit::MainQueue queue;
    AppControllerRecorder recorder;
    AppControllerEngine engine = recorder.Engine();
    engine.storeLocalNotification = [&](const PlatformLocalNotification& notification)
    {
        recorder.calls.push_back("local " + notification.alertBody);
    };
    engine.storeRemoteNotification = [&](const PlatformValue& payload)
    {
        recorder.calls.push_back("remote " + payload.Find("id")->AsText());
    };
    engine.storeDeviceToken = [&](const uint8_t* token, size_t length)
    {
        recorder.calls.push_back("token " + std::string(reinterpret_cast<const char*>(token), length));
    };
    engine.storeRegistrationError = [&](const char* error)
    {
        recorder.calls.push_back(std::string("error ") + (error != nullptr ? error : "(none)"));
    };
    // The hooks have to be in place before this line, since the engine is moved into the
    // controller. They hold references to the recorder, which is declared earlier and so outlives
    // the controller.
    VorlaAppController controller(queue, std::move(engine), recorder.Steps());
    AppLaunchOptions options;
    options.localNotification = PlatformLocalNotification();
    options.localNotification->alertBody = "wake";
    options.remoteNotification = PlatformValue::Dictionary();
    options.remoteNotification->Set("id", PlatformValue::Text("7"));
    controller.SetLaunchOptions(std::move(options));
    testing::internal::CaptureStdout();
    controller.DidFinishLaunching();
    // What the launch carried is stored after the engine has started without graphics and before a
    // rendering interface is selected, the local notification ahead of the remote one.
    EXPECT_EQ(recorder.calls, (Calls{"noGraphics", "local wake", "remote 7", "select", "createUI"}));

    recorder.calls.clear();
    PlatformLocalNotification later;
    later.alertBody = "later";
    controller.DidReceiveLocalNotification(later);
    // These two bytes have no terminating zero, so the length must travel with the pointer;
    // reading them as a C string would run past the array.
    const uint8_t token[] = {'a', 'b'};
    controller.DidRegisterForRemoteNotificationsWithDeviceToken(token, sizeof(token));
    // A null error still reaches the hook as null, and the hook must check before building text
    // from it. Here that gives "error (none)".
    controller.DidFailToRegisterForRemoteNotificationsWithError(nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.calls, (Calls{"local later", "token ab", "error (none)"}));
}
