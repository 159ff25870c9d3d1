#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindParams.h"

#include <cstdint>

// The named asset that stores one tree wind parameter block, under "m_Wind". Trees whose assets
// hold byte-equal blocks share one wind simulation, keyed by the block's CRC-32.
class SpeedTreeWindAsset final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 228;

    explicit SpeedTreeWindAsset(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    static void InitializeClass() {}

    static void CleanupClass() {}

    const SpeedTreeWindParams& GetParams() const { return m_Wind; }

    // The CRC-32 of the block, recomputed first when a read has changed it.
    uint32_t GetParamsHash();
    // The standard CRC-32 of the block's little-endian stored bytes.
    static uint32_t ComputeParamsHash(const SpeedTreeWindParams& params);

    bool IsParamsHashStale() const { return m_HashStale; }

protected:
    ~SpeedTreeWindAsset() override = default;

private:
    SpeedTreeWindParams m_Wind;
    uint32_t m_ParamsHash = 0;
    bool m_HashStale = true;
};
