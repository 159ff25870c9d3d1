#pragma once

#include "Runtime/Modules/IUmbra.h"

struct EngineLifecycleHooks;

// The occlusion module: the engine's interface over our occlusion kit. It holds nothing of its own;
// loaded data, visibilities, workspaces and portal states belong to their callers.
class UmbraModule final : public IUmbra
{
public:
    // Hooks: an empty one for the post-initialisation list, Create at initialisation, Destroy at
    // shutdown.
    static void RegisterHooks(EngineLifecycleHooks& hooks);
    static void Create();
    static void Destroy();
    static void RegisterClasses();

    OcclusionData* LoadData(const uint8_t* bytes, size_t size) override;
    void ReleaseData(OcclusionData* data) override;
    int32_t GetDataSize(const OcclusionData* data) const override;
    int32_t GetObjectCount(const OcclusionData* data) const override;
    uint32_t GetObjectUserID(const OcclusionData* data, int32_t object) const override;
    void* CreateQueryWorkspace() override;
    void ReleaseQueryWorkspace(void* workspace) override;
    const OcclusionBuffer* GetOcclusionBuffer(const OcclusionVisibility* visibility) const override;
    OcclusionVisibility* CreateVisibility(const OcclusionData* data, int32_t* objectStorage,
                                          MemLabelIdentifier label) override;
    void ReleaseVisibility(OcclusionVisibility* visibility, uint32_t flags, MemLabelIdentifier label) override;
    void SetPortalState(const OcclusionData* data, uint32_t* portalStates, int32_t portal, bool open) override;
    uint32_t* CreatePortalStates() override;
    void CullSpheres(LightSphereCullingJob& job, int32_t range) override;
    int32_t CullShadowCasters(const void* workspace, int32_t listIndex, const AABB* boxes, int32_t start, int32_t count,
                              int32_t* out) override;
    void CombineVisibility(CullingOcclusionRecord& record, const OcclusionData* data,
                           OcclusionVisibility* const* visibilities, int32_t count) override;
    bool QueryVisibility(OcclusionVisibility* visibility, const SceneCullingParameters& parameters, int32_t flags,
                         int32_t job, int32_t jobCount) override;
    int32_t QueryShadowCasters(void* workspace, const OcclusionVisibility* visibility,
                               const SceneCullingParameters& parameters, const Vector3f& lightDirection,
                               const float* receiverCorners, int32_t receiverCount) override;
    void CullBoxes(const AABB* boxes, const OcclusionBuffer* buffer, IndexList& list) override;

    // The kit's portal count of loaded data.
    static int32_t GetPortalCount(const OcclusionData* data);
};
