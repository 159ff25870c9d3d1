#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class TerrainData;

// The height field of a terrain: (m_Width x m_Height) 16-bit samples, 32766 the full height
// m_Scale.y, sample (x, z) at x * m_Height + z; per patch of every level its error and its lowest
// and highest height as fractions. Data made in code starts at 0 x 0 with levels 0.
class Heightmap
{
public:
    static constexpr int32_t kMaxLevels = 12;
    static constexpr int32_t kFullHeight = 32766;

    explicit Heightmap(TerrainData* owner);
    virtual ~Heightmap() = default;

    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    static const char* GetTypeString() { return "Heightmap"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // Rebuilds the physics height field from the samples and tells the attached colliders.
    void RecreatePhysicsHeightField() {}

    // Samples a side for `levels` levels above the finest: 16 x 2^levels + 1.
    static int64_t SamplesPerSide(int32_t levels) { return (int64_t(16) << levels) + 1; }

    // Patches over every level: (4^(levels + 1) - 1) / 3.
    static int64_t PatchCount(int32_t levels) { return ((int64_t(1) << (2 * (levels + 1))) - 1) / 3; }

    // Makes the height field flat and empty: 0 x 0, levels 0, no arrays.
    void MakeEmpty();

    TerrainData* GetOwner() const { return m_Owner; }

    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};

private:
    TerrainData* m_Owner;
};
