// A GI data file of arbitrary bytes, read through the scene loaders and the radiosity data store
// over the memory file system. The first input byte picks the kind (rpc, rsc, iws, taw, vis, rnt,
// ecm), the rest is the file; a fuzzed system core, normal texture or chart map is loaded with
// plain files of the other two, through the store's system-core load. A refused file must report its read failure once
// and leave the store and the kit's live count as they were; what an accepted one made is released with the store.
// Seeds: fuzz/seeds/GIDataFile (the precompute's files of a small scene, a kind byte in front).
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
#include <vector>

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

// A system core the store accepts (no blocks), and a 1 x 1 normal texture or chart map, written
// beside a fuzzed file of the same system so the store's whole system-core path runs.
std::vector<uint8_t> PlainSystemCore()
{
    std::vector<uint8_t> bytes(8 + VorlaGI::RadSystemCore::kHeaderSize + 8 * VorlaGI::RadSystemCore::kBlockCount, 0);
    const uint32_t magic = VorlaGI::kPrecomputedMagic;
    const uint32_t version = VorlaGI::RadSystemCore::kVersion;
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &version, 4);
    return bytes;
}

std::vector<uint8_t> OneTexel()
{
    const int32_t words[3] = {1, 1, 0x01020304};
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words + 3));
}

std::string PathOf(const Hash128& hash, int kind)
{
    return std::string(kBase) + "/" +
           GetGIFileName(hash, GetGIFileKind(kKinds[kind], kGIRunningPlatform).c_str()).c_str();
}

// The kind's load through the store; a system's core, normal texture and chart map come together.
bool Load(RadiosityDataManager& store, int kind, const Hash128& hash)
{
    switch (kind)
    {
        case 0:
            return store.LoadProbeSet(kBase, hash);
        case 1:
        case 5:
        case 6:
        {
            const bool ok = store.LoadSystemCore(kBase, hash);
            Check(ok == store.GetLoadedSystems().Contains(hash), "a loaded system is not among the loaded systems");
            return ok;
        }
        case 2:
            return store.LoadInputWorkspace(kBase, hash);
        case 3:
            return store.LoadAlbedoMaterialData(kBase, hash);
        default:
            return store.LoadVisibilityData(kBase, hash);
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
    PutFile(PathOf(hash, kind), data + 1, size - 1);
    if (kind == 1 || kind == 5 || kind == 6)
    {
        const std::vector<uint8_t> core = PlainSystemCore();
        const std::vector<uint8_t> texel = OneTexel();
        for (int other : {1, 5, 6})
        {
            if (other != kind)
            {
                PutFile(PathOf(hash, other), other == 1 ? core.data() : texel.data(),
                        other == 1 ? core.size() : texel.size());
            }
        }
    }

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
