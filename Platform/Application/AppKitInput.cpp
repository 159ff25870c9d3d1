/*
 * Turns raw mouse, finger, key and wheel input into touch events for the application and calls on
 * the installed receiver. The router maps each source to a touch id and asks the tracker to apply
 * the change; when the tracker refuses, nothing is delivered. Keys take one of two paths,
 * depending on whether a text input is first responder. The router's pin, held-key and finger
 * records carry state from a press to its release, so both must go through the same router.
 */
#include "Platform/Application/AppKitInput.h"

#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitText.h"

#include <algorithm>

namespace VorlaKit
{
namespace
{
// Stands in when no receiver is installed, so the pointer below is never null and callers need no
// check.
InputReceiver g_NoInputReceiver;
InputReceiver* g_InputReceiver = &g_NoInputReceiver;
} // namespace

void SetInputReceiver(InputReceiver* receiver)
{
    g_InputReceiver = receiver != nullptr ? receiver : &g_NoInputReceiver;
}

InputReceiver& GetInputReceiver()
{
    return *g_InputReceiver;
}

bool TouchTracker::Down(int64_t id, double x, double y, double time, TouchEvent& event, int32_t tapCount)
{
    return Change(id, x, y, time, kTouchBegan, event, tapCount);
}

bool TouchTracker::Move(int64_t id, double x, double y, double time, TouchEvent& event)
{
    return Change(id, x, y, time, kTouchMoved, event, 0);
}

bool TouchTracker::Up(int64_t id, double x, double y, double time, TouchEvent& event)
{
    return Change(id, x, y, time, kTouchEnded, event, 0);
}

// Shared path of the three public changes. A refused change returns false before touching the set
// or the event.
bool TouchTracker::Change(int64_t id, double x, double y, double time, int32_t phase, TouchEvent& event,
                          int32_t tapCount)
{
    auto found = std::find_if(m_Active.begin(), m_Active.end(), [id](const Touch& touch) { return touch.id == id; });
    if (phase == kTouchBegan)
    {
        if (found != m_Active.end())
        {
            return false;
        }
        Touch touch;
        touch.id = id;
        touch.x = touch.previousX = x;
        touch.y = touch.previousY = y;
        touch.tapCount = tapCount;
        m_Active.push_back(touch);
        // Adding to the vector may move its storage, so the iterator is taken again.
        found = m_Active.end() - 1;
    }
    else if (found == m_Active.end())
    {
        return false;
    }
    // Resetting the whole set first leaves the changed touch as the only one with another phase.
    for (Touch& touch : m_Active)
    {
        touch.phase = kTouchStationary;
    }
    // A touch at x 10 that moves to 13 reports previousX 10; a new touch reports its starting
    // point for both.
    found->previousX = found->x;
    found->previousY = found->y;
    found->x = x;
    found->y = y;
    found->phase = phase;
    found->timestamp = time;
    // Copied before the erase below, so the event still lists the touch that has just ended.
    event.allTouches = m_Active;
    event.timestamp = time;
    if (phase == kTouchEnded)
    {
        m_Active.erase(found);
    }
    return true;
}

// The event must stay a reference: callers fill it in another argument of the same call, and a
// by-value copy could be made before that happens.
void PointerRouter::Deliver(Application& application, bool changed, const TouchEvent& event, int32_t phase)
{
    if (changed)
    {
        application.DeliverTouches(event, phase);
    }
}

void PointerRouter::MouseButton(Application& application, int32_t button, bool down, double x, double y, double time,
                                int32_t clicks)
{
    GetInputReceiver().MouseButtonChanged(button, down, clicks);
    if (button != 0)
    {
        return;
    }
    TouchEvent event;
    // One pinned touch at a time: while it is down, further left presses fall through to the mouse
    // touch.
    if (down && m_SecondFingerKey != 0 && m_SecondFingerKeyHeld && m_PinnedTouchId == 0)
    {
        // Ids count up from 1, so they do not clash with the mouse's 0, which also means "no pin"
        // here.
        m_PinnedTouchId = m_NextTouchId++;
        m_PinnedX = x;
        m_PinnedY = y;
        // Marks the coming button release as belonging to the pin, so it ends no touch.
        m_PressIsPinning = true;
        Deliver(application, m_Touches.Down(m_PinnedTouchId, x, y, time, event), event, kTouchBegan);
    }
    else if (down)
    {
        Deliver(application, m_Touches.Down(kMouseTouchId, x, y, time, event, std::max(1, clicks)), event, kTouchBegan);
    }
    else if (m_PressIsPinning)
    {
        // The pinned touch stays down where it is.
        m_PressIsPinning = false;
    }
    else
    {
        // If the second-finger key went up before the button, the flag is already clear and this
        // runs with no mouse touch down; the tracker refuses it and nothing is delivered.
        Deliver(application, m_Touches.Up(kMouseTouchId, x, y, time, event), event, kTouchEnded);
    }
}

void PointerRouter::MouseMotion(Application& application, double x, double y, double time)
{
    GetInputReceiver().PointerMoved(x, y);
    // Hovering without a press also gets here, but the tracker refuses a move of a touch that is
    // not down, so only the receiver hears of it.
    if (!m_PressIsPinning)
    {
        TouchEvent event;
        Deliver(application, m_Touches.Move(kMouseTouchId, x, y, time, event), event, kTouchMoved);
    }
}

void PointerRouter::Finger(Application& application, int64_t device, int64_t finger, int32_t phase, double x, double y,
                           double time)
{
    const std::pair<int64_t, int64_t> key(device, finger);
    auto found =
        std::find_if(m_Fingers.begin(), m_Fingers.end(), [&key](const auto& entry) { return entry.first == key; });
    TouchEvent event;
    if (phase == kTouchBegan)
    {
        if (found != m_Fingers.end())
        {
            return;
        }
        // A finger that lifts and lands again gets a new id.
        const int64_t id = m_NextTouchId++;
        m_Fingers.emplace_back(key, id);
        Deliver(application, m_Touches.Down(id, x, y, time, event), event, kTouchBegan);
        return;
    }
    if (found == m_Fingers.end())
    {
        return;
    }
    const int64_t id = found->second;
    if (phase == kTouchMoved)
    {
        Deliver(application, m_Touches.Move(id, x, y, time, event), event, kTouchMoved);
        return;
    }
    // Phases other than began and moved all end the touch. The id was copied out above because the
    // erase invalidates the entry.
    m_Fingers.erase(found);
    Deliver(application, m_Touches.Up(id, x, y, time, event), event, kTouchEnded);
}

void PointerRouter::Key(Application& application, int32_t keyCode, bool down, uint32_t character, double time)
{
    // Does not return: the second-finger key also goes on through the normal key handling below.
    if (m_SecondFingerKey != 0 && keyCode == m_SecondFingerKey)
    {
        m_SecondFingerKeyHeld = down;
        if (!down && m_PinnedTouchId != 0)
        {
            TouchEvent event;
            const int64_t pinned = m_PinnedTouchId;
            // Cleared before the delivery, so whatever the delivery triggers finds no pin.
            m_PinnedTouchId = 0;
            m_PressIsPinning = false;
            // Ends where it was put down, not where the pointer is now.
            Deliver(application, m_Touches.Up(pinned, m_PinnedX, m_PinnedY, time, event), event, kTouchEnded);
        }
    }
    // Right and left control.
    if (keyCode == 305 || keyCode == 306)
    {
        // Code 305 maps to slot 0 and 306 to slot 1, so releasing one control key while the other
        // is held keeps control on.
        m_ControlHeld[keyCode - 305] = down;
    }
    auto held = std::find(m_HeldKeys.begin(), m_HeldKeys.end(), keyCode);
    if (GetFirstResponder() != nullptr)
    {
        if (down)
        {
            const bool enter = keyCode == 13 || keyCode == 271;
            DeliverTextKey(keyCode, m_ControlHeld[0] || m_ControlHeld[1]);
            if (enter)
            {
                // The game's text entry ends on it.
                GetInputReceiver().GuiKeyDown(13, '\n');
            }
        }
        else if (held != m_HeldKeys.end())
        {
            // Held before the input took the keys: its release still reaches the engine.
            m_HeldKeys.erase(held);
            GetInputReceiver().KeyChanged(keyCode, false, character);
        }
        return;
    }
    // A repeated press is recorded once but still forwarded below, as is the release of a key that
    // was not recorded.
    if (down && held == m_HeldKeys.end())
    {
        m_HeldKeys.push_back(keyCode);
    }
    else if (!down && held != m_HeldKeys.end())
    {
        m_HeldKeys.erase(held);
    }
    GetInputReceiver().KeyChanged(keyCode, down, character);
}

void PointerRouter::Text(std::string_view utf8)
{
    DeliverTypedText(utf8);
}

void PointerRouter::EditingText(std::string_view utf8)
{
    DeliverEditingText(utf8);
}

void PointerRouter::Wheel(double dx, double dy)
{
    GetInputReceiver().WheelMoved(dx, dy);
}
} // namespace VorlaKit
