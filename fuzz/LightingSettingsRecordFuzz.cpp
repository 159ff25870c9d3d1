// The binary, byte-swapped and type-tree-checked reads of the RenderSettings, Skybox, LightmapSettings
// (with its lightmap slots and global-illumination settings) and LightProbeGroup records from
// arbitrary bytes, then the steps a load runs on them and the answers rendering asks of them.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 RenderSettings, 1 Skybox, 2 LightmapSettings, 3
// LightProbeGroup), then the record's bytes, each 16-byte stream block in its own allocation so that
// a read past any block shows. A record the checked read refuses leaves the object's stored fields as
// they were.
//
// After each LightmapSettings read every lookup of its real-time GI scene mapping runs, and the
// mapping places the two systems of a small precomputed room (its records renamed after them, atlas
// sizes kept below 257 texels so the textures stay small) in atlases for a GI runtime manager that
// holds the room: no system may get output memory that its rectangle would leave. The GI debug
// view steps its selection over the read renderers and never leaves the list.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"
#include "Runtime/Lighting/LightProbeGroup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "fuzz/FuzzLeakScans.h"
#include "fuzz/FuzzRecordStream.h"
#include "tools/databuilder/GISampleFiles.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
template <class T>
std::vector<uint8_t> Written(T& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

template <class T>
T* ReadRecord(uint8_t mode, FuzzRecordStream& stream)
{
    T* object = NewFuzzRecordObject<T>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*object, stream);
            break;
        case 1:
            ReadFuzzSwapped(*object, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = Written(*object);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
                object->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            if (corrupt && Written(*object) != before)
            {
                std::abort();
            }
            break;
        }
    }
    object->CheckConsistency();
    return object;
}

void CheckRenderSettings(uint8_t mode, FuzzRecordStream& stream)
{
    RenderSettings* settings = ReadRecord<RenderSettings>(mode, stream);
    // Whatever fog, ambient and texture references were read, the load's step (leaving the scene's
    // lights alone) and the ambient set-up only write the global values.
    settings->AfterLoad(1);
    settings->SetupAmbient();
    const float amount = settings->GetFogAmount(100.0f);
    // The repaired density keeps the amount a fraction, or not a number from a stored one.
    if (amount < 0.0f || amount > 1.0f)
    {
        std::abort();
    }
    settings->GetSpotCookie();
    settings->GetSkyboxMaterial();
    DeleteObjectNow(settings);
}

// A component read alone may name any game object; it is taken off that object's list before it goes.
void DetachFromOwner(Vorla::Component& component)
{
    if (Vorla::GameObject* owner = component.GetGameObjectPtr())
    {
        const int32_t index = owner->IndexOfComponent(&component);
        if (index >= 0)
        {
            owner->RemoveComponentEntry(size_t(index));
        }
    }
}

void CheckLightProbeGroup(uint8_t mode, FuzzRecordStream& stream)
{
    LightProbeGroup* group = ReadRecord<LightProbeGroup>(mode, stream);
    group->AfterLoad(1);
    // Read alone it was never enabled in an active game object, so it is not listed.
    if (group->GetListNode().IsLinked())
    {
        std::abort();
    }
    DetachFromOwner(*group);
    DeleteObjectNow(group);
}

void CheckSkybox(uint8_t mode, FuzzRecordStream& stream)
{
    Skybox* skybox = ReadRecord<Skybox>(mode, stream);
    skybox->GetMaterial();
    DetachFromOwner(*skybox);
    DeleteObjectNow(skybox);
}

// The room's two systems added to a manager of their own, with its own kit allocator.
struct GIRoom
{
    VorlaGI::CountingAllocator allocator;
    std::unique_ptr<ScopedCurrentTestDevice> device;
    GISample sample;
    std::unique_ptr<EnlightenRuntimeManager> manager;
};

GIRoom* g_Room = nullptr;

VorlaGI::Guid GuidOf(const Hash128& hash)
{
    return VorlaGI::Guid::FromWords(hash.hashData.u64[0], hash.hashData.u64[1]);
}

void SetUpGIRoom()
{
    // The room is the only GI here: the start-up runtime goes, and the build's own allocator with it.
    DestroyEnlightenRuntime();
    FileSystem::Create();
    FileSystem::Get().MountMemoryFileSystem();
    g_Room = new GIRoom();
    g_Room->device = std::make_unique<ScopedCurrentTestDevice>();
    const char* dataFolder = "mem:/lighting-fuzz/Data";
    std::string error;
    if (!BuildGISampleFiles(dataFolder, g_Room->sample, error))
    {
        std::abort();
    }
    VorlaGI::SetAllocator(&g_Room->allocator);
    LightmapSettings* settings = NewFuzzRecordObject<LightmapSettings>(kMemBaseObject);
    EnlightenSceneMapping mapping;
    std::vector<Hash128> hashes;
    for (const GISampleSystem& system : g_Room->sample.systems)
    {
        EnlightenSystemInformation record;
        record.inputSystemHash.hash = system.inputSystemHash;
        record.radiositySystemHash.hash = system.radiositySystemHash;
        mapping.m_Systems.push_back(record);
        hashes.push_back(system.radiositySystemHash);
    }
    settings->SetEnlightenSceneMapping(mapping);
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    g_Room->manager = std::make_unique<EnlightenRuntimeManager>();
    g_Room->manager->LoadSystemData(GISampleGIFolder(dataFolder).c_str(), hashes);
    g_Room->manager->UpdateSystems();
    if (g_Room->manager->GetUpdateManager() == nullptr)
    {
        std::abort();
    }
    g_Room->manager->GetUpdateManager()->Flush();
    if (g_Room->manager->GetGuidToSystem().size() != g_Room->sample.systems.size())
    {
        std::abort();
    }
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    DeleteObjectNow(settings);
}

// Every lookup over whatever the read stored; the renderer lookup must index what it names.
void CheckMappingLookups(const EnlightenSceneMapping& mapping)
{
    const auto& lookup = mapping.m_RendererLookup;
    for (size_t i = 0; i < lookup.size(); ++i)
    {
        if ((i > 0 && lookup[i - 1].first >= lookup[i].first) || lookup[i].second < 0 ||
            size_t(lookup[i].second) >= mapping.m_Renderers.size() ||
            mapping.m_Renderers[size_t(lookup[i].second)].renderer.GetInstanceID() != lookup[i].first)
        {
            std::abort();
        }
    }
    for (const EnlightenRendererInformation& renderer : mapping.m_Renderers)
    {
        const int32_t id = renderer.renderer.GetInstanceID();
        const EnlightenRendererInformation* found = mapping.FindRendererInformation(id);
        if (found == nullptr || found->renderer.GetInstanceID() != id)
        {
            std::abort();
        }
        mapping.GetInputSystemHashForRenderer(id);
        mapping.GetInstanceHash(id);
        CalculateDynamicLightmapST(nullptr, renderer);
        int32_t first = 0;
        int32_t columns = 0;
        int32_t rows = 0;
        mapping.FindTerrainChunks(id, first, &columns, &rows);
        Vector4f scaleOffset;
        for (size_t s = 0; s < mapping.m_Systems.size() && s < 8; ++s)
        {
            mapping.GetTerrainChunkUVScaleOffset(id, mapping.m_Systems[s].inputSystemHash.hash, scaleOffset);
        }
    }
    for (size_t s = 0; s < mapping.m_Systems.size(); ++s)
    {
        const EnlightenSystemInformation& system = mapping.m_Systems[s];
        const int32_t index = mapping.FindSystemIndex(system.inputSystemHash.hash);
        if (index < 0 || size_t(index) > s)
        {
            std::abort();
        }
        mapping.FindSystemInformation(system.inputSystemHash.hash);
        mapping.GetSystemAtlasInformation(&system);
        mapping.FindSystemAtlasInformation(system.inputSystemHash.hash);
        mapping.GetRendererInformationForSystem(int32_t(s));
        mapping.GetSystemRendererSize(int32_t(s));
        mapping.HasRadiositySystem(system.radiositySystemHash.hash);
        int32_t columns = 0;
        int32_t rows = 0;
        mapping.GetTerrainChunkCounts(system.inputSystemHash.hash, columns, rows);
    }
    const int32_t systems = int32_t(mapping.m_Systems.size());
    if (mapping.GetSystemRendererSize(-1) != 0 || mapping.GetSystemRendererSize(systems) != 0 ||
        mapping.GetRendererInformationForSystem(systems) != nullptr)
    {
        std::abort();
    }
    std::vector<Hash128> hashes;
    mapping.GetRadiositySystemHashes(hashes);
    // The GI debug view's selection steps over the read renderers, from an index left by a longer list.
    GIDebugVisualisationSettings selection;
    selection.cycleIndex = int32_t(std::min<size_t>(mapping.m_Renderers.size(), 1000)) + 3;
    for (int32_t n : {1, -1, 7, -1000})
    {
        GIDebugVisualisation::StepSelection(selection, mapping, n);
        if (!mapping.m_Renderers.empty() &&
            (selection.cycleIndex < 0 || size_t(selection.cycleIndex) >= mapping.m_Renderers.size()))
        {
            std::abort();
        }
    }
}

// The read mapping places the room's systems; output memory must hold the whole rectangle.
void CheckSystemTexturePixels(LightmapSettings& settings)
{
    EnlightenSceneMapping mapping = settings.GetEnlightenSceneMapping();
    const std::vector<GISampleSystem>& room = g_Room->sample.systems;
    for (size_t s = 0; s < mapping.m_Systems.size(); ++s)
    {
        mapping.m_Systems[s].inputSystemHash.hash = room[s % room.size()].inputSystemHash;
    }
    for (EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        atlas.atlasSize %= 257;
    }
    settings.SetEnlightenSceneMapping(mapping);
    SetManagerBySlot(kLightmapSettingsSlot, &settings);
    EnlightenRuntimeManager& manager = *g_Room->manager;
    manager.PrepareSystemTextures();
    for (const GISampleSystem& system : room)
    {
        const VorlaGI::Guid guid = GuidOf(system.inputSystemHash);
        for (int32_t output = 0; output < 2; ++output)
        {
            AtlasTextureRecord* record = nullptr;
            int64_t offset = 0;
            const void* pixels = manager.GetSystemTexturePixels(guid, output, record, offset);
            if (pixels == nullptr)
            {
                continue;
            }
            const Texture2D* texture = manager.GetAtlasTexture(guid, AtlasSlotOfOutput(output));
            const SharedTextureData* store = texture != nullptr ? texture->GetPixelStore() : nullptr;
            const int64_t rowBytes = manager.GetSystemTextureRowBytes(guid);
            const int64_t end = offset + int64_t(system.outputHeight - 1) * rowBytes + int64_t(system.outputWidth) * 4;
            if (store == nullptr || offset < 0 || end > int64_t(store->GetDataSize()))
            {
                std::abort();
            }
            record->referenceCount.fetch_sub(1);
        }
    }
    manager.ReleaseAllAtlasRecords();
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
}

void CheckLightmapSettings(uint8_t mode, FuzzRecordStream& stream)
{
    LightmapSettings* settings = ReadRecord<LightmapSettings>(mode, stream);
    settings->AfterLoad(0);
    // One texture pair per lightmap slot read, and any slot a renderer may name answers.
    if (settings->GetLightmapTextureIDs().size() != settings->GetLightmaps().size())
    {
        std::abort();
    }
    for (int32_t index : {-1, 0, settings->GetLightmapCount() - 1, settings->GetLightmapCount()})
    {
        settings->GetLightmap(index);
    }
    settings->GetFirstLightmapDecodeValues(kGammaColorSpace);
    LightmapSettings::GetDynamicLightmapDecodeValues(kLinearColorSpace);
    // The probe answers over whatever the read reference names (nothing resolves here).
    float coefficients[kLightProbeCoefficientCount];
    int32_t tetrahedron = 0;
    if (settings->InterpolateLightProbes(Vector3f(0.5f, 0.5f, 0.5f), tetrahedron, coefficients) || tetrahedron != -1 ||
        settings->GetProbeCoefficients(0, coefficients) || settings->HasLightProbes())
    {
        std::abort();
    }
    CheckMappingLookups(settings->GetEnlightenSceneMapping());
    CheckSystemTexturePixels(*settings);
    DeleteObjectNow(settings);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    Prismark::InitializeGlobals();
    GenerateFuzzRecordTree<RenderSettings>("RenderSettings", kMemBaseObject);
    GenerateFuzzRecordTree<Skybox>("Skybox", kMemBaseObject);
    GenerateFuzzRecordTree<LightmapSettings>("LightmapSettings", kMemBaseObject);
    GenerateFuzzRecordTree<LightProbeGroup>("LightProbeGroup", kMemBaseObject);
    SetUpGIRoom();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch ((mode >> 2) & 3)
    {
        case 1:
            CheckSkybox(mode, stream);
            break;
        case 2:
            CheckLightmapSettings(mode, stream);
            break;
        case 3:
            CheckLightProbeGroup(mode, stream);
            break;
        default:
            CheckRenderSettings(mode, stream);
            break;
    }
    return 0;
}
