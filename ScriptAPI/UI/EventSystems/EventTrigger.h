#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"

#include <cstdint>

// VorlaEngine.EventSystems.EventTrigger: a component that handles every UI event kind and fires the
// callbacks its stored entries configure per kind, so a scene reacts to UI events without a script.
namespace VorlaEngine::EventSystems
{
class AxisEventData;
class BaseEventData;
class PointerEventData;

enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

class EventTrigger : public MonoBehaviour
{
public:
    class TriggerEvent : public Events::VorlaEvent<BaseEventData*>
    {
    };

    class Entry : public Managed::Object
    {
    public:
        EventTriggerType eventID;
        TriggerEvent* callback;

        // PointerClick with a new empty event.
        static void Construct(Entry* self);
    };

    // Null until the scene's data sets it.
    Managed::List<Entry*>* delegates;

    virtual void OnPointerEnter(PointerEventData* eventData);
    virtual void OnPointerExit(PointerEventData* eventData);
    virtual void OnDrag(PointerEventData* eventData);
    virtual void OnDrop(PointerEventData* eventData);
    virtual void OnPointerDown(PointerEventData* eventData);
    virtual void OnPointerUp(PointerEventData* eventData);
    virtual void OnPointerClick(PointerEventData* eventData);
    virtual void OnSelect(BaseEventData* eventData);
    virtual void OnDeselect(BaseEventData* eventData);
    virtual void OnScroll(PointerEventData* eventData);
    virtual void OnMove(AxisEventData* eventData);
    virtual void OnUpdateSelected(BaseEventData* eventData);
    virtual void OnInitializePotentialDrag(PointerEventData* eventData);
    virtual void OnBeginDrag(PointerEventData* eventData);
    virtual void OnEndDrag(PointerEventData* eventData);
    virtual void OnSubmit(BaseEventData* eventData);
    virtual void OnCancel(BaseEventData* eventData);

private:
    // Fires the entries of the kind in list order. A null entry, or a list that shrinks meanwhile,
    // raises a managed exception, which the dispatcher logs; the later entries do not fire.
    void Execute(EventTriggerType id, BaseEventData* eventData);
};
} // namespace VorlaEngine::EventSystems
