#pragma once

#include <cstddef>
#include <cstdint>

// The occlusion kit's own records: loaded visibility data and a buffer of open and closed gates.
struct OcclusionData;
struct OcclusionPortalState;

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
};
