// The internal calls behind script-side object creation, search and destruction.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptObjectRequests.h"
#include "Runtime/Scripting/ScriptableObjectCreation.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
constexpr int32_t kScriptSearchMode = 1;

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(type);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    // The native string is a temporary that lives until the call returns, so the creation code
    // must not keep a reference to it.
    return CreateScriptableObjectByName(ScriptingStringToEngineString(className));
}

// The script object already exists here and receives its native side, whereas the two calls above
// return a newly created script object.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    CreateNativeForScriptableObject(self);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, kScriptSearchMode);
}

void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay)
{
    // The object is passed on by id, not by pointer. DestroyObjectDelayed resolves the id again
    // and does nothing if it no longer finds an object.
    const InstanceID id = GetScriptingObjectInstanceID(object);
    DestroyObjectDelayed(&id, delay);
}

// `allowDestroyingAssets` has no effect in the player.
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, bool)
{
    // The cast is unchecked, so the cached pointer of the script object must refer to a native
    // Object. Unlike Destroy, this path applies no play mode test or delay here.
    DestroyObjectImmediate(static_cast<Object*>(GetScriptingObjectCachedPtr(object)));
}

// These are namespace-scope objects, so registration happens in their constructors during static
// initialization. Each string must match the script-side declaration, and the function's
// parameters must match its signature.
InternalCallRegistration s_CreateInstanceFromType("VorlaEngine.ScriptableObject::CreateInstanceFromType",
                                                  &ScriptableObject_CUSTOM_CreateInstanceFromType);
InternalCallRegistration s_CreateInstance("VorlaEngine.ScriptableObject::CreateInstance",
                                          &ScriptableObject_CUSTOM_CreateInstance);
InternalCallRegistration s_CreateScriptableObject("VorlaEngine.ScriptableObject::Internal_CreateScriptableObject",
                                                  &ScriptableObject_CUSTOM_Internal_CreateScriptableObject);
InternalCallRegistration s_FindObjectsOfType("VorlaEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType);
InternalCallRegistration s_Destroy("VorlaEngine.Object::Destroy", &Object_CUSTOM_Destroy);
InternalCallRegistration s_DestroyImmediate("VorlaEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate);
} // namespace
