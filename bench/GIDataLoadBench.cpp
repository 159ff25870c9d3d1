// Loading the GI sample's systems from disk: per system the input workspace, visibility data,
// system core and albedo material data, the normal texture and the chart map, through the scene
// loaders (each file read through the kit's stream with its page window); against reading the
// same files whole with one read-at each into one buffer, in the same run. Both open and close
// every file; the files are written once into a temporary folder.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "tools/databuilder/GISampleFiles.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace VorlaGI;

// Everything both benchmarks read, built once by GetSample. The paths hold six files for each
// system, in the order in which BM_LoadThroughStream loads them.
struct Sample
{
    std::string folder;
    std::string giFolder;
    GISample sample;
    std::vector<std::string> paths;
};

// The lambda runs on the first call only, so the files are written before either timed loop
// starts. The result is allocated and never deleted, which keeps its folder string valid for the
// exit handler below.
const Sample& GetSample()
{
    static Sample* made = []
    {
        // The engine's memory manager, file system and init callbacks come up before the first
        // file is built or loaded.
        GetMemoryManager().InitializeCurrentThread(0);
        FileSystem::Create();
        RunInitCallbacks();
        auto* result = new Sample;
        // The process id in the folder name keeps two runs at the same time from writing into, or
        // removing, each other's files.
        result->folder =
            (std::filesystem::temp_directory_path() / ("vorla-gi-load-bench-" + std::to_string(getpid()))).string();
        std::string error;
        if (!BuildGISampleFiles(result->folder.c_str(), result->sample, error))
        {
            std::fprintf(stderr, "GIDataLoadBench: %s\n", error.c_str());
            std::abort();
        }
        result->giFolder = GISampleGIFolder(result->folder.c_str());
        for (const GISampleSystem& system : result->sample.systems)
        {
            // These are the same six kinds as the six loader calls below. A kind added to one side
            // has to be added to the other, or the two benchmarks no longer cover the same files.
            // Three systems would give 18 paths.
            for (const char* kind : {kGIInputWorkspaceKind, kGIVisibilityKind, kGISystemCoreKind, kGIAlbedoMaterialKind,
                                     kGINormalTextureKind, kGIChartMapKind})
            {
                result->paths.push_back(
                    JoinPaths(result->giFolder.c_str(),
                              GetGIFileName(system.radiositySystemHash, GetGIFileKind(kind, kGIRunningPlatform).c_str())
                                  .c_str())
                        .c_str());
            }
        }
        // The handler takes no captures, as atexit needs a plain function, so it reaches the
        // folder through GetSample again, which is complete by the time the process exits.
        std::atexit([] { std::filesystem::remove_all(GetSample().folder); });
        return result;
    }();
    return *made;
}

void BM_LoadThroughStream(benchmark::State& state)
{
    const Sample& sample = GetSample();
    CountingAllocator allocator;
    // Declared after the allocator it refers to, so it is destroyed first.
    ScopedAllocator scoped(allocator);
    const char* folder = sample.giFolder.c_str();
    for (auto _ : state)
    {
        for (const GISampleSystem& system : sample.sample.systems)
        {
            const Hash128& hash = system.radiositySystemHash;
            InputWorkspace* workspace = nullptr;
            VisibilityData* visibility = nullptr;
            RadSystemCore* core = nullptr;
            TextureAlbedoWorkspaceMaterialData* albedo = nullptr;
            RadiosityNormalTexture* normals = nullptr;
            GIImage* chartMap = nullptr;
            // The chain stops at the first load that fails, so ok is true only when all six have
            // loaded.
            const bool ok = LoadGIInputWorkspace(folder, hash, &workspace) &&
                            LoadGIVisibilityData(folder, hash, &visibility) && LoadGISystemCore(folder, hash, &core) &&
                            LoadGIAlbedoMaterialData(folder, hash, &albedo) &&
                            LoadGINormalTexture(folder, hash, &normals) && LoadGIChartMap(folder, hash, &chartMap);
            if (!ok)
            {
                state.SkipWithError("a sample file did not load");
            }
            benchmark::DoNotOptimize(core);
            // Releasing is part of the timed work, and it keeps no more than one system's data
            // loaded at a time.
            ReleaseInputWorkspace(workspace);
            ReleaseVisibilityData(visibility);
            ReleaseRadSystemCore(core);
            ReleaseTextureAlbedoWorkspaceMaterialData(albedo);
            ReleaseRadiosityNormalTexture(normals);
            GIImage::Destroy(chartMap);
        }
    }
}

BENCHMARK(BM_LoadThroughStream);

void BM_ReadFilesWhole(benchmark::State& state)
{
    const Sample& sample = GetSample();
    // The buffer lives outside the timed loop, so after the first pass it has grown to the largest
    // file and allocates no more. Growing from a 100-byte file to a 300-byte one still zeroes the
    // 200 added bytes.
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        for (const std::string& path : sample.paths)
        {
            FileAccessor accessor;
            uint64_t read = 0;
            bool ok = accessor.Open(path.c_str(), kFileReadMode);
            if (ok)
            {
                buffer.resize(accessor.Size());
                // A short read counts as a failure, even when the call itself succeeds.
                ok = accessor.ReadAt(0, buffer.size(), buffer.data(), &read) && read == buffer.size();
            }
            accessor.Close();
            if (!ok)
            {
                state.SkipWithError("a sample file did not read");
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}

BENCHMARK(BM_ReadFilesWhole);
} // namespace

BENCHMARK_MAIN();
