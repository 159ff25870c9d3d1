/*
 * Tests the shell's views, view controllers, launch screen, plug-in hooks and application
 * controller without a real display. The fixture replaces the engine's hooks with recorders:
 * reported sizes, frames run and surface rebuilds end up in its members, and the rebuilt surface
 * keeps the new size so that later decisions can compare against it. Tests change the members that
 * the hooks answer from, then call the shell and read the records. Flags, hooks, device
 * description and property list belong to the whole process, which is why they are reset around
 * each test. The last test runs a complete application from launch to termination.
 */
#include "Classes/ShellState.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/UI/VorlaViewController.h"
#include "Classes/Vorla/ApplicationServices.h"
#include "Classes/Vorla/LifeCycleListeners.h"
#include "Classes/Vorla/RenderPluginDelegate.h"
#include "Classes/Vorla/ShellInitialization.h"
#include "Classes/VorlaAppController.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Classes/VorlaAppControllerViewHandling.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The engine side of the views, recorded: a screen that answers the orientation it is given, a
// main display surface that takes the parameters it is rebuilt with.
struct ShellViewFixture : ::testing::Test
{
    void SetUp() override
    {
        GetShellFlags() = ShellFlags{};
        VorlaKit::ResetMainInfoDictionary();
        VorlaKit::GetCurrentDevice() = VorlaKit::DeviceDescription();
        // Set before a test creates a view, because the kind of layer a view gets depends on it;
        // with 3 the tests expect an OpenGL ES layer.
        VorlaRenderingView::InitializeForAPI(3);
        surface = VorlaDisplaySurfaceBase{};
        ShellViewEngine& engine = GetShellViewEngine();
        engine = ShellViewEngine{};
        engine.surfaceSizeChanged = [this](unsigned width, unsigned height, int orientation)
        {
            reports.push_back(std::to_string(width) + "x" + std::to_string(height) + "@" + std::to_string(orientation));
            // The view takes the answer as its content orientation, so returning the argument
            // accepts each rotation as asked.
            return orientation;
        };
        engine.requestedResolution = [this](int* width, int* height)
        {
            *width = requestWidth;
            *height = requestHeight;
        };
        engine.mainDisplaySurface = [this]
        {
            return &surface;
        };
        // Storing the new size and sample count matters: the next check compares the surface with
        // the wanted values, and without this it would ask for a rebuild each time.
        engine.recreateMainSurface = [this](const RenderingSurfaceParams& params)
        {
            ++rebuilds;
            surface.targetWidth = uint32_t(params.renderWidth);
            surface.targetHeight = uint32_t(params.renderHeight);
            surface.sampleCount = params.sampleCount;
        };
        engine.isPaused = [this]
        {
            return paused;
        };
        engine.runFrame = [this]
        {
            // The flag is read while the frame runs, so the record shows whether that very frame
            // was held back from the screen.
            frames.push_back(GetShellFlags().presentSuppressed ? "suppressed" : "presented");
        };
        engine.isAutorotating = [this]
        {
            return autorotating;
        };
        engine.requestedOrientation = [this]
        {
            return requestedOrientation;
        };
        engine.isOrientationEnabled = [](int orientation)
        {
            // Orientation 2 is off, so the allowed mask comes out as 2 | 8 | 16, for orientations
            // 1, 3 and 4.
            return orientation != 2;
        };
    }

    void TearDown() override
    {
        // The hooks hold a pointer to this fixture object, which is destroyed after the test, so
        // they must be removed here.
        GetShellViewEngine() = ShellViewEngine{};
        GetShellFlags() = ShellFlags{};
        // A plug-in is a local of its test and must not stay installed.
        SetShellRenderDelegate(nullptr);
        VorlaRenderingView::InitializeForAPI(0);
    }

    VorlaDisplaySurfaceBase surface{};
    std::vector<std::string> reports;
    std::vector<std::string> frames;
    // The size the requestedResolution hook hands out. Changing it asks for a new surface size
    // without touching the view.
    int requestWidth = 640;
    int requestHeight = 480;
    int rebuilds = 0;
    int requestedOrientation = 1;
    bool paused = false;
    bool autorotating = false;
};

// Writes down its callbacks in the order they come, so one string comparison checks both which
// were called and in what order. The before callback also changes the parameters, to show that the
// changed ones are used.
class ShellPlugin final : public RenderPluginDelegate
{
public:
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        calls += "before ";
        params->renderWidth = 320;
        params->sampleCount = 4;
    }

    void onAfterMainDisplaySurfaceRecreate() override { calls += "after "; }

    void didFinishLaunching(const VorlaKit::Notification&) override { calls += "launched "; }

    void didBecomeActive(const VorlaKit::Notification&) override { calls += "active "; }

    std::string calls;
};
} // namespace

TEST_F(ShellViewFixture, ViewReportsPixelSizesAndRebuildsOnlyWhenItsSizeChanged)
{
    VorlaView view({320, 240}, 2.0);
    EXPECT_EQ(view.GetLayer().kind, VorlaKit::LayerKind::OpenGLES);
    EXPECT_TRUE(view.multipleTouchEnabled);
    EXPECT_TRUE(view.exclusiveTouch);
    // 320 x 240 points at scale 2 are 640 x 480 pixels. The size is reported while the view is
    // being built, with orientation 0 because no rotation has been announced.
    ASSERT_EQ(reports, std::vector<std::string>{"640x480@0"});
    EXPECT_EQ(view.GetLayer().drawableWidth, 640);
    // Both flags are needed for the steps below: without the first nothing is rebuilt, and without
    // the second a rebuild runs no frame.
    GetShellFlags().graphicsInitialized = true;
    GetShellFlags().gameUIShown = true;

    // A rotation that keeps the bounds size (updateAppOrientation's path) rebuilds nothing.
    view.willRotateToOrientation(1, 0);
    view.LayoutSubviews();
    EXPECT_FALSE(view.needsRecreate());
    view.didRotate();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(reports.back(), "640x480@1");

    // A quarter turn: the bounds swap, the surface is rebuilt and one frame runs.
    view.willRotateToOrientation(3, 1);
    EXPECT_EQ(view.contentOrientation(), 3);
    // Setting other bounds only marks the surface as out of date; the rebuild itself waits for
    // didRotate.
    view.SetBounds({240, 320});
    EXPECT_TRUE(view.needsRecreate());
    view.didRotate();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(view.needsRecreate());
    // The rebuild's own frame is not presented; didRotate's frame is.
    EXPECT_EQ(frames, (std::vector<std::string>{"suppressed", "presented"}));
    // The swapped bounds in pixels: 240 * 2 by 320 * 2, with the orientation of the last rotation.
    EXPECT_EQ(reports.back(), "480x640@3");
}

TEST_F(ShellViewFixture, SurfaceRebuildDecisionAndPlugin)
{
    VorlaView view({640, 480});
    // Before graphics are initialised only the flag is cleared.
    view.SetBounds({600, 480});
    view.recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_FALSE(view.needsRecreate());

    GetShellFlags().graphicsInitialized = true;
    view.recreateGLESSurfaceIfNeeded(); // the surface has no size yet
    EXPECT_EQ(rebuilds, 1);
    view.recreateGLESSurfaceIfNeeded(); // same size, samples, depth switch and sRGB
    EXPECT_EQ(rebuilds, 1);
    // The bounds stay the same here, so the requested width alone has to cause the rebuild.
    requestWidth = 800;
    view.recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(surface.targetWidth, 800u);

    // A plug-in's changed parameters are the ones applied.
    ShellPlugin plugin;
    SetShellRenderDelegate(&plugin);
    // Unlike recreateGLESSurfaceIfNeeded, this rebuilds without comparing sizes, so the plug-in is
    // asked although nothing changed.
    view.recreateGLESSurface();
    EXPECT_EQ(plugin.calls, "before after ");
    // 800 was requested, but the plug-in wrote 320 into the parameters before they reached the
    // surface.
    EXPECT_EQ(surface.targetWidth, 320u);
    EXPECT_EQ(surface.sampleCount, 4);
    EXPECT_TRUE(frames.empty()); // the game is not shown yet
}

TEST_F(ShellViewFixture, EveryTouchOfTheEventReachesTheEngine)
{
    std::vector<std::pair<PlatformTouchEventKind, size_t>> handed;
    GetShellViewEngine().touchesChanged = [&](PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count)
    {
        handed.emplace_back(kind, count);
        // Checked before touches[1] is read. ASSERT_GT returns from the lambda without a value,
        // which works because the hook returns nothing.
        ASSERT_GT(count, 1u);
        EXPECT_EQ(touches[1].id, 5);
    };
    VorlaView view({100, 100});
    VorlaKit::TouchEvent event;
    event.allTouches.resize(3);
    // Only the middle touch gets an id, so finding 5 at index 1 shows that the array arrives whole
    // and in order.
    event.allTouches[1].id = 5;
    view.TouchesBegan(event);
    view.TouchesMoved(event);
    view.TouchesEnded(event);
    view.TouchesCancelled(event);
    // The same event is used for the four calls, so only the kind may differ; the count stays 3.
    EXPECT_EQ(handed, (std::vector<std::pair<PlatformTouchEventKind, size_t>>{{kPlatformTouchesBegan, 3},
                                                                              {kPlatformTouchesMoved, 3},
                                                                              {kPlatformTouchesEnded, 3},
                                                                              {kPlatformTouchesCancelled, 3}}));
}

TEST_F(ShellViewFixture, ControllersMasksStatusBarAndNotifications)
{
    VorlaDefaultViewController automatic;
    // Not autorotating: the assertion, then the engine's allowed orientations.
    const std::string asserted =
        CaptureReports([&] { EXPECT_EQ(automatic.SupportedInterfaceOrientations(), 2 | 8 | 16); });
    EXPECT_NE(asserted.find("VorlaDefaultViewController should be used only if vorla is set to autorotate"),
              std::string::npos);
    // With automatic rotation on, the same call must report nothing.
    autorotating = true;
    EXPECT_EQ(CaptureReports([&] { automatic.SupportedInterfaceOrientations(); }), "");
    // Each locked controller allows a single orientation, and its mask is 1 << orientation: 2, 4,
    // 8 and 16 for 1 to 4.
    EXPECT_EQ(VorlaPortraitOnlyViewController().SupportedInterfaceOrientations(), 2);
    EXPECT_EQ(VorlaPortraitUpsideDownOnlyViewController().SupportedInterfaceOrientations(), 4);
    EXPECT_EQ(VorlaLandscapeRightOnlyViewController().SupportedInterfaceOrientations(), 8);
    EXPECT_EQ(VorlaLandscapeLeftOnlyViewController().SupportedInterfaceOrientations(), 16);
    // No status-bar keys: hidden, style 0.
    EXPECT_TRUE(automatic.PrefersStatusBarHidden());
    EXPECT_EQ(automatic.PreferredStatusBarStyle(), 0);

    std::vector<std::string> posted;
    // Only its address is used, as the key by which the four subscriptions are removed together.
    int observer = 0;
    for (const char* name : {kVorlaViewWillAppear, kVorlaViewDidAppear, kVorlaInterfaceWillChangeOrientation,
                             kVorlaInterfaceDidChangeOrientation})
    {
        VorlaKit::NotificationCenter::Default().AddObserver(
            &observer, name, [&posted](const VorlaKit::Notification& n) { posted.push_back(n.name); });
    }
    VorlaKit::HeadlessBackend backend({480, 640});
    VorlaKit::ApplicationDelegate appDelegate;
    VorlaKit::Application application(appDelegate, backend);
    VorlaKit::Window window({480, 640});
    VorlaView view({480, 640});
    // Lets the view follow the window's size, so that turning the device reaches it.
    view.resizesWithParent = true;
    automatic.SetView(&view);
    window.SetRootViewController(&automatic);
    application.SetKeyWindow(&window);
    // Both notifications are posted once, and in this order, by the time the window with its root
    // controller has become the key window.
    EXPECT_EQ(posted, (std::vector<std::string>{"kVorlaViewWillAppear", "kVorlaViewDidAppear"}));

    // System 8: the transition path posts no orientation notifications.
    posted.clear();
    application.RotateDevice(3);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(window.GetBounds(), (VorlaKit::Size{640, 480}));

    // Before system 8 both are posted.
    VorlaKit::GetCurrentDevice().systemVersion = "7.1";
    VorlaDefaultViewController older;
    older.SetView(&view);
    // The window is still in landscape from the turn above. The controller has to start at 3 for
    // the turn to 1 to be a change.
    older.SetInterfaceOrientation(3);
    window.SetRootViewController(&older);
    // Replacing the root controller may have posted appearance notifications; only those of the
    // rotation are compared.
    posted.clear();
    application.RotateDevice(1);
    EXPECT_EQ(posted, (std::vector<std::string>{"kVorlaInterfaceWillChangeOrientation",
                                                "kVorlaInterfaceDidChangeOrientation"}));
    // The callbacks write to the local list of names, so they must not stay subscribed.
    VorlaKit::NotificationCenter::Default().RemoveObserver(&observer);
}

TEST_F(ShellViewFixture, ViewHandlingFromLaunchToTheGame)
{
    // The activity indicator shows once per process, at the first launch.
    static bool ran = false;
    // std::exchange returns the old value and stores true, so the first run gets false and goes
    // on, while a repeated run in the same process is skipped.
    if (std::exchange(ran, true))
    {
        GTEST_SKIP() << "the activity indicator was shown by the first run";
    }
    // Without a style in the property list no spinner would appear, and the checks on it below
    // would fail.
    VorlaKit::GetMainInfoDictionary().hasActivityIndicatorStyle = true;
    VorlaKit::GetMainInfoDictionary().activityIndicatorStyle = 0;
    VorlaKit::HeadlessBackend backend({320, 480});
    VorlaKit::ApplicationDelegate appDelegate;
    VorlaKit::Application application(appDelegate, backend);
    VorlaKit::MainQueue queue;
    FramePumpSteps steps;
    steps.runFrame = [this]
    {
        // The pump's repaint goes into the same list as the frames of the engine hook, so the
        // order between the two can be checked.
        frames.push_back("repaint");
    };
    FramePump pump(queue, steps);
    ViewHandling handling(pump);

    // Called too early on purpose: with no window yet, createUI has to report the missing step.
    // The proper order, window first, follows.
    EXPECT_NE(CaptureReports([&] { handling.createUI(); }).find("_window should be inited at this point"),
              std::string::npos);
    handling.createWindowAndView();
    ASSERT_NE(handling.vorlaView(), nullptr);
    EXPECT_EQ(application.GetKeyWindow(), handling.window());
    handling.createUI();
    // Locked to the requested portrait; the launch screen and a spinner (style 0) show.
    ASSERT_NE(handling.rootViewController(), nullptr);
    EXPECT_EQ(handling.rootViewController()->SupportedInterfaceOrientations(), 2);
    EXPECT_EQ(handling.interfaceOrientation(), 1);
    EXPECT_EQ(VorlaGetRootViewController(), handling.rootViewController());
    EXPECT_EQ(VorlaCurrentOrientation(), handling.vorlaView()->contentOrientation());
    EXPECT_TRUE(handling.window()->IsKeyAndVisible());
    ASSERT_NE(GetSplashScreenView(), nullptr);
    ASSERT_NE(GetActivityIndicator(), nullptr);
    // The spinner is centred in the window: 320 / 2.
    EXPECT_EQ(GetActivityIndicator()->centerX, 160);
    // While the launch screen shows, its own controller is the window's root; the game's
    // controller exists already but takes over only in showGameUI.
    EXPECT_EQ(handling.window()->GetRootViewController(), GetSplashScreenController());

    // Must be set before showGameUI, which would otherwise find no graphics to build the surface
    // with.
    GetShellFlags().graphicsInitialized = true;
    handling.showGameUI();
    EXPECT_EQ(GetSplashScreenView(), nullptr);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_TRUE(GetShellFlags().gameUIShown);
    EXPECT_EQ(handling.window()->GetRootViewController(), handling.rootViewController());
    EXPECT_EQ(rebuilds, 1);
    // The rebuild runs a frame that is not presented; the repaint after it is the first one meant
    // to be seen.
    EXPECT_EQ(frames, (std::vector<std::string>{"suppressed", "repaint"}));

    // The current orientation with a locked root: nothing; a request for landscape: the locked
    // landscape controller and a quarter turn of the window.
    frames.clear();
    handling.orientInterface(1);
    EXPECT_EQ(handling.rootViewController()->SupportedInterfaceOrientations(), 2);
    // Changing the request has no effect by itself; checkOrientationRequest asks the hook and
    // starts the turn.
    requestedOrientation = 3;
    handling.checkOrientationRequest();
    EXPECT_EQ(handling.interfaceOrientation(), 3);
    // 8 is 1 << 3, the locked controller for the orientation just requested.
    EXPECT_EQ(handling.rootViewController()->SupportedInterfaceOrientations(), 8);
    EXPECT_EQ(handling.window()->GetBounds(), (VorlaKit::Size{480, 320}));
    EXPECT_EQ(handling.vorlaView()->GetBounds(), (VorlaKit::Size{480, 320}));
    EXPECT_EQ(application.GetStatusBarOrientation(), 3);
    // The quarter turn swaps width and height, so the surface is rebuilt once more, after the
    // first rebuild in showGameUI.
    EXPECT_EQ(rebuilds, 2);

    // Automatic rotation: the autorotating controller becomes root; the same orientation with it as
    // root transitions back to the locked one.
    autorotating = true;
    handling.checkOrientationRequest();
    EXPECT_EQ(handling.rootViewController()->SupportedInterfaceOrientations(), 2 | 8 | 16);
    handling.orientInterface(3);
    EXPECT_EQ(handling.rootViewController()->SupportedInterfaceOrientations(), 8);

    // 7 is no orientation, so each of the two factories must report it and return null. Their
    // messages differ in the case of the first letter, which tells apart which one refused.
    EXPECT_NE(CaptureReports([&] { EXPECT_EQ(handling.createVorlaViewControllerForOrientation(7), nullptr); })
                  .find("bad UIInterfaceOrientation provided"),
              std::string::npos);
    EXPECT_NE(CaptureReports([&] { EXPECT_EQ(handling.createRootViewControllerForOrientation(0), nullptr); })
                  .find("Bad UIInterfaceOrientation provided"),
              std::string::npos);
}

TEST_F(ShellViewFixture, LaunchScreenImagesAndIndicatorStyles)
{
    VorlaKit::HeadlessBackend backend({375, 667});
    VorlaKit::ApplicationDelegate appDelegate;
    VorlaKit::Application application(appDelegate, backend);
    VorlaKit::Window window({375, 667});
    // The folder does not exist, so the test can check the chosen file name without needing an
    // image on disk.
    SetSplashScreenBundlePath("/nonexistent-bundle");
    ShowSplashScreen(&window);
    SplashScreen* screen = GetSplashScreenView();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->imageView(), nullptr);
    // A missing file leaves the image view empty.
    EXPECT_EQ(screen->imageView()->imagePath, "/nonexistent-bundle/LaunchImage-800-667h.png");
    EXPECT_FALSE(screen->imageView()->loaded);
    // All four orientations in the property list, but a phone's launch view is locked to portrait.
    EXPECT_EQ(GetSplashScreenController()->SupportedInterfaceOrientations(), 2 | 4);
    HideSplashScreen();
    EXPECT_EQ(GetSplashScreenView(), nullptr);
    // The fixture does not restore the bundle path, so the test does it itself.
    SetSplashScreenBundlePath("");

    // A missing style (-1) shows no spinner.
    ShowActivityIndicator(&window, -1);
    EXPECT_EQ(GetActivityIndicator(), nullptr);

    EXPECT_EQ(VorlaLaunchStoryboardName(), nullptr);
    VorlaKit::GetMainInfoDictionary().launchStoryboardName = "LaunchScreen";
    EXPECT_STREQ(VorlaLaunchStoryboardName(), "LaunchScreen");
    // TearDown leaves the property list alone, and tests without this fixture would still find the
    // launch file name in it.
    VorlaKit::ResetMainInfoDictionary();
}

TEST(RenderPluginDelegates, ArrayDelegateForwardsAndRegisters)
{
    RenderPluginArrayDelegate empty;
    VorlaDisplaySurfaceBase surface{};
    // With no plug-ins to forward to, the array delegate still has to keep the surface itself.
    empty.mainDisplayInited(&surface);
    EXPECT_EQ(empty.mainDisplaySurface, &surface);

    ShellPlugin first;
    ShellPlugin second;
    RenderPluginArrayDelegate array;
    // The array holds plain pointers; both plug-ins are declared before it and so outlive it.
    array.delegateArray = {&first, &second};
    RenderingSurfaceParams params{};
    array.onBeforeMainDisplaySurfaceRecreate(&params);
    array.onAfterMainDisplaySurfaceRecreate();
    VorlaKit::Notification notification;
    array.didFinishLaunching(notification); // not forwarded
    array.didBecomeActive(notification);
    EXPECT_EQ(first.calls, "before after active ");
    EXPECT_EQ(second.calls, "before after active ");
    // One parameter block goes to both plug-ins, and the caller reads their changes from it
    // afterwards.
    EXPECT_EQ(params.renderWidth, 320);

    // Registered for the life cycle at mainDisplayInited: a posted become-active reaches it.
    ShellPlugin alone;
    alone.mainDisplayInited(&surface);
    VorlaKit::NotificationCenter::Default().Post(VorlaKit::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(alone.calls, "active ");
}

TEST(ShellEntry, OpenURLUncaughtExceptionsAndLogRoute)
{
    VorlaKit::MainQueue queue;
    // Built with empty hooks, since opening a URL needs nothing from the engine.
    VorlaAppController controller(queue, AppControllerEngine{}, FramePumpSteps{});
    std::map<std::string, std::string> received;
    int observer = 0;
    // The user info travels as an untyped pointer, so the cast has to name exactly the map type
    // the controller posts. The map is copied here because the test reads it only after the post
    // has ended.
    VorlaKit::NotificationCenter::Default().AddObserver(
        &observer, kVorlaOnOpenURL,
        [&](const VorlaKit::Notification& n)
        { received = *static_cast<const std::map<std::string, std::string>*>(n.userInfo); });
    OpenURLRequest request;
    request.url = "vorla://level/3";
    request.annotation = "note";
    EXPECT_TRUE(controller.OpenURL(request));
    // Only the fields the request filled in have an entry.
    EXPECT_EQ(received, (std::map<std::string, std::string>{{"annotation", "note"}, {"url", "vorla://level/3"}}));
    VorlaKit::NotificationCenter::Default().RemoveObserver(&observer);

    testing::internal::CaptureStderr();
    LogUncaughtException("std::runtime_error", "broken", "frame 0\n");
    VorlaKit::PlatformLog("%s %d", "routed", 7);
    const std::string logged = testing::internal::GetCapturedStderr();
    // The exception's type and message share the first line, and the stack text brings its own
    // line end. PlatformLog adds one to its formatted text, so routed 7 ends with a line break
    // too.
    EXPECT_EQ(logged, "Uncaught exception: std::runtime_error: broken\nframe 0\nrouted 7\n");
    EXPECT_TRUE(GetShellOSVersionFlags().atLeast8_2);

    RemovedCustomisationPoints offered;
    // Only one removed hook is offered; the report must name it together with its replacement and
    // leave out the others.
    offered.createViewHierarchy = true;
    const std::string refused = CaptureReports([&] { RefuseRemovedCustomisationPoints(offered); });
    EXPECT_NE(refused.find("createViewHierarchy is deprecated and will not be implemented. Use createUI"),
              std::string::npos);
    EXPECT_EQ(refused.find("createVorlaViewImpl"), std::string::npos);
}

TEST_F(ShellViewFixture, HeadlessRunOfTheDelegateWithScriptedEvents)
{
    std::string calls;
    // The engine hooks add their names to one string, which later shows that each ran once and in
    // the order of start, scene and shutdown.
    AppControllerEngine engine;
    engine.startEngineGraphics = [&]
    {
        calls += "graphics ";
    };
    engine.loadFirstScene = [&]
    {
        calls += "scene ";
    };
    engine.targetFrameRate = []
    {
        return 60;
    };
    engine.shutdown = [&]
    {
        calls += "shutdown ";
    };
    int pumpFrames = 0;
    FramePumpSteps steps;
    steps.runFrame = [&]
    {
        ++pumpFrames;
    };
    std::vector<size_t> touchSets;
    // Replaces the fixture's empty hook and keeps only how many touches each event carried.
    GetShellViewEngine().touchesChanged = [&](PlatformTouchEventKind, const PlatformTouch*, size_t count)
    {
        touchSets.push_back(count);
    };

    // The process's main queue instead of a local one, because ApplicationMain is not handed a
    // queue by the test.
    VorlaKit::MainQueue& queue = VorlaKit::MainQueue::Main();
    // The hooks and steps are moved into the controller, so later changes have to go through
    // GetEngine; the local engine no longer counts.
    VorlaAppController controller(queue, std::move(engine), std::move(steps));
    ViewHandling handling(controller.GetFramePump());
    // The view handling needs the controller's frame pump, so the controller has to exist first
    // and its view hooks are filled in afterwards.
    controller.GetEngine().createWindowAndView = [&]
    {
        handling.createWindowAndView();
    };
    controller.GetEngine().createUI = [&]
    {
        handling.createUI();
    };
    controller.GetEngine().showGameUI = [&]
    {
        handling.showGameUI();
    };

    VorlaKit::HeadlessBackend backend({320, 480});
    using Kind = VorlaKit::ScriptedEvent::Kind;
    VorlaKit::ScriptedEvent resign;
    // Inactive from blank 3 until blank 6, which leaves out the frames of blanks 3, 4 and 5.
    resign.atBlank = 3;
    resign.kind = Kind::ResignActive;
    backend.AddEvent(resign);
    VorlaKit::ScriptedEvent active;
    active.atBlank = 6;
    active.kind = Kind::BecomeActive;
    backend.AddEvent(active);
    VorlaKit::ScriptedEvent touch;
    // After the application is active again, so the touch arrives while frames are running.
    touch.atBlank = 7;
    touch.touches.allTouches.resize(2);
    touch.changedPhase = VorlaKit::kTouchBegan;
    backend.AddEvent(touch);
    // Ends the run; without a limit ApplicationMain would keep waiting for blanks.
    backend.SetBlankLimit(9);

    // The application's callbacks are traced to standard output, so it is captured for the whole
    // run.
    testing::internal::CaptureStdout();
    EXPECT_EQ(VorlaKit::ApplicationMain(controller, backend), 0);
    const std::string lines = testing::internal::GetCapturedStdout();
    // Shutdown must come last, after the termination that the blank limit brings about.
    EXPECT_EQ(calls, "graphics scene shutdown ");
    EXPECT_NE(lines.find("-> applicationWillResignActive()"), std::string::npos);
    EXPECT_NE(lines.find("-> applicationWillTerminate()"), std::string::npos);
    // showGameUI's repaint, then one frame per blank except the three while resigned active.
    EXPECT_EQ(pumpFrames, 1 + 9 - 3);
    EXPECT_EQ(touchSets, std::vector<size_t>{2});
    // Work still queued after the run would leak into later tests that use the same main queue.
    EXPECT_TRUE(queue.IsEmpty());
}
