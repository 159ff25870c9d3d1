// The internal calls of the script-side Event class. Each event object keeps its InputEvent record
// in its first field ("m_Ptr"): its own record from Init, or the GUI state's master event.
#include "Runtime/IMGUI/GUIBindingSupport.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdint>

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;

InputEvent& Record(Obj self)
{
    return *static_cast<InputEvent*>(GetWrappedRecord(self));
}

void Event_Init(Obj self)
{
    *FirstFieldOf(RaiseIfNull(self)) = new InputEvent();
}

void Event_Cleanup(Obj self)
{
    if (self == nullptr)
    {
        return;
    }
    void*& field = *FirstFieldOf(self);
    delete static_cast<InputEvent*>(field);
    field = nullptr;
}

int32_t Event_get_rawType(Obj self)
{
    return int32_t(Record(self).type);
}

int32_t Event_get_type(Obj self)
{
    const InputEvent& event = Record(self);
    return GetGUIStateForCall().GetEventType(event);
}

int32_t Event_GetTypeForControl(Obj self, int32_t controlID)
{
    const InputEvent& event = Record(self);
    return GetGUIStateForCall().GetEventTypeForControl(event, controlID);
}

void Event_Internal_GetMousePosition(Obj self, Vector2f* value)
{
    *RaiseIfNull(value) = Record(self).mousePosition;
}

void Event_Internal_GetMouseDelta(Obj self, Vector2f* value)
{
    *RaiseIfNull(value) = Record(self).delta;
}

int32_t Event_get_modifiers(Obj self)
{
    return Record(self).modifiers;
}

uint16_t Event_get_character(Obj self)
{
    return Record(self).character;
}

Str Event_get_commandName(Obj self)
{
    return NewScriptingString(Record(self).GetCommandName());
}

uint16_t Event_get_keyCode(Obj self)
{
    return Record(self).keycode;
}

void Event_Internal_SetNativeEvent(void* record)
{
    GetGUIStateForCall().SetCurrentEvent(static_cast<InputEvent*>(record));
}

void Event_Use(Obj self)
{
    Record(self).type = kInputEventUsed;
}

bool Event_PopEvent(Obj outEvent)
{
    InputEvent& record = Record(outEvent);
    InputEventQueue* queue = GetInputEventQueuePtr();
    return queue != nullptr && queue->PopFront(record);
}

#define GUI_ICALL(klass, method)                                                                                       \
    const InternalCallRegistration s_##klass##_##method("VorlaEngine." #klass "::" #method, &klass##_##method)

GUI_ICALL(Event, Init);
GUI_ICALL(Event, Cleanup);
GUI_ICALL(Event, get_rawType);
GUI_ICALL(Event, get_type);
GUI_ICALL(Event, GetTypeForControl);
GUI_ICALL(Event, Internal_GetMousePosition);
GUI_ICALL(Event, Internal_GetMouseDelta);
GUI_ICALL(Event, get_modifiers);
GUI_ICALL(Event, get_character);
GUI_ICALL(Event, get_commandName);
GUI_ICALL(Event, get_keyCode);
GUI_ICALL(Event, Internal_SetNativeEvent);
GUI_ICALL(Event, Use);
GUI_ICALL(Event, PopEvent);
} // namespace
