#pragma once

#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Selectable.h"

// VorlaEngine.UI.Toggle: an on/off control. A left click or a submit flips it, its check mark shows
// the value through its alpha, and a group it belongs to keeps at most one member on.
namespace VorlaEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable
{
public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };

    class ToggleEvent : public Events::VorlaEvent<bool>
    {
    };

    ToggleTransition toggleTransition;
    Graphic* graphic;
    ToggleGroup* m_Group;
    ToggleEvent* onValueChanged;
    bool m_IsOn;

    static void Construct(Toggle* self);

    ToggleGroup* get_group() { return m_Group; }

    // Leaves the old group, joins the new one and, when on, switches the new group's others off.
    void set_group(ToggleGroup* value);

    bool get_isOn() { return m_IsOn; }

    void set_isOn(bool value) { Set(value, true); }

    void Set(bool value) { Set(value, true); }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    virtual void Rebuild(CanvasUpdate executing);
    virtual void OnPointerClick(EventSystems::PointerEventData* eventData);
    virtual void OnSubmit(EventSystems::BaseEventData* eventData);

    Transform* get_transformForRebuild() { return get_transform(); }

    // Internal steps, public so the registration reaches them.
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();
};
} // namespace VorlaEngine::UI
