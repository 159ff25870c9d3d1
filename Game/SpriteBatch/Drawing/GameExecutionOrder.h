#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class MonoScript;

namespace Game
{
// The update-list order of a game class (by its class name); 0 for a class the table does not list.
int32_t GameExecutionOrderOf(const char* className);

// The script asset of a game class that a scene built in code adds: the one already known to the
// scripting manager, or a new one carrying the class's order from the table. Null without a class.
MonoScript* EnsureGameScript(ScriptingClassPtr klass);
} // namespace Game
