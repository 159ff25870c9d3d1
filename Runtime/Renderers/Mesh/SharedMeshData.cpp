/*
 * Allocates and constructs the reference-counted mesh geometry. Both factories take raw memory
 * from the memory manager and build the object in it with placement new. The label used for the
 * allocation is also stored in the object, because Release passes it on.
 */
#include "Runtime/Renderers/Mesh/SharedMeshData.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>

SharedMeshData::SharedMeshData(MemLabelIdentifier label)
    : m_VertexData(label)
    , m_IndexBuffer(label)
    , m_BindPose(label)
    , m_Skin(label)
    , m_TwoBoneSkinCache(label)
    , m_OneBoneSkinCache(label)
    , m_Label(label)
{
}

// The base is default-constructed rather than copied, so the source's reference count is not
// carried over.
SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : ThreadSharedObject()
    , m_VertexData(other.m_VertexData)
    , m_IndexBuffer(other.m_IndexBuffer)
    , m_BindPose(other.m_BindPose)
    , m_Skin(other.m_Skin)
    , m_TwoBoneSkinCache(other.m_TwoBoneSkinCache)
    , m_OneBoneSkinCache(other.m_OneBoneSkinCache)
    , m_Label(other.m_Label)
{
}

SharedMeshData* SharedMeshData::Create(MemLabelIdentifier label)
{
    void* memory = MemAllocLabelled(sizeof(SharedMeshData), label, alignof(SharedMeshData), "", __LINE__);
    return new (memory) SharedMeshData(label);
}

SharedMeshData* SharedMeshData::CreateCopy(const SharedMeshData& other)
{
    void* memory = MemAllocLabelled(sizeof(SharedMeshData), other.m_Label, alignof(SharedMeshData), "", __LINE__);
    return new (memory) SharedMeshData(other);
}
