// GraphicRaycaster.Raycast at 100 pointer positions over an overlay canvas of 500 graphics of
// 60 x 60 pixels spread over the 1280 x 720 screen (every other one under one of 25 canvas groups,
// nothing blocking), against a plain loop in the same run over the same graphics' cached world
// corners that does the rectangle test, each hit's own raycast (the walk up its parents' raycast
// filters, which any canvas group can turn against the hit and nothing announces, so neither side
// can keep it), the depth sort and the result append. A second plain loop leaves the filter walk
// out, to show what the rest costs. The managed bytes
// per raycast after warm-up are the collector's total-bytes count over the run, the appended
// results excluded (the list is reused). Aim: within 3x of the plain loop, zero bytes.
//
// Boots the engine as the UI toolkit's tests do, from the data folder the build wrote for the UI
// benchmarks (VORLA_UI_TEST_BUNDLE, when set, names another).
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/GraphicRegistry.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"
#include "bench/UIBenchBundle.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using VorlaEngine::EventSystems::PointerEventData;
using VorlaEngine::EventSystems::RaycastResult;

constexpr int kGraphics = 500;
constexpr int kGroups = 25;
constexpr int kPointers = 100;
constexpr float kSide = 60.0f;

// The test scene booted outside GoogleTest's runner.
class BenchScene : public UITesting::UITestScene
{
public:
    void Boot()
    {
        SetUpTestSuite();
        SetUp();
    }

    void Build();

    void TestBody() override {}

    struct Cached
    {
        Graphic* graphic;
        float xMin, yMin, xMax, yMax;
        int32_t depth;
    };

    GraphicRaycaster* raycaster = nullptr;
    std::vector<Cached> cached;
    std::vector<Vector2> pointers;
};

BenchScene* g_Scene = nullptr;

// A fixed pseudo-random sequence, so every run lays out the same screen.
uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void BenchScene::Build()
{
    Canvas* canvas = NewOverlayCanvas("Canvas");
    raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
    std::vector<GameObject*> groups;
    for (int i = 0; i < kGroups; ++i)
    {
        GameObject* group = NewRectObject("Group", canvas->get_gameObject());
        Add<CanvasGroup>(group);
        groups.push_back(group);
    }
    uint32_t state = 7;
    for (int i = 0; i < kGraphics; ++i)
    {
        GameObject* parent = i % 2 == 0 ? groups[size_t(i / 2 % kGroups)] : canvas->get_gameObject();
        GameObject* object = NewRectObject("Graphic", parent);
        Add<VorlaEngine::CanvasRenderer>(object);
        Add<UITesting::PlainGraphic>(object);
        auto* rect = static_cast<RectTransform*>(object->get_transform());
        rect->set_sizeDelta(Vector2(kSide, kSide));
        const float x = float(Next(state) % uint32_t(kScreenWidth)) - kScreenWidth / 2.0f;
        const float y = float(Next(state) % uint32_t(kScreenHeight)) - kScreenHeight / 2.0f;
        rect->set_anchoredPosition(Vector2(x, y));
    }
    Frame(2);
    auto* corners = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
    GraphicRegistry::GraphicSet* graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    for (int32_t i = 0; i < graphics->Count(); ++i)
    {
        Graphic* graphic = (*graphics)[i];
        graphic->get_rectTransform()->GetWorldCorners(corners);
        const Vector3 low = Managed::ArrayAt<Vector3>(corners, 0);
        const Vector3 high = Managed::ArrayAt<Vector3>(corners, 2);
        cached.push_back({graphic, low.x, low.y, high.x, high.y, graphic->get_depth()});
    }
    for (int i = 0; i < kPointers; ++i)
    {
        pointers.emplace_back(float(Next(state) % uint32_t(kScreenWidth)),
                              float(Next(state) % uint32_t(kScreenHeight)));
    }
}

void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_raycast"] = benchmark::Counter(
        double(after - before) / double(state.iterations() * kPointers), benchmark::Counter::kDefaults);
}

void BM_GraphicRaycaster(benchmark::State& state)
{
    Managed::List<RaycastResult>* results = Managed::NewList<RaycastResult>();
    PointerEventData* data = PointerEventData::New(nullptr);
    auto castAll = [&]
    {
        int64_t hits = 0;
        for (const Vector2& pointer : g_Scene->pointers)
        {
            results->Clear();
            data->set_position(pointer);
            g_Scene->raycaster->Raycast(data, results);
            hits += results->Count();
        }
        return hits;
    };
    for (int i = 0; i < 20; ++i)
    {
        castAll();
    }
    const size_t before = GC_get_total_bytes();
    int64_t hits = 0;
    for (auto _ : state)
    {
        hits += castAll();
    }
    ReportBytes(state, before);
    state.counters["hits_per_raycast"] = double(hits) / double(state.iterations() * kPointers);
}

BENCHMARK(BM_GraphicRaycaster);

template <bool kFilterWalk>
void PlainCornerLoop(benchmark::State& state)
{
    Managed::List<RaycastResult>* results = Managed::NewList<RaycastResult>();
    std::vector<const BenchScene::Cached*> found;
    found.reserve(size_t(kGraphics));
    auto castAll = [&]
    {
        int64_t hits = 0;
        for (const Vector2& pointer : g_Scene->pointers)
        {
            results->Clear();
            found.clear();
            for (const BenchScene::Cached& entry : g_Scene->cached)
            {
                if (entry.depth != -1 && pointer.x >= entry.xMin && pointer.x <= entry.xMax &&
                    pointer.y >= entry.yMin && pointer.y <= entry.yMax &&
                    (!kFilterWalk || entry.graphic->Raycast(pointer, nullptr)))
                {
                    found.push_back(&entry);
                }
            }
            std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->depth > b->depth; });
            for (const BenchScene::Cached* entry : found)
            {
                RaycastResult result;
                result.m_GameObject = entry->graphic->get_gameObject();
                result.module = g_Scene->raycaster;
                result.index = float(results->Count());
                result.depth = entry->depth;
                results->Add(result);
            }
            hits += results->Count();
        }
        return hits;
    };
    for (int i = 0; i < 20; ++i)
    {
        castAll();
    }
    const size_t before = GC_get_total_bytes();
    int64_t hits = 0;
    for (auto _ : state)
    {
        hits += castAll();
    }
    ReportBytes(state, before);
    state.counters["hits_per_raycast"] = double(hits) / double(state.iterations() * kPointers);
}

void BM_PlainCornerLoop(benchmark::State& state)
{
    PlainCornerLoop<true>(state);
}

BENCHMARK(BM_PlainCornerLoop);

void BM_PlainCornerLoopRectsOnly(benchmark::State& state)
{
    PlainCornerLoop<false>(state);
}

BENCHMARK(BM_PlainCornerLoopRectsOnly);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    UseUIBenchBundle();
    // Graphics start-up in the booted engine makes the recording test device. Both live to the end
    // of the process: the engine is never shut down, so nothing of it is destroyed after main.
    new TestSetup::RecordingGfxDevice;
    g_Scene = new BenchScene;
    g_Scene->Boot();
    g_Scene->Build();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The booted engine is not shut down: leave without running the static destructors, which would
    // give memory from before its start to its allocator.
    std::fflush(nullptr);
    std::_Exit(0);
}
