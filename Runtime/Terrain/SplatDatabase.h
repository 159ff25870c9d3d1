#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/TerrainTransfer.h"

#include <cstdint>
#include <vector>

class TerrainData;
class Texture2D;
class SplatDatabase;

// The base-map and alphamap work needs the texture classes, which the terrain data's own library
// does not link: the library that has them installs these steps at start-up. Without it the steps
// do nothing.
struct SplatDatabaseSteps
{
    void (*awakeFromLoadThreaded)(SplatDatabase& database) = nullptr;
    void (*awakeFromLoad)(SplatDatabase& database) = nullptr;
    void (*destroyBasemaps)(SplatDatabase& database) = nullptr;
};

void SetSplatDatabaseSteps(const SplatDatabaseSteps* steps);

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

    // The largest side of an alphamap or base map, and the largest combined-weight array in bytes.
    static constexpr int32_t kMaxResolution = 4096;
    static constexpr int64_t kMaxCombinedWeightBytes = int64_t(1) << 28;

    // The steps the terrain data runs after a read, after a load and before it is deleted.
    void AwakeFromLoadThreaded();
    void AwakeFromLoad();
    void DestroyBasemaps();

    // Why the stored resolutions cannot be used (none when they can): each side must lie in 1 to
    // kMaxResolution and the combined weights must fit kMaxCombinedWeightBytes.
    const char* DescribeResolutionFault() const;

    // A changed value marks the base maps dirty.
    void SetMaterialRequiresMetallic(bool required);
    void SetMaterialRequiresSmoothness(bool required);

    bool IsBasemapDirty() const { return m_BaseMapDirty; }

    TerrainData* GetOwner() const { return m_Owner; }

    // The rest needs the texture classes (library VorlaTerrainSplats).

    // Validates the alphamaps and fills `weights` with splat count x resolution² bytes, the weights
    // of one texel side by side. False, with the output empty, when the resolutions are refused.
    bool GetAlphamaps(std::vector<uint8_t>& weights, bool mainThread);
    // Builds both base maps; on a loading thread only when every texture is loaded, and without
    // registering them. False when nothing was built.
    bool RecalculateBasemap(bool loadingThread);
    void RecalculateBasemapIfDirty();
    // The colour base map once registered, else null; rebuilt first when the active colour space
    // differs from the one it was built for.
    Texture2D* GetBasemap();
    Texture2D* GetMetallicBasemap() const;
    Texture2D* GetAlphaTexture(int32_t index) const;
    // Makes the alphamaps a started group of four splats lacks; main thread.
    void CreateMissingAlphamaps();
    // Gives both base maps run-time ids and uploads them; main thread.
    void UploadBasemaps();

    // The colour base map whether or not it is registered yet.
    Texture2D* GetBasemapObject() const { return m_BaseMap; }

    void DeleteBasemapObjects();

    // How many times the base maps were built, for tests of the loading steps.
    int32_t GetBasemapGenerationCount() const { return m_BasemapGenerations; }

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
    // Owned; without an instance id while only the loading thread has built them.
    Texture2D* m_BaseMap = nullptr;
    Texture2D* m_MetallicBaseMap = nullptr;
    int32_t m_BasemapGenerations = 0;
};
