/*
 * Ties native engine objects to the script objects that stand for them. A request answers the
 * cached wrapper or makes a candidate and binds it under the creation lock; lookups by id and
 * searches by type end in that same path. Script components are the exception, as their script
 * object comes from their script and is never made here. Beside this, a small mutex-guarded table
 * counts the threads attached to the runtime, and native handle records get wrappers that are
 * rebuilt once the collector has taken the old one.
 */
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScopedScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <cstring>

namespace
{
constexpr HideFlags kHideFlagDontSave = 4;

ScriptBehaviourSeam g_BehaviourSeam;

// Without an installed seam the answer is kScriptTypeNone, so a mode 1 search then judges a
// behaviour by its game object like any other component.
int32_t BehaviourScriptType(Object& behaviour)
{
    return g_BehaviourSeam.getScriptType ? g_BehaviourSeam.getScriptType(behaviour) : kScriptTypeNone;
}

class ManagedBridgeHooks : public ScriptingBridgeHooks
{
public:
    uint32_t NewScriptingGCHandle(ScriptingObject* wrapper, int32_t) override
    {
        return ::NewScriptingGCHandle(wrapper);
    }

    // The :: picks the global function; an unqualified call would find this override again and
    // recurse without end.
    void FreeScriptingGCHandle(uint32_t handle) override { ::FreeScriptingGCHandle(handle); }

    [[noreturn]] void RaiseNullExceptionForObject(ScriptingObject* wrapper) override
    {
        ::RaiseNullExceptionForObject(wrapper);
    }
};

// A null thread marks a free slot; count holds the attaches not yet undone.
struct ThreadAttachSlot
{
    void* thread = nullptr;
    ScriptingThreadPtr record = nullptr;
    int32_t count = 0;
};

// Guarded by its own mutex, held for a whole scan.
struct ThreadAttachTable
{
    Mutex mutex;
    ThreadAttachSlot slots[kScriptingThreadAttachSlots];
};

ThreadAttachTable g_AttachTable;

// The thread id serves as the slot key. Since null means a free slot, this relies on a running
// thread's id never being 0.
void* ThreadKey()
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadID()));
}

// The hide flag is tested before the mode 1 rules: an object with flag 4 is dropped in modes 0 and
// 1 and kept in mode 2, where neither persistence nor activity is looked at.
bool ShouldKeepForSearch(Object& object, int32_t mode)
{
    if ((object.GetHideFlags() & kHideFlagDontSave) != 0 && mode != 2)
    {
        return false;
    }
    if (mode != 1)
    {
        return true;
    }
    if (object.IsPersistent())
    {
        return false;
    }
    if (object.IsDerivedFrom(Vorla::GameObject::kClassID))
    {
        return static_cast<Vorla::GameObject&>(object).IsActiveInHierarchy();
    }
    if (object.IsDerivedFrom(Vorla::Component::kClassID))
    {
        // Scriptable objects are behaviours that never have a game object.
        if (object.GetClassID() == kMonoBehaviourClassID && BehaviourScriptType(object) == 1)
        {
            return true;
        }
        Vorla::GameObject* gameObject = static_cast<Vorla::Component&>(object).GetGameObjectPtr();
        // A component without a game object cannot be active, so it is left out.
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }
    return true;
}
} // namespace

void SetScriptBehaviourSeam(const ScriptBehaviourSeam& seam)
{
    // The struct is copied whole: the caller's may be temporary, and entries left null in it
    // replace those set earlier.
    g_BehaviourSeam = seam;
}

const ScriptBehaviourSeam& GetScriptBehaviourSeam()
{
    return g_BehaviourSeam;
}

void InstallScriptingBridgeHooks()
{
    // Static because only its address is handed over, and the hooks are called long after this
    // function returns.
    static ManagedBridgeHooks hooks;
    SetScriptingBridgeHooks(&hooks);
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    // Checked without the creation lock to keep the common case cheap; ConnectScriptingWrapper
    // checks again under the lock before it binds.
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
    {
        return cached;
    }
    // A behaviour gets its script object from its script only.
    if (object->GetClassID() == kMonoBehaviourClassID)
    {
        return nullptr;
    }
    ScriptingObjectPtr candidate = NewScriptingWrapperForClassID(object->GetClassID());
    if (candidate == nullptr)
    {
        return nullptr;
    }
    return ConnectScriptingWrapper(candidate, *object);
}

ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr candidate, Object& object)
{
    ScopedObjectCreationLock lock;
    if (ScriptingObjectPtr bound = object.GetCachedScriptingObject())
    {
        return bound; // the candidate is left to the collector
    }
    // Pointer and id are written before the attach makes the wrapper reachable through the object;
    // in the other order the unlocked check could hand out a wrapper with unset fields.
    SetScriptingObjectCachedPtr(candidate, &object);
    SetScriptingObjectInstanceID(candidate, object.GetInstanceID());
    object.AttachScriptingObject(candidate);
    return candidate;
}

ScriptingObjectPtr InstanceIDToScriptingWrapper(InstanceID id)
{
    if (id == 0)
    {
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(DereferenceInstanceID(id));
}

// Walks up from the class until a name belongs to a registered engine class of the right sort. A
// script class Player is unknown by name, so its base MonoBehaviour answers. A script class that
// happens to be named Camera is passed over too, because the engine's Camera does not derive from
// MonoBehaviour while isScriptClass is true.
int32_t FindNearestEngineClassID(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    const bool isScriptClass =
        IsScriptingSubclassOf(klass, common.monoBehaviour) || IsScriptingSubclassOf(klass, common.scriptableObject);
    int32_t result = -1;
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        // Leaving the engine object hierarchy discards the result of earlier rounds.
        if (common.engineObject == nullptr || !IsScriptingSubclassOf(current, common.engineObject))
        {
            return -1;
        }
        const char* name = GetScriptingClassName(current);
        if (current == common.scriptableObject)
        {
            // Scriptable objects share the native class of behaviours, so the lookup uses that
            // name.
            name = "MonoBehaviour";
        }
        result = NameToClassID(name);
        if (result >= 0 && FindClassRecord(result) != nullptr &&
            ClassDerivesFrom(result, kMonoBehaviourClassID) == isScriptClass)
        {
            return result;
        }
    }
    // Reached when the chain ends without a full match. The value is the last name lookup, or -1
    // for a null class, and may be an id that failed the checks above, so callers must test it.
    return result;
}

ScriptingArrayPtr CreateScriptingArrayFromObjects(const ScriptingObjectPtr* objects, int32_t count,
                                                  ScriptingClassPtr elementClass)
{
    // Elements are object references, hence the pointer size; elementClass must suit every object
    // passed in.
    ScriptingArrayPtr array = NewScriptingArray(elementClass, sizeof(void*), count);
    if (array == nullptr)
    {
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        SetScriptingArrayElement(array, i, objects[i]);
    }
    return array;
}

// Works in two steps: the nearest engine class narrows the native objects, then each wrapper's
// managed class decides. Searching for a script class Player first collects the ids of all
// behaviours and then keeps those whose script object is a Player.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode)
{
    ScriptingClassPtr klass = systemType ? GetScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = FindNearestEngineClassID(klass);
    // An id of 0 or more is not enough, as the class lookup can answer one without a class record.
    if (classID < 0 || FindClassRecord(classID) == nullptr)
    {
        EngineString message("FindAllObjectsOfType: The type has to be derived from VorlaEngine.Object. Type is ");
        message += GetScriptingClassName(klass);
        message += ".";
        ErrorString(message.c_str());
        return nullptr;
    }
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfClass(classID, &ids, true);
    // Wrappers are kept alive by their objects' collector handles while this array holds them.
    dynamic_array<ScriptingObjectPtr> found(kMemTempAlloc);
    found.reserve(ids.size());
    for (InstanceID id : ids)
    {
        Object* object = DereferenceInstanceID(id);
        if (object == nullptr || !ShouldKeepForSearch(*object, mode))
        {
            continue;
        }
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        // A behaviour without a script object gives a null wrapper and is skipped.
        if (wrapper != nullptr && IsScriptingSubclassOf(GetScriptingObjectClass(wrapper), klass))
        {
            found.push_back(wrapper);
        }
    }
    return CreateScriptingArrayFromObjects(found.data(), static_cast<int32_t>(found.size()), klass);
}

ScriptingMethodPtr FindScriptingMethodByClassName(const char* assemblyName, const char* namespaze,
                                                  const char* className, const char* methodName)
{
    ScriptingClassPtr klass = GetScriptingClassByAssembly(assemblyName, namespaze, className);
    // With -1 any overload fits, so the first one in declaration order is returned.
    return klass ? FindScriptingMethod(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr FindScriptingMethodInClassChain(ScriptingClassPtr klass, const char* name, int32_t searchFlags)
{
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        if (ScriptingMethodPtr method = FindScriptingMethodEx(current, name, -1, searchFlags))
        {
            return method;
        }
        if ((searchFlags & kSearchDeclaredOnly) != 0)
        {
            break;
        }
    }
    return nullptr;
}

void* AttachCurrentThreadToScripting(ScriptingDomainPtr)
{
    void* self = ThreadKey();
    ScopedMutexLock lock(g_AttachTable.mutex);
    for (ThreadAttachSlot& slot : g_AttachTable.slots)
    {
        if (slot.thread == self)
        {
            ++slot.count;
            return slot.thread;
        }
        if (slot.thread == nullptr)
        {
            slot.thread = self;
            slot.record = AttachScriptingThread();
            slot.count = 1;
            return slot.thread;
        }
    }
    // Running script code unattached would let the collector free objects only this thread holds.
    ErrorString("AttachCurrentThreadToScripting: all thread slots are taken; the call into script code is refused.");
    return nullptr;
}

bool DetachCurrentThreadFromScripting()
{
    void* self = ThreadKey();
    ScopedMutexLock lock(g_AttachTable.mutex);
    for (ThreadAttachSlot& slot : g_AttachTable.slots)
    {
        if (slot.thread != self)
        {
            continue;
        }
        // Each call undoes one attach: a count of 2 drops to 1 and the thread stays attached; the
        // next call reaches 0, detaches it from the runtime and frees the slot.
        if (--slot.count <= 0)
        {
            DetachScriptingThread();
            slot = ThreadAttachSlot{};
        }
        return true;
    }
    return false;
}

ScopedScriptingThreadAttach::ScopedScriptingThreadAttach()
{
    // The main thread takes no slot; both members keep their initial values and the destructor has
    // nothing to undo.
    if (CurrentThreadIsMainThread())
    {
        return;
    }
    m_Attached = AttachCurrentThreadToScripting(GetScriptingDomain()) != nullptr;
    // False when the table was full; the scope must then not be used to call script code.
    m_Usable = m_Attached;
}

ScopedScriptingThreadAttach::~ScopedScriptingThreadAttach()
{
    if (m_Attached)
    {
        DetachCurrentThreadFromScripting();
    }
}

ScriptingObjectPtr GetOrCreateHandleWrapper(ScriptingHandleRecord* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
    {
        return nullptr;
    }
    // The handle can outlive its target: a null target means the object was collected, and a new
    // one is made below.
    if (record->handle != 0)
    {
        if (ScriptingObjectPtr target = GetScriptingGCHandleTarget(record->handle))
        {
            return target;
        }
        FreeScriptingGCHandle(record->handle);
        // Zeroed at once, because a failed allocation below returns early and would otherwise
        // leave a freed handle in the record.
        record->handle = 0;
    }
    ScriptingObjectPtr object = NewScriptingObject(klass);
    if (object == nullptr)
    {
        return nullptr;
    }
    record->handle = NewScriptingGCHandle(object);
    void* address = record;
    // The record's address goes into the first field after the header, bytes 16 to 23 on a 64-bit
    // platform. klass must therefore start with a pointer-sized field, and the record must not
    // move while the object refers to it.
    std::memcpy(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize, &address, sizeof(address));
    return object;
}
