// The shell's pointer in play, fed as the player feeds it: while the cursor is locked, MousePoint adds
// up the mouse axes of the game's input settings, in design pixels at every screen size, with no
// motion lost to truncation and no jump when the lock takes over from the visible pointer.
#include "Game/SpriteBatch/tests/SessionFixture.h"

#include <cmath>

namespace
{
using namespace SessionTesting;

class ShellPointer : public SessionFrame
{
protected:
    void TearDown() override
    {
        GameTesting::HarnessScreen::width = 1280;
        GameTesting::HarnessScreen::height = 720;
        SessionFrame::TearDown();
    }
};

// A slow drag of a fraction of a device pixel a frame still moves the pointer its whole way.
TEST_F(ShellPointer, TheLockedPointerMovesInDesignPixelsAtEveryScreenSize)
{
    struct Case
    {
        int32_t width;
        int32_t height;
    };

    const Case cases[] = {{1280, 720}, {320, 180}, {1366, 768}, {853, 480}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        GameTesting::HarnessScreen::width = c.width;
        GameTesting::HarnessScreen::height = c.height;
        m_Input.PointerTo(FramesRun(), 640, 360);
        Frames(1);
        ASSERT_FALSE(MKMain::get_IsMouseVisible());
        const Game::Point start = MKMain::MousePoint;
        // Down and to the right by 1 and 0.5 design pixels a frame: a quarter of a device pixel at
        // 320 wide, which a whole-pixel step per frame would lose every time.
        for (int32_t k = 1; k <= 48; ++k)
        {
            m_Input.PointerTo(FramesRun(), 640.0f + float(k), 360.0f + 0.5f * float(k));
            Frames(1);
        }
        EXPECT_NEAR(MKMain::MousePoint.x - start.x, 48, 1);
        EXPECT_NEAR(MKMain::MousePoint.y - start.y, 24, 1);
    }
}

TEST_F(ShellPointer, TheLockTakesOverWhereTheVisiblePointerWas)
{
    // Out of play the cursor shows and MousePoint is the engine's pointer in design pixels.
    MKMain::GameState = Game::GameState::MainMenu;
    m_Input.PointerTo(FramesRun(), 500, 200);
    Frames(1);
    m_Input.PointerTo(FramesRun(), 400, 300);
    Frames(1);
    ASSERT_TRUE(MKMain::get_IsMouseVisible());
    EXPECT_EQ(MKMain::MousePoint.x, 400);
    EXPECT_EQ(MKMain::MousePoint.y, 300);

    // In play the cursor locks; the pointer goes on from there, by the motion alone.
    MKMain::GameState = Game::GameState::Ingame;
    Frames(1);
    ASSERT_FALSE(MKMain::get_IsMouseVisible());
    EXPECT_EQ(MKMain::MousePoint.x, 400);
    EXPECT_EQ(MKMain::MousePoint.y, 300);
    m_Input.PointerTo(FramesRun(), 410, 295);
    Frames(1);
    EXPECT_EQ(MKMain::MousePoint.x, 410);
    EXPECT_EQ(MKMain::MousePoint.y, 295);
}
} // namespace
