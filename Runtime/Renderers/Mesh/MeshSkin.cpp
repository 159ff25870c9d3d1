// What skinning asks of a mesh: bone-index validation, per-bone bounds, bone weights reduced to
// two or one bones per vertex, and device buffers of those weights.
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <algorithm>

namespace
{
// Maps a bone count to the index shared by kSkinStrides and m_SkinBuffers: 4, 2 and 1 give slots
// 0, 1 and 2. Other counts give -1, which GetSkinBuffer answers with null.
int SkinSlot(int32_t bonesPerVertex)
{
    switch (bonesPerVertex)
    {
        case 4:
            return 0;
        case 2:
            return 1;
        case 1:
            return 2;
        default:
            return -1;
    }
}

// Indexed by slot, so the order must match SkinSlot. With 4-byte floats the strides are 32, 16 and
// 4 bytes.
constexpr uint32_t kSkinStrides[3] = {sizeof(BoneInfluence), sizeof(BoneInfluence2), sizeof(int32_t)};
} // namespace

// Only extends the boxes in `bounds`, so the caller must supply boneCount boxes with their
// starting values. They stay as passed when positions or weights are null, and a bone that no
// vertex weights above 0 keeps its starting box.
void ComputeBoneBounds(const Matrix4x4f* bindPoses, uint32_t boneCount, const Vector3f* positions,
                       const BoneInfluence* weights, uint32_t vertexCount, const BlendShapeData& shapes,
                       MinMaxAABB* bounds)
{
    if (positions == nullptr || weights == nullptr)
    {
        return;
    }
    auto extend = [&](const BoneInfluence& influence, const Vector3f& point)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int32_t bone = influence.boneIndex[k];
            // A spare slot has weight 0 and by default index 0, so without the weight test it
            // would pull its vertex into the box of bone 0. The range test keeps the write inside
            // `bounds`.
            if (influence.weight[k] > 0.0f && bone >= 0 && uint32_t(bone) < boneCount)
            {
                bounds[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(point));
            }
        }
    };
    if (shapes.vertices.empty())
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            extend(weights[v], positions[v]);
        }
        return;
    }
    // Per-vertex extremes of the rest position and every blend-shape displacement of it.
    const size_t bytes = size_t(vertexCount) * sizeof(Vector3f);
    TempArrayHolder minimumHolder(bytes);
    TempArrayHolder maximumHolder(bytes);
    Vector3f* minimum = static_cast<Vector3f*>(minimumHolder.Get());
    Vector3f* maximum = static_cast<Vector3f*>(maximumHolder.Get());
    std::copy_n(positions, vertexCount, minimum);
    std::copy_n(positions, vertexCount, maximum);
    for (const BlendShapeVertex& moved : shapes.vertices)
    {
        if (moved.index >= vertexCount)
        {
            continue;
        }
        // Each delta is added to the rest position on its own, not on top of other deltas: x = 1
        // with deltas +2 and -3 gives targets 3 and -2, so the extremes end at -2 and 3.
        const Vector3f target = positions[moved.index] + moved.vertex;
        minimum[moved.index] = Min(minimum[moved.index], target);
        maximum[moved.index] = Max(maximum[moved.index], target);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        extend(weights[v], minimum[v]);
        extend(weights[v], maximum[v]);
    }
}

// Scans the weights once and keeps the result in m_HighestBoneIndex: -2 means a negative index was
// found, 0 or more is the highest index, and other values mean the scan is still to be done.
// Because the highest index is kept rather than a yes or no, one scan serves different bone
// counts: highest 5 passes for 6 bones and fails for 5.
bool Mesh::ValidateBoneIndices(int32_t bones)
{
    if (m_HighestBoneIndex == -2)
    {
        return false;
    }
    if (m_HighestBoneIndex >= 0)
    {
        return m_HighestBoneIndex < bones;
    }
    // Stored before the scan so that the early return below leaves the failure recorded.
    m_HighestBoneIndex = -2;
    int32_t highest = 0;
    for (const BoneInfluence& influence : m_SharedMeshData->m_Skin)
    {
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
            {
                return false;
            }
            highest = std::max(highest, index);
        }
    }
    m_HighestBoneIndex = highest;
    return highest < bones;
}

const dynamic_array<MinMaxAABB>& Mesh::GetBoneBounds()
{
    const uint32_t bones = uint32_t(m_SharedMeshData->m_BindPose.size());
    // The cache counts as current when it has one box per bind pose, which also answers a mesh
    // without bind poses with an empty array before any validation. The reference returned is to
    // the cache itself, so a later SetBindPoses empties it for whoever still holds it.
    if (m_BoneBoundsCache.size() == bones)
    {
        return m_BoneBoundsCache;
    }
    if (!ValidateBoneIndices(int32_t(bones)))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        // An empty cache never matches a nonzero bone count, so the next call validates and
        // reports again.
        m_BoneBoundsCache.clear();
        return m_BoneBoundsCache;
    }
    m_BoneBoundsCache.resize_initialized(bones, MinMaxAABB());
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const Vector3f* positions = ReadPositions(scratch);
    const dynamic_array<BoneInfluence>& skin = m_SharedMeshData->m_Skin;
    // Bone weights are one per vertex; a mesh without them extends no box.
    const uint32_t vertexCount = skin.size() == GetVertexCount() ? GetVertexCount() : 0;
    ComputeBoneBounds(m_SharedMeshData->m_BindPose.data(), bones, positions, skin.data(), vertexCount, m_Shapes,
                      m_BoneBoundsCache.data());
    return m_BoneBoundsCache;
}

const void* Mesh::GetSkinData(int32_t bonesPerVertex)
{
    const dynamic_array<BoneInfluence>& skin = m_SharedMeshData->m_Skin;
    if (skin.empty())
    {
        return nullptr;
    }
    const size_t vertexCount = skin.size();
    switch (bonesPerVertex)
    {
        case 4:
            return skin.data();
        case 2:
        {
            // Built once and kept; rebuilt only for a vertex count it was not built for.
            dynamic_array<BoneInfluence2>& cache = m_SharedMeshData->m_TwoBoneSkinCache;
            if (cache.size() != vertexCount)
            {
                cache.resize_uninitialized(vertexCount);
                for (size_t v = 0; v < vertexCount; ++v)
                {
                    const BoneInfluence& in = skin[v];
                    const float sum = in.weight[0] + in.weight[1];
                    // Rescales the two kept weights to sum to 1: 0.5 and 0.3 give a scale of 1.25
                    // and become 0.625 and 0.375. A zero sum yields zero weights instead of a
                    // division by zero. The first two slots are taken as they stand, with no
                    // search for the heaviest.
                    const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
                    cache[v].weight[0] = in.weight[0] * scale;
                    cache[v].weight[1] = in.weight[1] * scale;
                    cache[v].boneIndex[0] = in.boneIndex[0];
                    cache[v].boneIndex[1] = in.boneIndex[1];
                }
            }
            return cache.data();
        }
        case 1:
        {
            dynamic_array<int32_t>& cache = m_SharedMeshData->m_OneBoneSkinCache;
            if (cache.size() != vertexCount)
            {
                // Leaving the elements uninitialized is fine because the loop writes each of them.
                cache.resize_uninitialized(vertexCount);
                for (size_t v = 0; v < vertexCount; ++v)
                {
                    cache[v] = skin[v].boneIndex[0];
                }
            }
            return cache.data();
        }
        default:
            return nullptr;
    }
}

VertexBuffer* Mesh::GetSkinBuffer(int32_t bonesPerVertex)
{
    const int slot = SkinSlot(bonesPerVertex);
    // The slot is tested first, so an unsupported count never reaches the buffer array. The data
    // call rejects a mesh without weights before any upload is started.
    if (slot < 0 || GetSkinData(bonesPerVertex) == nullptr)
    {
        return nullptr;
    }
    MeshDrawBuffers buffers;
    // Must run before m_SkinBuffers is looked at, because the upload may release the buffers there
    // and a pointer read earlier would be stale.
    if (!FillDrawBuffers(buffers, GetChannelMask(), nullptr, 0) || buffers.indexBuffer == nullptr)
    {
        return nullptr;
    }
    if (m_SkinBuffers[slot] == nullptr)
    {
        // Asked again: the upload above released the skin buffers but leaves the caches as built.
        const void* data = GetSkinData(bonesPerVertex);
        GfxDevice& device = GetGfxDevice();
        m_SkinBuffers[slot] = device.CreateVertexBuffer();
        // If creation fails the slot stays null, so null is returned and the next call tries
        // again.
        if (m_SkinBuffers[slot] != nullptr)
        {
            device.UpdateVertexBuffer(m_SkinBuffers[slot], 0, 0,
                                      size_t(kSkinStrides[slot]) * m_SharedMeshData->m_Skin.size(), data, 0);
        }
    }
    return m_SkinBuffers[slot];
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count)
{
    // Has to come before the reference below is taken, since unsharing may replace
    // m_SharedMeshData, and writing first would change data that other holders read.
    UnshareData();
    dynamic_array<Matrix4x4f>& bindPoses = m_SharedMeshData->m_BindPose;
    bindPoses.clear();
    if (poses != nullptr && count > 0)
    {
        bindPoses.assign(poses, poses + count);
    }
    // Needed even when the number of poses is unchanged, because GetBoneBounds compares sizes
    // only. m_HighestBoneIndex can stay: it depends on the weights, not on the poses.
    m_BoneBoundsCache.clear();
}
