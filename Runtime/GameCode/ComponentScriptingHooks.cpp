/*
 * Holds one replaceable hooks pointer, which is not owned here; while none is set, callers get a
 * default object.
 */
#include "Runtime/GameCode/ComponentScriptingHooks.h"

namespace
{
ComponentScriptingHooks g_DefaultHooks;
ComponentScriptingHooks* g_Hooks = nullptr;
} // namespace

void SetComponentScriptingHooks(ComponentScriptingHooks* hooks)
{
    g_Hooks = hooks;
}

ComponentScriptingHooks& GetComponentScriptingHooks()
{
    return g_Hooks != nullptr ? *g_Hooks : g_DefaultHooks;
}
