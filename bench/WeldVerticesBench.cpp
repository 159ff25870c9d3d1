// The vertex weld of the physics collision meshes over 60,000 positions, each present twice in a
// shuffled order, against the same weld done with std::unordered_map keyed by the three float bit
// patterns. Both keep the order of first occurrence and rewrite the same triangle indices.
#include "Runtime/Modules/PhysicsHelpers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
// Welds one shuffled set of duplicated positions in two ways and times each. The positions are
// generated once and shared, while the identity index list is made per benchmark run. Each
// iteration copies both into working arrays first, because welding compacts the vertices and
// rewrites the indices in place. The peer turns each position into a key of bit patterns and lets
// the map give the index of its first occurrence.
constexpr size_t kWeldBenchVertices = 60000;

const std::vector<Vector3f>& WeldBenchPositions()
{
    static const std::vector<Vector3f> positions = []
    {
        // The fixed seed drives both the coordinates and the shuffle, so the input repeats from
        // run to run.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
        std::vector<Vector3f> v;
        for (size_t i = 0; i < kWeldBenchVertices / 2; ++i)
        {
            const Vector3f p(coordinate(random), coordinate(random), coordinate(random));
            v.push_back(p);
            v.push_back(p);
        }
        std::shuffle(v.begin(), v.end(), random);
        return v;
    }();
    return positions;
}

std::vector<uint16_t> WeldBenchIndices()
{
    std::vector<uint16_t> indices(kWeldBenchVertices);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        // The largest index is 59,999, which fits in 16 bits; raising the vertex count above
        // 65,536 would wrap here.
        indices[i] = static_cast<uint16_t>(i);
    }
    return indices;
}

struct WeldBenchKey
{
    uint32_t x, y, z;

    bool operator==(const WeldBenchKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct WeldBenchKeyHash
{
    size_t operator()(const WeldBenchKey& k) const
    {
        // The three patterns packed into 96 bits and mixed down to a 64-bit hash.
        uint64_t h = (uint64_t(k.x) << 32 | k.y) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(k.z) * 0xC2B2AE3D27D4EB4Full;
        // Multiplication pushes differences towards the high bits, so folding them down lets the
        // low bits take part in choosing a bucket.
        return size_t(h ^ (h >> 29));
    }
};

// Equal floats must give equal bits for the key to match. Negative zero, 0x80000000, compares
// equal to 0.0f and so becomes 0x00000000.
uint32_t WeldBenchBits(float f)
{
    if (f == 0.0f)
    {
        f = 0.0f; // +0 and -0 weld
    }
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

void BM_WeldVertices(benchmark::State& state)
{
    const std::vector<Vector3f>& positions = WeldBenchPositions();
    const std::vector<uint16_t> sourceIndices = WeldBenchIndices();
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    for (auto _ : state)
    {
        vertices.assign(positions.data(), positions.data() + positions.size());
        indices.assign(sourceIndices.data(), sourceIndices.data() + sourceIndices.size());
        benchmark::DoNotOptimize(WeldVertices(vertices, indices, remap));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kWeldBenchVertices));
}

BENCHMARK(BM_WeldVertices)->Unit(benchmark::kMicrosecond);

void BM_WeldVerticesUnorderedMap(benchmark::State& state)
{
    const std::vector<Vector3f>& positions = WeldBenchPositions();
    const std::vector<uint16_t> sourceIndices = WeldBenchIndices();
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> remap;
    for (auto _ : state)
    {
        vertices.assign(positions.begin(), positions.end());
        indices.assign(sourceIndices.begin(), sourceIndices.end());
        std::unordered_map<WeldBenchKey, uint16_t, WeldBenchKeyHash> welded;
        // Room for every vertex, though about half remain, keeps rehashing out of the loop.
        welded.reserve(vertices.size());
        remap.resize(vertices.size());
        size_t k = 0;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            const Vector3f p = vertices[i];
            const WeldBenchKey key{WeldBenchBits(p.x), WeldBenchBits(p.y), WeldBenchBits(p.z)};
            // An existing key keeps its old index and k is ignored. Positions A, B, A give remap
            // 0, 1, 0 and leave k at 2.
            auto [it, added] = welded.emplace(key, static_cast<uint16_t>(k));
            remap[i] = it->second;
            if (added)
            {
                // k never exceeds i, so compacting in place cannot overwrite a vertex still to be
                // read.
                vertices[k++] = p;
            }
        }
        vertices.resize(k);
        for (uint16_t& index : indices)
        {
            index = remap[index];
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    // The rate counts input vertices, not the welded ones.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kWeldBenchVertices));
}

BENCHMARK(BM_WeldVerticesUnorderedMap)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
