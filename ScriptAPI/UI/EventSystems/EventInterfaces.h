#pragma once

#include "Platform/Managed/ManagedTypes.h"

// The handler interfaces of UI events. A component receives an event kind by implementing its
// interface: it registers `.Implements<IPointerClickHandler>()` and a public virtual method of the
// operation's name and parameter. The members here call that method on the implementing object.
namespace VorlaEngine::EventSystems
{
class BaseEventData;
class AxisEventData;
class PointerEventData;

struct IEventSystemHandler : Managed::Object
{
};

struct IPointerEnterHandler : IEventSystemHandler
{
    void OnPointerEnter(PointerEventData* eventData);
};

struct IPointerExitHandler : IEventSystemHandler
{
    void OnPointerExit(PointerEventData* eventData);
};

struct IPointerDownHandler : IEventSystemHandler
{
    void OnPointerDown(PointerEventData* eventData);
};

struct IPointerUpHandler : IEventSystemHandler
{
    void OnPointerUp(PointerEventData* eventData);
};

struct IPointerClickHandler : IEventSystemHandler
{
    void OnPointerClick(PointerEventData* eventData);
};

struct IBeginDragHandler : IEventSystemHandler
{
    void OnBeginDrag(PointerEventData* eventData);
};

struct IInitializePotentialDragHandler : IEventSystemHandler
{
    void OnInitializePotentialDrag(PointerEventData* eventData);
};

struct IDragHandler : IEventSystemHandler
{
    void OnDrag(PointerEventData* eventData);
};

struct IEndDragHandler : IEventSystemHandler
{
    void OnEndDrag(PointerEventData* eventData);
};

struct IDropHandler : IEventSystemHandler
{
    void OnDrop(PointerEventData* eventData);
};

struct IScrollHandler : IEventSystemHandler
{
    void OnScroll(PointerEventData* eventData);
};

struct IUpdateSelectedHandler : IEventSystemHandler
{
    void OnUpdateSelected(BaseEventData* eventData);
};

struct ISelectHandler : IEventSystemHandler
{
    void OnSelect(BaseEventData* eventData);
};

struct IDeselectHandler : IEventSystemHandler
{
    void OnDeselect(BaseEventData* eventData);
};

struct IMoveHandler : IEventSystemHandler
{
    void OnMove(AxisEventData* eventData);
};

struct ISubmitHandler : IEventSystemHandler
{
    void OnSubmit(BaseEventData* eventData);
};

struct ICancelHandler : IEventSystemHandler
{
    void OnCancel(BaseEventData* eventData);
};
} // namespace VorlaEngine::EventSystems
