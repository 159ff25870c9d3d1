#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

// The decision of one event for one slider: a trough with a draggable thumb. A press on the thumb
// drags it; a press in the trough pages towards the press (a scrollbar) or jumps the thumb there.
namespace VorlaEngine
{
class GUIStyle;
enum class EventType : int32_t;

class SliderState : public Managed::ScriptObject
{
public:
    float dragStartPos;
    float dragStartValue;
    bool isDragging;

    static void Construct(SliderState*) {}
};

struct SliderHandler
{
    Rect position;
    float currentValue;
    float size;
    float start;
    float end;
    GUIStyle* slider;
    GUIStyle* thumb;
    bool horiz;
    int32_t id;

    SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horiz, int32_t id);

    float Handle();

    EventType CurrentEventType();
    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();

    bool IsEmptySlider() const { return start == end; }

    Rect ThumbRect();
    Rect HorizontalThumbRect();
    Rect VerticalThumbRect();
    Rect ThumbSelectionRect();
    float ThumbSize();
    float ValuesPerPixel();
    float MousePosition();
    float ValueForCurrentMousePosition();
    float PageMovementValue();
    float PageUpMovementBound();
    int32_t CurrentScrollTroughSide();
    bool SupportsPageMovements();
    void StartDraggingWithValue(float dragStartValue);
    float Clamp(float value);
    float ClampedCurrentValue();
    float MinValue() const;
    float MaxValue() const;
    VorlaEngine::SliderState* SliderState();
    // A trough too small for its thumb, or a non-finite scale, would make every value NaN or
    // infinite: such a slider keeps its value.
    bool HasUsableScale();
};

// Milliseconds on the engine's real-time clock: held buttons and troughs step on it.
double GUIRealtimeMilliseconds();
} // namespace VorlaEngine
