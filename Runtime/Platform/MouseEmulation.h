#pragma once

#include <cstdint>

class InputEvent;

// Mouse state and mouse events made from the touches of each closed input frame: one finger is the
// left button, two add the right, three the middle (key state only); the pointer sits at the touches'
// average. The state kept from frame to frame is process-wide. Main thread only.

void EmulateMouseFromTouches();
// `buttons`: the left, right and middle button states of this frame.
void PostMouseEventsFromTouches(const bool buttons[3]);
void PostMouseButtonEvent(int32_t button, bool pressed);
// The input manager's pointer and delta, y measured from the top of the screen, click count 1
// raised to the largest tap count of the active touches.
void InitMouseEventFromInput(InputEvent& event);

// Where posted events go: the GUI event queue's push once the GUI module fills the slot; until then
// they are dropped. Null empties the slot.
using InputEventPoster = void (*)(const InputEvent& event);
void SetInputEventPoster(InputEventPoster poster);
void PostInputEvent(const InputEvent& event);

// Tests only: the emulation's kept state back to its start.
void ResetMouseEmulationForTests();
