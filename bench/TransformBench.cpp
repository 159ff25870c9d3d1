// Transform hierarchy: reading every world matrix of a 10,000-transform tree (a 4-ary tree, about
// seven levels deep) after 10 % of the transforms moved, through the per-transform cache, against
// recomputing every matrix from scratch after the same moves.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Builds a fresh tree for each benchmark call, then repeatedly repositions a tenth of its
// transforms and reads every world matrix. The two benchmarks differ in one step: the second
// invalidates the root's matrix cache before reading. Construction and a first full read happen
// ahead of the timed loop, so neither is part of the figure.
constexpr int kTransformCount = 10000;
constexpr int kMovedPerFrame = kTransformCount / 10;

struct Tree
{
    std::vector<Transform*> transforms;
    // A permutation of the transform indices; nextMove is the cursor into it and carries over
    // between frames.
    std::vector<int> moveOrder;
    size_t nextMove = 0;
    uint32_t frame = 0;

    Tree()
    {
        static const bool started = []
        {
            StartEngineClasses();
            return true;
        }();
        (void)started;
        for (int i = 0; i < kTransformCount; ++i)
        {
            auto* t = static_cast<Transform*>(
                CreateObjectByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateAndRegister));
            t->Reset();
            t->SetLocalPosition(Vector3f(float(i % 7), 1.0f, float(i % 3)));
            t->SetLocalEulerAngles(Vector3f(float(i % 11), float(i % 13), 0.0f));
            if (i % 9 == 0)
            {
                t->SetLocalScale(Vector3f(1.0f, 1.5f, 1.0f));
            }
            if (i > 0)
            {
                // Node i hangs under (i - 1) / 4, so nodes 1 to 4 are children of 0 and 5 to 8
                // children of 1. The parent's index is always smaller, so it is already in the
                // vector.
                t->SetParent(transforms[size_t((i - 1) / 4)], false);
            }
            transforms.push_back(t);
        }
        // A fixed pseudo-random visiting order, so each frame moves a different 10 %.
        uint32_t state = 12345;
        for (int i = 0; i < kTransformCount; ++i)
        {
            moveOrder.push_back(i);
        }
        // A Fisher-Yates shuffle: each step swaps entry i with one from 0 to i, which keeps every
        // index present exactly once.
        for (int i = kTransformCount - 1; i > 0; --i)
        {
            state = state * 1664525u + 1013904223u;
            std::swap(moveOrder[size_t(i)], moveOrder[size_t(state % uint32_t(i + 1))]);
        }
    }

    ~Tree()
    {
        for (Transform* t : transforms)
        {
            DeleteObjectNow(t);
        }
    }

    void MoveTenPercent()
    {
        ++frame;
        for (int i = 0; i < kMovedPerFrame; ++i)
        {
            Transform* t = transforms[size_t(moveOrder[nextMove])];
            // The cursor wraps at the end, so ten calls of 1,000 visit each transform once.
            nextMove = (nextMove + 1) % moveOrder.size();
            t->SetLocalPosition(Vector3f(float(frame % 5), 1.0f, float(i % 4)));
        }
    }

    float ReadAll()
    {
        float sum = 0.0f;
        Matrix4x4f m;
        // Creation order puts a parent before its children, so its matrix has been asked for by
        // the time theirs are.
        for (Transform* t : transforms)
        {
            t->CalculateLocalToWorldMatrix(m);
            // Summing one element of each matrix makes the result depend on all the reads, so none
            // can be dropped as unused.
            sum += m[12];
        }
        return sum;
    }
};

void BM_ReadWorldMatricesCached(benchmark::State& state)
{
    Tree tree;
    tree.ReadAll();
    for (auto _ : state)
    {
        tree.MoveTenPercent();
        benchmark::DoNotOptimize(tree.ReadAll());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTransformCount);
}

void BM_RecomputeAllWorldMatrices(benchmark::State& state)
{
    Tree tree;
    tree.ReadAll();
    for (auto _ : state)
    {
        tree.MoveTenPercent();
        // Every other transform descends from the root, and the comparison counts on this one call
        // reaching them all.
        tree.transforms[0]->InvalidateMatrixCache();
        benchmark::DoNotOptimize(tree.ReadAll());
    }
    // Items are the matrices read, not the transforms moved, so both benchmarks report the same
    // unit.
    state.SetItemsProcessed(int64_t(state.iterations()) * kTransformCount);
}
} // namespace

BENCHMARK(BM_ReadWorldMatricesCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecomputeAllWorldMatrices)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
