#pragma once

// The engine's real-time GI runtime: a client of the GI scene manager and the engine's IEnlighten.
// It owns the kit's update manager and the store of the scene's GI data, and keeps the kit's
// systems, probe sets and cube maps equal to what the scene wants: each frame it compares the
// content hash of what it added with that of what is wanted, and only on a difference walks both
// sorted arrays and sends the kit the additions and removals. Main thread only.
#include "Platform/GIKit/GIGuid.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/GISceneManager.h"
#include "Runtime/Lighting/GI/HashedSortedArray.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Lighting/GI/VorlaGPUTexture.h"
#include "Runtime/Modules/IEnlighten.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class LightProbes;
class Texture2D;

namespace VorlaGI
{
class CpuSystem;
class CubeMap;
class IGpuTextureAllocator;
class ProbeSet;
class UpdateManager;
} // namespace VorlaGI

// What the manager added to the kit: the data hash (the key) and the kit object's Guid.
struct AddedSystemRecord
{
    Hash128 hash;
    VorlaGI::Guid guid;
};

using AddedProbeSetRecord = AddedSystemRecord;

struct AddedCubeMapRecord
{
    Hash128 hash;
    VorlaGI::Guid guid;
    int32_t owner = 0;
};

struct WantedCubeMapRecord
{
    Hash128 hash;
    int32_t owner = 0;
};

// Where a cube map's output went: its texture and the placement it was made with.
struct CubeMapPlacement
{
    int32_t textureInstanceID = 0;
    Matrix4x4f placement;
};

using SystemDiff = DiffResult<AddedSystemRecord, Hash128>;
using ProbeSetDiff = DiffResult<AddedProbeSetRecord, Hash128>;
using CubeMapDiff = DiffResult<AddedCubeMapRecord, WantedCubeMapRecord>;

class EnlightenRuntimeManager : public GISceneManagerClient, public IEnlighten
{
public:
    // The environment resolution every core must have been precomputed with.
    static constexpr int32_t kEnvironmentResolution = 8;

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    int32_t GetUpdateOrder() const override { return 3; }

    // Nothing with real-time lightmaps off; else every step (and bit 4 while not playing).
    uint32_t GetUpdateMask() const override;

    // Both render the albedo and emission of every system in the kit again.
    void OnGlobalNotification() override;
    void OnExitPlayMode() override;

    bool HasRealtimeRuntime() const override { return true; }

    void OnRuntimeEvent(int32_t) override {}

    bool NeedsBakedInput() const override { return false; }

    // Every light with baked lightmaps off; else the real-time ones while real-time lightmaps are
    // on; else none.
    int32_t GetLightBakeMask() const override;

    int32_t GetClientKind() const override { return 1; }

    // The scene's inputs, as the GI scene manager hands over their changes. Lights that left the
    // set are removed from the kit; added ones are converted and sent (one that cannot be converted
    // stays in the set and sends nothing); either keeps every kit object updating.
    void UpdateLights(const GILightChanges& changes) override;
    // The base's hash while real-time environment lighting applies (environment mode 0 with
    // real-time lightmaps, or baked lightmaps off); else zero, which drops the environment.
    Hash128 GetEnvironmentHash() const override;
    // Captures the ambient into the environment buffer (made on first use) and sends it, or removes
    // the environment for the zero hash or a failed capture.
    void UpdateEnvironment(const Hash128& hash) override;

    // Frees every system's albedo and emission buffers; the next render or upload makes them again
    // (the kit keeps its own copy of what it was given).
    void ReleaseInputBuffers() override;

    // The renderer's emission colour written into its system's emission buffer for its instance,
    // and the system queued for upload.
    bool UpdateRendererEmission(Renderer& renderer, const ColorRGBAf& color) override;
    // Queues the renderer's system for a render in the next UpdateGI (once however often asked).
    bool MarkRendererSystemDirty(int32_t rendererInstanceID) override;

    // Renders the system's renderers into its albedo (and, with `withEmission`, its emission with
    // the baked-emissive ones too when `bakedEmission`) buffers through the meta pass; the buffers
    // keep what they held when the render fails.
    bool RefreshSystemAlbedo(const VorlaGI::Guid& system, bool withEmission, bool bakedEmission);
    // Writes one instance's emission colour (gamma, converted here) into the record's emission
    // buffer through the kit's material update; the kit's answer.
    static bool SetRendererEmission(const Hash128& instanceHash, RadiosityData* record, const ColorRGBAf& color);

    const std::set<VorlaGI::Guid>& GetPendingRenders() const { return m_PendingRenders; }

    const std::set<VorlaGI::Guid>& GetPendingUploads() const { return m_PendingUploads; }

    // The environment cube as last captured (null before the first capture), and its size in bytes.
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }

    size_t GetEnvironmentBufferSize() const { return m_EnvironmentBufferSize; }

    // Scene events: the reset drops every kit object, the scene's data and the atlas records; a
    // load reads the scene's GI data (folder "GI/<scene name>" beside the scene) unless it is the
    // data already loaded; the update brings the kit in step with the scene and solves a bounce.
    void ResetGI() override;
    void LoadSceneData(const char* scenePath) override;
    void UpdateGI() override;

    // The update manager, made on demand with CalculateWorkerThreadCount workers; null when the
    // kit cannot make one (no allocator installed).
    VorlaGI::UpdateManager* GetUpdateManager();
    // Releases the update manager there is and makes it again, dropping every kit object; false
    // when it cannot be made or refuses the worker properties.
    bool CreateUpdateManager();
    // Sends the GI settings' bounce scale, indirect output scale and temporal coherence threshold
    // when they changed (always when forced); false when the kit refuses them.
    bool SetWorkerProperties(bool force);

    const VorlaGI::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }

    // "<scene folder>/GI/<scene name without extension>".
    static EngineString GetSceneDataFolder(const char* scenePath);
    // The lightmap settings' processor share (25 % without settings) of `processors`, truncated,
    // at least 1 and at most `processors`.
    static int32_t CalculateWorkerThreadCount(int32_t processors);

    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }

    // The texture allocator the next update manager is made with; null restores the engine's own.
    // Not owned.
    void SetTextureAllocator(VorlaGI::IGpuTextureAllocator* allocator)
    {
        m_TextureAllocator = allocator != nullptr ? allocator : &m_GPUTextureAllocator;
    }

    // Each leaves the number of changes found in `changes` (0 for equal content hashes).
    void RepairSystemState(HashedSortedArray<Hash128>& wanted, int32_t& changes);
    // No change at all while a wanted probe set is missing from the probe asset's lookup.
    void RepairProbeSetState(HashedSortedArray<Hash128>& wanted, int32_t& changes, const LightProbes* probes);
    // The store's cube maps, each with the owner recorded for it (0 for none yet).
    void UpdateCubeMaps();
    void RepairCubeMapState(HashedSortedArray<WantedCubeMapRecord>& wanted, int32_t& changes);
    // The store's loaded systems while real-time lightmaps are on, else none.
    void UpdateSystems();
    void UpdateProbeSets(const LightProbes* probes);

    // Removals first, then additions; false when an addition failed (each failure is reported).
    bool ApplySystemChanges(SystemDiff& diff);
    bool ApplyProbeSetChanges(ProbeSetDiff& diff, const LightProbes* probes);
    bool AddProbeSet(const Hash128& hash, const VorlaGI::RadProbeSetCore* core, const LightProbes* probes);
    bool ApplyCubeMapChanges(CubeMapDiff& diff);

    // The setters the kit's parameter commands run: a system takes the next update when its
    // environment changes.
    static void SetSystemEnvironmentGuid(VorlaGI::CpuSystem& system, const VorlaGI::Guid& guid);
    static void SetProbeSetEnvironmentGuid(VorlaGI::ProbeSet& probeSet, const VorlaGI::Guid& guid);
    static void SetCubeMapEnvironmentGuid(VorlaGI::CubeMap& cubeMap, const VorlaGI::Guid& guid);

    // Loads the four system files of every hash, reporting the hashes whose files did not all load.
    void LoadSystemData(const char* folder, const std::vector<Hash128>& hashes);
    // Loads every probe set of the asset, then makes the probe output as long as its probes.
    void LoadProbeSetData(const char* folder, const LightProbes* probes);
    // Removes the added probe sets from the kit (while there is an update manager) and makes the
    // output `probes` zero entries long.
    void ResetProbeOutput(int32_t probes);
    // Removes every added probe set from the kit; the added array stays as it is.
    void RemoveAllProbeSets();

    // The atlas textures, on the main thread before each kit update: every system in the kit whose
    // rectangle lies inside its atlas gets the atlas's record and live textures (made or made
    // again), with its normals copied into the directionality texture.
    void PrepareSystemTextures();
    // After each kit update: uploads the changed atlas textures and frees the records no system
    // writes into any more.
    void UpdateAtlasTextures();
    // Frees every record; one still written into is reported and kept with its textures.
    void ReleaseAllAtlasRecords();

    // What an AtlasedSystem asks for, from the kit's workers: only what PrepareSystemTextures made.
    // The pixels of the output's slot at the system's rectangle (and the record, whose count rises
    // by one, and the byte offset of the rectangle); null when the system has no rectangle.
    void* GetSystemTexturePixels(const VorlaGI::Guid& system, int32_t index, AtlasTextureRecord*& record,
                                 int64_t& offset);
    // The atlas row in bytes; 0 without a rectangle.
    int32_t GetSystemTextureRowBytes(const VorlaGI::Guid& system) const;
    void MarkSystemTextureChanged(const VorlaGI::Guid& system, int32_t index);
    // The live texture of that slot of the system's atlas, or null.
    Texture2D* GetAtlasTexture(const VorlaGI::Guid& system, int32_t slot) const;

    const std::vector<AtlasTextureRecord*>& GetAtlasRecords() const { return m_AtlasRecords; }

    const std::map<Hash128, AtlasTextureRecord*>& GetAtlasHashToRecord() const { return m_AtlasHashToRecord; }

    int32_t GetTextureUploadCounter() const { return m_TextureUploadCounter; }

    // Raised in each update that handed some system's albedo to the kit.
    int32_t GetAlbedoUploadCounter() const { return m_AlbedoUploadCounter; }

    // A texture showing one kind of the system's GI data for the debug view, named
    // "Vorla GI textype:<type> (<width>x<height>)": 1 albedo, 2 emission, 3 and 4 the irradiance
    // and directional irradiance of its atlas rectangle, 7 its lit input points; a terrain's first
    // chunk system shows the whole chunk grid. Null for the other types, a system the mapping or the
    // store lacks, missing data, or a grid or rectangle the atlas cannot hold. The caller owns it.
    Texture2D* CreateDebugTexture(const VorlaGI::Guid& system, int32_t type);
    // Changes whenever the debug texture of that system and type would show something new.
    Hash128 GetDebugTextureChangeHash(const VorlaGI::Guid& system, int32_t type) const;

    // Renders the system's albedo and emission into its buffers and queues them for the kit; false
    // when nothing was rendered. Every call is counted.
    virtual bool RenderSystemAlbedo(const VorlaGI::Guid& system);
    // Renders every pending system, then hands every pending upload to the kit (raising the
    // albedo-upload counter when there was one); both lists end empty.
    void RenderPendingSystems();
    void UploadPendingAlbedo();

    int32_t GetRenderSystemAlbedoCalls() const { return m_RenderSystemAlbedoCalls; }

    RadiosityDataManager& GetRadiosityDataManager() { return m_RadiosityDataManager; }

    HashedSortedArray<AddedSystemRecord>& GetAddedSystems() { return m_AddedSystems; }

    HashedSortedArray<AddedProbeSetRecord>& GetAddedProbeSets() { return m_AddedProbeSets; }

    HashedSortedArray<AddedCubeMapRecord>& GetAddedCubeMaps() { return m_AddedCubeMaps; }

    const std::map<VorlaGI::Guid, Hash128>& GetGuidToDataHash() const { return m_GuidToDataHash; }

    const std::map<VorlaGI::Guid, VorlaGI::CpuSystem*>& GetGuidToSystem() const { return m_GuidToSystem; }

    const std::map<VorlaGI::Guid, VorlaGI::ProbeSet*>& GetGuidToProbeSet() const { return m_GuidToProbeSet; }

    const std::map<VorlaGI::Guid, VorlaGI::CubeMap*>& GetGuidToCubeMap() const { return m_GuidToCubeMap; }

    const std::map<int32_t, Hash128>& GetCubeMapOwners() const { return m_CubeMapOwners; }

    const std::map<Hash128, CubeMapPlacement>& GetCubeMapPlacements() const { return m_CubeMapPlacements; }

    const dynamic_array<SphericalHarmonicsL1>& GetLightProbeOutput() const { return m_LightProbeOutput; }

    const VorlaGI::Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

    // The data hash the kit object was added for; zero when there is none.
    Hash128 GetDataHashForGUID(const VorlaGI::Guid& guid) const;

    // One texture-id triple per atlas of the scene mapping, in atlas order, from the live textures
    // of the atlas's first system (black for a slot without one), handed to the lightmap settings.
    void HandTexturesToLightmapSettings() const;

private:
    void ReleaseEnvironmentBuffer();

    // Sets every kit object's remaining updates to -1 after a change.
    void KeepEverythingUpdating();
    // Empties the Guid maps and the added arrays.
    void ForgetKitObjects();
    static VorlaGI::UpdateManagerWorkerProperties InitialWorkerProperties();

    // Where a system's outputs go, as PrepareSystemTextures found it.
    struct SystemPlacement
    {
        AtlasTextureRecord* record = nullptr;
        int64_t offset = 0;
        int32_t rowBytes = 0;
        // The directionality texture its normals were copied into.
        int32_t normalsTexture = 0;
    };

    AtlasTextureRecord* FindOrMakeAtlasRecord(const Hash128& atlasHash);
    static void FreeAtlasRecord(AtlasTextureRecord* record);

    // Fills `pixels` (width x height RGBA8) with type 1, 2 or 7 of one system; false without the data.
    bool FillDebugPixels(const VorlaGI::Guid& system, int32_t type, int32_t width, int32_t height, uint32_t* pixels);
    bool GetDebugTextureSize(const VorlaGI::Guid& system, int32_t type, int32_t& width, int32_t& height);

    std::set<VorlaGI::Guid> m_PendingRenders;
    std::set<VorlaGI::Guid> m_PendingUploads;
    // Systems whose chart map was reported as not fitting their image.
    std::set<VorlaGI::Guid> m_ReportedChartMaps;
    float* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferSize = 0;
    int32_t m_EnvironmentResolution = kEnvironmentResolution;
    int32_t m_AlbedoUploadCounter = 0;
    int32_t m_TextureUploadCounter = 0;
    int32_t m_RenderSystemAlbedoCalls = 0;
    RadiosityDataManager m_RadiosityDataManager;
    int32_t m_WorkerThreadCount = 1;
    VorlaGI::UpdateManager* m_UpdateManager = nullptr;
    VorlaGI::UpdateManagerWorkerProperties m_WorkerProperties = InitialWorkerProperties();
    VorlaGPUTextureAllocator m_GPUTextureAllocator;
    VorlaGI::IGpuTextureAllocator* m_TextureAllocator = &m_GPUTextureAllocator;
    std::map<VorlaGI::Guid, Hash128> m_GuidToDataHash;
    std::map<VorlaGI::Guid, VorlaGI::CpuSystem*> m_GuidToSystem;
    std::vector<AtlasTextureRecord*> m_AtlasRecords;
    std::map<Hash128, AtlasTextureRecord*> m_AtlasHashToRecord;
    std::map<VorlaGI::Guid, SystemPlacement> m_SystemPlacements;
    std::map<VorlaGI::Guid, VorlaGI::ProbeSet*> m_GuidToProbeSet;
    dynamic_array<SphericalHarmonicsL1> m_LightProbeOutput;
    std::map<VorlaGI::Guid, VorlaGI::CubeMap*> m_GuidToCubeMap;
    std::map<int32_t, Hash128> m_CubeMapOwners;
    std::map<Hash128, CubeMapPlacement> m_CubeMapPlacements;
    HashedSortedArray<AddedSystemRecord> m_AddedSystems;
    HashedSortedArray<AddedProbeSetRecord> m_AddedProbeSets;
    HashedSortedArray<AddedCubeMapRecord> m_AddedCubeMaps;
    VorlaGI::Guid m_EnvironmentGuid = VorlaGI::Guid::FromWords(0, 8);
    int32_t m_ProcessorCount;
};

// The process-wide runtime, made by the engine's start-up callbacks: the kit's allocator (installed),
// the GI scene manager and the manager, registered as the engine's IEnlighten. Destroying takes
// them down in reverse. Both do nothing when already done.
void CreateEnlightenRuntime();
void DestroyEnlightenRuntime();
EnlightenRuntimeManager* GetEnlightenRuntime();
bool HasEnlightenRuntime();
