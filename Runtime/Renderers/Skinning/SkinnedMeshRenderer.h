#pragma once

#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererListLink.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshDeformation.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class GPUSkinPoseBuffer;
class Mesh;
class SkinnedMeshRenderer;
class VertexBuffer;
struct VertexWriteRequest;

// The link of a renderer in the global list of renderers to deform.
using SkinnedMeshListNode = RendererListLink<SkinnedMeshRenderer>;

// Flags of a skinning preparation.
enum SkinPrepareFlags : uint32_t
{
    kSkinKeepVertexBuffer = 1,  // don't touch the renderer's vertex buffer
    kSkinToProcessorOutput = 2, // write into the renderer's processor output
    kSkinAllowGPU = 8,          // the graphics processor may skin
};

// Draws a mesh deformed every frame by bone transforms (its own list, or an animator's skeleton
// above it) and blend-shape weights, from a vertex buffer of its own. A cloth may take over its
// vertices. Main thread only, apart from the deformation jobs.
class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 137;
    static constexpr int32_t kAnimatorClassID = 95;
    // The event an animator raises when it clears its bindings.
    static constexpr int32_t kAnimatorClearedBindingsEvent = 3;

    explicit SkinnedMeshRenderer(MemLabelIdentifier label);

    // Class hooks: the messages and the blend-shape binding; the binding's release.
    static void InitializeClass();
    static void CleanupClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void HandleDeactivation(int32_t operation) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;
    uint32_t GetMeshID() const override;

    // The mesh m_Mesh resolves to, or null.
    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh);

    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }

    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    void UpdateCachedMesh();
    // The message a deleted mesh sends: the mesh and its blend shapes are forgotten.
    void ForgetCachedMesh();

    float GetBlendShapeWeight(int32_t index) const;
    // An index outside 0 .. blend-shape count - 1 reports and changes nothing.
    void SetBlendShapeWeight(int32_t index, float value);

    int32_t GetBlendShapeCount() const { return m_BlendShapeCount; }

    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // m_RootBone when it resolves, else the renderer's own transform.
    Transform* GetRootTransform() const;

    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }

    PPtr<Transform> GetRootBone() const { return m_RootBone; }

    void SetBones(const dynamic_array<PPtr<Transform>>& bones) { m_Bones = bones; }

    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }

    int32_t GetQuality() const { return m_Quality; }

    void SetQuality(int32_t quality) { m_Quality = quality; }

    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }

    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }

    const AABB& GetStoredAABB() const { return m_AABB; }

    void SetStoredAABB(const AABB& box) { m_AABB = box; }

    bool IsStoredAABBDirty() const { return m_DirtyAABB; }

    void SetStoredAABBDirty(bool dirty) { m_DirtyAABB = dirty; }

    bool IsInSkinnedList() const { return m_ListNode.IsLinked(); }

    bool IsSkinDirty() const { return m_SkinDirty; }

    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }

    const dynamic_array<uint8_t>& GetProcessorOutput() const { return m_ProcessorOutput; }

    // The cloth driving the renderer (set by the cloth), null for none.
    void SetCloth(void* cloth) { m_Cloth = cloth; }

    void* GetCloth() const { return m_Cloth; }

    // The animator binding
    Object* GetBoundAnimator() const { return m_Animator; }

    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }

    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }

    // Bones per vertex: m_Quality, or the quality level's value when it is 0.
    int32_t GetBonesPerVertex() const;

    // The per-frame deformation of every renderer in the global list: with `graphicsPass` the
    // renderers no cloth drives, into their vertex buffers; without, the cloth-driven ones, whose
    // vertices go to their cloths and which are appended to `clothRenderers`.
    static void UpdateAllSkinnedMeshes(bool graphicsPass, std::vector<SkinnedMeshRenderer*>* clothRenderers);
    // After the cloth step: the cloth-driven renderers' vertices into their vertex buffers.
    static void UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& renderers);
    // The skinned vertices of a finished job to the renderer's cloth.
    void SendSkinnedVerticesToCloth(const SkinningJob& job, bool firstTime);

    // The renderers in the global list, head first.
    static std::vector<SkinnedMeshRenderer*> GetSkinnedList();

    // The bones per vertex of the quality level in effect (1, 2 or 4); the quality settings set it.
    static void SetQualityBonesPerVertex(int32_t bones);
    static int32_t GetQualityBonesPerVertex();

protected:
    ~SkinnedMeshRenderer() override;

private:
    friend SkinningJob* PrepareSkin(SkinnedMeshRenderer&, uint32_t, JobBatchDispatcher*);
    friend SkinningJob* PrepareSkinForDraw(SkinnedMeshRenderer&, uint32_t, JobBatchDispatcher*);
    friend void DispatchSkin(SkinnedMeshRenderer&, SkinningJob*, bool, GfxDevice&, VertexWriteRequest*, int32_t&);
    friend void BindToAnimator(SkinnedMeshRenderer&);
    friend void UnbindFromAnimator(SkinnedMeshRenderer&);
    friend bool GetBoneWorldMatrices(SkinnedMeshRenderer&, Matrix4x4f*, int32_t);

    void UpdateVisibleList(bool active);
    void LinkToList();
    void UnlinkFromList();
    int32_t GetActiveBlendShapeCount() const;
    bool IsActiveForList() const;

    // Serialized
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    dynamic_array<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    // Runtime
    ObjectUserListNode m_MeshUserNode;
    Mesh* m_CachedMesh = nullptr;
    int32_t m_BlendShapeCount = 0;
    bool m_Visible = false;
    bool m_SkinDirty = false;
    SkinnedMeshListNode m_ListNode;
    VertexBuffer* m_VertexBuffer = nullptr;
    uint32_t m_VertexBufferBytes = 0;
    int32_t m_VertexBufferMode = 0;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    dynamic_array<uint8_t> m_ProcessorOutput;
    Object* m_Animator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    JobBatchHandle m_SkinMatrixFence;
    uint32_t m_ChannelMask = 0;
    uint32_t m_PendingUpload = 0;
    void* m_Cloth = nullptr;
};

// The skinning jobs of the renderers. A preparation yields a job or none (a failure frees it).
SkinningJob* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags, JobBatchDispatcher* poseBatch);
// The same, with the mesh's skin buffer for jobs the graphics processor skins.
SkinningJob* PrepareSkinForDraw(SkinnedMeshRenderer& renderer, uint32_t flags, JobBatchDispatcher* poseBatch);
// Starts one prepared job: on the graphics processor at once (the job is freed), or as a processor
// entry appended to `entries` (grows `count`) for the device's asynchronous vertex writes.
void DispatchSkin(SkinnedMeshRenderer& renderer, SkinningJob* job, bool last, GfxDevice& device,
                  VertexWriteRequest* entries, int32_t& count);
void BindToAnimator(SkinnedMeshRenderer& renderer);
void UnbindFromAnimator(SkinnedMeshRenderer& renderer);
// One local-to-world matrix per bone (identity for a bone that does not resolve), or the animator's
// bone matrices; false when none could be had.
bool GetBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* matrices, int32_t count);
