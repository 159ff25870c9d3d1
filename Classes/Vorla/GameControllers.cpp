// Game controllers mapped onto the input manager's joysticks.
#include "Classes/Vorla/GameControllers.h"

#include "Runtime/Input/KeyCodes.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{
std::array<uint8_t, 4> g_PauseToggles{};

int KeyFor(const char* name)
{
    return static_cast<int>(StringToKey(name));
}

void SetButton(const JoystickSink& sink, int joystick, int button, bool pressed)
{
    ReportJoystickButton(sink, joystick, button, pressed);
    sink.setAxis(joystick, button, pressed ? 1.0f : 0.0f);
}

void SetAnalogButton(const JoystickSink& sink, int joystick, int button, float value)
{
    ReportJoystickButton(sink, joystick, button, value > 0.0f);
    sink.setAxis(joystick, button, value != 0.0f ? 1.0f : 0.0f);
}
} // namespace

float ScaleStickValue(int16_t raw)
{
    return std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
}

float ScaleTriggerValue(int16_t raw)
{
    return std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
}

void PressPauseButton(size_t controllerIndex)
{
    if (controllerIndex < g_PauseToggles.size())
    {
        g_PauseToggles[controllerIndex] ^= 1;
    }
}

void ReportJoystickButton(const JoystickSink& sink, int joystick, int button, bool pressed)
{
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
            continue;
        }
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
            sink.setAxis(joystick, 0, (e.padRight ? 1.0f : 0.0f) - (e.padLeft ? 1.0f : 0.0f));
            sink.setAxis(joystick, 1, (e.padDown ? 1.0f : 0.0f) - (e.padUp ? 1.0f : 0.0f));
        }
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
            g_PauseToggles[index] = 0;
        }
        ReportJoystickButton(sink, joystick, 0, paused);
    }
}

void ResetGameControllers()
{
    g_PauseToggles.fill(0);
}
