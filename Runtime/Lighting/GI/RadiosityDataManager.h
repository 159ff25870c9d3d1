#pragma once

// What was read from the GI data files of the current scene, keyed by the Hash128 that names the
// files: per system its kit objects, normal texture, chart map and the albedo and emission
// buffers the engine fills; per light-probe set and per cube map its core. Everything in the store
// is owned by it. Main thread only.
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Lighting/GI/HashedSortedArray.h"

#include <cstdint>
#include <map>

struct GIImage;
struct RadiosityNormalTexture;

namespace VorlaGI
{
struct InputWorkspace;
struct RadSystemCore;
struct RadProbeSetCore;
struct RadCubeMapCore;
struct TextureAlbedoWorkspaceMaterialData;
struct VisibilityData;
} // namespace VorlaGI

// One system's data; every field null until it is loaded or made.
struct RadiosityData
{
    VorlaGI::InputWorkspace* inputWorkspace = nullptr;
    VorlaGI::VisibilityData* visibilityData = nullptr;
    VorlaGI::RadSystemCore* radiosityCore = nullptr;
    VorlaGI::TextureAlbedoWorkspaceMaterialData* albedoMaterialData = nullptr;
    RadiosityNormalTexture* normalTexture = nullptr;
    GIImage* chartMap = nullptr;
    // RGBA8 texels of the kit's albedo texture size, 16-byte aligned kit blocks.
    uint32_t* albedoBuffer = nullptr;
    uint32_t* emissionBuffer = nullptr;
};

class RadiosityDataManager
{
public:
    RadiosityDataManager() = default;
    ~RadiosityDataManager();
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

    // Each reads one file of the hash from the scene's GI base folder into the system's record,
    // made when missing. A failed read changes nothing.
    bool LoadInputWorkspace(const char* baseFolder, const Hash128& hash);
    bool LoadVisibilityData(const char* baseFolder, const Hash128& hash);
    bool LoadAlbedoMaterialData(const char* baseFolder, const Hash128& hash);
    // The core, then the normal texture and the chart map. When either of those two fails the
    // whole record goes, with everything loaded for it so far. Only a system with all three
    // counts among the loaded systems.
    bool LoadSystemCore(const char* baseFolder, const Hash128& hash);
    // The probe set's core; its hash joins the new probe sets until the next commit.
    bool LoadProbeSet(const char* baseFolder, const Hash128& hash);
    // Moves the new probe sets to the loaded ones.
    void CommitProbeSets();
    // Takes over a cube map's core (made by the runtime manager); one already there is released.
    void SetCubeMapCore(const Hash128& hash, VorlaGI::RadCubeMapCore* core);

    RadiosityData* FindSystem(const Hash128& hash);
    VorlaGI::RadProbeSetCore** FindProbeSetCore(const Hash128& hash);
    VorlaGI::RadCubeMapCore** FindCubeMapCore(const Hash128& hash);

    // Nothing happens for an absent hash.
    void RemoveSystem(const Hash128& hash);
    void RemoveCubeMap(const Hash128& hash);

    // The record's buffer, both buffers being made (zeroed) when the albedo buffer is absent. Null
    // without a core or when an allocation fails.
    uint32_t* GetAlbedoBuffer(RadiosityData& record);
    uint32_t* GetEmissionBuffer(RadiosityData& record);
    // The kit's albedo texture size of the record's core; false without one.
    static bool GetAlbedoSize(const RadiosityData& record, int32_t* width, int32_t* height);
    void ReleaseAlbedoAndEmissionBuffers();

    void ClearSystems();
    void ClearProbeSets();
    void ClearCubeMaps();
    void ClearAll();

    HashedSortedArray<Hash128>& GetLoadedSystems() { return m_LoadedSystems; }

    HashedSortedArray<Hash128>& GetLoadedProbeSets() { return m_LoadedProbeSets; }

    HashedSortedArray<Hash128>& GetNewProbeSets() { return m_NewProbeSets; }

    HashedSortedArray<Hash128>& GetLoadedCubeMaps() { return m_LoadedCubeMaps; }

    const std::map<Hash128, RadiosityData>& GetSystems() const { return m_Systems; }

    const std::map<Hash128, VorlaGI::RadProbeSetCore*>& GetProbeSets() const { return m_ProbeSets; }

    const std::map<Hash128, VorlaGI::RadCubeMapCore*>& GetCubeMaps() const { return m_CubeMaps; }

private:
    static void ReleaseRecord(RadiosityData& record);
    static bool AllocateBuffers(RadiosityData& record);

    HashedSortedArray<Hash128> m_LoadedSystems;
    std::map<Hash128, RadiosityData> m_Systems;
    HashedSortedArray<Hash128> m_LoadedProbeSets;
    HashedSortedArray<Hash128> m_NewProbeSets;
    std::map<Hash128, VorlaGI::RadProbeSetCore*> m_ProbeSets;
    HashedSortedArray<Hash128> m_LoadedCubeMaps;
    std::map<Hash128, VorlaGI::RadCubeMapCore*> m_CubeMaps;
};
