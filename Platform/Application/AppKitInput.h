#pragma once

#include "Platform/Application/AppKitViews.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// What the backends make of the mouse, fingers, keys and wheel: touches for the key window, and the
// keys, buttons, pointer and wheel for the engine's input feed (the receiver the player installs).
// Key codes are the engine's. Main thread.
namespace VorlaKit
{
class Application;

class InputReceiver
{
public:
    virtual ~InputReceiver() = default;

    // `character`: the key's text character, 0 when it has none.
    virtual void KeyChanged(int32_t, bool, uint32_t) {}

    // 0 left, 1 right, 2 middle.
    virtual void MouseButtonChanged(int32_t, bool, int32_t) {}

    // Window points, origin top-left.
    virtual void PointerMoved(double, double) {}

    // Steps right and up.
    virtual void WheelMoved(double, double) {}

    // A key press that reaches the GUI's events only (Return while a text input has the keys).
    virtual void GuiKeyDown(int32_t, uint32_t) {}
};

// Null restores the receiver that keeps nothing. The receiver must outlive its installation.
void SetInputReceiver(InputReceiver* receiver);
InputReceiver& GetInputReceiver();

// The set of touches on the window (the ids are the pointer router's). Each change answers the whole
// set, the changed touch with its phase and the others stationary; an ended touch leaves the set
// afterwards.
class TouchTracker
{
public:
    // False when the change does not apply (a move or end of a touch that is not down).
    bool Down(int64_t id, double x, double y, double time, TouchEvent& event, int32_t tapCount = 1);
    bool Move(int64_t id, double x, double y, double time, TouchEvent& event);
    bool Up(int64_t id, double x, double y, double time, TouchEvent& event);

    size_t GetActiveCount() const { return m_Active.size(); }

private:
    bool Change(int64_t id, double x, double y, double time, int32_t phase, TouchEvent& event, int32_t tapCount);

    std::vector<Touch> m_Active;
};

// The left mouse button is touch 0 (its tap count the system's click count); each finger, keyed by
// its device and its finger, is a touch of its own id. With the second-finger key held, a left press
// puts down a pinned touch at the pointer that stays still until the key is released; presses in the
// meantime are touch 0 as usual. Every button, the pointer, the keys and the wheel also reach the
// input receiver.
class PointerRouter
{
public:
    static constexpr int64_t kMouseTouchId = 0;

    // 0 turns the second finger off.
    void SetSecondFingerKey(int32_t keyCode) { m_SecondFingerKey = keyCode; }

    int32_t GetSecondFingerKey() const { return m_SecondFingerKey; }

    void MouseButton(Application& application, int32_t button, bool down, double x, double y, double time,
                     int32_t clicks);
    void MouseMotion(Application& application, double x, double y, double time);
    // Points in the window; phases as touches'.
    void Finger(Application& application, int64_t device, int64_t finger, int32_t phase, double x, double y,
                double time);
    // While a text input is first responder, keys go to it and none reaches the receiver, except
    // the release of a key held before it took them (Return and keypad Enter still reach the GUI's
    // events as a key down of Return).
    void Key(Application& application, int32_t keyCode, bool down, uint32_t character, double time);
    void Wheel(double dx, double dy);
    // Committed and composition text for the first responder; dropped without one.
    void Text(std::string_view utf8);
    void EditingText(std::string_view utf8);

    size_t GetTouchCount() const { return m_Touches.GetActiveCount(); }

private:
    void Deliver(Application& application, bool changed, const TouchEvent& event, int32_t phase);

    TouchTracker m_Touches;
    // (device, finger) and the touch id it was given.
    std::vector<std::pair<std::pair<int64_t, int64_t>, int64_t>> m_Fingers;
    int64_t m_NextTouchId = 1;
    int64_t m_PinnedTouchId = 0; // 0: none
    double m_PinnedX = 0;
    double m_PinnedY = 0;
    int32_t m_SecondFingerKey = 0;
    bool m_SecondFingerKeyHeld = false;
    // Keys whose press reached the receiver and that are still down.
    std::vector<int32_t> m_HeldKeys;
    bool m_ControlHeld[2] = {};
    bool m_PressIsPinning = false;
};
} // namespace VorlaKit
