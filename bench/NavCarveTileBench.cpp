// One navigation tile rebuilt by BuildCarvedTile: a 32 x 32 unit tile of 64 x 64 square polygons
// from the tile writer, carved by 8 box shapes (four turned by 30 degrees) spread over it, against the
// same tile with 8 square boxes placed just beside it, which still builds the detail mesh, finds the
// edge polygons the shapes' search boxes reach and their detail, but cuts nothing (status 1): the
// rebuild's fixed cost. Before timing, the carved blob
// must pass the mesh's own checks and insert. Aim: carving within 50 times the uncut rebuild.
// Items are tiles, so items_per_second is tiles per second.
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using namespace VorlaNav;

constexpr float kTileSize = 32.0f;
constexpr float kHeight = 2.0f;
constexpr float kRadius = 0.5f;

CarveShape Box(float x, float z, float angle)
{
    CarveShape shape;
    shape.kind = kCarveShapeBox;
    shape.position = Vector3f(x, 0.5f, z);
    shape.extents = Vector3f(1.0f, 1.0f, 0.6f);
    const float c = std::cos(angle), s = std::sin(angle);
    shape.xAxis = Vector3f(c, 0, s);
    shape.zAxis = Vector3f(-s, 0, c);
    const Vector3f reach(std::fabs(c) * 1.0f + std::fabs(s) * 0.6f, 1.0f, std::fabs(s) * 1.0f + std::fabs(c) * 0.6f);
    shape.bounds = MinMaxAABB(shape.position - reach, shape.position + reach);
    return shape;
}

struct Setup
{
    std::vector<uint8_t> baked;
    std::vector<CarveShape> inside;
    std::vector<CarveShape> beside;
    const char* error = nullptr;

    Setup()
    {
        NavWalkableLayout layout;
        layout.tileSize = kTileSize;
        layout.squaresPerSide = 64;
        baked = writeNavTile(describeWalkableLayout(layout).tiles[0]);
        for (int i = 0; i < 8; ++i)
        {
            const float angle = i % 2 == 0 ? 0.0f : 0.5236f;
            inside.push_back(Box(4.0f + 8.0f * float(i % 4), 8.0f + 16.0f * float(i / 4), angle));
            // Just past the max x side, square to it: the search reaches the edge polygons, the cut
            // (the box grown by the agent radius) stops 0.1 short of them.
            beside.push_back(Box(kTileSize + 1.6f, 2.0f + 4.0f * float(i), 0.0f));
        }
        Check();
    }

    int32_t Run(const std::vector<CarveShape>& shapes, uint8_t*& data, int32_t& size) const
    {
        return BuildCarvedTile(data, size, baked.data(), int32_t(baked.size()), int32_t(shapes.size()), shapes.data(),
                               kHeight, kRadius, kTileSize);
    }

    void Check()
    {
        uint8_t* data = nullptr;
        int32_t size = 0;
        if (Run(beside, data, size) != kCarveTileUnchanged)
        {
            error = "the shapes beside the tile cut it";
            return;
        }
        if (Run(inside, data, size) != kCarveTileChanged || data == nullptr)
        {
            error = "the shapes over the tile do not cut it";
            return;
        }
        const TileBlobHeader& header = *reinterpret_cast<const TileBlobHeader*>(data);
        std::fprintf(stderr, "baked: 4096 polygons; carved: %d polygons, %d vertices, %d bytes\n", header.polyCount,
                     header.vertCount, size);
        dtNavMesh* mesh = createNavMesh();
        NavMeshParams params;
        params.tileSize = kTileSize;
        params.walkableHeight = kHeight;
        params.walkableRadius = kRadius;
        params.walkableClimb = 0.4f;
        params.cellSize = 0.3f;
        if (mesh == nullptr || statusFailed(initialize(*mesh, params)) ||
            statusFailed(insertTile(*mesh, data, size, kTileOwnsData, 0, nullptr)))
        {
            error = "the carved tile does not insert";
            navFree(data);
        }
        destroyNavMesh(mesh);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void Rebuild(benchmark::State& state, bool carve)
{
    Setup& setup = Shared();
    if (setup.error != nullptr)
    {
        state.SkipWithError(setup.error);
        return;
    }
    const std::vector<CarveShape>& shapes = carve ? setup.inside : setup.beside;
    for (auto _ : state)
    {
        uint8_t* data = nullptr;
        int32_t size = 0;
        benchmark::DoNotOptimize(setup.Run(shapes, data, size));
        navFree(data);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CarveTile(benchmark::State& state)
{
    Rebuild(state, true);
}

void BM_UncutRebuild(benchmark::State& state)
{
    Rebuild(state, false);
}

BENCHMARK(BM_CarveTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UncutRebuild)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
