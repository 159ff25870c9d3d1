#include "Runtime/Input/tests/InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int32_t kRight = 275;
constexpr int32_t kLeft = 276;
constexpr float kFrame = 0.1f;

class InputFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        input = MakeInputManager();
        ASSERT_NE(input, nullptr);
    }

    // One whole frame: platform writes happened before, then the update, then the end of frame.
    void Frame() { input->ProcessInput(kFrame); }

    void EndFrame() { input->InputEndFrame(); }

    InputAxis& Axis(size_t row) { return input->GetAxes()[row]; }

    ManagerPtr input;
};
} // namespace

TEST_F(InputFrameTest, KeyEventsLastOneFrameAndAQuickTapReadsAsHeld)
{
    input->SetKeyState(32, true);
    input->SetKeyState(32, false);
    Frame();
    EXPECT_TRUE(input->GetKeyDown(32));
    EXPECT_TRUE(input->GetKeyUp(32));
    EXPECT_TRUE(input->GetKey(32));
    EXPECT_TRUE(input->GetAnyKeyDown());
    EndFrame();
    Frame();
    EXPECT_FALSE(input->GetKeyDown(32));
    EXPECT_FALSE(input->GetKeyUp(32));
    EXPECT_FALSE(input->GetKey(32));
    EXPECT_FALSE(input->GetAnyKeyDown());

    // Held across frames: down once, held until released.
    input->SetKeyState(kMouseButton0 + 2, true);
    input->SetKeyState(kMouseButton0 + 2, true);
    EXPECT_TRUE(input->GetMouseButtonDown(2));
    EndFrame();
    EXPECT_TRUE(input->GetMouseButton(2));
    EXPECT_FALSE(input->GetMouseButtonDown(2));
    input->SetKeyState(kMouseButton0 + 2, false);
    EXPECT_TRUE(input->GetMouseButtonUp(2));
    EXPECT_FALSE(input->GetMouseButton(2));

    // Releasing a key that is not held is no key-up; codes outside the table change nothing.
    EndFrame();
    input->SetKeyState(100, false);
    input->SetKeyState(0, true);
    input->SetKeyState(570, true);
    input->SetKeyState(-5, true);
    EXPECT_FALSE(input->GetKeyUp(100));
    EXPECT_FALSE(input->GetAnyKeyDown());
    EXPECT_FALSE(input->GetKey(570));
}

TEST_F(InputFrameTest, KeyAxisRampsSnapsAndFallsBack)
{
    auto run = [&](std::vector<int32_t> held, std::vector<float> expected)
    {
        for (int32_t key : {kRight, kLeft})
        {
            input->SetKeyState(key, false);
        }
        for (int32_t key : held)
        {
            input->SetKeyState(key, true);
        }
        for (float value : expected)
        {
            Frame();
            EXPECT_NEAR(input->GetAxis("Horizontal"), value, 1e-6f);
            EndFrame();
        }
    };

    SCOPED_TRACE("holding right from rest");
    run({kRight}, {0.3f, 0.6f, 0.9f, 1.0f, 1.0f});
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);

    input->ResetInputAxes();
    run({kRight}, {0.3f, 0.6f});
    // Snap: the opposite key first drops the value to 0.
    run({kLeft}, {0.0f, -0.3f, -0.6f});
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);

    // Both keys: the value freezes and the raw value is 0.
    run({kLeft, kRight}, {-0.6f, -0.6f});
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);

    // Released at 0.5: gravity 3 takes it to 0.2, then to 0 (clamped), then it stays.
    input->ResetInputAxes();
    Axis(0).value = 0.5f;
    run({}, {0.2f, 0.0f, 0.0f});
    Axis(0).value = -0.5f;
    run({}, {-0.2f, 0.0f});
}

TEST_F(InputFrameTest, KeyAxisWithoutSnapAddsGravityWhileTurning)
{
    InputAxis& axis = Axis(0);
    axis.snap = false;
    axis.value = -0.9f;
    input->SetKeyState(kRight, true);
    Frame(); // -0.9 + 0.3 is still below 0: gravity helps by another 0.3
    EXPECT_NEAR(axis.value, -0.3f, 1e-6f);
    Frame(); // reaches 0, no longer below it: no gravity
    EXPECT_NEAR(axis.value, 0.0f, 1e-6f);
    Frame();
    EXPECT_NEAR(axis.value, 0.3f, 1e-6f);
}

TEST_F(InputFrameTest, JoystickAxisDeadZoneAndClamp)
{
    struct Case
    {
        float raw;
        float value;
    };

    const Case cases[] = {{0.1f, 0.0f},     {0.19f, 0.0f},  {-0.19f, 0.0f}, {0.595f, 0.5f},
                          {-0.595f, -0.5f}, {-1.0f, -1.0f}, {2.0f, 1.0f},   {-3.0f, -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.raw);
        input->SetJoystickPosition(3, 0, c.raw);
        Frame();
        EXPECT_NEAR(Axis(9).value, c.value, 1e-6f);
        EXPECT_EQ(Axis(9).rawValue, c.raw);
    }

    // The default joystick "Vertical" inverts both values.
    input->SetJoystickPosition(3, 0, 0.0f);
    input->SetJoystickPosition(5, 1, 0.595f);
    Frame();
    EXPECT_NEAR(Axis(10).value, -0.5f, 1e-6f);
    EXPECT_NEAR(Axis(10).rawValue, -0.595f, 1e-6f);
    Frame();
    EXPECT_NEAR(Axis(10).value, -0.5f, 1e-6f);

    // Sensitivity scales before the dead zone.
    Axis(9).sensitivity = 2.0f;
    input->SetJoystickPosition(1, 0, 0.3f);
    Frame();
    EXPECT_NEAR(Axis(9).value, (0.6f - 0.19f) / 0.81f, 1e-6f);
}

TEST_F(InputFrameTest, JoysticksCombineByLargestMagnitude)
{
    struct Case
    {
        float first;
        float second;
        float combined;
    };

    const Case cases[] = {{0.4f, -0.9f, -0.9f}, {0.5f, -0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        input->SetJoystickPosition(1, 0, c.first);
        input->SetJoystickPosition(2, 0, c.second);
        Frame();
        EXPECT_EQ(input->GetJoystickPosition(0, 0), c.combined);
    }

    // Out-of-range rows and indices are ignored and read as 0.
    input->SetJoystickPosition(12, 0, 1.0f);
    input->SetJoystickPosition(1, 20, 1.0f);
    input->SetJoystickPosition(-1, 0, 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 20), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, -1), 0.0f);
    Frame();
    for (int32_t k = 0; k < InputManager::kJoystickAxisCount; ++k)
    {
        EXPECT_EQ(input->GetJoystickPosition(0, k), 0.0f);
    }
}

TEST_F(InputFrameTest, MouseAxesFollowTheFramesDeltas)
{
    input->SetMouseDelta(Vector2f(10.0f, -4.0f));
    input->SetMouseScrollDelta(Vector2f(2.0f, 3.0f));
    Frame();
    EXPECT_NEAR(input->GetAxis("Mouse X"), 1.0f, 1e-6f);
    EXPECT_NEAR(input->GetAxis("Mouse Y"), -0.4f, 1e-6f);
    EXPECT_NEAR(input->GetAxis("Mouse ScrollWheel"), 0.3f, 1e-6f);
    EXPECT_NEAR(input->GetAxisRaw("Mouse X"), 1.0f, 1e-6f); // not a key axis: its value
    Axis(8).axis = 3;
    Frame();
    EXPECT_NEAR(Axis(8).value, 0.2f, 1e-6f);

    input->SetMousePosition(Vector2f(40.0f, 50.0f));
    EndFrame();
    Frame();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input->GetMousePosition(), Vector2f(40.0f, 50.0f)); // the position stays
}

TEST_F(InputFrameTest, AxisQueriesByName)
{
    // Keyboard and joystick axes share "Horizontal": the larger magnitude wins, the first on a tie.
    Axis(0).value = 0.3f;
    Axis(9).value = -0.7f;
    EXPECT_EQ(input->GetAxis("Horizontal"), -0.7f);
    Axis(0).value = 0.5f;
    Axis(9).value = -0.5f;
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(input->GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(input->GetAxis("Horizontal "), 0.0f);
    EXPECT_EQ(input->GetAxis("No such axis"), 0.0f);

    // Raw: the key axis offers its raw value, the joystick axis its value.
    Axis(0).rawValue = 0.0f;
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -0.5f);
}

TEST_F(InputFrameTest, ButtonDownCountsAllFourKeysOfKeyAxes)
{
    input->SetKeyState(kLeft, true);
    EXPECT_TRUE(input->GetButtonDown("Horizontal"));
    EXPECT_FALSE(input->GetButtonDown("Vertical"));
    EndFrame();
    EXPECT_FALSE(input->GetButtonDown("Horizontal"));

    input->SetKeyState(StringToKey("joystick button 1"), true);
    EXPECT_TRUE(input->GetButtonDown("Fire2"));
    EXPECT_TRUE(input->GetButtonDown("Cancel"));
    EXPECT_FALSE(input->GetButtonDown("Submit"));

    // Keys of axes of other types do not count.
    Axis(9).positiveButton = 120;
    input->SetKeyState(120, true);
    EXPECT_FALSE(input->GetButtonDown("Horizontal"));
}

TEST_F(InputFrameTest, ResetInputAxesClearsStateButKeepsThePosition)
{
    input->SetKeyState(kRight, true);
    input->SetJoystickPosition(4, 2, 0.8f);
    input->SetMousePosition(Vector2f(5.0f, 6.0f));
    input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    Frame();
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKey(kRight));
    EXPECT_FALSE(input->GetAnyKeyDown());
    EXPECT_EQ(input->GetJoystickPosition(4, 2), 0.0f);
    EXPECT_EQ(input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(input->GetMousePosition(), Vector2f(5.0f, 6.0f));
    for (const InputAxis& axis : input->GetAxes())
    {
        EXPECT_EQ(axis.value, 0.0f);
        EXPECT_EQ(axis.rawValue, 0.0f);
    }
}
