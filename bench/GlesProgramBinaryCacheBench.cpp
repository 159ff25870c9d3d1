// Building 200 distinct GLSL programs on the headless Mesa context: cold (compile and link, with
// Mesa's own shader cache starting empty in a temporary folder and every round's texts new to it),
// warm (loaded from the program binary cache), and compiled again with Mesa's cache already warm.
// Aim: warm at least 2x faster than cold.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr int kProgramCount = 200;

class BinaryCacheBenchFolders final : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(caches.c_str()); }

    FileString GetHomePath() const override { return FileString(); }

    std::string caches;
};

// Mesa reads its cache folder when the context is made, so the folders come first.
struct BinaryCacheBenchContext
{
    std::string root;
    BinaryCacheBenchFolders folders;
    std::unique_ptr<HeadlessGLContext> context;
    std::unique_ptr<GfxDevice> device;

    BinaryCacheBenchContext()
    {
        char pattern[] = "/tmp/vorla-binary-cache-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            return;
        }
        root = pattern;
        folders.caches = root + "/caches";
        std::filesystem::create_directories(root + "/mesa");
        std::filesystem::create_directories(folders.caches);
        setenv("MESA_SHADER_CACHE_DIR", (root + "/mesa").c_str(), 1);
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        SetPlatformFolders(&folders);
        FileSystem::Create();
        context = HeadlessGLContext::Create(16, 16);
        if (context != nullptr)
        {
            SetGLESPlatform(context.get());
            device.reset(CreateGfxDeviceGLES30());
        }
    }

    ~BinaryCacheBenchContext()
    {
        device.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

BinaryCacheBenchContext& BinaryCacheBench()
{
    static BinaryCacheBenchContext bench;
    return bench;
}

// A program of typical size whose texts differ by one constant.
std::string BinaryCacheBenchProgram(int round, int index)
{
    const std::string tag = std::to_string(round) + "." + std::to_string(index);
    return "#version 300 es\n#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nin highp vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
           "uniform highp vec4 _LightDir;\nuniform highp vec4 _MainTex_ST;\n"
           "out highp vec2 uv;\nout lowp vec4 light;\n"
           "void main() {\n"
           "  highp vec3 n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n"
           "  highp float d = max(dot(n, _LightDir.xyz), 0.0) * " +
           tag +
           ";\n"
           "  light = vec4(d, d * 0.5, d * 0.25, 1.0);\n"
           "  uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;\n"
           "  gl_Position = glstate_matrix_mvp * _glesVertex;\n}\n"
           "#endif\n#ifdef FRAGMENT\n"
           "in highp vec2 uv;\nin lowp vec4 light;\nuniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\n"
           "out lowp vec4 fragColor;\n"
           "void main() {\n  lowp vec4 c = texture(_MainTex, uv) * _Color;\n"
           "  fragColor = vec4(c.rgb * light.rgb + vec3(0.0" +
           std::to_string(index % 10) + "), c.a);\n}\n#endif\n";
}

void BuildBinaryCachePrograms(int round)
{
    for (int i = 0; i < kProgramCount; ++i)
    {
        ProgramBuildResult output;
        GlslGpuProgramGLES program(BinaryCacheBenchProgram(round, i), output);
        benchmark::DoNotOptimize(program.program);
    }
}

bool BinaryCacheBenchReady(benchmark::State& state)
{
    if (BinaryCacheBench().device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return false;
    }
    if (GetProgramBinaryCacheFolder().empty())
    {
        state.SkipWithError("the program binary cache did not start");
        return false;
    }
    return true;
}

// Every round builds texts neither cache has seen, with the binary cache off.
void BM_BuildProgramsCold(benchmark::State& state)
{
    if (!BinaryCacheBenchReady(state))
    {
        return;
    }
    GetGraphicsCaps().gles.hasProgramBinaryCache = 0;
    static int round = 1000;
    for (auto _ : state)
    {
        BuildBinaryCachePrograms(++round);
    }
    GetGraphicsCaps().gles.hasProgramBinaryCache = 1;
}

// The same texts every round, loaded from the binary cache the first build filled.
void BM_BuildProgramsFromBinaryCache(benchmark::State& state)
{
    if (!BinaryCacheBenchReady(state))
    {
        return;
    }
    GetGraphicsCaps().gles.hasProgramBinaryCache = 1;
    BuildBinaryCachePrograms(1);
    for (auto _ : state)
    {
        BuildBinaryCachePrograms(1);
    }
}

// The same texts every round with the binary cache off: Mesa's own cache serves the compiles.
void BM_BuildProgramsMesaCacheWarm(benchmark::State& state)
{
    if (!BinaryCacheBenchReady(state))
    {
        return;
    }
    GetGraphicsCaps().gles.hasProgramBinaryCache = 0;
    BuildBinaryCachePrograms(2);
    for (auto _ : state)
    {
        BuildBinaryCachePrograms(2);
    }
    GetGraphicsCaps().gles.hasProgramBinaryCache = 1;
}

BENCHMARK(BM_BuildProgramsCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildProgramsFromBinaryCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildProgramsMesaCacheWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
