#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class LODGroup;

// The most levels one group's entry holds; a group with more is cut to these.
constexpr int32_t kMaximumLODLevels = 8;

// One registered enabled group as the selection reads it: nothing here points back into the group
// except the owner, which only removal uses.
struct LODDataEntry
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr;
    int32_t lodCount;
    // Per level: world size / screen-relative height.
    float distances[kMaximumLODLevels];
    // Per level: -1 for a percentage fade, the cross-fade band in distance units, or 0.
    float fadeWidths[kMaximumLODLevels];
    // The world size when the entry was filled: the start of LOD 0's percentage fade.
    float worldSize;
    LODGroup* owner;
};

// What a camera's culling tells the selection.
struct LODParameters
{
    bool isOrthographic = false;
    Vector3f cameraPosition;
    float fieldOfView = 60.0f; // degrees
    float orthoSize = 5.0f;
};

// The compact table of level-of-detail groups and the per-camera selection over it. Entry 0 is
// reserved: it belongs to no group and is never evaluated. Main thread only.
class LODGroupManager
{
public:
    explicit LODGroupManager(MemLabelIdentifier label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Appends an entry filled from the group and answers its index.
    int32_t AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last entry moves into `index` (its owner is told the new index); index >= 1.
    void RemoveLODGroup(int32_t index);
    void UpdateLODGroupParameters(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupPosition(int32_t index, const Vector3f& worldReferencePoint);

    // One mask byte and one fade per entry; both arrays hold GetEntryCount() elements. The mask
    // of entry 0 is left as the caller set it.
    void CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades) const;

    void Reserve(size_t count);
    // Back to the reserved entry alone.
    void Clear();

    size_t GetEntryCount() const { return m_Entries.size(); }

    const LODDataEntry& GetEntry(int32_t index) const { return m_Entries[size_t(index)]; }

    float GetLODBias() const { return m_LODBias; }

    void SetLODBias(float bias) { m_LODBias = bias; }

    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }

    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }

    // The slot of this manager's results in the per-camera records.
    int32_t GetManagerID() const { return m_ManagerID; }

    // The selection of one entry for a camera whose scaled distance factor is `scale`.
    static void SelectLODPerspective(const LODDataEntry& entry, const Vector3f& cameraPosition, float scale,
                                     int32_t firstLevel, uint8_t& mask, float& fade);
    static void SelectLODOrthographic(const LODDataEntry& entry, float scale, int32_t firstLevel, uint8_t& mask,
                                      float& fade);

private:
    dynamic_array<LODDataEntry> m_Entries;
    int32_t m_ManagerID;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

// The signed fade a renderer of group `groupIndex` with level mask `rendererMask` is drawn with:
// positive for a cross-fade, negative for a percentage fade, 0 for none; never 0.5 and at most
// 0.999 in size.
float CalculateLODFade(int32_t groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);

// The global manager: null before its start-up callback and after its shutdown callback.
LODGroupManager* GetLODGroupManager();
// The slots of the manager-id allocator, reserved slot included.
int32_t GetLODGroupManagerIdCount();
void CreateLODGroupManager();
void DestroyLODGroupManager();
