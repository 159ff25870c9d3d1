// The animation kernels against plain scalar loops of the same arithmetic built with -O3
// -march=x86-64-v2: ValueArrayBlend of 4 inputs over 120 floats, 30 positions and 30 quaternions
// with a full mask, and PoseLocalToGlobal of a 60-node skeleton (a spine of 20 with two limbs of 20).

#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/ValueArrayBlend.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "bench/KinovoKernelsPlainLoops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Two fixtures prepare the engine's containers and matching plain data from the same pseudo-random
// numbers, and each is used by a pair of benchmarks, one calling the kernel and one the plain
// loops. Every benchmark builds its own fixture before its loop, so set-up is not timed, and the
// fixed seeds give both sides of a pair equal inputs. The blend's plain side reads the engine's
// input buffers directly, while the pose's plain side works on a copy.
constexpr uint32_t kFloats = 120;
constexpr uint32_t kVectors = 30;
constexpr int kInputs = 4;
constexpr uint32_t kNodes = 60;

float Pseudo(uint32_t& state)
{
    // The multiplication wraps modulo 2^32, as unsigned arithmetic does. The top 24 bits, which a
    // float holds exactly, are scaled to [0, 1) and shifted to [-0.5, 0.5): state 7 becomes
    // 1025555898 and gives about -0.261.
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1 << 24) - 0.5f;
}

float4 RandomRotation(uint32_t& state)
{
    // Adding 1 keeps the last component at 0.5 or more, so the length is never zero when
    // normalized. Braces evaluate left to right, which keeps the sequence repeatable.
    return kinovo::math::reference::Normalize4({Pseudo(state), Pseudo(state), Pseudo(state), Pseudo(state) + 1.0f});
}

struct BlendScene
{
    BlendScene()
    {
        constant = kinovo::CreateValueArrayConstant(kValueTypeFloat, kFloats + 2 * kVectors, allocator);
        // All 180 entries are requested as floats, then 120 to 149 are relabelled as positions and
        // 150 to 179 as quaternions, with i counting from 0 again for each type. This must come
        // before the mask and the arrays are created from the constant.
        for (uint32_t i = 0; i < kVectors; ++i)
        {
            constant->m_ValueArray[kFloats + i] = {0, 0, kValueTypePosition, i};
            constant->m_ValueArray[kFloats + kVectors + i] = {0, 0, kValueTypeQuaternion, i};
        }
        mask = kinovo::CreateValueArrayMask(*constant, allocator);
        kinovo::SetValueArrayMask(*mask, true);
        output = kinovo::CreateValueArray(*constant, allocator);
        uint32_t state = 7;
        for (int k = 0; k < kInputs; ++k)
        {
            ValueArray* input = kinovo::CreateValueArray(*constant, allocator);
            for (uint32_t i = 0; i < kFloats; ++i)
            {
                input->m_FloatValues[i] = Pseudo(state);
            }
            for (uint32_t i = 0; i < kVectors; ++i)
            {
                input->m_PositionValues[i] = {Pseudo(state), Pseudo(state), Pseudo(state), 0};
                input->m_QuaternionValues[i] = RandomRotation(state);
            }
            inputs[k] = input;
            plainFloats[k] = input->m_FloatValues.Get();
            // A view of the same memory, not a copy, so PlainVector must keep the layout of the
            // engine's vector elements.
            plainPositions[k] = reinterpret_cast<const PlainVector*>(input->m_PositionValues.Get());
            plainQuaternions[k] = reinterpret_cast<const PlainVector*>(input->m_QuaternionValues.Get());
        }
        std::fill_n(plainMask, kFloats, true);
        // Sized up front, because the plain loops write through data() and cannot grow the
        // vectors.
        plainOutFloats.resize(kFloats);
        plainOutPositions.resize(kVectors);
        plainOutQuaternions.resize(kVectors);
    }

    // The engine objects below are created from this allocator and held as plain pointers, so they
    // must not be used after the scene is gone.
    kinovo::memory::ChainedAllocator allocator{65536};
    ValueArrayConstant* constant = nullptr;
    ValueArrayMask* mask = nullptr;
    ValueArray* output = nullptr;
    const ValueArray* inputs[kInputs] = {};
    // The weights add up to 1.
    const float weights[kInputs] = {0.1f, 0.2f, 0.3f, 0.4f};

    const float* plainFloats[kInputs] = {};
    const PlainVector* plainPositions[kInputs] = {};
    const PlainVector* plainQuaternions[kInputs] = {};
    bool plainMask[kFloats] = {};
    std::vector<float> plainOutFloats;
    std::vector<PlainVector> plainOutPositions;
    std::vector<PlainVector> plainOutQuaternions;
};

void BM_ValueArrayBlend_Kernel(benchmark::State& state)
{
    BlendScene scene;
    for (auto _ : state)
    {
        kinovo::ValueArrayBlend(nullptr, *scene.output, scene.inputs, scene.weights, kInputs, *scene.mask);
        // Makes the compiler treat the written output as observed, so it cannot drop or merge the
        // repeated blends.
        benchmark::ClobberMemory();
    }
}

void BM_ValueArrayBlend_PlainLoops(benchmark::State& state)
{
    BlendScene scene;
    for (auto _ : state)
    {
        PlainBlend(scene.plainFloats, scene.plainPositions, scene.plainQuaternions, scene.weights, kInputs, kFloats,
                   kVectors, scene.plainMask, scene.plainOutFloats.data(), scene.plainOutPositions.data(),
                   scene.plainOutQuaternions.data());
        benchmark::ClobberMemory();
    }
}

struct PoseScene
{
    PoseScene()
    {
        skeleton = kinovo::CreateSkeleton(kNodes, 0, allocator);
        for (uint32_t i = 1; i < kNodes; ++i)
        {
            // Nodes 1-19 a spine, 20-39 and 40-59 two limbs hanging off node 10.
            skeleton->m_Node[i].m_ParentId = i == 20 || i == 40 ? 10 : int32_t(i) - 1;
        }
        local = kinovo::CreateSkeletonPose(*skeleton, allocator);
        global = kinovo::CreateSkeletonPose(*skeleton, allocator);
        uint32_t state = 3;
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            xform& x = local->m_X[i];
            x.t = {Pseudo(state), Pseudo(state), Pseudo(state), 0};
            x.q = RandomRotation(state);
            // Scales x and z by 0.95 to 1.05 and leaves y at 1, so the scale is generally not
            // uniform.
            x.s = {1.0f + 0.1f * Pseudo(state), 1.0f, 1.0f + 0.1f * Pseudo(state), 1};
            parents.push_back(skeleton->m_Node[i].m_ParentId);
        }
        plainLocal.resize(kNodes);
        plainGlobal.resize(kNodes);
        // Runs after the local pose is filled and copies it byte for byte, so PlainTransform must
        // match xform in size and field order.
        std::memcpy(static_cast<void*>(plainLocal.data()), local->m_X.Get(), kNodes * sizeof(xform));
    }

    kinovo::memory::ChainedAllocator allocator{65536};
    kinovo::Skeleton* skeleton = nullptr;
    kinovo::SkeletonPose* local = nullptr;
    kinovo::SkeletonPose* global = nullptr;
    std::vector<int32_t> parents;
    std::vector<PlainTransform> plainLocal;
    std::vector<PlainTransform> plainGlobal;
};

void BM_PoseLocalToGlobal_Kernel(benchmark::State& state)
{
    PoseScene scene;
    for (auto _ : state)
    {
        kinovo::PoseLocalToGlobal(*scene.skeleton, *scene.local, *scene.global);
        benchmark::ClobberMemory();
    }
}

void BM_PoseLocalToGlobal_PlainLoops(benchmark::State& state)
{
    PoseScene scene;
    for (auto _ : state)
    {
        PlainLocalToGlobal(scene.parents.data(), scene.plainLocal.data(), scene.plainGlobal.data(), int(kNodes));
        benchmark::ClobberMemory();
    }
}
} // namespace

// One iteration is a whole blend or a whole 60-node pose, so the reported times are per call, not
// per value or node.
BENCHMARK(BM_ValueArrayBlend_Kernel);
BENCHMARK(BM_ValueArrayBlend_PlainLoops);
BENCHMARK(BM_PoseLocalToGlobal_Kernel);
BENCHMARK(BM_PoseLocalToGlobal_PlainLoops);

BENCHMARK_MAIN();
