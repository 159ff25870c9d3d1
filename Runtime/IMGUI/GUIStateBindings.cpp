// The internal calls of the script-side GUI, GUIUtility, GUIClip, GUILayoutUtility and GUILayer
// classes: thin adapters over the GUI state, the clip stack, the default skin and the hit test.
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/IMGUI/GUIBindingSupport.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdint>

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;

void GUI_set_changed(bool changed)
{
    GetGUIStateForCall().SetChanged(changed);
}

void GUI_INTERNAL_CALL_DoLabel(const Rectf& position, Obj content, void* style)
{
    GUIStyle& native = StyleFromHandle(style);
    DoLabel(GetGUIStateForCall(), position, GetTempNativeGUIContent(content), native);
}

bool GUI_INTERNAL_CALL_DoButton(const Rectf& position, Obj content, void* style)
{
    GUIStyle& native = StyleFromHandle(style);
    return DoButton(GetGUIStateForCall(), position, GetTempNativeGUIContent(content), native);
}

void GUI_SetNextControlName(Str name)
{
    GetGUIStateForCall().SetNextControlName(ScriptingStringToEngineString(name).c_str());
}

void GUI_FocusControl(Str name)
{
    GetGUIStateForCall().FocusControl(ScriptingStringToEngineString(name).c_str());
}

bool GUI_get_usePageScrollbars()
{
    return true;
}

void GUI_InternalRepaintEditorWindow() {}

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focus)
{
    return GetGUIStateForCall().GetControlID(hint, focus);
}

int32_t GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType, const Rectf& rect)
{
    return GetGUIStateForCall().GetControlID(hint, focusType, rect);
}

int32_t GUIUtility_Internal_GetHotControl()
{
    return GUIState::GetHotControl();
}

void GUIUtility_Internal_SetHotControl(int32_t id)
{
    GUIState::SetHotControl(id);
}

int32_t GUIUtility_get_keyboardControl()
{
    return GetGUIStateForCall().GetKeyboardControl();
}

void GUIUtility_set_keyboardControl(int32_t id)
{
    GetGUIStateForCall().SetKeyboardControl(id);
}

// The engine's own buffer: texts never reach other programs' clipboards.
Str GUIUtility_get_systemCopyBuffer()
{
    return NewScriptingString(GetCopyBuffer().c_str());
}

void GUIUtility_set_systemCopyBuffer(Str text)
{
    SetCopyBuffer(ScriptingStringToEngineString(text).c_str());
}

Obj GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    return ScriptObjectOf(GetDefaultGUISkin(0));
}

void GUIUtility_Internal_ExitGUI() {}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return GetGUIStateForCall().GetGUIDepth();
}

void GUIUtility_set_mouseUsed(bool used)
{
    GetGUIStateForCall().SetMouseUsed(used);
}

void GUIClip_INTERNAL_CALL_Push(const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                                bool resetOffset)
{
    GUIState& state = GetGUIStateForCall();
    state.GetClipState().Push(state.GetCurrentEvent(), screenRect, scrollOffset, renderOffset, resetOffset);
}

void GUIClip_Pop()
{
    GUIState& state = GetGUIStateForCall();
    state.GetClipState().Pop(state.GetCurrentEvent());
}

// No call makes GUI windows, so no window is ever found.
Rectf GUILayoutUtility_Internal_GetWindowRect(int32_t)
{
    return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t, const Rectf&) {}

Obj GUILayer_INTERNAL_CALL_HitTest(Obj self, const Vector3f& screenPosition)
{
    auto* layer = dynamic_cast<Behaviour*>(ResolveLiveOrNull(self));
    if (layer == nullptr)
    {
        RaiseNullExceptionForObject(self);
    }
    return ScriptObjectOf(GUILayerHitTest(*layer, screenPosition));
}

#define GUI_ICALL(klass, method)                                                                                       \
    const InternalCallRegistration s_##klass##_##method("VorlaEngine." #klass "::" #method, &klass##_##method)

const InternalCallRegistration s_GUI_set_changed("VorlaEngine.GUI::set_changed", &GUI_set_changed);
const InternalCallRegistration s_GUI_INTERNAL_CALL_DoLabel("VorlaEngine.GUI::INTERNAL_CALL_DoLabel",
                                                           &GUI_INTERNAL_CALL_DoLabel);
const InternalCallRegistration s_GUI_INTERNAL_CALL_DoButton("VorlaEngine.GUI::INTERNAL_CALL_DoButton",
                                                            &GUI_INTERNAL_CALL_DoButton);
const InternalCallRegistration s_GUI_SetNextControlName("VorlaEngine.GUI::SetNextControlName", &GUI_SetNextControlName);
const InternalCallRegistration s_GUI_FocusControl("VorlaEngine.GUI::FocusControl", &GUI_FocusControl);
const InternalCallRegistration s_GUI_get_usePageScrollbars("VorlaEngine.GUI::get_usePageScrollbars",
                                                           &GUI_get_usePageScrollbars);
const InternalCallRegistration s_GUI_InternalRepaintEditorWindow("VorlaEngine.GUI::InternalRepaintEditorWindow",
                                                                 &GUI_InternalRepaintEditorWindow);
const InternalCallRegistration s_GUIUtility_GetControlID("VorlaEngine.GUIUtility::GetControlID",
                                                         &GUIUtility_GetControlID);
const InternalCallRegistration s_GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(
    "VorlaEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
    &GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2);
const InternalCallRegistration s_GUIUtility_Internal_GetHotControl("VorlaEngine.GUIUtility::Internal_GetHotControl",
                                                                   &GUIUtility_Internal_GetHotControl);
const InternalCallRegistration s_GUIUtility_Internal_SetHotControl("VorlaEngine.GUIUtility::Internal_SetHotControl",
                                                                   &GUIUtility_Internal_SetHotControl);
const InternalCallRegistration s_GUIUtility_get_keyboardControl("VorlaEngine.GUIUtility::get_keyboardControl",
                                                                &GUIUtility_get_keyboardControl);
const InternalCallRegistration s_GUIUtility_set_keyboardControl("VorlaEngine.GUIUtility::set_keyboardControl",
                                                                &GUIUtility_set_keyboardControl);
const InternalCallRegistration s_GUIUtility_get_systemCopyBuffer("VorlaEngine.GUIUtility::get_systemCopyBuffer",
                                                                 &GUIUtility_get_systemCopyBuffer);
const InternalCallRegistration s_GUIUtility_set_systemCopyBuffer("VorlaEngine.GUIUtility::set_systemCopyBuffer",
                                                                 &GUIUtility_set_systemCopyBuffer);
const InternalCallRegistration s_GUIUtility_Internal_GetDefaultSkin("VorlaEngine.GUIUtility::Internal_GetDefaultSkin",
                                                                    &GUIUtility_Internal_GetDefaultSkin);
const InternalCallRegistration s_GUIUtility_Internal_ExitGUI("VorlaEngine.GUIUtility::Internal_ExitGUI",
                                                             &GUIUtility_Internal_ExitGUI);
const InternalCallRegistration s_GUIUtility_Internal_GetGUIDepth("VorlaEngine.GUIUtility::Internal_GetGUIDepth",
                                                                 &GUIUtility_Internal_GetGUIDepth);
const InternalCallRegistration s_GUIUtility_set_mouseUsed("VorlaEngine.GUIUtility::set_mouseUsed",
                                                          &GUIUtility_set_mouseUsed);
const InternalCallRegistration s_GUIClip_INTERNAL_CALL_Push("VorlaEngine.GUIClip::INTERNAL_CALL_Push",
                                                            &GUIClip_INTERNAL_CALL_Push);
const InternalCallRegistration s_GUIClip_Pop("VorlaEngine.GUIClip::Pop", &GUIClip_Pop);
const InternalCallRegistration
    s_GUILayoutUtility_Internal_GetWindowRect("VorlaEngine.GUILayoutUtility::Internal_GetWindowRect",
                                              &GUILayoutUtility_Internal_GetWindowRect);
const InternalCallRegistration s_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(
    "VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
    &GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow);
const InternalCallRegistration s_GUILayer_INTERNAL_CALL_HitTest("VorlaEngine.GUILayer::INTERNAL_CALL_HitTest",
                                                                &GUILayer_INTERNAL_CALL_HitTest);
} // namespace
