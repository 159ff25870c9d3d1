// The canvas batch builder on a UI screen of 2,000 quads: a 10 x 10 grid of panels (material M),
// each with 19 text quads over it (material N, one font texture), in hierarchy order. Times the
// depth pass against an all-pairs depth pass over the same elements (the depths are compared once
// before timing), and the whole rebuild (depths, sort, merge, mesh fill) on the recording test
// device. Aim: the depth pass at least 5x faster than all-pairs.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/UI/CanvasBatchBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace UI;

// The grid sizes multiply to the element count: 10 x 10 panels with 1 + 19 quads each make 2,000.
// Changing one of them changes how much work each benchmark times.
constexpr int kGrid = 10;
constexpr int kTextsPerPanel = 19;
constexpr InstanceID kPanelMaterial = 11;
constexpr InstanceID kTextMaterial = 12;
constexpr InstanceID kFontTexture = 13;

// Owns all that the elements point into. Each element holds a raw pointer to its four vertices,
// and the blocks themselves belong to arrays, so the two vectors have to live and be cleared
// together.
struct Screen
{
    Screen()
    {
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetConsoleHook([](int, const char*, va_list) { return true; });
        device = std::make_unique<ScopedCurrentTestDevice>();
        device->Get().SetCallLogging(false);
        for (int row = 0; row < kGrid; ++row)
        {
            for (int column = 0; column < kGrid; ++column)
            {
                const float x = float(column) * 100.0f;
                const float y = float(row) * 100.0f;
                // A panel is 90 wide on a pitch of 100, so panels never touch each other and each
                // gets depth 0. It is added before its texts because only earlier elements raise a
                // depth: the texts overlap it with another material and so get depth 1.
                Add(kPanelMaterial, 0, x, y, 90.0f, 90.0f);
                // Texts run five to a row. The last one, t = 18, falls in column 3 of row 3 and
                // covers x + 53 to x + 65 and y + 65 to y + 79, inside the panel's 90.
                for (int t = 0; t < kTextsPerPanel; ++t)
                {
                    // Glyphs along lines inside the panel, touching neither their neighbours nor the edge.
                    Add(kTextMaterial, kFontTexture, x + 5.0f + float(t % 5) * 16.0f, y + 5.0f + float(t / 5) * 20.0f,
                        12.0f, 14.0f);
                }
            }
        }
    }

    void Add(InstanceID material, InstanceID texture, float x, float y, float w, float h)
    {
        auto quad = std::make_unique<UIVertex[]>(4);
        const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
        CanvasBatchElement& e = elements.emplace_back();
        for (int i = 0; i < 4; ++i)
        {
            quad[i] = UIVertex{corners[i],     Vector3f(0, 0, -1), ColorRGBA32(255, 255, 255, 255),
                               Vector2f(0, 0), Vector2f(0, 0),     Vector4f(1, 0, 0, -1)};
            e.localBounds.Encapsulate(corners[i]);
        }
        e.materialID = material;
        e.textureID = texture;
        // The raw pointer stays valid after the move below, since moving a unique_ptr, or growing
        // the vector that holds it, leaves the heap block where it is.
        e.vertices = quad.get();
        e.vertexCount = 4;
        // The element is already in the vector here, hence the - 1: the first one gets key 0, and
        // every key equals the element's index.
        e.orderKey = int32_t(elements.size() - 1);
        // Has to follow the corner loop, because the rectangle is derived from the finished
        // bounds.
        e.rect = ComputeElementRect(e.localBounds, e.matrix);
        arrays.push_back(std::move(quad));
    }

    std::unique_ptr<ScopedCurrentTestDevice> device;
    std::vector<CanvasBatchElement> elements;
    std::vector<std::unique_ptr<UIVertex[]>> arrays;
};

// Built on the first call and shared by all the benchmarks. Each of them calls this before its
// timing loop, so the setup is never measured.
Screen& GetScreen()
{
    static Screen screen;
    return screen;
}

// The same rule as the depth pass, every earlier element tested.
void AllPairsDepths(const CanvasBatchElement* elements, size_t count, int32_t* depths)
{
    // Elements are taken in order, so every depth read from an earlier j is already final. For
    // 2,000 elements the inner loop runs 1,999,000 times.
    for (size_t i = 0; i < count; ++i)
    {
        const CanvasBatchElement& e = elements[i];
        // An element with no vertices or no material is marked -1 and puts no constraint on later
        // ones. A nested canvas is exempt from this test and takes a depth like any drawn element.
        if (e.nestedCanvas == 0 && (e.vertexCount == 0 || e.materialID == 0))
        {
            depths[i] = -1;
            continue;
        }
        int32_t depth = 0;
        for (size_t j = 0; j < i; ++j)
        {
            if (depths[j] < 0 || !CanvasRectsOverlap(elements[j].rect, e.rect))
            {
                continue;
            }
            // Overlapping elements that share material and texture may share a depth; otherwise
            // the later one must go one deeper. Over a panel at 0 a text gets 1, and a second text
            // overlapping that text would stay at 1.
            const bool same = elements[j].materialID == e.materialID && elements[j].textureID == e.textureID;
            depth = std::max(depth, same ? depths[j] : depths[j] + 1);
        }
        depths[i] = depth;
    }
}

void CheckDepthsAgree()
{
    // The static's initialiser runs the comparison once per process, however often the benchmarks
    // are entered. A mismatch aborts, so no times are reported for two passes that disagree.
    static const bool checked = []
    {
        const Screen& screen = GetScreen();
        std::vector<int32_t> blocks(screen.elements.size());
        std::vector<int32_t> pairs(screen.elements.size());
        AssignDrawElementDepths(screen.elements.data(), screen.elements.size(), blocks.data());
        AllPairsDepths(screen.elements.data(), screen.elements.size(), pairs.data());
        if (blocks != pairs)
        {
            std::abort();
        }
        return true;
    }();
    (void)checked;
}

void BM_CanvasDepthPass(benchmark::State& state)
{
    CheckDepthsAgree();
    const Screen& screen = GetScreen();
    // Allocated once outside the loop, which leaves only the depth pass in the measured time.
    std::vector<int32_t> depths(screen.elements.size());
    for (auto _ : state)
    {
        AssignDrawElementDepths(screen.elements.data(), screen.elements.size(), depths.data());
        benchmark::DoNotOptimize(depths.data());
    }
}

BENCHMARK(BM_CanvasDepthPass);

void BM_AllPairsDepthPass(benchmark::State& state)
{
    CheckDepthsAgree();
    const Screen& screen = GetScreen();
    std::vector<int32_t> depths(screen.elements.size());
    for (auto _ : state)
    {
        AllPairsDepths(screen.elements.data(), screen.elements.size(), depths.data());
        benchmark::DoNotOptimize(depths.data());
    }
}

BENCHMARK(BM_AllPairsDepthPass);

void BM_CanvasRebuild(benchmark::State& state)
{
    const Screen& screen = GetScreen();
    // The same map is handed to every iteration, so each rebuild after the first receives what the
    // previous one left in it.
    CanvasBatchMeshMap meshes;
    for (auto _ : state)
    {
        BuildCanvasBatches(screen.elements.data(), screen.elements.size(), meshes, 1.0f);
        benchmark::DoNotOptimize(meshes.size());
    }
    // Read before the meshes are released below; both steps come after the loop and are not timed.
    state.counters["batches"] = double(meshes.at(0).GetBatchCount());
    ReleaseBatchMeshes(meshes);
}

BENCHMARK(BM_CanvasRebuild)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
