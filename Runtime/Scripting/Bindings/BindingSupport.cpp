/*
 * Turns script objects into checked native objects and back. The quiet lookup tests first that the
 * object is live and then its class, and the raising lookup is built on it, so both accept the
 * same objects.
 */
#include "Runtime/Scripting/Bindings/BindingSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

bool ClassOfInstanceDerivesFrom(const Object& object, int32_t classID)
{
    return classID == Object::kClassID || ClassDerivesFrom(object.ClassIDOfInstance(), classID);
}

Object* ResolveOrNull(ScriptingObjectPtr object, int32_t classID)
{
    Object* live = ResolveLiveOrNull(object);
    // The class test reads the native object, so it may run only after the null test has passed.
    return live != nullptr && ClassOfInstanceDerivesFrom(*live, classID) ? live : nullptr;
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
