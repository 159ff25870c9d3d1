// The runtime manager's inputs to the kit: lights, the environment, and each system's albedo and
// emission rendered through the meta pass.
#include "Platform/GIKit/InputLight.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/RadObjects.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GIAlbedoPostProcess.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/GIInputConversion.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstring>
#include <vector>

namespace
{
// Keeps the word order, so HashOfSystemGuid turns the guid back into the same hash.
VorlaGI::Guid GuidOfHash(const Hash128& hash)
{
    return VorlaGI::Guid::FromWords(hash.hashData.u64[0], hash.hashData.u64[1]);
}

Hash128 HashOfSystemGuid(const VorlaGI::Guid& guid)
{
    Hash128 hash;
    hash.hashData.u64[0] = guid.words[0];
    hash.hashData.u64[1] = guid.words[1];
    return hash;
}

const EnlightenSceneMapping* CurrentSceneMapping()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

GISettings CurrentGISettings()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr ? settings->GetGISettings() : GISettings();
}

// The renderers of a system as the meta pass draws them.
GIRenderEntries BuildRenderEntries(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash)
{
    GIRenderEntries entries(kMemTempAlloc);
    const int32_t systemIndex = mapping.FindSystemIndex(inputSystemHash);
    const EnlightenRendererInformation* first = mapping.GetRendererInformationForSystem(systemIndex);
    const uint32_t count = mapping.GetSystemRendererSize(systemIndex);
    // A system without renderer records leaves first null and gives an empty list.
    for (uint32_t i = 0; first != nullptr && i < count; ++i)
    {
        const EnlightenRendererInformation& record = first[i];
        GIRenderEntry entry;
        entry.instanceID = record.renderer.GetInstanceID();
        // A renderer that is not loaded gives null here and still gets an entry, placed from its
        // record.
        const auto* renderer = dynamic_cast<const BaseRenderer*>(FindLoadedObject(entry.instanceID));
        entry.lightmapST = CalculateDynamicLightmapST(renderer, record);
        int32_t firstChunkSystem = 0;
        Vector4f chunk;
        if (mapping.FindTerrainChunks(entry.instanceID, firstChunkSystem, nullptr, nullptr) &&
            mapping.GetTerrainChunkUVScaleOffset(entry.instanceID, inputSystemHash, chunk))
        {
            entry.terrainScale = Vector2f(chunk.x, chunk.y);
            entry.terrainOffset = Vector2f(chunk.z, chunk.w);
            const Vector4f st = entry.lightmapST;
            // Joins two steps into one: the chunk's scale and offset first, then the lightmap's.
            // With st.x 0.5, st.z 0.25, chunk.x 4 and chunk.z -1, the scale is 2 and the offset
            // 0.25 - 0.5 = -0.25; u = 0.25 becomes 0 in the chunk and 0.25 in the lightmap, as 2 *
            // 0.25 - 0.25 gives directly.
            entry.lightmapST = Vector4f(st.x * chunk.x, st.y * chunk.y, st.z + st.x * chunk.z, st.w + st.y * chunk.w);
        }
        entries.push_back(entry);
    }
    return entries;
}
} // namespace

// Brings the tracked light set and the kit up to date. Removals go first, so a hash in both lists
// ends up present. The set is changed even without an update manager.
void EnlightenRuntimeManager::UpdateLights(const GILightChanges& changes)
{
    HashedSortedArray<GILightRecord>& lights = GetLightSet();
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    bool sent = false;
    for (const GILightRecord& record : changes.removed)
    {
        if (manager != nullptr)
        {
            manager->EnqueueRemoveLight(GuidOfHash(record.hash));
        }
        lights.Erase(record.hash);
        sent = true;
    }
    for (const GILightRecord& record : changes.added)
    {
        lights.Add(record);
        const Light* light = GetLoadedLight(record.instanceID);
        VorlaGI::InputLight input;
        // A light that is not loaded or cannot be converted stays in the set, but nothing is sent
        // to the kit for it.
        if (light != nullptr && ConvertLightForGI(*light, input) && manager != nullptr)
        {
            manager->EnqueueUpdateLight(GuidOfHash(record.hash), input);
            sent = true;
        }
    }
    if (sent && manager != nullptr)
    {
        manager->EnqueueSetAllRemainingUpdates(-1);
    }
}

// With baked lightmaps off, the base class's hash counts. With them on, it counts only for
// lighting mode 0 with realtime lightmaps enabled. Any other case gives the empty hash, which
// UpdateEnvironment takes as having no environment.
Hash128 EnlightenRuntimeManager::GetEnvironmentHash() const
{
    const GISettings gi = CurrentGISettings();
    if ((gi.m_EnvironmentLightingMode == 0 && gi.m_EnableRealtimeLightmaps) || !gi.m_EnableBakedLightmaps)
    {
        return GISceneManagerClient::GetEnvironmentHash();
    }
    return Hash128();
}

void EnlightenRuntimeManager::ReleaseEnvironmentBuffer()
{
    if (m_EnvironmentBuffer != nullptr)
    {
        MemFreeLabelled(m_EnvironmentBuffer, kMemGI);
    }
    m_EnvironmentBuffer = nullptr;
    // The size goes to zero with the pointer, so the next UpdateEnvironment allocates again.
    m_EnvironmentBufferSize = 0;
}

// A non-empty hash captures the environment and queues it under m_EnvironmentGuid; an empty one
// takes it out of the kit. Either way all objects are marked, because their lighting depended on
// the old environment.
void EnlightenRuntimeManager::UpdateEnvironment(const Hash128& hash)
{
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    if (hash != Hash128())
    {
        // Size in bytes: a resolution of 8 takes 8 * 8 * 96 = 6144. The buffer is kept as long as
        // this size stays the same.
        const size_t size = size_t(m_EnvironmentResolution) * size_t(m_EnvironmentResolution) * 96;
        if (m_EnvironmentBufferSize != size)
        {
            ReleaseEnvironmentBuffer();
            m_EnvironmentBuffer =
                static_cast<float*>(MemAllocLabelledWithOptions(size, 16, kMemGI, 1, __FILE__, __LINE__));
            // After a failed allocation the stored size stays zero, so the next call tries again.
            if (m_EnvironmentBuffer != nullptr)
            {
                m_EnvironmentBufferSize = size;
            }
        }
        const bool captured =
            m_EnvironmentBuffer != nullptr && CaptureGIEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer);
        if (manager != nullptr)
        {
            if (captured)
            {
                manager->EnqueueUpdateEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
            }
            else
            {
                // A failed capture removes the environment, so the kit does not go on lighting
                // with the previous one.
                manager->EnqueueRemoveEnvironment(m_EnvironmentGuid);
            }
            manager->EnqueueMarkAllForUpdate();
            manager->EnqueueSetAllRemainingUpdates(-1);
        }
    }
    else if (manager != nullptr)
    {
        manager->EnqueueRemoveEnvironment(m_EnvironmentGuid);
        manager->EnqueueMarkAllForUpdate();
    }
    GISceneManagerClient::UpdateEnvironment(hash);
}

// Only a complete refresh is queued for upload. Emission is rendered when realtime lightmaps are
// on, and takes in baked emissive materials when baked lightmaps are off.
bool EnlightenRuntimeManager::RenderSystemAlbedo(const VorlaGI::Guid& system)
{
    ++m_RenderSystemAlbedoCalls;
    const GISettings gi = CurrentGISettings();
    if (!RefreshSystemAlbedo(system, gi.m_EnableRealtimeLightmaps, !gi.m_EnableBakedLightmaps))
    {
        return false;
    }
    m_PendingUploads.insert(system);
    return true;
}

// Renders into a scratch image and copies it to the record's buffers only on success, so a failed
// albedo render leaves the old texels. If the emission render fails, the albedo is already
// replaced, but the false result keeps RenderSystemAlbedo from queueing the system.
bool EnlightenRuntimeManager::RefreshSystemAlbedo(const VorlaGI::Guid& system, bool withEmission, bool bakedEmission)
{
    const Hash128 dataHash = GetDataHashForGUID(system);
    RadiosityData* record = dataHash != Hash128() ? m_RadiosityDataManager.FindSystem(dataHash) : nullptr;
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    if (record == nullptr || mapping == nullptr)
    {
        return false;
    }
    uint32_t* albedo = m_RadiosityDataManager.GetAlbedoBuffer(*record);
    uint32_t* emission = m_RadiosityDataManager.GetEmissionBuffer(*record);
    int32_t width = 0;
    int32_t height = 0;
    // The limit is half of kMaxSide because the images are rendered at twice the width and height.
    if (albedo == nullptr || emission == nullptr || !RadiosityDataManager::GetAlbedoSize(*record, &width, &height) ||
        width < 1 || height < 1 || width > GIAlbedoPostProcess::kMaxSide / 2 ||
        height > GIAlbedoPostProcess::kMaxSide / 2)
    {
        return false;
    }
    // The chart map comes from a file: one laid out unlike the rendered image would be read past
    // its end, so the system is dilated without charts.
    const GIImage* charts = record->chartMap;
    if (charts != nullptr && !GIAlbedoPostProcess::ChartMapFits(charts, 2 * width, 2 * height))
    {
        // The insert succeeds only the first time, so each system's mismatch is logged once and
        // not at every render.
        if (m_ReportedChartMaps.insert(system).second)
        {
            ErrorString(FormatString("GI chart map %dx%d does not match albedo image %dx%d", charts->width,
                                     charts->height, 2 * width, 2 * height)
                            .c_str());
        }
        charts = nullptr;
    }
    const GIRenderEntries entries = BuildRenderEntries(*mapping, HashOfSystemGuid(system));
    const size_t texels = size_t(width) * size_t(height);
    std::vector<uint32_t> rendered(texels);
    if (!RenderGIAlbedo(2 * width, 2 * height, entries, rendered.data(), 1, 1, kGIMetaAlbedo, true, charts))
    {
        return false;
    }
    std::memcpy(albedo, rendered.data(), texels * 4);
    if (!withEmission)
    {
        // Emission left from an earlier render would otherwise still be uploaded with the new
        // albedo.
        std::memset(emission, 0, texels * 4);
        return true;
    }
    const int32_t flags = bakedEmission ? kGIMetaRealtimeEmissive | kGIMetaBakedEmissive : kGIMetaRealtimeEmissive;
    if (!RenderGIEmission(2 * width, 2 * height, entries, rendered.data(), 1, 1, flags, true, charts))
    {
        return false;
    }
    std::memcpy(emission, rendered.data(), texels * 4);
    return true;
}

// Writes one renderer's emission into the system's buffer without a meta pass, finding its texels
// through the albedo material data. The record must already have its emission buffer and material
// data.
bool EnlightenRuntimeManager::SetRendererEmission(const Hash128& instanceHash, RadiosityData* record,
                                                  const ColorRGBAf& color)
{
    int32_t width = 0;
    int32_t height = 0;
    if (record == nullptr || !RadiosityDataManager::GetAlbedoSize(*record, &width, &height) ||
        record->emissionBuffer == nullptr || record->albedoMaterialData == nullptr)
    {
        return false;
    }
    // The colour channels come in gamma space and are stored linear; alpha passes through as it
    // is.
    const ColorRGBAf linear(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                            color.a);
    const int32_t size = VorlaGI::CalcMaterialGuidsLookupWorkspaceSize(record->albedoMaterialData);
    void* workspace = size > 0 ? MemAllocLabelledWithOptions(size_t(size), 8, kMemGI, 1, __FILE__, __LINE__) : nullptr;
    // The same 97 goes to the kit as emissionScale in UploadPendingAlbedo, so the two values must
    // change together.
    const Vector4f scale(97.0f, 97.0f, 97.0f, 97.0f);
    const ColorRGBAf zero(0.0f, 0.0f, 0.0f, 0.0f);
    // The null in the albedo's place leaves the albedo alone; only the emission buffer is passed
    // for writing.
    const bool done = VorlaGI::UpdateMaterialInAlbedoTextures(
        record->albedoMaterialData, nullptr, record->emissionBuffer, width, height, GuidOfHash(instanceHash),
        VorlaGI::TexelWindow{-1, -1}, VorlaGI::TexelWindow{-1, -1}, scale, zero, linear, zero, scale, workspace);
    if (workspace != nullptr)
    {
        MemFreeLabelled(workspace, kMemGI);
    }
    return done;
}

// The renderer's record leads to its system. The radiosity hash finds the precomputed data, while
// the input hash, as a guid, names the system in the kit and in m_PendingUploads.
bool EnlightenRuntimeManager::UpdateRendererEmission(Renderer& renderer, const ColorRGBAf& color)
{
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    const EnlightenRendererInformation* information =
        mapping != nullptr ? mapping->FindRendererInformation(renderer.GetInstanceID()) : nullptr;
    if (information == nullptr || information->systemId < 0 ||
        size_t(information->systemId) >= mapping->m_Systems.size())
    {
        return false;
    }
    const EnlightenSystemInformation& system = mapping->m_Systems[size_t(information->systemId)];
    RadiosityData* record = m_RadiosityDataManager.FindSystem(system.radiositySystemHash.hash);
    // GetEmissionBuffer has to come before SetRendererEmission, which turns down a record whose
    // emissionBuffer is null.
    if (record == nullptr || m_RadiosityDataManager.GetEmissionBuffer(*record) == nullptr ||
        !SetRendererEmission(information->instanceHash.hash, record, color))
    {
        return false;
    }
    m_PendingUploads.insert(GuidOfHash(system.inputSystemHash.hash));
    return true;
}

void EnlightenRuntimeManager::ReleaseInputBuffers()
{
    GISceneManagerClient::ReleaseInputBuffers();
    m_RadiosityDataManager.ReleaseAlbedoAndEmissionBuffers();
}

// Only notes the system; RenderPendingSystems does the work in the next UpdateGI. Being a set,
// m_PendingRenders renders a system once however many of its renderers were marked.
bool EnlightenRuntimeManager::MarkRendererSystemDirty(int32_t rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    const Hash128 system = mapping != nullptr ? mapping->GetInputSystemHashForRenderer(rendererInstanceID) : Hash128();
    if (system == Hash128())
    {
        return false;
    }
    m_PendingRenders.insert(GuidOfHash(system));
    return true;
}

void EnlightenRuntimeManager::RenderPendingSystems()
{
    const std::set<VorlaGI::Guid> pending = std::move(m_PendingRenders);
    // A moved-from set has no promised content, so it is cleared. Working on the local copy lets
    // marks made while rendering wait for the next round.
    m_PendingRenders.clear();
    for (const VorlaGI::Guid& system : pending)
    {
        RenderSystemAlbedo(system);
    }
}

// Hands the kit the buffers of every queued system in one go. Must run after RenderPendingSystems,
// which fills the queue.
void EnlightenRuntimeManager::UploadPendingAlbedo()
{
    if (m_PendingUploads.empty())
    {
        return;
    }
    VorlaGI::UpdateManager* manager = GetUpdateManager();
    for (const VorlaGI::Guid& system : m_PendingUploads)
    {
        const Hash128 dataHash = GetDataHashForGUID(system);
        RadiosityData* record = dataHash != Hash128() ? m_RadiosityDataManager.FindSystem(dataHash) : nullptr;
        // A system without data or manager is passed over and leaves the queue with the rest; it
        // needs a new render or emission change to come back.
        if (record == nullptr || manager == nullptr)
        {
            continue;
        }
        VorlaGI::SystemAlbedoData data;
        data.albedo = m_RadiosityDataManager.GetAlbedoBuffer(*record);
        data.emission = m_RadiosityDataManager.GetEmissionBuffer(*record);
        data.emissionScale = 97.0f;
        if (data.albedo != nullptr && data.emission != nullptr)
        {
            manager->EnqueueSetParameter(system, &VorlaGI::CpuSystem::ApplyAlbedoData, data);
        }
    }
    // Raised once per batch, not per system; GetDebugTextureChangeHash uses it to show that albedo
    // or emission images are out of date.
    ++m_AlbedoUploadCounter;
    m_PendingUploads.clear();
}
