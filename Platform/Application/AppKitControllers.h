#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The kit's game controllers over SDL's game-controller subsystem: the open controllers in SDL's
// device order, their elements each frame, and the pause (START) presses between two pumps, which
// a poll once a frame would miss when a press and its release fall between frames.
namespace VorlaKit
{
// SDL's controller axis and button numbers.
enum class ControllerAxis : int
{
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
    Count,
};

enum class ControllerButton : int
{
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count,
};

// Raw values: sticks -32768..32767 with y growing downwards, triggers 0..32767.
struct ControllerReading
{
    bool hasAxis[int(ControllerAxis::Count)] = {};
    int16_t axis[int(ControllerAxis::Count)] = {};
    bool button[int(ControllerButton::Count)] = {};
};

// Opens the subsystem once (SDL is loaded on first use); later calls answer the first result.
// False, with the reason in `error`, when SDL or the subsystem cannot be had.
bool LoadGameControllerFramework(std::string& error);
bool IsGameControllerFrameworkLoaded();
// Closes every controller and the subsystem; a later load opens it again.
void CloseGameControllerFramework();

// Takes the controllers' events off SDL's queue (pumping it first when `pumpQueue`, as a run with
// no window must) and keeps their START presses; the window's own pump keeps those it takes.
void TakeGameControllerEvents(bool pumpQueue);
// Takes the events, opens controllers that came, closes those that went, then calls `onPause` with
// the controller's index for every START press kept since the last pump.
void PumpGameControllers(bool pumpQueue, void (*onPause)(size_t index));
size_t GetGameControllerCount();
bool ReadGameController(size_t index, ControllerReading& reading);

// A controller of SDL's virtual joysticks, for tests: attached on creation, detached on destruction.
// Without sticks and triggers it has only buttons (the standard profile).
class VirtualGameController
{
public:
    static std::unique_ptr<VirtualGameController> Attach(bool sticksAndTriggers, std::string& error);
    ~VirtualGameController();
    VirtualGameController(const VirtualGameController&) = delete;
    VirtualGameController& operator=(const VirtualGameController&) = delete;

    // Take effect at the next pump.
    void SetAxis(ControllerAxis axis, int16_t value);
    void SetButton(ControllerButton button, bool pressed);

private:
    VirtualGameController(int deviceIndex, void* joystick, bool sticksAndTriggers);

    int m_DeviceIndex;
    void* m_Joystick;
    bool m_SticksAndTriggers;
};
} // namespace VorlaKit
