#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class GUIState;
class GUIStyle;
struct GUIContent;

// Shared steps of the GUI's internal calls. Main thread only unless said otherwise.

// The process-wide native content refilled from a script-side GUIContent: text and tooltip borrow
// the script strings, the image is the texture's instance id when it has a live native object. A
// null content warns "GUIContent is null. Use GUIContent.none." and converts as empty.
GUIContent& GetTempNativeGUIContent(ScriptingObjectPtr content);

// The native record a script-side wrapper keeps in its first field; raises the script-side
// null-reference exception "GetRef" for a null wrapper or record.
void* GetWrappedRecord(ScriptingObjectPtr self);
// A style handle passed by the script side; "GetRef" for a null one.
GUIStyle& StyleFromHandle(void* handle);
// The GUI state of the event being dispatched; "GetRef" outside the GUI manager's lifetime.
GUIState& GetGUIStateForCall();

// The text of a script string as UTF-16 units; a null string is empty.
const char16_t* GetScriptingStringChars(ScriptingStringPtr string, int32_t& length);
