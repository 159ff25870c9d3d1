#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstddef>
#include <vector>

class InputEvent;

// One clip of the GUI clip stack, in absolute GUI pixels (origin top-left, y down): absolute =
// local + physical origin + scroll offset.
struct GUIClipEntry
{
    Rectf physicalRect; // width and height never negative
    Vector2f scrollOffset;
    Vector2f renderOffset; // subtracted from the physical origin when drawing
};

// The stack of nested clip rectangles of one OnGUI call. Every change of the top rewrites the
// event's mouse position into the top's local coordinates and, during a repaint, sets the device
// up so that local coordinates draw at the right pixels with everything outside the clip masked.
// Main thread only.
class GUIClipState
{
public:
    // A fresh stack holding only the root entry, whose local coordinates are the absolute ones.
    void Begin(InputEvent& event);
    // Reports an unbalanced stack (unless the event is used or ignore) and gives the event back its
    // absolute mouse position and delta.
    void End(InputEvent& event);
    // `rect` is in the current local coordinates. With `resetOffset` the new entry's render offset
    // is its own absolute origin plus `renderOffset`, else the parent's plus `renderOffset`.
    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    // The root entry is never popped.
    void Pop(InputEvent& event);
    // Empties the stack without touching any event (after a script exception).
    void Clear();
    // Makes the entry current for the event.
    void Apply(InputEvent& event, const GUIClipEntry& entry);

    size_t GetCount() const { return m_Stack.size(); }

    // Undefined on an empty stack.
    const GUIClipEntry& GetTop() const { return m_Stack.back(); }

    // The top entry's area in its own local coordinates; styles cull against it.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }

    bool IsMouseInside() const { return m_MouseInside; }

    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }

private:
    std::vector<GUIClipEntry> m_Stack;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    bool m_MouseInside = false;
};

// The current device's `_GUIClipTextureMatrix` for a rectangle in local coordinates: the rectangle
// maps onto texture coordinates 0.0625 to 0.9375 of the clip texture. An empty or non-finite
// rectangle maps every point onto the texture's transparent border, so nothing shows.
void SetGUIClipRect(const Rectf& rect);
// Intersects `rect` with `bounds` in place; width and height end at least 0.
void ClipRectToRect(Rectf& rect, const Rectf& bounds);
