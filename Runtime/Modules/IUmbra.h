#pragma once

#include <cstddef>
#include <cstdint>

struct AABB;
struct IndexList;
struct LightSphereCullingJob;
struct SceneCullingParameters;

// The occlusion kit's own records: loaded visibility data and a buffer of open and closed gates;
// the result of one visibility query and the read-only view the culling jobs test boxes against.
struct OcclusionData;
struct OcclusionPortalState;
struct OcclusionQueryResult;
struct OcclusionVisibility;

// The scratch memory one query needs.
constexpr size_t kOcclusionQueryWorkspaceSize = 40 * 1024;

// The occlusion module's interface as the renderer scene and the scene settings use it. The data
// format belongs to the kit; the engine stores and hands over its bytes only. Static objects and
// gates carry user indices: objects index the scene settings' renderer array, gates follow them.
class IUmbra
{
public:
    virtual ~IUmbra() = default;

    // None for data the kit refuses, after the warning "Loading deprecated Occlusion Culling is not
    // supported. Please rebake the occlusion culling data.".
    virtual OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size) = 0;
    // Null is allowed.
    virtual void ReleaseOcclusionData(OcclusionData* data) = 0;
    // The loaded data's own bytes, as they are written back.
    virtual size_t GetOcclusionDataSize(const OcclusionData& data) const = 0;
    virtual const uint8_t* GetOcclusionDataBytes(const OcclusionData& data) const = 0;

    virtual int32_t GetObjectCount(const OcclusionData& data) const = 0;
    virtual int32_t GetObjectUserIndex(const OcclusionData& data, int32_t object) const = 0;

    virtual int32_t GetGateCount(const OcclusionData& data) const = 0;
    virtual int32_t GetGateUserIndex(const OcclusionData& data, int32_t gate) const = 0;
    // Every gate in the kit's initial state; none when the kit has no state for the data.
    virtual OcclusionPortalState* CreatePortalState(const OcclusionData& data) = 0;
    // Null is allowed.
    virtual void ReleasePortalState(OcclusionPortalState* state) = 0;
    // `gate` is below the gate count.
    virtual void SetPortalOpen(const OcclusionData& data, OcclusionPortalState& state, int32_t gate, bool open) = 0;

    // Camera culling. A kit without precomputed visibility keeps these answers: no results, every
    // query failed, so cameras cull by their planes alone.
    virtual OcclusionQueryResult* AllocateQueryResult(const OcclusionData&) { return nullptr; }

    // Null is allowed.
    virtual void ReleaseQueryResult(OcclusionQueryResult*) {}

    // kOcclusionQueryWorkspaceSize bytes, or none.
    virtual void* AllocateQueryWorkspace() { return nullptr; }

    // Null is allowed.
    virtual void ReleaseQueryWorkspace(void*) {}

    // Valid to read once the query into `result` has ended; null without a result.
    virtual const OcclusionVisibility* GetQueryVisibility(const OcclusionQueryResult*) const { return nullptr; }

    // Slice `slice` of `sliceCount` of one camera's query into `result`, which may be null; returns
    // 1 when the query failed and 0 when it succeeded.
    virtual uint8_t QueryVisibility(OcclusionQueryResult*, const SceneCullingParameters&, int32_t /*option*/,
                                    int32_t /*slice*/, int32_t /*sliceCount*/)
    {
        return 1;
    }

    // Merges the slices' results into the ascending static object indices that are visible.
    // `visibleStatic` has room for every static object.
    virtual void MergeVisibleStatic(OcclusionQueryResult* const* /*results*/, int32_t /*resultCount*/,
                                    IndexList& /*visibleStatic*/)
    {
    }

    // Keeps, in order, the indices of `list` whose boxes the view does not hide.
    virtual void CullDynamicObjects(const OcclusionVisibility*, const AABB* /*boxes*/, IndexList& /*list*/) {}

    // Shortens range `range` of a light-sphere culling job to the visible lights the occlusion data
    // does not hide, those casting shadows first, and updates the range's visible count. Without
    // occlusion data every light stays.
    virtual void CullSpheres(LightSphereCullingJob& /*job*/, int32_t /*range*/) {}
};
