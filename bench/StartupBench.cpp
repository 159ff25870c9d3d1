// Start-up to the first frame: `vorla-player --frames 1` on the data folder the data builder writes
// (the one `make play` runs), 20 runs, medians. The time is from starting the process to the
// player's frame summary, which it prints right after its last frame; `exit_ms` is the whole run,
// shutdown included; peak resident memory and CPU time are the whole run's. Beside it, in the same run:
// - a process of this program that only creates the headless GL context (Mesa's own cost, which
//   the player pays before its graphics start), and
// - a process of this program that does nothing (the cost of starting a process with these
//   libraries).
// Each run is a fresh process, started with posix_spawn and reaped with wait4 for its resource use.
//
// The player runs with "VORLA_STARTUP_TIMES" set, and its start-up line splits the time to the first
// frame into Mesa's context creation and first make-current (`gl_context_ms`), the first two frames'
// runs (`first_draws_ms`: `showing_frame_ms`, the uncounted frame that shows the game, where Mesa
// generates the draw code and clears the new surfaces, and `first_frame_ms`, the first counted one)
// and the rest, our own start-up (`own_ms`). `own_ms` is `before_main_ms` (loading and static
// set-up), `runtime_ms` (the run-time initialisation), `engine_ms` (engine start without graphics), `views_ms` (window,
// view and display surfaces), `graphics_ms` (the engine's graphics start, the device's included), `surfaces_ms`
// (rendering set up and the main display's surface made), `scene_ms`, `wait_ms` (from the last step to the first
// counted frame) and `between_ms` (the rest, between the steps). `engine_peak_MiB` is the peak just before the context
// is made. A baseline player without the line shows none of these.
//
// `BM_MesaFirstFrameOnly` is a fresh process of this program that does, with plain GL calls, only the
// driver's own work that the player's start-up and first two frames ask of it: the same offscreen
// context (640x480, no depth or stencil) made current on the player's heap (ReserveHugePageHeap), the player's display
// surfaces (an RGBA8 renderbuffer of the screen size behind framebuffer 1, a multisample RGBA8 colour and depth-stencil
// renderbuffer pair at the sample count of the settings, 2, behind framebuffer 2), a 64x64 RGBA8
// texture and the sprite shader's program, then the uncounted showing frame (a scissored clear of
// colour, depth and stencil, one blended textured quad from a dynamic buffer, glFinish, depth and
// stencil invalidated) and the first counted frame (the same, then the multisample resolve by
// glBlitFramebuffer and the invalidations of the present). A headless present copies nothing. Its
// counters use the player's names (`gl_context_ms`, `surfaces_ms`, `showing_frame_ms`,
// `first_frame_ms`, `first_draws_ms`) plus `setup_ms` (texture and program) and `mesa_ms` (the sum):
// what of the player's figures is the driver's first-use work, which no engine change removes. The
// player's own share of its first frame, time and peak memory, is therefore its figure beyond this
// case's: beyond the bare context alone it would also hold the driver's compiling of the draw code
// and its clearing of the display surfaces, which the bare context never asks for.
//
// --baseline-player=PATH adds the same case for another build of the player (say, one from before a
// change), so that the two are measured side by side in one run.
//
// On a shared machine, --benchmark_enable_random_interleaving=true runs the cases' repetitions
// interleaved, so that a change of load hits all of them alike.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/Core/Allocator/HugePageHeap.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

extern char** environ;

namespace
{
constexpr int kRuns = 20;
std::string g_Self;
std::string g_Bundle;
std::string g_BaselinePlayer;

struct ChildRun
{
    double seconds = 0.0;
    double untilMarkSeconds = 0.0; // until the output first holds the mark, when one is given
    double peakMiB = 0.0;
    double userMs = 0.0;
    double systemMs = 0.0;
    bool ok = false;
    std::string output;  // the standard output up to the mark, at most 64 KiB of it
    int64_t startNs = 0; // the monotonic clock when the process was started
};

// Runs the command with its error output sent to /dev/null; its standard output is read and
// dropped, noting when `mark` first appears in it.
ChildRun RunChild(const std::vector<std::string>& command, const char* mark = nullptr,
                  const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        environment.push_back(*variable);
    }
    for (const std::string& variable : extraEnvironment)
    {
        environment.push_back(const_cast<char*>(variable.c_str()));
    }
    environment.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& part : command)
    {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    ChildRun run;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
    {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    run.startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0)
    {
        close(output[0]);
        return run;
    }
    // The mark may straddle two reads: keep the tail of the text read so far.
    std::string seen;
    bool marked = mark == nullptr;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(output[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        if (!marked)
        {
            if (run.output.size() < 65536)
            {
                run.output.append(buffer, size_t(got));
            }
            seen.append(buffer, size_t(got));
            if (seen.find(mark) != std::string::npos)
            {
                marked = true;
                run.untilMarkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            else if (seen.size() > 256)
            {
                seen.erase(0, seen.size() - 256);
            }
        }
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
    {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.userMs = double(usage.ru_utime.tv_sec) * 1e3 + double(usage.ru_utime.tv_usec) / 1e3;
    run.systemMs = double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && marked;
    if (mark == nullptr)
    {
        run.untilMarkSeconds = run.seconds;
    }
    return run;
}

// The player's start-up line, when it printed one.
struct PlayerStartupTimes
{
    long long mainAtNs = 0;
    double runtimeMs = 0.0;
    double engineMs = 0.0;
    double glContextMs = 0.0;
    double peakBeforeGLContextMiB = 0.0;
    double viewsMs = 0.0;
    double graphicsMs = 0.0;
    double surfacesMs = 0.0;
    double firstSceneMs = 0.0;
    double showingFrameMs = 0.0;
    double waitMs = 0.0;
    double firstFrameMs = 0.0;
};

bool ParseStartupTimes(const std::string& output, PlayerStartupTimes& times)
{
    const size_t line = output.find("vorla-player: start-up times:");
    if (line == std::string::npos)
    {
        return false;
    }
    return std::sscanf(output.c_str() + line,
                       "vorla-player: start-up times: main at %lld ns, runtime %lf ms, engine %lf ms, gl context %lf "
                       "ms, peak before it %lf MiB, views %lf ms, graphics %lf ms, surfaces %lf ms, first scene %lf "
                       "ms, showing frame %lf ms, "
                       "wait %lf ms, first frame %lf ms",
                       &times.mainAtNs, &times.runtimeMs, &times.engineMs, &times.glContextMs,
                       &times.peakBeforeGLContextMiB, &times.viewsMs, &times.graphicsMs, &times.surfacesMs,
                       &times.firstSceneMs, &times.showingFrameMs, &times.waitMs, &times.firstFrameMs) == 12;
}

void AddStartupCounters(benchmark::State& state, const ChildRun& run)
{
    PlayerStartupTimes times;
    if (!ParseStartupTimes(run.output, times))
    {
        return;
    }
    const double totalMs = run.untilMarkSeconds * 1e3;
    state.counters["gl_context_ms"] = times.glContextMs;
    // The frame that shows the game is the first to draw: Mesa generates its code there.
    const double drawMs = times.showingFrameMs + times.firstFrameMs;
    state.counters["showing_frame_ms"] = times.showingFrameMs;
    state.counters["first_frame_ms"] = times.firstFrameMs;
    state.counters["first_draws_ms"] = drawMs;
    state.counters["own_ms"] = totalMs - times.glContextMs - drawMs;
    state.counters["before_main_ms"] = double(times.mainAtNs - run.startNs) / 1e6;
    state.counters["runtime_ms"] = times.runtimeMs;
    state.counters["engine_ms"] = times.engineMs;
    state.counters["views_ms"] = times.viewsMs;
    state.counters["graphics_ms"] = times.graphicsMs;
    state.counters["surfaces_ms"] = times.surfacesMs;
    state.counters["scene_ms"] = times.firstSceneMs;
    state.counters["wait_ms"] = times.waitMs;
    state.counters["between_ms"] = totalMs - times.glContextMs - drawMs - double(times.mainAtNs - run.startNs) / 1e6 -
                                   times.runtimeMs - times.engineMs - times.viewsMs - times.graphicsMs -
                                   times.surfacesMs - times.firstSceneMs - times.waitMs;
    state.counters["engine_peak_MiB"] = times.peakBeforeGLContextMiB;
}

// The driver-only run's line.
struct MesaParts
{
    double contextMs = 0.0;
    double surfacesMs = 0.0;
    double setupMs = 0.0;
    double showingFrameMs = 0.0;
    double firstFrameMs = 0.0;
};

bool ParseMesaParts(const std::string& output, MesaParts& parts)
{
    const size_t line = output.find("mesa first frame:");
    return line != std::string::npos &&
           std::sscanf(output.c_str() + line,
                       "mesa first frame: context %lf ms, surfaces %lf ms, setup %lf ms, showing frame %lf ms, first "
                       "frame %lf ms",
                       &parts.contextMs, &parts.surfacesMs, &parts.setupMs, &parts.showingFrameMs,
                       &parts.firstFrameMs) == 5;
}

void TimeChild(benchmark::State& state, const std::vector<std::string>& command, const char* mark = nullptr)
{
    for (auto _ : state)
    {
        const ChildRun run = RunChild(command, mark, {"VORLA_STARTUP_TIMES=1"});
        if (!run.ok)
        {
            state.SkipWithError(("failed: " + command[0]).c_str());
            return;
        }
        state.SetIterationTime(run.untilMarkSeconds);
        state.counters["exit_ms"] = run.seconds * 1e3;
        state.counters["peak_MiB"] = run.peakMiB;
        state.counters["user_ms"] = run.userMs;
        state.counters["sys_ms"] = run.systemMs;
        AddStartupCounters(state, run);
    }
}

void BM_PlayerFirstFrame(benchmark::State& state)
{
    TimeChild(state, {VORLA_PLAYER_PATH, "--frames", "1", g_Bundle}, "vorla-player: 1 frames");
}

void BM_BaselinePlayerFirstFrame(benchmark::State& state)
{
    TimeChild(state, {g_BaselinePlayer, "--frames", "1", g_Bundle}, "vorla-player: 1 frames");
}

void BM_HeadlessGLContextOnly(benchmark::State& state)
{
    TimeChild(state, {g_Self, "--create-gl-context"});
}

void BM_EmptyProcess(benchmark::State& state)
{
    TimeChild(state, {g_Self, "--exit"});
}

void Register(const char* name, void (*function)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, function)
        ->Iterations(1)
        ->Repetitions(kRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true);
}

// The GL entry points the driver-only run calls, looked up through the context.
struct MesaFrameCalls
{
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENTEXTURESPROC genTextures = nullptr;
    PFNGLBINDTEXTUREPROC bindTexture = nullptr;
    PFNGLTEXSTORAGE2DPROC texStorage2D = nullptr;
    PFNGLTEXSUBIMAGE2DPROC texSubImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC texParameteri = nullptr;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv = nullptr;
    PFNGLUNIFORM4FPROC uniform4f = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
    PFNGLVIEWPORTPROC viewport = nullptr;
    PFNGLSCISSORPROC scissor = nullptr;
    PFNGLENABLEPROC enable = nullptr;
    PFNGLDISABLEPROC disable = nullptr;
    PFNGLDEPTHMASKPROC depthMask = nullptr;
    PFNGLDEPTHFUNCPROC depthFunc = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate = nullptr;
    PFNGLCLEARCOLORPROC clearColor = nullptr;
    PFNGLCLEARPROC clear = nullptr;
    PFNGLDRAWELEMENTSPROC drawElements = nullptr;
    PFNGLFINISHPROC finish = nullptr;
    PFNGLINVALIDATEFRAMEBUFFERPROC invalidateFramebuffer = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    bool Load(HeadlessGLContext& context)
    {
        bool complete = true;
        const auto load = [&](auto& entry, const char* name)
        {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(context.GetExtensionProcAddress(name));
            complete = complete && entry != nullptr;
        };
        load(genRenderbuffers, "glGenRenderbuffers");
        load(bindRenderbuffer, "glBindRenderbuffer");
        load(renderbufferStorage, "glRenderbufferStorage");
        load(renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
        load(genFramebuffers, "glGenFramebuffers");
        load(bindFramebuffer, "glBindFramebuffer");
        load(framebufferRenderbuffer, "glFramebufferRenderbuffer");
        load(checkFramebufferStatus, "glCheckFramebufferStatus");
        load(genTextures, "glGenTextures");
        load(bindTexture, "glBindTexture");
        load(texStorage2D, "glTexStorage2D");
        load(texSubImage2D, "glTexSubImage2D");
        load(texParameteri, "glTexParameteri");
        load(createShader, "glCreateShader");
        load(shaderSource, "glShaderSource");
        load(compileShader, "glCompileShader");
        load(createProgram, "glCreateProgram");
        load(attachShader, "glAttachShader");
        load(bindAttribLocation, "glBindAttribLocation");
        load(linkProgram, "glLinkProgram");
        load(getProgramiv, "glGetProgramiv");
        load(useProgram, "glUseProgram");
        load(getUniformLocation, "glGetUniformLocation");
        load(uniformMatrix4fv, "glUniformMatrix4fv");
        load(uniform4f, "glUniform4f");
        load(uniform1i, "glUniform1i");
        load(genBuffers, "glGenBuffers");
        load(bindBuffer, "glBindBuffer");
        load(bufferData, "glBufferData");
        load(genVertexArrays, "glGenVertexArrays");
        load(bindVertexArray, "glBindVertexArray");
        load(vertexAttribPointer, "glVertexAttribPointer");
        load(enableVertexAttribArray, "glEnableVertexAttribArray");
        load(viewport, "glViewport");
        load(scissor, "glScissor");
        load(enable, "glEnable");
        load(disable, "glDisable");
        load(depthMask, "glDepthMask");
        load(depthFunc, "glDepthFunc");
        load(blendFuncSeparate, "glBlendFuncSeparate");
        load(clearColor, "glClearColor");
        load(clear, "glClear");
        load(drawElements, "glDrawElements");
        load(finish, "glFinish");
        load(invalidateFramebuffer, "glInvalidateFramebuffer");
        load(blitFramebuffer, "glBlitFramebuffer");
        return complete;
    }
};

// The engine's sprite shader, as the player's data folder carries it.
const char* const kSpriteVertexSource = "#version 300 es\n"
                                        "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\n"
                                        "in mediump vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
                                        "uniform lowp vec4 _Color;\nout lowp vec4 xlv_COLOR;\n"
                                        "out mediump vec2 xlv_TEXCOORD0;\nvoid main() {\n"
                                        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                        "    xlv_COLOR = _glesColor * _Color;\n"
                                        "    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n}\n";
const char* const kSpriteFragmentSource =
    "#version 300 es\nuniform sampler2D _MainTex;\nin lowp vec4 xlv_COLOR;\nin mediump vec2 xlv_TEXCOORD0;\n"
    "out lowp vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n";

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One frame of the player as the driver sees it: the camera's scissored clear, the sprite's quad
// (its four vertices and six indices written into the dynamic buffers first), glFinish at the end of
// the frame and the depth and stencil invalidated.
void DrawMesaFrame(const MesaFrameCalls& gl, GLuint drawFramebuffer, int width, int height)
{
    struct SpriteVertex
    {
        float position[3];
        uint8_t color[4];
        float uv[2];
    };

    static_assert(sizeof(SpriteVertex) == 24);
    const SpriteVertex quad[4] = {{{-0.5f, -0.5f, 0}, {255, 255, 255, 255}, {0, 0}},
                                  {{-0.5f, 0.5f, 0}, {255, 255, 255, 255}, {0, 1}},
                                  {{0.5f, 0.5f, 0}, {255, 255, 255, 255}, {1, 1}},
                                  {{0.5f, -0.5f, 0}, {255, 255, 255, 255}, {1, 0}}};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    gl.bindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    gl.viewport(0, 0, width, height);
    gl.enable(GL_SCISSOR_TEST);
    gl.scissor(0, 0, width, height);
    gl.depthMask(GL_TRUE);
    gl.clearColor(0.19f, 0.3f, 0.47f, 0.0f);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.disable(GL_SCISSOR_TEST);
    gl.enable(GL_BLEND);
    gl.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.enable(GL_DEPTH_TEST);
    gl.depthFunc(GL_LEQUAL);
    gl.depthMask(GL_FALSE);
    gl.disable(GL_CULL_FACE);
    gl.disable(GL_STENCIL_TEST);
    gl.bufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_DYNAMIC_DRAW);
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_DYNAMIC_DRAW);
    gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    gl.finish();
    const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    gl.invalidateFramebuffer(GL_FRAMEBUFFER, 2, depthAndStencil);
}

// The child of BM_MesaFirstFrameOnly: prints one line with the milliseconds of each part.
int RunMesaFirstFrame()
{
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    constexpr int kSettingsSamples = 2;
    // The player's heap, which the driver's buffers come from.
    ReserveHugePageHeap();
    const auto contextStart = std::chrono::steady_clock::now();
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(kWidth, kHeight, false);
    if (context == nullptr || !context->MakeCurrent())
    {
        return 1;
    }
    const double contextMs = MillisecondsSince(contextStart);
    MesaFrameCalls gl;
    if (!gl.Load(*context))
    {
        std::fprintf(stderr, "StartupBench: a GL entry point is missing\n");
        return 1;
    }

    const auto surfacesStart = std::chrono::steady_clock::now();
    GLuint renderbuffers[3] = {};
    gl.genRenderbuffers(1, &renderbuffers[0]);
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    GLuint framebuffers[2] = {};
    gl.genFramebuffers(1, &framebuffers[0]);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    gl.genRenderbuffers(1, &renderbuffers[1]);
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    gl.genFramebuffers(1, &framebuffers[1]);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, kSettingsSamples, GL_RGBA8, kWidth, kHeight);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[1]);
    gl.genRenderbuffers(1, &renderbuffers[2]);
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[2]);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, kSettingsSamples, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[2]);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[2]);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    const double surfacesMs = MillisecondsSince(surfacesStart);

    const auto setupStart = std::chrono::steady_clock::now();
    std::vector<uint8_t> texels(64 * 64 * 4, 200);
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 64, 64);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const GLuint program = gl.createProgram();
    const char* const sources[2] = {kSpriteVertexSource, kSpriteFragmentSource};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i)
    {
        const GLuint shader = gl.createShader(kinds[i]);
        gl.shaderSource(shader, 1, &sources[i], nullptr);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
    }
    gl.bindAttribLocation(program, 0, "_glesVertex");
    gl.bindAttribLocation(program, 1, "_glesColor");
    gl.bindAttribLocation(program, 3, "_glesMultiTexCoord0");
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        std::fprintf(stderr, "StartupBench: the sprite program did not link\n");
        return 1;
    }
    gl.useProgram(program);
    const float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gl.uniformMatrix4fv(gl.getUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, mvp);
    gl.uniform4f(gl.getUniformLocation(program, "_Color"), 1, 1, 1, 1);
    gl.uniform1i(gl.getUniformLocation(program, "_MainTex"), 0);
    GLuint vertexArray = 0;
    gl.genVertexArrays(1, &vertexArray);
    gl.bindVertexArray(vertexArray);
    GLuint buffers[2] = {};
    gl.genBuffers(2, buffers);
    gl.bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
    gl.vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
    gl.vertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.enableVertexAttribArray(3);
    const double setupMs = MillisecondsSince(setupStart);

    const auto showingStart = std::chrono::steady_clock::now();
    DrawMesaFrame(gl, framebuffers[1], kWidth, kHeight);
    const double showingMs = MillisecondsSince(showingStart);

    const auto firstStart = std::chrono::steady_clock::now();
    DrawMesaFrame(gl, framebuffers[1], kWidth, kHeight);
    // The present: the multisample resolve into the screen's framebuffer, then the invalidations.
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
    const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    gl.invalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, depthAndStencil);
    gl.blitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
    gl.invalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, all);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
    gl.invalidateFramebuffer(GL_FRAMEBUFFER, 2, all + 1);
    const double firstMs = MillisecondsSince(firstStart);

    std::printf("mesa first frame: context %.3f ms, surfaces %.3f ms, setup %.3f ms, showing frame %.3f ms, "
                "first frame %.3f ms\n",
                contextMs, surfacesMs, setupMs, showingMs, firstMs);
    std::fflush(stdout);
    return 0;
}

void BM_MesaFirstFrameOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        const ChildRun run = RunChild({g_Self, "--mesa-first-frame"}, " ms\n");
        MesaParts parts;
        if (!run.ok || !ParseMesaParts(run.output, parts))
        {
            state.SkipWithError("failed: the driver-only first frame");
            return;
        }
        state.SetIterationTime(run.untilMarkSeconds);
        state.counters["exit_ms"] = run.seconds * 1e3;
        state.counters["peak_MiB"] = run.peakMiB;
        state.counters["user_ms"] = run.userMs;
        state.counters["sys_ms"] = run.systemMs;
        state.counters["gl_context_ms"] = parts.contextMs;
        state.counters["surfaces_ms"] = parts.surfacesMs;
        state.counters["setup_ms"] = parts.setupMs;
        state.counters["showing_frame_ms"] = parts.showingFrameMs;
        state.counters["first_frame_ms"] = parts.firstFrameMs;
        state.counters["first_draws_ms"] = parts.showingFrameMs + parts.firstFrameMs;
        state.counters["mesa_ms"] =
            parts.contextMs + parts.surfacesMs + parts.setupMs + parts.showingFrameMs + parts.firstFrameMs;
    }
}

bool BuildDataFolder(const std::filesystem::path& bundle)
{
    const ChildRun run = RunChild({VORLA_DATA_BUILDER_PATH, "--quiet", (bundle / "Data").string()});
    return run.ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--exit") == 0)
    {
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--create-gl-context") == 0)
    {
        return HeadlessGLContext::Create(640, 480) != nullptr ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--mesa-first-frame") == 0)
    {
        return RunMesaFirstFrame();
    }

    constexpr std::string_view kBaselineOption = "--baseline-player=";
    for (int i = 1; i < argc; ++i)
    {
        if (std::string_view(argv[i]).starts_with(kBaselineOption))
        {
            g_BaselinePlayer = std::string(argv[i] + kBaselineOption.size());
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }

    std::error_code error;
    g_Self = std::filesystem::canonical("/proc/self/exe", error).string();
    char folder[] = "/tmp/vorla-startup-XXXXXX";
    if (error || mkdtemp(folder) == nullptr)
    {
        std::fprintf(stderr, "StartupBench: no temporary folder\n");
        return 1;
    }
    g_Bundle = folder;
    if (!BuildDataFolder(g_Bundle))
    {
        std::fprintf(stderr, "StartupBench: the data builder failed\n");
        std::filesystem::remove_all(g_Bundle, error);
        return 1;
    }
    benchmark::AddCustomContext("anchor: player before", "190 ms wall, 14.7 MiB peak (no GL context yet)");
    benchmark::AddCustomContext("anchor: small engine", "43 ms to its first frame headless, 16 MiB peak");
    benchmark::AddCustomContext("aim", "first frame under 40 ms and 32 MiB, GL context apart");
    benchmark::AddCustomContext("aim with the real device",
                                "under 1.5x that (60 ms, 48 MiB) beyond BM_MesaFirstFrameOnly, the driver's own "
                                "work of the same first frames; under 32 MiB before the context (engine_peak_MiB)");
    Register("BM_PlayerFirstFrame", &BM_PlayerFirstFrame);
    if (!g_BaselinePlayer.empty())
    {
        Register("BM_BaselinePlayerFirstFrame", &BM_BaselinePlayerFirstFrame);
    }
    Register("BM_HeadlessGLContextOnly", &BM_HeadlessGLContextOnly);
    Register("BM_MesaFirstFrameOnly", &BM_MesaFirstFrameOnly);
    Register("BM_EmptyProcess", &BM_EmptyProcess);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_Bundle, error);
    return 0;
}
