#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Platform/tests/PlatformInputTestSupport.h"

#include <cstdio>
#include <limits>
#include <string>

namespace
{
// "type button x,y" per posted event (types 0 down, 1 up, 2 move, 3 drag), then cleared.
std::string TakeEvents()
{
    std::string text;
    for (const InputEvent& event : PostedEvents())
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s%d %d %g,%g", text.empty() ? "" : "; ", int(event.type), event.button,
                      double(event.mousePosition.x), double(event.mousePosition.y));
        text += line;
    }
    PostedEvents().clear();
    return text;
}

// Which of the first three buttons are held ("h"), went down ("d") or up ("u") this frame.
std::string Buttons()
{
    const InputManager& input = *GetInputManager();
    std::string text;
    for (int32_t b = 0; b < 3; ++b)
    {
        text += std::to_string(b);
        text += input.GetKey(kMouseButton0 + b) ? "h" : "";
        text += input.GetKeyDown(kMouseButton0 + b) ? "d" : "";
        text += input.GetKeyUp(kMouseButton0 + b) ? "u" : "";
        text += b < 2 ? " " : "";
    }
    return text;
}

using MouseEmulationTest = PlatformInputTest;
} // namespace

// Points are two pixels on the 640 x 960 screen; GUI events measure y from the top.
TEST_F(MouseEmulationTest, OneFingerIsTheLeftButtonAndLiftingPostsTwoUps)
{
    Down(1, 10, 20, 1.0);
    Close();
    EXPECT_EQ(Buttons(), "0hd 1 2");
    EXPECT_EQ(GetInputManager()->GetMousePosition(), Vector2f(20, 920));
    // The first frame's move is measured from the start position (0, 0) and comes before the down.
    EXPECT_EQ(GetInputManager()->GetMouseDelta(), Vector2f(20, 920));
    EXPECT_EQ(TakeEvents(), "2 0 20,40; 0 0 20,40");
    Move(1, 15, 20, 1.1);
    Close();
    EXPECT_EQ(Buttons(), "0h 1 2");
    EXPECT_EQ(TakeEvents(), "3 0 30,40");
    Close();
    EXPECT_EQ(TakeEvents(), "") << "a finger held still posts nothing";
    Up(1, 15, 20, 1.2);
    Close();
    EXPECT_EQ(Buttons(), "0u 1 2");
    ASSERT_EQ(PostedEvents().size(), 2u);
    EXPECT_EQ(PostedEvents()[1].type, kInputEventMouseUp);
    EXPECT_EQ(PostedEvents()[1].mousePosition,
              Vector2f(std::numeric_limits<float>::max(), std::numeric_limits<float>::max()));
    EXPECT_EQ(PostedEvents()[1].mousePosition.x, 3.40282347e38f);
    PostedEvents().pop_back();
    EXPECT_EQ(TakeEvents(), "1 0 30,40");
}

TEST_F(MouseEmulationTest, TwoFingersHoldTheRightButtonAtTheirMidpointAndThreeTheMiddle)
{
    Down(1, 10, 20, 1.0);
    Down(2, 30, 40, 1.0);
    Close();
    EXPECT_EQ(Buttons(), "0hd 1hd 2");
    EXPECT_EQ(GetInputManager()->GetMousePosition(), Vector2f(40, 900));
    EXPECT_EQ(TakeEvents(), "2 0 40,60; 0 0 40,60; 0 1 40,60");
    Move(2, 40, 40, 1.1);
    Close();
    EXPECT_EQ(TakeEvents(), "3 1 50,60");
    Down(3, 50, 60, 1.2);
    Close();
    EXPECT_EQ(Buttons(), "0h 1h 2hd");
    // The pointer moved to the three touches' average; button 2 gets no event.
    EXPECT_EQ(TakeEvents(), "3 1 66.6667,80");
    Up(3, 50, 60, 1.3);
    Close();
    EXPECT_EQ(Buttons(), "0h 1h 2u");
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(MouseEmulationTest, EventsMeasureYFromTheTopOfTheScreen)
{
    GetScreenManager().SetWidthAndHeight(640, 1136);
    // A 640 x 1136 point view: pixel y 100 is point y 1036.
    PlatformTouch touch = MakeTouch(1, 0, 300, 1036, 1.0);
    touch.viewWidth = touch.renderingWidth = 640;
    touch.viewHeight = touch.renderingHeight = 1136;
    ProcessTouchEvent(std::span<const PlatformTouch>(&touch, 1), std::span<const PlatformTouch>(&touch, 1));
    Close();
    EXPECT_FLOAT_EQ(GetInputManager()->GetMousePosition().y, 100.0f);
    ASSERT_EQ(PostedEvents().size(), 2u);
    EXPECT_FLOAT_EQ(PostedEvents()[0].mousePosition.y, 1036.0f);
    EXPECT_FLOAT_EQ(PostedEvents()[1].mousePosition.y, 1036.0f);
}

// A desktop mouse is a touch only while its button is held; in between it moves as a pointer, and each
// motion is counted once, in the frame it happens.
TEST_F(MouseEmulationTest, APointerMovedBetweenTouchesCountsEachMotionOnce)
{
    const auto frame = [this]
    {
        ApplyInputFeedFrame();
        return Close();
    };
    Down(1, 10, 20, 1.0);
    frame();
    Up(1, 10, 20, 1.1);
    frame();
    FeedPointer(Vector2f(100, 500));
    frame();
    // Pressed where the pointer rests (pixel 100, 500 is point 50, 230): no motion.
    Down(1, 50, 230, 1.2);
    frame();
    EXPECT_EQ(Buttons(), "0hd 1 2");
    EXPECT_NEAR(GetInputManager()->GetMouseDelta().x, 0.0f, 0.001f);
    EXPECT_NEAR(GetInputManager()->GetMouseDelta().y, 0.0f, 0.001f);
    Move(1, 55, 230, 1.3);
    frame();
    EXPECT_NEAR(GetInputManager()->GetMouseDelta().x, 10.0f, 0.001f);
    EXPECT_NEAR(GetInputManager()->GetMouseDelta().y, 0.0f, 0.001f);
}

TEST_F(MouseEmulationTest, WithoutMouseFromTouchesOnlyPositionsAndEventsCome)
{
    GetInputManager()->SetSimulateMouseWithTouches(false);
    Down(1, 10, 20, 1.0);
    Close();
    EXPECT_EQ(Buttons(), "0 1 2");
    EXPECT_EQ(GetInputManager()->GetMousePosition(), Vector2f(20, 920));
    EXPECT_EQ(TakeEvents(), "2 0 20,40; 0 0 20,40");
    Up(1, 10, 20, 1.1);
    Close();
    EXPECT_EQ(Buttons(), "0 1 2");
}

TEST_F(MouseEmulationTest, TheClickCountIsTheLargestTapCount)
{
    PlatformTouch touch = MakeTouch(1, 0, 10, 20, 1.0);
    touch.tapCount = 2;
    ProcessTouchEvent(std::span<const PlatformTouch>(&touch, 1), std::span<const PlatformTouch>(&touch, 1));
    Close();
    ASSERT_EQ(PostedEvents().size(), 2u);
    EXPECT_EQ(PostedEvents()[1].clickCount, 2);
    EXPECT_EQ(PostedEvents()[1].pressure, 1.0f);

    // The largest is found past the first finger, in every event of the frame.
    ResetTouchPool();
    PostedEvents().clear();
    PlatformTouch fingers[3] = {MakeTouch(2, 0, 10, 20, 2.0), MakeTouch(3, 0, 30, 20, 2.0),
                                MakeTouch(4, 0, 50, 20, 2.0)};
    fingers[1].tapCount = 3;
    ProcessTouchEvent(fingers, fingers);
    Close();
    ASSERT_FALSE(PostedEvents().empty());
    for (const InputEvent& event : PostedEvents())
    {
        EXPECT_EQ(event.clickCount, 3);
    }
}
