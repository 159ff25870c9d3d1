/*
 * Checks that installing the platform's screen services fills the player's loop and engine tables
 * with entries that act on the one screen manager. The test follows that manager's life through
 * the tables: creation, a reported surface size, a resolution request, cursor and focus changes,
 * and destruction.
 */
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/PlatformScreenServices.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

TEST(PlatformScreenServices, PlayerEntriesReachTheScreenManager)
{
    GetScreenStateIPhone() = ScreenStateIPhone{};
    InstallPlatformScreenServices();
    // Both are references to the shared tables, so the assignments at the end of the test empty
    // the real ones and leave no installed entries behind.
    PlayerLoopServices& loop = GetPlayerLoopServices();
    PlayerEngineServices& engine = GetPlayerEngineServices();
    ASSERT_NE(engine.createScreenManager, nullptr);
    engine.createScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);

    // The context's surface, reported as the view would: a wide one is landscape.
    ReportSurfaceSizeToScreen(640, 360);
    int width = 0;
    int height = 0;
    loop.getScreenSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kLandscapeLeft);
    EXPECT_EQ(loop.screenRefreshRate(), 60);
    EXPECT_EQ(loop.vSyncCount(), 0);
    EXPECT_NE(loop.updateSkinnedMeshes, nullptr);

    // The apply reports true once per request: false with nothing pending, true after the request,
    // then false again.
    EXPECT_FALSE(loop.applyPendingResolution());
    GetScreenManager().RequestResolution(-1, -1, 1, -1);
    EXPECT_TRUE(loop.applyPendingResolution());
    EXPECT_FALSE(loop.applyPendingResolution());

    loop.setMouseInsideScreen(true);
    EXPECT_TRUE(GetScreenManager().GetCursorInsideWindow());
    // Showing the cursor also clears the inside-window flag that was set just before.
    engine.showCursor();
    EXPECT_FALSE(GetScreenManager().GetCursorInsideWindow());
    engine.setScreenFocus(false);
    EXPECT_FALSE(GetScreenManager().GetIsFocused());
    engine.setScreenFocus(true);
    EXPECT_TRUE(GetScreenManager().GetIsFocused());

    engine.destroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // The entry has to cope with a destroyed manager. Width still holds 640 from above, so the 0
    // shows that it was written.
    loop.getScreenSize(width, height);
    EXPECT_EQ(width, 0);
    loop = PlayerLoopServices{};
    engine = PlayerEngineServices{};
}
