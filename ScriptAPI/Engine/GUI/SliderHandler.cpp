/*
 * Turns one GUI event for one slider into the value the slider should now have. Handle picks a
 * step by event type, and each step returns either the value passed in or a new one, so the caller
 * has to store the result. What must outlive the event sits elsewhere: the hot control says who
 * owns the mouse, a state object holds the drag start, and GUI statics hold the trough side and
 * next repeat time. A press sets these up, drag and repaint read them, and release gives up the
 * hot control.
 */
#include "ScriptAPI/Engine/GUI/SliderHandler.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIScriptChecks.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>

namespace VorlaEngine
{
using GUIChecks::Checked;
using GUIChecks::CurrentEvent;

namespace
{
// Both are in milliseconds, the unit of GUIRealtimeMilliseconds. A trough press at 1000 allows the
// first repeat from 1250; a repeat made at 1260 allows the next from 1290.
constexpr double kFirstRepeatDelay = 250.0;
constexpr double kRepeatDelay = 30.0;
// The thumb's press band is widened to this many pixels about its centre.
constexpr float kMinimumThumbSelection = 12.0f;

} // namespace

double GUIRealtimeMilliseconds()
{
    return static_cast<double>(Time::get_realtimeSinceStartup()) * 1000.0;
}

SliderHandler::SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle* slider,
                             GUIStyle* thumb, bool horiz, int32_t id)
    : position(position)
    , currentValue(currentValue)
    , size(size)
    , start(start)
    , end(end)
    , slider(slider)
    , thumb(thumb)
    , horiz(horiz)
    , id(id)
{
}

float SliderHandler::Handle()
{
    if (slider == nullptr || thumb == nullptr)
    {
        return currentValue;
    }
    switch (CurrentEventType())
    {
        case EventType::MouseDown:
            return OnMouseDown();
        case EventType::MouseDrag:
            return OnMouseDrag();
        case EventType::MouseUp:
            return OnMouseUp();
        case EventType::Repaint:
            return OnRepaint();
        default:
            return currentValue;
    }
}

EventType SliderHandler::CurrentEventType()
{
    return CurrentEvent().GetTypeForControl(id);
}

bool SliderHandler::HasUsableScale()
{
    const float scale = ValuesPerPixel();
    // A slider with start above end has a negative scale, which passes; zero, infinity and NaN do
    // not, because the mouse code divides by this number.
    return scale != 0.0f && std::isfinite(scale);
}

float SliderHandler::OnMouseDown()
{
    Event& event = CurrentEvent();
    if (!position.Contains(event.get_mousePosition()) || IsEmptySlider())
    {
        return currentValue;
    }
    GUI::scrollTroughSide = 0;
    GUIUtility::set_hotControl(id);
    event.Use();
    if (ThumbSelectionRect().Contains(event.get_mousePosition()))
    {
        StartDraggingWithValue(ClampedCurrentValue());
        return currentValue;
    }
    if (!HasUsableScale())
    {
        return currentValue;
    }
    GUI::set_changed(true);
    if (SupportsPageMovements())
    {
        // Paging and dragging exclude each other: with the flag cleared, OnMouseDrag ignores the
        // pointer while OnRepaint repeats the page step.
        SliderState()->isDragging = false;
        GUI::nextScrollStepTime = GUIRealtimeMilliseconds() + kFirstRepeatDelay;
        GUI::scrollTroughSide = CurrentScrollTroughSide();
        return PageMovementValue();
    }
    const float value = ValueForCurrentMousePosition();
    // The drag starts from the unclamped value, so the thumb's centre stays tied to the pointer.
    // On a 0 to 10 slider of size 0, with 10 pixels per unit and a 10 pixel thumb, a press at
    // pixel 0 gives -0.5; the result is 0, and the value rises only once the pointer has passed
    // pixel 5.
    StartDraggingWithValue(value);
    return Clamp(value);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != id)
    {
        return currentValue;
    }
    VorlaEngine::SliderState* state = SliderState();
    if (!state->isDragging || !HasUsableScale())
    {
        return currentValue;
    }
    GUI::set_changed(true);
    CurrentEvent().Use();
    // Measured from the start of the drag, not from the previous event, so rounding does not add
    // up and an overshoot past an end has to be undone first. From 3, a move of 25 pixels at 10
    // pixels per unit gives 5.5.
    return Clamp(state->dragStartValue + (MousePosition() - state->dragStartPos) / ValuesPerPixel());
}

float SliderHandler::OnMouseUp()
{
    if (GUIUtility::get_hotControl() == id)
    {
        CurrentEvent().Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

float SliderHandler::OnRepaint()
{
    slider->Draw(position, GUIContent::get_none(), id);
    if (!IsEmptySlider())
    {
        thumb->Draw(ThumbRect(), GUIContent::get_none(), id);
    }
    Event& event = CurrentEvent();
    if (GUIUtility::get_hotControl() != id || !position.Contains(event.get_mousePosition()) || IsEmptySlider() ||
        !HasUsableScale())
    {
        return currentValue;
    }
    if (ThumbRect().Contains(event.get_mousePosition()))
    {
        // The thumb has reached the pointer, so paging ends here. A drag has side 0, reset by
        // OnMouseDown, and keeps the hot control.
        if (GUI::scrollTroughSide != 0)
        {
            GUIUtility::set_hotControl(0);
        }
        return currentValue;
    }
    GUI::InternalRepaintEditorWindow();
    const double now = GUIRealtimeMilliseconds();
    // The side test stops a step that carried the thumb past the pointer from being answered by a
    // step back, which would make the thumb swing to and fro.
    if (now < GUI::nextScrollStepTime || CurrentScrollTroughSide() != GUI::scrollTroughSide)
    {
        return currentValue;
    }
    GUI::nextScrollStepTime = now + kRepeatDelay;
    if (SupportsPageMovements())
    {
        SliderState()->isDragging = false;
        GUI::set_changed(true);
        return PageMovementValue();
    }
    return ClampedCurrentValue();
}

Rect SliderHandler::ThumbRect()
{
    return horiz ? HorizontalThumbRect() : VerticalThumbRect();
}

Rect SliderHandler::HorizontalThumbRect()
{
    const float v = ClampedCurrentValue();
    const float p = ValuesPerPixel();
    RectOffset* padding = slider->get_padding();
    if (start < end)
    {
        return Rect((v - start) * p + position.x() + static_cast<float>(padding->get_left()),
                    position.y() + static_cast<float>(padding->get_top()), size * p + ThumbSize(),
                    position.height() - static_cast<float>(padding->get_vertical()));
    }
    // With start above end, p is negative, so subtracting size * p lengthens the thumb. For start
    // 100, end 0 and size 20, value 80 gives offset 0 and value 0 gives 80 times the magnitude of
    // p.
    return Rect((v + size - start) * p + position.x() + static_cast<float>(padding->get_left()), position.y(),
                ThumbSize() - size * p, position.height());
}

Rect SliderHandler::VerticalThumbRect()
{
    const float v = ClampedCurrentValue();
    const float p = ValuesPerPixel();
    RectOffset* padding = slider->get_padding();
    const float x = position.x() + static_cast<float>(padding->get_left());
    const float width = position.width() - static_cast<float>(padding->get_horizontal());
    if (start < end)
    {
        return Rect(x, (v - start) * p + position.y() + static_cast<float>(padding->get_top()), width,
                    size * p + ThumbSize());
    }
    return Rect(x, (v + size - start) * p + position.y() + static_cast<float>(padding->get_top()), width,
                ThumbSize() - size * p);
}

Rect SliderHandler::ThumbSelectionRect()
{
    Rect rect = ThumbRect();
    if (rect.width() < kMinimumThumbSelection)
    {
        // The shift is worked out from the old width, so it comes before the widening: a 4 pixel
        // thumb moves 4 to the left and grows to 12.
        rect.set_x(rect.x() - (kMinimumThumbSelection - rect.width()) * 0.5f);
        rect.set_width(kMinimumThumbSelection);
    }
    if (rect.height() < kMinimumThumbSelection)
    {
        rect.set_y(rect.y() - (kMinimumThumbSelection - rect.height()) * 0.5f);
        rect.set_height(kMinimumThumbSelection);
    }
    return rect;
}

float SliderHandler::ThumbSize()
{
    if (horiz)
    {
        const float fixed = thumb->get_fixedWidth();
        return fixed != 0.0f ? fixed : static_cast<float>(thumb->get_padding()->get_horizontal());
    }
    const float fixed = thumb->get_fixedHeight();
    return fixed != 0.0f ? fixed : static_cast<float>(thumb->get_padding()->get_vertical());
}

// Gives pixels per unit of value: the trough length left over after padding and thumb, divided by
// the range. A 110 pixel trough without padding, with a 10 pixel thumb and a range of 0 to 10,
// gives 10.
float SliderHandler::ValuesPerPixel()
{
    RectOffset* padding = slider->get_padding();
    if (horiz)
    {
        return (position.width() - static_cast<float>(padding->get_horizontal()) - ThumbSize()) / (end - start);
    }
    return (position.height() - static_cast<float>(padding->get_vertical()) - ThumbSize()) / (end - start);
}

float SliderHandler::MousePosition()
{
    const Vector2 mouse = CurrentEvent().get_mousePosition();
    return horiz ? mouse.x - position.x() : mouse.y - position.y();
}

float SliderHandler::ValueForCurrentMousePosition()
{
    const Rect rect = ThumbRect();
    const float half = (horiz ? rect.width() : rect.height()) * 0.5f;
    return (MousePosition() - half) / ValuesPerPixel() + start - size * 0.5f;
}

float SliderHandler::PageMovementValue()
{
    // A page is nine tenths of size. With a range of 0 to 100, size 20 and value 40, a press
    // beyond the thumb gives 58 and one before it 22; from 70 the clamp stops at 80. The sign
    // flips when start is above end.
    const float step = size * 0.9f * (start > end ? -1.0f : 1.0f);
    const float value = MousePosition() > PageUpMovementBound() ? currentValue + step : currentValue - step;
    return Clamp(value);
}

float SliderHandler::PageUpMovementBound()
{
    const Rect rect = ThumbRect();
    return horiz ? rect.x() + rect.width() - position.x() : rect.y() + rect.height() - position.y();
}

int32_t SliderHandler::CurrentScrollTroughSide()
{
    const Vector2 mouse = CurrentEvent().get_mousePosition();
    const Rect rect = ThumbRect();
    return (horiz ? mouse.x > rect.x() : mouse.y > rect.y()) ? 1 : -1;
}

bool SliderHandler::SupportsPageMovements()
{
    return size != 0.0f && GUI::get_usePageScrollbars();
}

void SliderHandler::StartDraggingWithValue(float dragStartValue)
{
    VorlaEngine::SliderState* state = SliderState();
    state->dragStartPos = MousePosition();
    state->dragStartValue = dragStartValue;
    state->isDragging = true;
}

float SliderHandler::Clamp(float value)
{
    const float low = MinValue();
    const float high = MaxValue();
    if (value < low)
    {
        return low;
    }
    return value > high ? high : value;
}

float SliderHandler::ClampedCurrentValue()
{
    return Clamp(currentValue);
}

float SliderHandler::MinValue() const
{
    return std::min(start, end);
}

// The value is the low edge of a span of length size, so 0 to 100 with size 20 stops at 80.
float SliderHandler::MaxValue() const
{
    return std::max(start, end) - size;
}

// Looked up by id, so a new handler for a later event finds the same drag as long as the id is
// unchanged.
SliderState* SliderHandler::SliderState()
{
    return GUIUtility::GetStateObject<VorlaEngine::SliderState>(id);
}

namespace
{
using SS = SliderState;

// GetStateObject builds a missing state through the parameterless constructor, so the constructor
// entry is needed although Construct does nothing.
Managed::Class* const s_SliderState = Managed::ClassBuilder<SS>(kEngineImage, "VorlaEngine", "SliderState")
                                          .Field<&SS::dragStartPos>("dragStartPos")
                                          .Field<&SS::dragStartValue>("dragStartValue")
                                          .Field<&SS::isDragging>("isDragging")
                                          .Constructor<&SS::Construct>()
                                          .Register();
} // namespace
} // namespace VorlaEngine
