// The crowd for 1,000 agents with seeded starts and targets on the tile writer's layout of 16 x 16
// tiles with box holes: 100 updates of 1/60 s from a fresh crowd, ours forced to one slice and with
// every worker of the job queue, against the peer crowd (Debian's librecast-dev) on a mesh its own
// tile creation builds from the same polygons, with the same radius, height, speed, acceleration,
// targets and the avoidance sampling of our quality 4. Before timing, both slicings run the same
// updates and their positions are compared bit for bit (a digest of them is printed, so builds
// can be compared too), and the lasting blocks our updates take after the first ten are counted.
// Aims: one slice within 1.3 times the peer's time; all workers at least 0.6 x the worker count
// faster than one slice; no lasting block per update.
#include "NavCrowdBenchPeer.h"
#include "NavPathSearchBenchPeer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace VorlaNav;

constexpr int kAgents = 1000;
constexpr int kUpdates = 100;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kTilesPerSide = 16;
constexpr float kTileSize = 8.0f;
constexpr float kRadius = 0.4f;
constexpr float kHeight = 2.0f;
constexpr float kSpeed = 3.5f;
constexpr float kAcceleration = 8.0f;

// Only the one-slice run installs the hooks that raise this.
int g_LastingBlocks = 0;

// Counts requests, whether or not they succeed. It is installed without a free hook, so the block
// comes from the engine's allocator under kMemAI and whatever release is then in force must accept
// it.
void* CountedAlloc(size_t size)
{
    ++g_LastingBlocks;
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                       __LINE__);
}

void* CountedRealloc(void* ptr, size_t size)
{
    ++g_LastingBlocks;
    return MemReallocLabelled(ptr, size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                              __LINE__);
}

NavLayoutTiles Layout()
{
    NavWalkableLayout layout;
    layout.tilesX = kTilesPerSide;
    layout.tilesY = kTilesPerSide;
    layout.tileSize = kTileSize;
    layout.squaresPerSide = 8;
    layout.quantFactor = 4.0f;
    for (int ty = 0; ty < kTilesPerSide; ++ty)
    {
        for (int tx = 0; tx < kTilesPerSide; ++tx)
        {
            // Every third diagonal of tiles gets two holes, 86 of the 256 tiles. Tile (1, 2)
            // starts at x = 8, z = 16, so its first hole runs from (10.2, 16.2) to (12.8, 22.8).
            // Holes stay at least 0.2 inside their tile.
            if ((tx + ty) % 3 == 0)
            {
                const float x = float(tx) * kTileSize;
                const float z = float(ty) * kTileSize;
                layout.holes.push_back({x + 2.2f, z + 0.2f, x + 4.8f, z + 6.8f});
                layout.holes.push_back({x + 5.2f, z + 5.2f, x + 7.8f, z + 6.8f});
            }
        }
    }
    return describeWalkableLayout(layout);
}

NavPeerBench::PlainTile Plain(const NavTileDescription& tile)
{
    NavPeerBench::PlainTile plain;
    plain.x = tile.x;
    plain.y = tile.y;
    for (int k = 0; k < 3; ++k)
    {
        plain.boundsMin[k] = tile.boundsMin[k];
        plain.boundsMax[k] = tile.boundsMax[k];
    }
    // Must follow the loop, which would overwrite it: the box handed to the peer reaches 1 above
    // the tile's lower bound.
    plain.boundsMax[1] = tile.boundsMin[1] + 1.0f;
    plain.vertices = tile.vertices;
    for (const NavTilePolygonDescription& poly : tile.polygons)
    {
        // Each polygon fills exactly six slots, so polygon i starts at i * 6. A triangle gets
        // three real entries, then 0xFFFF for vertices and 0 for neighbours.
        for (size_t j = 0; j < 6; ++j)
        {
            plain.polygonVerts.push_back(j < poly.verts.size() ? poly.verts[j] : 0xFFFF);
            plain.neighbours.push_back(j < poly.neighbours.size() ? poly.neighbours[j] : 0);
        }
        plain.areas.push_back(poly.area);
    }
    return plain;
}

struct Setup
{
    Setup()
    {
        const NavLayoutTiles tiles = Layout();
        mesh = createNavMesh();
        NavMeshParams params{kTileSize, kHeight, 0.5f, 0.4f, 0.25f};
        if (mesh == nullptr || initialize(*mesh, params) != StatusSucceeded)
        {
            std::abort();
        }
        std::vector<NavPeerBench::PlainTile> plain;
        for (const NavTileDescription& tile : tiles.tiles)
        {
            blobs.push_back(writeNavTile(tile));
            plain.push_back(Plain(tile));
        }
        for (std::vector<uint8_t>& blob : blobs)
        {
            // The flags are 0, so the mesh does not take over the bytes: blobs has to keep them
            // alive and unchanged as long as the mesh is in use.
            if (insertTile(*mesh, blob.data(), int32_t(blob.size()), 0, 0, nullptr) != StatusSucceeded)
            {
                std::abort();
            }
        }
        const NavPeerBench::PlainMeshParams peerParams{kTileSize, kHeight, 0.5f, 0.4f, 0.25f, 0.25f};
        const float costs[1] = {1.0f};
        if (!peer.build(peerParams, plain, 4096, costs, 1))
        {
            fprintf(stderr, "cannot build the peer's mesh\n");
            std::abort();
        }
        std::mt19937 random(20261229u);
        std::uniform_real_distribution<float> across(0.0f, float(kTilesPerSide) * kTileSize);
        for (int i = 0; i < kAgents; ++i)
        {
            // Drawn over the whole 128 x 128 area, so a point may land in a hole.
            starts.push_back({across(random), 0.0f, across(random)});
            targets.push_back({across(random), 0.0f, across(random)});
        }
    }

    std::unique_ptr<CrowdManager> MakeCrowd(int maxSlices) const
    {
        auto crowd = std::make_unique<CrowdManager>();
        if (!crowd->Init(4) || !crowd->SetNavMesh(mesh, nullptr, 4096, 0.5f * 10.0f))
        {
            std::abort();
        }
        // 1 forces a single slice; 0 sets no limit and lets the crowd use all workers.
        crowd->SetMaxSlices(maxSlices);
        CrowdAgentParams params;
        params.radius = kRadius;
        params.height = kHeight;
        params.maxSpeed = kSpeed;
        params.maxAcceleration = kAcceleration;
        params.avoidanceQuality = 4;
        for (int i = 0; i < kAgents; ++i)
        {
            int handle = -1;
            // An agent the crowd turns down is skipped, so the crowd may hold fewer than 1,000;
            // Shared prints the real number.
            if (crowd->AddAgent(&handle, starts[size_t(i)], params))
            {
                crowd->RequestMoveTarget(handle, targets[size_t(i)]);
            }
        }
        return crowd;
    }

    std::unique_ptr<NavPeerBench::PeerCrowd> MakePeer() const
    {
        auto crowd = std::make_unique<NavPeerBench::PeerCrowd>();
        // MakeCrowd asks for quality 4 by number, while the peer takes its pattern from the
        // default AvoidanceSettings; the comparison holds only while the two are equal.
        const AvoidanceSettings quality4;
        const NavPeerBench::PeerAgentShape shape{
            kRadius, kHeight, kSpeed, kAcceleration, quality4.divisions, quality4.rings, quality4.depth};
        if (!crowd->init(peer.peerMesh(), kAgents, shape))
        {
            std::abort();
        }
        for (int i = 0; i < kAgents; ++i)
        {
            // Passes x, y and z as an array of three floats, which relies on Vector3f holding them
            // side by side.
            crowd->addAgent(&starts[size_t(i)].x, &targets[size_t(i)].x);
        }
        return crowd;
    }

    dtNavMesh* mesh = nullptr;
    std::vector<std::vector<uint8_t>> blobs;
    NavPeerBench::PeerNavigation peer;
    std::vector<Vector3f> starts;
    std::vector<Vector3f> targets;
};

Setup& Shared()
{
    // Runs once, on the first call, whichever benchmark makes it. The Setup is never deleted, so
    // the mesh, blobs and peer outlive the crowds built on them.
    static Setup* setup = []
    {
        // The player gives its main thread a temporary stack before anything else, and so its
        // workers theirs; so does this: without it every scratch block of an update is a heap block.
        GetMemoryManager().InitializeCurrentThread(0);
        CreateJobQueue();
        Setup* made = new Setup();
        std::vector<Vector3f> positions[2];
        int lasting = 0;
        int allocatingUpdates = 0;
        for (int run = 0; run < 2; ++run)
        {
            auto crowd = made->MakeCrowd(run == 0 ? 1 : 0);
            for (int i = 0; i < kUpdates; ++i)
            {
                // Counting starts at the eleventh update, after ten updates in which buffers may
                // grow to their working size.
                if (i == 10 && run == 0)
                {
                    setNavAllocationHooks(CountedAlloc, nullptr, nullptr, nullptr, CountedRealloc);
                }
                const int before = g_LastingBlocks;
                crowd->Update(kDt);
                // Adds 0 or 1 per update: three blocks in one update raise g_LastingBlocks by 3
                // but this by 1.
                allocatingUpdates += run == 0 && i >= 10 && g_LastingBlocks != before;
            }
            // Takes the hooks out before the crowd is destroyed at the end of the pass and before
            // the second run starts.
            setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
            if (run == 0)
            {
                lasting = g_LastingBlocks;
            }
            // Slots without an agent give null. Both runs add the agents in the same order, so the
            // two lists can be compared index by index.
            for (int a = 0; a < crowd->AgentCapacity(); ++a)
            {
                if (const CrowdAgent* agent = crowd->GetAgent(a))
                {
                    positions[run].push_back(agent->position);
                }
            }
            printf("%s: %d agents, %d slices\n", run == 0 ? "one slice" : "all workers", crowd->ActiveAgentCount(),
                   crowd->SliceCount());
        }
        // Sizes are compared first so memcmp stays within both arrays. Comparing bytes shows any
        // difference in rounding, even 0 against -0. A difference is printed and does not stop the
        // benchmarks.
        const bool same =
            positions[0].size() == positions[1].size() &&
            std::memcmp(positions[0].data(), positions[1].data(), positions[0].size() * sizeof(Vector3f)) == 0;
        // A digest of the final positions, to compare builds with each other.
        uint64_t digest = 14695981039346656037ull;
        for (const Vector3f& position : positions[0])
        {
            unsigned char bytes[sizeof(Vector3f)];
            std::memcpy(bytes, &position, sizeof(bytes));
            for (unsigned char byte : bytes)
            {
                // The result depends on the order of the bytes as well as their values, so the
                // slot order matters; the product wraps at 64 bits.
                digest = (digest ^ byte) * 1099511628211ull;
            }
        }
        printf("positions digest %016llx\n", static_cast<unsigned long long>(digest));
        printf("workers %u; positions %s; lasting blocks in updates 11 to %d: %d, taken by %d of those updates (a "
               "corridor or result buffer growing to a path longer than it held before)\n",
               GetJobQueueThreadCount(), same ? "identical" : "DIFFER", kUpdates, lasting, allocatingUpdates);
        return made;
    }();
    return *setup;
}

void RunOurs(benchmark::State& state, int maxSlices)
{
    Setup& setup = Shared();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh crowd per iteration, since the last one's agents have already moved. Building it
        // lies outside the timing.
        auto crowd = setup.MakeCrowd(maxSlices);
        state.ResumeTiming();
        for (int i = 0; i < kUpdates; ++i)
        {
            crowd->Update(kDt);
        }
        state.PauseTiming();
        // Destroyed by hand while the clock is stopped; left to the end of the scope, it would be
        // timed.
        crowd.reset();
        state.ResumeTiming();
    }
}

void BM_CrowdOneSlice(benchmark::State& state)
{
    RunOurs(state, 1);
}

void BM_CrowdAllWorkers(benchmark::State& state)
{
    RunOurs(state, 0);
}

void BM_PeerCrowd(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto crowd = setup.MakePeer();
        state.ResumeTiming();
        for (int i = 0; i < kUpdates; ++i)
        {
            crowd->update(kDt);
        }
        state.PauseTiming();
        crowd.reset();
        state.ResumeTiming();
    }
}

// Wall-clock time, because the CPU time of the benchmark's own thread would leave out work done by
// the queue's workers. All three use it so that they compare.
BENCHMARK(BM_CrowdOneSlice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerCrowd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrowdAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
