#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class WWW;

// The transfer of a script-side WWW; raises the null-reference exception "WWW class has already
// been disposed." when the object is null or disposed.
WWW& GetLiveWWW(ScriptingObjectPtr self);
