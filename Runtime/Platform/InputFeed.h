#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

// The platform's keys, mouse buttons, hover pointer and wheel on their way into the input manager,
// with the key and button events for the GUI event queue. The left button has one writer: while
// touches drive the mouse, it is the touch pool's and the mouse emulation's, and the feed leaves it
// alone. Main thread.

// `character`: the key's text character, 0 when none.
void FeedKey(int32_t key, bool down, uint32_t character);
// A key down for the GUI's events alone, with no key state (Return while a text input has the keys).
void FeedGuiKeyDown(int32_t key, uint32_t character);
// Buttons 0 to 6; `clicks` is the system's click count.
void FeedMouseButton(int32_t button, bool down, int32_t clicks);
// Screen pixels, origin bottom-left.
void FeedPointer(Vector2f position);
// Steps right and up.
void FeedWheel(Vector2f steps);
// Once a frame, before the touch pool closes its frame (whose emulation then wins while touches are
// reported): the frame's pointer movement and wheel steps become the manager's deltas.
void ApplyInputFeedFrame();

// Tests only: forgets the movement and steps gathered so far.
void ResetInputFeedForTests();
