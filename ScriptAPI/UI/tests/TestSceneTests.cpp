// The test scene itself: its scripted input reaches the scripts' Input inside the frame it was fed
// for (where an input module reads it), the frame's presses are gone in the next one, nothing held
// carries into the next test, its frames advance scaled and unscaled time alike, and the data it
// boots from names both script images.
#include "Platform/Managed/Runtime.h"
#include "Runtime/Scripting/MonoManager.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

// The scripts' view of input in one frame.
struct Seen
{
    Vector3 mouse;
    bool leftDown = false;
    bool leftHeld = false;
    bool rightDown = false;
    bool rightHeld = false;
    bool keyDown = false;
    float wheel = 0.0f;
    int32_t touches = 0;
    // Look() overwrites the phase and touchAt only when a touch exists, so a frame without one
    // keeps Canceled here and can't be mistaken for a Began.
    VorlaEngine::TouchPhase phase = VorlaEngine::TouchPhase::Canceled;
    Vector2 touchAt;
    float horizontal = 0.0f;
    float vertical = 0.0f;
};

float Axis(const char* name)
{
    return Input::GetAxisRaw(Managed::NewString(name));
}

// An event system whose only module records what the scripts see each time it processes.
class UITestSceneInput : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        GameObject* holder = NewObject("EventSystem");
        Add<EventSystem>(holder);
        TestInputModule* module = Add<TestInputModule>(holder);
        module->m_Supported = true;
        // ShouldActivateModule ands this flag with the base class's answer, so while it is false
        // the module never asks to be activated.
        module->m_WantsActivate = true;
        TestInputModule::s_OnProcess = [this](TestInputModule*)
        {
            m_Seen.push_back(Look());
        };
        // One frame runs before the test body so that the event system can take up the module. Any
        // sample recorded on the way is dropped, and the test starts with an empty list.
        Frame();
        m_Seen.clear();
    }

    void TearDown() override
    {
        // The hook is static and captures this fixture, so it would outlive it and write through a
        // dangling pointer. It goes before the base teardown, so nothing processed there can call
        // into it either.
        TestInputModule::s_OnProcess = nullptr;
        UITestScene::TearDown();
    }

    static Seen Look()
    {
        Seen seen;
        seen.mouse = Input::get_mousePosition();
        seen.leftDown = Input::GetMouseButtonDown(0);
        seen.leftHeld = Input::GetMouseButton(0);
        seen.rightDown = Input::GetMouseButtonDown(1);
        seen.rightHeld = Input::GetMouseButton(1);
        seen.keyDown = Input::GetKeyDown(KeyCode::Escape);
        seen.wheel = Input::get_mouseScrollDelta().y;
        seen.touches = Input::get_touchCount();
        // GetTouch(0) is asked for only when there is a touch at index 0.
        if (seen.touches > 0)
        {
            VorlaEngine::Touch touch = Input::GetTouch(0);
            seen.phase = touch.get_phase();
            seen.touchAt = touch.get_position();
        }
        seen.horizontal = Axis("Horizontal");
        seen.vertical = Axis("Vertical");
        return seen;
    }

    // What the module saw in the one frame run now.
    Seen FrameSeen()
    {
        m_Seen.clear();
        Frame();
        // Exactly one sample shows that the module was processed once in this frame, so the values
        // belong to the input just fed. An ASSERT can't be used in a function that returns a
        // value, which is why the next line guards against back() on an empty list.
        EXPECT_EQ(m_Seen.size(), 1u);
        return m_Seen.empty() ? Seen{} : m_Seen.back();
    }

    std::vector<Seen> m_Seen;
};

TEST_F(UITestSceneInput, FedInputIsReadInItsFrameAndPressesEndWithIt)
{
    MousePosition(300.0f, 200.0f);
    MouseButton(1, true);
    Key(static_cast<int32_t>(KeyCode::Escape), true);
    Wheel(0.0f, 2.0f);
    // The axis is checked only for its sign, so the test doesn't depend on how the raw value is
    // scaled.
    JoystickAxis(1, 0, 1.0f);
    Seen first = FrameSeen();
    EXPECT_EQ(first.mouse.x, 300.0f);
    EXPECT_EQ(first.mouse.y, 200.0f);
    EXPECT_TRUE(first.rightDown);
    EXPECT_TRUE(first.rightHeld);
    EXPECT_TRUE(first.keyDown);
    EXPECT_EQ(first.wheel, 2.0f);
    EXPECT_EQ(first.touches, 0);
    EXPECT_GT(first.horizontal, 0.0f);

    // Nothing is fed for this frame. Held state (button, position, axis) has to persist, while the
    // down flags and the wheel delta have to fall back to false and 0.
    Seen second = FrameSeen();
    EXPECT_FALSE(second.rightDown);
    EXPECT_TRUE(second.rightHeld);
    EXPECT_FALSE(second.keyDown);
    EXPECT_EQ(second.wheel, 0.0f);
    EXPECT_EQ(second.mouse.x, 300.0f);
    EXPECT_GT(second.horizontal, 0.0f);

    MouseButton(1, false);
    EXPECT_FALSE(FrameSeen().rightHeld);
}

TEST_F(UITestSceneInput, TouchesArriveAtTheirPixelsAndPressTheLeftButton)
{
    // The id 7 stays the same in all three calls, which makes them the phases of one touch instead
    // of three touches.
    Touch(7, kBegan, 640.0f, 180.0f);
    Seen began = FrameSeen();
    ASSERT_EQ(began.touches, 1);
    EXPECT_EQ(began.phase, VorlaEngine::TouchPhase::Began);
    EXPECT_FLOAT_EQ(began.touchAt.x, 640.0f);
    EXPECT_FLOAT_EQ(began.touchAt.y, 180.0f);
    // The touch also drives the mouse: the left button goes down at Began, is only held at Moved
    // and is up at Ended, and the mouse position follows the touch.
    EXPECT_TRUE(began.leftDown);
    EXPECT_FLOAT_EQ(began.mouse.x, 640.0f);
    EXPECT_FLOAT_EQ(began.mouse.y, 180.0f);

    Touch(7, kMoved, 700.0f, 100.0f);
    Seen moved = FrameSeen();
    ASSERT_EQ(moved.touches, 1);
    EXPECT_EQ(moved.phase, VorlaEngine::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(moved.touchAt.x, 700.0f);
    EXPECT_FLOAT_EQ(moved.touchAt.y, 100.0f);
    EXPECT_FALSE(moved.leftDown);
    EXPECT_TRUE(moved.leftHeld);

    Touch(7, kEnded, 700.0f, 100.0f);
    Seen ended = FrameSeen();
    // An ended touch is still listed in the frame it ends in, though the left button is already
    // up. It disappears one frame later.
    ASSERT_EQ(ended.touches, 1);
    EXPECT_EQ(ended.phase, VorlaEngine::TouchPhase::Ended);
    EXPECT_FALSE(ended.leftHeld);

    EXPECT_EQ(FrameSeen().touches, 0);
}

TEST_F(UITestSceneInput, NothingHeldCarriesIntoTheNextTest)
{
    MouseButton(1, true);
    JoystickAxis(2, 1, -1.0f);
    Touch(3, kBegan, 10.0f, 10.0f);
    Seen held = FrameSeen();
    // These are ASSERTs because the checks after the restart would prove nothing if the state had
    // never been held.
    ASSERT_TRUE(held.rightHeld);
    ASSERT_EQ(held.touches, 1);
    ASSERT_NE(held.vertical, 0.0f);

    // Calling the pair by hand puts the change from one test to the next inside a single test. The
    // framework's own TearDown at the end then matches this second SetUp.
    TearDown();
    SetUp();
    Seen fresh = FrameSeen();
    EXPECT_FALSE(fresh.rightHeld);
    EXPECT_EQ(fresh.vertical, 0.0f);
    EXPECT_EQ(fresh.touches, 0);
}

using UITestSceneBoot = UITestScene;

TEST_F(UITestSceneBoot, TheLoadedDataNamesTheEngineImageThenTheToolkits)
{
    MonoManager& scripting = GetMonoManager();
    ScriptingImagePtr engine = FindScriptingImageByAssemblyName("VorlaEngine.dll");
    ScriptingImagePtr toolkit = FindScriptingImageByAssemblyName(VorlaEngine::UI::kUIImage);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(toolkit, nullptr);
    // The order counts as well as the presence: the engine image has index 0 and the toolkit's
    // image index 1.
    EXPECT_EQ(scripting.GetAssemblyIndex(engine), 0u);
    EXPECT_EQ(scripting.GetAssemblyIndex(toolkit), 1u);
}

TEST_F(UITestSceneBoot, FramesAdvanceScaledAndUnscaledTimeAlike)
{
    // The clocks and the frame counter have already moved during set-up, so the test compares
    // differences and not absolute values.
    float time = Time::get_time();
    float unscaled = Time::get_unscaledTime();
    int32_t frames = Time::get_frameCount();
    // Six frames of 0.25 s make 1.5 s on both clocks. The tolerance allows for float rounding.
    Frame(6, 0.25);
    EXPECT_NEAR(Time::get_time() - time, 1.5f, 1e-4f);
    EXPECT_NEAR(Time::get_unscaledTime() - unscaled, 1.5f, 1e-4f);
    EXPECT_EQ(Time::get_frameCount() - frames, 6);
}
} // namespace
} // namespace UITesting
