/*
 * Holds the process's kit callback objects and its two completion tasks as file-level objects
 * behind accessors, so repeated calls give the same instance; the physics scene and the cloth
 * scene are stepped with separate completion tasks.
 */
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"

#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/ErrorStream.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysxJobDispatcher.h"

namespace
{
NovodexAllocator g_NovodexAllocator;
ErrorStream g_ErrorStream;
PhysxJobDispatcher g_PhysxJobDispatcher;
CompletionTask g_PhysicsCompletionTask;
CompletionTask g_ClothCompletionTask;
} // namespace

NovodexAllocator& GetNovodexAllocator()
{
    return g_NovodexAllocator;
}

ErrorStream& GetErrorStream()
{
    return g_ErrorStream;
}

PhysxJobDispatcher& GetPhysxJobDispatcher()
{
    return g_PhysxJobDispatcher;
}

CompletionTask& GetPhysicsCompletionTask()
{
    return g_PhysicsCompletionTask;
}

CompletionTask& GetClothCompletionTask()
{
    return g_ClothCompletionTask;
}
