// Dynamic batching of 2,000 cubes of 24 vertices (position, normal, uv) with one material:
// - one frame through RenderObjectsDynamicBatched with batching on, against the same frame with
//   batching off (each cube drawn alone), on the recording test device with its log off and on the
//   OpenGL ES 3 device over a 16 x 16 headless surface (each GL frame ends with glFinish);
// - the batch vertex transform of those 48,000 vertices with their 2,000 matrices, against a plain
//   loop transforming the same vertices with the same matrices.

#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/tests/BatchTestMeshes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Compares batched with unbatched drawing on two devices, and the batch transform with a
// hand-written loop. The drawing fixtures fill an array of objects that share one cube mesh,
// install their device as the global one and pass the array with the batching flag to
// RenderObjectsDynamicBatched. The recording fixture lives for one benchmark run, while the GL
// fixture is a static that stays installed until the process ends. The transform pair needs no
// device and writes into a byte buffer of its own.
constexpr int kBenchCubes = 2000;
constexpr int kCubeVertices = 24;
// Position 12 bytes, normal 12 and uv 8, which the plain loop below uses as fixed offsets 0, 12
// and 24.
constexpr int kCubeStride = 32;

struct BatchingFrame
{
    BatchingFrame()
    {
        device.SetCallLogging(false);
        SetGfxDevice(&device);
        // Both arrays get their final size before any address is taken, because the objects keep
        // pointers into renderers and growing it later would leave them dangling.
        renderers.resize(kBenchCubes);
        objects.resize(kBenchCubes);
        for (int i = 0; i < kBenchCubes; ++i)
        {
            renderers[i].mesh = &cube;
            objects[i].worldMatrix.SetIdentity();
            // Lays the cubes out in 40 rows of 50: cube 1234 stands at x = 34, z = 24.
            objects[i].worldMatrix.Get(0, 3) = float(i % 50);
            objects[i].worldMatrix.Get(2, 3) = float(i / 50);
            objects[i].renderer = &renderers[i];
        }
    }

    // The body of a destructor runs before the members are destroyed, so the global pointer is
    // cleared while the device still exists.
    ~BatchingFrame() { SetGfxDevice(nullptr); }

    void Draw(bool batching)
    {
        BatchRenderRun run;
        run.objects = objects.data();
        run.count = uint32_t(objects.size());
        // The parameter hides the member of the same name, so this is the benchmark's flag.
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

// The fixture is built before the loop, so the time covers the draw and the small reset of the
// statistics. The item rate is in cubes per second.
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

// One source holds both stages, chosen by the VERTEX and FRAGMENT defines. The normal is added to
// the uv so that it affects the output; a GLSL compiler may drop an input that doesn't.
const char* const kBatchBenchProgram = "#version 300 es\n"
                                       "#ifdef VERTEX\n"
                                       "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\n"
                                       "in highp vec2 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
                                       "out highp vec2 uv;\n"
                                       "void main() { uv = _glesMultiTexCoord0 + _glesNormal.xy;\n"
                                       "  gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "in highp vec2 uv;\nout lowp vec4 o;\n"
                                       "void main() { o = vec4(uv, 0.0, 1.0); }\n"
                                       "#endif\n";

// The same frame on the OpenGL ES device: the cube lives in device buffers for the draws of
// unbatched objects, and a program reading the three channels is bound.
struct GlesBatchingFrame
{
    // Each step needs the one before it: context, platform, device, global pointers, program, then
    // buffers. A failure returns early with ready still false, and the benchmarks then skip
    // instead of drawing.
    GlesBatchingFrame()
    {
        if (context == nullptr)
        {
            return;
        }
        SetGLESPlatform(context.get());
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30()));
        if (device == nullptr)
        {
            return;
        }
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        program = std::make_unique<GlslGpuProgramGLES>(kBatchBenchProgram, output);
        if (!program->IsSupported())
        {
            return;
        }
        // The size is known only once the program is built. The stage binding below keeps a raw
        // pointer into this vector, so it must not be resized while the binding is in use.
        values.resize(size_t(output.parameters->GetValueByteCount()));
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex].program = program.get();
        stages[kShaderVertex].parameters = output.parameters.get();
        stages[kShaderVertex].values = values.data();
        device->SetShadersThreadable(stages);
        const int32_t viewport[4] = {0, 0, 16, 16};
        device->SetViewport(viewport);
        Matrix4x4f view;
        view.SetIdentity();
        device->SetViewMatrix(view);
        // Every cube inside the view volume, small.
        Matrix4x4f projection;
        // No perspective, only scale and shift: x from 0 to 49 becomes -0.5 to 0.48, and z from 0
        // to 39 becomes -0.4 to 0.38. A larger grid needs a smaller scale to stay within -1 to 1.
        projection.SetIdentity();
        projection.Get(0, 0) = 0.02f;
        projection.Get(1, 1) = 0.02f;
        projection.Get(2, 2) = 0.02f;
        projection.Get(0, 3) = -0.5f;
        projection.Get(2, 3) = -0.4f;
        device->SetProjectionMatrix(projection);

        cube.deviceStreams[0] = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(cube.deviceStreams[0], 0, 0, cube.streamBytes[0].size(), cube.streamBytes[0].data(),
                                   0);
        cube.deviceIndices = device->CreateIndexBuffer();
        device->UpdateIndexBuffer(cube.deviceIndices, 0, 0, cube.indices.size() * sizeof(uint16_t), cube.indices.data(),
                                  0);
        cube.declaration = device->GetVertexDeclaration(cube.data.channels);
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
        // Set last, so it is true only when every step above has succeeded.
        ready = true;
    }

    // Takes things down in reverse: what was made through the device goes while the device is
    // alive, then the global pointers, the device and the platform pointer. The context is still
    // there throughout, as members are destroyed after this body.
    ~GlesBatchingFrame()
    {
        if (device != nullptr)
        {
            device->DeleteVertexBuffer(cube.deviceStreams[0]);
            device->DeleteIndexBuffer(cube.deviceIndices);
            // Empty bindings replace the ones that point at the program and its values before the
            // program is deleted.
            ShaderStageBinding none[kShaderTypeCount];
            device->SetShadersThreadable(none);
            // Reset by hand because the member's own destruction would come only after
            // device.reset() below.
            program.reset();
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            device.reset();
        }
        SetGLESPlatform(nullptr);
    }

    void Draw(bool batching)
    {
        BatchRenderRun run;
        run.objects = objects.data();
        run.count = uint32_t(objects.size());
        run.dynamicBatching = batching;
        device->BeginFrame();
        RenderObjectsDynamicBatched(run, *output.channelBindings);
        // The frame end hands the buffers the frame wrote back to the pool once the GPU is done.
        device->EndFrame();
        // Waits for the GPU, so each iteration pays for its own rendering and work doesn't pile up
        // into later ones.
        gGles.glFinish();
    }

    // Declared first, so it is created before the constructor body uses it and destroyed after all
    // other members.
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<GlslGpuProgramGLES> program;
    ProgramBuildResult output;
    std::vector<uint8_t> values;
    TestRenderObjectBatching batching;
    Mesh cube = MakeBatchTestCube();
    std::vector<Renderer> renderers;
    std::vector<BatchRenderObject> objects;
    bool ready = false;
};

// Built at the first GL benchmark and kept as the global device from then on. A BatchingFrame made
// later would replace that pointer and leave it null when it goes, so the recording-device
// benchmarks have to run before the GL ones.
GlesBatchingFrame& GlesFrame()
{
    static GlesBatchingFrame frame;
    return frame;
}

void RunGlesBatchingFrame(benchmark::State& state, bool batching)
{
    GlesBatchingFrame& frame = GlesFrame();
    if (!frame.ready)
    {
        // Reports an error rather than a time, since a fixture that isn't ready may have no device
        // or channel bindings to draw with.
        state.SkipWithError("no headless GL context or program");
        return;
    }
    for (auto _ : state)
    {
        frame.Draw(batching);
        frame.device->ResetFrameStats();
    }
    state.SetItemsProcessed(state.iterations() * kBenchCubes);
}

void BM_GlesFrameBatchingOn(benchmark::State& state)
{
    RunGlesBatchingFrame(state, true);
}

void BM_GlesFrameBatchingOff(benchmark::State& state)
{
    RunGlesBatchingFrame(state, false);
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
            // A rotation about z, as 0.8 * 0.8 + 0.6 * 0.6 = 1: the direction (1, 0, 0) becomes
            // (0.8, 0.6, 0). Normals keep their length, so the plain loop needs no renormalising.
            matrices[i].Get(0, 0) = 0.8f;
            matrices[i].Get(1, 0) = 0.6f;
            matrices[i].Get(0, 1) = -0.6f;
            matrices[i].Get(1, 1) = 0.8f;
            matrices[i].Get(0, 3) = float(i);
        }
        // 2000 x 24 x 32 = 1,536,000 bytes, allocated once so that neither loop measures
        // allocation.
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
            // The uv goes in as a second source, 8 bytes at offset 24 with the same stride,
            // matching the part that the plain loop copies unchanged.
            TransformVerticesForBatch(out, m, kCubeVertices, vertices, 12, -1, kCubeStride, vertices + 24, 8,
                                      kCubeStride, 0);
            // Moves on by one cube, 24 x 32 = 768 bytes, so the results lie back to back as in the
            // plain loop.
            out += kCubeVertices * kCubeStride;
        }
        benchmark::DoNotOptimize(input.output.data());
        benchmark::ClobberMemory();
    }
    // Items are vertices here, 48,000 per iteration, so these rates can't be set against the cubes
    // per second of the frame benchmarks.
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
                // Copying through locals avoids reading floats straight out of a byte buffer,
                // which the aliasing rules don't allow.
                std::memcpy(&p, in, 12);
                std::memcpy(&n, in + 12, 12);
                p = m.MultiplyPoint3(p);
                // The normal is transformed as a direction, so the matrix's translation, up to
                // 1999 in x, doesn't reach it.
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

// Benchmarks run in the order they are registered, which keeps both recording-device runs ahead of
// the GL fixture.
BENCHMARK(BM_FrameBatchingOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBatchingOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlesFrameBatchingOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlesFrameBatchingOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
