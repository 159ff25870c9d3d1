// Material::SetPass with 8 properties and a cached program variant, 100,000 times on the OpenGL ES
// 3 device over a 16 x 16 headless surface, against setting the same 8 uniforms with GL and the
// same render state through the device. Aim: within 2x.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <memory>
#include <string>

namespace
{
constexpr int kSetPassesPerIteration = 100000;

// The shader has five vector and three float properties, and the fragment code uses all eight,
// since a uniform that adds nothing to the output may be dropped by the GLSL compiler and lose its
// location. The vertex entry carries the source of both stages; the fragment entry holds just the
// header. The defaults here are the values the direct loop writes.
const char* const kSetPassBenchShader =
    "Shader \"Bench/EightProperties\" {\n"
    "Properties {\n"
    "  _Color (\"c\", Color) = (1, 1, 1, 1)\n"
    "  _TintA (\"a\", Vector) = (0.1, 0, 0, 0)\n"
    "  _TintB (\"b\", Vector) = (0, 0.1, 0, 0)\n"
    "  _TintC (\"c\", Vector) = (0, 0, 0.1, 0)\n"
    "  _TintD (\"d\", Vector) = (0, 0, 0, 0.1)\n"
    "  _ScaleA (\"sa\", Float) = 0.5\n"
    "  _ScaleB (\"sb\", Float) = 0.25\n"
    "  _ScaleC (\"sc\", Float) = 0.125\n"
    "}\n"
    "SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
    "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
    "\"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\nuniform lowp vec4 _TintA;\nuniform lowp vec4 _TintB;\n"
    "uniform lowp vec4 _TintC;\nuniform lowp vec4 _TintD;\nuniform lowp float _ScaleA;\n"
    "uniform lowp float _ScaleB;\nuniform lowp float _ScaleC;\nout lowp vec4 o;\n"
    "void main() { o = _Color * _ScaleA + (_TintA + _TintB) * _ScaleB + (_TintC + _TintD) * _ScaleC; }\n"
    "#endif\n"
    "\" } }\n"
    "  Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }\n"
    "} } }";

// In the order of the rows of vectorValues and floatValues in the direct benchmark, which pairs
// names and values by index.
const char* const kSetPassBenchVectors[5] = {"_Color", "_TintA", "_TintB", "_TintC", "_TintD"};
const char* const kSetPassBenchFloats[3] = {"_ScaleA", "_ScaleB", "_ScaleC"};

// Brings up as much of the engine as a material pass needs. The constructor leaves early at the
// first step that fails, with ready still false. The GL context is declared before the device, so
// it is destroyed after it.
struct SetPassBenchContext
{
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDeviceGLES> device;
    Shader* shader = nullptr;
    Material* material = nullptr;
    bool ready = false;

    SetPassBenchContext()
    {
        if (context == nullptr)
        {
            return;
        }
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        SetConsoleHook([](int, const char*, va_list) { return true; });
        // The device creator takes no arguments, so the platform with the headless context has to
        // be set before it is called.
        SetGLESPlatform(context.get());
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30()));
        if (device == nullptr)
        {
            return;
        }
        // Shader and material code reach the device through these globals, not through this
        // struct, so both are set before a shader is made.
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        // Objects are created by class ID here, which relies on the engine classes started above.
        shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(kSetPassBenchShader));
        // Without a program this device can run there is nothing to measure, and no material is
        // made.
        if (!shader->IsSupported())
        {
            return;
        }
        material = Material::CreateWithShader(shader, 0);
        // The first pass set-up builds the variant; later ones find it cached.
        ready = material != nullptr && material->SetPass(0, GetGlobalKeywordState()) != nullptr;
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loops, so neither
// start-up nor the shader build is counted.
SetPassBenchContext& SetPassBench()
{
    static SetPassBenchContext bench;
    return bench;
}

// Sets up the same pass of an unchanged material over and over with the same keywords, so the
// variant built during start-up is found again each time.
void BM_MaterialSetPass(benchmark::State& state)
{
    SetPassBenchContext& bench = SetPassBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context or runnable shader");
        return;
    }
    ShaderKeywordState& keywords = GetGlobalKeywordState();
    for (auto _ : state)
    {
        for (int i = 0; i < kSetPassesPerIteration; ++i)
        {
            benchmark::DoNotOptimize(bench.material->SetPass(0, keywords));
        }
        // Waits for the GL commands to finish inside the timed part, so work the driver has queued
        // is counted too. The direct loop ends its iterations the same way.
        gGles.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSetPassesPerIteration);
}

// The lower bound: the same state, program and eight uniforms, with names looked up and state
// objects created before the timing starts, so the loop does nothing but set them.
void BM_DirectUniformsAndState(benchmark::State& state)
{
    SetPassBenchContext& bench = SetPassBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context or runnable shader");
        return;
    }
    GfxDeviceGLES& device = *bench.device;
    // The program the material's pass bound, and the state it sets.
    bench.material->SetPass(0, GetGlobalKeywordState());
    // Asks GL for the program, which works because the SetPass just above has made it current.
    // Without that call this would return whatever was bound before, or 0.
    GLint program = 0;
    gGles.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint vectors[5];
    GLint floats[3];
    for (int i = 0; i < 5; ++i)
    {
        // A name that is not an active uniform gives -1, and GL silently ignores writes to that
        // location, so a name that does not match the shader would make the loop cheaper without
        // an error.
        vectors[i] = gGles.glGetUniformLocation(GLuint(program), kSetPassBenchVectors[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        floats[i] = gGles.glGetUniformLocation(GLuint(program), kSetPassBenchFloats[i]);
    }
    BlendStateDesc blendDesc;
    DepthStateDesc depthDesc;
    // Depth and cull settings repeat the shader's ZWrite Off, ZTest Always and Cull Off; blending
    // keeps its defaults, as the pass names none. Both sides have to set the same state for the
    // comparison to hold.
    depthDesc.depthWrite = 0;
    depthDesc.depthFunc = kFuncAlways;
    RasterStateDesc rasterDesc;
    rasterDesc.cullMode = kCullOff;
    const InternedBlendState* blend = device.CreateBlendState(blendDesc);
    const InternedDepthState* depth = device.CreateDepthState(depthDesc);
    const InternedRasterState* raster = device.CreateRasterState(rasterDesc);
    // The property defaults of the shader text, one row per name.
    const float vectorValues[5][4] = {{1, 1, 1, 1}, {0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 0.1f}};
    const float floatValues[3] = {0.5f, 0.25f, 0.125f};
    for (auto _ : state)
    {
        for (int i = 0; i < kSetPassesPerIteration; ++i)
        {
            device.SetBlendState(blend, 0.0f);
            device.SetDepthState(depth);
            device.SetRasterState(raster);
            // The program and the uniforms are set straight through GL, past the device, while the
            // three states above go through it.
            gGles.glUseProgram(GLuint(program));
            for (int v = 0; v < 5; ++v)
            {
                gGles.glUniform4fv(vectors[v], 1, vectorValues[v]);
            }
            for (int f = 0; f < 3; ++f)
            {
                gGles.glUniform1fv(floats[f], 1, &floatValues[f]);
            }
        }
        gGles.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSetPassesPerIteration);
    // The loop has changed GL behind the device's back, so what the device remembers of the GL
    // state is dropped. Otherwise a later material pass could skip a call it needs.
    device.InvalidateState();
}
} // namespace

BENCHMARK(BM_MaterialSetPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectUniformsAndState)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
