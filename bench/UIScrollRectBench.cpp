// ScrollRect.LateUpdate over a flung content of 200 children (inertia, elastic movement, both
// scrollbars bound), against a plain loop in the same run that measures the same content corners
// through the view's matrix, works out the same overstretch, decays the same velocity (or springs
// back by SmoothDamp), and writes the same anchored position and scrollbar sizes and values. The
// fling is renewed whenever it slows, in both loops alike. Reports the managed bytes per frame after
// warm-up (the collector's total-bytes count). Aim: within 2x, zero bytes.
//
// Boots the engine as the UI toolkit's tests do, from the data folder the build wrote for the UI
// benchmarks (VORLA_UI_TEST_BUNDLE, when set, names another).
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "bench/UIBenchBundle.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

constexpr int kChildren = 200;
constexpr float kView = 400.0f;
constexpr float kRowHeight = 40.0f;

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

    static RectTransform* Rect(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    Scrollbar* NewScrollbar(Scrollbar::Direction direction);

    Canvas* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    Scrollbar* horizontal = nullptr;
    Scrollbar* vertical = nullptr;
    Managed::ArrayOf<Vector3>* corners = nullptr;
};

BenchScene* g_Scene = nullptr;

Scrollbar* BenchScene::NewScrollbar(Scrollbar::Direction direction)
{
    GameObject* object = NewRectObject("Scrollbar", canvas->get_gameObject());
    Rect(object)->set_sizeDelta(Vector2(20, kView));
    RectTransform* handle = Rect(NewRectObject("Handle", object));
    Scrollbar* bar = Add<Scrollbar>(object);
    bar->set_direction(direction);
    bar->set_handleRect(handle);
    return bar;
}

void BenchScene::Build()
{
    canvas = NewOverlayCanvas("Canvas");
    GameObject* viewObject = NewRectObject("View", canvas->get_gameObject());
    view = Rect(viewObject);
    view->set_sizeDelta(Vector2(kView, kView));
    content = Rect(NewRectObject("Content", viewObject));
    content->set_anchorMin(Vector2(0.5f, 1));
    content->set_anchorMax(Vector2(0.5f, 1));
    content->set_pivot(Vector2(0.5f, 1));
    content->set_sizeDelta(Vector2(kView * 2.0f, kRowHeight * kChildren));
    for (int i = 0; i < kChildren; ++i)
    {
        RectTransform* row = Rect(NewRectObject("Row", content->get_gameObject()));
        row->set_sizeDelta(Vector2(kView, kRowHeight));
        row->set_anchoredPosition(Vector2(0, -kRowHeight * float(i)));
    }
    scroll = Add<ScrollRect>(viewObject);
    scroll->set_content(content);
    horizontal = NewScrollbar(Scrollbar::Direction::LeftToRight);
    vertical = NewScrollbar(Scrollbar::Direction::BottomToTop);
    scroll->set_horizontalScrollbar(horizontal);
    scroll->set_verticalScrollbar(vertical);
    corners = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
    Managed::NewHandle(reinterpret_cast<Managed::Object*>(corners), Managed::HandleKind::kStrong);
    Frame(2);
}

// Keeps the content gliding: a slow fling is renewed, and the far end starts it over from the top.
void Renew(Vector2& velocity)
{
    if (std::fabs(velocity.y) < 200.0f)
    {
        velocity = Vector2(300.0f, 1000.0f);
    }
    const Vector2 position = g_Scene->content->get_anchoredPosition();
    if (position.y > kRowHeight * kChildren - 2.0f * kView)
    {
        g_Scene->content->set_anchoredPosition(Vector2(0, 0));
    }
}

void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_frame"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

template <class Step>
void Run(benchmark::State& state, Step step)
{
    for (int i = 0; i < 20; ++i)
    {
        step();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        step();
    }
    ReportBytes(state, before);
}

void BM_ScrollRectLateUpdate(benchmark::State& state)
{
    g_Scene->content->set_anchoredPosition(Vector2(0, 0));
    Run(state,
        []
        {
            Vector2 velocity = g_Scene->scroll->get_velocity();
            Renew(velocity);
            g_Scene->scroll->set_velocity(velocity);
            g_Scene->scroll->LateUpdate();
        });
}

BENCHMARK(BM_ScrollRectLateUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainFlingLoop(benchmark::State& state)
{
    // The scrollbars are written without the scroll rect listening, so only the plain loop moves.
    g_Scene->scroll->set_horizontalScrollbar(nullptr);
    g_Scene->scroll->set_verticalScrollbar(nullptr);
    g_Scene->content->set_anchoredPosition(Vector2(0, 0));
    Vector2 velocity(0, 0);
    RectTransform* view = g_Scene->view;
    RectTransform* content = g_Scene->content;
    Run(state,
        [&]
        {
            Renew(velocity);
            const float dt = Time::get_unscaledDeltaTime();
            const Rect viewRect = view->get_rect();
            const Vector2 viewMin(viewRect.xMin(), viewRect.yMin());
            const Vector2 viewMax(viewRect.xMax(), viewRect.yMax());
            const Matrix4x4 toView = view->get_worldToLocalMatrix();
            content->GetWorldCorners(g_Scene->corners);
            constexpr float kMax = std::numeric_limits<float>::max();
            Vector3 lo{kMax, kMax, kMax};
            Vector3 hi{-kMax, -kMax, -kMax};
            for (int32_t i = 0; i < 4; ++i)
            {
                const Vector3 corner = toView.MultiplyPoint3x4((*g_Scene->corners)[i]);
                lo = Vector3::Min(corner, lo);
                hi = Vector3::Max(corner, hi);
            }
            Vector2 offset(0, 0);
            if (lo.x > viewMin.x)
            {
                offset.x = viewMin.x - lo.x;
            }
            else if (hi.x < viewMax.x)
            {
                offset.x = viewMax.x - hi.x;
            }
            if (hi.y < viewMax.y)
            {
                offset.y = viewMax.y - hi.y;
            }
            else if (lo.y > viewMin.y)
            {
                offset.y = viewMin.y - lo.y;
            }
            Vector2 position = content->get_anchoredPosition();
            for (int32_t axis = 0; axis < 2; ++axis)
            {
                float& speed = axis == 0 ? velocity.x : velocity.y;
                float& coordinate = axis == 0 ? position.x : position.y;
                const float over = axis == 0 ? offset.x : offset.y;
                if (over != 0.0f)
                {
                    coordinate = Mathf::SmoothDamp(coordinate, coordinate + over, speed, 0.1f,
                                                   std::numeric_limits<float>::infinity(), dt);
                }
                else
                {
                    speed *= std::pow(0.135f, dt);
                    speed = std::fabs(speed) < 1.0f ? 0.0f : speed;
                    coordinate += speed * dt;
                }
            }
            content->set_anchoredPosition(position);
            const float width = hi.x - lo.x;
            const float height = hi.y - lo.y;
            g_Scene->horizontal->set_size(Mathf::Clamp01((viewRect.width() - std::fabs(offset.x)) / width));
            g_Scene->horizontal->set_value((viewMin.x - lo.x) / (width - viewRect.width()));
            g_Scene->vertical->set_size(Mathf::Clamp01((viewRect.height() - std::fabs(offset.y)) / height));
            g_Scene->vertical->set_value((viewMin.y - lo.y) / (height - viewRect.height()));
        });
    g_Scene->scroll->set_horizontalScrollbar(g_Scene->horizontal);
    g_Scene->scroll->set_verticalScrollbar(g_Scene->vertical);
}

BENCHMARK(BM_PlainFlingLoop)->Unit(benchmark::kMicrosecond);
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
