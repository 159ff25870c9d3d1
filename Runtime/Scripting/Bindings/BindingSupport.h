#pragma once

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>
#include <typeinfo>

// Shared steps of the internal calls: turning script objects into native objects and back.

// The live native object of a script object whose class derives from `classID`. A null script
// object, a cleared native pointer, a pointer that is not the live object of the script object's
// instance id, or an object of another class all raise System.NullReferenceException with an empty
// message, so no call dereferences a dead or foreign pointer.
Object& ResolveSelf(ScriptingObjectPtr self, int32_t classID);
[[noreturn]] void RaiseNullForForeignObject(ScriptingObjectPtr self);

// The live native object of a script object, of any class; none for a null, dead or foreign one.
// The id map holds only live objects, so comparing before touching the pointer keeps a stale or
// forged native pointer from ever being read.
inline Object* ResolveLiveOrNull(ScriptingObjectPtr object)
{
    return FindLoadedObjectAt(GetScriptingObjectInstanceID(object), GetScriptingObjectCachedPtr(object));
}

bool ClassOfInstanceDerivesFrom(const Object& object, int32_t classID);

namespace BindingTypes
{
// The C++ types of objects already found to be a T by the cast, so that later objects of the same
// type skip its hierarchy walk and the name comparisons of type records: a walk's answer depends on
// the type alone. A few slots suffice, as each call site sees one or two types (a transform is
// often a rect transform, a behaviour a script behaviour).
template <class T>
struct CastTypes
{
    static constexpr uint32_t kSlots = 4;
    static inline std::atomic<const std::type_info*> slots[kSlots] = {};
    static inline std::atomic<uint32_t> next{0};

    static bool Holds(const std::type_info* type)
    {
        for (const auto& slot : slots)
        {
            if (slot.load(std::memory_order_relaxed) == type)
            {
                return true;
            }
        }
        return false;
    }

    static void Keep(const std::type_info* type)
    {
        slots[next.fetch_add(1, std::memory_order_relaxed) % kSlots].store(type, std::memory_order_relaxed);
    }

    // Class ids found to derive from T's: whether an id derives depends on the id alone, so an
    // object of a kept type answering a kept id needs no look-up in the class table. -1 is empty.
    static inline std::atomic<int32_t> classIDs[kSlots] = {-1, -1, -1, -1};
    static inline std::atomic<uint32_t> nextClassID{0};

    static bool HoldsClassID(int32_t classID)
    {
        if (classID < 0)
        {
            return false;
        }
        for (const auto& slot : classIDs)
        {
            if (slot.load(std::memory_order_relaxed) == classID)
            {
                return true;
            }
        }
        return false;
    }

    static void KeepClassID(int32_t classID)
    {
        classIDs[nextClassID.fetch_add(1, std::memory_order_relaxed) % kSlots].store(classID,
                                                                                     std::memory_order_relaxed);
    }
};
} // namespace BindingTypes

// The engine class table serves classes whose module is not built by a stand-in of the nearest built
// base class, so an object can answer a class id without being of its C++ type; the cast checks.
// An object of exactly the C++ type T is a T (a stand-in has a type of its own), so one type
// comparison settles the common case without the class-id test and the hierarchy walk of the cast;
// a derived type the cast once accepted keeps the class-id test and skips the walk.
template <class T>
T* ResolveOrNullAs(ScriptingObjectPtr object)
{
    Object* live = ResolveLiveOrNull(object);
    if (live == nullptr) [[unlikely]]
    {
        return nullptr;
    }
    const std::type_info* type = &typeid(*live);
    if (type == &typeid(T)) [[likely]]
    {
        return static_cast<T*>(live);
    }
    if (BindingTypes::CastTypes<T>::Holds(type))
    {
        const int32_t classID = live->ClassIDOfInstance();
        if (BindingTypes::CastTypes<T>::HoldsClassID(classID)) [[likely]]
        {
            return static_cast<T*>(live);
        }
        if (!ClassOfInstanceDerivesFrom(*live, T::kClassID))
        {
            return nullptr;
        }
        BindingTypes::CastTypes<T>::KeepClassID(classID);
        return static_cast<T*>(live);
    }
    // Records of one type may differ between shared objects, so a differing record gets the full
    // comparison.
    if (*type == typeid(T))
    {
        return static_cast<T*>(live);
    }
    if (!ClassOfInstanceDerivesFrom(*live, T::kClassID))
    {
        return nullptr;
    }
    T* cast = dynamic_cast<T*>(live);
    if (cast != nullptr && cast == static_cast<T*>(live))
    {
        BindingTypes::CastTypes<T>::Keep(type);
    }
    return cast;
}

template <class T>
T& ResolveSelfAs(ScriptingObjectPtr self)
{
    T* object = ResolveOrNullAs<T>(self);
    if (object == nullptr)
    {
        RaiseNullForForeignObject(self);
    }
    return *object;
}

// The same check without raising: none for a null, dead, foreign or mismatched script object.
Object* ResolveOrNull(ScriptingObjectPtr object, int32_t classID);

// The cached script object, or a new wrapper; null for none.
ScriptingObjectPtr ScriptObjectOf(Object* object);

// The first pointer-size field of a script object (the native record some classes keep there).
inline void** FirstFieldOf(ScriptingObjectPtr object)
{
    return reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize);
}
