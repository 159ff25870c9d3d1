#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/UI/EventSystems/RaycastResult.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

// VorlaEngine.EventSystems.EventSystem: drives UI input. Only the current event system works: each
// frame it lets its modules record their input, chooses the active module and lets it process the
// frame. It owns the UI selection and sorts the hits of every registered raycaster together.
namespace VorlaEngine
{
class GameObject;
}

namespace VorlaEngine::EventSystems
{
class BaseEventData;
class BaseInputModule;
class PointerEventData;

class EventSystem : public UIBehaviour
{
public:
    using Comparison = int32_t (*)(RaycastResult lhs, RaycastResult rhs);

    Managed::List<BaseInputModule*>* m_SystemInputModules;
    BaseInputModule* m_CurrentInputModule;
    GameObject* m_FirstSelected;
    bool m_sendNavigationEvents;
    // Screen pixels a pressed pointer moves before a drag begins.
    int32_t m_DragThreshold;
    GameObject* m_CurrentSelected;
    GameObject* m_LastSelected;
    // Set while SetSelectedGameObject sends its events.
    bool m_SelectionGuard;
    BaseEventData* m_DummyData;

    static const Comparison s_RaycastComparer;
    static EventSystem* s_Current;

    static void Construct(EventSystem* self);

    static EventSystem* get_current() { return s_Current; }

    static void set_current(EventSystem* value) { s_Current = value; }

    bool get_sendNavigationEvents() const { return m_sendNavigationEvents; }

    void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }

    int32_t get_pixelDragThreshold() const { return m_DragThreshold; }

    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }

    BaseInputModule* get_currentInputModule() const { return m_CurrentInputModule; }

    GameObject* get_firstSelectedGameObject() const { return m_FirstSelected; }

    void set_firstSelectedGameObject(GameObject* value) { m_FirstSelected = value; }

    GameObject* get_currentSelectedGameObject() const { return m_CurrentSelected; }

    GameObject* get_lastSelectedGameObject() const { return m_LastSelected; }

    bool get_alreadySelecting() const { return m_SelectionGuard; }

    // Made on first use and reused.
    BaseEventData* get_baseEventDataCache();

    // Keeps the live modules on this game object whose IsActive holds, in component order.
    void UpdateModules();
    // A change requested while another one sends its events is refused with a logged error.
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer);
    void SetSelectedGameObject(GameObject* selected);
    // Negative puts lhs first.
    static int32_t RaycastComparer(RaycastResult lhs, RaycastResult rhs);
    // Clears the list, fills it with the hits of every live, active raycaster and sorts them.
    void RaycastAll(PointerEventData* eventData, Managed::List<RaycastResult>* raycastResults);
    bool IsPointerOverGameObject();
    bool IsPointerOverGameObject(int32_t pointerId);

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update();
    Managed::String* ToString();

private:
    void TickModules();
    void ChangeEventModule(BaseInputModule* module);
};
} // namespace VorlaEngine::EventSystems
