/*
 * Finds the components that take a UI event and hands the event to them. A send takes a pooled
 * handler list, fills it through GetEventList, calls the typed function for each entry and
 * releases the list; a hierarchy send first records the parent chain and repeats this per object
 * until one has a handler. The lists and the walk depth are shared static state, made on demand by
 * EnsurePools. Handlers may send further events, so each send holds its own handler list and each
 * nested walk its own chain.
 */
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <cstdio>
#include <string>

namespace VorlaEngine::EventSystems
{
UI::ObjectPool<ExecuteEvents::HandlerList>* ExecuteEvents::s_HandlerListPool = nullptr;
ExecuteEvents::TransformList* ExecuteEvents::s_InternalTransformList = nullptr;

namespace
{
// Chain lists of walks nested inside another walk, and how deep the walks go now.
UI::ObjectPool<ExecuteEvents::TransformList>* s_NestedChainPool = nullptr;
int32_t s_WalkDepth = 0;

void ClearHandlers(ExecuteEvents::HandlerList* list)
{
    list->Clear();
}

void ClearChain(ExecuteEvents::TransformList* list)
{
    list->Clear();
}

// Each pointer is tested by itself, so calls after the first cost three comparisons.
// TakeHandlerList and ChainScope call this before they touch a pool; code that reads
// s_HandlerListPool directly must have gone through one of them first.
void EnsurePools()
{
    if (ExecuteEvents::s_HandlerListPool == nullptr)
    {
        // A list goes back to the pool cleared, so one taken from it starts empty and GetEventList
        // can simply append.
        ExecuteEvents::s_HandlerListPool = UI::ObjectPool<ExecuteEvents::HandlerList>::New(nullptr, &ClearHandlers);
    }
    if (ExecuteEvents::s_InternalTransformList == nullptr)
    {
        auto* chain = Managed::NewList<Transform*>();
        // The capacity of 30 from the start: a deep chain grows nothing.
        chain->m_Items = Managed::NewArray(Managed::ClassOf<Transform>(), 30);
        // Stored only once the list has its array, so a non-null static means a list that is ready
        // for use.
        ExecuteEvents::s_InternalTransformList = chain;
    }
    if (s_NestedChainPool == nullptr)
    {
        s_NestedChainPool = UI::ObjectPool<ExecuteEvents::TransformList>::New(nullptr, &ClearChain);
    }
}

// Two passes: the first only measures, the second writes. With "%s to %s", "A" and "BC" the
// measured size is 7, and the second call is given 8 to make room for the terminator. A negative
// size, which reports a format error, gives an empty text.
std::string Format(const char* format, const std::string& first, const std::string& second)
{
    const int size = std::snprintf(nullptr, 0, format, first.c_str(), second.c_str());
    std::string text(size > 0 ? size_t(size) : 0u, '\0');
    std::snprintf(text.data(), text.size() + 1, format, first.c_str(), second.c_str());
    return text;
}

// Null gets a name too, so a message about absent event data can still be built.
std::string ClassName(const Managed::Object* object)
{
    return object != nullptr ? Managed::GetClassFullName(Managed::GetObjectClass(object)) : std::string("null");
}

// The operation is a template argument, so each instance is a direct call with no stored member
// pointer. Validation comes first: with null data or data of another class the exception is raised
// before the handler runs. In a send to a game object that exception is caught and logged for each
// handler in turn.
template <class Handler, class Data, void (Handler::*Operation)(Data*)>
void Send(Handler* handler, BaseEventData* eventData)
{
    (handler->*Operation)(ExecuteEvents::ValidateEventData<Data>(eventData));
}

// For operations declared on the base event data: nothing is checked, so a null eventData reaches
// the handler as it is.
template <class Handler, void (Handler::*Operation)(BaseEventData*)>
void SendPlain(Handler* handler, BaseEventData* eventData)
{
    (handler->*Operation)(eventData);
}
} // namespace

// clang-format off
void ExecuteEvents::Execute(IPointerEnterHandler* h, BaseEventData* d) { Send<IPointerEnterHandler, PointerEventData, &IPointerEnterHandler::OnPointerEnter>(h, d); }
void ExecuteEvents::Execute(IPointerExitHandler* h, BaseEventData* d) { Send<IPointerExitHandler, PointerEventData, &IPointerExitHandler::OnPointerExit>(h, d); }
void ExecuteEvents::Execute(IPointerDownHandler* h, BaseEventData* d) { Send<IPointerDownHandler, PointerEventData, &IPointerDownHandler::OnPointerDown>(h, d); }
void ExecuteEvents::Execute(IPointerUpHandler* h, BaseEventData* d) { Send<IPointerUpHandler, PointerEventData, &IPointerUpHandler::OnPointerUp>(h, d); }
void ExecuteEvents::Execute(IPointerClickHandler* h, BaseEventData* d) { Send<IPointerClickHandler, PointerEventData, &IPointerClickHandler::OnPointerClick>(h, d); }
void ExecuteEvents::Execute(IInitializePotentialDragHandler* h, BaseEventData* d) { Send<IInitializePotentialDragHandler, PointerEventData, &IInitializePotentialDragHandler::OnInitializePotentialDrag>(h, d); }
void ExecuteEvents::Execute(IBeginDragHandler* h, BaseEventData* d) { Send<IBeginDragHandler, PointerEventData, &IBeginDragHandler::OnBeginDrag>(h, d); }
void ExecuteEvents::Execute(IDragHandler* h, BaseEventData* d) { Send<IDragHandler, PointerEventData, &IDragHandler::OnDrag>(h, d); }
void ExecuteEvents::Execute(IEndDragHandler* h, BaseEventData* d) { Send<IEndDragHandler, PointerEventData, &IEndDragHandler::OnEndDrag>(h, d); }
void ExecuteEvents::Execute(IDropHandler* h, BaseEventData* d) { Send<IDropHandler, PointerEventData, &IDropHandler::OnDrop>(h, d); }
void ExecuteEvents::Execute(IScrollHandler* h, BaseEventData* d) { Send<IScrollHandler, PointerEventData, &IScrollHandler::OnScroll>(h, d); }
void ExecuteEvents::Execute(IUpdateSelectedHandler* h, BaseEventData* d) { SendPlain<IUpdateSelectedHandler, &IUpdateSelectedHandler::OnUpdateSelected>(h, d); }
void ExecuteEvents::Execute(ISelectHandler* h, BaseEventData* d) { SendPlain<ISelectHandler, &ISelectHandler::OnSelect>(h, d); }
void ExecuteEvents::Execute(IDeselectHandler* h, BaseEventData* d) { SendPlain<IDeselectHandler, &IDeselectHandler::OnDeselect>(h, d); }
// The one operation here that needs AxisEventData; data of any other kind raises instead of
// reaching OnMove.
void ExecuteEvents::Execute(IMoveHandler* h, BaseEventData* d) { Send<IMoveHandler, AxisEventData, &IMoveHandler::OnMove>(h, d); }
void ExecuteEvents::Execute(ISubmitHandler* h, BaseEventData* d) { SendPlain<ISubmitHandler, &ISubmitHandler::OnSubmit>(h, d); }
void ExecuteEvents::Execute(ICancelHandler* h, BaseEventData* d) { SendPlain<ICancelHandler, &ICancelHandler::OnCancel>(h, d); }

// The name Execute stands for a whole overload set, and the declared pointer type picks the member
// that takes this handler. A new event therefore needs its overload as well as its constant. These
// are address constants, set before dynamic initialisers run, so a getter called from one already
// returns the function.
const ExecuteEvents::EventFunction<IPointerEnterHandler> ExecuteEvents::s_PointerEnterHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IPointerExitHandler> ExecuteEvents::s_PointerExitHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IPointerDownHandler> ExecuteEvents::s_PointerDownHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IPointerUpHandler> ExecuteEvents::s_PointerUpHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IPointerClickHandler> ExecuteEvents::s_PointerClickHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IInitializePotentialDragHandler> ExecuteEvents::s_InitializePotentialDragHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IBeginDragHandler> ExecuteEvents::s_BeginDragHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IDragHandler> ExecuteEvents::s_DragHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IEndDragHandler> ExecuteEvents::s_EndDragHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IDropHandler> ExecuteEvents::s_DropHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IScrollHandler> ExecuteEvents::s_ScrollHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IUpdateSelectedHandler> ExecuteEvents::s_UpdateSelectedHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<ISelectHandler> ExecuteEvents::s_SelectHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IDeselectHandler> ExecuteEvents::s_DeselectHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<IMoveHandler> ExecuteEvents::s_MoveHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<ISubmitHandler> ExecuteEvents::s_SubmitHandler = &ExecuteEvents::Execute;
const ExecuteEvents::EventFunction<ICancelHandler> ExecuteEvents::s_CancelHandler = &ExecuteEvents::Execute;

// clang-format on

ExecuteEvents::ChainScope::ChainScope()
    : list(nullptr)
    , pooled(s_WalkDepth > 0)
{
    EnsurePools();
    // The choice was made from the depth before it is raised below: the outermost walk sees 0 and
    // gets the shared list, a walk started by one of its handlers sees 1 and gets a pooled one.
    list = pooled ? s_NestedChainPool->Get() : s_InternalTransformList;
    ++s_WalkDepth;
}

ExecuteEvents::ChainScope::~ChainScope()
{
    // Runs on every way out of the walk, an early return or an exception included. If the depth
    // stayed raised, later outermost walks would be taken for nested ones.
    --s_WalkDepth;
    if (pooled)
    {
        s_NestedChainPool->Release(list);
    }
}

// The caller owns the list until it releases it to s_HandlerListPool, and must not read it
// afterwards, because the release empties it.
ExecuteEvents::HandlerList* ExecuteEvents::TakeHandlerList()
{
    EnsurePools();
    return s_HandlerListPool->Get();
}

// The interface test comes first and settles most components. A Behaviour must also be enabled and
// active; a component that is no Behaviour has no such state and passes on the interface alone.
bool ExecuteEvents::ShouldSendToComponent(Component* component, Managed::Class* handlerClass)
{
    if (!Managed::IsInstanceOf(component->AsObject(), handlerClass))
    {
        return false;
    }
    if (Managed::IsInstanceOf(component->AsObject(), Managed::ClassOf<Behaviour>()))
    {
        auto* behaviour = static_cast<Behaviour*>(component);
        return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
    }
    return true;
}

// Results are appended in the order GetComponents gives, which is the order the handlers are
// called in. The null check on results precedes the object check, so a null list raises even for a
// dead object.
void ExecuteEvents::GetEventList(GameObject* go, HandlerList* results, Managed::Class* handlerClass)
{
    if (results == nullptr)
    {
        Managed::RaiseArgumentNull(UI::Texts::kNullResultsParameter);
    }
    // A destroyed, null or inactive object adds nothing, so a send to it reports no handler and a
    // hierarchy walk moves on to the parent.
    if (!Object::op_Implicit(go) || !go->get_activeInHierarchy())
    {
        return;
    }
    // A borrowed scratch list, given back at the end; the handlers themselves are kept in results.
    UI::ComponentListPool::ListType* components = UI::ComponentListPool::Get();
    go->GetComponents<Component>(components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i];
        if (ShouldSendToComponent(component, handlerClass))
        {
            results->Add(reinterpret_cast<IEventSystemHandler*>(component));
        }
    }
    UI::ComponentListPool::Release(components);
}

// Records the chain from root upwards: a button in a panel in a canvas gives button, panel,
// canvas. It is complete before the first handler runs, so a handler that moves an object to
// another parent does not change who is asked next.
void ExecuteEvents::GetEventChain(GameObject* root, TransformList* eventChain)
{
    // The shared list still holds the chain of the walk before, as ChainScope clears only pooled
    // lists. A dead root then leaves an empty chain, and the walk returns null.
    eventChain->Clear();
    if (!Object::op_Implicit(root))
    {
        return;
    }
    for (Transform* t = root->get_transform(); t != nullptr; t = t->get_parent())
    {
        eventChain->Add(t);
    }
}

GameObject* ExecuteEvents::ChainObject(TransformList* chain, int32_t index)
{
    return (*chain)[index]->get_gameObject();
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* root, Managed::Class* handlerClass)
{
    if (!Object::op_Implicit(root))
    {
        return nullptr;
    }
    // Climbs the live hierarchy without a chain list, since no handler is called that could change
    // it on the way. An inactive object is passed over, and the climb ends at the first parent
    // that is null or destroyed.
    for (Transform* t = root->get_transform(); Object::op_Implicit(t); t = t->get_parent())
    {
        GameObject* object = t->get_gameObject();
        if (CanHandleEvent(object, handlerClass))
        {
            return object;
        }
    }
    return nullptr;
}

bool ExecuteEvents::CanHandleEvent(GameObject* go, Managed::Class* handlerClass)
{
    HandlerList* handlers = TakeHandlerList();
    GetEventList(go, handlers, handlerClass);
    // Read before the release, which clears the list and would make every answer false.
    const int32_t count = handlers->Count();
    s_HandlerListPool->Release(handlers);
    return count != 0;
}

// Builds an exception and logs it without throwing, so the loop in Execute can go on with the next
// handler.
void ExecuteEvents::ReportConversionFailure(IEventSystemHandler* element, Managed::Class* handlerClass)
{
    const std::string message =
        Format(UI::Texts::kHandlerConversion, Managed::GetClassFullName(handlerClass), ClassName(element));
    auto* exception = reinterpret_cast<Managed::ExceptionObject*>(
        Managed::NewException(Managed::GetCorlib().exception, message.c_str()));
    Managed::Class* invalidCast = Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException");
    // The inner exception is an extra: if the class is not found, the outer one is logged without
    // it.
    if (exception != nullptr && invalidCast != nullptr)
    {
        exception->m_InnerException = Managed::NewException(invalidCast, nullptr);
    }
    Debug::LogException(exception);
}

// Logs the managed exception object that the native one carries, so the log shows what the handler
// threw.
void ExecuteEvents::LogHandlerException(const Managed::ManagedException& exception)
{
    Debug::LogException(reinterpret_cast<Managed::ExceptionObject*>(exception.GetObject()));
}

// Never returns, which is why ValidateEventData can cast right after its check. Null data appears
// in the message as "null".
void ExecuteEvents::RaiseWrongEventData(BaseEventData* data, Managed::Class* expected)
{
    const std::string message =
        Format(UI::Texts::kWrongEventData, ClassName(data), Managed::GetClassFullName(expected));
    Managed::RaiseArgument(message.c_str());
}

namespace
{
// Stands in for ExecuteEvents in the class builder, which needs a managed object type; it has no
// members of its own.
struct ExecuteEventsTag : Managed::Object
{
};

// Registration runs as a static initialiser, when both fields are still null. It passes their
// addresses, so the pointers that EnsurePools stores later are seen through them.
Managed::Class* const s_ExecuteEvents =
    Managed::ClassBuilder<ExecuteEventsTag>(UI::kUIImage, "VorlaEngine.EventSystems", "ExecuteEvents")
        .StaticClass()
        .StaticField<UI::ObjectPool<ExecuteEvents::HandlerList>*>(
            "s_HandlerListPool", &ExecuteEvents::s_HandlerListPool, Managed::kFieldPrivate)
        .StaticField<ExecuteEvents::TransformList*>("s_InternalTransformList", &ExecuteEvents::s_InternalTransformList,
                                                    Managed::kFieldPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
