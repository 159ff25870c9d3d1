#pragma once

// Script classes for the input module tests: handlers that record each event as "name:Event" in
// Calls(), split by the interfaces they implement, and a raycaster whose hits a test lays out as
// screen rectangles.
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"

#include <functional>
#include <string>
#include <vector>

namespace UITesting
{
using VorlaEngine::EventSystems::AxisEventData;
using VorlaEngine::EventSystems::BaseEventData;
using VorlaEngine::EventSystems::PointerEventData;

// Runs inside each recorded event when set, with the recorder and the event's name.
extern std::function<void(VorlaEngine::MonoBehaviour*, const std::string&, BaseEventData*)> g_OnRecordedEvent;

// Records every event it gets. The registered classes below implement a part of the handler
// interfaces each, so a test builds hierarchies where only some objects handle an event.
class Recorder : public VorlaEngine::MonoBehaviour
{
public:
    void OnPointerEnter(PointerEventData* eventData) { Record("Enter", eventData); }

    void OnPointerExit(PointerEventData* eventData) { Record("Exit", eventData); }

    void OnPointerDown(PointerEventData* eventData) { Record("Down", eventData); }

    void OnPointerUp(PointerEventData* eventData) { Record("Up", eventData); }

    void OnPointerClick(PointerEventData* eventData) { Record("Click", eventData); }

    void OnInitializePotentialDrag(PointerEventData* eventData) { Record("InitDrag", eventData); }

    void OnBeginDrag(PointerEventData* eventData) { Record("BeginDrag", eventData); }

    void OnDrag(PointerEventData* eventData) { Record("Drag", eventData); }

    void OnEndDrag(PointerEventData* eventData) { Record("EndDrag", eventData); }

    void OnDrop(PointerEventData* eventData) { Record("Drop", eventData); }

    void OnScroll(PointerEventData* eventData) { Record("Scroll", eventData); }

    void OnUpdateSelected(BaseEventData* eventData) { Record("UpdateSelected", eventData); }

    void OnSelect(BaseEventData* eventData) { Record("Select", eventData); }

    void OnDeselect(BaseEventData* eventData) { Record("Deselect", eventData); }

    void OnMove(AxisEventData* eventData) { Record("Move", eventData); }

    void OnSubmit(BaseEventData* eventData) { Record("Submit", eventData); }

    void OnCancel(BaseEventData* eventData) { Record("Cancel", eventData); }

private:
    void Record(const char* event, BaseEventData* eventData);
};

// Hover, press and click, selection and the navigation events.
class PointerRecorder : public Recorder
{
};

// Hover only.
class HoverRecorder : public Recorder
{
};

// The drag family, drop and scroll.
class DragRecorder : public Recorder
{
};

// Hits every target whose screen rectangle holds the pointer, in the order laid out.
class ScreenRaycaster : public VorlaEngine::EventSystems::BaseRaycaster
{
public:
    struct Target
    {
        VorlaEngine::Rect rect;
        VorlaEngine::GameObject* object;
    };

    static std::vector<Target> s_Targets;
    static int32_t s_Raycasts;

    void Raycast(PointerEventData* eventData,
                 Managed::List<VorlaEngine::EventSystems::RaycastResult>* resultAppendList) override;

    VorlaEngine::Camera* get_eventCamera() override { return nullptr; }
};
} // namespace UITesting
