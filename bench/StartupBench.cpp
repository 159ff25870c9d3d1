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
// frame into Mesa's context creation (`gl_context_ms`), the first two frames' runs (`first_draws_ms`:
// `showing_frame_ms`, the uncounted frame that shows the game, where Mesa generates the draw code
// and clears the new surfaces, and `first_frame_ms`, the first counted one) and the rest, our own
// start-up (`own_ms`). `own_ms` is `before_main_ms` (loading and static set-up), `runtime_ms` (the
// run-time initialisation), `engine_ms` (engine start without graphics), `views_ms` (window, view
// and display surfaces), `graphics_ms` (the engine's graphics start, the device's included),
// `surfaces_ms` (rendering set up and the main display's surface made), `scene_ms`, `wait_ms` (from
// the last step to the first counted frame) and `between_ms` (the rest, between the steps).
// `engine_peak_MiB` is the peak just before the context is made. A baseline player without the line
// shows none of these.
//
// --baseline-player=PATH adds the same case for another build of the player (say, one from before a
// change), so that the two are measured side by side in one run.
//
// On a shared machine, --benchmark_enable_random_interleaving=true runs the cases' repetitions
// interleaved, so that a change of load hits all of them alike.
#include "Platform/GLContext/HeadlessGLContext.h"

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
                                "under 1.5x that (60 ms, 48 MiB) beyond BM_HeadlessGLContextOnly, Mesa's own cost");
    Register("BM_PlayerFirstFrame", &BM_PlayerFirstFrame);
    if (!g_BaselinePlayer.empty())
    {
        Register("BM_BaselinePlayerFirstFrame", &BM_BaselinePlayerFirstFrame);
    }
    Register("BM_HeadlessGLContextOnly", &BM_HeadlessGLContextOnly);
    Register("BM_EmptyProcess", &BM_EmptyProcess);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_Bundle, error);
    return 0;
}
