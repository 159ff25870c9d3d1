/*
 * Runs the per-frame choice of an input module, keeps the UI selection and orders raycast hits.
 * Update works only on the instance held in the static s_Current; it updates the live modules,
 * picks one, and lets it process the frame unless the choice has just changed. Selection changes
 * send a deselect event and then a select event under a guard that refuses nested changes.
 * RaycastAll gathers hits from the registered raycasters and sorts them with RaycastComparer. The
 * statics at the end register the class and its members with the managed side.
 */
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"

#include <algorithm>
#include <string>

namespace VorlaEngine::EventSystems
{
// The sort in RaycastAll calls the comparer through this constant pointer.
const EventSystem::Comparison EventSystem::s_RaycastComparer = &EventSystem::RaycastComparer;
// Shared by all instances: OnEnable fills it when no live system holds it, OnDisable clears it if
// this instance is the holder, and set_current replaces it without any check.
EventSystem* EventSystem::s_Current = nullptr;

namespace
{
// Decides by the engine object's own conversion to bool, not by comparing the pointer with null.
bool Alive(const Object* object)
{
    return Object::op_Implicit(object);
}

// Accepts null, so the guard error and ToString can be built when nothing is selected.
std::string TextOf(Object* object)
{
    return object != nullptr ? Managed::ToUtf8(object->ToString()) : std::string("null");
}

// Compares instead of subtracting, because a difference can overflow: -2147483648 minus 1 does not
// fit an int32_t, while this returns -1 for that pair.
int32_t CompareInts(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t CompareFloats(float a, float b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

void EventSystem::Construct(EventSystem* self)
{
    self->m_SystemInputModules = Managed::NewList<BaseInputModule*>();
    self->m_sendNavigationEvents = true;
    self->m_DragThreshold = 5;
}

// The one instance goes out with each selection change made through the overload without event
// data, so a handler that keeps the pointer will meet the same object again in later events.
BaseEventData* EventSystem::get_baseEventDataCache()
{
    if (m_DummyData == nullptr)
    {
        m_DummyData = BaseEventData::New(this);
    }
    return m_DummyData;
}

void EventSystem::UpdateModules()
{
    if (m_SystemInputModules == nullptr)
    {
        m_SystemInputModules = Managed::NewList<BaseInputModule*>();
    }
    get_gameObject()->GetComponents<BaseInputModule>(m_SystemInputModules);
    // Walks backwards so that RemoveAt shifts only entries already checked. With [A, B, C] and B
    // inactive, removing index 1 moves C to index 1, and the loop goes on to A at index 0 without
    // skipping anything.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        BaseInputModule* module = (*m_SystemInputModules)[i];
        if (!Alive(module) || !module->IsActive())
        {
            m_SystemInputModules->RemoveAt(i);
        }
    }
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer)
{
    if (m_SelectionGuard)
    {
        Debug::LogError(
            Managed::NewString(UI::Texts::kSelectionGuardLead + TextOf(selected) + UI::Texts::kSelectionGuardTail),
            nullptr);
        return;
    }
    // Each way out below this line has to clear the guard again, otherwise all later selection
    // changes would be refused.
    m_SelectionGuard = true;
    // Selecting the object that is already selected sends no events and leaves m_LastSelected as
    // it was.
    if (Object::op_Equality(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    // The fields change between the two events. Going from A to B, A's deselect handler still
    // reads A as the current selection; then m_LastSelected becomes A and m_CurrentSelected
    // becomes B, so B's select handler reads the new state. Both handlers run with the guard set.
    ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_LastSelected = m_CurrentSelected;
    m_CurrentSelected = selected;
    ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    SetSelectedGameObject(selected, get_baseEventDataCache());
}

// Compares key by key, and the first key that differs decides. Larger values come first for camera
// depth, the module priorities, sorting layer, sorting order and depth, which is why rhs is passed
// first to CompareInts: sorting orders 2 and 5 give CompareInts(5, 2) = 1, so the 5 leads.
// Distance and index run the other way, smaller first.
int32_t EventSystem::RaycastComparer(RaycastResult lhs, RaycastResult rhs)
{
    // The three keys inside come from the module, so hits of the same module would tie on them and
    // go straight to their own values. When the modules differ, both are dereferenced and must be
    // set.
    if (Object::op_Inequality(lhs.module, rhs.module))
    {
        Camera* lhsCamera = lhs.module->get_eventCamera();
        Camera* rhsCamera = rhs.module->get_eventCamera();
        // Camera depth counts only when both modules have a live event camera; otherwise the
        // priorities decide. Depths 0 and 1 return 1, which puts rhs, the higher camera, in front.
        if (Alive(lhsCamera) && Alive(rhsCamera) && lhsCamera->get_depth() != rhsCamera->get_depth())
        {
            return lhsCamera->get_depth() < rhsCamera->get_depth() ? 1 : -1;
        }
        if (lhs.module->get_sortOrderPriority() != rhs.module->get_sortOrderPriority())
        {
            return CompareInts(rhs.module->get_sortOrderPriority(), lhs.module->get_sortOrderPriority());
        }
        if (lhs.module->get_renderOrderPriority() != rhs.module->get_renderOrderPriority())
        {
            return CompareInts(rhs.module->get_renderOrderPriority(), lhs.module->get_renderOrderPriority());
        }
    }
    if (lhs.sortingLayer != rhs.sortingLayer)
    {
        return CompareInts(rhs.sortingLayer, lhs.sortingLayer);
    }
    if (lhs.sortingOrder != rhs.sortingOrder)
    {
        return CompareInts(rhs.sortingOrder, lhs.sortingOrder);
    }
    if (lhs.depth != rhs.depth)
    {
        return CompareInts(rhs.depth, lhs.depth);
    }
    // The nearer hit wins: distances 1.5 and 4 return -1, which keeps lhs first.
    if (lhs.distance != rhs.distance)
    {
        return CompareFloats(lhs.distance, rhs.distance);
    }
    // Last tie-break: the lower index goes first, and hits equal in this as well compare as 0.
    return CompareFloats(lhs.index, rhs.index);
}

void EventSystem::RaycastAll(PointerEventData* eventData, Managed::List<RaycastResult>* raycastResults)
{
    raycastResults->Clear();
    Managed::List<BaseRaycaster*>* raycasters = RaycasterManager::GetRaycasters();
    for (int32_t i = 0; i < raycasters->Count(); ++i)
    {
        BaseRaycaster* raycaster = (*raycasters)[i];
        if (!Alive(raycaster) || !raycaster->IsActive())
        {
            continue;
        }
        raycaster->Raycast(eventData, raycastResults);
    }
    // Taking the address of element 0 needs a list that is not empty, and a single hit needs no
    // sorting.
    if (raycastResults->Count() > 1)
    {
        RaycastResult* results = &(*raycastResults)[0];
        // Sorts in place in the list's own storage. std::sort wants a strict "comes before" test,
        // so only a negative result counts as true and equal hits give false both ways. It does
        // not keep the order of equal elements, so the index key is what settles hits that tie on
        // everything else.
        std::sort(results, results + raycastResults->Count(),
                  [](const RaycastResult& a, const RaycastResult& b) { return s_RaycastComparer(a, b) < 0; });
    }
}

bool EventSystem::IsPointerOverGameObject()
{
    return IsPointerOverGameObject(-1);
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    // The active module answers the question, so without a live one the result is false for any
    // pointer id.
    if (!Alive(m_CurrentInputModule))
    {
        return false;
    }
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    // The first enabled system keeps the role. A second one enabled while that one is alive does
    // not replace it, and its Update returns at once.
    if (!Alive(s_Current))
    {
        s_Current = this;
    }
}

void EventSystem::OnDisable()
{
    if (Alive(m_CurrentInputModule))
    {
        m_CurrentInputModule->DeactivateModule();
        // Clearing the field matters for enabling again: ChangeEventModule returns early when the
        // module is already the current one, so a pointer left here would keep that module from
        // being activated again.
        m_CurrentInputModule = nullptr;
    }
    if (s_Current == this)
    {
        s_Current = nullptr;
    }
    UIBehaviour::OnDisable();
}

// Updates all live modules, not just the active one, so that each has seen this frame's input
// before Update asks whether it wants to take over.
void EventSystem::TickModules()
{
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        BaseInputModule* module = (*m_SystemInputModules)[i];
        if (Alive(module))
        {
            module->UpdateModule();
        }
    }
}

void EventSystem::Update()
{
    if (Object::op_Inequality(s_Current, this))
    {
        return;
    }
    // Covers only a missing list. An empty one, such as Construct makes, stays empty until
    // UpdateModules is called.
    if (m_SystemInputModules == nullptr)
    {
        UpdateModules();
    }
    TickModules();
    // A frame that switches modules skips Process. With modules [A, B] and B active, a frame in
    // which A asks to activate deactivates B and activates A, and A can process from the next
    // frame on.
    bool changedModule = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        BaseInputModule* module = (*m_SystemInputModules)[i];
        // List order is the priority: the first supported module that asks to be active wins. The
        // break is also taken when that module is already current, so a later one cannot displace
        // it.
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (Object::op_Inequality(m_CurrentInputModule, module))
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            break;
        }
    }
    // Fallback when no module asked and none is active: the first supported one is taken without
    // consulting ShouldActivateModule.
    if (!Alive(m_CurrentInputModule))
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            BaseInputModule* module = (*m_SystemInputModules)[i];
            if (module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    if (!changedModule && Alive(m_CurrentInputModule))
    {
        m_CurrentInputModule->Process();
    }
}

// Deactivates the old module before activating the new one and stores the new pointer last, so
// get_currentInputModule still returns the old module during both calls. A module that is not
// alive is stored without being activated.
void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (Object::op_Equality(module, m_CurrentInputModule))
    {
        return;
    }
    if (Alive(m_CurrentInputModule))
    {
        m_CurrentInputModule->DeactivateModule();
    }
    if (Alive(module))
    {
        module->ActivateModule();
    }
    m_CurrentInputModule = module;
}

Managed::String* EventSystem::ToString()
{
    std::string text;
    text += UI::Texts::kSelectedLabel + TextOf(m_CurrentSelected) + "\n";
    text += UI::Texts::kLastSelectedLabel + TextOf(m_LastSelected) + "\n";
    text += "\n";
    text += "\n";
    text += Alive(m_CurrentInputModule) ? Managed::ToUtf8(m_CurrentInputModule->ToString()) : UI::Texts::kNoModule;
    text += "\n";
    return Managed::NewString(text);
}

namespace
{
using E = EventSystem;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// The overloads of SetSelectedGameObject and IsPointerOverGameObject need a static_cast, since the
// bare member name does not say which one is meant. TickModules and ChangeEventModule are not
// registered and serve only the native Update.
Managed::Class* const s_EventSystem =
    Managed::ClassBuilder<E>(UI::kUIImage, "VorlaEngine.EventSystems", "EventSystem")
        .Parent<UIBehaviour>()
        .Field<&E::m_SystemInputModules>("m_SystemInputModules", kPrivate)
        .Field<&E::m_CurrentInputModule>("m_CurrentInputModule", kPrivate)
        .Field<&E::m_FirstSelected>("m_FirstSelected", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_sendNavigationEvents>("m_sendNavigationEvents", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_DragThreshold>("m_DragThreshold", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_CurrentSelected>("m_CurrentSelected", kPrivate)
        .Field<&E::m_LastSelected>("m_LastSelected", kPrivate)
        .Field<&E::m_SelectionGuard>("m_SelectionGuard", kPrivate)
        .Field<&E::m_DummyData>("m_DummyData", kPrivate)
        .StaticField<E*>("<current>k__BackingField", &E::s_Current, kPrivate)
        .Constructor<&E::Construct>()
        .Method<&E::get_current>("get_current")
        .Method<&E::set_current>("set_current")
        .Method<&E::get_sendNavigationEvents>("get_sendNavigationEvents")
        .Method<&E::set_sendNavigationEvents>("set_sendNavigationEvents")
        .Method<&E::get_pixelDragThreshold>("get_pixelDragThreshold")
        .Method<&E::set_pixelDragThreshold>("set_pixelDragThreshold")
        .Method<&E::get_currentInputModule>("get_currentInputModule")
        .Method<&E::get_firstSelectedGameObject>("get_firstSelectedGameObject")
        .Method<&E::set_firstSelectedGameObject>("set_firstSelectedGameObject")
        .Method<&E::get_currentSelectedGameObject>("get_currentSelectedGameObject")
        .Method<&E::get_lastSelectedGameObject>("get_lastSelectedGameObject")
        .Method<&E::get_alreadySelecting>("get_alreadySelecting")
        .Method<&E::get_baseEventDataCache>("get_baseEventDataCache")
        .Method<&E::UpdateModules>("UpdateModules")
        .Method<static_cast<void (E::*)(GameObject*, BaseEventData*)>(&E::SetSelectedGameObject)>(
            "SetSelectedGameObject")
        .Method<static_cast<void (E::*)(GameObject*)>(&E::SetSelectedGameObject)>("SetSelectedGameObject")
        .Method<&E::RaycastComparer>("RaycastComparer", Managed::kMethodPrivate)
        .Method<&E::RaycastAll>("RaycastAll")
        .Method<static_cast<bool (E::*)()>(&E::IsPointerOverGameObject)>("IsPointerOverGameObject")
        .Method<static_cast<bool (E::*)(int32_t)>(&E::IsPointerOverGameObject)>("IsPointerOverGameObject")
        .Method<&E::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&E::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&E::Update>("Update", kFamilyVirtual)
        .Method<&E::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();

// Clears the static when the UI statics are reset, so that no pointer to an earlier event system
// is carried across the reset.
const UI::UIStaticsReset s_Reset([] { EventSystem::s_Current = nullptr; });
} // namespace
} // namespace VorlaEngine::EventSystems
