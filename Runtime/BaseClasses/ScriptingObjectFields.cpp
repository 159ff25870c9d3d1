/*
 * Turns a managed wrapper into its native object; a missing pointer ends in the scripting bridge's
 * noreturn raise, so callers receive only non-null results.
 */
#include "Runtime/BaseClasses/ScriptingObjectFields.h"

#include "Runtime/BaseClasses/ObjectHooks.h"

void* GetCachedPtrOrRaiseNullException(ScriptingObject* wrapper)
{
    void* native = GetScriptingObjectCachedPtr(wrapper);
    if (native == nullptr)
    {
        GetScriptingBridgeHooks().RaiseNullExceptionForObject(wrapper);
    }
    return native;
}

Animator& GetAnimatorFromScriptingObject(ScriptingObject* wrapper)
{
    return GetNativeFromScriptingObject<Animator>(wrapper);
}
