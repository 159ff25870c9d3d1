/*
 * Drives the touch pool with made-up touch events and compares what it reports frame by frame.
 * Down, Move and Up feed events with points and timestamps; Close returns the touches of the frame
 * and moves on to the next. A touch takes a slot whose index is its finger id, and the slot is
 * free again only after its end was reported. The pool, the view policies, the hooks and the
 * notification store are global, so state left by one step is seen by the next until it is reset.
 */
#include "Runtime/Platform/NotificationStore.h"
#include "Runtime/Platform/PlatformEventSink.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Platform/tests/PlatformInputTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <cstdio>
#include <functional>
#include <string>

namespace
{
// "finger:phase dx,dy dt" per reported touch, in report order.
std::string Describe(const std::vector<TouchRecord>& touches)
{
    // Indexed by phase: 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled. A touch in slot 0
    // that moved 5 points right and 5 down over 0.25 seconds reads "0:M 10,-10 0.25".
    static const char* const kPhases = "BMSEC";
    std::string text;
    for (const TouchRecord& touch : touches)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s%d:%c %g,%g %g", text.empty() ? "" : "; ", touch.fingerId,
                      touch.phase >= 0 && touch.phase < 5 ? kPhases[touch.phase] : '?', touch.positionDelta.x,
                      touch.positionDelta.y, double(touch.timeDelta));
        text += line;
    }
    return text;
}

using TouchPoolTest = PlatformInputTest;
} // namespace

TEST_F(TouchPoolTest, PhasesOverFrames)
{
    struct Case
    {
        const char* what;
        std::function<void(TouchPoolTest&, std::vector<std::string>&)> run;
        std::vector<std::string> frames;
    };

    // Points are two pixels and y is turned, so 5 points right is +10 and 5 points down is -10.
    const Case cases[] = {
        {"began and ended in one frame",
         [](TouchPoolTest& t, std::vector<std::string>& frames)
         {
             // Begin and end fall in one frame, so the begin is reported first with the whole
             // movement, (15 - 10) * 2 = 10, and the end waits for the next frame with no
             // movement. The third frame shows that the slot was let go.
             t.Down(7, 10, 10, 1.0);
             t.Up(7, 15, 10, 1.25);
             frames.push_back(Describe(t.Close()));
             frames.push_back(Describe(t.Close()));
             frames.push_back(Describe(t.Close()));
         },
         {"0:B 10,0 0.25", "0:E 0,0 0.25", ""}},
        {"a still finger beside a moving one",
         [](TouchPoolTest& t, std::vector<std::string>& frames)
         {
             t.Down(1, 10, 10, 1.0);
             frames.push_back(Describe(t.Close()));
             t.Move(1, 15, 15, 1.25);
             frames.push_back(Describe(t.Close()));
             // This event changes only finger 2, so finger 1 turns stationary: its movement drops
             // to 0 while its time delta stays at the 0.25 of its last move.
             t.Down(2, 100, 100, 1.5);
             frames.push_back(Describe(t.Close()));
             t.Move(2, 100, 105, 1.75);
             frames.push_back(Describe(t.Close()));
         },
         {"0:B 0,0 0", "0:M 10,-10 0.25", "0:S 0,0 0.25; 1:B 0,0 0", "0:S 0,0 0.25; 1:M 0,-10 0.25"}},
        {"two moves in one frame add up",
         [](TouchPoolTest& t, std::vector<std::string>& frames)
         {
             t.Down(1, 10, 10, 1.0);
             frames.push_back(Describe(t.Close()));
             // Movement and time are summed over both moves: (10, 0) plus (10, -10) is 20,-10, and
             // 0.125 plus 0.375 is 0.5.
             t.Move(1, 15, 10, 1.125);
             t.Move(1, 20, 15, 1.5);
             frames.push_back(Describe(t.Close()));
         },
         {"0:B 0,0 0", "0:M 20,-10 0.5"}},
        {"a freed id is taken again by a later finger",
         [](TouchPoolTest& t, std::vector<std::string>& frames)
         {
             t.Down(11, 10, 10, 1.0);
             t.Down(12, 20, 10, 1.0);
             t.Down(13, 30, 10, 1.0);
             frames.push_back(Describe(t.Close()));
             t.Up(11, 10, 10, 1.5);
             frames.push_back(Describe(t.Close()));
             // Finger 11's end was reported by the Close before, so slot 0 is the lowest free one
             // and finger 14 gets id 0.
             t.Down(14, 40, 10, 2.0);
             frames.push_back(Describe(t.Close()));
         },
         {"0:B 0,0 0; 1:B 0,0 0; 2:B 0,0 0", "0:E 0,0 0.5; 1:S 0,0 0; 2:S 0,0 0", "0:B 0,0 0; 1:S 0,0 0; 2:S 0,0 0"}},
        {"id 0 pressed, released and pressed again in one frame",
         [](TouchPoolTest& t, std::vector<std::string>& frames)
         {
             t.Down(0, 10, 10, 1.0);
             t.Up(0, 10, 10, 1.125);
             // Slot 0 still holds an end that was not reported yet, so the second press takes slot
             // 1 though the platform id is the same. Platform id 0 is an ordinary id here, not a
             // mark for an empty slot.
             t.Down(0, 30, 10, 1.25);
             frames.push_back(Describe(t.Close()));
             frames.push_back(Describe(t.Close()));
         },
         {"0:B 0,0 0.125; 1:B 0,0 0", "0:E 0,0 0.125; 1:S 0,0 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Gives each case a fresh pool; the framework itself calls SetUp and TearDown only once
        // around the whole test.
        TearDown();
        SetUp();
        std::vector<std::string> frames;
        c.run(*this, frames);
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(TouchPoolTest, StationarySetMembersThroughTheSinkKeepTheirTimeDelta)
{
    // The kit hands the sink the whole set; only its changed members are updates.
    std::vector<PlatformTouch> set = {MakeTouch(1, 0, 10, 10, 1.0)};
    GetTouchPoolEventSink().TouchesChanged(kPlatformTouchesBegan, set.data(), set.size());
    GetTouchPoolEventSink().UpdateInput();
    set[0].phase = 1;
    set[0].timestamp = 1.5;
    GetTouchPoolEventSink().TouchesChanged(kPlatformTouchesMoved, set.data(), set.size());
    GetTouchPoolEventSink().UpdateInput();
    // Touch 1 is in the set again but unchanged, so it keeps the 0.5 of its move (1.5 - 1.0);
    // taken as an update, its same timestamp would give 0. Touch 2 reads stationary because the
    // UpdateInput before Close already ended the frame it began in.
    set[0].phase = 2;
    set.push_back(MakeTouch(2, 0, 50, 50, 2.0));
    GetTouchPoolEventSink().TouchesChanged(kPlatformTouchesBegan, set.data(), set.size());
    GetTouchPoolEventSink().UpdateInput();
    EXPECT_EQ(Describe(Close()), "0:S 0,0 0.5; 1:S 0,0 0");
    EXPECT_EQ(&GetInputTouchSource(), &GetTouchPoolSource());
}

TEST_F(TouchPoolTest, TheHundredTwentyNinthTouchIsDroppedAndTheOthersStay)
{
    // Ids 1 to 128 fill slots 0 to 127, so the last touch has finger id 127 and x 128.
    for (int64_t id = 1; id <= 128; ++id)
    {
        Down(id, float(id), 10, 1.0);
    }
    const std::string reports = CaptureReports([this] { Down(129, 200, 10, 1.0); });
    EXPECT_EQ(CountOccurrences(reports, "Out of free touches!"), 1u) << reports;
    // In the reporter's form: the entry ends in a blank line.
    EXPECT_NE(reports.find("Out of free touches!\n\n"), std::string::npos) << reports;
    const std::vector<TouchRecord> touches = Close();
    ASSERT_EQ(touches.size(), 128u);
    EXPECT_EQ(touches.back().fingerId, 127);
    EXPECT_EQ(touches.back().rawPosition.x, 128.0f);
}

TEST_F(TouchPoolTest, NewTouchesTakeTheLowestFreedSlotsOfATableThatWasFull)
{
    for (int64_t id = 1; id <= 128; ++id)
    {
        Down(id, float(id), 10, 1.0);
    }
    std::string reports = CaptureReports([this] { Down(129, 200, 10, 1.0); });
    EXPECT_EQ(CountOccurrences(reports, "Out of free touches!"), 1u) << reports;
    // Touch 129 got no slot; it is taken out of the held set so that later events do not bring it
    // again.
    m_Held.pop_back();
    Close();
    // Fingers 99 and 5 lift; their slots are free once their ends were reported.
    Up(100, 100, 10, 1.5);
    Up(6, 6, 10, 1.5);
    Close();
    // Slot 99 was lifted before slot 5, yet the first new touch gets 5: the lowest index wins, not
    // the order of release. The third new touch finds all 128 slots taken again.
    Down(200, 1, 1, 2.0);
    Down(201, 2, 2, 2.0);
    reports = CaptureReports([this] { Down(202, 3, 3, 2.0); });
    EXPECT_EQ(CountOccurrences(reports, "Out of free touches!"), 1u) << reports;
    EXPECT_EQ(GetLiveTouchSlot(5).touch.id, 200);
    EXPECT_EQ(GetLiveTouchSlot(99).touch.id, 201);
    // A reset frees the whole table again, from its first slot.
    ResetTouchPool();
    m_Held.clear();
    Down(300, 1, 1, 3.0);
    EXPECT_EQ(GetLiveTouchSlot(0).touch.id, 300);
    EXPECT_EQ(GetLiveTouchCount(), 1u);
}

TEST_F(TouchPoolTest, AStaleTouchIsCanceledReportedOnceAndFreed)
{
    Down(1, 10, 10, 1.0);
    Down(2, 20, 10, 1.0);
    Close();
    // The kit lost touch 1 without an end: the next event's set lacks it.
    m_Held.erase(m_Held.begin());
    std::string reports = CaptureReports([this] { Move(2, 25, 10, 1.25); });
    EXPECT_EQ(CountOccurrences(reports, "Stale touch detected!"), 1u) << reports;
    EXPECT_NE(reports.find("Stale touch detected!\n\n"), std::string::npos) << reports;
    EXPECT_EQ(Describe(Close()), "0:C 0,0 0; 1:M 10,0 0.25");
    reports = CaptureReports([this] { Move(2, 30, 10, 1.5); });
    EXPECT_EQ(reports, "");
    EXPECT_EQ(Describe(Close()), "1:M 10,0 0.25");
    // Slot 0 is counted although nothing holds it, so this count is not the number of fingers
    // down.
    EXPECT_EQ(GetLiveTouchCount(), 2u);
    EXPECT_FALSE(GetLiveTouchSlot(0).touch.held);
}

TEST_F(TouchPoolTest, PointsBecomeScreenPixelsFromTheBottomLeft)
{
    // At two pixels a point, y becomes (480 - y) * 2: the top edge maps to 960 and the bottom edge
    // to 0. The rawPosition checked below stays in points from the top left.
    EXPECT_EQ(ViewPointToScreenPixels(Vector2f(320, 480), 0, 0), Vector2f(0, 960));
    EXPECT_EQ(ViewPointToScreenPixels(Vector2f(320, 480), 160, 480), Vector2f(320, 0));
    Down(1, 0, 0, 1.0);
    const std::vector<TouchRecord> touches = Close();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].position, Vector2f(0, 960));
    EXPECT_EQ(touches[0].rawPosition, Vector2f(0, 0));
}

TEST_F(TouchPoolTest, ViewPoliciesChooseWhetherAndWhereTouchesAreMeasured)
{
    static const int toolbarTag = 0;
    static const int bannerTag = 0;
    static const int ownTag = 0;
    const void* toolbar = &toolbarTag;
    const void* banner = &bannerTag;
    const void* own = &ownTag;
    SetTouchViewPolicy(toolbar, TouchesIgnored);
    SetTouchViewPolicy(banner, TouchesInMainView);
    // A 160 x 240 point view at (100, 100) of the rendering view.
    auto onView = [](const void* view, int64_t id, float x, float y)
    {
        PlatformTouch touch = MakeTouch(id, 0, x + 100, y + 100, 1.0);
        touch.view = view;
        touch.viewX = touch.viewPreviousX = x;
        touch.viewY = touch.viewPreviousY = y;
        touch.viewWidth = 160;
        touch.viewHeight = 240;
        return touch;
    };
    const PlatformTouch touches[] = {onView(toolbar, 1, 10, 10), onView(banner, 2, 10, 10), onView(own, 3, 10, 10)};
    // The toolbar's touch is left out of every later set too: it never had a slot, so it is not stale.
    const std::string reports = CaptureReports(
        [&]
        {
            ProcessTouchEvent(touches, touches);
            ProcessTouchEvent({}, std::span<const PlatformTouch>(touches + 1, 2));
        });
    EXPECT_EQ(reports, "");
    std::vector<TouchRecord> reported = Close();
    ASSERT_EQ(reported.size(), 2u);
    // The banner is measured in the main view: 110 * 2 = 220 and (480 - 110) * 2 = 740. The view
    // without a policy is stretched over the whole 640 x 960 screen: 10 / 160 * 640 = 40 and (240
    // - 10) / 240 * 960 = 920.
    EXPECT_EQ(reported[0].rawPosition, Vector2f(110, 110));
    EXPECT_EQ(reported[0].position, Vector2f(220, 740));
    EXPECT_EQ(reported[1].rawPosition, Vector2f(10, 10));
    EXPECT_EQ(reported[1].position, Vector2f(40, 920));

    ResetTouchPool();
    ClearTouchViewPolicy(banner);
    SetTouchViewPolicy(toolbar, 2);
    const PlatformTouch again[] = {onView(toolbar, 4, 10, 10), onView(banner, 5, 10, 10)};
    ProcessTouchEvent(again, again);
    reported = Close();
    ASSERT_EQ(reported.size(), 2u);
    // Measuring in the main view would give 110; with the banner's policy cleared and the
    // toolbar's set to 2, both touches are measured in their own view.
    EXPECT_EQ(reported[0].rawPosition, Vector2f(10, 10));
    EXPECT_EQ(reported[1].rawPosition, Vector2f(10, 10));
    ClearTouchViewPolicy(toolbar);
}

TEST_F(TouchPoolTest, ResetsFreeEverySlotAndCountFrames)
{
    Down(1, 10, 10, 1.0);
    Close();
    EXPECT_EQ(GetInputFrame(), 2u);
    EXPECT_EQ(GetActiveTouchCount(), 1u);
    static int stops = 0;
    stops = 0;
    GetTouchPoolHooks().stopOrientationNotifications = []
    {
        ++stops;
    };
    ShutdownInput();
    EXPECT_EQ(GetLiveTouchCount(), 0u);
    // No touch used slot 5 in this test, so its finger id 5 and canceled phase come from the reset
    // and not from an ended touch.
    EXPECT_EQ(GetLiveTouchSlot(5).record.fingerId, 5);
    EXPECT_EQ(GetLiveTouchSlot(5).record.phase, 4);
    ResetInput();
    EXPECT_EQ(GetInputFrame(), 1u);
    EXPECT_EQ(stops, 1);
    GetTouchPoolHooks() = TouchPoolHooks{};
    EXPECT_TRUE(Close().empty());
}

TEST(TouchPoolSink, NotificationsReachTheNotificationStore)
{
    ClearNotificationStore();
    PlatformValue payload = PlatformValue::Dictionary();
    payload.Set("id", PlatformValue::Integer(7));
    GetPlatformEventSink().StoreRemoteNotification(payload);
    const uint8_t token[] = {4, 2};
    GetPlatformEventSink().StoreDeviceToken(token, sizeof(token));
    GetPlatformEventSink().StoreRegistrationError(nullptr);
    GetPlatformEventSink().StoreLocalNotification(PlatformLocalNotification());
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[0].userInfo, payload);
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{4, 2}));
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    EXPECT_EQ(GetReceivedLocalNotifications().size(), 1u);
    ClearNotificationStore();
}
