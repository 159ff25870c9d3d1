// One waving-grass patch of 12,500 quad objects (50,000 vertices, 50 x 50 cells of 5) through the
// detail database's patch mesh build on a 513 x 513 rolling terrain, against a plain loop in the same
// run that places the same objects with the same generator, height, normal and noise look-ups and
// writes the same attributes (positions, normals, colours, both uv sets, indices) into arrays sized
// beforehand. Aim: within 3x of the loop.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tools/databuilder/TerrainSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Both benchmarks work on one shared terrain, built on first use, whose grass lies only in patch
// (1, 1) of a 4 x 4 patch grid. The engine side builds a new mesh from the detail database in each
// iteration and deletes it with the timer stopped. The plain side walks the same cells and
// overwrites arrays that live across iterations. Both read the prototype that is filled by hand
// while the terrain is made, so that step has to come before either loop.
constexpr int kSamples = 50;
// 50 x 50 cells x 5 objects x 4 corners gives 50,000 vertices, which 16-bit indices can still
// address. With 7 per cell there would be 70,000, and the plain loop's indices would wrap.
constexpr uint8_t kCount = 5;

void StartEngine()
{
    static const bool started = []
    {
        VorlaWind::InstallVorlaWind();
        RunInitCallbacks();
        StartEngineClasses();
        return true;
    }();
    (void)started;
}

// The quad a texture prototype gets, prepared by hand: the bench has no texture to atlas.
void PrepareQuad(DetailPrototype& prototype)
{
    // The quad is centred on x = 0, so turning an object spins it about its own middle, and it
    // stands on y = 0, so scaling its height leaves the foot on the ground.
    const Vector3f vertices[4] = {{-0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
    const Vector2f uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Alpha is 0 at the foot and 255 at the top. The tint is multiplied in later, so the foot
    // keeps alpha 0 whatever the tint.
    const ColorRGBA32 bottom(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    const ColorRGBA32 colors[4] = {bottom, top, top, bottom};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    prototype.vertices.assign(vertices, vertices + 4);
    prototype.uvs.assign(uvs, uvs + 4);
    prototype.colors.assign(colors, colors + 4);
    prototype.triangles.assign(triangles, triangles + 6);
}

TerrainData* BenchTerrain()
{
    // The static is filled once per process, so both benchmarks see the same heights and
    // prototype, and the building cost stays outside their loops.
    static TerrainData* data = []
    {
        StartEngine();
        TerrainRecipe recipe;
        recipe.levels = 5;
        recipe.scale = Vector3f(1.0f, 40.0f, 1.0f);
        recipe.height = [](float u, float v)
        {
            // The product of sine and cosine lies in -1 to 1, so the height stays between 0.25 and
            // 0.75.
            return 0.5f + 0.25f * std::sin(20.0f * u) * std::cos(17.0f * v);
        };
        TerrainRecipe::DetailLayer grass;
        grass.prototype.renderMode = DetailDatabase::kWavingGrass;
        grass.prototype.noiseSpread = 0.1f;
        grass.count = [](int px, int py, int, int)
        {
            return px == 1 && py == 1 ? kCount : uint8_t(0);
        };
        recipe.details.push_back(grass);
        // The plain loop divides by 4 to place its patch, so a change here has to be made there
        // too.
        recipe.patchCount = 4;
        recipe.patchSamples = kSamples;
        TerrainData* made = MakeTerrainData(recipe);
        DetailDatabase& details = made->GetDetailDatabase();
        // The prototype is filled before the dirty flag is cleared, so the flag never marks an
        // empty prototype as ready.
        PrepareQuad(details.m_DetailPrototypes[0]);
        details.m_PrototypesDirty = false;
        return made;
    }();
    return data;
}

void BM_BuildPatchMesh(benchmark::State& state)
{
    TerrainData* data = BenchTerrain();
    DetailDatabase& details = data->GetDetailDatabase();
    const Vector3f size = data->GetHeightmap().GetSize();
    uint32_t vertices = 0;
    for (auto _ : state)
    {
        Mesh* mesh = details.BuildPatchMesh(1, 1, DetailDatabase::kWavingGrass, size, 1.0f);
        // A null mesh is counted as 0 vertices, so a build that yields nothing shows up in the
        // counter instead of 50,000.
        vertices = mesh != nullptr ? mesh->GetVertexCount() : 0;
        state.PauseTiming();
        DeleteObjectNow(mesh);
        state.ResumeTiming();
    }
    state.counters["vertices"] = double(vertices);
}

struct PlainPatch
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<Vector2f> uvs2;
    std::vector<uint16_t> indices;
};

void BM_PlainLoop(benchmark::State& state)
{
    TerrainData* data = BenchTerrain();
    const DetailDatabase& details = data->GetDetailDatabase();
    const DetailPrototype& prototype = details.m_DetailPrototypes[0];
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const int objects = kSamples * kSamples * kCount;
    PlainPatch out;
    // Sized before the timed loop: 50,000 entries for each vertex attribute and 75,000 indices, so
    // no allocation is measured.
    out.positions.resize(size_t(objects) * 4);
    out.normals.resize(size_t(objects) * 4);
    out.colors.resize(size_t(objects) * 4);
    out.uvs.resize(size_t(objects) * 4);
    out.uvs2.resize(size_t(objects) * 4);
    out.indices.resize(size_t(objects) * 6);
    RandomGenerator random(0);
    for (auto _ : state)
    {
        size_t g = 0;
        size_t i6 = 0;
        for (int y = 0; y < kSamples; ++y)
        {
            for (int x = 0; x < kSamples; ++x)
            {
                // Each cell gets its own seed, so its objects don't depend on the cells visited
                // before it. Cell x = 3, y = 2 gets 5065 + 100 + 3 = 5168.
                random.SetSeed(uint32_t(5 * 1013 + y * kSamples + x));
                for (int o = 0; o < kCount; ++o)
                {
                    // The leading 1 is the patch number, so u and v run from 0.25 to 0.5. For x =
                    // 10 and a draw of 0.5, u = (1 + 10.5 / 50) / 4 = 0.3025. The draws come in
                    // the order u, v, angle, and another order would place different objects from
                    // the same seed.
                    const float u = (1.0f + (float(x) + random.GetFloat()) / kSamples) / 4.0f;
                    const float v = (1.0f + (float(y) + random.GetFloat()) / kSamples) / 4.0f;
                    const Vector3f p(u * size.x, heightmap.GetInterpolatedHeight(u, v), v * size.z);
                    const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                    // Noise of -0.69 gives t = 0 and noise of 0.793 gives t = 1. The 0.1 repeats
                    // the prototype's noiseSpread and has to follow it.
                    const float t = (PerlinNoise2D(0.1f * p.x, 0.1f * p.z) + 0.69f) / 1.483f;
                    const ColorRGBA32 tint =
                        ColorRGBA32::FromColorRGBAf(prototype.healthyColor * t + prototype.dryColor * (1.0f - t));
                    const float angle = random.GetFloat() * 6.2831853f;
                    const float c = std::cos(angle);
                    const float s = std::sin(angle);
                    // The t that blends the colour also sets the size, so the healthiest tint goes
                    // with the largest width and height.
                    const float a = prototype.minWidth * (1.0f - t) + prototype.maxWidth * t;
                    const float b = prototype.minHeight * (1.0f - t) + prototype.maxHeight * t;
                    for (int k = 0; k < 4; ++k)
                    {
                        const Vector3f& q = prototype.vertices[size_t(k)];
                        // Turns the corner about the vertical axis and moves it to p. With a = 2
                        // and a quarter turn (c = 0, s = 1), the corner at x = 0.5 lands at x
                        // offset 0 and z offset -1.
                        out.positions[g + k] =
                            Vector3f(p.x + c * q.x * a + s * q.z * a, p.y + q.y * b, p.z - s * q.x * a + c * q.z * a);
                        out.normals[g + k] = normal;
                        const ColorRGBA32 base = prototype.colors[size_t(k)];
                        // Adding 1 before the shift lets a full tint keep the base exactly: (256 *
                        // 160) >> 8 = 160.
                        out.colors[g + k] =
                            ColorRGBA32(uint8_t(((tint.r + 1) * base.r) >> 8), uint8_t(((tint.g + 1) * base.g) >> 8),
                                        uint8_t(((tint.b + 1) * base.b) >> 8), uint8_t(((tint.a + 1) * base.a) >> 8));
                        out.uvs[g + k] = prototype.uvs[size_t(k)];
                        // All four corners get the terrain coordinate of the object's root, not
                        // their own.
                        out.uvs2[g + k] = Vector2f(u, v);
                    }
                    for (int k = 0; k < 6; ++k)
                    {
                        // Prototype indices start at 0, so they are moved by the vertices already
                        // written. The third object has g = 8 and gets 8, 9, 10, 10, 11, 8.
                        out.indices[i6 + k] = uint16_t(prototype.triangles[size_t(k)] + g);
                    }
                    g += 4;
                    i6 += 6;
                }
            }
        }
        benchmark::DoNotOptimize(out.positions.data());
        benchmark::DoNotOptimize(out.colors.data());
        // Makes the compiler assume the memory is read, so the stores can't be dropped as unused.
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(objects * 4);
}

BENCHMARK(BM_BuildPatchMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
