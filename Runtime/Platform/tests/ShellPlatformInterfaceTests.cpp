/*
 * Checks the calls the shell makes into the player: surface size and resolution, orientation
 * queries, touch and input events, and the screen sleep and rotation hooks. The screen tests run
 * on a fixture that rebuilds the global screen state and the screen manager around each test, so a
 * size or request made in one does not reach the next. The touch test puts in a recording sink and
 * reads back what arrived there.
 */
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/PlatformEventSink.h"
#include "Runtime/Platform/PlatformScreenServices.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Platform/ShellPlatformInterface.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ShellRecordingSink final : public PlatformEventSink
{
public:
    void TouchesChanged(PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count) override
    {
        kinds.push_back(kind);
        // Copied, so the checks do not depend on the caller's array after the call returns.
        sets.emplace_back(touches, touches + count);
    }

    void UpdateInput() override { ++updates; }

    std::vector<PlatformTouchEventKind> kinds;
    std::vector<std::vector<PlatformTouch>> sets;
    int updates = 0;
};

struct ShellScreenFixture : ::testing::Test
{
    void SetUp() override
    {
        // The state is blanked first so the manager starts from default values, and the services
        // are installed before createScreenManager is called because the installation supplies
        // that function.
        GetScreenStateIPhone() = ScreenStateIPhone{};
        InstallPlatformScreenServices();
        GetPlayerEngineServices().createScreenManager();
    }

    void TearDown() override
    {
        // Goes through the service table, so it has to run before the table is reset below.
        GetPlayerEngineServices().destroyScreenManager();
        GetPlayerLoopServices() = PlayerLoopServices{};
        GetPlayerEngineServices() = PlayerEngineServices{};
        GetScreenStateIPhone() = ScreenStateIPhone{};
    }
};
} // namespace

TEST_F(ShellScreenFixture, ResolutionRequestsAndSurfaceSizes)
{
    EXPECT_EQ(VorlaSurfaceSizeChanged(640, 960, 1), 1);
    int width = -1;
    int height = -1;
    // No request (or a 0 x 0 one): the current surface size.
    VorlaGetRequestedResolution(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 960);
    const std::string logged = CaptureReports([] { VorlaRequestResolution(0, 0); });
    EXPECT_NE(logged.find("Requesting Resolution: 0x0"), std::string::npos) << logged;
    VorlaGetRequestedResolution(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 960);
    VorlaRequestResolution(320, 480);
    VorlaGetRequestedResolution(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 480);
    // A wide surface reported as portrait is landscape to the screen.
    EXPECT_EQ(VorlaSurfaceSizeChanged(960, 640, 1), 3);
}

TEST_F(ShellScreenFixture, OrientationQueries)
{
    ScreenManager& screen = GetScreenManager();
    screen.SetAutorotation(kAutorotateToPortrait, true);
    screen.SetAutorotation(kAutorotateToPortraitUpsideDown, false);
    screen.SetAutorotation(kAutorotateToLandscapeLeft, false);
    screen.SetAutorotation(kAutorotateToLandscapeRight, true);
    // The shell's numbers 1 to 4 stand for portrait, upside down, landscape left and landscape
    // right, so only 1 and 4 were switched on above.
    EXPECT_TRUE(VorlaIsOrientationEnabled(1));
    EXPECT_FALSE(VorlaIsOrientationEnabled(2));
    EXPECT_FALSE(VorlaIsOrientationEnabled(3));
    EXPECT_TRUE(VorlaIsOrientationEnabled(4));
    VorlaSurfaceSizeChanged(640, 960, 1);
    screen.RequestOrientation(kAutoRotation);
    EXPECT_TRUE(VorlaIsAutorotating());
    EXPECT_EQ(VorlaRequestedOrientation(), 1);
    // A fixed request ends autorotation and is not limited by the autorotation switches: landscape
    // left is switched off above and is still answered as 3.
    screen.RequestOrientation(kLandscapeLeft);
    EXPECT_FALSE(VorlaIsAutorotating());
    EXPECT_EQ(VorlaRequestedOrientation(), 3);
}

TEST(ShellPlatformInterface, TouchSetsAndInputReachTheSink)
{
    ShellRecordingSink sink;
    SetPlatformEventSink(&sink);
    std::vector<PlatformTouch> touches(3);
    touches[0].id = 1;
    touches[1].id = 2;
    touches[1].phase = 3;
    touches[2].id = 7;
    VorlaTouchesChanged(kPlatformTouchesEnded, touches.data(), touches.size());
    VorlaTouchesChanged(kPlatformTouchesBegan, touches.data(), 1);
    ASSERT_EQ(sink.sets.size(), 2u);
    EXPECT_EQ(sink.kinds[0], kPlatformTouchesEnded);
    ASSERT_EQ(sink.sets[0].size(), 3u);
    EXPECT_EQ(sink.sets[0][2].id, 7);
    EXPECT_EQ(sink.sets[0][1].phase, 3);
    VorlaUpdateInput();
    EXPECT_EQ(sink.updates, 1);
    // The sink is a local object, so it is taken out before the function returns; the global
    // pointer would dangle otherwise.
    SetPlatformEventSink(nullptr);
    // The default sink keeps nothing and takes any call.
    VorlaTouchesChanged(kPlatformTouchesMoved, touches.data(), touches.size());
    EXPECT_EQ(sink.sets.size(), 2u);
}

TEST(ShellPlatformInterface, ScreenSleepAndRotationHooks)
{
    static std::vector<bool> sleeps;
    static int rotations = 0;
    rotations = 0;
    sleeps.clear();
    SetScreenMaySleepHook([](bool maySleep) { sleeps.push_back(maySleep); });
    SetScreenMaySleep(false);
    SetScreenMaySleep(true);
    SetScreenMaySleepHook(nullptr);
    // Two calls give three entries: the leading true comes from installing the hook, which reports
    // the current state at once.
    EXPECT_EQ(sleeps, (std::vector<bool>{true, false, true}));
    SetAttemptRotationHook([] { ++rotations; });
    attemptRotationToDeviceOrientation();
    SetAttemptRotationHook(nullptr);
    attemptRotationToDeviceOrientation();
    EXPECT_EQ(rotations, 1);
}
