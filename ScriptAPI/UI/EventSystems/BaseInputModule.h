#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/RaycastResult.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

// VorlaEngine.EventSystems.BaseInputModule: the base of the modules that turn a frame's input into
// UI events. A module belongs to the event system on its own game object.
namespace VorlaEngine
{
class GameObject;
}

namespace VorlaEngine::EventSystems
{
class AxisEventData;
class BaseEventData;
class EventSystem;
class PointerEventData;

class BaseInputModule : public UIBehaviour
{
public:
    Managed::List<RaycastResult>* m_RaycastResultCache;
    AxisEventData* m_AxisEventData;
    EventSystem* m_EventSystem;
    BaseEventData* m_BaseEventData;

    static void Construct(BaseInputModule* self);

    virtual void Process() = 0;
    // The one axis data of the module, reset and filled.
    virtual AxisEventData* GetAxisEventData(float x, float y, float moveDeadZone);
    // The one plain data of the module, reset.
    virtual BaseEventData* GetBaseEventData();

    virtual bool IsPointerOverGameObject(int32_t) { return false; }

    // Enabled and on a game object active in the hierarchy.
    virtual bool ShouldActivateModule();

    virtual void DeactivateModule() {}

    virtual void ActivateModule() {}

    virtual void UpdateModule() {}

    virtual bool IsModuleSupported() { return true; }

    EventSystem* get_eventSystem() const { return m_EventSystem; }

    // The event system's text takes its current module's through this.
    virtual Managed::String* ToString() { return Object::ToString(); }

    // Without an event system on the game object the module's OnEnable raises
    // System.NullReferenceException.
    void OnEnable() override;
    void OnDisable() override;

    // The first candidate whose game object is alive; an empty result when none is.
    static RaycastResult FindFirstRaycast(Managed::List<RaycastResult>* candidates);
    static MoveDirection DetermineMoveDirection(float x, float y);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The nearest of g1 and its ancestors that is g2 or one of g2's ancestors; null when none is.
    static GameObject* FindCommonRoot(GameObject* g1, GameObject* g2);
    // Sends exit up the old chain and enter up the new one, both below their common root, and only
    // then stores the new target, so the handlers still see the old one.
    void HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget);
};
} // namespace VorlaEngine::EventSystems
