// The navigation query's path finding for 1,000 seeded start and end pairs on the tile writer's
// layout of 16 x 16 tiles (8 x 8 square polygons a tile, box holes in every third tile, a costlier
// area in every fifth): the sliced search run to completion, ended, taken and straightened, against
// the same searches through the peer navigation library (Debian's librecast-dev) on a mesh the
// peer's own tile creation builds from the same polygons. Both use 4096 search nodes and the same
// area costs, and both snap the pair's points with their own nearest-polygon search. Before timing,
// both answer every pair: the snapping differences, the counts of pairs whose reachability differs,
// each side's out-of-nodes count and expanded nodes, and the largest difference of straight-path
// lengths are printed. Our heuristic, the distance from the end to the neighbour polygon's nearest
// outline point, is lower than the peer's distance from the node on the portal, so our search
// expands more nodes and runs out of its 4096 on more of the long pairs; every pair only the peer
// reaches is searched again with the largest pool to show that the end is reachable for us too.
// Aim: ours within 1.25 times the peer's time for the set. Since the heuristic makes the two sides
// expand different numbers of nodes, each side also reports its time per expanded node
// ("secondsPerNode"), the like-with-like comparison of the search's work.
#include "NavPathSearchBenchPeer.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using namespace VorlaNav;

constexpr int kPairs = 1000;
constexpr int kTilesPerSide = 16;
constexpr float kTileSize = 8.0f;
constexpr int kSearchNodes = 4096;
constexpr int kMaxCorridor = 1024;
constexpr int kMaxCorners = 256;
const float kHalfExtents[3] = {2.0f, 4.0f, 2.0f};
const float kAreaCosts[2] = {1.0f, 3.0f};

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
            if ((tx + ty) % 3 == 0)
            {
                const float x = float(tx) * kTileSize;
                const float z = float(ty) * kTileSize;
                layout.holes.push_back({x + 2.2f, z + 0.2f, x + 4.8f, z + 6.8f});
                layout.holes.push_back({x + 5.2f, z + 5.2f, x + 7.8f, z + 6.8f});
            }
        }
    }
    NavLayoutTiles tiles = describeWalkableLayout(layout);
    for (NavTileDescription& tile : tiles.tiles)
    {
        if ((tile.x * 7 + tile.y) % 5 == 0)
        {
            for (NavTilePolygonDescription& poly : tile.polygons)
            {
                poly.area = 1;
            }
        }
    }
    return tiles;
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
    plain.boundsMax[1] = tile.boundsMin[1] + 1.0f;
    plain.vertices = tile.vertices;
    for (const NavTilePolygonDescription& poly : tile.polygons)
    {
        for (size_t j = 0; j < 6; ++j)
        {
            plain.polygonVerts.push_back(j < poly.verts.size() ? poly.verts[j] : 0xFFFF);
            plain.neighbours.push_back(j < poly.neighbours.size() ? poly.neighbours[j] : 0);
        }
        plain.areas.push_back(poly.area);
    }
    return plain;
}

float PathLength(const float* corners, int count)
{
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
    {
        const float* a = &corners[(i - 1) * 3];
        const float* b = &corners[i * 3];
        length +=
            std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    }
    return length;
}

struct OurPair
{
    NavRef start;
    NavRef end;
    float startPoint[3];
    float endPoint[3];
};

struct OurPath
{
    bool partial;
    bool exhausted;
    int corners;
    int iterations;
};

float Gap(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

struct Setup
{
    Setup()
    {
        const NavLayoutTiles tiles = Layout();
        mesh = createNavMesh();
        NavMeshParams params{kTileSize, 2.0f, 0.5f, 0.4f, 0.25f};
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
            if (insertTile(*mesh, blob.data(), int32_t(blob.size()), 0, 0, nullptr) != StatusSucceeded)
            {
                std::abort();
            }
        }
        query = createNavMeshQuery(*mesh, kSearchNodes);
        const NavPeerBench::PlainMeshParams peerParams{kTileSize, 2.0f, 0.5f, 0.4f, 0.25f, 0.25f};
        if (query == nullptr || !peer.build(peerParams, plain, kSearchNodes, kAreaCosts, 2))
        {
            fprintf(stderr, "cannot build the meshes\n");
            std::abort();
        }
        for (int a = 0; a < 2; ++a)
        {
            filter.setAreaCost(a, kAreaCosts[a]);
        }

        std::mt19937 random(20261228u);
        std::uniform_real_distribution<float> across(0.0f, float(kTilesPerSide) * kTileSize);
        for (int i = 0; i < kPairs; ++i)
        {
            const float a[3] = {across(random), 0.0f, across(random)};
            const float b[3] = {across(random), 0.0f, across(random)};
            OurPair pair{};
            findNearestPoly(*query, a, kHalfExtents, filter, &pair.start, pair.startPoint);
            findNearestPoly(*query, b, kHalfExtents, filter, &pair.end, pair.endPoint);
            const bool peerFound = peer.preparePair(a, b, kHalfExtents, i);
            const bool ourFound = pair.start != 0 && pair.end != 0;
            bothFound += ourFound && peerFound;
            snapDiffers += ourFound != peerFound;
            if (ourFound && peerFound)
            {
                float peerStart[3], peerEnd[3];
                peer.snappedPoints(i, peerStart, peerEnd);
                largestSnapGap =
                    std::fmax(largestSnapGap, std::fmax(Gap(peerStart, pair.startPoint), Gap(peerEnd, pair.endPoint)));
            }
            pairs.push_back(pair);
        }

        NavPeerBench::PeerPath peerPath;
        for (int i = 0; i < kPairs; ++i)
        {
            const OurPath ours = Search(i);
            peer.search(i, &peerPath);
            if (pairs[size_t(i)].start == 0 || pairs[size_t(i)].end == 0 || !peerPath.found)
            {
                continue;
            }
            reachDiffers += ours.partial != peerPath.partial;
            iterations += ours.iterations;
            peerIterations += peerPath.iterations;
            if (ours.partial && !peerPath.partial)
            {
                ++onlyPeerReaches;
                reachedWithAllNodes += ReachesWithAllNodes(i);
            }
            exhausted += ours.exhausted;
            peerExhausted += peerPath.outOfNodes;
            reachDiffersUnexhausted += ours.partial != peerPath.partial && !ours.exhausted && !peerPath.outOfNodes;

            partial += ours.partial;
            if (!ours.partial && !peerPath.partial)
            {
                const float ourLength = PathLength(corners, ours.corners);
                const float peerLength = PathLength(peerPath.corners.data(), int(peerPath.corners.size() / 3));
                largestLengthDifference = std::fmax(largestLengthDifference, std::fabs(ourLength - peerLength));
                longerBy = std::fmax(longerBy, ourLength - peerLength);
                shorterBy = std::fmax(shorterBy, peerLength - ourLength);
                sumLength += ourLength;
                sumPeerLength += peerLength;
                ++bothReached;
            }
        }
        fprintf(stderr,
                "%d tiles, %d pairs (%d snapped by both, %d by one side only, snapped points at most %g apart): ours "
                "partial %d, reachability differs %d (peer alone reaches %d, %d of them ours with 65535 nodes; %d "
                "where neither ran out of nodes); out of "
                "nodes: ours %d, peer %d; nodes expanded: ours %ld, peer %ld; over the %d pairs both reach, straight "
                "paths: ours up to %g longer and up to "
                "%g shorter, mean length ours %g, peer %g\n",
                int(blobs.size()), kPairs, bothFound, snapDiffers, double(largestSnapGap), partial, reachDiffers,
                onlyPeerReaches, reachedWithAllNodes, reachDiffersUnexhausted, exhausted, peerExhausted, iterations,
                peerIterations, bothReached, double(longerBy), double(shorterBy),
                double(sumLength / float(bothReached)), double(sumPeerLength / float(bothReached)));
    }

    ~Setup()
    {
        destroyNavMeshQuery(query);
        destroyNavMesh(mesh);
    }

    // Whether our search reaches the pair's end with the largest pool, so that running out of nodes
    // is shown to be what kept it from the end.
    bool ReachesWithAllNodes(int i)
    {
        dtNavMeshQuery* large = createNavMeshQuery(*mesh, kMaxSearchNodes);
        if (large == nullptr)
        {
            return false;
        }
        const OurPair& pair = pairs[size_t(i)];
        NavStatus status = beginPathSearch(*large, pair.start, pair.end, pair.startPoint, pair.endPoint, filter);
        while ((status & StatusRunning) != 0)
        {
            status = stepPathSearch(*large, 1 << 20, nullptr);
        }
        int count = 0;
        status = endPathSearch(*large, &count);
        destroyNavMeshQuery(large);
        return !statusFailed(status) && (status & DetailGoalNotReached) == 0;
    }

    OurPath Search(int i)
    {
        const OurPair& pair = pairs[size_t(i)];
        OurPath out{false, false, 0, 0};
        if (pair.start == 0 || pair.end == 0)
        {
            return out;
        }
        NavStatus status = beginPathSearch(*query, pair.start, pair.end, pair.startPoint, pair.endPoint, filter);
        while ((status & StatusRunning) != 0)
        {
            int done = 0;
            status = stepPathSearch(*query, 1 << 20, &done);
            out.iterations += done;
        }
        int count = 0;
        endPathSearch(*query, &count);
        status = takePathSearchResult(*query, corridor, &count, kMaxCorridor);
        out.partial = (status & DetailGoalNotReached) != 0;
        out.exhausted = (status & DetailNodesExhausted) != 0;
        straightenPath(*query, pair.startPoint, pair.endPoint, corridor, count, corners, cornerFlags, cornerRefs,
                       &out.corners, kMaxCorners);
        return out;
    }

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<OurPair> pairs;
    NavPeerBench::PeerNavigation peer;
    NavRef corridor[kMaxCorridor];
    float corners[kMaxCorners * 3];
    uint8_t cornerFlags[kMaxCorners];
    NavRef cornerRefs[kMaxCorners];
    int bothFound = 0;
    int snapDiffers = 0;
    float largestSnapGap = 0.0f;
    int onlyPeerReaches = 0;
    int reachedWithAllNodes = 0;
    long iterations = 0;
    long peerIterations = 0;
    int exhausted = 0;
    int peerExhausted = 0;
    int reachDiffersUnexhausted = 0;
    int partial = 0;
    int reachDiffers = 0;
    float largestLengthDifference = 0.0f;
    float longerBy = 0.0f;
    float shorterBy = 0.0f;
    float sumLength = 0.0f;
    float sumPeerLength = 0.0f;
    int bothReached = 0;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_QueryPathSearch(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state)
    {
        for (int i = 0; i < kPairs; ++i)
        {
            benchmark::DoNotOptimize(setup.Search(i));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
    state.counters["reachDiffers"] = setup.reachDiffers;
    state.counters["maxLengthDiff"] = setup.largestLengthDifference;
    state.counters["secondsPerNode"] = benchmark::Counter(double(setup.iterations) * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PeerPathSearch(benchmark::State& state)
{
    Setup& setup = Shared();
    NavPeerBench::PeerPath path;
    path.corners.reserve(kMaxCorners * 3);
    for (auto _ : state)
    {
        for (int i = 0; i < kPairs; ++i)
        {
            setup.peer.search(i, &path);
            benchmark::DoNotOptimize(path.corners.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
    state.counters["secondsPerNode"] = benchmark::Counter(double(setup.peerIterations) * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_QueryPathSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPathSearch)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
