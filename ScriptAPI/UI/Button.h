#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/UI/Selectable.h"

// VorlaEngine.UI.Button: raises its click event on a left click or a submit; a submit also flashes
// the pressed look for one fade time, on the unscaled clock.
namespace VorlaEngine::UI
{
class Button : public Selectable
{
public:
    class ButtonClickedEvent : public Events::VorlaEvent<>
    {
    };

    ButtonClickedEvent* m_OnClick;

    static void Construct(Button* self);

    ButtonClickedEvent* get_onClick() { return m_OnClick; }

    void set_onClick(ButtonClickedEvent* value) { m_OnClick = value; }

    virtual void OnPointerClick(EventSystems::PointerEventData* eventData);
    virtual void OnSubmit(EventSystems::BaseEventData* eventData);

    // Internal steps, public so the registration reaches them.
    void Press();
    Managed::Coroutine OnFinishSubmit();
};
} // namespace VorlaEngine::UI
