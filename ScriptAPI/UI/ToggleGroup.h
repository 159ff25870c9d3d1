#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

// VorlaEngine.UI.ToggleGroup: switches its other members off when one is turned on and, unless it
// allows switching off, keeps its last member that is on from turning off.
namespace VorlaEngine::UI
{
class Toggle;

class ToggleGroup : public EventSystems::UIBehaviour
{
public:
    bool m_AllowSwitchOff;
    // Members while they are active and enabled, in registration order.
    Managed::List<Toggle*>* m_Toggles;

    static void Construct(ToggleGroup* self);

    bool get_allowSwitchOff() { return m_AllowSwitchOff; }

    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Raises the argument error for a toggle that is not a member, before switching anything off.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn();
    // The members that are on, read from the list as it is enumerated.
    Managed::Coroutine ActiveToggles();
    // Even when switching off is not allowed; the setting is kept.
    void SetAllTogglesOff();

    // Internal steps, public so the registration reaches them.
    void ValidateToggleIsInGroup(Toggle* toggle);
};
} // namespace VorlaEngine::UI
