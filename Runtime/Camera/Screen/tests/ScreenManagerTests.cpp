/*
 * Drives the screen manager through a subclass that records resolution switches and cursor calls
 * instead of touching a display. The fixture installs a factory, lets InitializeScreenManager
 * build the recorder through it and picks the object up from a global pointer, so a test starts
 * with a size of 800 by 600. Tests make a request or change a setting, then compare the recorded
 * values and the getters with what they expect. The last test goes in through the script call
 * table instead. Manager and factory are global state, so set-up and cleanup have to stay paired.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Textures/SparseTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace
{
// The base behaviour, with the immediate switch and the cursor lock recorded.
class RecordingScreenManager final : public ScreenManager
{
public:
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        // Records without changing the current size, so a later request with unset sizes is still
        // filled from 800 by 600.
        applied.emplace_back(width, height, fullScreen, refreshRate);
        return true;
    }

    // The 75 is what a request with refresh rate -1 turns into in the recorded tuples.
    Resolution GetCurrentResolution() const override { return Resolution{GetWidth(), GetHeight(), 75}; }

    int32_t GetCursorLockState() const override { return lockState; }

    void SetCursorLockState(int32_t state) override { lockState = state; }

    void SetShowCursor(bool show) override { shown.push_back(show); }

    void SetFullScreenForTest(bool value) { m_FullScreen = value; }

    std::vector<std::tuple<int32_t, int32_t, bool, int32_t>> applied;
    std::vector<bool> shown;
    // Starts at 1 so that the change to 0 on losing focus can be seen.
    int32_t lockState = 1;
};

RecordingScreenManager* g_RecordingScreen = nullptr;

ScreenManager* MakeRecordingScreen()
{
    g_RecordingScreen = new RecordingScreenManager();
    return g_RecordingScreen;
}

class ScreenManagerTest : public testing::Test
{
protected:
    ScreenManagerTest()
    {
        // The factory has to be in place before InitializeScreenManager, which creates the manager
        // through it and thereby sets the global read on the next line.
        SetScreenManagerFactory(&MakeRecordingScreen);
        InitializeScreenManager();
        screen = g_RecordingScreen;
        screen->SetWidthAndHeight(800, 600);
    }

    ~ScreenManagerTest() override
    {
        // Runs a second time after ScriptCallsReachTheManager, which has already cleaned up, so
        // the call must accept that no manager is left.
        CleanupScreenManager();
        SetScreenManagerFactory(nullptr);
    }

    RecordingScreenManager* screen = nullptr;
};
} // namespace

TEST_F(ScreenManagerTest, RequestsFillUnsetValuesAndApplyOnce)
{
    EXPECT_FALSE(screen->ApplyRequestedResolution());
    screen->RequestResolution(-1, -1, 1, -1);
    EXPECT_TRUE(screen->ApplyRequestedResolution());
    ASSERT_EQ(screen->applied.size(), 1u);
    EXPECT_EQ(screen->applied[0], std::make_tuple(800, 600, true, 75));
    // Applying uses the request up: without a new one, a second call returns false and switches
    // nothing.
    EXPECT_FALSE(screen->ApplyRequestedResolution());

    // Full screen: 1 switches on, any other stored value off, -1 keeps the current state.
    screen->SetFullScreenForTest(true);
    screen->RequestResolution(1024, -1, 0, 30);
    EXPECT_TRUE(screen->ApplyRequestedResolution());
    EXPECT_EQ(screen->applied[1], std::make_tuple(1024, 600, false, 30));
    // The width comes out as 800 and not the 1024 applied before, and full screen as true, because
    // both are read from the manager's current state, which the recorder left unchanged.
    screen->RequestResolution(-1, 700, -1, -1);
    EXPECT_TRUE(screen->ApplyRequestedResolution());
    EXPECT_EQ(screen->applied[2], std::make_tuple(800, 700, true, 75));
}

TEST_F(ScreenManagerTest, SizesRoundAndBadSizesBecomeZero)
{
    struct Case
    {
        float width;
        float height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };

    // Sizes round to the nearest integer, so 799.6 gives 800 and 0.49 gives 0; negative values,
    // NaN and minus infinity give 0. The upper limit is 2147483520, the largest float below 2^31,
    // since 2147483647 itself has no exact float value and would round up out of range.
    for (const Case& c : {Case{799.6f, 600.4f, 800, 600}, Case{-3.0f, NAN, 0, 0}, Case{-0.2f, 0.49f, 0, 0},
                          Case{1e20f, -INFINITY, 2147483520, 0}})
    {
        screen->SetWidthAndHeight(c.width, c.height);
        EXPECT_EQ(screen->GetWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ(screen->GetHeight(), c.expectedHeight) << c.height;
    }
}

TEST_F(ScreenManagerTest, AutorotationBitsFocusAndCursor)
{
    for (int32_t bit : {1, 2, 4, 8})
    {
        screen->SetAutorotation(bit, true);
    }
    // The four bits add up to 15; taking portrait, bit 1, away leaves 14.
    screen->SetAutorotation(kAutorotateToPortrait, false);
    EXPECT_EQ(screen->GetAutorotationMask(), 14);

    screen->SetIsFocused(false);
    EXPECT_FALSE(screen->GetIsFocused());
    EXPECT_EQ(screen->lockState, 0);

    screen->SetCursorInsideWindow(true);
    EXPECT_TRUE(screen->GetCursorInsideWindow());
    EXPECT_EQ(screen->shown, std::vector<bool>{true});

    // Default orientations 0..3 request portrait, upside down, landscape right and left.
    const int32_t expected[4] = {1, 2, 4, 3};
    for (int32_t value = 0; value < 4; ++value)
    {
        screen->RequestDefaultOrientation(value);
        EXPECT_EQ(screen->GetRequestedOrientation(), expected[value]);
    }
    // A value outside 0..3 is ignored, so the 3 from the last loop step stays.
    screen->RequestDefaultOrientation(4);
    EXPECT_EQ(screen->GetRequestedOrientation(), 3);

    // The blit texture is made once, hidden and unsaved, as a plain texture object with an id.
    LowerResBlitTexture* blit = screen->GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(screen->GetLowerResBlitTexture(), blit);
    EXPECT_EQ(blit->GetHideFlags(), HideFlags(61));
    EXPECT_NE(blit->GetInstanceID(), 0);
    EXPECT_EQ(blit->GetDimension(), 2);
    DeleteObjectNow(blit);
}

TEST_F(ScreenManagerTest, ScriptCallsReachTheManager)
{
    auto setResolution =
        FindCameraInternalCall<void(int32_t, int32_t, bool, int32_t)>("VorlaEngine.Screen::SetResolution");
    auto width = FindCameraInternalCall<int32_t()>("VorlaEngine.Screen::get_width");
    auto current = FindCameraInternalCall<Resolution()>("VorlaEngine.Screen::get_currentResolution");
    auto landscapeLeft = FindCameraInternalCall<void(bool)>("VorlaEngine.Screen::set_autorotateToLandscapeLeft");
    auto lockState = FindCameraInternalCall<void(int32_t)>("VorlaEngine.Cursor::set_lockState");
    auto orientation = FindCameraInternalCall<void(int32_t)>("VorlaEngine.Screen::set_orientation");
    ASSERT_TRUE(setResolution && width && current && landscapeLeft && lockState && orientation);
    setResolution(640, 480, true, 50);
    EXPECT_EQ(screen->GetRequestedWidth(), 640);
    EXPECT_EQ(screen->GetRequestedFullScreen(), 1);
    // The script call has only stored a request; until it is applied the width stays 800.
    EXPECT_EQ(width(), 800);
    EXPECT_EQ(current().refreshRate, 75);
    landscapeLeft(true);
    EXPECT_EQ(screen->GetAutorotationMask(), 4);
    lockState(1);
    EXPECT_EQ(screen->lockState, 1);
    orientation(5);
    EXPECT_EQ(screen->GetRequestedOrientation(), 5);

    // Without a manager the calls do nothing and the getters answer zeros.
    CleanupScreenManager();
    // These pointers were fetched while the manager existed and are called after it has gone.
    setResolution(1, 1, false, 1);
    EXPECT_EQ(width(), 0);
}
