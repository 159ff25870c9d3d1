#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/ObjectPool.h"

// VorlaEngine.EventSystems.ExecuteEvents: delivers UI events to components. Execute sends an event
// to every enabled component of a game object that implements the handler interface T; the
// hierarchy forms send it to the first object, from a root up its parents, that has one. A
// handler's exception is logged and delivery goes on; nothing reaches the caller.
namespace VorlaEngine
{
class Component;
class GameObject;
class Transform;
} // namespace VorlaEngine

namespace VorlaEngine::EventSystems
{
class BaseEventData;

class ExecuteEvents
{
public:
    // A handler function: calls the interface's operation on the handler with the event data.
    template <class T>
    using EventFunction = void (*)(T* handler, BaseEventData* eventData);

    using HandlerList = Managed::List<IEventSystemHandler*>;
    using TransformList = Managed::List<Transform*>;

    // Its release clears the list. Made on first use, with the chain list.
    static UI::ObjectPool<HandlerList>* s_HandlerListPool;
    // The chain of the outermost hierarchy walk; capacity 30 from the start.
    static TransformList* s_InternalTransformList;

    static void Execute(IPointerEnterHandler* handler, BaseEventData* eventData);
    static void Execute(IPointerExitHandler* handler, BaseEventData* eventData);
    static void Execute(IPointerDownHandler* handler, BaseEventData* eventData);
    static void Execute(IPointerUpHandler* handler, BaseEventData* eventData);
    static void Execute(IPointerClickHandler* handler, BaseEventData* eventData);
    static void Execute(IInitializePotentialDragHandler* handler, BaseEventData* eventData);
    static void Execute(IBeginDragHandler* handler, BaseEventData* eventData);
    static void Execute(IDragHandler* handler, BaseEventData* eventData);
    static void Execute(IEndDragHandler* handler, BaseEventData* eventData);
    static void Execute(IDropHandler* handler, BaseEventData* eventData);
    static void Execute(IScrollHandler* handler, BaseEventData* eventData);
    static void Execute(IUpdateSelectedHandler* handler, BaseEventData* eventData);
    static void Execute(ISelectHandler* handler, BaseEventData* eventData);
    static void Execute(IDeselectHandler* handler, BaseEventData* eventData);
    static void Execute(IMoveHandler* handler, BaseEventData* eventData);
    static void Execute(ISubmitHandler* handler, BaseEventData* eventData);
    static void Execute(ICancelHandler* handler, BaseEventData* eventData);

    static EventFunction<IPointerEnterHandler> get_pointerEnterHandler() { return s_PointerEnterHandler; }

    static EventFunction<IPointerExitHandler> get_pointerExitHandler() { return s_PointerExitHandler; }

    static EventFunction<IPointerDownHandler> get_pointerDownHandler() { return s_PointerDownHandler; }

    static EventFunction<IPointerUpHandler> get_pointerUpHandler() { return s_PointerUpHandler; }

    static EventFunction<IPointerClickHandler> get_pointerClickHandler() { return s_PointerClickHandler; }

    static EventFunction<IInitializePotentialDragHandler> get_initializePotentialDrag()
    {
        return s_InitializePotentialDragHandler;
    }

    static EventFunction<IBeginDragHandler> get_beginDragHandler() { return s_BeginDragHandler; }

    static EventFunction<IDragHandler> get_dragHandler() { return s_DragHandler; }

    static EventFunction<IEndDragHandler> get_endDragHandler() { return s_EndDragHandler; }

    static EventFunction<IDropHandler> get_dropHandler() { return s_DropHandler; }

    static EventFunction<IScrollHandler> get_scrollHandler() { return s_ScrollHandler; }

    static EventFunction<IUpdateSelectedHandler> get_updateSelectedHandler() { return s_UpdateSelectedHandler; }

    static EventFunction<ISelectHandler> get_selectHandler() { return s_SelectHandler; }

    static EventFunction<IDeselectHandler> get_deselectHandler() { return s_DeselectHandler; }

    static EventFunction<IMoveHandler> get_moveHandler() { return s_MoveHandler; }

    static EventFunction<ISubmitHandler> get_submitHandler() { return s_SubmitHandler; }

    static EventFunction<ICancelHandler> get_cancelHandler() { return s_CancelHandler; }

    // The data as a T; data of another kind (or none) raises System.ArgumentException naming both
    // types.
    template <class T>
    static T* ValidateEventData(BaseEventData* data)
    {
        Managed::Class* expected = Managed::ClassOf<T>();
        if (data == nullptr || !Managed::IsInstanceOf(reinterpret_cast<Managed::Object*>(data), expected))
        {
            RaiseWrongEventData(data, expected);
        }
        return reinterpret_cast<T*>(data);
    }

    // True when the target had a handler of T, whether or not the handlers threw.
    template <class T>
    static bool Execute(GameObject* target, BaseEventData* eventData, EventFunction<T> functor)
    {
        Managed::Class* handlerClass = Managed::ClassOf<T>();
        HandlerList* handlers = TakeHandlerList();
        GetEventList(target, handlers, handlerClass);
        for (int32_t i = 0; i < handlers->Count(); ++i)
        {
            IEventSystemHandler* element = (*handlers)[i];
            if (!Managed::IsInstanceOf(element, handlerClass))
            {
                ReportConversionFailure(element, handlerClass);
                continue;
            }
            try
            {
                functor(static_cast<T*>(element), eventData);
            }
            catch (const Managed::ManagedException& exception)
            {
                LogHandlerException(exception);
            }
        }
        const int32_t count = handlers->Count();
        s_HandlerListPool->Release(handlers);
        return count > 0;
    }

    // The object of root's chain that handled the event; null when none did.
    template <class T>
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData* eventData, EventFunction<T> callbackFunction)
    {
        ChainScope chain;
        GetEventChain(root, chain.list);
        for (int32_t i = 0; i < chain.list->Count(); ++i)
        {
            GameObject* object = ChainObject(chain.list, i);
            if (Execute<T>(object, eventData, callbackFunction))
            {
                return object;
            }
        }
        return nullptr;
    }

    // The nearest of root and its live ancestors that has a handler of T; sends nothing.
    template <class T>
    static GameObject* GetEventHandler(GameObject* root)
    {
        return GetEventHandler(root, Managed::ClassOf<T>());
    }

    template <class T>
    static bool CanHandleEvent(GameObject* go)
    {
        return CanHandleEvent(go, Managed::ClassOf<T>());
    }

    static GameObject* GetEventHandler(GameObject* root, Managed::Class* handlerClass);
    static bool CanHandleEvent(GameObject* go, Managed::Class* handlerClass);

private:
    // The chain list of one hierarchy walk: the shared one for the outermost walk, a pooled one for
    // a walk that a handler starts inside another, so the outer walk's chain stays as it was.
    struct ChainScope
    {
        ChainScope();
        ~ChainScope();
        ChainScope(const ChainScope&) = delete;
        ChainScope& operator=(const ChainScope&) = delete;

        TransformList* list;
        bool pooled;
    };

    static HandlerList* TakeHandlerList();
    // Appends go's handlers of the class; a null results list raises System.ArgumentNullException.
    static void GetEventList(GameObject* go, HandlerList* results, Managed::Class* handlerClass);
    static bool ShouldSendToComponent(Component* component, Managed::Class* handlerClass);
    static void GetEventChain(GameObject* root, TransformList* eventChain);
    static GameObject* ChainObject(TransformList* chain, int32_t index);
    static void ReportConversionFailure(IEventSystemHandler* element, Managed::Class* handlerClass);
    static void LogHandlerException(const Managed::ManagedException& exception);
    [[noreturn]] static void RaiseWrongEventData(BaseEventData* data, Managed::Class* expected);

    static const EventFunction<IPointerEnterHandler> s_PointerEnterHandler;
    static const EventFunction<IPointerExitHandler> s_PointerExitHandler;
    static const EventFunction<IPointerDownHandler> s_PointerDownHandler;
    static const EventFunction<IPointerUpHandler> s_PointerUpHandler;
    static const EventFunction<IPointerClickHandler> s_PointerClickHandler;
    static const EventFunction<IInitializePotentialDragHandler> s_InitializePotentialDragHandler;
    static const EventFunction<IBeginDragHandler> s_BeginDragHandler;
    static const EventFunction<IDragHandler> s_DragHandler;
    static const EventFunction<IEndDragHandler> s_EndDragHandler;
    static const EventFunction<IDropHandler> s_DropHandler;
    static const EventFunction<IScrollHandler> s_ScrollHandler;
    static const EventFunction<IUpdateSelectedHandler> s_UpdateSelectedHandler;
    static const EventFunction<ISelectHandler> s_SelectHandler;
    static const EventFunction<IDeselectHandler> s_DeselectHandler;
    static const EventFunction<IMoveHandler> s_MoveHandler;
    static const EventFunction<ISubmitHandler> s_SubmitHandler;
    static const EventFunction<ICancelHandler> s_CancelHandler;
};
} // namespace VorlaEngine::EventSystems
