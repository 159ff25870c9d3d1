/*
 * Drives the application kit through a headless backend, scripted events and direct calls, then
 * compares what was recorded with the expected sequence. The recording classes turn callbacks into
 * text, so one comparison checks both their order and their number. The notification center, the
 * device description and the main info dictionary outlive a single test, so the tests that change
 * them put them back before they end.
 */
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Application/AppKitWindowed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Each callback adds one word and a space, so a repeated or missing call changes the whole string;
// expected strings therefore end in a space.
class KitRecordingDelegate final : public VorlaKit::ApplicationDelegate
{
public:
    bool DidFinishLaunching() override
    {
        calls += "launch ";
        return true;
    }

    void DidBecomeActive() override { calls += "active "; }

    void WillResignActive() override { calls += "resign "; }

    void DidEnterBackground() override { calls += "background "; }

    void WillEnterForeground() override { calls += "foreground "; }

    void WillTerminate() override { calls += "terminate "; }

    std::string calls;
};

// Logs a touch call as its name and the number of touches in the event, such as "began 1". That
// number covers the whole set, not only the touches that changed.
class KitRecordingView final : public VorlaKit::View
{
public:
    using View::View;

    void LayoutSubviews() override { ++layouts; }

    void TouchesBegan(const VorlaKit::TouchEvent& event) override { Record("began", event); }

    void TouchesMoved(const VorlaKit::TouchEvent& event) override { Record("moved", event); }

    void TouchesEnded(const VorlaKit::TouchEvent& event) override { Record("ended", event); }

    void Record(const char* what, const VorlaKit::TouchEvent& event)
    {
        calls.push_back(std::string(what) + " " + std::to_string(event.allTouches.size()));
    }

    int layouts = 0;
    std::vector<std::string> calls;
};

// Records both the older rotation calls and the size-change call, so the text shows which of the
// two the application chose. The mask is a plain field so that a test can change what is supported
// between rotations.
class KitRotatingController final : public VorlaKit::ViewController
{
public:
    int SupportedInterfaceOrientations() const override { return mask; }

    void WillRotateToInterfaceOrientation(int to, double) override { calls += "will" + std::to_string(to) + " "; }

    void DidRotateFromInterfaceOrientation(int from) override { calls += "did" + std::to_string(from) + " "; }

    void ViewWillTransitionToSize(VorlaKit::Size size, VorlaKit::TransitionCoordinator& coordinator) override
    {
        calls += "transition " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + " ";
        // In a rotation matrix a is the cosine and b the sine, so atan2(b, a) gives the angle
        // back; a quarter turn has a = 0 and b = 1, which gives pi/2.
        angle = std::atan2(coordinator.targetTransform.b, coordinator.targetTransform.a);
        // Only RunCompletions writes "completed", so its place after "transition" shows that the
        // coordinator was run. The lambda holds this controller's pointer, which must stay valid
        // until then.
        coordinator.AnimateAlongsideTransition([this] { calls += "completed "; });
    }

    int mask = VorlaKit::kAllInterfaceOrientationsMask;
    double angle = 0;
    std::string calls;
};
} // namespace

TEST(ApplicationKit, LifeCycleCallsEachChangeOnceAndPostsItsNotification)
{
    KitRecordingDelegate delegate;
    VorlaKit::HeadlessBackend backend;
    VorlaKit::Application application(delegate, backend);
    int posted = 0;
    int observer = 0;
    // The address of the local serves only as the key for removal. The lambda refers to the local
    // counter, so the observer has to be removed before the test returns.
    VorlaKit::NotificationCenter::Default().AddObserver(&observer, VorlaKit::kApplicationWillResignActiveNotification,
                                                        [&](const VorlaKit::Notification&) { ++posted; });
    application.Launch();
    application.BecomeActive();
    // Already active, so this adds no second "active" to the record.
    application.BecomeActive();
    application.ResignActive();
    application.ResignActive();
    application.BecomeActive();
    // Minimise: resign, then background; restore: foreground, then active.
    application.EnterBackground();
    // One call from the background is expected to give both "foreground" and "active".
    application.BecomeActive();
    // Terminating while active adds "terminate" alone, with no "resign" before it; the second call
    // adds nothing.
    application.Terminate();
    application.Terminate();
    EXPECT_EQ(delegate.calls, "launch active resign active resign background foreground active terminate ");
    // One post comes from the first ResignActive and one from EnterBackground, which resigns
    // first; the repeated ResignActive posts none.
    EXPECT_EQ(posted, 2);
    VorlaKit::NotificationCenter::Default().RemoveObserver(&observer);
}

TEST(ApplicationKit, WindowEventsAndBackendChoice)
{
    using VorlaKit::LifeCycleStep;
    using VorlaKit::WindowEventKind;
    EXPECT_EQ(VorlaKit::LifeCycleStepsForWindowEvent(WindowEventKind::FocusGained),
              std::vector<LifeCycleStep>{LifeCycleStep::BecomeActive});
    EXPECT_EQ(VorlaKit::LifeCycleStepsForWindowEvent(WindowEventKind::FocusLost),
              std::vector<LifeCycleStep>{LifeCycleStep::ResignActive});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(VorlaKit::LifeCycleStepsForWindowEvent(WindowEventKind::Minimized),
              (std::vector<LifeCycleStep>{LifeCycleStep::ResignActive, LifeCycleStep::EnterBackground}));
    EXPECT_EQ(VorlaKit::LifeCycleStepsForWindowEvent(WindowEventKind::Restored),
              (std::vector<LifeCycleStep>{LifeCycleStep::EnterForeground, LifeCycleStep::BecomeActive}));
    EXPECT_EQ(VorlaKit::LifeCycleStepsForWindowEvent(WindowEventKind::Closed),
              std::vector<LifeCycleStep>{LifeCycleStep::Terminate});

    struct Case
    {
        const char* display;
        const char* wayland;
        bool headless;
        VorlaKit::BackendKind kind;
    };

    // A null or empty name counts as no display, either name alone is enough for a window, and the
    // headless request wins even when both are set.
    const Case cases[] = {
        {nullptr, nullptr, false, VorlaKit::BackendKind::Headless},
        {"", "", false, VorlaKit::BackendKind::Headless},
        {":0", nullptr, false, VorlaKit::BackendKind::Windowed},
        {nullptr, "wayland-0", false, VorlaKit::BackendKind::Windowed},
        {":0", "wayland-0", true, VorlaKit::BackendKind::Headless},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VorlaKit::ChooseBackendKind(c.display, c.wayland, c.headless), c.kind)
            << (c.display ? c.display : "null") << " " << c.headless;
    }
}

TEST(ApplicationKit, TouchTrackerGivesTheWholeSetEachTime)
{
    VorlaKit::TouchTracker tracker;
    VorlaKit::TouchEvent event;
    ASSERT_TRUE(tracker.Down(0, 10, 20, 0.1, event));
    // The identifiers need not be adjacent; the touches are found in the event in the order they
    // went down.
    ASSERT_TRUE(tracker.Down(3, 50, 60, 0.2, event));
    ASSERT_EQ(event.allTouches.size(), 2u);
    // The first finger did nothing in this event but is still listed, as stationary.
    EXPECT_EQ(event.allTouches[0].phase, VorlaKit::kTouchStationary);
    EXPECT_EQ(event.allTouches[1].phase, VorlaKit::kTouchBegan);
    ASSERT_TRUE(tracker.Move(0, 15, 25, 0.3, event));
    EXPECT_EQ(event.allTouches[0].phase, VorlaKit::kTouchMoved);
    // The previous position is the one before this move, so (10, 20) moves to (15, 25) and both
    // ends can be read from the one event.
    EXPECT_EQ(event.allTouches[0].previousX, 10);
    EXPECT_EQ(event.allTouches[0].x, 15);
    ASSERT_TRUE(tracker.Up(0, 15, 25, 0.4, event));
    EXPECT_EQ(event.allTouches.size(), 2u); // the ended touch is still in its own event
    // The lifted touch has already left the active set, though the event above still lists it.
    EXPECT_EQ(tracker.GetActiveCount(), 1u);
    // A mouse moved without a button down is no touch.
    EXPECT_FALSE(tracker.Move(0, 1, 1, 0.5, event));
    // Touch 3 never went up, so a second press under the same identifier is refused.
    EXPECT_FALSE(tracker.Down(3, 0, 0, 0.6, event));
}

TEST(ApplicationKit, TouchesLandOnTheViewUnderThemAndGoToTheFirstThatTakesThem)
{
    KitRecordingDelegate delegate;
    VorlaKit::HeadlessBackend backend({320, 480});
    VorlaKit::Application application(delegate, backend);
    VorlaKit::Window window({320, 480});
    KitRecordingView taker({320, 480});
    taker.takesTouches = true;
    KitRecordingView bar({100, 40});
    // The bar covers x from 10 to 110 and y from 400 to 440 of the window.
    bar.SetOrigin({10, 400});
    KitRecordingView hiddenCover({320, 480});
    hiddenCover.hidden = true;
    hiddenCover.takesTouches = true;
    window.AddSubview(&taker);
    taker.AddSubview(&bar);
    // Added last, so it lies in front of the others; only its hidden flag keeps it from winning
    // the hits below.
    window.AddSubview(&hiddenCover);
    application.SetKeyWindow(&window);

    EXPECT_EQ(window.HitTest({15, 405}), &bar);
    // In the bar's points this is (5, -5), just above its top edge, so the hit falls back to the
    // parent.
    EXPECT_EQ(window.HitTest({15, 395}), &taker);
    EXPECT_EQ(window.HitTest({400, 10}), nullptr);
    EXPECT_EQ(bar.ConvertFromWindow({15, 405}), (VorlaKit::Point{5, 5}));

    VorlaKit::TouchEvent event;
    event.allTouches.resize(1);
    event.allTouches[0].x = 15;
    event.allTouches[0].y = 405;
    application.DeliverTouches(event, VorlaKit::kTouchBegan);
    // The bar takes no touches: its parent does. The touch keeps the bar once it moves off it.
    EXPECT_EQ(taker.calls, std::vector<std::string>{"began 1"});
    EXPECT_TRUE(bar.calls.empty());
    event.allTouches[0].phase = VorlaKit::kTouchMoved;
    // Now outside the bar but still over the parent.
    event.allTouches[0].y = 100;
    // Switched on only after the touch began. A new hit test at y 100 would find the parent, so
    // the bar getting "moved 1" shows that the view chosen at the start is kept.
    bar.takesTouches = true;
    application.DeliverTouches(event, VorlaKit::kTouchMoved);
    EXPECT_EQ(bar.calls, std::vector<std::string>{"moved 1"});
}

TEST(ApplicationKit, VerticalBlankTimerRunsAtSixtyHertz)
{
    VorlaKit::VerticalBlankTimer timer;
    const auto start = VorlaKit::VerticalBlankTimer::Clock::now();
    const auto first = timer.NextBlank(start);
    // Given the same time again, the timer moves on from its own schedule: the two results are one
    // and two periods after the start. The tolerance covers rounding to clock ticks.
    const auto second = timer.NextBlank(start);
    EXPECT_NEAR(std::chrono::duration<double>(second - first).count(), 1.0 / 60.0, 1e-6);
    // Late by a second: the next blank is one period from now, not a burst of missed ones.
    const auto late = start + std::chrono::seconds(1);
    // The schedule stands two periods after the start, about 33 ms, so a full second is more than
    // one period late and makes it start over.
    EXPECT_NEAR(std::chrono::duration<double>(timer.NextBlank(late) - late).count(), 1.0 / 60.0, 1e-6);
}

TEST(ApplicationKit, ScriptedEventsReachWindowViewsAndScreens)
{
    KitRecordingDelegate delegate;
    VorlaKit::HeadlessBackend backend({640, 480});
    VorlaKit::Application application(delegate, backend);
    VorlaKit::Window window(application.GetMainScreen().GetBounds());
    // Declared after the window, so it is destroyed first and takes itself out of the window's
    // list.
    KitRecordingView view(window.GetBounds());
    view.resizesWithParent = true;
    view.takesTouches = true;
    KitRotatingController controller;
    controller.SetView(&view);
    window.SetRootViewController(&controller);
    application.SetKeyWindow(&window);

    std::vector<std::string> screens;
    int observer = 0;
    VorlaKit::NotificationCenter& center = VorlaKit::NotificationCenter::Default();
    center.AddObserver(&observer, VorlaKit::kScreenDidConnectNotification,
                       [&](const VorlaKit::Notification&) { screens.push_back("connect"); });
    center.AddObserver(&observer, VorlaKit::kScreenDidDisconnectNotification,
                       [&](const VorlaKit::Notification&) { screens.push_back("disconnect"); });

    VorlaKit::ScriptedEvent touch;
    touch.atBlank = 1;
    // Two touches travel in one event, which must arrive as one call with both and not as two
    // calls.
    touch.touches.allTouches.resize(2);
    touch.changedPhase = VorlaKit::kTouchEnded;
    backend.AddEvent(touch);
    VorlaKit::ScriptedEvent resize;
    resize.kind = VorlaKit::ScriptedEvent::Kind::Resize;
    resize.size = {800, 600};
    backend.AddEvent(resize);
    VorlaKit::ScriptedEvent connect;
    connect.kind = VorlaKit::ScriptedEvent::Kind::ScreenConnect;
    connect.size = {1920, 1080};
    backend.AddEvent(connect);
    VorlaKit::ScriptedEvent disconnect;
    // Comes at the second blank because the screen has to be connected before it can leave; index
    // 1 is the screen added after the main one.
    disconnect.atBlank = 2;
    disconnect.kind = VorlaKit::ScriptedEvent::Kind::ScreenDisconnect;
    disconnect.screenIndex = 1;
    backend.AddEvent(disconnect);
    // Ends Run, so it must lie beyond the last scripted blank, which is 2.
    backend.SetBlankLimit(3);

    application.Launch();
    application.BecomeActive();
    application.Run();
    EXPECT_EQ(application.GetVerticalBlankCount(), 3);
    EXPECT_EQ(view.calls, std::vector<std::string>{"ended 2"});
    // The resize reaches the view by way of the window: the view follows its parent, so it goes
    // from 640x480 to 800x600.
    EXPECT_EQ(view.GetBounds(), (VorlaKit::Size{800, 600}));
    // Only a lower bound, since the number of layouts is not what this test fixes.
    EXPECT_GE(view.layouts, 1);
    EXPECT_EQ(screens, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_EQ(application.GetScreens().size(), 1u);
    center.RemoveObserver(&observer);
}

TEST(ApplicationKit, RotationSwapsTheWindowAndCallsTheControllerBySystemVersion)
{
    KitRecordingDelegate delegate;
    VorlaKit::HeadlessBackend backend({480, 640});
    VorlaKit::Application application(delegate, backend);
    VorlaKit::Window window(application.GetMainScreen().GetBounds());
    KitRecordingView view(window.GetBounds());
    view.resizesWithParent = true;
    KitRotatingController controller;
    controller.SetView(&view);
    window.SetRootViewController(&controller);
    application.SetKeyWindow(&window);

    // Turns from portrait to landscape right, which swaps 480x640 to 640x480 for the screen, the
    // window and the view that follows it.
    application.RotateDevice(3);
    EXPECT_EQ(controller.calls, "transition 640x480 completed ");
    // The transform carries the difference between the two orientations: pi/2 for landscape right
    // less 0 for portrait.
    EXPECT_NEAR(controller.angle, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(view.GetBounds(), (VorlaKit::Size{640, 480}));
    EXPECT_EQ(application.GetMainScreen().GetBounds(), (VorlaKit::Size{640, 480}));
    EXPECT_EQ(controller.GetInterfaceOrientation(), 3);
    EXPECT_EQ(application.GetStatusBarOrientation(), 3);

    // An orientation the controller does not support is not followed.
    controller.calls.clear();
    // Allows orientation 3 only, as 1 shifted left by 3 is 8. Portrait has the mask 2, and 8 & 2
    // is 0, so the rotation below is refused.
    controller.mask = 8;
    application.RotateDevice(1);
    EXPECT_EQ(controller.calls, "");

    // Below version 8 the application is expected to use the older pair of rotation calls.
    VorlaKit::GetCurrentDevice().systemVersion = "7.1";
    controller.mask = VorlaKit::kAllInterfaceOrientationsMask;
    application.RotateDevice(4);
    // The first call names the new orientation and the second the old one. The old one is still 3
    // because the turn to portrait was refused.
    EXPECT_EQ(controller.calls, "will4 did3 ");
    // Going from one landscape to the other leaves width and height as they were.
    EXPECT_EQ(view.GetBounds(), (VorlaKit::Size{640, 480}));
    // The description is shared, so the default version must be restored for the tests that run
    // later.
    VorlaKit::GetCurrentDevice() = VorlaKit::DeviceDescription();
}

TEST(ApplicationKit, InfoAnswersAndSystemVersions)
{
    // Starts from the default entries, whatever an earlier test left in the shared dictionary.
    VorlaKit::ResetMainInfoDictionary();
    bool hidden = false;
    int style = 0;
    std::string text;
    std::vector<std::string> orientations;
    // A false result means that the entry is absent, which is a different answer from an entry
    // whose value is false.
    EXPECT_FALSE(VorlaKit::InfoBool("UIStatusBarHidden", hidden));
    EXPECT_FALSE(VorlaKit::InfoString("UIStatusBarStyle", text));
    EXPECT_FALSE(VorlaKit::InfoString("UILaunchStoryboardName", text));
    EXPECT_FALSE(VorlaKit::InfoInteger("Vorla_LoadingActivityIndicatorStyle", style));
    ASSERT_TRUE(VorlaKit::InfoStringArray("UISupportedInterfaceOrientations", orientations));
    EXPECT_EQ(orientations.size(), 4u);
    // Marks the entry as present while its value is 0. Since style is 0 already, it is the true
    // result below that tells a stored zero from a missing entry.
    VorlaKit::GetMainInfoDictionary().hasActivityIndicatorStyle = true;
    VorlaKit::GetMainInfoDictionary().activityIndicatorStyle = 0;
    ASSERT_TRUE(VorlaKit::InfoInteger("Vorla_LoadingActivityIndicatorStyle", style));
    EXPECT_EQ(style, 0);
    VorlaKit::ResetMainInfoDictionary();

    EXPECT_EQ(VorlaKit::GetCurrentDevice().systemVersion, "8.2");

    struct Case
    {
        const char* version;
        const char* minimum;
        bool atLeast;
    };

    // Parts compare as numbers, not as text: 8.10 is above 8.9, and 8.2 is below 8.10. A missing
    // part counts as zero, so 8 meets 8.0, and the first differing part decides, so 7.1.2 stays
    // below 8.0.
    const Case cases[] = {
        {"8.2", "7.0", true},  {"8.2", "8.2", true}, {"8.2", "8.10", false},
        {"8.10", "8.9", true}, {"8", "8.0", true},   {"7.1.2", "8.0", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VorlaKit::SystemVersionAtLeast(c.version, c.minimum), c.atLeast) << c.version << " " << c.minimum;
    }
}
