/*
 * Turns the events that the input modules send into text a test can compare, and supplies the
 * raycast hits that lead to them. Each handler of a recorder ends in Record, which logs the call
 * and then runs the test's hook. The raycaster answers from a static list of rectangles that the
 * test fills in. The registrations at the end decide which handler interfaces each recorder class
 * has, and so which events can reach an object. The hook, the target list and the raycast count
 * are shared by all instances, so tests must reset what they set.
 */
#include "ScriptAPI/UI/tests/InputTestClasses.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

namespace UITesting
{
using namespace VorlaEngine::EventSystems;

// Empty unless a test sets it. A lambda stored here that captures locals must be cleared before
// those locals go away.
std::function<void(VorlaEngine::MonoBehaviour*, const std::string&, BaseEventData*)> g_OnRecordedEvent;
std::vector<ScreenRaycaster::Target> ScreenRaycaster::s_Targets;
int32_t ScreenRaycaster::s_Raycasts = 0;

// The call is logged before the hook runs, so the order of the log is the order in which events
// arrive, even if the hook causes further events. A press on an object called Button gives
// "Button:Down". The hook gets the live event data and can change it, for instance by calling Use
// on it.
void Recorder::Record(const char* event, BaseEventData* eventData)
{
    Calls().push_back(Name(get_gameObject()) + ":" + event);
    // Calling an empty std::function throws, so the hook is tested first.
    if (g_OnRecordedEvent)
    {
        g_OnRecordedEvent(this, event, eventData);
    }
}

void ScreenRaycaster::Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList)
{
    // Counts every call, whether or not anything is hit.
    ++s_Raycasts;
    for (const Target& target : s_Targets)
    {
        if (!target.rect.Contains(eventData->get_position()))
        {
            continue;
        }
        RaycastResult result;
        result.m_GameObject = target.object;
        result.module = this;
        // All hits are equally far away, so distance cannot put one before another.
        result.distance = 0.0f;
        // The index is the length of the list before the hit is added: the first hit in an empty
        // list gets 0, the next 1. If the list already holds results, numbering carries on after
        // them.
        result.index = static_cast<float>(resultAppendList->Count());
        resultAppendList->Add(result);
    }
}

namespace
{
constexpr const char* kTests = "Assembly-CSharp.dll";
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
using R = Recorder;

// Registration is a side effect of initialising this constant, so no function has to call it. The
// C++ class is empty and takes its handlers from Recorder, while the registered parent is
// MonoBehaviour. A new event needs both the interface and the method here.
Managed::Class* const s_PointerRecorder = Managed::ClassBuilder<PointerRecorder>(kTests, "", "UIPointerRecorder")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Implements<IPointerEnterHandler>()
                                              .Implements<IPointerExitHandler>()
                                              .Implements<IPointerDownHandler>()
                                              .Implements<IPointerUpHandler>()
                                              .Implements<IPointerClickHandler>()
                                              .Implements<IUpdateSelectedHandler>()
                                              .Implements<ISelectHandler>()
                                              .Implements<IDeselectHandler>()
                                              .Implements<IMoveHandler>()
                                              .Implements<ISubmitHandler>()
                                              .Implements<ICancelHandler>()
                                              .Method<&R::OnPointerEnter>("OnPointerEnter", kVirtual)
                                              .Method<&R::OnPointerExit>("OnPointerExit", kVirtual)
                                              .Method<&R::OnPointerDown>("OnPointerDown", kVirtual)
                                              .Method<&R::OnPointerUp>("OnPointerUp", kVirtual)
                                              .Method<&R::OnPointerClick>("OnPointerClick", kVirtual)
                                              .Method<&R::OnUpdateSelected>("OnUpdateSelected", kVirtual)
                                              .Method<&R::OnSelect>("OnSelect", kVirtual)
                                              .Method<&R::OnDeselect>("OnDeselect", kVirtual)
                                              .Method<&R::OnMove>("OnMove", kVirtual)
                                              .Method<&R::OnSubmit>("OnSubmit", kVirtual)
                                              .Method<&R::OnCancel>("OnCancel", kVirtual)
                                              .Register();

// With only the two hover interfaces, an object of this class lets a press pass without a record,
// so tests can use it as a parent that shows hover calls alone.
Managed::Class* const s_HoverRecorder = Managed::ClassBuilder<HoverRecorder>(kTests, "", "UIHoverRecorder")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Implements<IPointerEnterHandler>()
                                            .Implements<IPointerExitHandler>()
                                            .Method<&R::OnPointerEnter>("OnPointerEnter", kVirtual)
                                            .Method<&R::OnPointerExit>("OnPointerExit", kVirtual)
                                            .Register();

// Has no hover or press interfaces, so a press on a button inside such an object records Down on
// the button and InitDrag on this one.
Managed::Class* const s_DragRecorder = Managed::ClassBuilder<DragRecorder>(kTests, "", "UIDragRecorder")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Implements<IInitializePotentialDragHandler>()
                                           .Implements<IBeginDragHandler>()
                                           .Implements<IDragHandler>()
                                           .Implements<IEndDragHandler>()
                                           .Implements<IDropHandler>()
                                           .Implements<IScrollHandler>()
                                           .Method<&R::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
                                           .Method<&R::OnBeginDrag>("OnBeginDrag", kVirtual)
                                           .Method<&R::OnDrag>("OnDrag", kVirtual)
                                           .Method<&R::OnEndDrag>("OnEndDrag", kVirtual)
                                           .Method<&R::OnDrop>("OnDrop", kVirtual)
                                           .Method<&R::OnScroll>("OnScroll", kVirtual)
                                           .Register();

// The parent is BaseRaycaster, whose two methods are overridden here. The camera getter returns
// null, and the target rectangles are compared with the pointer position directly.
Managed::Class* const s_ScreenRaycaster = Managed::ClassBuilder<ScreenRaycaster>(kTests, "", "UIScreenRaycaster")
                                              .Parent<BaseRaycaster>()
                                              .Method<&ScreenRaycaster::Raycast>("Raycast", kVirtual)
                                              .Method<&ScreenRaycaster::get_eventCamera>("get_eventCamera", kVirtual)
                                              .Register();
} // namespace
} // namespace UITesting
