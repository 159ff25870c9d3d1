/*
 * Routes all handler operations of the component into one private dispatcher, which walks the
 * stored entries and invokes the callbacks whose kind matches. The public members differ only in
 * the event kind they pass on. A click, for example, arrives through IPointerClickHandler at
 * OnPointerClick, which calls Execute with PointerClick and the event data. The statics further
 * down register the kind enum, the callback event, the entry and finally the component, whose
 * record ties each handler interface to the member of the same operation.
 */
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::EventSystems
{
void EventTrigger::Entry::Construct(Entry* self)
{
    self->eventID = EventTriggerType::PointerClick;
    // Gives a new entry an event to add listeners to right away. The field is public and may be
    // set to null later, which Execute allows for.
    self->callback = Events::NewEvent<TriggerEvent>();
}

// With entries for PointerClick, Drag and PointerClick, a click invokes the callbacks at index 0
// and 2 and passes over index 1. If no entry matches, nothing happens.
void EventTrigger::Execute(EventTriggerType id, BaseEventData* eventData)
{
    // A component whose list was never set has nothing configured, which is not an error.
    if (delegates == nullptr)
    {
        return;
    }
    // Read once, before any callback runs, so entries that a callback appends do not fire for this
    // event. With two entries at the start the loop ends at i = 2 even if a third has been added
    // meanwhile.
    const int32_t count = delegates->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // The count is read again because a callback may have removed entries. If the first of [A,
        // B, C] removes itself, the list becomes [B, C]: i = 1 reads C, and i = 2 reaches the new
        // count of 2 and raises instead of reading past the end.
        if (i >= delegates->Count())
        {
            Managed::RaiseArgumentOutOfRange("index");
        }
        Entry* entry = (*delegates)[i];
        // Tested before the kind is compared, so a null entry ends the dispatch of any event kind
        // that reaches it, whatever the entry was meant for.
        if (entry == nullptr)
        {
            Managed::RaiseNullReference();
        }
        // A null callback, unlike a null entry, is passed over quietly and the loop goes on.
        if (entry->eventID == id && entry->callback != nullptr)
        {
            entry->callback->Invoke(eventData);
        }
    }
}

// clang-format off
void EventTrigger::OnPointerEnter(PointerEventData* eventData) { Execute(EventTriggerType::PointerEnter, eventData); }
// These members are virtual. A derived component that overrides one has to call the base version
// if the stored entries of that kind should still fire.
void EventTrigger::OnPointerExit(PointerEventData* eventData) { Execute(EventTriggerType::PointerExit, eventData); }
// The members do not follow the enum's order (Drag is 5 and Drop is 6, yet they stand before
// PointerDown, which is 2), so pair a member with its kind by name, not by position.
void EventTrigger::OnDrag(PointerEventData* eventData) { Execute(EventTriggerType::Drag, eventData); }
void EventTrigger::OnDrop(PointerEventData* eventData) { Execute(EventTriggerType::Drop, eventData); }
void EventTrigger::OnPointerDown(PointerEventData* eventData) { Execute(EventTriggerType::PointerDown, eventData); }
void EventTrigger::OnPointerUp(PointerEventData* eventData) { Execute(EventTriggerType::PointerUp, eventData); }
void EventTrigger::OnPointerClick(PointerEventData* eventData) { Execute(EventTriggerType::PointerClick, eventData); }
void EventTrigger::OnSelect(BaseEventData* eventData) { Execute(EventTriggerType::Select, eventData); }
void EventTrigger::OnDeselect(BaseEventData* eventData) { Execute(EventTriggerType::Deselect, eventData); }
void EventTrigger::OnScroll(PointerEventData* eventData) { Execute(EventTriggerType::Scroll, eventData); }
// The axis data is passed on as BaseEventData, the parameter type of the callbacks; a listener
// that needs the move itself has to cast it back. The same holds for the members that take
// PointerEventData.
void EventTrigger::OnMove(AxisEventData* eventData) { Execute(EventTriggerType::Move, eventData); }
void EventTrigger::OnUpdateSelected(BaseEventData* eventData) { Execute(EventTriggerType::UpdateSelected, eventData); }
void EventTrigger::OnInitializePotentialDrag(PointerEventData* eventData) { Execute(EventTriggerType::InitializePotentialDrag, eventData); }
void EventTrigger::OnBeginDrag(PointerEventData* eventData) { Execute(EventTriggerType::BeginDrag, eventData); }
void EventTrigger::OnEndDrag(PointerEventData* eventData) { Execute(EventTriggerType::EndDrag, eventData); }
void EventTrigger::OnSubmit(BaseEventData* eventData) { Execute(EventTriggerType::Submit, eventData); }
void EventTrigger::OnCancel(BaseEventData* eventData) { Execute(EventTriggerType::Cancel, eventData); }

// clang-format on

namespace
{
using T = EventTrigger;
using Type = EventTriggerType;
constexpr const char* kNamespace = "VorlaEngine.EventSystems";
// The handler interfaces are implemented by public virtual methods, so the event members are all
// registered with these flags.
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Pairs each managed name with its native value, one row per enumerator. A new event kind needs an
// enumerator, a row here, a forwarding member, and an Implements and a Method line in the
// component's record.
UI::Detail::EnumMember<Type> s_TriggerTypes[] = {{"PointerEnter", Type::PointerEnter},
                                                 {"PointerExit", Type::PointerExit},
                                                 {"PointerDown", Type::PointerDown},
                                                 {"PointerUp", Type::PointerUp},
                                                 {"PointerClick", Type::PointerClick},
                                                 {"Drag", Type::Drag},
                                                 {"Drop", Type::Drop},
                                                 {"Scroll", Type::Scroll},
                                                 {"UpdateSelected", Type::UpdateSelected},
                                                 {"Select", Type::Select},
                                                 {"Deselect", Type::Deselect},
                                                 {"Move", Type::Move},
                                                 {"InitializePotentialDrag", Type::InitializePotentialDrag},
                                                 {"BeginDrag", Type::BeginDrag},
                                                 {"EndDrag", Type::EndDrag},
                                                 {"Submit", Type::Submit},
                                                 {"Cancel", Type::Cancel}};
// Defined ahead of s_Entry, whose eventID field has this type; within one source file the records
// are registered from top to bottom.
Managed::Class* const s_EventTriggerType = UI::Detail::RegisterEnum(kNamespace, "EventTriggerType", s_TriggerTypes);

// Gives the builder a constructor whose parameter is exactly TriggerEvent, while the shared event
// code sets up the fields.
void ConstructTriggerEvent(T::TriggerEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

// A named class derived from the event with a BaseEventData* argument. The slash in the registered
// name marks it as nested in EventTrigger, as it is in C++, and the same goes for Entry below.
Managed::Class* const s_TriggerEvent =
    Managed::ClassBuilder<T::TriggerEvent>(UI::kUIImage, kNamespace, "EventTrigger/TriggerEvent")
        .Parent<Events::VorlaEvent<BaseEventData*>>()
        .Serializable()
        .Constructor<&ConstructTriggerEvent>()
        .Register();

// Marked serializable like the TriggerEvent it holds, because the list of entries is filled from
// the scene's data.
Managed::Class* const s_Entry = Managed::ClassBuilder<T::Entry>(UI::kUIImage, kNamespace, "EventTrigger/Entry")
                                    .Serializable()
                                    .Field<&T::Entry::eventID>("eventID")
                                    .Field<&T::Entry::callback>("callback")
                                    .Constructor<&T::Entry::Construct>()
                                    .Register();

// Each Implements line needs a Method line with that interface's operation name and parameter:
// IDropHandler, for instance, is served by "OnDrop". Since all the kinds are implemented, an event
// without a matching entry still reaches Execute and ends there without a callback. Execute itself
// is not registered, so managed code gets to it only through the event members.
Managed::Class* const s_EventTrigger = Managed::ClassBuilder<T>(UI::kUIImage, kNamespace, "EventTrigger")
                                           .Parent<MonoBehaviour>()
                                           .Implements<IPointerEnterHandler>()
                                           .Implements<IPointerExitHandler>()
                                           .Implements<IDragHandler>()
                                           .Implements<IDropHandler>()
                                           .Implements<IPointerDownHandler>()
                                           .Implements<IPointerUpHandler>()
                                           .Implements<IPointerClickHandler>()
                                           .Implements<ISelectHandler>()
                                           .Implements<IDeselectHandler>()
                                           .Implements<IScrollHandler>()
                                           .Implements<IMoveHandler>()
                                           .Implements<IUpdateSelectedHandler>()
                                           .Implements<IInitializePotentialDragHandler>()
                                           .Implements<IBeginDragHandler>()
                                           .Implements<IEndDragHandler>()
                                           .Implements<ISubmitHandler>()
                                           .Implements<ICancelHandler>()
                                           .Field<&T::delegates>("delegates")
                                           .Method<&T::OnPointerEnter>("OnPointerEnter", kVirtual)
                                           .Method<&T::OnPointerExit>("OnPointerExit", kVirtual)
                                           .Method<&T::OnDrag>("OnDrag", kVirtual)
                                           .Method<&T::OnDrop>("OnDrop", kVirtual)
                                           .Method<&T::OnPointerDown>("OnPointerDown", kVirtual)
                                           .Method<&T::OnPointerUp>("OnPointerUp", kVirtual)
                                           .Method<&T::OnPointerClick>("OnPointerClick", kVirtual)
                                           .Method<&T::OnSelect>("OnSelect", kVirtual)
                                           .Method<&T::OnDeselect>("OnDeselect", kVirtual)
                                           .Method<&T::OnScroll>("OnScroll", kVirtual)
                                           .Method<&T::OnMove>("OnMove", kVirtual)
                                           .Method<&T::OnUpdateSelected>("OnUpdateSelected", kVirtual)
                                           .Method<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
                                           .Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual)
                                           .Method<&T::OnEndDrag>("OnEndDrag", kVirtual)
                                           .Method<&T::OnSubmit>("OnSubmit", kVirtual)
                                           .Method<&T::OnCancel>("OnCancel", kVirtual)
                                           .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
