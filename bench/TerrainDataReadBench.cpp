// The binary read of a recipe terrain of 1025 x 1025 samples (levels 6) with 16 x 16 detail
// patches of two layers at 8 samples and 10,000 trees, from a stored object already in memory, into
// a fresh terrain data object each time (made and deleted outside the timing) and again into one
// that holds arrays of those sizes (a reload), against plain memcpys of the same arrays into arrays
// sized beforehand. Aim: within 1.5x of the copies.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tools/databuilder/TerrainSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void StartEngine()
{
    // The static makes the startup run once however many benchmarks ask for it. StoredTerrain
    // calls it before making any engine object.
    static const bool started = []
    {
        VorlaWind::InstallVorlaWind();
        RunInitCallbacks();
        StartEngineClasses();
        return true;
    }();
    (void)started;
}

TerrainRecipe BenchRecipe()
{
    TerrainRecipe recipe;
    recipe.name = "Bench Terrain";
    recipe.levels = 6;
    recipe.scale = Vector3f(1.0f, 50.0f, 1.0f);
    // Stays within 0.25 to 0.75, so with a scale of 50 the ground lies between 12.5 and 37.5
    // units; at u = 0 the sine vanishes and the height is 25.
    recipe.height = [](float u, float v)
    {
        return 0.5f + 0.25f * std::sin(20.0f * u) * std::cos(17.0f * v);
    };
    for (int layer = 0; layer < 2; ++layer)
    {
        TerrainRecipe::DetailLayer detail;
        // The layer is captured by value because the function is called after this loop has ended.
        // Counts run from 1 to 5, so no cell is empty: px = 1, py = 2, x = 3, y = 4 in layer 1
        // gives 11 % 5 + 1 = 2.
        detail.count = [layer](int px, int py, int x, int y)
        {
            return uint8_t(1 + (px + py + x + y + layer) % 5);
        };
        recipe.details.push_back(detail);
    }
    recipe.patchCount = 16;
    recipe.patchSamples = 8;
    TreePrototype prototype;
    prototype.prefab = PPtr<Vorla::GameObject>(3);
    recipe.treePrototypes = {prototype};
    for (int i = 0; i < 10000; ++i)
    {
        TreeInstance tree;
        // Lays the trees on a 100 by 100 grid in shares of the terrain's size; i / 100 is a
        // whole-number division. Tree 250 stands at x = 0.50, z = 0.02.
        tree.position = Vector3f(float(i % 100) / 100.0f, 0.5f, float(i / 100) / 100.0f);
        tree.widthScale = 1.0f;
        tree.heightScale = 1.0f + float(i % 7) * 0.1f;
        // The red value wraps at 256, so tree 300 gets 44.
        tree.color = ColorRGBA32(uint8_t(i), 200, 100, 255);
        recipe.trees.push_back(tree);
    }
    return recipe;
}

// The serialized terrain and the object it came from. The blocks point into bytes, so bytes must
// not be resized once they are set, and a copy of this struct would still point into the first
// one's buffer; moving it keeps the pointers good.
struct Stored
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
    size_t length = 0;
    TerrainData* source = nullptr;
};

const Stored& StoredTerrain()
{
    static const Stored stored = []
    {
        StartEngine();
        Stored result;
        result.source = MakeTerrainData(BenchRecipe());
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(writer);
        result.source->Transfer_BinaryWrite(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        result.length = writer.GetStreamLength();
        // Rounds up to whole blocks of 4096 and adds a spare one, filled with zeros. A length of
        // 10000 becomes 12288 + 4096 = 16384, or four blocks.
        result.bytes.resize((result.length + 4095) / 4096 * 4096 + 4096);
        // Joins the writer's blocks, read here at a size of 256, into one run of bytes. The loop
        // below cuts that run at 4096, which must match the size the read benchmarks give their
        // own cachers.
        MemoryCacherReadBlocks cacher(writer.GetCacheBlocks(), int32_t(result.length), 256);
        cacher.ReadDirect(result.bytes.data(), 0, result.length);
        for (size_t start = 0; start < result.bytes.size(); start += 4096)
        {
            result.blocks.push_back(result.bytes.data() + start);
        }
        return result;
    }();
    return stored;
}

void BM_ReadTerrainData(benchmark::State& state)
{
    const Stored& stored = StoredTerrain();
    for (auto _ : state)
    {
        // A new object for each pass, made with the clock stopped, so the timed read meets no
        // arrays left by the pass before.
        state.PauseTiming();
        auto* data = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
        state.ResumeTiming();
        // The cast is there to fit the parameter's type. The same blocks serve all the passes, so
        // a read must leave them unchanged.
        MemoryCacherReadBlocks cacher(const_cast<uint8_t**>(stored.blocks.data()), int32_t(stored.length), 4096);
        BinaryReadTransfer transfer(0, kMemTerrain);
        transfer.GetCachedReader().InitRead(cacher, 0, stored.length);
        data->Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(data->GetHeightmap().m_Heights.data());
        state.PauseTiming();
        // Checks with the clock stopped that the read filled the object, by array sizes and not by
        // content.
        if (data->GetHeightmap().m_Heights.size() != 1025u * 1025u ||
            data->GetTreeDatabase().m_Instances.size() != 10000u)
        {
            state.SkipWithError("the read lost data");
        }
        DeleteObjectNow(data);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.length));
}

BENCHMARK(BM_ReadTerrainData)->Unit(benchmark::kMicrosecond);

// A reload: the read into an object that already holds arrays of the stored sizes.
void BM_RereadTerrainData(benchmark::State& state)
{
    const Stored& stored = StoredTerrain();
    // One object for the whole run: the first pass fills it as created, and the later ones find
    // arrays of the right size from the pass before.
    auto* data = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
    for (auto _ : state)
    {
        MemoryCacherReadBlocks cacher(const_cast<uint8_t**>(stored.blocks.data()), int32_t(stored.length), 4096);
        BinaryReadTransfer transfer(0, kMemTerrain);
        transfer.GetCachedReader().InitRead(cacher, 0, stored.length);
        data->Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(data->GetHeightmap().m_Heights.data());
    }
    DeleteObjectNow(data);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.length));
}

BENCHMARK(BM_RereadTerrainData)->Unit(benchmark::kMicrosecond);

// The same arrays copied into arrays sized beforehand.
void BM_CopyTerrainArrays(benchmark::State& state)
{
    const Stored& stored = StoredTerrain();
    const TerrainData& source = *stored.source;
    const Heightmap& map = source.GetHeightmap();
    const std::vector<DetailPatch>& patches = source.GetDetailDatabase().m_Patches;
    const dynamic_array<TreeInstance>& trees = source.GetTreeDatabase().m_Instances;
    // Sized from the source arrays before the loop, so the timed part holds no allocation and the
    // byte counts taken from these vectors fit both ends of the copies.
    std::vector<int16_t> heights(map.m_Heights.size());
    std::vector<float> errors(map.m_PrecomputedError.size());
    std::vector<float> bounds(map.m_MinMaxPatchHeights.size());
    std::vector<std::vector<uint8_t>> layers(patches.size());
    std::vector<std::vector<uint8_t>> counts(patches.size());
    for (size_t i = 0; i < patches.size(); ++i)
    {
        layers[i].resize(patches[i].layerIndices.size());
        counts[i].resize(patches[i].numberOfObjects.size());
    }
    std::vector<TreeInstance> treeCopy(trees.size());
    for (auto _ : state)
    {
        std::memcpy(heights.data(), map.m_Heights.data(), heights.size() * sizeof(int16_t));
        std::memcpy(errors.data(), map.m_PrecomputedError.data(), errors.size() * sizeof(float));
        std::memcpy(bounds.data(), map.m_MinMaxPatchHeights.data(), bounds.size() * sizeof(float));
        // Two short copies for each patch, since the patches keep their arrays apart; with 16 x 16
        // patches that is 512 calls a pass.
        for (size_t i = 0; i < patches.size(); ++i)
        {
            std::memcpy(layers[i].data(), patches[i].layerIndices.data(), layers[i].size());
            std::memcpy(counts[i].data(), patches[i].numberOfObjects.data(), counts[i].size());
        }
        // Copies the trees as raw bytes, so TreeInstance must hold nothing that needs its own copy
        // code. The cast to void* tells the compiler that this is meant.
        std::memcpy(static_cast<void*>(treeCopy.data()), trees.data(), trees.size() * sizeof(TreeInstance));
        benchmark::DoNotOptimize(heights.data());
        benchmark::DoNotOptimize(treeCopy.data());
        // Makes the compiler treat the written memory as read, so it can't drop the copies.
        benchmark::ClobberMemory();
    }
    // Uses the stored length, as both read benchmarks do, instead of the bytes copied, so the
    // reported rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.length));
}

BENCHMARK(BM_CopyTerrainArrays)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
