#include "Runtime/BaseClasses/ObjectHooks.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"

#include <atomic>

namespace
{
PersistentManagerHooks g_DefaultPersistentHooks;
ScriptingBridgeHooks g_DefaultScriptingHooks;
std::atomic<PersistentManagerHooks*> g_PersistentHooks{nullptr};
std::atomic<ScriptingBridgeHooks*> g_ScriptingHooks{nullptr};
} // namespace

Object* PersistentManagerHooks::ReadObjectByInstanceID(InstanceID)
{
    return nullptr;
}

Object* PersistentManagerHooks::FindOrReadObject(InstanceID id)
{
    return InstanceIDToObject(id, true);
}

Object* PersistentManagerHooks::FindThreadLoadedObject(InstanceID)
{
    return nullptr;
}

bool PersistentManagerHooks::CanProduceObject(InstanceID)
{
    return false;
}

void PersistentManagerHooks::InstanceIDToFileReference(InstanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
}

void PersistentManagerHooks::FileReferenceToInstanceID(int32_t, int64_t, InstanceID& id)
{
    id = 0;
}

void PersistentManagerHooks::DetachObjectFromFile(InstanceID id, int32_t)
{
    ScopedObjectCreationLock lock;
    Object* object = InstanceIDToObject(id, true);
    if (object != nullptr)
    {
        object->SetPersistentBit(false);
    }
}

uint32_t ScriptingBridgeHooks::NewScriptingGCHandle(ScriptingObject*, int32_t)
{
    return 0;
}

void ScriptingBridgeHooks::FreeScriptingGCHandle(uint32_t) {}

void ScriptingBridgeHooks::RaiseNullExceptionForObject(ScriptingObject*)
{
    throw ScriptingNullReferenceError();
}

void SetPersistentManagerHooks(PersistentManagerHooks* hooks)
{
    g_PersistentHooks.store(hooks, std::memory_order_release);
}

PersistentManagerHooks& GetPersistentManagerHooks()
{
    PersistentManagerHooks* hooks = g_PersistentHooks.load(std::memory_order_acquire);
    return hooks != nullptr ? *hooks : g_DefaultPersistentHooks;
}

void SetScriptingBridgeHooks(ScriptingBridgeHooks* hooks)
{
    g_ScriptingHooks.store(hooks, std::memory_order_release);
}

ScriptingBridgeHooks& GetScriptingBridgeHooks()
{
    ScriptingBridgeHooks* hooks = g_ScriptingHooks.load(std::memory_order_acquire);
    return hooks != nullptr ? *hooks : g_DefaultScriptingHooks;
}
