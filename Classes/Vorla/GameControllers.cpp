// Game controllers mapped onto the input manager's joysticks.
#include "Classes/Vorla/GameControllers.h"

#include "Platform/Application/AppKitControllers.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Platform/TouchPool.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{
// One byte for each of the first four controller indexes, 0 or 1. PressPauseButton flips it and
// the next PollGameControllers that reads the controller consumes it.
std::array<uint8_t, 4> g_PauseToggles{};
JoystickSink g_InstalledSink;
bool g_PumpQueue = false;

// The sink works with key codes, so each report goes through a lookup of the key's name.
int KeyFor(const char* name)
{
    return static_cast<int>(StringToKey(name));
}

// A button is reported twice: as its two keys and as an axis of the same number that reads 0 or 1.
// Button 14 therefore also drives axis 14.
void SetButton(const JoystickSink& sink, int joystick, int button, bool pressed)
{
    ReportJoystickButton(sink, joystick, button, pressed);
    sink.setAxis(joystick, button, pressed ? 1.0f : 0.0f);
}

// Any pull counts as fully pressed: a trigger at 0.25 sets the keys down and its axis to 1.0, so
// the depth of the pull is not passed on.
void SetAnalogButton(const JoystickSink& sink, int joystick, int button, float value)
{
    ReportJoystickButton(sink, joystick, button, value > 0.0f);
    sink.setAxis(joystick, button, value != 0.0f ? 1.0f : 0.0f);
}
} // namespace

float ScaleStickValue(int16_t raw)
{
    // The int16 range is lopsided: -32768 / 32767 is slightly below -1, so the low end is clamped.
    // The high end needs no clamp, since 32767 gives exactly 1.
    return std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
}

float ScaleTriggerValue(int16_t raw)
{
    // A negative raw value becomes 0, so a trigger at rest cannot read as pressed in
    // SetAnalogButton.
    return std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
}

void PressPauseButton(size_t controllerIndex)
{
    if (controllerIndex < g_PauseToggles.size())
    {
        // The flip is held until the next poll. An even number of presses in between brings the
        // toggle back to 0.
        g_PauseToggles[controllerIndex] ^= 1;
    }
}

void ReportJoystickButton(const JoystickSink& sink, int joystick, int button, bool pressed)
{
    // The longest text, with two 32-bit numbers of eleven characters each, takes 40 bytes with its
    // terminator and so fits.
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    sink.setKey(KeyFor(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    sink.setKey(KeyFor(name), pressed);
}

void PollGameControllers(const ControllerList& controllers, const JoystickSink& sink)
{
    for (size_t index = 0; index < controllers.Count(); ++index)
    {
        ControllerElements e;
        if (!controllers.Read(index, e))
        {
            // A controller that cannot be read writes nothing this frame and keeps its pause
            // toggle. The ones after it keep their joystick numbers, which come from the index.
            continue;
        }
        // Joysticks count from 1: the controller at index 0 reports as "joystick 1 button B".
        const int joystick = static_cast<int>(index) + 1;
        // The y values already grow downwards, which is the joystick's sense.
        if (e.extended)
        {
            sink.setAxis(joystick, 0, e.leftStickX);
            sink.setAxis(joystick, 1, e.leftStickY);
            sink.setAxis(joystick, 2, e.rightStickX);
            sink.setAxis(joystick, 3, e.rightStickY);
        }
        else
        {
            // Without sticks the pad stands in for the left one: right alone gives 1, left alone
            // -1, both together 0. Axes 2 and 3 are not written in this case.
            sink.setAxis(joystick, 0, (e.padRight ? 1.0f : 0.0f) - (e.padLeft ? 1.0f : 0.0f));
            sink.setAxis(joystick, 1, (e.padDown ? 1.0f : 0.0f) - (e.padUp ? 1.0f : 0.0f));
        }
        // Buttons start at 4 because SetButton also writes the axis of the same number, and axes 0
        // to 3 belong to the sticks.
        SetButton(sink, joystick, 4, e.padUp);
        SetButton(sink, joystick, 5, e.padRight);
        SetButton(sink, joystick, 6, e.padDown);
        SetButton(sink, joystick, 7, e.padLeft);
        SetButton(sink, joystick, 8, e.leftShoulder);
        SetButton(sink, joystick, 9, e.rightShoulder);
        if (e.extended)
        {
            SetAnalogButton(sink, joystick, 10, e.leftTrigger);
            SetAnalogButton(sink, joystick, 11, e.rightTrigger);
        }
        SetButton(sink, joystick, 12, e.buttonY);
        SetButton(sink, joystick, 13, e.buttonB);
        SetButton(sink, joystick, 14, e.buttonA);
        SetButton(sink, joystick, 15, e.buttonX);
        // A fifth or later controller has no toggle: its button 0 reads up.
        bool paused = false;
        if (index < g_PauseToggles.size())
        {
            paused = g_PauseToggles[index] != 0;
            // Clearing on read makes a press last for one poll: button 0 is down now and up at the
            // next one unless pause is pressed again.
            g_PauseToggles[index] = 0;
        }
        // Only the keys are set here. SetButton would also write axis 0 and so overwrite the
        // horizontal stick value set above.
        ReportJoystickButton(sink, joystick, 0, paused);
    }
}

void ResetGameControllers()
{
    g_PauseToggles.fill(0);
}

size_t KitControllerList::Count() const
{
    return VorlaKit::GetGameControllerCount();
}

bool KitControllerList::Read(size_t index, ControllerElements& elements) const
{
    using VorlaKit::ControllerAxis;
    using VorlaKit::ControllerButton;
    VorlaKit::ControllerReading reading;
    if (!VorlaKit::ReadGameController(index, reading))
    {
        // The caller's elements stay untouched on failure, as they are reset only after a good
        // reading.
        return false;
    }
    const auto axis = [&](ControllerAxis which)
    {
        return reading.axis[int(which)];
    };
    const auto button = [&](ControllerButton which)
    {
        return reading.button[int(which)];
    };
    elements = ControllerElements();
    // One missing axis out of the six is enough to make it a standard controller, whose sticks and
    // triggers PollGameControllers then ignores.
    elements.extended = reading.hasAxis[int(ControllerAxis::LeftX)] && reading.hasAxis[int(ControllerAxis::LeftY)] &&
                        reading.hasAxis[int(ControllerAxis::RightX)] && reading.hasAxis[int(ControllerAxis::RightY)] &&
                        reading.hasAxis[int(ControllerAxis::LeftTrigger)] &&
                        reading.hasAxis[int(ControllerAxis::RightTrigger)];
    elements.leftStickX = ScaleStickValue(axis(ControllerAxis::LeftX));
    elements.leftStickY = ScaleStickValue(axis(ControllerAxis::LeftY));
    elements.rightStickX = ScaleStickValue(axis(ControllerAxis::RightX));
    elements.rightStickY = ScaleStickValue(axis(ControllerAxis::RightY));
    elements.leftTrigger = ScaleTriggerValue(axis(ControllerAxis::LeftTrigger));
    elements.rightTrigger = ScaleTriggerValue(axis(ControllerAxis::RightTrigger));
    elements.padUp = button(ControllerButton::DpadUp);
    elements.padRight = button(ControllerButton::DpadRight);
    elements.padDown = button(ControllerButton::DpadDown);
    elements.padLeft = button(ControllerButton::DpadLeft);
    elements.leftShoulder = button(ControllerButton::LeftShoulder);
    elements.rightShoulder = button(ControllerButton::RightShoulder);
    elements.buttonY = button(ControllerButton::Y);
    elements.buttonB = button(ControllerButton::B);
    elements.buttonA = button(ControllerButton::A);
    elements.buttonX = button(ControllerButton::X);
    return true;
}

bool InstallGameControllers(const JoystickSink& sink, bool pumpQueue, std::string& error)
{
    // Loading comes first, so a failure leaves the earlier sink, pump setting and poll as they
    // were.
    if (!VorlaKit::LoadGameControllerFramework(error))
    {
        return false;
    }
    g_InstalledSink = sink;
    g_PumpQueue = pumpQueue;
    SetGameControllerPoll(&PollInstalledGameControllers);
    return true;
}

void RemoveGameControllers()
{
    // The poll is taken out before the framework closes, so that no input frame reads controllers
    // through a closed framework. Clearing the toggles keeps an old pause press from showing up
    // after a later install.
    SetGameControllerPoll(nullptr);
    VorlaKit::CloseGameControllerFramework();
    ResetGameControllers();
}

void PollInstalledGameControllers()
{
    if (g_InstalledSink.setAxis == nullptr || g_InstalledSink.setKey == nullptr)
    {
        return;
    }
    // Pumping first delivers the pause presses to PressPauseButton, so the mapping right after it
    // reports them in this same frame.
    VorlaKit::PumpGameControllers(g_PumpQueue, &PressPauseButton);
    PollGameControllers(KitControllerList(), g_InstalledSink);
}
