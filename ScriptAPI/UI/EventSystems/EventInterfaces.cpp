/*
 * Registers the managed class record of each UI event interface and defines the native members
 * that call through those interfaces. The base interface is registered first, then one macro
 * expansion per handler adds a record with a single abstract method that takes the event data.
 * Calling a member packs the data pointer into an argument array and passes it, with the receiving
 * object, to an operation looked up by type slot and name. That operation is a function-local
 * static, so it is built on the first call and shared by all later ones, whichever object they are
 * made on.
 */
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::EventSystems
{
namespace
{
constexpr const char* kNamespace = "VorlaEngine.EventSystems";

// Must stay above the macro expansions: statics of one source file are initialized in order of
// definition, so this record is registered before the handler records that name it in Implements.
Managed::Class* const s_IEventSystemHandler =
    Managed::ClassBuilder<IEventSystemHandler>(UI::kUIImage, kNamespace, "IEventSystemHandler").Interface().Register();
} // namespace

// Each interface: its class record with the one operation, and the member that calls it.
#define VORLA_UI_HANDLER(HandlerType, Operation, Data)                                                                 \
    namespace                                                                                                          \
    {                                                                                                                  \
    Managed::Class* const s_##HandlerType = Managed::ClassBuilder<HandlerType>(UI::kUIImage, kNamespace, #HandlerType) \
                                                .Interface()                                                           \
                                                .Implements<IEventSystemHandler>()                                     \
                                                .AbstractMethod<void(Data*)>(#Operation)                               \
                                                .Register();                                                           \
    }                                                                                                                  \
    void HandlerType::Operation(Data* eventData)                                                                       \
    {                                                                                                                  \
        static UI::Detail::InterfaceOperation operation(Managed::TypeSlot<HandlerType>(), #Operation);                 \
        void* args[] = {eventData};                                                                                    \
        operation.Call(this, args);                                                                                    \
    }

// The macro turns its arguments into both code and managed names. This line yields the record
// s_IPointerEnterHandler, registered as "IPointerEnterHandler" with the abstract method
// "OnPointerEnter", and the body of IPointerEnterHandler::OnPointerEnter. Renaming the C++ member
// therefore renames the managed operation too, and components must register their method under the
// same name. The third argument has to agree with the parameter type declared in the header, or
// the definition does not compile.
VORLA_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
VORLA_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
VORLA_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
VORLA_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
VORLA_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
VORLA_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
VORLA_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
VORLA_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
VORLA_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
VORLA_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
VORLA_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
VORLA_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
VORLA_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
VORLA_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
VORLA_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
VORLA_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
VORLA_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef VORLA_UI_HANDLER
} // namespace VorlaEngine::EventSystems
