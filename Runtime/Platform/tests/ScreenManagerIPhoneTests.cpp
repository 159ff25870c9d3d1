/*
 * Checks how the platform's screen manager combines what the system reports with what scripts
 * request. Reports of size and orientation go in through UpdateScreenSizeAndOrientation, requests
 * through the manager, and both meet in one process-wide state that the fixture resets for each
 * test. Requested sizes show up in the current size only with the next report, so the order of the
 * calls matters in these tests.
 */
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

namespace
{
// The platform's screen manager as start-up makes it, over a fresh process-wide state.
class ScreenManagerIPhoneTest : public testing::Test
{
protected:
    ScreenManagerIPhoneTest()
    {
        GetScreenStateIPhone() = ScreenStateIPhone{};
        // Starts as true so that the sleep timeout test can see it turn false.
        SetScreenMaySleep(true);
        InitializeScreenManager();
    }

    ~ScreenManagerIPhoneTest() override { CleanupScreenManager(); }

    ScreenManager& Screen() { return GetScreenManager(); }
};
} // namespace

TEST_F(ScreenManagerIPhoneTest, ReportedOrientationFollowsTheSurfaceShape)
{
    // The other expectations depend on start-up having made the platform's own class and not the
    // base one.
    ASSERT_NE(dynamic_cast<ScreenManagerIPhone*>(&Screen()), nullptr);

    // The surface shape wins over a reported orientation that contradicts it. On a wide surface 1
    // becomes 3 and 2 becomes 4; on a tall one the pairs cross, so 3 becomes 2 and 4 becomes 1. An
    // orientation that fits the shape is stored unchanged.
    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t reported;
        int32_t stored;
    };

    for (const Case& c : {Case{2048, 1536, 1, 3}, Case{2048, 1536, 2, 4}, Case{640, 1136, 3, 2}, Case{640, 1136, 4, 1},
                          Case{640, 1136, 1, 1}, Case{2048, 1536, 4, 4}})
    {
        EXPECT_EQ(UpdateScreenSizeAndOrientation(c.width, c.height, c.reported), c.stored) << c.reported;
        EXPECT_EQ(Screen().GetScreenOrientation(), c.stored);
        EXPECT_EQ(Screen().GetWidth(), c.width);
        EXPECT_EQ(Screen().GetHeight(), c.height);
        EXPECT_EQ(GetOrientationToApply(), c.stored);
    }
    // Orientation 0 stores the size and nothing else.
    EXPECT_EQ(UpdateScreenSizeAndOrientation(10, 20, 0), 0);
    EXPECT_EQ(GetScreenStateIPhone().systemWidth, 10);
    // Still the width of the last case in the loop, as the report of 10 x 20 reached only the
    // system size.
    EXPECT_EQ(Screen().GetWidth(), 2048);
}

TEST_F(ScreenManagerIPhoneTest, RequestedSizeFollowsTheOrientationAndOverridesReports)
{
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    // Orientation 1 is upright, so the wide request is turned to 768 x 1024 when it is stored.
    Screen().RequestResolution(1024, 768, 1, -1);
    EXPECT_EQ(GetScreenStateIPhone().requestedWidth, 768);
    EXPECT_EQ(GetScreenStateIPhone().requestedHeight, 1024);
    // The current size waits for the next report.
    EXPECT_EQ(Screen().GetWidth(), 640);
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    EXPECT_EQ(Screen().GetWidth(), 768);
    EXPECT_EQ(Screen().GetHeight(), 1024);
    // Turning to orientation 3 swaps the stored request back to 1024 x 768, and the reported 1136
    // x 640 stays overridden.
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(Screen().GetWidth(), 1024);
    EXPECT_EQ(Screen().GetHeight(), 768);
    // The base request is kept for the per-frame apply, which the platform accepts.
    EXPECT_TRUE(Screen().ApplyRequestedResolution());

    // A request of 0 x 0 drops the override, so the next report's own width of 1136 comes through.
    Screen().RequestResolution(0, 0, 1, -1);
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(Screen().GetWidth(), 1136);
    // Takes effect at once, without waiting for a report.
    SetScreenRenderingSize(300, 200);
    EXPECT_EQ(Screen().GetCurrentResolution().width, 300);
    EXPECT_EQ(Screen().GetCurrentResolution().refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, AutorotationRequestSurvivesReports)
{
    UpdateScreenSizeAndOrientation(640, 1136, 1);
    // Orientation 5 asks for autorotation. It is kept apart from the orientation to apply, which
    // goes on following the reports.
    Screen().RequestOrientation(5);
    EXPECT_TRUE(IsAutoRotationRequested());
    UpdateScreenSizeAndOrientation(1136, 640, 4);
    EXPECT_TRUE(IsAutoRotationRequested());
    EXPECT_EQ(GetOrientationToApply(), 4);

    // A fixed orientation ends autorotation, yet the next report still decides which orientation
    // is applied: 3, not the requested 2.
    Screen().RequestOrientation(2);
    EXPECT_FALSE(IsAutoRotationRequested());
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(GetOrientationToApply(), 3);

    // A requested size is fitted to the requested orientation.
    Screen().RequestResolution(1000, 500, 1, -1);
    // The refit happens on the request itself, without a new report: 1000 x 500 becomes 500 wide
    // for the upright orientation 1.
    Screen().RequestOrientation(1);
    EXPECT_EQ(GetScreenStateIPhone().requestedWidth, 500);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutDpiAndTheOrientationSetter)
{
    // A timeout of -1 keeps the screen awake, so the may-sleep flag turns false.
    Screen().SetSleepTimeout(-1);
    EXPECT_EQ(Screen().GetSleepTimeout(), -1);
    EXPECT_FALSE(GetScreenMaySleep());
    Screen().SetSleepTimeout(30);
    // The value passed in is not kept: 30 reads back as 15.
    EXPECT_EQ(Screen().GetSleepTimeout(), 15);
    EXPECT_EQ(Screen().GetDPI(), -1.0f);

    UpdateScreenSizeAndOrientation(2048, 1536, 3);
    // The direct setter only reports a message. Orientation 3 is stored first, so a change to 1
    // would show in the last check.
    const std::string reports = CaptureReports([&] { Screen().SetScreenOrientation(1); });
    EXPECT_NE(reports.find("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation"), std::string::npos) << reports;
    EXPECT_EQ(Screen().GetScreenOrientation(), 3);
}
