#pragma once

#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/Mesh/MeshSkinData.h"
#include "Runtime/Renderers/Mesh/VertexData.h"

#include <cstdint>

// The two-bone reduction of one vertex's weights.
struct BoneInfluence2
{
    float weight[2] = {};
    int32_t boneIndex[2] = {};
};

// The geometry of a mesh, shared by reference count with the readers on other threads (render
// thread, dynamic batching, skinning) and copied on write by the mesh. Allocated with the memory
// manager under `label`; a holder drops its reference with Release.
class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemLabelIdentifier label);
    // Every member copied; the copy starts with one reference.
    SharedMeshData(const SharedMeshData& other);
    ~SharedMeshData() override = default;

    static SharedMeshData* Create(MemLabelIdentifier label);
    static SharedMeshData* CreateCopy(const SharedMeshData& other);

    void Release() const { ThreadSharedObject::Release(this, m_Label); }

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer; // unsigned 16-bit indices in machine order
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<BoneInfluence> m_Skin; // empty or one per vertex
    dynamic_array<BoneInfluence2> m_TwoBoneSkinCache;
    dynamic_array<int32_t> m_OneBoneSkinCache;

private:
    MemLabelIdentifier m_Label;
};
