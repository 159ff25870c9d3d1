/*
 * Checks that the stored seed inputs for the GI data file fuzz target still match what the
 * precompute writes. A small scene is precomputed and its files written, then each file is read
 * back, prefixed with its kind byte and compared with the seed on disk. In rewrite mode the seed
 * is stored first and then goes through the same comparison.
 */
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace VorlaGI;

namespace
{
// The fuzz target's seeds: a kind byte, then the file. In the target's kind order.
const char* const kSeedKinds[] = {kGIProbeSetCoreKind,   kGISystemCoreKind, kGIInputWorkspaceKind,
                                  kGIAlbedoMaterialKind, kGIVisibilityKind, kGINormalTextureKind,
                                  kGIChartMapKind};

std::vector<uint8_t> ReadLocal(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, so a missing seed fails the comparison.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

class GIDataFileSeeds : public GIDataTest
{
};

// The seeds are the files a small scene's precompute writes; setting VORLA_WRITE_GI_FUZZ_INPUTS
// rewrites them.
TEST_F(GIDataFileSeeds, EqualWhatThePrecomputeWrites)
{
    const Hash128 system = MakeHash(0x21);
    const Hash128 probeSet = MakeHash(0x3f);
    {
        PrecomputeOutput scene = PrecomputeSmallScene();
        ASSERT_EQ(scene.systems.size(), 1u);
        WriteSystemFiles(kBase, system, scene.systems[0]);
        WriteProbeSetFile(kBase, probeSet, scene.probeSets[0]);
    }
    const std::filesystem::path folder = std::filesystem::path(VORLA_GI_FUZZ_DIR) / "seeds" / "GIDataFile";
    const bool rewrite = std::getenv("VORLA_WRITE_GI_FUZZ_INPUTS") != nullptr;
    for (size_t kind = 0; kind < std::size(kSeedKinds); ++kind)
    {
        // The byte is the index in kSeedKinds, so reordering that list changes the seeds.
        std::vector<uint8_t> seed = {uint8_t(kind)};
        // Kind 0 is stored under the probe set's hash, the others under the system's.
        const std::vector<uint8_t> file = GetFile(GIPath(kind == 0 ? probeSet : system, kSeedKinds[kind]));
        ASSERT_FALSE(file.empty()) << kSeedKinds[kind];
        seed.insert(seed.end(), file.begin(), file.end());
        const std::filesystem::path path = folder / kSeedKinds[kind];
        if (rewrite)
        {
            std::filesystem::create_directories(folder);
            // The temporary stream closes at the end of this statement, before ReadLocal opens the
            // file.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        }
        EXPECT_EQ(ReadLocal(path), seed) << path;
    }
}
