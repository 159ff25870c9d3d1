// Writes a new project's data folder: "mainData" with the project managers and the first scene
// (a main camera over a sprite of four coloured quadrants), "sharedassets0.assets" with the
// scene's texture and sprite, the built-in resource files, and the game's two content bundles in
// "Raw".
//
// With --web-stream it packs files into a streamed container instead, each entry named by the
// file's last path component ("VorlaWeb" unless --raw is given).
//
// With --game it writes the game's data folder instead of the first scene: the authored levels (read
// from --levels FOLDER, by default the source tree's Data/Levels) as script resources and in the main
// content bundle, and the bootstrap marker.
//
// Usage: vorla-build-data [--quiet] [--game [--levels FOLDER]] FOLDER
//        vorla-build-data --web-stream [--raw] CONTAINER FILE...
//        vorla-build-data --asset-bundle [--raw] [--no-type-trees] CONTAINER
//
// With --asset-bundle it writes the sample asset bundle: a text asset and a manifest.
// With --particle-systems it writes a file of two particle systems, one with every module set; with
// --legacy-particles a file of three legacy emitters (one with every field set and an animator,
// renderer and world collider beside it, one on a mesh, one firing bursts) and the mesh.
//
//        vorla-build-data --particle-systems FILE
//        vorla-build-data --legacy-particles FILE
//
// With --gi-sample it writes a data folder whose first scene is lit by the real-time GI: a camera
// inside a box room, the room's GI scene mapping in the scene's lightmap settings, and the room's
// precomputed GI data files under GI/mainData.
//
//        vorla-build-data --gi-sample FOLDER
//
// With --lit-sample it writes a data folder whose first scene is drawn through the light pre-pass, or
// the path --path names: a grey plane and a box lit by a point, a spot and a directional light and no
// ambient, and a sphere showing a realtime cube reflection probe that sees only its solid background.
//
//        vorla-build-data --lit-sample [--path prepass|forward|vertex] FOLDER
//
// With --video-clip it writes one of our clip files: a moving gradient of the given size, frame
// count and frame rate (by default 64 x 32, 30 frames at 30 fps).
//
//        vorla-build-data --video-clip FILE [WIDTH HEIGHT FRAMES FPS]
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "tools/databuilder/AssetBundleBuilder.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/FirstSceneBuilder.h"
#include "tools/databuilder/GISampleFiles.h"
#include "tools/databuilder/GISampleScene.h"
#include "tools/databuilder/GameContentBuilder.h"
#include "tools/databuilder/GameDataFolder.h"
#include "tools/databuilder/LegacyParticleSamples.h"
#include "tools/databuilder/LightProbeSamples.h"
#include "tools/databuilder/LitSampleScene.h"
#include "tools/databuilder/ParticleSystemSamples.h"
#include "tools/databuilder/VideoClipBuilder.h"
#include "tools/databuilder/WebStreamBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
bool WriteContainer(const char* output, const std::vector<uint8_t>& container)
{
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    return static_cast<bool>(out);
}

int BuildContainerCommand(int argc, char** argv)
{
    WebStreamBuildOptions options;
    int at = 2;
    if (at < argc && std::strcmp(argv[at], "--raw") == 0)
    {
        options.compressed = false;
        ++at;
    }
    if (argc - at < 2)
    {
        std::fprintf(stderr, "usage: vorla-build-data --web-stream [--raw] CONTAINER FILE...\n");
        return 2;
    }
    const char* output = argv[at++];
    std::vector<WebStreamBuildEntry> entries;
    for (; at < argc; ++at)
    {
        std::ifstream in(argv[at], std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "%s: cannot read the file\n", argv[at]);
            return 1;
        }
        std::string path(argv[at]);
        size_t slash = path.rfind('/');
        entries.push_back({slash == std::string::npos ? path : path.substr(slash + 1),
                           std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::vector<uint8_t> container;
    if (!BuildWebStreamContainer(entries, options, container))
    {
        std::fprintf(stderr, "%s: the container was not built\n", output);
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    return out ? 0 : 1;
}

int BuildAssetBundleCommand(int argc, char** argv)
{
    WebStreamBuildOptions options;
    bool trees = true;
    const char* output = nullptr;
    for (int at = 2; at < argc; ++at)
    {
        if (std::strcmp(argv[at], "--raw") == 0)
        {
            options.compressed = false;
        }
        else if (std::strcmp(argv[at], "--no-type-trees") == 0)
        {
            trees = false;
        }
        else if (output == nullptr)
        {
            output = argv[at];
        }
        else
        {
            output = nullptr;
            break;
        }
    }
    if (output == nullptr)
    {
        std::fprintf(stderr, "usage: vorla-build-data --asset-bundle [--raw] [--no-type-trees] CONTAINER\n");
        return 2;
    }
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    std::vector<uint8_t> container;
    const bool built = BuildSampleAssetBundle(options, trees, container) && WriteContainer(output, container);
    if (!built)
    {
        std::fprintf(stderr, "%s: the asset bundle was not written\n", output);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}

// Writes one sample file (particle components, light probes): `build` fills the bytes, `what` names them.
int BuildParticleSampleCommand(int argc, char** argv, bool (*build)(std::vector<uint8_t>&), const char* what)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vorla-build-data %s FILE\n", argv[1]);
        return 2;
    }
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    std::vector<uint8_t> bytes;
    const bool built = build(bytes) && WriteContainer(argv[2], bytes);
    if (!built)
    {
        std::fprintf(stderr, "%s: the %s were not written\n", argv[2], what);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}

int BuildGISampleCommand(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vorla-build-data --gi-sample FOLDER\n");
        return 2;
    }
    const char* folder = argv[2];
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    bool built = false;
    {
        GISample sample;
        std::string error;
        if (!BuildGISampleFiles(folder, sample, error))
        {
            std::fprintf(stderr, "vorla-build-data: %s\n", error.c_str());
        }
        else
        {
            GISampleSceneContent scene;
            DataBuildReport report;
            built = MakeGISampleSceneContent(sample, scene) && BuildDataFolder(folder, &report, &scene.scene);
        }
    }
    if (!built)
    {
        std::fprintf(stderr, "%s: the data folder was not written\n", folder);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}

int BuildLitSampleCommand(int argc, char** argv)
{
    LitSamplePath path = LitSamplePath::kPrePass;
    const bool pathNamed = argc == 5 && std::strcmp(argv[2], "--path") == 0;
    if ((argc != 3 && !pathNamed) || (pathNamed && !ParseLitSamplePath(argv[3], path)))
    {
        std::fprintf(stderr, "usage: vorla-build-data --lit-sample [--path prepass|forward|vertex] FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    bool built = false;
    {
        LitSampleContent scene;
        DataBuildReport report;
        built = MakeLitSampleContent(scene, path) && BuildDataFolder(folder, &report, &scene.scene);
    }
    if (!built)
    {
        std::fprintf(stderr, "%s: the data folder was not written\n", folder);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}

int BuildVideoClipCommand(int argc, char** argv)
{
    if (argc != 3 && argc != 7)
    {
        std::fprintf(stderr, "usage: vorla-build-data --video-clip FILE [WIDTH HEIGHT FRAMES FPS]\n");
        return 2;
    }
    int width = 64;
    int height = 32;
    int frames = 30;
    float fps = 30.0f;
    if (argc == 7)
    {
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
        frames = std::atoi(argv[5]);
        fps = float(std::atof(argv[6]));
    }
    if (width <= 0 || height <= 0 || frames < 0 || !(fps > 0))
    {
        std::fprintf(stderr, "vorla-build-data: the clip's size, frame count and frame rate must be positive\n");
        return 2;
    }
    std::string error;
    if (!WriteVideoClipFile(MakeGradientVideoClip(width, height, frames, fps), argv[2], &error))
    {
        std::fprintf(stderr, "vorla-build-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The 3D physics kit, for the classes that make kit objects while the data is built.
    VorlaPhys::InstallVorlaPhys();
    if (argc > 1 && std::strcmp(argv[1], "--gi-sample") == 0)
    {
        return BuildGISampleCommand(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--lit-sample") == 0)
    {
        return BuildLitSampleCommand(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--particle-systems") == 0)
    {
        return BuildParticleSampleCommand(argc, argv, &BuildParticleSystemSampleFile, "particle systems");
    }
    if (argc > 1 && std::strcmp(argv[1], "--legacy-particles") == 0)
    {
        return BuildParticleSampleCommand(argc, argv, &BuildLegacyParticleSampleFile, "legacy particle emitters");
    }
    if (argc > 1 && std::strcmp(argv[1], "--light-probes") == 0)
    {
        return BuildParticleSampleCommand(
            argc, argv,
            [](std::vector<uint8_t>& bytes) { return BuildLightProbeSampleFile(bytes, LightProbeSampleDamage::kNone); },
            "light probes");
    }
    if (argc > 1 && std::strcmp(argv[1], "--asset-bundle") == 0)
    {
        return BuildAssetBundleCommand(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--web-stream") == 0)
    {
        return BuildContainerCommand(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--video-clip") == 0)
    {
        return BuildVideoClipCommand(argc, argv);
    }
    const char* folder = nullptr;
    const char* levels = VORLA_LEVEL_SOURCES_DIR;
    bool quiet = false;
    bool game = false;
    bool usage = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--quiet") == 0)
        {
            quiet = true;
        }
        else if (std::strcmp(argv[i], "--game") == 0)
        {
            game = true;
        }
        else if (std::strcmp(argv[i], "--levels") == 0)
        {
            usage = usage || i + 1 == argc;
            levels = i + 1 < argc ? argv[++i] : levels;
        }
        else if (folder == nullptr)
        {
            folder = argv[i];
        }
        else
        {
            folder = nullptr;
            break;
        }
    }
    if (folder == nullptr || usage)
    {
        std::fprintf(stderr, "usage: vorla-build-data [--quiet] [--game [--levels FOLDER]] FOLDER\n");
        return 2;
    }

    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    DataBuildReport report;
    bool built = false;
    if (game)
    {
        std::string error;
        built = BuildGameDataFolder(folder, levels, &report, error);
        if (!built)
        {
            std::fprintf(stderr, "vorla-build-data: %s\n", error.c_str());
        }
    }
    else
    {
        FirstSceneContent scene;
        built =
            MakeFirstSceneContent(scene) && BuildDataFolder(folder, &report, &scene.scene) && WriteGameContent(folder);
    }
    if (!quiet)
    {
        for (const std::string& line : report.skipped)
        {
            std::printf("skipped: %s\n", line.c_str());
        }
    }
    if (!built)
    {
        std::fprintf(stderr, "%s: the data folder was not written\n", folder);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}
