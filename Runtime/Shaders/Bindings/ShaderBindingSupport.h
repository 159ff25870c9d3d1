#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The shader property id of a script string, for the shader and material internal calls: -1 for a
// null string (no exception), otherwise the interned id of its UTF-8 text (the same text always
// gives the same id; an empty text is a name like any other).
int32_t ScriptingStringToPropertyID(ScriptingStringPtr name);
