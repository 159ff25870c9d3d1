// Applying one shader pass on the OpenGL ES 3 device (16 x 16 headless surface): PassState::Apply
// through Pass::ApplyPass with a cached variant whose vertex program reads 8 vector properties, the
// sheet alternating between two sets of values so that every uniform changes, against a raw GL loop
// that binds the same program, uploads the same 8 uniforms and sets the pass's blend, depth and cull
// state. Aim: the pass within 2x.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderParser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Must match the _P0 to _P7 uniforms declared in the shader text, because both the sheets and the
// raw loop build the names from an index. For a name the program lacks, glGetUniformLocation gives
// -1 and glUniform4fv silently ignores it, so the raw loop would do less work without an error.
constexpr int kPropertyCount = 8;
// Applies per benchmark iteration, shared by both loops so that their item rates compare directly.
// It is even, so an iteration ends on value set 1 and the next begins on set 0, and the values
// change across that boundary too.
constexpr int kApplies = 20000;

// Both stages live in the "vp" text, split by the VERTEX and FRAGMENT defines. The vertex stage
// sums all eight vectors into v, which the fragment stage outputs, so the linker can't drop one as
// inactive. The Blend, ZWrite and Cull line is what the raw loop repeats by hand.
const char* const kPassApplyShader = R"(Shader "Bench/EightVectors" {
SubShader { Pass {
    Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off
    Program "vp" { SubProgram "gles3" {
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _P0; uniform highp vec4 _P1; uniform highp vec4 _P2; uniform highp vec4 _P3;
uniform highp vec4 _P4; uniform highp vec4 _P5; uniform highp vec4 _P6; uniform highp vec4 _P7;
out highp vec4 v;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v = _P0 + _P1 + _P2 + _P3 + _P4 + _P5 + _P6 + _P7; }
#endif
#ifdef FRAGMENT
in highp vec4 v;
out lowp vec4 fragColor;
void main() { fragColor = v; }
#endif
"
    } }
    Program "fp" { SubProgram "gles3" { "!!GLES3" } }
} }
Fallback Off
})";

// The program binary cache writes into a temporary caches folder, so the benchmark leaves nothing behind.
class PassApplyBenchFolders final : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(caches.c_str()); }

    FileString GetHomePath() const override { return FileString(); }

    // Empty until MakeContext fills it, which happens before the folders are registered.
    std::string caches;
};

// Member order matters here: context is initialised from root and folders, so both must be
// declared above it. Members are destroyed in reverse after the destructor body, so the GL context
// is still alive while that body frees the shader and the device.
struct PassApplyBenchSetup
{
    std::string root = MakeRoot();
    PassApplyBenchFolders folders;
    std::unique_ptr<HeadlessGLContext> context = MakeContext(root, folders);
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<Prismark::RuntimeShader> shader;
    Prismark::PropertySheet* sheets[2] = {};
    FastPropertyName names[kPropertyCount];

    PassApplyBenchSetup()
    {
        // The context is null when the temporary folder or the headless surface could not be made.
        // Everything below then stays null, GetPass returns null and both benchmarks skip with an
        // error instead of crashing.
        if (context == nullptr)
        {
            return;
        }
        RunInitCallbacks();
        Prismark::InitializeGlobals();
        SetGLESPlatform(context.get());
        device.reset(CreateGfxDeviceGLES30());
        RegisterGlslProgramCreatorGLES(); // the device creators' registration does this in the player
        SetRealGfxDevice(device.get());
        SetGfxDevice(device.get());
        const std::string text = kPassApplyShader;
        Prismark::ParserShader* tree = nullptr;
        Prismark::ParserErrors errors;
        std::vector<int32_t> dependencies;
        shader.reset(Prismark::ParseShader(text.data(), text.size(), dependencies, false, tree, errors, 11, nullptr));
        // The parse tree comes back through a reference argument and is released here whether or
        // not a shader was produced, so it has to come before the null check.
        Prismark::DestroyParserShader(tree);
        if (shader == nullptr)
        {
            return;
        }
        shader->PostLoad();
        for (int i = 0; i < kPropertyCount; ++i)
        {
            names[i] = FastPropertyName(("_P" + std::to_string(i)).c_str());
        }
        for (int s = 0; s < 2; ++s)
        {
            sheets[s] = shader->CreateDefaultPropertySheet();
            for (int i = 0; i < kPropertyCount; ++i)
            {
                // Only x depends on the sheet: _P3 is (3, 0.5, 0.25, 1) in sheet 0 and (4, 0.5,
                // 0.25, 1) in sheet 1. That is enough to make each of the eight vectors differ
                // between consecutive applies.
                sheets[s]->SetVector(names[i], Vector4f(float(s + i), 0.5f, 0.25f, 1.0f));
            }
        }
    }

    // Sheets and shader go while the device still exists, and the global device pointers are
    // cleared before the device is deleted so that they never refer to a freed object.
    ~PassApplyBenchSetup()
    {
        for (Prismark::PropertySheet* sheet : sheets)
        {
            Prismark::PropertySheet::Release(sheet);
        }
        shader.reset();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device.reset();
        std::error_code ignored;
        // The error_code overload reports failure through its argument, so a folder that can't be
        // removed doesn't throw out of the destructor.
        std::filesystem::remove_all(root, ignored);
    }

    static std::string MakeRoot()
    {
        // A writable array and not a pointer to the literal, since mkdtemp replaces the X
        // characters in place. On failure the result is an empty string, which MakeContext takes
        // as the signal to give up.
        char pattern[] = "/tmp/vorla-pass-apply-bench-XXXXXX";
        return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
    }

    // Mesa reads its cache folder when the context is made, so the folders come first.
    static std::unique_ptr<HeadlessGLContext> MakeContext(const std::string& root, PassApplyBenchFolders& folders)
    {
        if (root.empty())
        {
            return nullptr;
        }
        folders.caches = root + "/caches";
        std::filesystem::create_directories(root + "/mesa");
        std::filesystem::create_directories(folders.caches);
        // The last argument makes setenv replace a value inherited from the environment, so the
        // run doesn't use the user's own shader cache.
        setenv("MESA_SHADER_CACHE_DIR", (root + "/mesa").c_str(), 1);
        SetPlatformFolders(&folders);
        FileSystem::Create();
        return HeadlessGLContext::Create(16, 16);
    }

    Prismark::Pass* GetPass() const
    {
        // The tests run left to right, so passes[0] is read only once a shader, a subshader and a
        // pass are known to exist.
        return shader != nullptr && shader->GetSubShaderCount() > 0 && shader->GetSubShader(0).GetPassCount() > 0
                   ? shader->GetSubShader(0).passes[0]
                   : nullptr;
    }
};

// Built on the first call and shared by both benchmarks, so they measure the same device, shader
// and sheets. It is torn down at process exit.
PassApplyBenchSetup& Setup()
{
    static PassApplyBenchSetup setup;
    return setup;
}

void BM_PassApply(benchmark::State& state)
{
    PassApplyBenchSetup& setup = Setup();
    Prismark::Pass* pass = setup.GetPass();
    if (pass == nullptr || !pass->HasProgram(kShaderVertex))
    {
        state.SkipWithError("no headless GL context or no program");
        return;
    }
    pass->ApplyPass(0, setup.sheets[0], nullptr, setup.shader.get()); // the variant is cached from here
    // Without this check a pass that failed to bind its program would be timed doing almost
    // nothing and look fast.
    if (!setup.device->IsShaderActive(kShaderVertex))
    {
        state.SkipWithError("the pass bound no program");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kApplies; ++i)
        {
            // i & 1 picks sheet 0, 1, 0, 1 and so on, so no two consecutive applies use the same
            // values.
            benchmark::DoNotOptimize(pass->ApplyPass(0, setup.sheets[i & 1], nullptr, setup.shader.get()));
        }
    }
    // Waits for the queued GL work after timing has ended, so it is not charged to this benchmark
    // and does not spill into the next one.
    gGles.glFinish();
    state.SetItemsProcessed(state.iterations() * kApplies);
}

void BM_RawGLPassApply(benchmark::State& state)
{
    PassApplyBenchSetup& setup = Setup();
    Prismark::Pass* pass = setup.GetPass();
    if (pass == nullptr)
    {
        state.SkipWithError("no headless GL context or no program");
        return;
    }
    // One apply through the engine leaves the pass's program bound. Its GL name is then read back
    // as the current program, which guarantees that the raw loop uses the very program the pass
    // uses.
    pass->ApplyPass(0, setup.sheets[0], nullptr, setup.shader.get());
    GLint program = 0;
    gGles.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint locations[kPropertyCount];
    float values[2][kPropertyCount][4];
    for (int i = 0; i < kPropertyCount; ++i)
    {
        // Locations are fixed once a program is linked, so they are looked up before timing and
        // the loop pays only for the uploads.
        locations[i] = gGles.glGetUniformLocation(GLuint(program), ("_P" + std::to_string(i)).c_str());
        for (int s = 0; s < 2; ++s)
        {
            // Repeats the formula used to fill the sheets, so set s here holds the same numbers as
            // sheet s.
            values[s][i][0] = float(s + i);
            values[s][i][1] = 0.5f;
            values[s][i][2] = 0.25f;
            values[s][i][3] = 1.0f;
        }
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kApplies; ++i)
        {
            gGles.glUseProgram(GLuint(program));
            for (int p = 0; p < kPropertyCount; ++p)
            {
                gGles.glUniform4fv(locations[p], 1, values[i & 1][p]);
            }
            gGles.glEnable(GL_BLEND);
            // Colour and alpha get the same factors, which is what the shader's two-factor Blend
            // line means.
            gGles.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gGles.glDepthMask(GL_FALSE);
            gGles.glDisable(GL_CULL_FACE);
        }
    }
    gGles.glFinish();
    state.SetItemsProcessed(state.iterations() * kApplies);
}
} // namespace

BENCHMARK(BM_PassApply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGLPassApply)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
