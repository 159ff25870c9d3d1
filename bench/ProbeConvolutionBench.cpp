// A realtime reflection probe of 128 texels on the OpenGL ES 3 device over Mesa's headless context:
// the convolution of its captured cube (ConvolveAndFinish: the blurred chain and its roughness
// remap) against the six-face capture of an empty scene at the same size, each timed to the end of
// a read-back of one texel. Aim: the convolution at most 2x the capture.
//
// The capture of an empty scene clears six 128-texel faces; the convolution draws 102 face quads
// through two cube shaders (36 blurs of 25 taps each, 30 gathering copies, the 128-texel level 0
// among them, and 42 trilinear remaps), so most of its time is Mesa running those fragment
// shaders. BM_ConvolveDirectGL draws the same quads into the same kinds of targets with the same
// shader text, uniforms, filters and read-back straight through GL, with no engine code between:
// the like-with-like floor for the convolution.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// Edge length of the probe and of both DirectConvolution cubes. It goes with kLevels below: 128 is
// 2 to the 7th, so a full mip chain has levels 0 to 7, eight in all. Change one and the other must
// follow.
constexpr int kProbeSize = 128;

// A file that cannot be opened gives an empty string, not an error. In the direct path that
// surfaces later: StageSource finds no program in it, the link fails and Create returns false.
std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers for the current camera with one fixed view, as this program creates no camera object of
// its own: the full 128 by 128 rectangle, with its corner at 0, 0.
class ProbeTargetSource final : public RenderTargetCameraSource
{
public:
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = height = kProbeSize;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = pixelRect[3] = kProbeSize;
        return true;
    }
};

// The engine state the benchmarks share, built once by Bench. A null `job` is the sign that setup
// stopped early, so each benchmark tests it before touching the probe or GL.
struct ProbeBench
{
    ProbeBench()
    {
        // Device creation starts the program binary cache, whose folder goes through the registry.
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        context = HeadlessGLContext::Create(16, 16);
        if (context == nullptr)
        {
            // Returning here leaves `device`, `probe` and `job` null, which turns a machine
            // without a headless context into skipped benchmarks instead of a crash.
            return;
        }
        SetGLESPlatform(context.get());
        device.reset(CreateGfxDeviceGLES30());
        // The engine gets plain pointers here; `device` keeps the ownership.
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        // Registers the address of a member, so this object must stay where it was built. The
        // function-local static in Bench sees to that.
        SetRenderTargetCameraSource(&targets);
        // The mapper has to exist before the shader loop below, which adds each shader to it by
        // name.
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        auto* quality =
            static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        quality->GetCurrentForEditing().realtimeReflectionProbes = true;
        SetManagerBySlot(kQualitySettingsSlot, quality);
        for (const char* file : {"Internal-BlitCopy.shader", "Internal-CubeCopy.shader", "Internal-CubeBlur.shader",
                                 "Internal-CubeBlend.shader"})
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            // The script goes in before GetName is read for the mapper on the next line, so the
            // entry is made under the name the shader has once its text is set.
            shader->SetScript(EngineString(ReadShaderData(file).c_str()));
            mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        }
        // The null ends the variable list of component names.
        Vorla::GameObject& object = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        probe = static_cast<ReflectionProbe*>(object.FindComponentOfExactClass(ReflectionProbe::kClassID));
        probe->SetMode(ReflectionProbe::kModeRealtime);
        probe->SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
        probe->SetResolution(kProbeSize);
        // HDR stays off to go with the 8-bit RGBA cubes that DirectConvolution draws into.
        probe->SetHDR(false);
        probe->SetClearFlags(2);
        // A mask with no bit set selects no layer, so the capture has no objects to draw.
        probe->SetCullingMask(0);
        // DirectConvolution::Create clears its cubes to these same four values; keep the two in
        // step.
        probe->SetBackgroundColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        // The job belongs to the probes manager; nothing here frees it.
        job = GetReflectionProbesManager()->GetRenderJob(*probe);
    }

    // One texel of the face texture back on the CPU: the GPU has finished the work before it.
    void ReadBack() const
    {
        uint8_t texel[4] = {};
        GfxReadbackImage image;
        image.width = 1;
        image.height = 1;
        image.pixels = texel;
        // One pixel of four 8-bit channels, so a row is 4 bytes and fills `texel` exactly.
        image.rowBytes = 4;
        RenderTexture::SetActive(job->faceTexture, 0, 0, 0);
        device->ReadbackTexture(image, 0, 0, 1, 1, 0, 0);
        // Drops the face texture as the active target, so the next timed pass does not begin with
        // it still set.
        RenderTexture::SetActive(nullptr);
        benchmark::DoNotOptimize(texel[0]);
    }

    // Members are destroyed in reverse order of declaration, so the device goes before the context
    // its GL objects live in. Keep `context` above `device`.
    std::unique_ptr<HeadlessGLContext> context;
    std::unique_ptr<GfxDevice> device;
    ProbeTargetSource targets;
    ReflectionProbe* probe = nullptr;
    ProbeRenderJob* job = nullptr;
};

ProbeBench& Bench()
{
    // The library may call a benchmark function several times while it settles on an iteration
    // count; the static keeps setup to a single run. Each benchmark calls Bench ahead of its timed
    // loop, so that run is never measured.
    static ProbeBench bench;
    return bench;
}

void BM_CaptureSixFaces(benchmark::State& state)
{
    ProbeBench& bench = Bench();
    if (bench.job == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state)
    {
        // 63 is binary 111111: six set bits, as many as a cube has faces.
        CaptureProbeFaces(*bench.probe, *bench.job, 63, false);
        bench.ReadBack();
    }
}

void BM_ConvolveAndFinish(benchmark::State& state)
{
    ProbeBench& bench = Bench();
    if (bench.job == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    // The capture and the first level are prepared once, outside the timing, which begins with the
    // loop. Each iteration then repeats only ConvolveAndFinish on the same job.
    CaptureProbeFaces(*bench.probe, *bench.job, 63, false);
    ConvolveFirstLevel(*bench.job);
    for (auto _ : state)
    {
        ConvolveAndFinish(*bench.job);
        bench.ReadBack();
    }
}

// The GLSL of a cube shader file's OpenGL ES 3 program, as one stage's source.
std::string StageSource(const std::string& shaderText, const char* stage)
{
    // The escape is a real newline, so the version line in the shader file must end in a bare line
    // feed to match. Only the first such program in the file is used.
    const std::string opening = "\"!!GLES3#version 300 es\n";
    const size_t begin = shaderText.find(opening);
    if (begin == std::string::npos)
    {
        return {};
    }
    const size_t body = begin + opening.size();
    // The program text runs up to the next double quote. Without one, `end` is npos and substr
    // simply takes the rest of the file.
    const size_t end = shaderText.find('"', body);
    // GLSL ES wants the version directive first, so it is cut from the text and written again
    // ahead of the define. For "VERTEX" the source starts with the version line, then "#define
    // VERTEX", then the shared body, where the define picks the stage.
    return "#version 300 es\n#define " + std::string(stage) + "\n" + shaderText.substr(body, end - body);
}

// The convolution's draws issued straight through GL: two mipmapped 128-texel RGBA8 cubes, a
// framebuffer per face and level, the blur and copy programs from the same shader text.
class DirectConvolution
{
public:
    // Builds everything Convolve needs and leaves the vertex array bound, depth, blend, cull and
    // scissor off and texture unit 0 active. Convolve sets none of these again, so no other GL
    // user may run between the two. It needs the context and device that Bench makes, and returns
    // false when either program fails to link.
    bool Create()
    {
        blur = Link("Internal-CubeBlur.shader");
        copy = Link("Internal-CubeCopy.shader");
        if (blur.program == 0 || copy.program == 0)
        {
            return false;
        }
        for (GLuint& texture : textures)
        {
            gGles.glGenTextures(1, &texture);
            gGles.glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
            // Allocates the whole chain, 128 down to 1, in one immutable block, so every level can
            // be attached and sampled without further uploads.
            gGles.glTexStorage2D(GL_TEXTURE_CUBE_MAP, kLevels, GL_RGBA8, kProbeSize, kProbeSize);
        }
        for (int t = 0; t < 2; ++t)
        {
            for (int level = 0; level < kLevels; ++level)
            {
                for (int face = 0; face < 6; ++face)
                {
                    // One framebuffer for each cube, level and face, 2 x 8 x 6 = 96, made ahead so
                    // that the timed code only binds them.
                    GLuint& framebuffer = framebuffers[t][level][face];
                    gGles.glGenFramebuffers(1, &framebuffer);
                    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                    gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                 GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), textures[t], level);
                    // The clear gives every texel of both cubes a defined value. Convolve depends
                    // on it: its first blur reads level 1 of the work cube before anything has
                    // been drawn there.
                    const float grey[4] = {0.5f, 0.25f, 1.0f, 1.0f};
                    gGles.glViewport(0, 0, kProbeSize >> level, kProbeSize >> level);
                    gGles.glClearColor(grey[0], grey[1], grey[2], grey[3]);
                    gGles.glClear(GL_COLOR_BUFFER_BIT);
                }
            }
        }
        // Each face's quad with its corner directions, as the engine draws it: screen corners
        // (0, 0), (0, 1), (1, 1), (1, 0) take corners A, D, C and B.
        constexpr float kScreen[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        constexpr int kCorner[4] = {0, 3, 2, 1};
        constexpr int kTriangle[6] = {0, 1, 2, 2, 3, 0};
        // 6 faces of 6 vertices with 6 floats each, 216 in all: a position, then a cube direction.
        // Face 2, for example, starts at vertex 12, float 72, which is where DrawFaces begins for
        // it.
        std::array<float, 6 * 6 * 6> vertices{};
        size_t at = 0;
        for (int face = 0; face < 6; ++face)
        {
            const float(&corners)[4][3] = GetCubeFaceCorners(face);
            for (int i : kTriangle)
            {
                vertices[at++] = kScreen[i][0];
                vertices[at++] = kScreen[i][1];
                vertices[at++] = kCubeFaceFirstDepth;
                for (int axis = 0; axis < 3; ++axis)
                {
                    vertices[at++] = corners[kCorner[i]][axis];
                }
            }
        }
        gGles.glGenVertexArrays(1, &vertexArray);
        gGles.glBindVertexArray(vertexArray);
        gGles.glGenBuffers(1, &vertexBuffer);
        gGles.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gGles.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(vertices)), vertices.data(), GL_STATIC_DRAW);
        // Attributes 0 and 1 are the locations Link binds by name. The stride is 24 bytes, and the
        // direction starts 12 bytes in, after the position.
        gGles.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        gGles.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                    reinterpret_cast<const void*>(3 * sizeof(float)));
        gGles.glEnableVertexAttribArray(0);
        gGles.glEnableVertexAttribArray(1);
        gGles.glDisable(GL_DEPTH_TEST);
        gGles.glDisable(GL_BLEND);
        gGles.glDisable(GL_CULL_FACE);
        gGles.glDisable(GL_SCISSOR_TEST);
        gGles.glDepthMask(GL_FALSE);
        gGles.glActiveTexture(GL_TEXTURE0);
        // The full-screen orthographic projection over 0..1, depth -1..100.
        const float mvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -2.0f / 101.0f, 0, -1, -1, -99.0f / 101.0f, 1};
        for (Program* program : {&blur, &copy})
        {
            gGles.glUseProgram(program->program);
            // The array is in column order, so it is passed untransposed and its last four numbers
            // are the translation: x = 0 maps to 2 * 0 - 1 = -1 and x = 1 maps to 1, the full
            // width of the target.
            gGles.glUniformMatrix4fv(program->mvp, 1, GL_FALSE, mvp);
            gGles.glUniform1i(program->mainTex, 0);
        }
        return true;
    }

    // The chain below level 1 blurred, gathered into the work cube and remapped into the face cube.
    void Convolve()
    {
        // Nearest filtering keeps the blur and the copies on texels of a single level, with no
        // mixing from its neighbours.
        SetFilter(kFace, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST);
        SetFilter(kWork, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST);
        gGles.glUseProgram(blur.program);
        for (int level = 2; level < kLevels; ++level)
        {
            // The blur alternates between the cubes so that no draw samples the cube it renders
            // into, a feedback loop GL leaves undefined. Level 2 reads work level 1 and lands in
            // the face cube, level 3 reads face level 2 and lands in the work cube, and so on:
            // even levels end in the face cube, odd ones from 3 in the work cube.
            const bool odd = (level & 1) != 0;
            const float texel = 1.0f / float(kProbeSize >> level);
            const float scale = 1.0f;
            const float radius = 3.0f;
            const float sampled = float(level - 1);
            // Uniform writes go to the program in use, so glUseProgram must come before them.
            gGles.glUniform1fv(blur.texel, 1, &texel);
            gGles.glUniform1fv(blur.scale, 1, &scale);
            gGles.glUniform1fv(blur.radius, 1, &radius);
            gGles.glUniform1fv(blur.level, 1, &sampled);
            DrawFaces(odd ? kFace : kWork, odd ? kWork : kFace, level);
        }
        gGles.glUseProgram(copy.program);
        for (int level = 0; level < kLevels; ++level)
        {
            // Copies what the work cube lacks: levels 0 and 1, which the blur never draws, and the
            // even levels 2, 4 and 6. Levels 3, 5 and 7 are already there, so afterwards the work
            // cube holds the whole chain.
            if (level < 2 || (level & 1) == 0)
            {
                const float sampled = float(level);
                gGles.glUniform1fv(copy.level, 1, &sampled);
                DrawFaces(kFace, kWork, level);
            }
        }
        // The remap samples at a level that need not be whole, so the work cube now blends between
        // levels. The copy program is still in use from the loop above.
        SetFilter(kWork, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        // Starts at 1, so level 0 of the face cube keeps its sharp image. Levels 1 to 7 are
        // overwritten, which is possible only because the chain was gathered in the other cube
        // first.
        for (int level = 1; level < kLevels; ++level)
        {
            const float sampled = RemapSampleLevel(kProbeSize, level, kLevels - 1);
            gGles.glUniform1fv(copy.level, 1, &sampled);
            DrawFaces(kWork, kFace, level);
        }
        SetFilter(kFace, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    }

    void ReadBack() const
    {
        uint8_t texel[4] = {};
        // The same texel ProbeBench::ReadBack asks for: face 0, level 0 of the face cube.
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[kFace][0][0]);
        gGles.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        benchmark::DoNotOptimize(texel[0]);
    }

private:
    static constexpr int kLevels = 8;
    static constexpr int kFace = 0;
    static constexpr int kWork = 1;

    // A linked program with its uniform locations. A zero `program` means the link failed.
    struct Program
    {
        GLuint program = 0;
        GLint mvp = -1;
        GLint mainTex = -1;
        GLint level = -1;
        GLint texel = -1;
        GLint scale = -1;
        GLint radius = -1;
    };

    // Compile errors are not looked at on their own: a stage that did not compile makes the link
    // fail, and that status is checked.
    static Program Link(const char* file)
    {
        const std::string text = ReadShaderData(file);
        Program linked;
        const GLuint program = gGles.glCreateProgram();
        for (const auto& [type, stage] :
             {std::pair{GLenum(GL_VERTEX_SHADER), "VERTEX"}, std::pair{GLenum(GL_FRAGMENT_SHADER), "FRAGMENT"}})
        {
            const std::string source = StageSource(text, stage);
            const char* sources[1] = {source.c_str()};
            const GLuint shader = gGles.glCreateShader(type);
            gGles.glShaderSource(shader, 1, sources, nullptr);
            gGles.glCompileShader(shader);
            gGles.glAttachShader(program, shader);
            // The shader is attached, so this only marks it for deletion; GL keeps it until the
            // program goes.
            gGles.glDeleteShader(shader);
        }
        // Attribute locations take effect at the next link, so both must be bound before
        // glLinkProgram.
        gGles.glBindAttribLocation(program, 0, "_glesVertex");
        gGles.glBindAttribLocation(program, 1, "_glesMultiTexCoord0");
        gGles.glLinkProgram(program);
        GLint status = 0;
        gGles.glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status == 0)
        {
            gGles.glDeleteProgram(program);
            return linked;
        }
        linked.program = program;
        // A uniform the program does not have gives -1, and GL silently ignores writes to that
        // location. The blur and copy programs can therefore share this one struct.
        linked.mvp = gGles.glGetUniformLocation(program, "glstate_matrix_mvp");
        linked.mainTex = gGles.glGetUniformLocation(program, "_MainTex");
        linked.level = gGles.glGetUniformLocation(program, "_Level");
        linked.texel = gGles.glGetUniformLocation(program, "_Texel");
        linked.scale = gGles.glGetUniformLocation(program, "_Scale");
        linked.radius = gGles.glGetUniformLocation(program, "_Radius");
        return linked;
    }

    void SetFilter(int texture, GLint minification, GLint magnification)
    {
        // Binds the texture to the active unit as a side effect; DrawFaces binds its own source
        // afterwards.
        gGles.glBindTexture(GL_TEXTURE_CUBE_MAP, textures[texture]);
        gGles.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, minification);
        gGles.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, magnification);
    }

    // The six faces of `target` at `level`, each sampling `source`.
    void DrawFaces(int source, int target, int level)
    {
        gGles.glBindTexture(GL_TEXTURE_CUBE_MAP, textures[source]);
        for (int face = 0; face < 6; ++face)
        {
            gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[target][level][face]);
            // The viewport is not part of a framebuffer, so it must follow the level: 128 >> 2 =
            // 32 texels at level 2, and 1 at level 7.
            gGles.glViewport(0, 0, kProbeSize >> level, kProbeSize >> level);
            gGles.glDrawArrays(GL_TRIANGLES, face * 6, 6);
        }
    }

    Program blur;
    Program copy;
    GLuint textures[2] = {};
    GLuint framebuffers[2][kLevels][6] = {};
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};

// Runs last: it changes GL state behind the device's back.
void BM_ConvolveDirectGL(benchmark::State& state)
{
    ProbeBench& bench = Bench();
    if (bench.job == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Built after Bench, whose context the GL calls need, and before the loop, so linking and
    // allocation are not timed.
    DirectConvolution direct;
    if (!direct.Create())
    {
        state.SkipWithError("the cube shaders did not link");
        return;
    }
    for (auto _ : state)
    {
        direct.Convolve();
        direct.ReadBack();
    }
}
} // namespace

// Benchmarks run in the order they are registered by default, and that is what puts the direct GL
// run last.
BENCHMARK(BM_CaptureSixFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvolveAndFinish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvolveDirectGL)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
