/*
 * Keeps the kit's systems, probe sets and cube maps in step with the loaded data and brings their
 * results into atlas textures and probe coefficients. The Repair methods compare loaded hashes
 * with those already added and pass the difference to the Apply methods, which queue commands to
 * the update manager. UpdateGI does this first, then renders and uploads inputs, places the atlas
 * textures, updates the kit and uploads what changed. Guids name kit objects, and m_GuidToDataHash
 * leads back to their data. Kit objects must go before the data, atlas records and allocator they
 * rely on.
 */
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/RadObjects.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/GIInputConversion.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Null without lightmap settings; callers then treat every system as not placed in the scene.
const EnlightenSceneMapping* SceneMapping()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

bool RealtimeLightmapsOn()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
}

// The reverse of Guid::FromWords(u64[0], u64[1]), so the result finds the system by its input hash
// in the scene mapping.
Hash128 HashOfGuid(const VorlaGI::Guid& guid)
{
    Hash128 hash;
    hash.hashData.u64[0] = guid.words[0];
    hash.hashData.u64[1] = guid.words[1];
    return hash;
}

constexpr int32_t kAtlasFormat = int32_t(TextureFormat::RGBA32);
constexpr const char* kAtlasTextureNames[AtlasTextureRecord::kSlotCount] = {
    "Vorla GI SystemTex RGBM", "Vorla GI SystemTex RGBM", "Vorla GI SystemTex Directionality"};
// RGBM for the irradiance outputs, plain for the directionality.
constexpr int32_t kAtlasTextureEncodings[AtlasTextureRecord::kSlotCount] = {2, 2, 0};

// Textures are remembered by instance ID, not by pointer, so one destroyed elsewhere is found as
// null instead of being used after its end. ID 0 stands for no texture.
Texture2D* LiveTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture2D*>(FindLoadedObject(instanceID)) : nullptr;
}

// True only while the guid still belongs to this hash. If other data with the same guid has taken
// over, removing the older hash must leave the guid's present object alone.
bool MapsGuidTo(const std::map<VorlaGI::Guid, Hash128>& map, const VorlaGI::Guid& guid, const Hash128& hash)
{
    const auto found = map.find(guid);
    return found != map.end() && found->second == hash;
}

// Remembered so that shutdown can tell whether the kit's installed allocator is still this one.
VorlaGI::CountingAllocator* g_RuntimeAllocator = nullptr;
EnlightenRuntimeManager* g_EnlightenRuntime = nullptr;

// Constructs in kMemGI memory. Such an object must end in FreeGIObject; a plain delete would
// return the memory to the wrong heap.
template <class T>
T* MakeGIObject()
{
    return new (VORLA_MALLOC(kMemGI, sizeof(T))) T();
}

// The destructor is run by hand because VORLA_FREE only gives back the memory.
template <class T>
void FreeGIObject(T* object)
{
    object->~T();
    VORLA_FREE(kMemGI, object);
}
} // namespace

// The order matters. The kit's allocator is installed before anything can make kit objects, and
// the GI scene manager must exist before the runtime is constructed, since the constructor
// registers as a client only if it does. A second call changes nothing.
void CreateEnlightenRuntime()
{
    if (g_EnlightenRuntime != nullptr)
    {
        return;
    }
    g_RuntimeAllocator = MakeGIObject<VorlaGI::CountingAllocator>();
    VorlaGI::SetAllocator(g_RuntimeAllocator);
    GISceneManager::Create();
    g_EnlightenRuntime = MakeGIObject<EnlightenRuntimeManager>();
    SetIEnlighten(g_EnlightenRuntime);
}

// Takes things down in the reverse order of CreateEnlightenRuntime. The runtime goes first because
// its destructor still needs the scene manager, to leave it, and the allocator, to release kit
// objects.
void DestroyEnlightenRuntime()
{
    if (g_EnlightenRuntime == nullptr)
    {
        return;
    }
    // Another object registered in the meantime is left in place; the allocator below gets the
    // same check.
    if (GetIEnlighten() == g_EnlightenRuntime)
    {
        SetIEnlighten(nullptr);
    }
    FreeGIObject(g_EnlightenRuntime);
    g_EnlightenRuntime = nullptr;
    GISceneManager::Destroy();
    if (VorlaGI::GetAllocator() == g_RuntimeAllocator)
    {
        VorlaGI::SetAllocator(nullptr);
    }
    FreeGIObject(g_RuntimeAllocator);
    g_RuntimeAllocator = nullptr;
}

EnlightenRuntimeManager* GetEnlightenRuntime()
{
    return g_EnlightenRuntime;
}

bool HasEnlightenRuntime()
{
    return g_EnlightenRuntime != nullptr;
}

namespace
{
// First of the start-up pairs: the GI scene manager's hooks must be in place before any scene loads.
const RegisterInitCallbacksOnLoad g_EnlightenRuntimeRegistration(&CreateEnlightenRuntime, &DestroyEnlightenRuntime, 0);
} // namespace

// No update manager is made here. UpdateGI or GetUpdateManager makes it at first use, so a runtime
// that is never used starts no worker threads.
EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_LightProbeOutput(kMemGI)
    , m_ProcessorCount(GetProcessorCount())
{
    if (GISceneManager::Exists())
    {
        GISceneManager::Get().AddClient(this);
    }
}

// Values held before any settings are read. SetWorkerProperties later replaces the bounce, the
// indirect scale, the coherence threshold and reservedB; the other fields reach the kit as they
// are set here.
VorlaGI::UpdateManagerWorkerProperties EnlightenRuntimeManager::InitialWorkerProperties()
{
    VorlaGI::UpdateManagerWorkerProperties properties;
    properties.solverMode = 1;
    properties.indirectOutputScale = 1.0f;
    properties.bounceScale = 0.9f;
    properties.reservedA = 0.75f;
    properties.temporalCoherenceThreshold = 1.0f;
    properties.reservedB = 0.0625f;
    properties.environmentScale = 1.0f;
    properties.freezeOutputs = 0;
    properties.ignoreEnvironment = 0;
    properties.solveSystems = 1;
    properties.solveProbeSets = 1;
    properties.solveCubeMaps = 1;
    properties.reservedFlag = 0;
    return properties;
}

// The data lies in a GI folder beside the scene, in a subfolder with the scene's name:
// Maps/Town.scene gives Maps/GI/Town.
EngineString EnlightenRuntimeManager::GetSceneDataFolder(const char* scenePath)
{
    const EngineString folder = DeleteLastPathNameComponent(scenePath);
    const EngineString name = DeletePathNameExtension(GetLastPathNameComponent(scenePath).c_str());
    return JoinPaths(JoinPaths(folder.c_str(), "GI").c_str(), name.c_str());
}

// Clears only the bookkeeping and tells the kit nothing, so the kit's objects must already be gone
// or on their way out. With the added lists empty, the next comparison finds every loaded item
// missing and adds it again.
void EnlightenRuntimeManager::ForgetKitObjects()
{
    m_GuidToDataHash.clear();
    m_GuidToSystem.clear();
    m_GuidToProbeSet.clear();
    m_GuidToCubeMap.clear();
    m_CubeMapOwners.clear();
    m_CubeMapPlacements.clear();
    m_AddedSystems.Clear();
    m_AddedProbeSets.Clear();
    m_AddedCubeMaps.Clear();
    m_SystemPlacements.clear();
}

// Replaces the update manager and its threads. The precomputed data stays loaded, so the next
// UpdateGI can fill the new manager without reading files. A false result does not prove that
// there is no manager: it can exist and have refused its worker properties.
bool EnlightenRuntimeManager::CreateUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        // Queued commands are finished before the old manager is released.
        m_UpdateManager->Flush();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    ForgetKitObjects();
    // Calls the base version on purpose: this class's own ResetGI would also clear the loaded data
    // that the new manager is to be filled from.
    GISceneManagerClient::ResetGI();
    m_WorkerThreadCount = CalculateWorkerThreadCount(m_ProcessorCount);
    VorlaGI::UpdateManagerProperties properties;
    properties.textureAllocator = m_TextureAllocator;
    properties.threadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    if (properties.threadGroup == nullptr)
    {
        return false;
    }
    m_UpdateManager = HLRTManager::Create(properties, this);
    if (m_UpdateManager == nullptr)
    {
        // No manager exists to take over the thread group, so it is released here.
        properties.threadGroup->Release();
        return false;
    }
    // Forced, because a new manager has received no properties yet even when the settings equal
    // m_WorkerProperties.
    return SetWorkerProperties(true);
}

// Sends the properties when one of the three settings has changed, or in any case with force.
// Without LightmapSettings each of the three counts as 1. Exact float comparison works here
// because the stored values are plain copies of the settings.
bool EnlightenRuntimeManager::SetWorkerProperties(bool force)
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    const GISettings gi = settings != nullptr ? settings->GetGISettings() : GISettings();
    const float bounce = settings != nullptr ? gi.m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? gi.m_IndirectOutputScale : 1.0f;
    const float threshold = settings != nullptr ? gi.m_TemporalCoherenceThreshold : 1.0f;
    VorlaGI::UpdateManagerWorkerProperties& record = m_WorkerProperties;
    if (!force && bounce == record.bounceScale && indirect == record.indirectOutputScale &&
        threshold == record.temporalCoherenceThreshold)
    {
        return true;
    }
    record.reservedB = 0.2f;
    record.bounceScale = bounce;
    record.indirectOutputScale = indirect;
    record.temporalCoherenceThreshold = threshold;
    if (m_UpdateManager == nullptr || !m_UpdateManager->SetWorkerProperties(record))
    {
        return false;
    }
    // The new values affect every result, so systems that had stopped updating must be solved
    // again.
    KeepEverythingUpdating();
    return true;
}

// Empties the runtime but keeps the update manager. The removals are flushed before ClearAll,
// because the kit's objects were built on that data, and before the atlas records are released,
// because a system gives back its counts only when it is destroyed. ForgetKitObjects comes last,
// since the loops here still walk the added lists.
void EnlightenRuntimeManager::ResetGI()
{
    GISceneManagerClient::ResetGI();
    m_PendingRenders.clear();
    m_PendingUploads.clear();
    m_AlbedoUploadCounter = 0;
    if (m_UpdateManager != nullptr)
    {
        for (const AddedSystemRecord& record : m_AddedSystems)
        {
            m_UpdateManager->EnqueueRemoveSystem(record.guid, false);
        }
        // Does nothing to m_AddedProbeSets itself; ForgetKitObjects empties that list at the end.
        RemoveAllProbeSets();
        for (const AddedCubeMapRecord& record : m_AddedCubeMaps)
        {
            m_UpdateManager->EnqueueRemoveCubeMap(record.guid, false);
        }
        m_UpdateManager->Flush();
    }
    m_RadiosityDataManager.ClearAll();
    m_WorkerProperties = InitialWorkerProperties();
    ReleaseAllAtlasRecords();
    m_EnvironmentResolution = kEnvironmentResolution;
    ReleaseEnvironmentBuffer();
    // The environment's fixed name in the kit. UpdateEnvironment adds and removes it under this
    // guid, and each object is pointed to it when added.
    m_EnvironmentGuid = VorlaGI::Guid::FromWords(~uint64_t(0), ~uint64_t(0));
    ForgetKitObjects();
}

// Reads files only when the scene's hashes differ from the loaded ones and realtime lightmaps are
// on. With A and B wanted and only A loaded, everything is reset and both are loaded; with the
// same hashes, the data and the kit's objects stay.
void EnlightenRuntimeManager::LoadSceneData(const char* scenePath)
{
    const EngineString folder = GetSceneDataFolder(scenePath);
    const LightmapSettings* settings = GetLightmapSettingsManager();
    LightProbes* probes = GetLightProbes();
    HashedSortedArray<Hash128> wantedSystems;
    if (settings != nullptr)
    {
        for (const EnlightenSystemInformation& system : settings->GetEnlightenSceneMapping().m_Systems)
        {
            wantedSystems.Add(system.radiositySystemHash.hash);
        }
    }
    HashedSortedArray<Hash128> wantedProbeSets;
    if (probes != nullptr)
    {
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
        {
            wantedProbeSets.Add(set.m_Hash);
        }
    }
    const bool loaded = HaveSameKeys(wantedSystems, m_RadiosityDataManager.GetLoadedSystems()) &&
                        HaveSameKeys(wantedProbeSets, m_RadiosityDataManager.GetLoadedProbeSets());
    if (loaded || !RealtimeLightmapsOn())
    {
        if (probes != nullptr)
        {
            probes->SetRealtimeCoefficients(&m_LightProbeOutput);
        }
    }
    else
    {
        // Must come before loading, because it clears all radiosity data, including any just read.
        ResetGI();
        std::vector<Hash128> hashes(wantedSystems.begin(), wantedSystems.end());
        LoadSystemData(folder.c_str(), hashes);
        UpdateSystems();
        if (probes != nullptr)
        {
            // The order counts: RepairProbeSetState makes no change while a wanted set is missing
            // from the lookup, and LoadProbeSetData has to size m_LightProbeOutput before
            // UpdateProbeSets gives the kit pointers into it.
            probes->RebuildProbeSetLookup();
            LoadProbeSetData(folder.c_str(), probes);
            m_RadiosityDataManager.CommitProbeSets();
            UpdateProbeSets(probes);
            probes->SetRealtimeCoefficients(&m_LightProbeOutput);
        }
    }
    // Names the base class, so this class's own capture and queueing do not run here.
    GISceneManagerClient::UpdateEnvironment(Hash128());
    // Renders the albedo of every added system even when the data was kept, since equal data
    // hashes say nothing about the materials now in the scene.
    OnGlobalNotification();
    HandTexturesToLightmapSettings();
}

// The order is fixed. Systems are brought up to date before anything is rendered for them,
// rendering fills the queue that UploadPendingAlbedo empties, and the atlas textures are placed
// before Update because the kit's workers only look placements up. Changed textures are uploaded
// and handed on afterwards.
void EnlightenRuntimeManager::UpdateGI()
{
    // CreateUpdateManager also returns false when only the worker properties were refused, so the
    // pointer is tested again and work goes on with a manager that exists.
    if (m_UpdateManager == nullptr && !CreateUpdateManager() && m_UpdateManager == nullptr)
    {
        return;
    }
    // The thread count is fixed when the manager is made, so a changed CPU share needs a new one.
    // The calls below then add every object again.
    if (m_WorkerThreadCount != CalculateWorkerThreadCount(m_ProcessorCount) && !CreateUpdateManager() &&
        m_UpdateManager == nullptr)
    {
        return;
    }
    UpdateSystems();
    if (const LightProbes* probes = GetLightProbes())
    {
        UpdateProbeSets(probes);
    }
    UpdateCubeMaps();
    RenderPendingSystems();
    if (!SetWorkerProperties(false))
    {
        ErrorString("EnlightenRuntimeManager: Failed to set worker properties.\n");
    }
    UploadPendingAlbedo();
    // Must stay ahead of Update: a worker asking for output memory finds only the placements made
    // here and gets null for any other system.
    PrepareSystemTextures();
    m_UpdateManager->Update();
    UpdateAtlasTextures();
    HandTexturesToLightmapSettings();
}

// Builds one texture triple per system atlas, in the mapping's order. An atlas is looked up
// through its first system, as all systems of an atlas share its textures.
void EnlightenRuntimeManager::HandTexturesToLightmapSettings() const
{
    LightmapSettings* settings = GetLightmapSettingsManager();
    if (settings == nullptr)
    {
        return;
    }
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    std::vector<LightmapSettings::TextureIDTriple> triples;
    triples.reserve(mapping.m_SystemAtlases.size());
    const auto idOf = [](const Texture2D* texture)
    {
        // Black stands in for a texture that does not exist yet, so the entry adds no light.
        return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
    };
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        const EnlightenSystemInformation* first =
            atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size()
                ? &mapping.m_Systems[size_t(atlas.firstSystemId)]
                : nullptr;
        const Hash128 hash = first != nullptr ? first->inputSystemHash.hash : Hash128();
        const VorlaGI::Guid guid = VorlaGI::Guid::FromWords(hash.hashData.u64[0], hash.hashData.u64[1]);
        // An entry is added even when nothing was found; leaving it out would shift every later
        // atlas to a wrong index.
        triples.push_back(
            LightmapSettings::TextureIDTriple{idOf(first != nullptr ? GetAtlasTexture(guid, 0) : nullptr),
                                              idOf(first != nullptr ? GetAtlasTexture(guid, 1) : nullptr),
                                              idOf(first != nullptr ? GetAtlasTexture(guid, 2) : nullptr)});
    }
    settings->SetDynamicLightmapTextureIDs(triples.data(), int32_t(triples.size()));
}

// Renders every system's albedo again. RenderSystemAlbedo must not add or remove systems, since
// m_GuidToSystem is being walked.
void EnlightenRuntimeManager::OnGlobalNotification()
{
    for (const auto& [guid, system] : m_GuidToSystem)
    {
        RenderSystemAlbedo(guid);
    }
}

void EnlightenRuntimeManager::OnExitPlayMode()
{
    OnGlobalNotification();
}

// With realtime lightmaps off, no update step is asked for. Outside play mode the bit of value 4
// is set besides the four steps named here.
uint32_t EnlightenRuntimeManager::GetUpdateMask() const
{
    if (!RealtimeLightmapsOn())
    {
        return 0;
    }
    const uint32_t mask = kGIUpdateLights | kGIUpdateEnvironment | kGIBeginUpdate | kGIUpdateGI;
    return IsApplicationPlaying() ? mask : mask | 4u;
}

// Gives 7 with baked lightmaps off, 4 with baked and realtime both on, and 0 with baked only.
int32_t EnlightenRuntimeManager::GetLightBakeMask() const
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    const GISettings gi = settings != nullptr ? settings->GetGISettings() : GISettings();
    if (!gi.m_EnableBakedLightmaps)
    {
        return 7;
    }
    return gi.m_EnableRealtimeLightmaps ? 4 : 0;
}

// An unknown guid gives the empty hash, not an error.
Hash128 EnlightenRuntimeManager::GetDataHashForGUID(const VorlaGI::Guid& guid) const
{
    const auto found = m_GuidToDataHash.find(guid);
    return found != m_GuidToDataHash.end() ? found->second : Hash128();
}

// Rounds the CPU share down but keeps at least one thread. At 25 percent, 8 processors give 2
// threads and 2 processors give 0.5, cut to 0 and raised to 1. The share is limited to 0 through
// 100 percent, so the count does not go above the processors.
int32_t EnlightenRuntimeManager::CalculateWorkerThreadCount(int32_t processors)
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    const float share =
        std::clamp(float(settings != nullptr ? settings->GetRuntimeCPUUsage() : 25) / 100.0f, 0.0f, 1.0f);
    const int32_t count = std::min(int32_t(share * float(processors)), processors);
    return std::max(count, 1);
}

// Leaves the scene manager first so that no more calls arrive. The update manager goes before the
// atlas records and the radiosity data, because its systems write into the one and read the other.
EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (GISceneManager::Exists())
    {
        GISceneManager::Get().RemoveClient(this);
    }
    LightProbes* probes = GetLightProbes();
    // LightProbes holds a pointer to a member of this object and must not keep it. Coefficients
    // set by someone else are left alone.
    if (probes != nullptr && probes->GetRealtimeCoefficients() == &m_LightProbeOutput)
    {
        probes->SetRealtimeCoefficients(nullptr);
    }
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Flush();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    ReleaseAllAtlasRecords();
    m_RadiosityDataManager.ClearAll();
    ReleaseEnvironmentBuffer();
    // The lights' shared falloff table is kit memory, which goes with the runtime.
    ReleaseGIFalloffTable();
}

// Creates the manager at first use, so a light or environment change can be queued before the
// first UpdateGI. It still returns null when creation fails. KeepEverythingUpdating calls this
// from within CreateUpdateManager without a loop, as the pointer is already set by then.
VorlaGI::UpdateManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
    {
        CreateUpdateManager();
    }
    return m_UpdateManager;
}

void EnlightenRuntimeManager::KeepEverythingUpdating()
{
    if (VorlaGI::UpdateManager* manager = GetUpdateManager())
    {
        manager->EnqueueSetAllRemainingUpdates(-1);
    }
}

// Compares the added systems with the wanted ones and applies the difference. The count in changes
// is set even if some of it fails, so UpdateSystems still wakes the others. A system that could
// not be added stays out of m_AddedSystems and is tried again at the next call.
void EnlightenRuntimeManager::RepairSystemState(HashedSortedArray<Hash128>& wanted, int32_t& changes)
{
    changes = 0;
    if (HaveSameKeys(m_AddedSystems, wanted))
    {
        return;
    }
    SystemDiff diff;
    changes = int32_t(DiffSortedArrays(m_AddedSystems, wanted, diff));
    if (changes > 0 && !ApplySystemChanges(diff))
    {
        ErrorString("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.");
    }
}

// Works like RepairSystemState, but applies nothing, removals included, until the probe lookup
// knows every wanted set. Without its entry there, a set would have no place in
// m_LightProbeOutput.
void EnlightenRuntimeManager::RepairProbeSetState(HashedSortedArray<Hash128>& wanted, int32_t& changes,
                                                  const LightProbes* probes)
{
    changes = 0;
    if (HaveSameKeys(m_AddedProbeSets, wanted))
    {
        return;
    }
    ProbeSetDiff diff;
    const int32_t found = int32_t(DiffSortedArrays(m_AddedProbeSets, wanted, diff));
    for (const Hash128& hash : wanted)
    {
        if (probes == nullptr || probes->FindProbeSet(hash) == probes->GetProbeSetLookup().end())
        {
            // Leaves changes at zero, so the caller sees that nothing was done; the same
            // difference is found again next time.
            return;
        }
    }
    changes = found;
    if (changes > 0 && !ApplyProbeSetChanges(diff, probes))
    {
        ErrorString("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.");
    }
}

// Unlike the other two, wakes the kit itself, and only after all changes succeeded.
void EnlightenRuntimeManager::RepairCubeMapState(HashedSortedArray<WantedCubeMapRecord>& wanted, int32_t& changes)
{
    changes = 0;
    if (HaveSameKeys(m_AddedCubeMaps, wanted))
    {
        return;
    }
    CubeMapDiff diff;
    changes = int32_t(DiffSortedArrays(m_AddedCubeMaps, wanted, diff));
    if (changes == 0)
    {
        return;
    }
    if (!ApplyCubeMapChanges(diff))
    {
        ErrorString("EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps.");
        return;
    }
    KeepEverythingUpdating();
}

// The loaded hashes do not say who owns a cube map, so the owner is searched for in
// m_CubeMapOwners. If two owners name the same hash, the later one in the map's order is kept.
void EnlightenRuntimeManager::UpdateCubeMaps()
{
    HashedSortedArray<WantedCubeMapRecord> wanted;
    for (const Hash128& hash : m_RadiosityDataManager.GetLoadedCubeMaps())
    {
        WantedCubeMapRecord record;
        record.hash = hash;
        for (const auto& [owner, owned] : m_CubeMapOwners)
        {
            if (owned == hash)
            {
                record.owner = owner;
            }
        }
        wanted.Add(record);
    }
    int32_t changes = 0;
    RepairCubeMapState(wanted, changes);
}

// With realtime lightmaps off the wanted list is empty, so the comparison turns every added system
// into a removal while its data stays loaded.
void EnlightenRuntimeManager::UpdateSystems()
{
    HashedSortedArray<Hash128> none;
    HashedSortedArray<Hash128>& wanted = RealtimeLightmapsOn() ? m_RadiosityDataManager.GetLoadedSystems() : none;
    int32_t changes = 0;
    RepairSystemState(wanted, changes);
    if (changes > 0)
    {
        KeepEverythingUpdating();
    }
}

// A change of any one set wakes all objects, not just the new ones.
void EnlightenRuntimeManager::UpdateProbeSets(const LightProbes* probes)
{
    int32_t changes = 0;
    RepairProbeSetState(m_RadiosityDataManager.GetLoadedProbeSets(), changes, probes);
    if (changes > 0)
    {
        KeepEverythingUpdating();
    }
}

// Carries out removals first, then additions, and goes on after a failure so that one bad system
// does not hold up the rest. The result is false if any addition failed.
bool EnlightenRuntimeManager::ApplySystemChanges(SystemDiff& diff)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    const EnlightenSceneMapping* mapping = SceneMapping();
    for (const AddedSystemRecord& removal : diff.removals)
    {
        // The guid must still map to this hash; otherwise the object found under it belongs to
        // other data. The list entry below is erased in either case, so the comparison does not
        // bring it up again.
        if (manager != nullptr && mapping != nullptr && mapping->HasRadiositySystem(removal.hash) &&
            m_AddedSystems.Contains(removal.hash) && MapsGuidTo(m_GuidToDataHash, removal.guid, removal.hash))
        {
            manager->EnqueueRemoveSystem(removal.guid, false);
            manager->Flush();
            m_GuidToDataHash.erase(removal.guid);
            m_GuidToSystem.erase(removal.guid);
        }
        m_AddedSystems.Erase(removal.hash);
    }

    bool succeeded = true;
    const auto fail = [&succeeded](const char* message)
    {
        ErrorString(message);
        succeeded = false;
    };
    for (const Hash128& hash : diff.additions)
    {
        RadiosityData* record = m_RadiosityDataManager.FindSystem(hash);
        if (record == nullptr || record->radiosityCore == nullptr)
        {
            fail("Error adding system: No precomputed data present.");
            continue;
        }
        // The guid comes from the precomputed core itself, not from the data hash under which the
        // core was loaded.
        const VorlaGI::Guid guid = VorlaGI::GetSystemGuid(record->radiosityCore);
        if (mapping == nullptr || !mapping->HasRadiositySystem(hash))
        {
            // Data the scene does not place: kept as added so the diff settles, never given to the kit.
            m_AddedSystems.Add({hash, guid});
            continue;
        }
        // The kit's environment is captured at kEnvironmentResolution, so a system precomputed for
        // another resolution could not use it.
        if (VorlaGI::GetEnvironmentResolution(record->radiosityCore) != kEnvironmentResolution)
        {
            fail("Error adding system: Environment resolution is not matching.");
            continue;
        }
        if (manager == nullptr)
        {
            fail("Error adding system: Failed to allocate system.");
            continue;
        }
        // An object with this guid can still be in the kit, for instance from other data for the
        // same system. It is flushed out before the new one is added under the same name.
        if (manager->HasSystem(guid))
        {
            manager->EnqueueRemoveSystem(guid, false);
            manager->Flush();
            m_GuidToDataHash.erase(guid);
            m_GuidToSystem.erase(guid);
        }
        VorlaGI::CpuSystem* system =
            manager->AllocateSystem(record->radiosityCore, record->inputWorkspace, record->visibilityData, 1);
        if (system == nullptr)
        {
            fail("Error adding system: Failed to allocate system.");
            continue;
        }
        system->userData = this;
        if (!manager->EnqueueAddSystem(system))
        {
            manager->EnqueueRemoveSystem(guid, false);
            fail("Error adding system: Failed to add system to manager.");
            continue;
        }
        // Queued after the add, so that the system is known by its guid when the command runs.
        manager->EnqueueSetParameter(guid, &SetSystemEnvironmentGuid, m_EnvironmentGuid);
        m_AddedSystems.Add({hash, guid});
        m_GuidToSystem[guid] = system;
        m_GuidToDataHash[guid] = hash;
        // Has to follow the map entries: the data is found through m_GuidToDataHash, and without
        // it the render would return false and the system would start without albedo.
        RenderSystemAlbedo(guid);
    }
    return succeeded;
}

// Follows the pattern of ApplySystemChanges. AddProbeSet reports its own errors and fills the guid
// maps; this method keeps m_AddedProbeSets, which gets an entry only on success.
bool EnlightenRuntimeManager::ApplyProbeSetChanges(ProbeSetDiff& diff, const LightProbes* probes)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    for (const AddedProbeSetRecord& removal : diff.removals)
    {
        if (manager != nullptr && MapsGuidTo(m_GuidToDataHash, removal.guid, removal.hash))
        {
            manager->EnqueueRemoveProbeSet(removal.guid, false);
            manager->Flush();
            m_GuidToDataHash.erase(removal.guid);
            m_GuidToProbeSet.erase(removal.guid);
        }
        m_AddedProbeSets.Erase(removal.hash);
    }
    bool succeeded = true;
    for (const Hash128& hash : diff.additions)
    {
        VorlaGI::RadProbeSetCore** core = m_RadiosityDataManager.FindProbeSetCore(hash);
        if (core == nullptr || *core == nullptr)
        {
            ErrorString("Error adding probeSet: No precomputed data present.");
            succeeded = false;
            continue;
        }
        const VorlaGI::Guid guid = VorlaGI::GetProbeSetGuid(*core);
        // Replaces a set that still holds the guid. Its map entries are not erased here, as
        // AddProbeSet overwrites them.
        if (manager != nullptr && manager->HasProbeSet(guid))
        {
            manager->EnqueueRemoveProbeSet(guid, false);
            manager->Flush();
        }
        if (AddProbeSet(hash, *core, probes))
        {
            m_AddedProbeSets.Add({hash, guid});
        }
        else
        {
            succeeded = false;
        }
    }
    return succeeded;
}

// Gives the kit a pointer straight into m_LightProbeOutput, where it writes this set's
// coefficients. That array must therefore not be resized while any set is in the kit;
// ResetProbeOutput removes them all first.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, const VorlaGI::RadProbeSetCore* core,
                                          const LightProbes* probes)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    // The kit writes one entry per probe from the set's first probe on: a set that does not fit the
    // output (an asset whose offsets disagree with the data) would be written past its end.
    const int32_t first = probes != nullptr ? probes->GetProbeSetOffset(hash) : -1;
    const int64_t count = VorlaGI::GetNumberOfProbes(core);
    VorlaGI::ProbeSet* probeSet = nullptr;
    // A set from probe 10 with 5 probes needs an output of at least 15; with 14 it is refused. The
    // sum is taken in 64 bits so that a huge count cannot wrap around and pass. An offset of -1
    // stands for no LightProbes.
    if (manager != nullptr && first >= 0 && count >= 0 && int64_t(first) + count <= int64_t(m_LightProbeOutput.size()))
    {
        probeSet = manager->AllocateProbeSet(core, 0, nullptr, 4, m_LightProbeOutput[size_t(first)].sh[0]);
    }
    // This also catches a missing manager, so the lines below can use it without another check.
    if (probeSet == nullptr)
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    if (VorlaGI::GetEnvironmentResolution(core) != kEnvironmentResolution)
    {
        // The set was allocated but never queued, so it is given back directly and not through a
        // remove command.
        manager->ReleaseProbeSet(probeSet);
        ErrorString("Error adding probe set: Environment resolution is not matching.");
        return false;
    }
    probeSet->userData = this;
    if (!manager->EnqueueAddProbeSet(probeSet))
    {
        manager->ReleaseProbeSet(probeSet);
        ErrorString("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    const VorlaGI::Guid guid = VorlaGI::GetProbeSetGuid(core);
    manager->EnqueueSetParameter(guid, &SetProbeSetEnvironmentGuid, m_EnvironmentGuid);
    m_GuidToProbeSet[guid] = probeSet;
    m_GuidToDataHash[guid] = hash;
    return true;
}

// For each removal the kit object goes first and the flush comes before RemoveCubeMap, since the
// object was built on the core freed there. Additions follow with the same checks as for systems
// and probe sets.
bool EnlightenRuntimeManager::ApplyCubeMapChanges(CubeMapDiff& diff)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    for (const AddedCubeMapRecord& removal : diff.removals)
    {
        if (manager != nullptr && manager->HasCubeMap(removal.guid))
        {
            manager->EnqueueRemoveCubeMap(removal.guid, false);
            manager->Flush();
        }
        m_RadiosityDataManager.RemoveCubeMap(removal.hash);
        m_GuidToCubeMap.erase(removal.guid);
        m_AddedCubeMaps.Erase(removal.hash);
        m_CubeMapPlacements.erase(removal.hash);
        const auto owner = m_CubeMapOwners.find(removal.owner);
        // The owner may already point to newer data; its entry is erased only if it still names
        // the removed hash.
        if (owner != m_CubeMapOwners.end() && owner->second == removal.hash)
        {
            m_CubeMapOwners.erase(owner);
        }
    }
    bool succeeded = true;
    const auto fail = [&succeeded](const char* message)
    {
        ErrorString(message);
        succeeded = false;
    };
    for (const WantedCubeMapRecord& addition : diff.additions)
    {
        VorlaGI::RadCubeMapCore** core = m_RadiosityDataManager.FindCubeMapCore(addition.hash);
        if (core == nullptr || *core == nullptr)
        {
            fail("Error adding cubeMap: No precomputed data present.");
            continue;
        }
        const VorlaGI::Guid guid = VorlaGI::GetCubeMapGuid(*core);
        if (manager != nullptr && manager->HasCubeMap(guid))
        {
            manager->EnqueueRemoveCubeMap(guid, false);
            manager->Flush();
            LogString(FormatString("EnlightenRuntimeManager: Cube map already present, removing Guid: %s\n",
                                   VorlaGI::GuidToString(guid).c_str())
                          .c_str());
        }
        Matrix4x4f placement;
        // Every cube map starts with an identity placement, and the same matrix is stored in
        // m_CubeMapPlacements.
        placement.SetIdentity();
        VorlaGI::CubeMap* cubeMap =
            manager != nullptr ? manager->AllocateCubeMap(*core, nullptr, 1, placement) : nullptr;
        if (cubeMap == nullptr)
        {
            fail("Error adding cube map: Failed to allocate cube map.");
            continue;
        }
        if (VorlaGI::GetEnvironmentResolution(*core) != kEnvironmentResolution)
        {
            manager->ReleaseCubeMap(cubeMap);
            fail("Error adding cube map: Environment resolution is not matching.");
            continue;
        }
        cubeMap->userData = this;
        if (!manager->EnqueueAddCubeMap(cubeMap))
        {
            manager->ReleaseCubeMap(cubeMap);
            fail("Error adding cube map: Failed to add cube map to manager.");
            continue;
        }
        manager->EnqueueSetParameter(guid, &SetCubeMapEnvironmentGuid, m_EnvironmentGuid);
        AddedCubeMapRecord record;
        record.hash = addition.hash;
        record.guid = guid;
        record.owner = addition.owner;
        m_AddedCubeMaps.Add(record);
        m_GuidToCubeMap[guid] = cubeMap;
        // Without a texture the cube map still counts as added and the call still succeeds, but no
        // placement or owner is recorded for it.
        if (cubeMap->GetTextureUpdater() != nullptr)
        {
            m_CubeMapPlacements.emplace(
                addition.hash, CubeMapPlacement{GetGPUTextureInstanceID(cubeMap->GetTextureUpdater()), placement});
            m_CubeMapOwners[addition.owner] = addition.hash;
        }
        else
        {
            ErrorString(
                FormatString("Failed to allocate texture for cube map: 0x%s", Hash128ToString(addition.hash).c_str())
                    .c_str());
        }
        m_GuidToDataHash[guid] = addition.hash;
    }
    return succeeded;
}

// Run by the kit through EnqueueSetParameter. The system is marked only when the guid really
// changes, so setting the same environment again costs no new solve.
void EnlightenRuntimeManager::SetSystemEnvironmentGuid(VorlaGI::CpuSystem& system, const VorlaGI::Guid& guid)
{
    if (system.GetEnvironmentGuid() != guid)
    {
        system.SetEnvironmentGuid(guid);
        system.MarkForUpdate();
    }
}

// Sets the guid without comparing or marking, unlike the system's version.
void EnlightenRuntimeManager::SetProbeSetEnvironmentGuid(VorlaGI::ProbeSet& probeSet, const VorlaGI::Guid& guid)
{
    probeSet.SetEnvironmentGuid(guid);
}

void EnlightenRuntimeManager::SetCubeMapEnvironmentGuid(VorlaGI::CubeMap& cubeMap, const VorlaGI::Guid& guid)
{
    cubeMap.SetEnvironmentGuid(guid);
}

// A failed part is logged and loading goes on with the next hash. A system left without its core
// is turned down later by ApplySystemChanges.
void EnlightenRuntimeManager::LoadSystemData(const char* folder, const std::vector<Hash128>& hashes)
{
    for (const Hash128& hash : hashes)
    {
        // All four, whatever fails first.
        const bool workspace = m_RadiosityDataManager.LoadInputWorkspace(folder, hash);
        const bool visibility = m_RadiosityDataManager.LoadVisibilityData(folder, hash);
        const bool core = m_RadiosityDataManager.LoadSystemCore(folder, hash);
        const bool albedo = m_RadiosityDataManager.LoadAlbedoMaterialData(folder, hash);
        if (!workspace || !visibility || !core || !albedo)
        {
            ErrorString(
                FormatString("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str()).c_str());
        }
    }
}

// Loads each set and then sizes the output for the probe count of the whole asset, since the sets
// write into one shared array. Without LightProbes the output is emptied.
void EnlightenRuntimeManager::LoadProbeSetData(const char* folder, const LightProbes* probes)
{
    if (probes == nullptr)
    {
        ResetProbeOutput(0);
        return;
    }
    for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
    {
        m_RadiosityDataManager.LoadProbeSet(folder, set.m_Hash);
    }
    ResetProbeOutput(probes->GetData().GetNumProbes());
}

// The sets are removed before the resize, which can move the array they write into. A negative
// count is taken as zero.
void EnlightenRuntimeManager::ResetProbeOutput(int32_t probes)
{
    if (m_UpdateManager != nullptr)
    {
        RemoveAllProbeSets();
    }
    m_LightProbeOutput.resize_uninitialized(size_t(probes < 0 ? 0 : probes));
    if (!m_LightProbeOutput.empty())
    {
        // The resize leaves its memory unset, so every coefficient is zeroed; probes give no light
        // until the kit writes them.
        std::memset(m_LightProbeOutput.data(), 0, m_LightProbeOutput.size() * sizeof(SphericalHarmonicsL1));
    }
}

// Queues all removals and flushes once, after which the kit no longer writes into
// m_LightProbeOutput. m_AddedProbeSets keeps its entries; ResetGI clears them through
// ForgetKitObjects.
void EnlightenRuntimeManager::RemoveAllProbeSets()
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    if (manager == nullptr)
    {
        return;
    }
    for (const AddedProbeSetRecord& record : m_AddedProbeSets)
    {
        manager->EnqueueRemoveProbeSet(record.guid, false);
        m_GuidToDataHash.erase(record.guid);
        m_GuidToProbeSet.erase(record.guid);
    }
    manager->Flush();
}

// A record stands in two places: m_AtlasRecords owns it, and m_AtlasHashToRecord only finds it. It
// lives on the heap at a fixed address because systems and placements keep pointers to it.
AtlasTextureRecord* EnlightenRuntimeManager::FindOrMakeAtlasRecord(const Hash128& atlasHash)
{
    const auto found = m_AtlasHashToRecord.find(atlasHash);
    if (found != m_AtlasHashToRecord.end())
    {
        return found->second;
    }
    auto* record = new AtlasTextureRecord();
    m_AtlasRecords.push_back(record);
    m_AtlasHashToRecord[atlasHash] = record;
    return record;
}

// Frees the textures that still exist and then the record. The caller must have dropped every
// other pointer to it, in the maps and the placements.
void EnlightenRuntimeManager::FreeAtlasRecord(AtlasTextureRecord* record)
{
    for (const int32_t texture : record->textures)
    {
        if (Texture2D* live = LiveTexture(texture))
        {
            DeleteObjectNow(live);
        }
    }
    delete record;
}

// Works out, for every system in the kit, where its rectangle lies in its atlas, making missing
// textures on the way. The new placements are gathered in a local map and replace the old ones at
// the end, so the old ones can still be compared. A skipped system ends up with no placement, and
// its requests for memory get null.
void EnlightenRuntimeManager::PrepareSystemTextures()
{
    const EnlightenSceneMapping* mapping = SceneMapping();
    std::map<VorlaGI::Guid, SystemPlacement> placements;
    for (const auto& [guid, system] : m_GuidToSystem)
    {
        const EnlightenSystemInformation* information =
            mapping != nullptr ? mapping->FindSystemInformation(HashOfGuid(guid)) : nullptr;
        const EnlightenSystemAtlasInformation* atlas =
            mapping != nullptr ? mapping->GetSystemAtlasInformation(information) : nullptr;
        RadiosityData* data = m_RadiosityDataManager.FindSystem(GetDataHashForGUID(guid));
        int32_t width = 0;
        int32_t height = 0;
        if (atlas == nullptr || data == nullptr || !VorlaGI::GetOutputSize(data->radiosityCore, &width, &height))
        {
            continue;
        }
        // The rectangle must lie inside the atlas, or the kit would write past the texture's pixels.
        const int64_t size = atlas->atlasSize;
        // With an atlas of 1024, a rectangle 32 wide at x = 1000 would end at 1032 and is skipped.
        // Sums are taken in 64 bits so that large offsets cannot wrap around.
        if (size < 1 || size > 16384 || information->atlasOffsetX < 0 || information->atlasOffsetY < 0 ||
            int64_t(information->atlasOffsetX) + width > size || int64_t(information->atlasOffsetY) + height > size)
        {
            continue;
        }
        AtlasTextureRecord* record = FindOrMakeAtlasRecord(atlas->atlasHash.hash);
        for (int32_t slot = 0; slot < AtlasTextureRecord::kSlotCount; ++slot)
        {
            Texture2D* texture = LiveTexture(record->textures[slot]);
            // Covers both a new record, whose IDs are 0, and a texture destroyed since the last
            // update.
            if (texture == nullptr)
            {
                texture = CreateGITexture2D(int32_t(size), int32_t(size), kAtlasFormat, kAtlasTextureEncodings[slot],
                                            kAtlasTextureNames[slot]);
                record->textures[slot] = texture != nullptr ? texture->GetInstanceID() : 0;
                // Marks the new texture for upload at the next UpdateAtlasTextures, provided a
                // system holds the record by then.
                record->changed[slot].store(1);
            }
            const SharedTextureData* store = texture != nullptr ? texture->GetPixelStore() : nullptr;
            // Read again at every call, because a texture's pixels need not stay at one address.
            // Null makes GetSystemTexturePixels refuse the slot.
            record->pixels[slot] = store != nullptr ? store->GetData() : nullptr;
        }
        record->rowBytes = GetRowByteCount(int32_t(size), TextureFormat::RGBA32);
        SystemPlacement placement;
        placement.record = record;
        placement.rowBytes = record->rowBytes;
        // Byte offset at 4 bytes per texel. With 4096 bytes per row, a rectangle at x = 8, y = 2
        // starts at 2 * 4096 + 8 * 4 = 8224.
        placement.offset =
            int64_t(information->atlasOffsetY) * record->rowBytes + int64_t(information->atlasOffsetX) * 4;
        placement.normalsTexture = record->textures[2];
        const auto before = m_SystemPlacements.find(guid);
        // The normals do not change between updates, so they are copied only when the record or
        // its third texture is not the one used last time.
        const bool copied = before != m_SystemPlacements.end() && before->second.record == record &&
                            before->second.normalsTexture == record->textures[2];
        const RadiosityNormalTexture* normals = data->normalTexture;
        if (!copied && normals != nullptr && record->pixels[2] != nullptr)
        {
            // Limited to the smaller of both sizes, so neither the normals' texels nor the
            // system's rectangle is overrun.
            const int32_t rows = std::min(normals->height, height);
            const int32_t columns = std::min(normals->width, width);
            for (int32_t row = 0; row < rows; ++row)
            {
                // Copied row by row because a row in the atlas is longer than one in the normals'
                // own image.
                std::memcpy(record->pixels[2] + placement.offset + int64_t(row) * record->rowBytes,
                            normals->texels + size_t(row) * size_t(normals->width), size_t(columns) * 4);
            }
            record->changed[2].store(1);
        }
        placements[guid] = placement;
    }
    m_SystemPlacements = std::move(placements);
}

// Called by AtlasedSystem while the kit updates. It only reads the placements, so the main thread
// must not replace them meanwhile. Each success adds one to the record's count, which the system's
// destructor takes back per output; a failure adds nothing and leaves offset as it was.
void* EnlightenRuntimeManager::GetSystemTexturePixels(const VorlaGI::Guid& system, int32_t index,
                                                      AtlasTextureRecord*& record, int64_t& offset)
{
    record = nullptr;
    const auto found = m_SystemPlacements.find(system);
    if (found == m_SystemPlacements.end())
    {
        return nullptr;
    }
    uint8_t* pixels = found->second.record->pixels[AtlasSlotOfOutput(index)];
    if (pixels == nullptr)
    {
        return nullptr;
    }
    record = found->second.record;
    record->referenceCount.fetch_add(1, std::memory_order_acq_rel);
    offset = found->second.offset;
    return pixels + offset;
}

// An unknown system gives a pitch of 0.
int32_t EnlightenRuntimeManager::GetSystemTextureRowBytes(const VorlaGI::Guid& system) const
{
    const auto found = m_SystemPlacements.find(system);
    return found != m_SystemPlacements.end() ? found->second.rowBytes : 0;
}

// Outputs reach only slots 0 and 1, so output 2 marks slot 0. The third slot is marked by
// PrepareSystemTextures alone, when it makes the texture or copies normals.
void EnlightenRuntimeManager::MarkSystemTextureChanged(const VorlaGI::Guid& system, int32_t index)
{
    const auto found = m_SystemPlacements.find(system);
    if (found != m_SystemPlacements.end())
    {
        found->second.record->changed[AtlasSlotOfOutput(index)].store(1);
    }
}

// Finds the atlas through the scene mapping, not through the placements, so it works for any
// system of an atlas that has a record. Null for a slot out of range or a texture that is gone.
Texture2D* EnlightenRuntimeManager::GetAtlasTexture(const VorlaGI::Guid& system, int32_t slot) const
{
    const EnlightenSceneMapping* mapping = SceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->GetSystemAtlasInformation(mapping->FindSystemInformation(HashOfGuid(system)))
                           : nullptr;
    const auto found = atlas != nullptr ? m_AtlasHashToRecord.find(atlas->atlasHash.hash) : m_AtlasHashToRecord.end();
    if (found == m_AtlasHashToRecord.end() || slot < 0 || slot >= AtlasTextureRecord::kSlotCount)
    {
        return nullptr;
    }
    return LiveTexture(found->second->textures[slot]);
}

// Runs after the kit's update in three passes: atlases no output holds leave the lookup, marked
// slots of the others are uploaded, and unheld records are freed. Leaving the lookup first keeps
// the upload pass and later searches away from records about to be deleted.
void EnlightenRuntimeManager::UpdateAtlasTextures()
{
    for (auto it = m_AtlasHashToRecord.begin(); it != m_AtlasHashToRecord.end();)
    {
        it = it->second->referenceCount.load() == 0 ? m_AtlasHashToRecord.erase(it) : std::next(it);
    }
    bool uploaded = false;
    for (const auto& [hash, record] : m_AtlasHashToRecord)
    {
        for (int32_t slot = 0; slot < AtlasTextureRecord::kSlotCount; ++slot)
        {
            // Reads and clears the flag in one step, so a mark set by another thread is not lost
            // between a separate read and write.
            if (record->changed[slot].exchange(0) == 0)
            {
                continue;
            }
            uploaded = true;
            if (Texture2D* texture = LiveTexture(record->textures[slot]))
            {
                texture->Apply(false, false);
            }
        }
    }
    for (const auto& [guid, probeSet] : m_GuidToProbeSet)
    {
        probeSet->ExchangeOutputChanged();
    }
    if (uploaded)
    {
        // Goes up by one per call that found a marked slot, however many there were; debug images
        // of outputs use it to see that they are old.
        ++m_TextureUploadCounter;
    }
    for (size_t i = 0; i < m_AtlasRecords.size();)
    {
        AtlasTextureRecord* record = m_AtlasRecords[i];
        if (record->referenceCount.load() != 0)
        {
            // The index moves on only when the record stays. After a removal the last record takes
            // the free place and must be looked at next: freeing A in A, B, C leaves C, B with the
            // index still at 0.
            ++i;
            continue;
        }
        // Every placement of this record is dropped before the delete; otherwise
        // GetSystemTexturePixels would follow a pointer to freed memory.
        for (auto it = m_SystemPlacements.begin(); it != m_SystemPlacements.end();)
        {
            it = it->second.record == record ? m_SystemPlacements.erase(it) : std::next(it);
        }
        FreeAtlasRecord(record);
        m_AtlasRecords[i] = m_AtlasRecords.back();
        m_AtlasRecords.pop_back();
    }
}

// Expects the kit's systems to be gone. ResetGI flushes their removal and the destructor releases
// the manager before calling this, so that the counts can fall to zero.
void EnlightenRuntimeManager::ReleaseAllAtlasRecords()
{
    for (AtlasTextureRecord* record : m_AtlasRecords)
    {
        if (record->referenceCount.load() > 0)
        {
            // A count above zero means an output still has an address in these pixels, so the
            // textures are not deleted under it.
            ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
            continue;
        }
        FreeAtlasRecord(record);
    }
    m_AtlasRecords.clear();
    m_AtlasHashToRecord.clear();
    m_SystemPlacements.clear();
}

namespace
{
// A side of a debug image, as the atlas textures are bounded.
constexpr int64_t kMaxDebugTextureSide = 16384;

bool IsPointType(int32_t type)
{
    return type == 7;
}
} // namespace

// Sizes one system's image by type: 1 and 2 are the albedo and emission buffers, 3 and 4 the
// outputs, and 7 the input points. Other types give false.
bool EnlightenRuntimeManager::GetDebugTextureSize(const VorlaGI::Guid& system, int32_t type, int32_t& width,
                                                  int32_t& height)
{
    RadiosityData* data = m_RadiosityDataManager.FindSystem(GetDataHashForGUID(system));
    if (data == nullptr)
    {
        return false;
    }
    switch (type)
    {
        case 1:
        case 2:
            return (type == 1 ? data->albedoBuffer : data->emissionBuffer) != nullptr &&
                   RadiosityDataManager::GetAlbedoSize(*data, &width, &height);
        case 3:
        case 4:
            return VorlaGI::GetOutputSize(data->radiosityCore, &width, &height);
        case 7:
        {
            const int32_t points = VorlaGI::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
            if (points < 1)
            {
                return false;
            }
            // Lays the points out in a nearly square image with room for all: 10 points give a
            // width of 3 and a height of 10 / 3 + 1 = 4, so 12 texels. The extra row takes the
            // remainder of the division.
            width = std::max(1, int32_t(std::sqrt(double(points))));
            height = points / width + 1;
            return true;
        }
        default:
            return false;
    }
}

// Fills one chunk's image for the types 1, 2 and 7; the outputs are read from the atlas by
// CreateDebugTexture instead. The pixels must have room for width * height texels.
bool EnlightenRuntimeManager::FillDebugPixels(const VorlaGI::Guid& system, int32_t type, int32_t width, int32_t height,
                                              uint32_t* pixels)
{
    RadiosityData* data = m_RadiosityDataManager.FindSystem(GetDataHashForGUID(system));
    int32_t ownWidth = 0;
    int32_t ownHeight = 0;
    // Every chunk of a grid must have the first chunk's size.
    if (data == nullptr || !GetDebugTextureSize(system, type, ownWidth, ownHeight) || ownWidth != width ||
        ownHeight != height)
    {
        return false;
    }
    const size_t texels = size_t(width) * size_t(height);
    if (!IsPointType(type))
    {
        std::memcpy(pixels, type == 1 ? data->albedoBuffer : data->emissionBuffer, texels * 4);
        return true;
    }
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    const int32_t points = VorlaGI::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    auto* lighting = static_cast<float*>(VorlaGI::KitAlloc(size_t(points) * 4 * sizeof(float)));
    if (manager == nullptr || lighting == nullptr)
    {
        VorlaGI::KitFree(lighting);
        return false;
    }
    // Zeroed, so points the kit does not write show as black and not as leftover memory.
    std::memset(lighting, 0, size_t(points) * 4 * sizeof(float));
    int32_t written = 0;
    manager->EnqueueCopyInputLighting(VorlaGI::CopyInputLightingBufferInfo{system, lighting, points, &written});
    // The queued command holds pointers to the lighting buffer and to a local variable, so it must
    // be finished before the buffer is read and freed and before this method returns.
    manager->Flush();
    std::memset(pixels, 0, texels * 4);
    for (int32_t i = 0; i < points && size_t(i) < texels; ++i)
    {
        VorlaGI::InputWorkspaceLitDebugPoint point;
        if (VorlaGI::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, lighting, i, &point))
        {
            ColorRGBAf colour = point.lighting;
            // The lighting's alpha is replaced so that every valid point is opaque; texels without
            // a point keep the zero written above.
            colour.a = 1.0f;
            const ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(colour);
            std::memcpy(&pixels[i], &bytes, 4);
        }
    }
    VorlaGI::KitFree(lighting);
    return true;
}

// Builds a texture showing one kind of data. For the first chunk system of a terrain the image
// covers the whole terrain, and for any other system just that system. All sizes are checked
// before memory is taken, and a failure returns null without leaving a texture behind.
Texture2D* EnlightenRuntimeManager::CreateDebugTexture(const VorlaGI::Guid& system, int32_t type)
{
    const EnlightenSceneMapping* mapping = SceneMapping();
    const Hash128 hash = HashOfGuid(system);
    const EnlightenSystemInformation* information = mapping != nullptr ? mapping->FindSystemInformation(hash) : nullptr;
    int32_t width = 0;
    int32_t height = 0;
    if (information == nullptr || !GetDebugTextureSize(system, type, width, height) || width < 1 || height < 1)
    {
        return nullptr;
    }
    // The terrain whose first chunk system this is, if any.
    const EnlightenTerrainChunksInformation* terrain = nullptr;
    for (const EnlightenTerrainChunksInformation& entry : mapping->m_TerrainChunks)
    {
        const EnlightenSystemInformation* first =
            entry.firstSystemId >= 0 && size_t(entry.firstSystemId) < mapping->m_Systems.size()
                ? &mapping->m_Systems[size_t(entry.firstSystemId)]
                : nullptr;
        if (first != nullptr && first->inputSystemHash.hash == hash)
        {
            terrain = &entry;
            break;
        }
    }
    const int64_t columns = terrain != nullptr ? terrain->numChunksInX : 1;
    const int64_t rows = terrain != nullptr ? terrain->numChunksInY : 1;
    const bool output = type == 3 || type == 4;
    // Output rectangles of neighbouring chunks share their edge texels.
    const int64_t imageWidth = output ? columns * (width - 1) + 1 : columns * width;
    const int64_t imageHeight = output ? rows * (height - 1) + 1 : rows * height;
    if (columns < 1 || rows < 1 || imageWidth < 1 || imageHeight < 1 || imageWidth > kMaxDebugTextureSide ||
        imageHeight > kMaxDebugTextureSide)
    {
        return nullptr;
    }
    // Every chunk system must be in the mapping before the image is made.
    if (!output && terrain != nullptr &&
        int64_t(terrain->firstSystemId) + columns * rows > int64_t(mapping->m_Systems.size()))
    {
        return nullptr;
    }
    std::vector<uint32_t> image(size_t(imageWidth * imageHeight), 0);
    if (output)
    {
        // Types 3 and 4 are slots 0 and 1 of the atlas.
        Texture2D* atlas = GetAtlasTexture(system, type - 3);
        const SharedTextureData* store = atlas != nullptr ? atlas->GetPixelStore() : nullptr;
        const int64_t atlasWidth = atlas != nullptr ? atlas->GetDataWidth() : 0;
        const int64_t atlasHeight = atlas != nullptr ? atlas->GetDataHeight() : 0;
        // The whole image must lie inside the atlas and the pixel store must hold the full atlas,
        // or the row copies below would read past its end.
        if (store == nullptr || store->GetData() == nullptr || information->atlasOffsetX < 0 ||
            information->atlasOffsetY < 0 || information->atlasOffsetX + imageWidth > atlasWidth ||
            information->atlasOffsetY + imageHeight > atlasHeight ||
            int64_t(store->GetDataSize()) < atlasWidth * atlasHeight * 4)
        {
            return nullptr;
        }
        const auto* texels = reinterpret_cast<const uint32_t*>(store->GetData());
        for (int64_t y = 0; y < imageHeight; ++y)
        {
            // The terrain's chunks are read as a single block that starts at the first system's
            // offset, so no chunk is copied on its own.
            std::memcpy(&image[size_t(y * imageWidth)],
                        &texels[size_t((information->atlasOffsetY + y) * atlasWidth + information->atlasOffsetX)],
                        size_t(imageWidth) * 4);
        }
    }
    else
    {
        std::vector<uint32_t> chunk(size_t(width) * size_t(height));
        const int64_t firstSystem = terrain != nullptr ? terrain->firstSystemId : -1;
        // Chunks follow one another row by row from the terrain's first system. Without a terrain
        // the loop runs once, with the given system.
        for (int64_t j = 0; j < columns * rows; ++j)
        {
            VorlaGI::Guid chunkGuid = system;
            if (terrain != nullptr)
            {
                if (firstSystem + j >= int64_t(mapping->m_Systems.size()))
                {
                    return nullptr;
                }
                const Hash128& chunkHash = mapping->m_Systems[size_t(firstSystem + j)].inputSystemHash.hash;
                chunkGuid = VorlaGI::Guid::FromWords(chunkHash.hashData.u64[0], chunkHash.hashData.u64[1]);
            }
            // One chunk that is missing or of another size gives up the whole image, since the
            // grid has room only for equal chunks.
            if (!FillDebugPixels(chunkGuid, type, width, height, chunk.data()))
            {
                return nullptr;
            }
            const int64_t column = j % columns;
            const int64_t row = j / columns;
            for (int64_t y = 0; y < height; ++y)
            {
                // With 4 columns, chunk 5 is in column 1 of row 1. For chunks of 32 by 32 in an
                // image 128 wide, its first texel goes to 32 * 128 + 32 = 4128.
                std::memcpy(&image[size_t((row * height + y) * imageWidth + column * width)], &chunk[size_t(y * width)],
                            size_t(width) * 4);
            }
        }
    }
    const int32_t encoding = type == 2 || type == 3 ? 2 : 0;
    Texture2D* texture = CreateGITexture2D(
        int32_t(imageWidth), int32_t(imageHeight), kAtlasFormat, encoding,
        FormatString("Vorla GI textype:%d (%dx%d)", type, int32_t(imageWidth), int32_t(imageHeight)).c_str());
    const SharedTextureData* store = texture != nullptr ? texture->GetPixelStore() : nullptr;
    // The store must hold every texel of the image before the copy; if it does not, the new
    // texture is deleted here, as no one else knows of it.
    if (store == nullptr || store->GetData() == nullptr || store->GetDataSize() < image.size() * 4)
    {
        if (texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
        return nullptr;
    }
    if (encoding == 0)
    {
        texture->SetColorSpace(1);
    }
    std::memcpy(store->GetData(), image.data(), image.size() * 4);
    if (type == 1 || type == 2 || type == 7)
    {
        texture->SetFilterMode(0);
    }
    texture->Apply(false, false);
    return texture;
}

// Gives a hash that changes when a debug image should be built again. Albedo and emission follow
// the albedo upload counter, outputs and points the texture upload counter. For any other type
// only the type is hashed, so the value stays the same.
Hash128 EnlightenRuntimeManager::GetDebugTextureChangeHash(const VorlaGI::Guid& system, int32_t type) const
{
    int32_t values[2] = {type, 0};
    size_t count = 1;
    if (type == 1 || type == 2)
    {
        values[1] = m_AlbedoUploadCounter;
        count = 2;
    }
    else if (type == 3 || type == 4 || type == 7)
    {
        values[1] = m_TextureUploadCounter;
        count = 2;
    }
    // The guid's words seed the hash and are overwritten with the result, so two systems with the
    // same type and counter still differ.
    uint64_t first = system.words[0];
    uint64_t second = system.words[1];
    SpookyHash(values, count * sizeof(int32_t), first, second);
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}
