#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EventNodePool.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/ObjectInternals.h"
#include "Runtime/BaseClasses/ScriptingObjectFields.h"
#include "Runtime/Core/Pools/MemoryPool.h"

#include <new>

struct Object::EventNode
{
    void* userData;
    EventNode* next;
    ObjectEventCallback callback;
};

Object::Object(MemLabelIdentifier label)
    : m_Header(static_cast<uint32_t>(label) & kMemLabelMask)
{
}

Object::~Object() = default;

void Object::AfterLoad(int32_t) {}

void Object::SetName(const char*) {}

void Object::SetHideFlags(HideFlags flags)
{
    m_Header = (m_Header & ~kHideFlagsMask) | ((flags << kHideFlagsShift) & kHideFlagsMask);
}

void Object::SetPersistentBit(bool persistent)
{
    if (persistent)
    {
        m_Header |= kPersistentBit;
    }
    else
    {
        m_Header &= ~kPersistentBit;
    }
}

void Object::WriteClassIDBits()
{
    uint32_t classID = static_cast<uint32_t>(ClassIDOfInstance()) & 0x7FF;
    m_Header = (m_Header & ((1u << kClassIDShift) - 1)) | (classID << kClassIDShift);
}

bool Object::IsDerivedFrom(int32_t classID) const
{
    return ClassDerivesFrom(GetClassID(), classID);
}

const char* Object::GetClassName() const
{
    return ClassIDToName(GetClassID());
}

void Object::AttachScriptingObject(ScriptingObject* wrapper)
{
    if (wrapper != nullptr)
    {
        m_GCHandle = GetScriptingBridgeHooks().NewScriptingGCHandle(wrapper, 1);
        m_ScriptingObject = wrapper;
        return;
    }
    if (m_ScriptingObject == nullptr)
    {
        return;
    }
    SetScriptingObjectCachedPtr(m_ScriptingObject, nullptr);
    GetScriptingBridgeHooks().FreeScriptingGCHandle(m_GCHandle);
    m_GCHandle = 0;
    m_ScriptingObject = nullptr;
}

void Object::Transfer_BinaryWrite(BinaryWriteTransfer&) {}

void Object::Transfer_BinaryRead(BinaryReadTransfer&) {}

void Object::Transfer_Remap(RemapTransfer&) {}

void Object::Transfer_TypeTree(TypeTreeTransfer&) {}

void Object::Transfer_SwappedRead(SwappedReadTransfer&) {}

void Object::Transfer_SafeRead(SafeReadTransfer&) {}

void Object::AddEventCallback(ObjectEventCallback callback, void* userData)
{
    void* memory = GetEventNodePool().Allocate();
    if (memory == nullptr)
    {
        return;
    }
    m_EventIndex = new (memory) EventNode{userData, m_EventIndex, callback};
}

void Object::RemoveEventCallback(ObjectEventCallback callback, void* userData)
{
    for (EventNode** link = &m_EventIndex; *link != nullptr; link = &(*link)->next)
    {
        EventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            GetEventNodePool().Deallocate(node);
            return;
        }
    }
}

bool Object::HasEventCallback(ObjectEventCallback callback, void* userData) const
{
    for (const EventNode* node = m_EventIndex; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
        {
            return true;
        }
    }
    return false;
}

void Object::RunEventCallbacks(int32_t kind)
{
    EventNode* node = m_EventIndex;
    while (node != nullptr)
    {
        // Read the next node first: the callback may remove its own node.
        EventNode* next = node->next;
        node->callback(node->userData, this, kind);
        node = next;
    }
}

void Object::FreeEventNodes()
{
    EventNode* node = m_EventIndex;
    m_EventIndex = nullptr;
    while (node != nullptr)
    {
        EventNode* next = node->next;
        GetEventNodePool().Deallocate(node);
        node = next;
    }
}

void Object::UnregisterBeforeDelete(Object& object)
{
    if (object.m_EventIndex != nullptr)
    {
        object.InvokeEventCallbacks(kObjectWillBeDestroyed);
        object.FreeEventNodes();
    }
    ObjectInternals::EraseFromIDMap(object);
    object.CleanupBeforeDelete();
    object.m_InstanceID = 0;
    if (object.m_ScriptingObject != nullptr)
    {
        // The script object keeps the instance id: two script objects of the same destroyed object
        // still compare equal and keep their hash codes. Only its native address is cleared.
        object.AttachScriptingObject(nullptr);
    }
}
