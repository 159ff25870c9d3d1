/*
 * Owns precomputed GI data in three maps keyed by hash: system records, probe set cores and cube
 * map cores. Beside each map a set of hashes lists the loaded entries, and removing or clearing
 * updates both. A load reads into a local pointer first and replaces the stored object only once
 * that read succeeds. A system is listed only when LoadSystemCore succeeds, and new probe sets
 * wait in a separate set until CommitProbeSets. Albedo and emission buffers are made on first
 * request.
 */
#include "Runtime/Lighting/GI/RadiosityDataManager.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIImage.h"

#include <cstring>

RadiosityDataManager::~RadiosityDataManager()
{
    ClearAll();
}

// Records may be only partly filled, so each release call must accept an empty field. The final
// assignment resets the record, so no released pointer stays in it.
void RadiosityDataManager::ReleaseRecord(RadiosityData& record)
{
    VorlaGI::ReleaseInputWorkspace(record.inputWorkspace);
    VorlaGI::ReleaseVisibilityData(record.visibilityData);
    VorlaGI::ReleaseRadSystemCore(record.radiosityCore);
    VorlaGI::ReleaseTextureAlbedoWorkspaceMaterialData(record.albedoMaterialData);
    ReleaseRadiosityNormalTexture(record.normalTexture);
    GIImage::Destroy(record.chartMap);
    VorlaGI::KitFree(record.albedoBuffer);
    VorlaGI::KitFree(record.emissionBuffer);
    record = RadiosityData();
}

namespace
{
// Reads one file into the record's field (the record made when missing); the field's old object
// goes. A failed read changes nothing.
template <class T, class Loader, class Release>
bool LoadIntoRecord(std::map<Hash128, RadiosityData>& systems, const char* baseFolder, const Hash128& hash,
                    T* RadiosityData::*field, Loader load, Release release)
{
    T* object = nullptr;
    if (!load(baseFolder, hash, &object))
    {
        return false;
    }
    RadiosityData& record = systems[hash];
    release(record.*field);
    record.*field = object;
    return true;
}
} // namespace

// May run before LoadSystemCore: FindSystem then returns the new record although its hash is not
// yet in m_LoadedSystems. The visibility and albedo loads below behave the same way.
bool RadiosityDataManager::LoadInputWorkspace(const char* baseFolder, const Hash128& hash)
{
    return LoadIntoRecord(
        m_Systems, baseFolder, hash, &RadiosityData::inputWorkspace,
        [](const char* base, const Hash128& h, VorlaGI::InputWorkspace** out)
        { return LoadGIInputWorkspace(base, h, out); },
        VorlaGI::ReleaseInputWorkspace);
}

bool RadiosityDataManager::LoadVisibilityData(const char* baseFolder, const Hash128& hash)
{
    return LoadIntoRecord(m_Systems, baseFolder, hash, &RadiosityData::visibilityData, LoadGIVisibilityData,
                          VorlaGI::ReleaseVisibilityData);
}

bool RadiosityDataManager::LoadAlbedoMaterialData(const char* baseFolder, const Hash128& hash)
{
    return LoadIntoRecord(m_Systems, baseFolder, hash, &RadiosityData::albedoMaterialData, LoadGIAlbedoMaterialData,
                          VorlaGI::ReleaseTextureAlbedoWorkspaceMaterialData);
}

// Needs three files: core, normal texture and chart map. A failed core read leaves the old state
// alone; a failure of either other one removes the whole system, including workspaces loaded
// earlier under this hash.
bool RadiosityDataManager::LoadSystemCore(const char* baseFolder, const Hash128& hash)
{
    VorlaGI::RadSystemCore* core = nullptr;
    if (!LoadGISystemCore(baseFolder, hash, &core))
    {
        return false;
    }
    RadiosityData& record = m_Systems[hash];
    VorlaGI::ReleaseRadSystemCore(record.radiosityCore);
    record.radiosityCore = core;

    RadiosityNormalTexture* normals = nullptr;
    GIImage* chartMap = nullptr;
    if (!LoadGINormalTexture(baseFolder, hash, &normals) || !LoadGIChartMap(baseFolder, hash, &chartMap))
    {
        // The chart map is read only after the normals succeeded, so normals may be left over here
        // that no record owns yet. RemoveSystem erases the entry, so `record` must not be touched
        // after it.
        ReleaseRadiosityNormalTexture(normals);
        RemoveSystem(hash);
        return false;
    }
    ReleaseRadiosityNormalTexture(record.normalTexture);
    GIImage::Destroy(record.chartMap);
    record.normalTexture = normals;
    record.chartMap = chartMap;
    m_LoadedSystems.Add(hash);
    return true;
}

bool RadiosityDataManager::LoadProbeSet(const char* baseFolder, const Hash128& hash)
{
    VorlaGI::RadProbeSetCore* core = nullptr;
    if (!LoadGIProbeSetCore(baseFolder, hash, &core))
    {
        return false;
    }
    VorlaGI::RadProbeSetCore*& slot = m_ProbeSets[hash];
    VorlaGI::ReleaseRadProbeSetCore(slot);
    slot = core;
    m_NewProbeSets.Add(hash);
    return true;
}

void RadiosityDataManager::CommitProbeSets()
{
    // `added` refers to the pending set's own storage, so it must be copied out before Clear. A
    // hash committed earlier and loaded again appears twice until the next sort drops one.
    const dynamic_array<Hash128>& added = m_NewProbeSets.Sorted();
    m_LoadedProbeSets.Append(added.begin(), added.end());
    m_NewProbeSets.Clear();
}

void RadiosityDataManager::SetCubeMapCore(const Hash128& hash, VorlaGI::RadCubeMapCore* core)
{
    VorlaGI::RadCubeMapCore*& slot = m_CubeMaps[hash];
    // Setting the core already stored must not release it, or the slot would keep a freed pointer.
    if (slot != core)
    {
        VorlaGI::ReleaseRadCubeMapCore(slot);
    }
    slot = core;
    // Add marks the set changed even for a known hash, so this check keeps its content hash valid
    // when only the core is swapped.
    if (!m_LoadedCubeMaps.Contains(hash))
    {
        m_LoadedCubeMaps.Add(hash);
    }
}

RadiosityData* RadiosityDataManager::FindSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

// Gives the address of the slot, so the caller can swap the core in place. Map nodes do not move,
// so it holds until this entry is erased.
VorlaGI::RadProbeSetCore** RadiosityDataManager::FindProbeSetCore(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}

VorlaGI::RadCubeMapCore** RadiosityDataManager::FindCubeMapCore(const Hash128& hash)
{
    auto found = m_CubeMaps.find(hash);
    return found != m_CubeMaps.end() ? &found->second : nullptr;
}

void RadiosityDataManager::RemoveSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found == m_Systems.end())
    {
        return;
    }
    ReleaseRecord(found->second);
    m_Systems.erase(found);
    // A record whose core never loaded was not listed, and Erase then just returns false.
    m_LoadedSystems.Erase(hash);
}

void RadiosityDataManager::RemoveCubeMap(const Hash128& hash)
{
    auto found = m_CubeMaps.find(hash);
    if (found == m_CubeMaps.end())
    {
        return;
    }
    VorlaGI::ReleaseRadCubeMapCore(found->second);
    m_CubeMaps.erase(found);
    m_LoadedCubeMaps.Erase(hash);
}

bool RadiosityDataManager::GetAlbedoSize(const RadiosityData& record, int32_t* width, int32_t* height)
{
    return record.radiosityCore != nullptr && VorlaGI::GetTextureAlbedoSize(record.radiosityCore, width, height);
}

// Needs a loaded core, which gives the size. Both buffers are replaced together, so a pointer
// taken from either one earlier is dead after a successful call.
bool RadiosityDataManager::AllocateBuffers(RadiosityData& record)
{
    int32_t width = 0;
    int32_t height = 0;
    if (!GetAlbedoSize(record, &width, &height) || width < 1 || height < 1)
    {
        return false;
    }
    VorlaGI::KitFree(record.albedoBuffer);
    VorlaGI::KitFree(record.emissionBuffer);
    // Four bytes per texel, so 256 by 128 takes 131072 bytes; widening first keeps the product out
    // of int32_t arithmetic.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    record.albedoBuffer = static_cast<uint32_t*>(VorlaGI::KitAlloc(bytes));
    record.emissionBuffer = static_cast<uint32_t*>(VorlaGI::KitAlloc(bytes));
    if (record.albedoBuffer != nullptr)
    {
        std::memset(record.albedoBuffer, 0, bytes);
    }
    if (record.emissionBuffer != nullptr)
    {
        std::memset(record.emissionBuffer, 0, bytes);
    }
    return record.albedoBuffer != nullptr && record.emissionBuffer != nullptr;
}

uint32_t* RadiosityDataManager::GetAlbedoBuffer(RadiosityData& record)
{
    if (record.albedoBuffer == nullptr && !AllocateBuffers(record))
    {
        return nullptr;
    }
    return record.albedoBuffer;
}

uint32_t* RadiosityDataManager::GetEmissionBuffer(RadiosityData& record)
{
    if (record.emissionBuffer == nullptr && !AllocateBuffers(record))
    {
        return nullptr;
    }
    return record.emissionBuffer;
}

void RadiosityDataManager::ReleaseAlbedoAndEmissionBuffers()
{
    for (auto& [hash, record] : m_Systems)
    {
        VorlaGI::KitFree(record.albedoBuffer);
        VorlaGI::KitFree(record.emissionBuffer);
        // Null makes the next getter call allocate again, zeroed and at the core's current size.
        record.albedoBuffer = nullptr;
        record.emissionBuffer = nullptr;
    }
}

void RadiosityDataManager::ClearSystems()
{
    for (auto& [hash, record] : m_Systems)
    {
        ReleaseRecord(record);
    }
    m_Systems.clear();
    m_LoadedSystems.Clear();
}

void RadiosityDataManager::ClearProbeSets()
{
    for (auto& [hash, core] : m_ProbeSets)
    {
        VorlaGI::ReleaseRadProbeSetCore(core);
    }
    m_ProbeSets.clear();
    m_LoadedProbeSets.Clear();
    // Pending hashes go as well, or the next CommitProbeSets would list sets whose cores are gone.
    m_NewProbeSets.Clear();
}

void RadiosityDataManager::ClearCubeMaps()
{
    for (auto& [hash, core] : m_CubeMaps)
    {
        VorlaGI::ReleaseRadCubeMapCore(core);
    }
    m_CubeMaps.clear();
    m_LoadedCubeMaps.Clear();
}

void RadiosityDataManager::ClearAll()
{
    ClearSystems();
    ClearProbeSets();
    ClearCubeMaps();
}
