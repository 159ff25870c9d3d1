#pragma once

#include "Runtime/BaseClasses/Object.h"

// The object model's own access to Object's registration state; not for other modules.
struct ObjectInternals
{
    static void SetInstanceID(Object& object, InstanceID id);
    static void WriteClassIDBits(Object& object);
    static void Destroy(Object& object);
    // Erases the object's id only when the map holds this very object under it.
    static bool EraseFromIDMap(Object& object);
};
