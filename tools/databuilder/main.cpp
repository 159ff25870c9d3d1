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
// With --asset-bundle it writes the sample asset bundle: a text asset and a manifest.
// With --particle-systems it writes a file of two particle systems, one with every module set; with
// --legacy-particles a file of three legacy emitters (one with every field set and an animator,
// renderer and world collider beside it, one on a mesh, one firing bursts) and the mesh.
//
// With --gi-sample it writes a data folder whose first scene is lit by the real-time GI: a camera
// inside a box room, the room's GI scene mapping in the scene's lightmap settings, and the room's
// precomputed GI data files under GI/mainData.
//
// With --lit-sample it writes a data folder whose first scene is drawn through the light pre-pass, or
// the path --path names: a grey plane and a box lit by a point, a spot and a directional light and no
// ambient, and a sphere showing a realtime cube reflection probe that sees only its solid background.
//
// With --terrain-sample it writes a data folder whose shared assets hold the "Terrain Sample" terrain
// data (rolling hills with two texture layers, waving grass and trees) and whose first scene holds a
// camera over the hills, a directional light, a wind zone, three falling spheres and the "Terrain"
// game object.
//
// With --net-sample it writes a data folder whose first scene holds a camera over a white marker
// that carries a network view and the network sample's script.
//
// With --nav-sample it writes a data folder whose first scene holds a navigation mesh of two
// platforms joined by an off-mesh link, obstacles (one slid by a legacy animation), four agents and a
// camera above them whose script sends the agents to the point of the ground that a tap shows.
//
// With --video-clip it writes one of our clip files: a moving gradient of the given size, frame
// count and frame rate (by default 64 x 32, 30 frames at 30 fps).
//
// The switches and the usage text are the table in BuildDataCommandLine.cpp. Nothing is printed on
// success unless --verbose asks for what was skipped.
#include "Platform/Net/VorlaNetKit.h"
#include "Platform/Physics/VorlaPhysKit.h"
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "tools/databuilder/AssetBundleBuilder.h"
#include "tools/databuilder/BuildDataCommandLine.h"
#include "tools/databuilder/BuiltinSkinBuilder.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/FirstSceneBuilder.h"
#include "tools/databuilder/GISampleFiles.h"
#include "tools/databuilder/GISampleScene.h"
#include "tools/databuilder/GameContentBuilder.h"
#include "tools/databuilder/GameDataFolder.h"
#include "tools/databuilder/LegacyParticleSamples.h"
#include "tools/databuilder/LightProbeSamples.h"
#include "tools/databuilder/LitSampleScene.h"
#include "tools/databuilder/NavSampleScene.h"
#include "tools/databuilder/NetSampleScene.h"
#include "tools/databuilder/ParticleSystemSamples.h"
#include "tools/databuilder/TerrainSampleScene.h"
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

int BuildContainerCommand(const BuildDataOptions& command)
{
    WebStreamBuildOptions options;
    options.compressed = !command.raw;
    const char* output = command.operands[0];
    std::vector<WebStreamBuildEntry> entries;
    for (size_t at = 1; at < command.operands.size(); ++at)
    {
        const char* file = command.operands[at];
        std::ifstream in(file, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "%s: cannot read the file\n", file);
            return 1;
        }
        std::string path(file);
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

int BuildAssetBundleCommand(const BuildDataOptions& command)
{
    WebStreamBuildOptions options;
    options.compressed = !command.raw;
    const bool trees = command.typeTrees;
    const char* output = command.operands[0];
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
int BuildParticleSampleCommand(const char* file, bool (*build)(std::vector<uint8_t>&), const char* what)
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    std::vector<uint8_t> bytes;
    const bool built = build(bytes) && WriteContainer(file, bytes);
    if (!built)
    {
        std::fprintf(stderr, "%s: the %s were not written\n", file, what);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}

int BuildGISampleCommand(const char* folder)
{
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

int BuildLitSampleCommand(const char* folder, LitSamplePath path)
{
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

int BuildTerrainSampleCommand(const char* folder)
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    bool built = false;
    {
        TerrainSampleContent scene;
        DataBuildReport report;
        built = MakeTerrainSampleContent(scene) && BuildDataFolder(folder, &report, &scene.scene);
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

int BuildNetSampleCommand(const char* folder)
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    bool built = false;
    {
        // The sample script's behaviour is made with its script: it needs a scripting manager and the
        // script classes, as the built-in skin does.
        BuiltinSkinFieldWriting scripting;
        NetSampleContent scene;
        DataBuildReport report;
        built = MakeNetSampleContent(scene) && BuildDataFolder(folder, &report, &scene.scene);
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

int BuildNavSampleCommand(const char* folder)
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    bool built = false;
    {
        // The sample script's behaviour is made with its script, as the network sample's is.
        BuiltinSkinFieldWriting scripting;
        NavSampleContent scene;
        DataBuildReport report;
        built = MakeNavSampleContent(scene) && BuildDataFolder(folder, &report, &scene.scene);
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

int BuildVideoClipCommand(const std::vector<const char*>& operands)
{
    int width = 64;
    int height = 32;
    int frames = 30;
    float fps = 30.0f;
    if (operands.size() == 5)
    {
        width = std::atoi(operands[1]);
        height = std::atoi(operands[2]);
        frames = std::atoi(operands[3]);
        fps = float(std::atof(operands[4]));
    }
    if (width <= 0 || height <= 0 || frames < 0 || !(fps > 0))
    {
        std::fprintf(stderr, "vorla-build-data: the clip's size, frame count and frame rate must be positive\n");
        return 2;
    }
    std::string error;
    if (!WriteVideoClipFile(MakeGradientVideoClip(width, height, frames, fps), operands[0], &error))
    {
        std::fprintf(stderr, "vorla-build-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    BuildDataOptions command;
    if (int status = 0; !ParseBuildDataCommandLine(argc, argv, command, status))
    {
        return status;
    }
    // The 3D physics kit, for the classes that make kit objects while the data is built.
    VorlaPhys::InstallVorlaPhys();
    // The networking kit, for a network manager made while the data is built.
    VorlaNet::InstallVorlaNet();
    // The tree wind kit, which the terrain module's start-up looks for.
    VorlaWind::InstallVorlaWind();
    switch (command.mode)
    {
        case BuildDataMode::kGISample:
            return BuildGISampleCommand(command.operands[0]);
        case BuildDataMode::kLitSample:
        {
            LitSamplePath path = LitSamplePath::kPrePass;
            if (command.litPath != nullptr)
            {
                ParseLitSamplePath(command.litPath, path); // the command line has checked the name
            }
            return BuildLitSampleCommand(command.operands[0], path);
        }
        case BuildDataMode::kTerrainSample:
            return BuildTerrainSampleCommand(command.operands[0]);
        case BuildDataMode::kNetSample:
            return BuildNetSampleCommand(command.operands[0]);
        case BuildDataMode::kNavSample:
            return BuildNavSampleCommand(command.operands[0]);
        case BuildDataMode::kParticleSystems:
            return BuildParticleSampleCommand(command.operands[0], &BuildParticleSystemSampleFile, "particle systems");
        case BuildDataMode::kLegacyParticles:
            return BuildParticleSampleCommand(command.operands[0], &BuildLegacyParticleSampleFile,
                                              "legacy particle emitters");
        case BuildDataMode::kLightProbes:
            return BuildParticleSampleCommand(
                command.operands[0],
                [](std::vector<uint8_t>& bytes)
                { return BuildLightProbeSampleFile(bytes, LightProbeSampleDamage::kNone); },
                "light probes");
        case BuildDataMode::kAssetBundle:
            return BuildAssetBundleCommand(command);
        case BuildDataMode::kWebStream:
            return BuildContainerCommand(command);
        case BuildDataMode::kVideoClip:
            return BuildVideoClipCommand(command.operands);
        case BuildDataMode::kDataFolder:
            break;
    }
    const char* folder = command.operands[0];
    const char* levels = command.levels != nullptr ? command.levels : VORLA_LEVEL_SOURCES_DIR;
    const bool game = command.game;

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
    if (command.verbose)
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
