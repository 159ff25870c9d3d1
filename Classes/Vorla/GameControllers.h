#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Game controllers as the input manager's joysticks: every frame each open controller's elements
// become joystick axes and the keys "joystick N button B" and "joystick button B".

// One controller's elements as read in a frame. Stick and pad y grow downwards (up is negative).
struct ControllerElements
{
    // Both sticks and both triggers: the extended profile; otherwise the standard one.
    bool extended = false;
    float leftStickX = 0.0f;
    float leftStickY = 0.0f;
    float rightStickX = 0.0f;
    float rightStickY = 0.0f;
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
    bool padUp = false;
    bool padRight = false;
    bool padDown = false;
    bool padLeft = false;
    bool leftShoulder = false;
    bool rightShoulder = false;
    bool buttonY = false;
    bool buttonB = false;
    bool buttonA = false;
    bool buttonX = false;
};

// The open controllers in their order.
class ControllerList
{
public:
    virtual ~ControllerList() = default;
    virtual size_t Count() const = 0;
    virtual bool Read(size_t index, ControllerElements& elements) const = 0;
};

// Where the mapped values go: the input manager's joystick axes and key states.
struct JoystickSink
{
    void (*setAxis)(int joystick, int axis, float value) = nullptr;
    void (*setKey)(int keyCode, bool down) = nullptr;
};

// A raw stick value to -1..1 and a raw trigger value to 0..1.
float ScaleStickValue(int16_t raw);
float ScaleTriggerValue(int16_t raw);

// The pause button of the controller at an index was pressed: flips its toggle (indexes 0 to 3).
void PressPauseButton(size_t controllerIndex);

// Sets both key names of a joystick's button, each looked up by name.
void ReportJoystickButton(const JoystickSink& sink, int joystick, int button, bool pressed);

// Maps every controller of the list; the pause toggle reads as button 0 and is cleared.
void PollGameControllers(const ControllerList& controllers, const JoystickSink& sink);

// Tests only: every pause toggle cleared.
void ResetGameControllers();

// The kit's open controllers, in its order.
class KitControllerList final : public ControllerList
{
public:
    size_t Count() const override;
    bool Read(size_t index, ControllerElements& elements) const override;
};

// Opens the kit's game-controller framework and makes the input frame's end poll it: the pause
// presses since the last frame, then the mapping into `sink`. `pumpQueue` when no window pumps the
// kit's events. False, with the reason, when the framework cannot be had (nothing is installed).
bool InstallGameControllers(const JoystickSink& sink, bool pumpQueue, std::string& error);
void RemoveGameControllers();
// What the installed poll runs at the end of every input frame.
void PollInstalledGameControllers();
