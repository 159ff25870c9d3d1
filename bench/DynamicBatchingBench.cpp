// Dynamic batching of 2,000 cubes of 24 vertices (position, normal, uv) with one material, on the
// recording test device with its log off:
// - one frame through RenderObjectsDynamicBatched with batching on, against the same frame with
//   batching off (each cube drawn alone);
// - the batch vertex transform of those 48,000 vertices with their 2,000 matrices, against a plain
//   loop transforming the same vertices with the same matrices.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/tests/BatchTestMeshes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kBenchCubes = 2000;
constexpr int kCubeVertices = 24;
constexpr int kCubeStride = 32;

struct BatchingFrame
{
    BatchingFrame()
    {
        device.SetCallLogging(false);
        SetGfxDevice(&device);
        renderers.resize(kBenchCubes);
        objects.resize(kBenchCubes);
        for (int i = 0; i < kBenchCubes; ++i)
        {
            renderers[i].mesh = &cube;
            objects[i].worldMatrix.SetIdentity();
            objects[i].worldMatrix.Get(0, 3) = float(i % 50);
            objects[i].worldMatrix.Get(2, 3) = float(i / 50);
            objects[i].renderer = &renderers[i];
        }
    }

    ~BatchingFrame() { SetGfxDevice(nullptr); }

    void Draw(bool batching)
    {
        BatchRenderRun run;
        run.objects = objects.data();
        run.count = uint32_t(objects.size());
        run.dynamicBatching = batching;
        RenderObjectsDynamicBatched(run, pass);
    }

    TestGfxDevice device;
    TestRenderObjectBatching batching;
    Mesh cube = MakeBatchTestCube();
    std::vector<Renderer> renderers;
    std::vector<BatchRenderObject> objects;
    ShaderChannelBindings pass = MakeBatchTestPass();
};

void RunBatchingFrame(benchmark::State& state, bool batching)
{
    BatchingFrame frame;
    for (auto _ : state)
    {
        frame.Draw(batching);
        frame.device.ResetFrameStats();
    }
    state.SetItemsProcessed(state.iterations() * kBenchCubes);
}

void BM_FrameBatchingOn(benchmark::State& state)
{
    RunBatchingFrame(state, true);
}

void BM_FrameBatchingOff(benchmark::State& state)
{
    RunBatchingFrame(state, false);
}

struct TransformInput
{
    TransformInput()
    {
        cube = MakeBatchTestCube();
        matrices.resize(kBenchCubes);
        for (int i = 0; i < kBenchCubes; ++i)
        {
            matrices[i].SetIdentity();
            matrices[i].Get(0, 0) = 0.8f;
            matrices[i].Get(1, 0) = 0.6f;
            matrices[i].Get(0, 1) = -0.6f;
            matrices[i].Get(1, 1) = 0.8f;
            matrices[i].Get(0, 3) = float(i);
        }
        output.resize(size_t(kBenchCubes) * kCubeVertices * kCubeStride);
    }

    Mesh cube;
    std::vector<Matrix4x4f> matrices;
    std::vector<uint8_t> output;
};

void BM_BatchTransform(benchmark::State& state)
{
    TransformInput input;
    const uint8_t* vertices = input.cube.streamBytes[0].data();
    for (auto _ : state)
    {
        uint8_t* out = input.output.data();
        for (const Matrix4x4f& m : input.matrices)
        {
            TransformVerticesForBatch(out, m, kCubeVertices, vertices, 12, -1, kCubeStride, vertices + 24, 8,
                                      kCubeStride, 0);
            out += kCubeVertices * kCubeStride;
        }
        benchmark::DoNotOptimize(input.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchCubes * kCubeVertices);
}

void BM_PlainTransformLoop(benchmark::State& state)
{
    TransformInput input;
    const uint8_t* vertices = input.cube.streamBytes[0].data();
    for (auto _ : state)
    {
        uint8_t* out = input.output.data();
        for (const Matrix4x4f& m : input.matrices)
        {
            for (int v = 0; v < kCubeVertices; ++v)
            {
                const uint8_t* in = vertices + v * kCubeStride;
                Vector3f p;
                Vector3f n;
                std::memcpy(&p, in, 12);
                std::memcpy(&n, in + 12, 12);
                p = m.MultiplyPoint3(p);
                n = m.MultiplyVector3(n);
                std::memcpy(out, &p, 12);
                std::memcpy(out + 12, &n, 12);
                std::memcpy(out + 24, in + 24, 8);
                out += kCubeStride;
            }
        }
        benchmark::DoNotOptimize(input.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchCubes * kCubeVertices);
}
} // namespace

BENCHMARK(BM_FrameBatchingOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBatchingOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
