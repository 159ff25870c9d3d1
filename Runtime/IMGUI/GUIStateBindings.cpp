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

GUI_ICALL(GUI, set_changed);
GUI_ICALL(GUI, INTERNAL_CALL_DoLabel);
GUI_ICALL(GUI, INTERNAL_CALL_DoButton);
GUI_ICALL(GUI, SetNextControlName);
GUI_ICALL(GUI, FocusControl);
GUI_ICALL(GUI, get_usePageScrollbars);
GUI_ICALL(GUI, InternalRepaintEditorWindow);
GUI_ICALL(GUIUtility, GetControlID);
GUI_ICALL(GUIUtility, INTERNAL_CALL_Internal_GetNextControlID2);
GUI_ICALL(GUIUtility, Internal_GetHotControl);
GUI_ICALL(GUIUtility, Internal_SetHotControl);
GUI_ICALL(GUIUtility, get_keyboardControl);
GUI_ICALL(GUIUtility, set_keyboardControl);
GUI_ICALL(GUIUtility, get_systemCopyBuffer);
GUI_ICALL(GUIUtility, set_systemCopyBuffer);
GUI_ICALL(GUIUtility, Internal_GetDefaultSkin);
GUI_ICALL(GUIUtility, Internal_ExitGUI);
GUI_ICALL(GUIUtility, Internal_GetGUIDepth);
GUI_ICALL(GUIUtility, set_mouseUsed);
GUI_ICALL(GUIClip, INTERNAL_CALL_Push);
GUI_ICALL(GUIClip, Pop);
GUI_ICALL(GUILayoutUtility, Internal_GetWindowRect);
GUI_ICALL(GUILayoutUtility, INTERNAL_CALL_Internal_MoveWindow);
GUI_ICALL(GUILayer, INTERNAL_CALL_HitTest);
} // namespace
