// FindSelectableOnRight from each of 300 enabled buttons laid out in a 20 x 15 grid of 40-pixel
// cells (30-pixel rectangles), against a plain loop over the same rectangles' cached world centres
// and right-edge points computing the same score. The managed bytes per search after warm-up are
// the collector's total-bytes count over the run. Aim: within 3x of the plain loop, zero bytes.
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// Compares the toolkit's search for a right-hand neighbour with a bare scoring loop over stored
// points. BuildScene fills three parallel vectors in which index row * 20 + column stands for the
// same button. Both benchmarks step through the buttons in that order and start over at the end,
// so border cells weigh the same in both. The scene has to be built before either runs.
constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr float kCell = 40.0f;
constexpr float kSide = 30.0f;

struct Scene
{
    std::vector<Button*> buttons;
    std::vector<Vector3> centres;
    std::vector<Vector3> rightEdges;
};

// Built on first use, which is inside BuildScene and so after the runtime has started.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BuildScene()
{
    Scene& scene = TheScene();
    for (int row = 0; row < kRows; ++row)
    {
        for (int column = 0; column < kColumns; ++column)
        {
            auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
            GameObject::Construct(object, Managed::NewString("Button"));
            object->AddComponent<RectTransform>();
            auto* rect = static_cast<RectTransform*>(object->get_transform());
            rect->set_sizeDelta(Vector2(kSide, kSide));
            rect->set_anchoredPosition(Vector2(float(column) * kCell, float(row) * kCell));
            scene.buttons.push_back(object->AddComponent<Button>());
            // The centre comes from the rectangle itself, so the points hold whatever the pivot
            // is. Both are stored in world space, the edge point 15 units right of the centre
            // before the transform.
            const Vector2 centre = rect->get_rect().center();
            scene.centres.push_back(rect->TransformPoint(Vector3(centre.x, centre.y, 0.0f)));
            scene.rightEdges.push_back(rect->TransformPoint(Vector3(centre.x + kSide * 0.5f, centre.y, 0.0f)));
        }
    }
    // Stops the run if the shared list does not hold exactly 300 entries, since the two searches
    // would then cover different numbers of candidates.
    if (Selectable::get_allSelectables()->Count() != kRows * kColumns)
    {
        std::fprintf(stderr, "the buttons were not enabled\n");
        std::abort();
    }
}

void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_search"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

void BM_FindSelectableOnRight(benchmark::State& state)
{
    Scene& scene = TheScene();
    size_t next = 0;
    // One search from every button first, so that one-time allocations fall outside the byte
    // count.
    for (Button* button : scene.buttons)
    {
        benchmark::DoNotOptimize(button->FindSelectableOnRight());
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.buttons[next]->FindSelectableOnRight());
        next = next + 1 == scene.buttons.size() ? 0 : next + 1;
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_FindSelectableOnRight);

void BM_PlainScoreLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Vector3 dir(1.0f, 0.0f, 0.0f);
    // Returns the index of the best button, or centres.size() when none lies to the right, as in
    // the last column. From the edge of button 0 its neighbour is 25 away and scores 25 / 625 =
    // 0.04; the next in the row scores 65 / 4225 = 0.015, and the one diagonally above 25 / 2225 =
    // 0.011.
    auto find = [&](size_t from) -> size_t
    {
        const Vector3 pos = scene.rightEdges[from];
        size_t best = scene.centres.size();
        float maxScore = -std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < scene.centres.size(); ++i)
        {
            if (i == from)
            {
                continue;
            }
            const Vector3 v = scene.centres[i] - pos;
            const float dot = Vector3::Dot(dir, v);
            // Skips centres level with the edge or behind it. Written as a negation, it also drops
            // a NaN, and what passes has a nonzero length to divide by.
            if (!(dot > 0.0f))
            {
                continue;
            }
            const float score = dot / v.sqrMagnitude();
            // Strictly greater, so the lowest index wins a tie.
            if (score > maxScore)
            {
                maxScore = score;
                best = i;
            }
        }
        return best;
    };
    size_t next = 0;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(find(next));
        next = next + 1 == scene.centres.size() ? 0 : next + 1;
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_PlainScoreLoop);
} // namespace

int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    TestSetup::FileSystem files;
    TestSetup::ScriptingRuntime runtime;
    TestSetup::StartupCallbacks callbacks;
    TestSetup::EngineClasses classes;
    TestSetup::ManagerTable managers;
    TestSetup::ScriptingManager scripting;
    BuildScene();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
