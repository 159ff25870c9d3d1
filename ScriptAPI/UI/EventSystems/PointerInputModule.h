#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"

#include <cstdint>

// VorlaEngine.EventSystems.PointerInputModule: what the pointer-driven modules share. It keeps one
// pointer event data per pointer id across frames, fills it from a touch or from the mouse, and
// turns its changes into hover, drag and selection events.
namespace VorlaEngine
{
struct Touch;
}

namespace VorlaEngine::EventSystems
{
// One mouse button's data and how it changed this frame.
class MouseButtonEventData : public Managed::Object
{
public:
    PointerEventData::FramePressState buttonState;
    PointerEventData* buttonData;

    static MouseButtonEventData* New();

    bool PressedThisFrame() const;
    bool ReleasedThisFrame() const;
};

class ButtonState : public Managed::Object
{
public:
    PointerEventData::InputButton m_Button;
    MouseButtonEventData* m_EventData;

    static ButtonState* New(PointerEventData::InputButton button);

    PointerEventData::InputButton get_button() const { return m_Button; }

    void set_button(PointerEventData::InputButton value) { m_Button = value; }

    MouseButtonEventData* get_eventData() const { return m_EventData; }

    void set_eventData(MouseButtonEventData* value) { m_EventData = value; }
};

// The mouse buttons seen so far, each tracked once from its first use.
class MouseState : public Managed::Object
{
public:
    Managed::List<ButtonState*>* m_TrackedButtons;

    static MouseState* New();

    bool AnyPressesThisFrame();
    bool AnyReleasesThisFrame();
    ButtonState* GetButtonState(PointerEventData::InputButton button);
    void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                        PointerEventData* data);
};

class PointerInputModule : public BaseInputModule
{
public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    // Reserved for simulated touches; nothing uses it.
    static constexpr int32_t kFakeTouchesId = -4;

    Managed::Dictionary<int32_t, PointerEventData*>* m_PointerData;
    MouseState* m_MouseState;

    static void Construct(PointerInputModule* self);

    // The data of `id` in `data`; true only when this call created it.
    bool GetPointerData(int32_t id, PointerEventData*& data, bool create);
    void RemovePointerData(PointerEventData* data);
    // Never creates.
    PointerEventData* GetLastPointerEventData(int32_t id);
    PointerEventData* GetTouchPointerEventData(Touch input, bool& pressed, bool& released);
    // One raycast serves the three buttons; only the left button's used flag is cleared.
    virtual MouseState* GetMousePointerEventData();
    virtual void ProcessMove(PointerEventData* pointerEvent);
    // A still pointer neither begins nor continues a drag.
    virtual void ProcessDrag(PointerEventData* pointerEvent);

    static void CopyFromTo(PointerEventData* from, PointerEventData* to);
    static PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);

    bool IsPointerOverGameObject(int32_t pointerId) override;
    // Exit events for every pointer, an empty table and no selection.
    void ClearSelection();
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent);
    Managed::String* ToString() override;

protected:
    // Makes the table and the mouse state when the constructor did not run.
    void EnsureState();
    // The press steps a touch and a mouse button share: the data's press state is started, and,
    // once the caller has handled selection and hover, the press goes to the first pointer-down
    // handler at or above `currentOverGo` with the click count and the potential drag.
    static void StartPress(PointerEventData* pointerEvent);
    void PressOn(PointerEventData* pointerEvent, GameObject* currentOverGo);
    // The shared release steps: up, then click or drop, then the end of a drag; hover is the caller's.
    void ReleaseOver(PointerEventData* pointerEvent, GameObject* currentOverGo);
};
} // namespace VorlaEngine::EventSystems
