#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

struct AABB;
struct IndexList;
struct LightSphereCullingJob;
struct SceneCullingParameters;
struct Vector3f;

// The occlusion kit's records as the engine sees them, opaque: loaded data (the handle points at
// the data's stored bytes), one query's visibility and the occlusion buffer inside it.
struct OcclusionData;
struct OcclusionVisibility;
struct OcclusionBuffer;

// The scratch memory a shadow-caster query keeps its result in.
constexpr size_t kOcclusionQueryWorkspaceSize = 40960;

// Portal states are one bit a portal in 32-bit words, set = open.
constexpr size_t PortalStateWordCount(int32_t portalCount)
{
    return portalCount > 0 ? (size_t(portalCount) + 31) / 32 : 0;
}

// What the camera's combining job merges the query jobs' visibilities into: the static object index
// storage the main visibility lists into, its count and capacity.
struct CullingOcclusionRecord
{
    int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    OcclusionVisibility* visibility = nullptr;
};

// The occlusion module's interface. The data format and the queries belong to the kit; the engine
// stores its bytes and asks. Baked objects carry user ids that index the scene settings' renderer
// array; portals' user ids follow them.
class IUmbra
{
public:
    IUmbra() = default;
    IUmbra(const IUmbra&) = delete;
    IUmbra& operator=(const IUmbra&) = delete;
    virtual ~IUmbra() = default;

    // Null for no bytes, silently; null after the warning "Loading deprecated Occlusion Culling is
    // not supported. Please rebake the occlusion culling data." for bytes the kit refuses.
    virtual OcclusionData* LoadData(const uint8_t* bytes, size_t size) = 0;
    // Null does nothing.
    virtual void ReleaseData(OcclusionData* data) = 0;
    // How many bytes from the handle on are the data as stored.
    virtual int32_t GetDataSize(const OcclusionData* data) const = 0;
    virtual int32_t GetObjectCount(const OcclusionData* data) const = 0;
    virtual uint32_t GetObjectUserID(const OcclusionData* data, int32_t object) const = 0;

    // kOcclusionQueryWorkspaceSize bytes under "TempAlloc".
    virtual void* CreateQueryWorkspace() = 0;
    virtual void ReleaseQueryWorkspace(void* workspace) = 0;

    virtual const OcclusionBuffer* GetOcclusionBuffer(const OcclusionVisibility* visibility) const = 0;
    // Lists visible objects into `objectStorage` (room for every object), or into storage of its
    // own under "TempJobAlloc" when null; everything else under `label`.
    virtual OcclusionVisibility* CreateVisibility(const OcclusionData* data, int32_t* objectStorage,
                                                  MemLabelIdentifier label) = 0;
    // Flag bit 0 frees the object storage too: pass it only for storage CreateVisibility allocated.
    virtual void ReleaseVisibility(OcclusionVisibility* visibility, uint32_t flags, MemLabelIdentifier label) = 0;

    // Reports "Invalid portal index" for an index past the data's portals.
    virtual void SetPortalState(const OcclusionData* data, uint32_t* portalStates, int32_t portal, bool open) = 0;
    // For the scene settings' data: every portal open, then each loaded portal component given its
    // index and its state. Null without portals; freed by the caller under "Culling".
    virtual uint32_t* CreatePortalStates() = 0;

    // Shortens range `range` of a light-sphere culling job to the lights the occlusion buffer does
    // not hide, those casting shadows first, and updates the range's visible count. Does nothing
    // while the job's camera culls without occlusion.
    virtual void CullSpheres(LightSphereCullingJob& job, int32_t range) = 0;
    // With the workspace QueryShadowCasters filled: writes into `out` the indices in [start, start +
    // count) of list `listIndex` whose entries may cast a shadow into the view, and answers how many.
    virtual int32_t CullShadowCasters(const void* workspace, int32_t listIndex, const AABB* boxes, int32_t start,
                                      int32_t count, int32_t* out) = 0;
    // The first visibility takes the union of all, in first-seen order; the record's count follows.
    virtual void CombineVisibility(CullingOcclusionRecord& record, const OcclusionData* data,
                                   OcclusionVisibility* const* visibilities, int32_t count) = 0;
    // Job `job` of `jobCount` of the camera's query. True when the kit cannot answer for this view:
    // the caller then culls without occlusion for the frame.
    virtual bool QueryVisibility(OcclusionVisibility* visibility, const SceneCullingParameters& parameters,
                                 int32_t flags, int32_t job, int32_t jobCount) = 0;
    // The directional light's caster query; `receiverCorners` holds (minimum, maximum) corner pairs.
    virtual int32_t QueryShadowCasters(void* workspace, const OcclusionVisibility* visibility,
                                       const SceneCullingParameters& parameters, const Vector3f& lightDirection,
                                       const float* receiverCorners, int32_t receiverCount) = 0;
    // Keeps, in order, the indices of `list` whose boxes pass the buffer.
    virtual void CullBoxes(const AABB* boxes, const OcclusionBuffer* buffer, IndexList& list) = 0;
};
