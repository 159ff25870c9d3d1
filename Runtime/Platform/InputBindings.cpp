// Internal calls of VorlaEngine.Input and VorlaEngine.Cursor over the input manager and the touch
// source. Without an input manager (a process that never loaded its settings) every query answers
// as for no input.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
class NoTouches final : public InputTouchSource
{
public:
    int32_t GetTouchCount() const override { return 0; }

    bool GetTouch(int32_t, TouchRecord&) const override { return false; }
};

NoTouches s_InputNoTouches;
InputTouchSource* s_InputTouchSource = &s_InputNoTouches;
} // namespace

void SetInputTouchSource(InputTouchSource* source)
{
    s_InputTouchSource = source != nullptr ? source : &s_InputNoTouches;
}

InputTouchSource& GetInputTouchSource()
{
    return *s_InputTouchSource;
}

namespace
{
// Code 0 (no key) gives false; anything else outside the key codes is refused.
bool InputKeyQuery(int32_t key, bool (InputManager::*query)(int32_t) const)
{
    if (key == 0)
    {
        return false;
    }
    if (key < 0 || key >= kKeyCodeCount)
    {
        RaiseArgumentException("%s", "Invalid KeyCode enum.");
    }
    const InputManager* input = GetInputManager();
    return input != nullptr && (input->*query)(key);
}

bool InputMouseQuery(int32_t button, bool (InputManager::*query)(int32_t) const)
{
    if (button < 0 || button >= kMouseButtonCount)
    {
        RaiseArgumentException("%s", "Invalid mouse button index.");
    }
    const InputManager* input = GetInputManager();
    return input != nullptr && (input->*query)(kMouseButton0 + button);
}

EngineString InputNameOf(ScriptingStringPtr name)
{
    return ScriptingStringArg(name).ToEngineString();
}

bool Input_GetKeyInt(int32_t key)
{
    return InputKeyQuery(key, &InputManager::GetKey);
}

bool Input_GetKeyUpInt(int32_t key)
{
    return InputKeyQuery(key, &InputManager::GetKeyUp);
}

bool Input_GetKeyDownInt(int32_t key)
{
    return InputKeyQuery(key, &InputManager::GetKeyDown);
}

float Input_GetAxis(ScriptingStringPtr axisName)
{
    const InputManager* input = GetInputManager();
    const EngineString name = InputNameOf(axisName);
    return input != nullptr ? input->GetAxis(std::string_view(name.data(), name.size())) : 0.0f;
}

float Input_GetAxisRaw(ScriptingStringPtr axisName)
{
    const InputManager* input = GetInputManager();
    const EngineString name = InputNameOf(axisName);
    return input != nullptr ? input->GetAxisRaw(std::string_view(name.data(), name.size())) : 0.0f;
}

bool Input_GetButtonDown(ScriptingStringPtr buttonName)
{
    const InputManager* input = GetInputManager();
    const EngineString name = InputNameOf(buttonName);
    return input != nullptr && input->GetButtonDown(std::string_view(name.data(), name.size()));
}

bool Input_GetMouseButton(int32_t button)
{
    return InputMouseQuery(button, &InputManager::GetKey);
}

bool Input_GetMouseButtonDown(int32_t button)
{
    return InputMouseQuery(button, &InputManager::GetKeyDown);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    return InputMouseQuery(button, &InputManager::GetKeyUp);
}

// The platform has no axes to reset from scripts.
void Input_ResetInputAxes() {}

Vector3f Input_get_mousePosition()
{
    const InputManager* input = GetInputManager();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    return Vector3f(position.x, position.y, 0.0f);
}

Vector2f Input_get_mouseScrollDelta()
{
    const InputManager* input = GetInputManager();
    return input != nullptr ? input->GetMouseScrollDelta() : Vector2f(0.0f, 0.0f);
}

bool Input_get_anyKeyDown()
{
    const InputManager* input = GetInputManager();
    return input != nullptr && input->GetAnyKeyDown();
}

int32_t Input_get_touchCount()
{
    return GetInputTouchSource().GetTouchCount();
}

TouchRecord Input_GetTouch(int32_t index)
{
    const InputTouchSource& source = GetInputTouchSource();
    if (index < 0 || index >= source.GetTouchCount())
    {
        RaiseArgumentException("%s", "Index out of bounds.");
    }
    TouchRecord touch{};
    if (!source.GetTouch(index, touch))
    {
        RaiseVorlaException("%s", "Internal error.");
    }
    return touch;
}

void Input_set_imeCompositionMode(int32_t value)
{
    if (InputManager* input = GetInputManager())
    {
        input->SetCompositionMode(value);
    }
}

ScriptingStringPtr Input_get_compositionString()
{
    const InputManager* input = GetInputManager();
    const EngineString text = input != nullptr ? input->GetCompositionString() : EngineString();
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    if (InputManager* input = GetInputManager())
    {
        input->SetCompositionCursorPosition(*RaiseIfNull(value));
    }
}

InternalCallRegistration s_InputGetKeyInt("VorlaEngine.Input::GetKeyInt", &Input_GetKeyInt);
InternalCallRegistration s_InputGetKeyUpInt("VorlaEngine.Input::GetKeyUpInt", &Input_GetKeyUpInt);
InternalCallRegistration s_InputGetKeyDownInt("VorlaEngine.Input::GetKeyDownInt", &Input_GetKeyDownInt);
InternalCallRegistration s_InputGetAxis("VorlaEngine.Input::GetAxis", &Input_GetAxis);
InternalCallRegistration s_InputGetAxisRaw("VorlaEngine.Input::GetAxisRaw", &Input_GetAxisRaw);
InternalCallRegistration s_InputGetButtonDown("VorlaEngine.Input::GetButtonDown", &Input_GetButtonDown);
InternalCallRegistration s_InputGetMouseButton("VorlaEngine.Input::GetMouseButton", &Input_GetMouseButton);
InternalCallRegistration s_InputGetMouseButtonDown("VorlaEngine.Input::GetMouseButtonDown", &Input_GetMouseButtonDown);
InternalCallRegistration s_InputGetMouseButtonUp("VorlaEngine.Input::GetMouseButtonUp", &Input_GetMouseButtonUp);
InternalCallRegistration s_InputResetInputAxes("VorlaEngine.Input::ResetInputAxes", &Input_ResetInputAxes);
InternalCallRegistration s_InputMousePosition("VorlaEngine.Input::get_mousePosition", &Input_get_mousePosition);
InternalCallRegistration s_InputMouseScrollDelta("VorlaEngine.Input::get_mouseScrollDelta",
                                                 &Input_get_mouseScrollDelta);
InternalCallRegistration s_InputAnyKeyDown("VorlaEngine.Input::get_anyKeyDown", &Input_get_anyKeyDown);
InternalCallRegistration s_InputTouchCount("VorlaEngine.Input::get_touchCount", &Input_get_touchCount);
InternalCallRegistration s_InputGetTouch("VorlaEngine.Input::GetTouch", &Input_GetTouch);
InternalCallRegistration s_InputCompositionMode("VorlaEngine.Input::set_imeCompositionMode",
                                                &Input_set_imeCompositionMode);
InternalCallRegistration s_InputCompositionString("VorlaEngine.Input::get_compositionString",
                                                  &Input_get_compositionString);
InternalCallRegistration s_InputCompositionCursor("VorlaEngine.Input::INTERNAL_set_compositionCursorPos",
                                                  &Input_INTERNAL_set_compositionCursorPos);
} // namespace
