// WriteTransformBindings over 200 hierarchies of 100 bound transforms (position, rotation and
// scale each, 20,000 transforms), the values as an evaluation leaves them (rotations of lengths
// near 1), against a scalar loop that normalises with 1 / std::sqrt and stores the same members
// and pending bits in the same order.
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimatorWriteBack.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Times two ways of copying evaluated animation values into transforms. One scene is built on
// first use and kept for the whole run; both benchmarks write into its transforms from its value
// arrays, so they touch the same memory in the same record order. Each record points at a
// transform and carries a kind, and the nth record of a kind takes the nth value of that kind's
// array. main starts the engine before any benchmark runs, because building the scene creates game
// objects.
constexpr int kHierarchies = 200;
constexpr int kTransforms = 100;

// Steps a 32-bit generator that wraps on overflow and returns a value in [-0.5, 0.5). Only the top
// 24 bits are used: a float holds any 24-bit integer exactly, so the result cannot round up to
// 0.5.
float Pseudo(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1 << 24) - 0.5f;
}

// bindings and values point into the vectors beside them, so the vectors must not grow once those
// pointers are set.
struct Hierarchy
{
    std::vector<BoundProperty> records;
    std::vector<float4> positions;
    std::vector<float4> rotations;
    std::vector<float4> scales;
    AnimatorGenericBindings bindings{};
    ValueArray values;
};

struct Scene
{
    Scene()
    {
        uint32_t state = 11;
        // Sized once before the fill, so no Hierarchy moves after its bindings and values have
        // been pointed at its data.
        hierarchies.resize(kHierarchies);
        for (Hierarchy& h : hierarchies)
        {
            Vorla::GameObject& root = NewGameObjectWithComponents("root", true, 0, "Transform", nullptr);
            for (int i = 0; i < kTransforms; ++i)
            {
                Vorla::GameObject& child = NewGameObjectWithComponents("bone", true, 0, "Transform", nullptr);
                auto* transform = static_cast<Transform*>(child.GetTransform());
                transform->SetParent(static_cast<Transform*>(root.GetTransform()), false);
                for (int32_t kind : {kBoundPosition, kBoundRotation, kBoundScale})
                {
                    BoundProperty record;
                    record.kind = kind;
                    record.target = transform;
                    h.records.push_back(record);
                }
                h.positions.push_back({Pseudo(state), Pseudo(state), Pseudo(state), 0.0f});
                // The random term lies in [0, 1), which puts the length in [0.9, 1.1).
                const float length = 0.9f + 0.2f * (Pseudo(state) + 0.5f);
                // w falls in [0.5, 1.5), so the length divided by on the next line is at least 0.5
                // and cannot be zero.
                float4 q{Pseudo(state), Pseudo(state), Pseudo(state), Pseudo(state) + 1.0f};
                const float scale = length / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                h.rotations.push_back({q.x * scale, q.y * scale, q.z * scale, q.w * scale});
                const float s = 1.0f + Pseudo(state) * 0.1f;
                h.scales.push_back({s, s, s, 1.0f});
            }
            // Counts records, not transforms: three for each transform, 300 in a hierarchy.
            h.bindings.transformCount = h.records.size();
            h.bindings.transformBindings = h.records.data();
            h.values.m_PositionCount = kTransforms;
            h.values.m_PositionValues.Set(h.positions.data());
            h.values.m_QuaternionCount = kTransforms;
            h.values.m_QuaternionValues.Set(h.rotations.data());
            h.values.m_ScaleCount = kTransforms;
            h.values.m_ScaleValues.Set(h.scales.data());
        }
    }

    std::vector<Hierarchy> hierarchies;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// The same members and bits, one binding at a time, normalising with the exact square root.
void PlainWrite(const AnimatorGenericBindings& bindings, const ValueArray& values)
{
    // Indexed by record kind, so a kind must be below 4.
    uint32_t counters[4] = {};
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        const BoundProperty& record = bindings.transformBindings[i];
        auto* transform = static_cast<Transform*>(record.target);
        // Takes the next unread value of this kind. The third transform's rotation is record 7,
        // but the third rotation met, so it reads m_QuaternionValues[2].
        const uint32_t n = counters[record.kind]++;
        if (record.kind == kBoundPosition)
        {
            const float4& p = values.m_PositionValues[n];
            transform->StoreAnimatedPosition(Vector3f(p.x, p.y, p.z));
        }
        else if (record.kind == kBoundRotation)
        {
            const float4& q = values.m_QuaternionValues[n];
            const float inverse = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            transform->StoreAnimatedRotation(Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse));
        }
        else
        {
            const float4& s = values.m_ScaleValues[n];
            transform->StoreAnimatedScale(Vector3f(s.x, s.y, s.z));
        }
    }
}

void BM_WriteTransformBindings(benchmark::State& state)
{
    // Fetched before the timed loop, so building the scene is not measured.
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (Hierarchy& h : scene.hierarchies)
        {
            WriteTransformBindings(h.bindings, h.values, nullptr);
        }
        // Makes the compiler treat the stored members as read, so it cannot drop or merge the
        // writes of successive iterations.
        benchmark::ClobberMemory();
    }
    // An item is one transform with its three bindings, 20,000 in each iteration.
    state.SetItemsProcessed(state.iterations() * kHierarchies * kTransforms);
}

void BM_WriteTransformBindingsPlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (Hierarchy& h : scene.hierarchies)
        {
            PlainWrite(h.bindings, h.values);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHierarchies * kTransforms);
}

BENCHMARK(BM_WriteTransformBindings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTransformBindingsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    RunInitCallbacks();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
