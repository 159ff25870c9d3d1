// A GI data file of arbitrary bytes, read through the scene loaders and the radiosity data store
// over the memory file system. The first input byte picks the kind (rpc, rsc, iws, taw, vis, rnt,
// ecm), the rest is the file. A refused file must report its read failure once and leave the
// store and the kit's live count as they were; what an accepted one made is released with the
// store. Seeds: fuzz/seeds/GIDataFile (the precompute's files of a small
// scene, a kind byte in front).
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kBase = "mem:/fuzz/GI/scene";
const char* const kKinds[] = {kGIProbeSetCoreKind, kGISystemCoreKind,    kGIInputWorkspaceKind, kGIAlbedoMaterialKind,
                              kGIVisibilityKind,   kGINormalTextureKind, kGIChartMapKind};

int g_ReadFailures = 0;

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "GIDataFileFuzz: %s\n", what);
        std::abort();
    }
}

void CountReadFailures(const char* message, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                       LabelledString<kMemString>&, int32_t&, int32_t)
{
    if (std::strncmp(message, "Failed reading from: '", 22) == 0)
    {
        ++g_ReadFailures;
    }
}

bool Setup()
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    RunInitCallbacks();
    FileSystem::Get().MountMemoryFileSystem();
    SetPreFormatHook(&CountReadFailures);
    return true;
}

void PutFile(const std::string& path, const uint8_t* data, size_t size)
{
    CreateDirectoryRecursive(DeleteLastPathNameComponent(path).c_str());
    FileAccessor accessor;
    Check(accessor.Open(path.c_str(), kFileWriteMode), "the memory file cannot be written");
    uint64_t written = 0;
    Check(size == 0 || (accessor.Write(size, data, &written) && written == size), "short memory write");
    accessor.Close();
}

struct StoreShape
{
    size_t systems;
    size_t probeSets;
    size_t loadedSystems;
    size_t newProbeSets;
    int64_t live;
};

StoreShape ShapeOf(RadiosityDataManager& store, const VorlaGI::CountingAllocator& allocator)
{
    return {store.GetSystems().size(), store.GetProbeSets().size(), store.GetLoadedSystems().size(),
            store.GetNewProbeSets().size(), allocator.GetLiveCount()};
}

// The kind's load through the store; the system's normal texture and chart map come through the
// loaders (the store reads them only after a core).
bool Load(RadiosityDataManager& store, int kind, const Hash128& hash)
{
    switch (kind)
    {
        case 0:
            return store.LoadProbeSet(kBase, hash);
        case 1:
        {
            // The core is followed by its normal texture and chart map, which are absent here; the core
            // itself is checked through the loader.
            VorlaGI::RadSystemCore* core = nullptr;
            const bool ok = LoadGISystemCore(kBase, hash, &core);
            VorlaGI::ReleaseRadSystemCore(core);
            return ok;
        }
        case 2:
            return store.LoadInputWorkspace(kBase, hash);
        case 3:
            return store.LoadAlbedoMaterialData(kBase, hash);
        case 4:
            return store.LoadVisibilityData(kBase, hash);
        case 5:
        {
            RadiosityNormalTexture* texture = nullptr;
            const bool ok = LoadGINormalTexture(kBase, hash, &texture);
            Check(ok == (texture != nullptr), "a normal texture's result and pointer disagree");
            if (texture != nullptr)
            {
                Check(texture->width >= 0 && texture->height >= 0, "a normal texture of negative size");
            }
            ReleaseRadiosityNormalTexture(texture);
            return ok;
        }
        default:
        {
            GIImage* image = nullptr;
            const bool ok = LoadGIChartMap(kBase, hash, &image);
            Check(ok == (image != nullptr), "a chart map's result and pointer disagree");
            GIImage::Destroy(image);
            return ok;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    if (size < 1)
    {
        return 0;
    }
    const int kind = data[0] % 7;
    Hash128 hash;
    hash.hashData.u64[0] = 0x0123456789abcdefull;
    hash.hashData.u64[1] = 0xfedcba9876543210ull;
    const std::string name = GetGIFileName(hash, GetGIFileKind(kKinds[kind], kGIRunningPlatform).c_str()).c_str();
    PutFile(std::string(kBase) + "/" + name, data + 1, size - 1);

    VorlaGI::CountingAllocator allocator;
    VorlaGI::SetAllocator(&allocator);
    {
        RadiosityDataManager store;
        const StoreShape before = ShapeOf(store, allocator);
        g_ReadFailures = 0;
        const bool loaded = Load(store, kind, hash);
        const StoreShape after = ShapeOf(store, allocator);
        if (!loaded)
        {
            Check(g_ReadFailures == 1, "a refused file did not report its read failure once");
            Check(std::memcmp(&before, &after, sizeof(before)) == 0, "a refused file changed the store");
        }
        else
        {
            Check(g_ReadFailures == 0, "an accepted file reported a failure");
        }
    }
    Check(allocator.GetLiveCount() == 0, "kit blocks left allocated");
    VorlaGI::SetAllocator(nullptr);
    FileSystem::Get().DeletePath("mem:/fuzz/GI", true);
    FileSystem::Get().MountMemoryFileSystem();
    return 0;
}
