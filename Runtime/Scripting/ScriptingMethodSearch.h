#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The first method in declaration order named `name` with `paramCount` parameters (-1: any) that is
// not an open generic definition and passes the MethodSearchFlags; the base classes are searched
// next unless kSearchDeclaredOnly is set.
ScriptingMethodPtr FindScriptingMethodEx(ScriptingClassPtr klass, const char* name, int32_t paramCount,
                                         int32_t searchFlags);

inline ScriptingMethodPtr FindScriptingMethod(ScriptingClassPtr klass, const char* name, int32_t paramCount)
{
    return FindScriptingMethodEx(klass, name, paramCount, 0);
}
