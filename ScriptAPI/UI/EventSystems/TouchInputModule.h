#pragma once

#include "ScriptAPI/UI/EventSystems/PointerInputModule.h"

// VorlaEngine.EventSystems.TouchInputModule: drives the UI from touches, each finger a pointer of its
// own from its first frame to its release. Where the device has no touch support it would simulate
// one touch with the left mouse button; the platform always reports touch support.
namespace VorlaEngine::EventSystems
{
class TouchInputModule : public PointerInputModule
{
public:
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_AllowActivationOnStandalone;

    static void Construct(TouchInputModule* self);

    bool get_allowActivationOnStandalone() const { return m_AllowActivationOnStandalone; }

    void set_allowActivationOnStandalone(bool value) { m_AllowActivationOnStandalone = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool UseFakeInput();
    bool ShouldActivateModule() override;
    void Process() override;
    void DeactivateModule() override;

    // The left mouse button as one touch.
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
    Managed::String* ToString() override;
};
} // namespace VorlaEngine::EventSystems
