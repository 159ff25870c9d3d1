// Light-probe lookups along a path through a probe grid of about 5,000 tetrahedra: 10,000 points,
// each walk starting from the cell the previous one reached, against a search that tests every
// inner cell for containment.
#include "Runtime/Lighting/LightProbeCells.h"
#include "Runtime/Lighting/LightProbes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kPathPoints = 10000;

// The grid, its cells and the path are built once, outside the timing, and read by both
// benchmarks.
struct ProbeWalkScene
{
    ProbeWalkScene()
    {
        std::vector<std::array<int32_t, 4>> tetrahedra;
        // 10 x 10 x 9 cubes of 6 tetrahedra each: 5,400 inner cells.
        MakeProbeGrid(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 11, 11, 10, data.m_Positions, tetrahedra);
        BuildProbeCells(data.m_Positions, tetrahedra, data.m_Tetrahedralization);
        // Taken from the list of tetrahedra, not from the built cells, so the search below stops
        // after this many cells and takes these to be the inner ones.
        innerCount = int32_t(tetrahedra.size());
        // A winding path through the grid, a small step at a time.
        for (int i = 0; i < kPathPoints; ++i)
        {
            // x and y stay between 0.5 and 9.5 and z between 0.5 and 8.5, so every point lies
            // inside the grid. Neighbouring points are less than 0.01 apart in cubes of edge 1, so
            // the next point is mostly in the same cell or in one beside it.
            const float s = float(i) / float(kPathPoints);
            path.push_back(Vector3f(5.0f + 4.5f * std::sin(s * 12.0f), 5.0f + 4.5f * std::cos(s * 7.0f),
                                    4.5f + 4.0f * std::sin(s * 5.0f + 1.0f)));
        }
    }

    LightProbeData data;
    int32_t innerCount = 0;
    std::vector<Vector3f> path;
};

ProbeWalkScene& Scene()
{
    static ProbeWalkScene scene;
    return scene;
}

void BM_ProbeWalkFromPreviousCell(benchmark::State& state)
{
    ProbeWalkScene& scene = Scene();
    for (auto _ : state)
    {
        // Reset to -1, no previous cell, in every iteration, so that each one repeats the same
        // walk with the same cold start. After that cell carries the result of one lookup into the
        // next.
        int32_t cell = -1;
        int64_t steps = 0;
        for (const Vector3f& p : scene.path)
        {
            TetrahedronSearch search;
            FindTetrahedron(scene.data, p, cell, search);
            steps += search.steps;
            benchmark::DoNotOptimize(search.weights[0]);
        }
        benchmark::DoNotOptimize(steps);
    }
    state.SetItemsProcessed(state.iterations() * kPathPoints);
}

BENCHMARK(BM_ProbeWalkFromPreviousCell)->Unit(benchmark::kMicrosecond);

// Takes each point on its own and scans the cells from the first, so its cost grows with the index
// of the containing cell, where the walk's depends on the distance moved.
void BM_ProbeBruteForceContainment(benchmark::State& state)
{
    ProbeWalkScene& scene = Scene();
    const dynamic_array<Tetrahedron>& cells = scene.data.m_Tetrahedralization.m_Tetrahedra;
    for (auto _ : state)
    {
        int64_t found = 0;
        for (const Vector3f& p : scene.path)
        {
            for (int32_t i = 0; i < scene.innerCount; ++i)
            {
                const Tetrahedron& cell = cells[size_t(i)];
                // The cell's matrix turns the offset from its fourth corner into the weights of
                // the other three; the fourth weight is what is left of 1.
                const Vector3f d = p - scene.data.m_Positions[size_t(cell.indices[3])];
                const Matrix3x4f& m = cell.matrix;
                const float w0 = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
                const float w1 = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
                const float w2 = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
                // A point is inside when none of the four weights is negative. Weights of 0.2, 0.3
                // and 0.1 leave 0.4, so it is inside; 0.6, 0.5 and 0.1 leave -0.2, so it is not. A
                // point on a shared face passes for both cells and goes to the one with the lower
                // index.
                if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && 1.0f - w0 - w1 - w2 >= 0.0f)
                {
                    // Adds the index and not 1, so the sum depends on which cell was found and the
                    // search cannot be optimised away.
                    found += i;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kPathPoints);
}

BENCHMARK(BM_ProbeBruteForceContainment)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
