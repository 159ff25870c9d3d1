// The navigation mesh's findNearestPoly for 10,000 seeded points with half extents (2, 4, 2) on the
// tile writer's layout of 16 x 16 tiles (8 x 8 square polygons a tile, box holes in every third
// tile, bounds trees), against a plain loop over every polygon of every tile that tests the
// polygon's vertex bounds against the box and takes the nearest point of its detail triangles.
// Before timing, both answer every point and must agree on reference and point. Aim: the mesh at
// least 20 times faster.
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace VorlaNav;

constexpr int kPoints = 10000;
constexpr int kTilesPerSide = 16;
constexpr float kTileSize = 8.0f;
// These are half sizes, so the search box is 4 by 8 by 4, wider than the largest hole, which
// measures 2.6 across.
const float kHalfExtents[3] = {2.0f, 4.0f, 2.0f};

struct Answer
{
    NavRef ref;
    float point[3];
};

// No hole is wider than the box, so the nearest polygon of any point over the layout lies inside
// its box and the tree's slightly larger quantised boxes cannot change the answer.
NavWalkableLayout Layout()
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
            // A hole is given in world units as min x, min z, max x, max z. Tile (1, 2) has the
            // sum 3 and its corner at (8, 16), so its first hole spans (10.2, 18.2) to (12.8,
            // 19.8). The rule picks 86 of the 256 tiles.
            if ((tx + ty) % 3 == 0)
            {
                const float x = float(tx) * kTileSize;
                const float z = float(ty) * kTileSize;
                layout.holes.push_back({x + 2.2f, z + 2.2f, x + 4.8f, z + 3.8f});
                layout.holes.push_back({x + 5.2f, z + 5.2f, x + 7.8f, z + 6.8f});
            }
        }
    }
    return layout;
}

// Only a strictly smaller distance replaces the best, so a tie keeps the first polygon met, in
// order of tile slot and then polygon index. When nothing in the box yields a point, the result is
// reference 0 and a zero point.
Answer PlainNearest(const dtNavMesh& mesh, const float* centre)
{
    float boxMin[3], boxMax[3];
    for (int k = 0; k < 3; ++k)
    {
        boxMin[k] = centre[k] - kHalfExtents[k];
        boxMax[k] = centre[k] + kHalfExtents[k];
    }
    Answer best{0, {0, 0, 0}};
    float bestDistance = FLT_MAX;
    for (int32_t t = 0; t < mesh.tiles.capacity; ++t)
    {
        const dtMeshTile& tile = mesh.tiles.records[t];
        if (tile.header == nullptr)
        {
            continue;
        }
        for (int32_t p = 0; p < tile.header->polyCount; ++p)
        {
            const TilePolygon& poly = tile.polygons[p];
            // The bounds start inverted so that the first vertex sets both of them.
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int v = 0; v < poly.vertCount; ++v)
            {
                const float* at = &tile.vertices[poly.verts[v] * 3];
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = at[k] < lo[k] ? at[k] : lo[k];
                    hi[k] = at[k] > hi[k] ? at[k] : hi[k];
                }
            }
            // Touching counts as overlap: for a centre at x = 10 the box runs from 8 to 12, and a
            // polygon that begins exactly at x = 12 is still measured.
            if (boxMin[0] > hi[0] || boxMax[0] < lo[0] || boxMin[1] > hi[1] || boxMax[1] < lo[1] || boxMin[2] > hi[2] ||
                boxMax[2] < lo[2])
            {
                continue;
            }
            float point[3];
            if (!closestPointOnDetail(tile, poly, centre, point))
            {
                continue;
            }
            const float d = distanceSq3D(point, centre);
            if (d < bestDistance)
            {
                bestDistance = d;
                // The polygon index is merged into the tile's own reference, which gives a value
                // that can be compared directly with the one findNearestPoly returns.
                best.ref = tileRefOf(mesh, &tile) | NavRef(p);
                memcpy(best.point, point, sizeof(point));
            }
        }
    }
    return best;
}

// The constructor builds the mesh, draws the points and compares the two searches once, so none of
// that work falls inside a timed loop.
struct Setup
{
    Setup()
    {
        mesh = createNavMesh();
        NavMeshParams params{kTileSize, 2.0f, 0.5f, 0.4f, 0.25f};
        if (mesh == nullptr || initialize(*mesh, params) != StatusSucceeded)
        {
            std::abort();
        }
        for (const NavTileDescription& tile : describeWalkableLayout(Layout()).tiles)
        {
            blobs.push_back(writeNavTile(tile));
            polygons += int(tile.polygons.size());
        }
        // Tiles are inserted only after blobs has stopped growing. The destructor body destroys
        // the mesh before the members go, so the buffers passed here outlive it.
        for (std::vector<uint8_t>& blob : blobs)
        {
            if (insertTile(*mesh, blob.data(), int32_t(blob.size()), 0, 0, nullptr) != StatusSucceeded)
            {
                std::abort();
            }
        }
        std::mt19937 random(20261228u);
        std::uniform_real_distribution<float> across(0.0f, float(kTilesPerSide) * kTileSize);
        std::uniform_real_distribution<float> height(-1.0f, 1.0f);
        for (int i = 0; i < kPoints; ++i)
        {
            // Braced initialisers are evaluated left to right, so the draws go x, height, z, and
            // the fixed seed repeats the same points with the same standard library.
            points.push_back({across(random), height(random), across(random)});
        }
        for (const Point& p : points)
        {
            Answer fast{0, {0, 0, 0}};
            fast.ref = findNearestPoly(*mesh, p.xyz, kHalfExtents, fast.point);
            const Answer plain = PlainNearest(*mesh, p.xyz);
            // The points must match bit for bit: a difference in the last digit, or 0.0 against
            // -0.0, counts as a mismatch.
            mismatches += fast.ref != plain.ref || memcmp(fast.point, plain.point, sizeof(fast.point)) != 0;
            found += fast.ref != 0;
        }
        fprintf(stderr, "%d tiles, %d polygons, %d points: %d found, %d answers differ\n", int(blobs.size()), polygons,
                kPoints, found, mismatches);
    }

    ~Setup() { destroyNavMesh(mesh); }

    struct Point
    {
        float xyz[3];
    };

    dtNavMesh* mesh = nullptr;
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<Point> points;
    int polygons = 0;
    int found = 0;
    int mismatches = 0;
};

// The setup is built on the first call and kept until exit, so both benchmarks, and the repeated
// calls the library makes to settle on an iteration count, use one mesh and one set of points.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_MeshFindNearestPoly(benchmark::State& state)
{
    Setup& setup = Shared();
    if (setup.mismatches != 0)
    {
        state.SkipWithError("the mesh and the plain loop disagree");
        return;
    }
    for (auto _ : state)
    {
        for (const Setup::Point& p : setup.points)
        {
            float nearest[3];
            benchmark::DoNotOptimize(findNearestPoly(*setup.mesh, p.xyz, kHalfExtents, nearest));
            benchmark::DoNotOptimize(nearest);
        }
    }
    // One iteration covers all 10,000 points, so the reported item rate is queries per second.
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PlainPolygonLoop(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state)
    {
        for (const Setup::Point& p : setup.points)
        {
            benchmark::DoNotOptimize(PlainNearest(*setup.mesh, p.xyz));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_MeshFindNearestPoly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPolygonLoop)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
