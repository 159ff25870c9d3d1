#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/TerrainTransfer.h"

#include <cstdint>
#include <vector>

class TerrainData;

// One texture layer; its index is its place in the list.
struct SplatPrototype
{
    TerrainTexturePPtr texture;
    TerrainTexturePPtr normalMap;
    Vector2f tileSize{15.0f, 15.0f};
    Vector2f tileOffset{0.0f, 0.0f};
    Vector4f specularMetallic{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }

    static constexpr size_t kMinimumSerializedSize = 60;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize", kMathRecordMetaFlag);
        transfer.Transfer(tileOffset, "tileOffset", kMathRecordMetaFlag);
        transfer.Transfer(specularMetallic, "specularMetallic", kMathRecordMetaFlag);
        transfer.Transfer(smoothness, "smoothness");
    }
};

// The texture layers of a terrain and their alpha maps, four layers a map (one a colour channel).
class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner);
    ~SplatDatabase() = default;

    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // The steps the terrain data runs after a read, after a load and before it is deleted.
    void AwakeFromLoadThreaded() {}

    void AwakeFromLoad() {}

    void DestroyBasemaps() {}

    TerrainData* GetOwner() const { return m_Owner; }

    std::vector<SplatPrototype> m_Splats;
    std::vector<TerrainTexturePPtr> m_AlphaTextures;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    int32_t m_ColorSpace = -1; // never built
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
    bool m_BaseMapDirty = true;

private:
    TerrainData* m_Owner;
};
