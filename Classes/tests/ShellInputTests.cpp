/*
 * Checks how mouse buttons, fingers and keys reach the touch pool, the input manager and the GUI's
 * event queue, running each test once with scripted events and once with SDL events. An event goes
 * through the application and its key window to the rendering view, whose touchesChanged hook
 * passes touches on to the platform event sink. A frame is BeginFrame, then the checks, then
 * EndFrame; presses and releases are visible only between those two calls. The managers, the hook
 * and the posted events are shared by the whole process, so SetUp puts them into a known state for
 * each test.
 */
#include "Classes/ShellState.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/Vorla/KitInputFeed.h"
#include "Classes/tests/ShellInputTestSupport.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitWindowed.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Testing/TestSetup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<InputEvent> g_ShellPostedEvents;

// The input manager a new project has (its default axes), and the base screen manager.
class ShellInputManagers
{
public:
    ShellInputManagers()
    {
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        InitializeScreenManager();
    }

    ~ShellInputManagers() { CleanupScreenManager(); }

    // A copy would run CleanupScreenManager a second time when it is destroyed.
    ShellInputManagers(const ShellInputManagers&) = delete;
    ShellInputManagers& operator=(const ShellInputManagers&) = delete;
};

// A 320 x 480 point window with the rendering view, on a 640 x 960 pixel screen; every touch event
// goes through the view into the touch pool, whose frames close as the player's repaint does.
class ShellInputTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        GetShellViewEngine().touchesChanged =
            [](PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count)
        {
            GetPlatformEventSink().TouchesChanged(kind, touches, count);
        };
        // Twice the window's 320 x 480 points, so one point is two pixels in the positions the
        // tests expect.
        GetScreenManager().SetWidthAndHeight(640.0f, 960.0f);
        InputManager& input = *GetInputManager();
        input.ResetInputAxes();
        // Closes whatever frame an earlier test left open, so its presses and releases do not show
        // up in this one.
        input.InputEndFrame();
        // With this on, one touch also acts as mouse button 0 and two touches hold button 1, which
        // several tests rely on.
        input.SetSimulateMouseWithTouches(true);
        ResetMouseEmulationForTests();
        ResetInputFeedForTests();
        ResetInput();
        ShellPostedEvents().clear();
        SetInputEventPoster([](const InputEvent& event) { ShellPostedEvents().push_back(event); });
        m_Application = std::make_unique<VorlaKit::Application>(m_Delegate, m_Backend);
        m_Window.AddSubview(&m_View);
        m_Application->SetKeyWindow(&m_Window);
        // 304 is the code the SDL source sends as left Shift, so both sources can hold the second
        // finger down.
        m_Backend.GetPointerRouter().SetSecondFingerKey(304);
        if (GetParam())
        {
            std::string error;
            std::unique_ptr<VorlaKit::SdlEventPump> pump = VorlaKit::SdlEventPump::Create(error);
            // A fatal failure in SetUp keeps the test body from running, so no test sees an empty
            // m_Source.
            ASSERT_NE(pump, nullptr) << error;
            m_Source = std::make_unique<SdlSource>(std::move(pump));
        }
        else
        {
            m_Source = std::make_unique<ScriptedSource>(*m_Application);
        }
    }

    void TearDown() override
    {
        // Goes first because the scripted source refers to the application.
        m_Source.reset();
        SetInputEventPoster(nullptr);
        ResetTouchPool();
        GetInputManager()->InputEndFrame();
        GetInputManager()->ResetInputAxes();
        GetShellViewEngine().touchesChanged = nullptr;
    }

    // The repaint's input update before the frame: the events delivered, the touch frame closed.
    void BeginFrame()
    {
        // Pumping has to come before UpdateInput: events delivered after the touch frame is closed
        // would only count for the next frame.
        m_Source->Pump(*m_Application);
        GetPlatformEventSink().UpdateInput();
    }

    // The player loop's end of the frame.
    void EndFrame() { GetInputManager()->InputEndFrame(); }

    // Copies the records of the current frame, so a test can go on comparing them after later
    // frames have changed the pool.
    std::vector<TouchRecord> Touches()
    {
        std::vector<TouchRecord> touches;
        for (uint32_t i = 0; i < GetTouchCount(); ++i)
        {
            TouchRecord record{};
            GetTouchRecord(i, record);
            touches.push_back(record);
        }
        return touches;
    }

    // Counts over everything posted since the list was last cleared, not just the current frame.
    static size_t CountEvents(int64_t type, int32_t button)
    {
        size_t count = 0;
        for (const InputEvent& event : ShellPostedEvents())
        {
            // The second mouse-up lies outside the screen.
            count += event.type == type && event.button == button && event.mousePosition.x < 1e30f ? 1 : 0;
        }
        return count;
    }

    // Members are destroyed in reverse order, so the application goes before the delegate and
    // backend it was built with. Keep those two declared above it.
    VorlaKit::ApplicationDelegate m_Delegate;
    VorlaKit::HeadlessBackend m_Backend{{320, 480}};
    std::unique_ptr<VorlaKit::Application> m_Application;
    VorlaKit::Window m_Window{{320, 480}};
    VorlaView m_View{{320, 480}};
    std::unique_ptr<EventSource> m_Source;
};
} // namespace

// ShellInputManagers is listed after the manager table because its constructor fills a slot of
// that table.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable, ShellInputManagers);

// Defined outside the unnamed namespace so that it matches the declaration in the support header,
// which the sources' other users share.
std::vector<InputEvent>& ShellPostedEvents()
{
    return g_ShellPostedEvents;
}

INSTANTIATE_TEST_SUITE_P(Sources, ShellInputTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Sdl" : "Scripted"; });

TEST_P(ShellInputTest, TheLeftButtonIsTouchZeroWithTheClickCountAndTheRightOnlyAButton)
{
    m_Source->MouseButton(0, true, 10, 20, 2);
    BeginFrame();
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].tapCount, 2);
    // Points become pixels and y is counted from the bottom: x = 10 * 2 = 20 and y = 960 - 20 * 2
    // = 920.
    EXPECT_EQ(touches[0].position, Vector2f(20, 920));
    ASSERT_FALSE(ShellPostedEvents().empty());
    EXPECT_EQ(ShellPostedEvents().back().clickCount, 2);
    EndFrame();
    m_Source->MouseButton(0, false, 10, 20, 2);
    BeginFrame();
    EndFrame();
    // One more empty frame, so that nothing of the left button's touch is left when the right
    // button is tried.
    BeginFrame();
    EndFrame();

    m_Source->MouseButton(1, true, 50, 60, 1);
    BeginFrame();
    EXPECT_TRUE(Touches().empty());
    EXPECT_TRUE(GetInputManager()->GetMouseButtonDown(1));
    EXPECT_FALSE(GetInputManager()->GetMouseButton(0));
    EndFrame();
    m_Source->MouseButton(1, false, 50, 60, 1);
    BeginFrame();
    EXPECT_TRUE(GetInputManager()->GetMouseButtonUp(1));
    EXPECT_FALSE(GetInputManager()->GetMouseButton(0));
    // These counts cover the whole test: one press of the left button, and one press and one
    // release of the right.
    EXPECT_EQ(CountEvents(kInputEventMouseDown, 0), 1u);
    EXPECT_EQ(CountEvents(kInputEventMouseDown, 1), 1u);
    EXPECT_EQ(CountEvents(kInputEventMouseUp, 1), 1u);
}

TEST_P(ShellInputTest, FingersOfTwoDevicesAreTwoTouches)
{
    // Both fingers have id 0; only the device tells them apart, so a lookup by finger id alone
    // would merge them.
    m_Source->Finger(1, 0, VorlaKit::kTouchBegan, 10, 10);
    m_Source->Finger(2, 0, VorlaKit::kTouchBegan, 100, 100);
    BeginFrame();
    EXPECT_EQ(Touches().size(), 2u);
    EndFrame();
    m_Source->Finger(2, 0, VorlaKit::kTouchEnded, 100, 100);
    BeginFrame();
    const std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 2u);
    // The first device sent nothing in this frame, so its finger is stationary. The ended finger
    // is still listed in the frame of its end.
    EXPECT_EQ(touches[0].phase, VorlaKit::kTouchStationary);
    EXPECT_EQ(touches[1].phase, VorlaKit::kTouchEnded);
}

TEST_P(ShellInputTest, TheSecondFingerKeyPinsATouchUntilItIsReleased)
{
    // While this key is held, releasing the button leaves its touch in place, and the next press
    // starts a second one. Only that second touch follows the mouse.
    m_Source->Key(304, true);
    m_Source->MouseButton(0, true, 10, 10, 1);
    m_Source->MouseButton(0, false, 10, 10, 1);
    m_Source->MouseButton(0, true, 100, 100, 1);
    BeginFrame();
    EXPECT_EQ(Touches().size(), 2u);
    EndFrame();
    m_Source->MouseMove(120, 100);
    BeginFrame();
    std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, VorlaKit::kTouchStationary);
    EXPECT_EQ(touches[0].rawPosition, Vector2f(10, 10));
    EXPECT_EQ(touches[1].phase, VorlaKit::kTouchMoved);
    EXPECT_TRUE(GetInputManager()->GetMouseButton(1)) << "two touches hold the right button";
    EndFrame();
    // Ends the pinned touch but not the one the mouse button still holds.
    m_Source->Key(304, false);
    BeginFrame();
    touches = Touches();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, VorlaKit::kTouchEnded);
    EXPECT_EQ(touches[1].phase, VorlaKit::kTouchStationary);
}

TEST_P(ShellInputTest, AViewOverTheRenderingViewLetsItsTouchesThrough)
{
    // Laid over the rendering view as its subview, as the keyboard's toolbar is; it takes no touches.
    VorlaKit::View overlay({100, 50});
    overlay.SetOrigin({20, 400});
    m_View.AddSubview(&overlay);
    m_Source->MouseButton(0, true, 30, 410, 1);
    BeginFrame();
    const std::vector<TouchRecord> touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    // Measured in the overlay's own points.
    EXPECT_EQ(touches[0].rawPosition, Vector2f(10, 10));
    // The point is scaled from the overlay's size, not the window's: 10 / 100 of 640 is 64, and 10
    // / 50 of 960 is 192, which counted from the bottom is 768.
    EXPECT_EQ(touches[0].position, Vector2f(64, 768));
}

TEST_P(ShellInputTest, AClickInOneFrameIsOneDownAndOneUpOfButtonZero)
{
    m_Source->MouseButton(0, true, 10, 10, 1);
    m_Source->MouseButton(0, false, 10, 10, 1);
    int downs = 0;
    int ups = 0;
    std::vector<int32_t> phases;
    // Both events arrive before the first frame, yet the release must wait for the second, or the
    // press would never be seen. The third frame shows that neither is repeated.
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginFrame();
        for (const TouchRecord& touch : Touches())
        {
            phases.push_back(touch.phase);
        }
        downs += GetInputManager()->GetMouseButtonDown(0) ? 1 : 0;
        ups += GetInputManager()->GetMouseButtonUp(0) ? 1 : 0;
        EndFrame();
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{VorlaKit::kTouchBegan, VorlaKit::kTouchEnded}));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(CountEvents(kInputEventMouseDown, 0), 1u);
    EXPECT_EQ(CountEvents(kInputEventMouseUp, 0), 1u);
}

TEST_P(ShellInputTest, KeysReadInTheFrameTheyArriveAndAreReleased)
{
    const InputManager& input = *GetInputManager();
    m_Source->Key(' ', true);
    m_Source->Key('a', true);
    BeginFrame();
    EXPECT_TRUE(input.GetKey(' ') && input.GetKeyDown(' '));
    EXPECT_TRUE(input.GetKey('a') && input.GetKeyDown('a'));
    // The Jump button comes from the default axes that SetUp restored, where the space key presses
    // it.
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EndFrame();
    BeginFrame();
    EXPECT_TRUE(input.GetKey(' '));
    EXPECT_FALSE(input.GetKeyDown(' '));
    EndFrame();
    m_Source->Key(' ', false);
    m_Source->Key('a', false);
    BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(' '));
    EXPECT_TRUE(input.GetKeyUp('a'));
    EXPECT_FALSE(input.GetKey('a'));
    EndFrame();
}

TEST_P(ShellInputTest, TheGameKeysReachTheInputAndTheGuiQueueAlike)
{
    struct Case
    {
        const char* what;
        int32_t key;
    };

    const Case cases[] = {
        {"a letter", 'k'}, {"Escape", 27},        {"F5", 286},           {"PageDown", 281},
        {"Delete", 127},   {"keypad Enter", 271}, {"left GUI key", 310}, {"right GUI key", 309},
    };
    const InputManager& input = *GetInputManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Emptied for each key, so that the count below belongs to this key alone.
        ShellPostedEvents().clear();
        m_Source->Key(c.key, true);
        BeginFrame();
        EXPECT_TRUE(input.GetKeyDown(c.key));
        size_t guiDowns = 0;
        for (const InputEvent& event : ShellPostedEvents())
        {
            // Type and code must both match, so anything else posted for the same key press is not
            // counted.
            guiDowns += event.type == kInputEventKeyDown && event.keycode == c.key ? 1 : 0;
        }
        EXPECT_EQ(guiDowns, 1u);
        EndFrame();
        // Released before the next case starts, so that no key is carried over into it.
        m_Source->Key(c.key, false);
        BeginFrame();
        EXPECT_TRUE(input.GetKeyUp(c.key));
        EndFrame();
    }
}
