// The layout pass over 400 leaf rectangles in three levels of nested groups: a vertical group of 4
// rows, each a horizontal group of 4 grids, each grid 5 by 5 cells holding a leaf with a layout
// element. Every frame marks every leaf with LayoutRebuilder.MarkLayoutForRebuild and runs the
// canvas update registry's pass, against a plain loop in the same run that computes the same sizes
// (leaf sizes from the layout elements, summed up per grid and row) and calls the same
// SetInsetAndSizeFromParentEdge on the same rectangles. A third case runs the registry's pass with
// nothing marked. The managed bytes per frame after warm-up are the collector's total-bytes count
// over the run. Aim: within 5x of the plain loop; zero bytes (the rebuilders come from their pool).
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

constexpr int kRows = 4;
constexpr int kGridsPerRow = 4;
constexpr int kColumns = 5;
constexpr int kLeavesPerGrid = kColumns * kColumns;
constexpr float kCell = 20.0f;

struct Scene
{
    RectTransform* root = nullptr;
    std::vector<RectTransform*> rows;
    std::vector<RectTransform*> grids;
    std::vector<RectTransform*> leaves;
    std::vector<LayoutElement*> elements;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

RectTransform* NewRect(const char* name, RectTransform* parent)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->AddComponent<RectTransform>();
    auto* rect = static_cast<RectTransform*>(object->get_transform());
    if (parent != nullptr)
    {
        rect->SetParent(parent, false);
    }
    return rect;
}

void BuildScene()
{
    Scene& scene = TheScene();
    const float gridSide = kCell * kColumns;
    scene.root = NewRect("Root", nullptr);
    scene.root->set_sizeDelta(Vector2{gridSide * kGridsPerRow, gridSide * kRows});
    auto* column = scene.root->get_gameObject()->AddComponent<VerticalLayoutGroup>();
    column->set_childForceExpandHeight(false);
    for (int r = 0; r < kRows; ++r)
    {
        RectTransform* row = NewRect("Row", scene.root);
        auto* group = row->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
        group->set_childForceExpandWidth(false);
        scene.rows.push_back(row);
        for (int g = 0; g < kGridsPerRow; ++g)
        {
            RectTransform* gridRect = NewRect("Grid", row);
            auto* grid = gridRect->get_gameObject()->AddComponent<GridLayoutGroup>();
            grid->set_cellSize(Vector2{kCell, kCell});
            grid->set_spacing(Vector2{0, 0});
            grid->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
            grid->set_constraintCount(kColumns);
            scene.grids.push_back(gridRect);
            for (int l = 0; l < kLeavesPerGrid; ++l)
            {
                RectTransform* leaf = NewRect("Leaf", gridRect);
                auto* element = leaf->get_gameObject()->AddComponent<LayoutElement>();
                element->set_minWidth(kCell);
                element->set_minHeight(kCell);
                element->set_preferredWidth(kCell);
                element->set_preferredHeight(kCell);
                scene.leaves.push_back(leaf);
                scene.elements.push_back(element);
            }
        }
    }
}

void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_frame"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

void MarkedFrame()
{
    Scene& scene = TheScene();
    for (RectTransform* leaf : scene.leaves)
    {
        LayoutRebuilder::MarkLayoutForRebuild(leaf);
    }
    CanvasUpdateRegistry::get_instance()->PerformUpdate();
}

void BM_LayoutPassAllMarked(benchmark::State& state)
{
    for (int i = 0; i < 50; ++i)
    {
        MarkedFrame();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        MarkedFrame();
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_LayoutPassAllMarked);

void BM_LayoutPassNothingMarked(benchmark::State& state)
{
    CanvasUpdateRegistry* registry = CanvasUpdateRegistry::get_instance();
    for (int i = 0; i < 50; ++i)
    {
        registry->PerformUpdate();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        registry->PerformUpdate();
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_LayoutPassNothingMarked);

// The same rectangles placed by hand: each leaf's size from its element, each grid as its cells,
// each row as its grids side by side, the rows stacked from the top.
void PlainFrame()
{
    using Edge = RectTransform::Edge;
    Scene& scene = TheScene();
    float rowTop = 0;
    for (int r = 0; r < kRows; ++r)
    {
        float gridLeft = 0;
        float rowHeight = 0;
        for (int g = 0; g < kGridsPerRow; ++g)
        {
            const int grid = r * kGridsPerRow + g;
            float gridWidth = 0;
            float gridHeight = 0;
            for (int l = 0; l < kLeavesPerGrid; ++l)
            {
                const int index = grid * kLeavesPerGrid + l;
                LayoutElement* element = scene.elements[size_t(index)];
                const float width = element->get_preferredWidth();
                const float height = element->get_preferredHeight();
                const int column = l % kColumns;
                const int line = l / kColumns;
                RectTransform* leaf = scene.leaves[size_t(index)];
                leaf->SetInsetAndSizeFromParentEdge(Edge::Left, float(column) * width, width);
                leaf->SetInsetAndSizeFromParentEdge(Edge::Top, float(line) * height, height);
                if (line == 0)
                {
                    gridWidth += width;
                }
                if (column == 0)
                {
                    gridHeight += height;
                }
            }
            RectTransform* gridRect = scene.grids[size_t(grid)];
            gridRect->SetInsetAndSizeFromParentEdge(Edge::Left, gridLeft, gridWidth);
            gridRect->SetInsetAndSizeFromParentEdge(Edge::Top, 0, gridHeight);
            gridLeft += gridWidth;
            rowHeight = gridHeight > rowHeight ? gridHeight : rowHeight;
        }
        RectTransform* row = scene.rows[size_t(r)];
        row->SetInsetAndSizeFromParentEdge(Edge::Left, 0, gridLeft);
        row->SetInsetAndSizeFromParentEdge(Edge::Top, rowTop, rowHeight);
        rowTop += rowHeight;
    }
}

void BM_PlainLayoutLoop(benchmark::State& state)
{
    for (int i = 0; i < 50; ++i)
    {
        PlainFrame();
    }
    // Hand placement changes nothing the pass would not, so the registry stays empty.
    CanvasUpdateRegistry::get_instance()->PerformUpdate();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        PlainFrame();
    }
    ReportBytes(state, before);
}

BENCHMARK(BM_PlainLayoutLoop);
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
