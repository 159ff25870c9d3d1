/*
 * Runs the precompute on box-room scenes and checks its output as bytes and as light. AllBytes
 * turns a whole output into one byte string, so that repeat runs, and an output before and after a
 * refused call, can be compared at once. KitRadiosity feeds an output to a fresh update manager
 * and reads back the clusters, which are held against a reference solve of the same scene. The
 * last test ties the fuzz inputs on disk to what the precompute makes now.
 */
#include "Platform/GIKit/GIStream.h"
#include "Platform/GIKit/PayloadLayout.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/tests/GIKitTestSupport.h"
#include "fuzz/GIKitPayloadFraming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace VorlaGI
{
namespace
{
using PrecomputeTest = GIKitTest;

// Writes the blobs in a fixed order, systems first and then probe sets, so equal outputs give
// equal strings. A failed write is recorded as a test failure, but the rest is still written.
std::vector<uint8_t> AllBytes(const PrecomputeOutput& output)
{
    MemoryStream stream;
    for (const PrecomputedSystem& system : output.systems)
    {
        EXPECT_TRUE(WriteRadSystemCore(stream, *system.core));
        EXPECT_TRUE(WriteInputWorkspace(stream, *system.workspace));
        EXPECT_TRUE(WriteTextureAlbedoWorkspaceMaterialData(stream, *system.albedo));
        EXPECT_TRUE(WriteVisibilityData(stream, *system.visibility));
    }
    for (const PrecomputedProbeSet& probeSet : output.probeSets)
    {
        EXPECT_TRUE(WriteRadProbeSetCore(stream, *probeSet.core));
    }
    return stream.GetBytes();
}

TEST_F(PrecomputeTest, TheSameSceneGivesTheSameBytes)
{
    const PrecomputeScene scene = BoxRoomScene(0.8f, 1.0f, 2);
    const std::vector<uint8_t> first = AllBytes(PrecomputeOrFail(scene));
    const std::vector<uint8_t> second = AllBytes(PrecomputeOrFail(scene));
    // Two empty results would also compare equal, so the size is checked first.
    ASSERT_GT(first.size(), 1000u);
    EXPECT_TRUE(first == second);
}

TEST_F(PrecomputeTest, UnusableScenesAreRefusedAndTheOutputKept)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*change)(PrecomputeScene&);
    };

    // Each case spoils one field of a scene that is otherwise accepted, so a refusal can be put
    // down to that field.
    const Case cases[] = {
        {"degenerate quad",
         [](PrecomputeScene& s)
         {
             // Parallel edges span no area, which leaves the quad without a normal.
             s.systems[0].quads[0].edgeV = s.systems[0].quads[0].edgeU;
         }},
        {"zero system Guid",
         [](PrecomputeScene& s)
         {
             s.systems[1].guid = Guid{};
         }},
        {"repeated Guid",
         [](PrecomputeScene& s)
         {
             // A probe set may not share a Guid with a system either: Guids are unique across both
             // kinds.
             s.probeSets[0].guid = s.systems[0].guid;
         }},
        {"no texels",
         [](PrecomputeScene& s)
         {
             s.systems[0].quads[2].outputWidth = 0;
         }},
        {"NaN corner",
         [](PrecomputeScene& s)
         {
             s.systems[1].quads[0].origin.x = std::nanf("");
         }},
        {"NaN probe",
         [](PrecomputeScene& s)
         {
             s.probeSets[0].positions[0].y = std::nanf("");
         }},
    };
    // One good output is passed to every refused call, so a call that clears or partly fills it
    // fails the comparison with the kept bytes.
    PrecomputeOutput output = PrecomputeOrFail(BoxRoomScene(0.5f, 1.0f, 1));
    const std::vector<uint8_t> kept = AllBytes(output);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PrecomputeScene scene = BoxRoomScene(0.5f, 1.0f, 1);
        c.change(scene);
        // Counted right before the call, so a difference afterwards comes from what the refused
        // precompute left allocated.
        const int64_t before = Live();
        EXPECT_FALSE(Precompute(scene, {}, output));
        EXPECT_EQ(Live(), before);
        EXPECT_TRUE(AllBytes(output) == kept);
    }
}

// Every cluster's radiosity after `updates` updates of the kit.
std::vector<std::vector<Vector3f>> KitRadiosity(const PrecomputeOutput& output, int updates)
{
    // A new manager for each call means every run starts dark, and no light is added: what is read
    // back comes from the emission in the scene alone.
    UpdateManager* manager = CreateUpdateManager({});
    std::vector<CpuSystem*> systems = AddSystems(*manager, output);
    for (int i = 0; i < updates; ++i)
    {
        manager->Update();
    }
    std::vector<std::vector<Vector3f>> radiosity;
    for (const CpuSystem* system : systems)
    {
        std::vector<Vector3f> clusters;
        for (int32_t c = 0; c < system->GetClusterCount(); ++c)
        {
            float rgb[3] = {};
            system->GetClusterRadiosity(c, rgb);
            clusters.emplace_back(rgb[0], rgb[1], rgb[2]);
        }
        radiosity.push_back(clusters);
    }
    // The values have been copied out by now; the system pointers are not used after the release.
    manager->Release();
    return radiosity;
}

TEST_F(PrecomputeTest, ClosedBoxWithOneLitFaceSettlesWithEveryFaceLitAndMatchesTheDenseSolve)
{
    const PrecomputeScene scene = BoxRoomScene(0.8f, 1.0f, 2);
    PrecomputeSettings settings;
    const PrecomputeOutput output = PrecomputeOrFail(scene, settings);

    // At 30 updates about 0.8^30, or 0.001, of the light is still to come, more than the tolerance
    // of 1e-4. The reference must therefore run the same 30 steps and not solve to the end.
    const std::vector<std::vector<Vector3f>> at30 = KitRadiosity(output, 30);
    ReferenceSolution reference;
    ASSERT_TRUE(SolveReference(scene, settings, {}, 30, reference));
    ASSERT_EQ(reference.radiosity.size(), at30.size());
    for (size_t s = 0; s < at30.size(); ++s)
    {
        ASSERT_EQ(reference.radiosity[s].size(), at30[s].size());
        for (size_t c = 0; c < at30[s].size(); ++c)
        {
            EXPECT_NEAR(at30[s][c].x, reference.radiosity[s][c].x, 1e-4f) << "system " << s << " cluster " << c;
        }
    }

    // A closed box sends on all it receives; with albedo 0.8 the bounces settle at five times the
    // emission in total, shared by every face.
    const std::vector<std::vector<Vector3f>> settled = KitRadiosity(output, 150);
    // By 150 updates the remainder is near 0.8^150, about 3e-15, so one more update must not move
    // a cluster by 1e-5.
    const std::vector<std::vector<Vector3f>> later = KitRadiosity(output, 151);
    for (size_t s = 0; s < settled.size(); ++s)
    {
        for (size_t c = 0; c < settled[s].size(); ++c)
        {
            EXPECT_NEAR(settled[s][c].x, later[s][c].x, 1e-5f);
            EXPECT_GT(settled[s][c].x, 0.5f) << "every face is lit";
        }
    }
    // Reaching the floor (clusters 0-3) is its emission plus 0.8 of what the rest sends it.
    float floor = 0.0f;
    for (size_t c = 0; c < 4; ++c)
    {
        floor += settled[0][c].x / 4.0f;
    }
    // Above the emission of 1 means that light has come back from the other faces.
    EXPECT_GT(floor, 1.0f);
}

// The payload fuzz target starts from the precompute's output for a box room (its seed) and keeps
// two damaged forms of it (replayed by the test suite). They must stay what the precompute makes;
// with VORLA_WRITE_GI_FUZZ_INPUTS set the test writes them anew instead.
TEST_F(PrecomputeTest, PayloadFuzzInputsAreTheBoxRoomsPrecompute)
{
    const std::vector<uint8_t> seed = FramePayload(PrecomputeOrFail(BoxRoomScene(0.8f, 1.0f, 1)));
    // The first section's length, then the core's magic, version, header and first block header.
    const size_t firstTransfer = 4 + 8 + RadSystemCore::kHeaderSize + 8;
    // Ends 100 bytes into the core's first data block. The section's length in front is copied
    // unchanged, so it promises more bytes than follow.
    std::vector<uint8_t> cut(seed.begin(), seed.begin() + std::ptrdiff_t(firstTransfer + 100));
    std::vector<uint8_t> badWorkspace = seed;
    // The workspace's first point names a cluster far past the core's.
    uint32_t coreSection = 0;
    std::memcpy(&coreSection, seed.data(), 4);
    // This sum repeats the framing and the workspace layout by hand. If either changes it must
    // change too, or the write below lands in another field.
    const size_t firstPoint = 4 + coreSection + 4 + 8 + InputWorkspace::kHeaderSize + 8 + 8;
    const uint32_t farCluster = 1000;
    // Overwrites four bytes in place, so lengths and headers stay valid and the cluster index is
    // the one thing wrong.
    std::memcpy(badWorkspace.data() + firstPoint + offsetof(SamplePointRecord, cluster), &farCluster, 4);

    const std::filesystem::path fuzz = VORLA_GI_FUZZ_DIR;
    const std::pair<std::filesystem::path, const std::vector<uint8_t>*> files[] = {
        {fuzz / "seeds/GIKitPayload/box-room", &seed},
        {fuzz / "regressions/GIKitPayloadFuzz/box-room-cut-in-core", &cut},
        {fuzz / "regressions/GIKitPayloadFuzz/box-room-point-past-clusters", &badWorkspace},
    };
    for (const auto& [path, bytes] : files)
    {
        SCOPED_TRACE(path.string());
        // Being set is what counts, whatever the value. The comparison below still runs after
        // writing, so a failed write shows up as a failure.
        if (std::getenv("VORLA_WRITE_GI_FUZZ_INPUTS") != nullptr)
        {
            std::filesystem::create_directories(path.parent_path());
            // The temporary stream is closed at the end of this statement, so the read below sees
            // the whole file.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        }
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. A file that
        // cannot be opened gives an empty vector and fails the comparison.
        const std::vector<uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(kept == *bytes);
    }
}
} // namespace
} // namespace VorlaGI
