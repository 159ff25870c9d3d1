// The vertices of every interior finest patch (62 x 62 of them, 289 vertices each) of a recipe
// terrain of 1025 x 1025 samples (levels 6), each patch into the same 32-byte interleaved buffer of
// one patch (as a renderer fills one vertex buffer a patch; it stays in cache, so the figures are
// the computation's), without neighbour links, through Heightmap::FillPatchVertices, against a
// plain loop over the same patches that computes the same positions, uvs and Sobel normals by
// direct indexing. Aim: within 1.3x.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tools/databuilder/TerrainSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Measures filling one patch-sized vertex buffer again and again, once through the heightmap's own
// method and once through a hand-written loop. Both benchmarks take the terrain from BenchTerrain
// and write to the single buffer from Output, so each patch overwrites the one before. The
// interleaved layout here is what the strides passed to FillPatchVertices describe. Both visit
// patches 1 to 62 on each axis, which keeps the plain loop's one-sample reach around a vertex
// inside the height array.
struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// FillPatchVertices is given the stride as a literal 32, so a change of layout must stop the build
// here.
static_assert(sizeof(Vertex) == 32);

constexpr int kPatchVertices = 17 * 17;
// 64 patches of 16 quads span 1024 quads, hence 1025 samples a side; this must stay 2 to the power
// of the recipe's levels.
constexpr int kPatchesPerSide = 64;

// The engine starts once, inside the static's initialiser, and before the terrain object is made.
// Later calls return the same object.
TerrainData& BenchTerrain()
{
    static TerrainData* data = []
    {
        VorlaWind::InstallVorlaWind();
        RunInitCallbacks();
        StartEngineClasses();
        TerrainRecipe recipe;
        recipe.levels = 6;
        recipe.scale = Vector3f(2.0f, 60.0f, 2.0f);
        recipe.height = [](float u, float v)
        {
            return 0.5f + 0.25f * std::sin(20.0f * u) * std::cos(17.0f * v);
        };
        return MakeTerrainData(recipe);
    }();
    return *data;
}

std::vector<Vertex>& Output()
{
    static std::vector<Vertex> vertices(kPatchVertices);
    return vertices;
}

void BM_FillPatchVertices(benchmark::State& state)
{
    const Heightmap& map = BenchTerrain().GetHeightmap();
    std::vector<Vertex>& out = Output();
    for (auto _ : state)
    {
        Vertex* v = out.data();
        for (int y = 1; y < kPatchesPerSide - 1; ++y)
        {
            for (int x = 1; x < kPatchesPerSide - 1; ++x)
            {
                // Each pair is the address of a field in the first vertex and the byte step to the
                // next. v never advances, so every patch lands on the same 289 vertices.
                map.FillPatchVertices({v->position, 32}, {v->normal, 32}, {v->uv, 32}, x, y, 0, nullptr);
                benchmark::DoNotOptimize(v);
                benchmark::ClobberMemory();
            }
        }
    }
    // 62 x 62 x 289 = 1,110,916 vertices a pass.
    state.SetItemsProcessed(state.iterations() * (kPatchesPerSide - 2) * (kPatchesPerSide - 2) * kPatchVertices);
}

void BM_PlainPatchLoop(benchmark::State& state)
{
    const Heightmap& map = BenchTerrain().GetHeightmap();
    std::vector<Vertex>& out = Output();
    const int16_t* heights = map.m_Heights.data();
    // The samples of one x lie together, so the step between neighbouring x is the sample count
    // along z.
    const int32_t side = map.m_Height;
    const Vector3f scale = map.m_Scale;
    const float toWorld = scale.y / float(Heightmap::kFullHeight);
    const float toUV = 1.0f / float(map.m_Width - 1);
    for (auto _ : state)
    {
        for (int y = 1; y < kPatchesPerSide - 1; ++y)
        {
            for (int x = 1; x < kPatchesPerSide - 1; ++x)
            {
                Vertex* v = out.data();
                for (int a = 0; a < 17; ++a)
                {
                    // Patch 1 covers samples 16 to 32 and patch 2 starts at 32 again: the shared
                    // edge is computed for both.
                    const int i = 16 * x + a;
                    for (int b = 0; b < 17; ++b, ++v)
                    {
                        const int j = 16 * y + b;
                        const auto H = [&](int di, int dj)
                        {
                            return float(heights[(i + di) * side + (j + dj)]) * toWorld;
                        };
                        v->position[0] = scale.x * float(i);
                        v->position[1] = H(0, 0);
                        v->position[2] = scale.z * float(j);
                        // The 1-2-1 weights add up to 4 on each side and the sides are two samples
                        // apart, so gx is 8 times the slope; gz likewise.
                        const float gx =
                            (H(1, -1) + 2 * H(1, 0) + H(1, 1) - H(-1, -1) - 2 * H(-1, 0) - H(-1, 1)) / scale.x;
                        const float gz =
                            (H(-1, 1) + 2 * H(0, 1) + H(1, 1) - H(-1, -1) - 2 * H(0, -1) - H(1, -1)) / scale.z;
                        // 64 is the square of the matching 8 in y. For a slope of 1 along x, gx =
                        // 8, the length is 11.31 and the normal (-0.707, 0.707, 0). The length is
                        // at least 8, so the divisions never meet zero.
                        const float length = std::sqrt(gx * gx + 64.0f + gz * gz);
                        v->normal[0] = -gx / length;
                        v->normal[1] = 8.0f / length;
                        v->normal[2] = -gz / length;
                        v->uv[0] = float(i) * toUV;
                        v->uv[1] = float(j) * toUV;
                    }
                }
                // Makes the buffer's address visible to the barrier that follows. Without the
                // pair, the compiler could drop a patch's writes because the next patch overwrites
                // them.
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * (kPatchesPerSide - 2) * (kPatchesPerSide - 2) * kPatchVertices);
}
} // namespace

BENCHMARK(BM_FillPatchVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPatchLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
