#pragma once

// A GI system whose outputs the kit writes straight into its rectangle of the shared atlas
// textures. The atlas records are the runtime manager's, counted by the systems that write into
// them; a system asks for its memory from the kit's worker threads, so it only finds what the
// main thread prepared before the update, and the count changes atomically.
#include "Platform/GIKit/RadObjects.h"
#include "Platform/GIKit/UpdateManager.h"

#include <atomic>
#include <cstdint>

class EnlightenRuntimeManager;

// One atlas in use: its textures (irradiance, directional irradiance, the normals' directionality),
// which of them changed since their last upload, how many system outputs write into it, and where
// the textures' pixels are now (refreshed on the main thread before every update).
struct AtlasTextureRecord
{
    static constexpr int32_t kSlotCount = 3;

    int32_t textures[kSlotCount] = {};
    std::atomic<uint8_t> changed[kSlotCount] = {};
    std::atomic<int32_t> referenceCount{0};
    uint8_t* pixels[kSlotCount] = {};
    int32_t rowBytes = 0;
};

class AtlasedSystem final : public VorlaGI::CpuSystem
{
public:
    explicit AtlasedSystem(EnlightenRuntimeManager* owner)
        : m_Owner(owner)
    {
    }

    // Lowers the record's count once for every output that got memory.
    ~AtlasedSystem() override;

    void* RequestOutputMemory(uint32_t rowBytes, int32_t index) override;
    // Where the output's rectangle is in the atlas texture now; null before it was granted or
    // while the texture is gone.
    void* GetOutputMemory(int32_t index) const override;
    int32_t GetOutputPitch(int32_t index) const override;
    void SetUpdated(int32_t index, uint8_t updated) override;
    // Marks the atlas texture of every updated output for upload.
    void CommitUpdatedOutputs() override;

    const AtlasTextureRecord* GetAtlasRecord() const { return m_Record; }

private:
    EnlightenRuntimeManager* m_Owner;
    uint8_t m_Updated[kOutputCount] = {};
    AtlasTextureRecord* m_Record = nullptr;
    // Byte offset of the rectangle in the slot's pixels, per output; -1 until granted.
    int64_t m_Offset[kOutputCount] = {-1, -1, -1, -1, -1};
    int32_t m_Pitch[kOutputCount] = {};
};

// The kit's update manager whose systems are AtlasedSystems; the update is the kit's own. Made in
// kit memory; the kit's Release frees it.
class HLRTManager final : public VorlaGI::UpdateManager
{
public:
    HLRTManager(const VorlaGI::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner)
        : UpdateManager(properties)
        , m_Owner(owner)
    {
    }

    // Null without an allocator or when the kit refuses the properties.
    static HLRTManager* Create(const VorlaGI::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner);

protected:
    VorlaGI::CpuSystem* CreateSystemObject() override;

private:
    EnlightenRuntimeManager* m_Owner;
};

// The atlas slot an output writes into: outputs 0 and 1 their own, any other the irradiance.
inline int32_t AtlasSlotOfOutput(int32_t index)
{
    return index == 1 ? 1 : 0;
}
