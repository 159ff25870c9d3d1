#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"

#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/RadObjects.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"

#include <algorithm>
#include <cstring>

namespace
{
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

bool MapsGuidTo(const std::map<VorlaGI::Guid, Hash128>& map, const VorlaGI::Guid& guid, const Hash128& hash)
{
    const auto found = map.find(guid);
    return found != map.end() && found->second == hash;
}
} // namespace

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_LightProbeOutput(kMemGI)
    , m_ProcessorCount(GetProcessorCount())
{
}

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

uint32_t EnlightenRuntimeManager::GetUpdateMask() const
{
    if (!RealtimeLightmapsOn())
    {
        return 0;
    }
    const uint32_t mask = kGIUpdateLights | kGIUpdateEnvironment | kGIBeginUpdate | kGIUpdateGI;
    return IsApplicationPlaying() ? mask : mask | 4u;
}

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

Hash128 EnlightenRuntimeManager::GetDataHashForGUID(const VorlaGI::Guid& guid) const
{
    const auto found = m_GuidToDataHash.find(guid);
    return found != m_GuidToDataHash.end() ? found->second : Hash128();
}

int32_t EnlightenRuntimeManager::CalculateWorkerThreadCount(int32_t processors)
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    const float share =
        std::clamp(float(settings != nullptr ? settings->GetRuntimeCPUUsage() : 25) / 100.0f, 0.0f, 1.0f);
    const int32_t count = std::min(int32_t(share * float(processors)), processors);
    return std::max(count, 1);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Flush();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    m_RadiosityDataManager.ClearAll();
}

VorlaGI::UpdateManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
    {
        VorlaGI::UpdateManagerProperties properties;
        properties.textureAllocator = m_TextureAllocator;
        m_WorkerThreadCount = CalculateWorkerThreadCount(m_ProcessorCount);
        properties.threadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
        if (properties.threadGroup == nullptr)
        {
            return nullptr;
        }
        m_UpdateManager = VorlaGI::CreateUpdateManager(properties);
        if (m_UpdateManager == nullptr)
        {
            properties.threadGroup->Release();
        }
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

void EnlightenRuntimeManager::RepairSystemState(HashedSortedArray<Hash128>& wanted, int32_t& changes)
{
    changes = 0;
    if (m_AddedSystems.GetHash() == wanted.GetHash())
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

void EnlightenRuntimeManager::RepairProbeSetState(HashedSortedArray<Hash128>& wanted, int32_t& changes,
                                                  const LightProbes* probes)
{
    changes = 0;
    if (m_AddedProbeSets.GetHash() == wanted.GetHash())
    {
        return;
    }
    ProbeSetDiff diff;
    const int32_t found = int32_t(DiffSortedArrays(m_AddedProbeSets, wanted, diff));
    for (const Hash128& hash : wanted)
    {
        if (probes == nullptr || probes->FindProbeSet(hash) == probes->GetProbeSetLookup().end())
        {
            return;
        }
    }
    changes = found;
    if (changes > 0 && !ApplyProbeSetChanges(diff, probes))
    {
        ErrorString("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.");
    }
}

void EnlightenRuntimeManager::RepairCubeMapState(HashedSortedArray<WantedCubeMapRecord>& wanted, int32_t& changes)
{
    changes = 0;
    if (m_AddedCubeMaps.GetHash() == wanted.GetHash())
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

void EnlightenRuntimeManager::UpdateProbeSets(const LightProbes* probes)
{
    int32_t changes = 0;
    RepairProbeSetState(m_RadiosityDataManager.GetLoadedProbeSets(), changes, probes);
    if (changes > 0)
    {
        KeepEverythingUpdating();
    }
}

bool EnlightenRuntimeManager::ApplySystemChanges(SystemDiff& diff)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    const EnlightenSceneMapping* mapping = SceneMapping();
    for (const AddedSystemRecord& removal : diff.removals)
    {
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
        const VorlaGI::Guid guid = VorlaGI::GetSystemGuid(record->radiosityCore);
        if (mapping == nullptr || !mapping->HasRadiositySystem(hash))
        {
            // Data the scene does not place: kept as added so the diff settles, never given to the kit.
            m_AddedSystems.Add({hash, guid});
            continue;
        }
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
        manager->EnqueueSetParameter(guid, &SetSystemEnvironmentGuid, m_EnvironmentGuid);
        m_AddedSystems.Add({hash, guid});
        m_GuidToSystem[guid] = system;
        m_GuidToDataHash[guid] = hash;
        RenderSystemAlbedo(guid);
    }
    return succeeded;
}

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

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, const VorlaGI::RadProbeSetCore* core,
                                          const LightProbes* probes)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    // The kit writes one entry per probe from the set's first probe on: a set that does not fit the
    // output (an asset whose offsets disagree with the data) would be written past its end.
    const int32_t first = probes != nullptr ? probes->GetProbeSetOffset(hash) : -1;
    const int64_t count = VorlaGI::GetNumberOfProbes(core);
    VorlaGI::ProbeSet* probeSet = nullptr;
    if (manager != nullptr && first >= 0 && count >= 0 && int64_t(first) + count <= int64_t(m_LightProbeOutput.size()))
    {
        probeSet = manager->AllocateProbeSet(core, 0, nullptr, 4, m_LightProbeOutput[size_t(first)].sh[0]);
    }
    if (probeSet == nullptr)
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    if (VorlaGI::GetEnvironmentResolution(core) != kEnvironmentResolution)
    {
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

void EnlightenRuntimeManager::SetSystemEnvironmentGuid(VorlaGI::CpuSystem& system, const VorlaGI::Guid& guid)
{
    if (system.GetEnvironmentGuid() != guid)
    {
        system.SetEnvironmentGuid(guid);
        system.MarkForUpdate();
    }
}

void EnlightenRuntimeManager::SetProbeSetEnvironmentGuid(VorlaGI::ProbeSet& probeSet, const VorlaGI::Guid& guid)
{
    probeSet.SetEnvironmentGuid(guid);
}

void EnlightenRuntimeManager::SetCubeMapEnvironmentGuid(VorlaGI::CubeMap& cubeMap, const VorlaGI::Guid& guid)
{
    cubeMap.SetEnvironmentGuid(guid);
}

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

void EnlightenRuntimeManager::ResetProbeOutput(int32_t probes)
{
    if (m_UpdateManager != nullptr)
    {
        RemoveAllProbeSets();
    }
    m_LightProbeOutput.resize_uninitialized(size_t(probes < 0 ? 0 : probes));
    if (!m_LightProbeOutput.empty())
    {
        std::memset(m_LightProbeOutput.data(), 0, m_LightProbeOutput.size() * sizeof(SphericalHarmonicsL1));
    }
}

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

bool EnlightenRuntimeManager::RenderSystemAlbedo(const VorlaGI::Guid&)
{
    ++m_RenderSystemAlbedoCalls;
    return false;
}
