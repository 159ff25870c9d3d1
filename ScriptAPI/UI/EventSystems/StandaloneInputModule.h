#pragma once

#include "ScriptAPI/UI/EventSystems/PointerInputModule.h"

// VorlaEngine.EventSystems.StandaloneInputModule: drives the UI from the mouse and from the input
// manager's named axes and buttons. Update-selected, move (repeated while held), submit and cancel
// go to the selection; the three mouse buttons give hover, press, click, drag and drop, the wheel
// scroll. The platform reports no mouse, so the module runs only where it is allowed on mobile
// devices.
namespace VorlaEngine::EventSystems
{
class StandaloneInputModule : public PointerInputModule
{
public:
    // Nothing reads it: the module always answers Mouse.
    enum class InputMode : int32_t
    {
        Mouse = 0,
        Buttons = 1,
    };

    // The unscaled time after which a held move may repeat.
    float m_NextAction;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    Managed::String* m_HorizontalAxis;
    Managed::String* m_VerticalAxis;
    Managed::String* m_SubmitButton;
    Managed::String* m_CancelButton;
    float m_InputActionsPerSecond;
    bool m_AllowActivationOnMobileDevice;

    static void Construct(StandaloneInputModule* self);

    InputMode get_inputMode() const { return InputMode::Mouse; }

    bool get_allowActivationOnMobileDevice() const { return m_AllowActivationOnMobileDevice; }

    void set_allowActivationOnMobileDevice(bool value) { m_AllowActivationOnMobileDevice = value; }

    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }

    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }

    Managed::String* get_horizontalAxis() const { return m_HorizontalAxis; }

    void set_horizontalAxis(Managed::String* value) { m_HorizontalAxis = value; }

    Managed::String* get_verticalAxis() const { return m_VerticalAxis; }

    void set_verticalAxis(Managed::String* value) { m_VerticalAxis = value; }

    Managed::String* get_submitButton() const { return m_SubmitButton; }

    void set_submitButton(Managed::String* value) { m_SubmitButton = value; }

    Managed::String* get_cancelButton() const { return m_CancelButton; }

    void set_cancelButton(Managed::String* value) { m_CancelButton = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    // The six queries are all made, every time.
    bool ShouldActivateModule() override;
    // Restores the current selection, else the last, else the first selected object.
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool AllowMoveEventProcessing(float time);
    Vector2 GetRawMoveVector();
    bool SendSubmitEventToSelectedObject();
    void ProcessMouseEvent();
    static bool UseMouse(bool pressed, bool released, PointerEventData* pointerData);
    void ProcessMousePress(MouseButtonEventData* data);
};
} // namespace VorlaEngine::EventSystems
