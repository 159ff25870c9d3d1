// Game controllers through the mapping into joystick axes and both key names of every button.
#include "Classes/Vorla/GameControllers.h"
#include "Platform/Application/AppKitControllers.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Platform/TouchPool.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The last values the sink received. Axes are cleared before each poll but keys are kept, so a key
// reads as released only after the poll has reported it up.
std::map<std::pair<int, int>, float> g_Axes;
std::map<int, bool> g_Keys;

void RecordAxis(int joystick, int axis, float value)
{
    g_Axes[{joystick, axis}] = value;
}

void RecordKey(int keyCode, bool down)
{
    g_Keys[keyCode] = down;
}

class Pads final : public ControllerList
{
public:
    std::vector<ControllerElements> pads;

    size_t Count() const override { return pads.size(); }

    bool Read(size_t index, ControllerElements& elements) const override
    {
        // Hands out a copy and succeeds for every index below Count; the index itself is not
        // checked.
        elements = pads[index];
        return true;
    }
};

bool KeyDown(const char* name)
{
    const auto found = g_Keys.find(StringToKey(name));
    // A key that was never reported reads as up, so a false result covers both a release and
    // silence.
    return found != g_Keys.end() && found->second;
}

float Axis(int joystick, int axis)
{
    const auto found = g_Axes.find({joystick, axis});
    // -99 lies outside the range of an axis, so one that was not reported cannot pass for one at
    // rest.
    return found != g_Axes.end() ? found->second : -99.0f;
}

bool HasAxis(int joystick, int axis)
{
    return g_Axes.count({joystick, axis}) != 0;
}

class GameControllersTest : public testing::Test
{
public:
    void SetUp() override
    {
        g_Axes.clear();
        g_Keys.clear();
        // Pause presses are kept outside the fixture and would otherwise reach the next test.
        ResetGameControllers();
        sink.setAxis = &RecordAxis;
        sink.setKey = &RecordKey;
    }

    void Poll()
    {
        g_Axes.clear();
        PollGameControllers(pads, sink);
    }

    JoystickSink sink;
    Pads pads;
};
} // namespace

TEST_F(GameControllersTest, AnExtendedPadMapsSticksTriggersAndButtons)
{
    ControllerElements pad;
    pad.extended = true;
    pad.leftStickY = ScaleStickValue(32767);
    // Both ends of the raw range must scale to exactly 1 and -1. One divisor of 32767 would turn
    // -32768 into slightly less than -1.
    pad.rightStickX = ScaleStickValue(-32768);
    pad.leftTrigger = ScaleTriggerValue(16384);
    pad.buttonB = true;
    pads.pads.push_back(pad);
    Poll();
    // Down on the stick reads positive on axis 1.
    EXPECT_EQ(Axis(1, 1), 1.0f);
    EXPECT_EQ(Axis(1, 2), -1.0f);
    // The left trigger is only half pulled, yet its axis reads a full 1 and its button is down:
    // the mapping reports a pull as pressed, not by its depth.
    EXPECT_EQ(Axis(1, 10), 1.0f);
    EXPECT_EQ(Axis(1, 11), 0.0f);
    // One button arrives in three places: an axis of its own number, the key named for its
    // joystick, and the shared key without a joystick number.
    EXPECT_EQ(Axis(1, 13), 1.0f);
    EXPECT_TRUE(KeyDown("joystick 1 button 10"));
    EXPECT_TRUE(KeyDown("joystick 1 button 13"));
    EXPECT_TRUE(KeyDown("joystick button 13"));
    EXPECT_FALSE(KeyDown("joystick 1 button 14"));
    EXPECT_FALSE(KeyDown("joystick 1 button 0"));
    EXPECT_NEAR(ScaleTriggerValue(16384), 0.5f, 1e-4f);
    EXPECT_EQ(ScaleTriggerValue(-5), 0.0f);
}

TEST_F(GameControllersTest, AStandardPadTakesItsAxesFromThePad)
{
    // The extended flag stays false, so the directional pad supplies axes 0 and 1, with left and
    // up as -1. Each direction is also a button: up is 4 and left is 7.
    ControllerElements pad;
    pad.padUp = true;
    pad.padLeft = true;
    pads.pads.push_back(pad);
    Poll();
    EXPECT_EQ(Axis(1, 0), -1.0f);
    EXPECT_EQ(Axis(1, 1), -1.0f);
    EXPECT_EQ(Axis(1, 4), 1.0f);
    EXPECT_EQ(Axis(1, 7), 1.0f);
    // The axes of the second stick and the triggers must be absent, not zero.
    for (int axis : {2, 3, 10, 11})
    {
        EXPECT_FALSE(HasAxis(1, axis)) << axis;
    }
    EXPECT_TRUE(KeyDown("joystick 1 button 4"));
    EXPECT_TRUE(KeyDown("joystick button 7"));
}

TEST_F(GameControllersTest, APausePressReadsAsOneFrameDown)
{
    // Five controllers, with a pause pressed on the first and the fifth. The press at index 0 is
    // reported and the one at index 4 is not.
    pads.pads.resize(5);
    PressPauseButton(0);
    PressPauseButton(4);
    Poll();
    EXPECT_TRUE(KeyDown("joystick 1 button 0"));
    // The shared key name carries the last controller polled: the fifth, without a toggle.
    EXPECT_FALSE(KeyDown("joystick button 0"));
    EXPECT_FALSE(KeyDown("joystick 5 button 0"));
    // The second poll has to report the key as up, because the recorded keys survive from poll to
    // poll.
    Poll();
    EXPECT_FALSE(KeyDown("joystick 1 button 0"));

    // With a single controller the first is also the last polled, so the shared name now follows
    // its pause.
    pads.pads.resize(1);
    PressPauseButton(0);
    Poll();
    EXPECT_TRUE(KeyDown("joystick 1 button 0"));
    EXPECT_TRUE(KeyDown("joystick button 0"));
    Poll();
    EXPECT_FALSE(KeyDown("joystick button 0"));
}

TEST_F(GameControllersTest, TheSharedKeyCarriesTheLastPadPolled)
{
    ControllerElements pressed;
    pressed.buttonA = true;
    pads.pads = {pressed, ControllerElements()};
    Poll();
    EXPECT_TRUE(KeyDown("joystick 1 button 14"));
    EXPECT_FALSE(KeyDown("joystick 2 button 14"));
    // The idle second pad writes the shared key after the first and wins; the presses of several
    // pads are not combined.
    EXPECT_FALSE(KeyDown("joystick button 14"));
    pads.pads = {ControllerElements(), pressed};
    Poll();
    EXPECT_TRUE(KeyDown("joystick button 14"));
}

namespace
{
using VorlaKit::ControllerAxis;
using VorlaKit::ControllerButton;
using VorlaKit::VirtualGameController;

// The kit's controllers over SDL's virtual joysticks, polled at the end of each input frame.
class KitGameControllersTest : public testing::Test
{
public:
    void SetUp() override
    {
        g_Axes.clear();
        g_Keys.clear();
        JoystickSink sink;
        sink.setAxis = &RecordAxis;
        sink.setKey = &RecordKey;
        std::string error;
        ASSERT_TRUE(InstallGameControllers(sink, true, error)) << error;
    }

    void TearDown() override
    {
        // The virtual pads are detached while the controllers are still installed.
        pads.clear();
        RemoveGameControllers();
    }

    VirtualGameController& Attach(bool sticksAndTriggers)
    {
        std::string error;
        pads.push_back(VirtualGameController::Attach(sticksAndTriggers, error));
        EXPECT_NE(pads.back(), nullptr) << error;
        // The vector holds pointers, so this reference survives later calls to Attach and lasts
        // until its own pad is erased.
        return *pads.back();
    }

    void Frame()
    {
        // Clearing first lets HasAxis tell what this frame wrote; EndInputFrame then runs the
        // installed poll.
        g_Axes.clear();
        EndInputFrame();
    }

    std::vector<std::unique_ptr<VirtualGameController>> pads;
};
} // namespace

TEST_F(KitGameControllersTest, AnExtendedPadsStickDownReadsAxisOnePositiveAndOnePauseOneFrameDown)
{
    VirtualGameController& pad = Attach(true);
    // One frame lets the new pad be taken in before its axes move.
    Frame();
    pad.SetAxis(ControllerAxis::LeftY, 32767);
    pad.SetAxis(ControllerAxis::RightTrigger, 32767);
    Frame();
    EXPECT_FLOAT_EQ(Axis(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(Axis(1, 0), 0.0f);
    EXPECT_TRUE(KeyDown("joystick 1 button 11"));
    EXPECT_FALSE(KeyDown("joystick 1 button 0"));

    // Pressed and released between two frames (the window's pump takes the press off the queue in
    // between): one frame down on both names, then up.
    pad.SetButton(ControllerButton::Start, true);
    VorlaKit::TakeGameControllerEvents(true);
    // Start is up again by the time the frame polls, so reading its current state would miss the
    // press altogether.
    pad.SetButton(ControllerButton::Start, false);
    Frame();
    EXPECT_TRUE(KeyDown("joystick 1 button 0"));
    EXPECT_TRUE(KeyDown("joystick button 0"));
    Frame();
    EXPECT_FALSE(KeyDown("joystick 1 button 0"));
    EXPECT_FALSE(KeyDown("joystick button 0"));
}

TEST_F(KitGameControllersTest, APadWithoutSticksReportsItsPadOnAxesZeroAndOneOnly)
{
    VirtualGameController& pad = Attach(false);
    Frame();
    pad.SetButton(ControllerButton::DpadLeft, true);
    pad.SetButton(ControllerButton::DpadDown, true);
    Frame();
    EXPECT_FLOAT_EQ(Axis(1, 0), -1.0f);
    // Down is positive here too, matching the stick of an extended pad.
    EXPECT_FLOAT_EQ(Axis(1, 1), 1.0f);
    for (int axis : {2, 3, 10, 11})
    {
        EXPECT_FALSE(HasAxis(1, axis)) << axis;
    }
    EXPECT_TRUE(KeyDown("joystick 1 button 6"));
    EXPECT_TRUE(KeyDown("joystick 1 button 7"));
}

TEST_F(KitGameControllersTest, ControllersKeepTheKitsOrderAndTheSharedKeyCarriesTheSecond)
{
    Attach(true);
    VirtualGameController& second = Attach(false);
    Frame();
    ASSERT_EQ(VorlaKit::GetGameControllerCount(), 2u);
    second.SetButton(ControllerButton::A, true);
    Frame();
    EXPECT_FALSE(KeyDown("joystick 1 button 14"));
    EXPECT_TRUE(KeyDown("joystick 2 button 14"));
    EXPECT_TRUE(KeyDown("joystick button 14"));
    // Erasing the first pad detaches it. The second moves up to joystick 1 with A still held, so
    // its press now appears under the other name.
    pads.erase(pads.begin());
    Frame();
    EXPECT_EQ(VorlaKit::GetGameControllerCount(), 1u);
    EXPECT_TRUE(KeyDown("joystick 1 button 14"));
}
