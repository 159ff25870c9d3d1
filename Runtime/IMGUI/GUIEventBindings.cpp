// The internal calls of the script-side Event class. Each event object keeps its InputEvent record
// in its first field ("m_Ptr"): its own record from Init, or the GUI state's master event.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIBindingSupport.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

#include <cstdint>

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;

// The reference points at the record the event object holds, so writes through it, as in Event_Use
// and Event_PopEvent, change the event itself and not a copy.
InputEvent& Record(Obj self)
{
    return *static_cast<InputEvent*>(GetWrappedRecord(self));
}

void Event_Init(Obj self)
{
    *FirstFieldOf(RaiseIfNull(self)) = new InputEvent();
}

// The release queue hands back an untyped pointer, and deleting through void* is undefined, so the
// cast to InputEvent must come first.
void DeleteRecord(void* record)
{
    delete static_cast<InputEvent*>(record);
}

// The finalizer calls this on the collector's thread: there the field is cleared at once and the
// record is freed on the main thread's next drain.
void Event_Cleanup(Obj self)
{
    // A null object is ignored here, whereas Event_Init passes its object through RaiseIfNull.
    if (self == nullptr)
    {
        return;
    }
    void*& field = *FirstFieldOf(self);
    void* record = field;
    // The field is cleared before the record is freed or queued, so a second cleanup of the same
    // object finds null and cannot free the record twice.
    field = nullptr;
    if (record != nullptr && !CurrentThreadIsMainThread())
    {
        QueueMainThreadRelease(&DeleteRecord, record);
        return;
    }
    // Reached on the main thread, or with a null record on either thread; deleting null does
    // nothing.
    DeleteRecord(record);
}

int32_t Event_get_rawType(Obj self)
{
    return int32_t(Record(self).type);
}

// Unlike rawType, the answer depends on the clip state: a mouse-down outside the clip area reads
// as kInputEventIgnore here, while rawType still gives mouse-down.
int32_t Event_get_type(Obj self)
{
    const InputEvent& event = Record(self);
    return GetGUIStateForCall().GetEventType(event);
}

// Also weighs the hot and the keyboard control: while control 7 is hot, a mouse drag outside the
// clip area is still a drag for control 7.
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

// The argument is a bare record address and not an event object. The cast checks nothing, so it
// must point to an InputEvent.
void Event_Internal_SetNativeEvent(void* record)
{
    GetGUIStateForCall().SetCurrentEvent(static_cast<InputEvent*>(record));
}

// Only the type changes; position, modifiers and character stay readable.
// GUIManager::DispatchEvent copies the final type back to its caller, and ProcessInputEvents
// removes records that ended as used.
void Event_Use(Obj self)
{
    Record(self).type = kInputEventUsed;
}

// The popped record overwrites the one inside outEvent. That record is looked up before the queue
// is tested, so outEvent needs one even when the result is false for lack of a queue.
bool Event_PopEvent(Obj outEvent)
{
    InputEvent& record = Record(outEvent);
    InputEventQueue* queue = GetInputEventQueuePtr();
    return queue != nullptr && queue->PopFront(record);
}

#define GUI_ICALL(klass, method)                                                                                       \
    const InternalCallRegistration s_##klass##_##method("VorlaEngine." #klass "::" #method, &klass##_##method)

// These constants register through their constructors during static initialisation. Nothing refers
// to them by name, yet removing one removes its binding, and each string must match the
// script-side class and method.
const InternalCallRegistration s_Event_Init("VorlaEngine.Event::Init", &Event_Init);
const InternalCallRegistration s_Event_Cleanup("VorlaEngine.Event::Cleanup", &Event_Cleanup);
const InternalCallRegistration s_Event_get_rawType("VorlaEngine.Event::get_rawType", &Event_get_rawType);
const InternalCallRegistration s_Event_get_type("VorlaEngine.Event::get_type", &Event_get_type);
const InternalCallRegistration s_Event_GetTypeForControl("VorlaEngine.Event::GetTypeForControl",
                                                         &Event_GetTypeForControl);
const InternalCallRegistration s_Event_Internal_GetMousePosition("VorlaEngine.Event::Internal_GetMousePosition",
                                                                 &Event_Internal_GetMousePosition);
const InternalCallRegistration s_Event_Internal_GetMouseDelta("VorlaEngine.Event::Internal_GetMouseDelta",
                                                              &Event_Internal_GetMouseDelta);
const InternalCallRegistration s_Event_get_modifiers("VorlaEngine.Event::get_modifiers", &Event_get_modifiers);
const InternalCallRegistration s_Event_get_character("VorlaEngine.Event::get_character", &Event_get_character);
const InternalCallRegistration s_Event_get_commandName("VorlaEngine.Event::get_commandName", &Event_get_commandName);
const InternalCallRegistration s_Event_get_keyCode("VorlaEngine.Event::get_keyCode", &Event_get_keyCode);
const InternalCallRegistration s_Event_Internal_SetNativeEvent("VorlaEngine.Event::Internal_SetNativeEvent",
                                                               &Event_Internal_SetNativeEvent);
const InternalCallRegistration s_Event_Use("VorlaEngine.Event::Use", &Event_Use);
const InternalCallRegistration s_Event_PopEvent("VorlaEngine.Event::PopEvent", &Event_PopEvent);
} // namespace
