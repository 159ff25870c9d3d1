#include "Runtime/Scripting/Bindings/BindingSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

Object* ResolveOrNull(ScriptingObjectPtr object, int32_t classID)
{
    void* cached = GetScriptingObjectCachedPtr(object);
    if (cached == nullptr)
    {
        return nullptr;
    }
    // The id map holds only live objects, so comparing before touching the pointer keeps a stale or
    // forged native pointer from ever being read.
    Object* live = FindLoadedObject(GetScriptingObjectInstanceID(object));
    if (live == nullptr || static_cast<void*>(live) != cached)
    {
        return nullptr;
    }
    if (classID != Object::kClassID && !ClassDerivesFrom(live->ClassIDOfInstance(), classID))
    {
        return nullptr;
    }
    return live;
}

Object& ResolveSelf(ScriptingObjectPtr self, int32_t classID)
{
    Object* object = ResolveOrNull(self, classID);
    if (object == nullptr)
    {
        RaiseNullExceptionForObject(self);
    }
    return *object;
}

void RaiseNullForForeignObject(ScriptingObjectPtr self)
{
    RaiseNullExceptionForObject(self);
}

ScriptingObjectPtr ScriptObjectOf(Object* object)
{
    return GetOrCreateScriptingWrapper(object);
}
