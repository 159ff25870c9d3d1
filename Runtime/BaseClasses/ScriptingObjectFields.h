#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

#include <cstdint>
#include <cstring>

// A managed object on the collector heap. The engine's script-side object class keeps the native
// instance id `m_InstanceID` at byte 16 and the cached native pointer `m_CachedPtr` at byte 24.
struct ScriptingObject;

constexpr size_t kScriptingObjectInstanceIDOffset = 16;
constexpr size_t kScriptingObjectCachedPtrOffset = 24;

inline InstanceID GetScriptingObjectInstanceID(const ScriptingObject* wrapper)
{
    InstanceID id;
    std::memcpy(&id, reinterpret_cast<const char*>(wrapper) + kScriptingObjectInstanceIDOffset, sizeof(id));
    return id;
}

inline void SetScriptingObjectInstanceID(ScriptingObject* wrapper, InstanceID id)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + kScriptingObjectInstanceIDOffset, &id, sizeof(id));
}

// The native object the wrapper caches; null for a null wrapper.
inline void* GetScriptingObjectCachedPtr(const ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
    {
        return nullptr;
    }
    void* ptr;
    std::memcpy(&ptr, reinterpret_cast<const char*>(wrapper) + kScriptingObjectCachedPtrOffset, sizeof(ptr));
    return ptr;
}

inline void SetScriptingObjectCachedPtr(ScriptingObject* wrapper, void* native)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + kScriptingObjectCachedPtrOffset, &native, sizeof(native));
}

// The native object of the managed object an internal call was made on. A null wrapper, or one
// whose native object is gone, raises the null-reference exception and never returns. No class
// check is made: the script-side class already fixes the native class.
void* GetCachedPtrOrRaiseNullException(ScriptingObject* wrapper);

template <class T>
T& GetNativeFromScriptingObject(ScriptingObject* wrapper)
{
    return *static_cast<T*>(GetCachedPtrOrRaiseNullException(wrapper));
}

class Animator;

// The animator behind a managed animator object, for the animator's internal calls.
Animator& GetAnimatorFromScriptingObject(ScriptingObject* wrapper);
