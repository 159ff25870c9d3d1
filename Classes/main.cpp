// The process entry: prepares the shell, hands the command line to the engine and runs our
// application kit's loop with the application delegate on a bundle folder (its data in "Data"). The
// kit is windowed over SDL2 when a display is named and `--headless` is not given, else headless
// with virtual display-link ticks. The player runs until script code quits, the window is closed or
// the frame count is reached (headless: 600 frames unless `--frames` says otherwise, or up to the last
// command of an input script that runs longer).
//
// With the second-finger key held (`--second-finger-key NAME`, an engine key name, "left shift" by
// default, "" for none), a left press puts down a touch that stays until the key is released.
//
// A scripted session (`--input-script FILE`) plays the file's pointer, key, text, capture, summary
// and quit lines at their frames; frame 0 is the frame that shows the game, the one
// `--capture-first-frame` writes (or, while that frame is about one colour, the first frame after it
// that shows something: the game's logos fade in from black); a summary line prints the game's
// closing line (below) as it stands before its frame. A game data folder ends its run with a `game:`
// line after the frame summary;
// `--start-level N` loads campaign level N once the game's storage is ready, `--until-result` ends the
// run after the frame in which that level is won or failed, `--seed S` seeds the engine's random
// numbers (1 by default). Each `--then-level N FILE` (with `--start-level` and `--until-result`)
// plays one more campaign level in the same run once the one before is won: its `game:` line is
// printed, level N is started through the same level switch and FILE, a script written for a
// `--start-level` run, plays with its frames moved by as many frames as this start came after the
// first level's, so the level is in play at the script's frames; a failed level ends the run.
//
// With `--scene` a game data folder plays the scene-object generation's game scene instead of the
// sprite-batch bootstrap scene, over the same content, fonts and levels: `--start-level N` starts
// campaign level N as its level chooser does (without it the main menu's canvas shows), and the run
// ends with a `scene:` line in place of the `game:` line. The game starts from its launch scene, whose
// first frame (the launcher's load of the front-end scene) runs before frame 0 and takes no stepped
// time, so frame 0 is the front end's first frame. `--scene-effects NAME[,NAME...]` puts the
// named image effects on the scene's play camera, in that order, their shaders assigned.
//
// A windowed run opens web addresses with `--url-opener PROGRAM` ("xdg-open" by default), which gets
// the address as its one argument; headless runs only log them. The engine's own switches
// (`-batchmode`, `-automated`, `-runUnitTests`, in any case) are read by the engine: with either of
// the first two the session is not interactive and the device renders without a render thread.
//
// The switches and their usage text are the table in PlayerCommandLine.cpp.
// The system keyboard's frame spans the window's width at its bottom, 216 points high by default.
#include "Classes/PlayerCommandLine.h"
#include "Classes/PlayerNetworkSession.h"
#include "Classes/ShellState.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/Vorla/AdvertisingScriptCalls.h"
#include "Classes/Vorla/ApplicationServices.h"
#include "Classes/Vorla/CameraCaptureLayer.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/FullScreenMovie.h"
#include "Classes/Vorla/GameControllers.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/InputScript.h"
#include "Classes/Vorla/KitDisplayPlatform.h"
#include "Classes/Vorla/LocationSource.h"
#include "Classes/Vorla/MotionSensors.h"
#include "Classes/Vorla/ShellInitialization.h"
#include "Classes/VorlaAppController.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Classes/VorlaAppControllerViewHandling.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Front/GameScene.h"
#include "Game/Scene/Front/ScriptedSession.h"
#include "Game/Scene/Loading/SceneTags.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/ScreenMode.h"
#include "Game/SpriteBatch/Shell/ScriptedSession.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitControls.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Application/AppKitText.h"
#include "Platform/Application/AppKitWindowed.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/GLContext/GLContextKit.h"
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Platform/GameService/GameServiceClient.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/ThreadPool.h"
#include "Platform/Media/MediaPlayback.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Platform/Physics/VorlaPhysKit.h"
#include "Platform/Procedural/ProceduralKit.h"
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/CaptureCameraPasses.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Allocator/HugePageHeap.h"
#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesShellSurfaces.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"
#include "Runtime/Platform/LocationService.h"
#include "Runtime/Platform/PlatformScreenServices.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Platform/ShellPlatformInterface.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/ShellRenderingInterface.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/MachTimebase.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
int g_FramesRun = 0;
long g_FrameLimit = -1; // -1: no limit
// How many frames `--capture-first-frame` waits for a frame that shows something: the game's first
// logo fades in within this.
constexpr int kFirstFrameWait = 600;
int g_TargetWidth = 640;
int g_TargetHeight = 480;
// The GL context the OpenGL ES device renders into: the window's, or an offscreen one.
std::unique_ptr<HeadlessGLContext> g_GLContext;
// The game service the setting "VorlaPlatform.GameServiceAddress" names, as read at start-up; none
// keeps it unavailable. The client is made by the first social call, so a run without one starts no
// service thread.
std::optional<EngineString> g_GameServiceAddress;
std::unique_ptr<GameServiceBackend> g_GameService;

GameServiceBackend* LoadGameService()
{
    g_GameService = GameService::MakeGameServiceBackend(g_GameServiceAddress ? &*g_GameServiceAddress : nullptr);
    return g_GameService.get();
}

// Headless, game time follows the frames rather than the machine: 1/60 s per frame.
SteppedClock g_SteppedClock;
bool g_UseSteppedClock = false;
// The window, when there is one: the engine's cursor state is applied to it after each frame.
VorlaKit::WindowedBackend* g_Window = nullptr;
std::filesystem::path g_DataFolder;
GLESPlatform* g_WindowGLES = nullptr;
// The data folder holds the game: its runs end with the game's summary line.
bool g_GameFolder = false;
// `--scene`: the game folder plays the scene-object generation's game scene.
bool g_SceneGeneration = false;
// `--scene-effects`: the image effects the scene's play camera gets, in order.
std::vector<std::string> g_SceneEffects;
bool g_SummaryPrinted = false;
// The scripted session: its commands in frame order and the next one to play.
InputScript g_InputScript;
size_t g_NextScriptCommand = 0;
bool g_ScriptQuit = false;
// A script's summary line waits for the end of its frame, so it tells the state that frame left, as
// the run's last line does.
bool g_SummaryDue = false;
// `--input-script` was given: what follows the clock is held still, so two runs draw alike.
bool g_ScriptedSession = false;
// The campaign level to start once the game can load it; 0 once started or when none was asked for.
int32_t g_StartLevel = 0;
// `--until-result`: the run ends after the frame in which the level in play is won or failed.
bool g_UntilResult = false;
// `--quality N`: the quality level the data's list starts on, read in place of the stored choice.
int32_t g_QualityLevel = 0;

// `--gi-debug TYPE`: the GI debug view's texture type, applied to its record at the first frame
// with the automatic cycle on; -1 for none.
int32_t g_GIDebugType = -1;

void ApplyGIDebugFlag()
{
    if (g_GIDebugType < 0 || !GIDebugVisualisation::Exists())
    {
        return;
    }
    GIDebugVisualisationSettings& settings = GIDebugVisualisation::Get();
    settings.textureType = g_GIDebugType;
    settings.autoCycle = true;
    g_GIDebugType = -1;
}

int32_t ReadQualityFlag(std::string_view, int32_t)
{
    return g_QualityLevel;
}

// The levels `--then-level` plays after the first, in order, with their scripts; the next to start.
struct ThenLevel
{
    int32_t level = 0;
    InputScript script;
};

std::vector<ThenLevel> g_ThenLevels;
size_t g_NextThenLevel = 0;
// The level whose result the run waits for, and the frame in which the first level's start was
// taken (the frame a chained level's script is moved from).
int32_t g_AwaitedLevel = 0;
int64_t g_FirstStartFrame = -1;
// The awaited level has been seen in play: until then the summary line may still tell of the level
// before, the same level's number included.
bool g_AwaitedInPlay = false;
// Set once the run is to end after the current frame, with the status the process exits with.
bool g_Stopped = false;
int g_ExitStatus = 0;
// The network game the command line asks for.
PlayerNetworkSession g_NetworkSession;

// Ends the run after the current frame: the kit's loop stops and the engine shuts down as at a frame
// limit. Exiting from inside a frame instead would destroy the shell's objects under that frame.
void StopRun(int status)
{
    g_Stopped = true;
    g_ExitStatus = status;
    std::fflush(stdout);
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    if (application == nullptr)
    {
        std::exit(status);
    }
    application->Stop();
}

// The managed modules this player carries (the script-side engine API is linked in).
const char* const g_RegisteredScriptModules[] = {"VorlaEngine.dll", "VorlaGame.dll", "VorlaSamples.dll", nullptr};

bool CaptureScreenRect(float& x, float& y, float& width, float& height)
{
    x = 0;
    y = 0;
    width = float(g_TargetWidth);
    height = float(g_TargetHeight);
    return true;
}

// One pass of a super-sampled capture: the on-screen cameras with the pass's sub-pixel offset, then
// the immediate-mode GUI and the overlay canvases, as a frame draws them.
void RenderCapturePass(int32_t column, int32_t row, int32_t factor)
{
    ApplyCaptureCameraPass(column, row, factor, &ScreenCapturePassOffset);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RenderCameras();
    }
    if (GetPlayerLoopServices().guiRepaint != nullptr)
    {
        GetPlayerLoopServices().guiRepaint();
    }
    CallPlayerLoopHook(GetPlayerLoopHooks().canvasOverlay);
}

// With "VORLA_STARTUP_TIMES" set in the environment, the player prints where its start-up went once
// its first frame has run, so that a start-up benchmark can tell Mesa's work from the engine's. The
// line gives the monotonic clock at `main` (to compare with the time the process was started) and
// the milliseconds of each start-up step; the context is Mesa's offscreen context, made and made
// current (0 in a window).
struct StartupTimes
{
    bool wanted = false;
    int64_t mainAtNs = 0;
    double runtimeMs = 0.0; // the engine's first start-up step, before the arguments are read
    double engineMs = 0.0;
    double glContextMs = 0.0;
    double peakBeforeGLContextMiB = 0.0;
    double viewsMs = 0.0;    // window, view, display manager and UI
    double graphicsMs = 0.0; // the engine's graphics start, the device's included
    double surfacesMs = 0.0; // rendering set up and the main display's surface made
    double firstSceneMs = 0.0;
    double showingFrameMs = 0.0; // the uncounted frame that shows the game, before the first counted one
    double waitMs = 0.0;         // from the end of the last step before the first frame to its start
    double firstFrameMs = 0.0;
    int64_t lastStepEndNs = 0;
};

StartupTimes g_StartupTimes;

int64_t MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the step, adding its milliseconds to `ms` when the start-up times are wanted.
template <class Step>
void TimeStartupStep(double& ms, Step&& step)
{
    if (!g_StartupTimes.wanted)
    {
        step();
        return;
    }
    const int64_t start = MonotonicNanoseconds();
    step();
    g_StartupTimes.lastStepEndNs = MonotonicNanoseconds();
    ms += double(g_StartupTimes.lastStepEndNs - start) / 1e6;
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void PrintStartupTimes()
{
    const StartupTimes& t = g_StartupTimes;
    std::printf("vorla-player: start-up times: main at %lld ns, runtime %.3f ms, engine %.3f ms, gl context %.3f ms, "
                "peak before it %.1f MiB, views %.3f ms, graphics %.3f ms, surfaces %.3f ms, first scene %.3f ms, "
                "showing frame %.3f ms, wait %.3f ms, first frame %.3f ms\n",
                static_cast<long long>(t.mainAtNs), t.runtimeMs, t.engineMs, t.glContextMs, t.peakBeforeGLContextMiB,
                t.viewsMs, t.graphicsMs, t.surfacesMs, t.firstSceneMs, t.showingFrameMs, t.waitMs, t.firstFrameMs);
}

// The game's summary line of the generation the run plays.
std::string GameSummaryLine(int64_t frames)
{
    return g_SceneGeneration ? Game::Scene::ScriptedSession::SummaryLine(frames)
                             : Game::ScriptedSession::SummaryLine(frames);
}

// What the check after each frame reads: the level in play and its result as the summary line gives
// them (the scene generation's without its canvas, whose search walks every loaded object).
std::string GameLevelLine(int64_t frames)
{
    return g_SceneGeneration ? "scene: " + Game::Scene::ScriptedSession::LevelLine(frames)
                             : Game::ScriptedSession::SummaryLine(frames);
}

// The phone-OS level whose behaviour the shell follows on this platform.
constexpr int kSystemMajorVersion = 8;
uint64_t g_StartTicks = 0;

void PrintSummary(const char* ending)
{
    const double seconds = double(MachTicksToNanoseconds(MachAbsoluteTime() - g_StartTicks)) / 1e9;
    const double perFrame = g_FramesRun > 0 ? seconds * 1000.0 / double(g_FramesRun) : 0.0;
    std::printf("vorla-player: %d frames, %.3f ms per frame, %s\n", g_FramesRun, perFrame, ending);
    if (g_GameFolder)
    {
        std::printf("%s\n", GameSummaryLine(g_FramesRun).c_str());
        if (g_StartLevel > 0)
        {
            std::printf("vorla-player: --start-level %d: the game never became ready to load it\n", g_StartLevel);
        }
    }
    g_SummaryPrinted = true;
    std::fflush(stdout);
}

// Plays the script's commands due by `frame` before that frame runs: the pointer as the left button
// (touch 0) in window points scaled from the 1280 x 720 design area, keys and text as the kit's
// events, captures as read-back requests.
void PlayScriptFrame(int64_t frame)
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    const double scaleX = double(g_TargetWidth) / InputScript::kDesignWidth;
    const double scaleY = double(g_TargetHeight) / InputScript::kDesignHeight;
    using Verb = InputScriptCommand::Verb;
    for (; g_NextScriptCommand < g_InputScript.commands.size(); ++g_NextScriptCommand)
    {
        const InputScriptCommand& command = g_InputScript.commands[g_NextScriptCommand];
        if (command.frame > frame)
        {
            break;
        }
        VorlaKit::ScriptedEvent event;
        event.point = {command.x * scaleX, command.y * scaleY};
        switch (command.verb)
        {
            case Verb::Down:
            case Verb::Up:
                event.kind = VorlaKit::ScriptedEvent::Kind::MouseButton;
                event.button = 0;
                event.down = command.verb == Verb::Down;
                break;
            case Verb::Move:
                event.kind = VorlaKit::ScriptedEvent::Kind::MouseMove;
                break;
            case Verb::Key:
            case Verb::KeyUp:
                event.kind = VorlaKit::ScriptedEvent::Kind::Key;
                event.keyCode = command.keyCode;
                event.down = command.verb == Verb::Key;
                break;
            case Verb::Text:
                event.kind = VorlaKit::ScriptedEvent::Kind::Text;
                event.text = command.text;
                break;
            case Verb::Capture:
                RequestScreenCapture(command.text.c_str(), 1);
                continue;
            case Verb::Summary:
                g_SummaryDue = g_GameFolder;
                continue;
            case Verb::Quit:
                g_ScriptQuit = true;
                continue;
        }
        if (application != nullptr)
        {
            VorlaKit::PlayScriptedEvent(*application, event);
        }
    }
}

void PrintDueSummary()
{
    if (g_SummaryDue)
    {
        g_SummaryDue = false;
        std::printf("%s\n", GameSummaryLine(g_FramesRun).c_str());
        std::fflush(stdout);
    }
}

// A chained level has started in this frame: its script replaces the last one, moved by as many
// frames as this start came after the first level's, and the run lasts at least to its end.
void InstallThenLevelScript()
{
    InputScript& script = g_ThenLevels[g_NextThenLevel].script;
    const int64_t shift = int64_t(g_FramesRun) - g_FirstStartFrame;
    for (InputScriptCommand& command : script.commands)
    {
        command.frame += shift;
    }
    g_InputScript = std::move(script);
    g_NextScriptCommand = 0;
    ++g_NextThenLevel;
    if (!g_InputScript.commands.empty())
    {
        g_FrameLimit = std::max<long>(g_FrameLimit, long(g_InputScript.commands.back().frame));
    }
}

// The level in play is won and another is to follow: its line is printed, the rest of its script
// dropped, and the next level's start is asked for after each frame until it is taken.
void BeginThenLevel()
{
    std::printf("%s\n", GameSummaryLine(g_FramesRun).c_str());
    std::fflush(stdout);
    g_InputScript.commands.clear();
    g_NextScriptCommand = 0;
    g_StartLevel = g_ThenLevels[g_NextThenLevel].level;
    g_AwaitedLevel = g_StartLevel;
    g_AwaitedInPlay = false;
    // Until the next script is in, the switch itself must not end the run.
    g_FrameLimit = -1;
}

// After a frame: a script's quit ends the run; a pending campaign start is tried once more.
void AfterScriptedFrame()
{
    if (g_StartLevel > 0)
    {
        std::string message;
        Game::ScriptedSession::StartResult result = Game::ScriptedSession::StartResult::Pending;
        if (g_SceneGeneration)
        {
            using SceneStart = Game::Scene::ScriptedSession::StartResult;
            const SceneStart started = Game::Scene::ScriptedSession::StartCampaignLevel(g_StartLevel, message);
            result = started == SceneStart::Started   ? Game::ScriptedSession::StartResult::Started
                     : started == SceneStart::Refused ? Game::ScriptedSession::StartResult::Refused
                                                      : Game::ScriptedSession::StartResult::Pending;
        }
        else
        {
            result = Game::ScriptedSession::StartCampaignLevel(g_StartLevel, message);
        }
        switch (result)
        {
            case Game::ScriptedSession::StartResult::Pending:
                break;
            case Game::ScriptedSession::StartResult::Started:
                g_StartLevel = 0;
                if (g_FirstStartFrame < 0)
                {
                    g_FirstStartFrame = g_FramesRun;
                }
                else
                {
                    InstallThenLevelScript();
                }
                break;
            case Game::ScriptedSession::StartResult::Refused:
                std::fprintf(stderr, "vorla-player: %s %d: %s\n",
                             g_FirstStartFrame < 0 ? "--start-level" : "--then-level", g_StartLevel, message.c_str());
                g_StartLevel = 0;
                StopRun(2);
                return;
        }
    }
    // While a chained level's start is pending, or its level not yet loaded, the line still tells of
    // the level before.
    if (g_UntilResult && g_GameFolder && !g_SummaryPrinted && g_StartLevel == 0)
    {
        const std::string line = GameLevelLine(g_FramesRun);
        const bool playing = line.find(", result playing,") != std::string::npos;
        if (g_AwaitedLevel != 0 && playing &&
            line.find(" level " + std::to_string(g_AwaitedLevel) + " \"") != std::string::npos)
        {
            g_AwaitedInPlay = true;
        }
        const bool awaited = g_AwaitedLevel == 0 || (g_AwaitedInPlay && !playing);
        const bool won = line.find(", result won,") != std::string::npos;
        if (awaited && won && g_NextThenLevel < g_ThenLevels.size())
        {
            BeginThenLevel();
            return;
        }
        if (awaited && (won || line.find(", result failed,") != std::string::npos))
        {
            PrintSummary("the level's result is decided");
            StopRun(0);
            return;
        }
    }
    if (g_ScriptQuit && !g_SummaryPrinted)
    {
        PrintSummary("quit by the input script");
        if (VorlaKit::Application* application = VorlaKit::Application::Shared())
        {
            application->Stop();
        }
    }
}

bool ReadTextFile(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The sprite-batch game's screen mode for a run without --size: the one its options file stores (the
// options' default when none is stored), so a display choice made on the options page holds from the
// next run on. A file that cannot be read keeps the default, as the game's own reading of it does.
Game::ScreenMode StartupScreenMode()
{
    Game::ScreenMode mode;
    const FileString folder = GetPersistentDataPath();
    const std::filesystem::path file = std::filesystem::path(folder.c_str()) / Game::StorageNames::kOptionsFile;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_regular_file(file, error))
    {
        return mode;
    }
    std::string text;
    std::string reason = "it cannot be read";
    if (!ReadTextFile(file.c_str(), text) || !Game::ScreenMode::ReadStored(text, mode, reason))
    {
        std::printf("vorla-player: the stored options %s give no screen mode (%s): %dx%d stands\n", file.c_str(),
                    reason.c_str(), int(mode.width), int(mode.height));
    }
    return mode;
}

// A quit from script code ends the process here, after the frame that asked for it.
void ExitAfterQuit(int status)
{
    if (status == 0 && !g_SummaryPrinted)
    {
        PrintSummary("quit by the game");
    }
    StopRun(status);
}

VorlaAppController* g_Controller = nullptr;
ViewHandling* g_ViewHandling = nullptr;

// Code outside the engine may end the process from inside the frame loop: Xlib calls exit() when the
// display connection is lost. The static destructors would then tear the display manager down after
// the notification center and the GL context table it uses, under a frame still running. The process
// ends at once instead, output flushed, with the status of a failed run.
bool g_InsideRunLoop = false;

void EndAtOnceFromInsideTheRunLoop()
{
    if (g_InsideRunLoop)
    {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

// The delegate's step once the graphics device exists: rendering set up for OpenGL ES, the main
// display's surface built from the view, captures allowed on it. No render plug-in is attached.
void CallbackGfxInited()
{
    ShellFlags& flags = GetShellFlags();
    if (flags.graphicsInitialized)
    {
        return;
    }
    InitRenderingGLES();
    flags.graphicsInitialized = true;
    if (g_ViewHandling != nullptr && g_ViewHandling->vorlaView() != nullptr)
    {
        g_ViewHandling->vorlaView()->recreateGLESSurface();
    }
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
    {
        if (VorlaDisplaySurfaceBase* surface = main->surface())
        {
            surface->screenCaptureAllowed = 1;
        }
    }
}

void CallbackPresent(const VorlaFrameStats&)
{
    if (g_Controller != nullptr)
    {
        g_Controller->GetFramePump().CallbackPresent();
    }
}

void CallbackFramerateChange(int fps)
{
    if (g_Controller != nullptr)
    {
        g_Controller->GetFramePump().CallbackFramerateChange(fps);
    }
}

const VorlaDisplaySurfaceBase* MainDisplaySurface()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr ? main->surface() : nullptr;
}

// The platform's folders with the bundle folder the command line names, so that the data and
// streaming-assets paths the scripts see lie in the folder being played.
class BundleFolders final : public PlatformFolders
{
public:
    BundleFolders(const PlatformFolders& system, std::string bundle)
        : m_System(system)
        , m_Bundle(std::move(bundle))
    {
    }

    FileString GetApplicationBundlePath() const override { return FileString(m_Bundle.c_str()); }

    FileString GetUserDocumentsPath() const override { return m_System.GetUserDocumentsPath(); }

    FileString GetUserCachesPath() const override { return m_System.GetUserCachesPath(); }

    FileString GetHomePath() const override { return m_System.GetHomePath(); }

    FileString GetUserLibraryPath() const override { return m_System.GetUserLibraryPath(); }

private:
    const PlatformFolders& m_System;
    std::string m_Bundle;
};

std::unique_ptr<BundleFolders> g_BundleFolders;

// The scene generation's front end, built over the first scene's font each time a front-end scene has
// loaded. The font's carrier outlives the launch scene, so the font stays loaded. The game scene is
// built once the load has finished, after its sweep of unused assets: the scene's clips and pictures
// are held by script fields the sweep does not see.
Game::Scene::GameSceneSettings g_FrontEndScene;
Managed::GCHandle g_FrontEndFont = 0;
bool g_FrontEndLoaded = false;

void NoteSceneLoaded()
{
    g_FrontEndLoaded = g_FrontEndLoaded || Game::Scene::IsFrontEndSceneLoaded();
}

void BuildGameSceneOverFrontEnd()
{
    if (!g_FrontEndLoaded || IsLoadingLevel())
    {
        return;
    }
    g_FrontEndLoaded = false;
    const Game::Scene::GameSceneObjects objects = Game::Scene::BuildGameScene(g_FrontEndScene);
    if (!g_SceneEffects.empty() && objects.camera != nullptr)
    {
        Game::Scene::AddSceneEffects(*objects.camera->get_gameObject(), g_SceneEffects);
    }
}

void KeepGameFontCarrier()
{
    std::vector<Object*> objects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &objects, true);
    for (Object* object : objects)
    {
        if (std::strcmp(object->GetName(), Game::kGameFontObject) == 0)
        {
            DontDestroyOnLoad(*object);
        }
    }
}

// The scene generation starts from its launch scene, whose first frame runs as part of the boot: the
// launcher asks for the front end's scene and the boot waits for that load as for the first scene's,
// so the front end's first frame is the session's first frame. The launch frame takes no stepped time
// and ends in the first frame after a load, as the first scene did: time, physics and scripted frames
// run as if the front end had been there from the start.
void RunLaunchScene(const Game::BootstrapSceneSettings& settings)
{
    if (TagManager* tags = GetTagManager())
    {
        Game::Scene::AddSceneTagsAndSortingLayers(*tags);
    }
    g_FrontEndScene.font = settings.defaultFont;
    g_FrontEndScene.fixedSkyTime = g_ScriptedSession;
    if (g_FrontEndFont == 0 && settings.defaultFont != nullptr)
    {
        g_FrontEndFont =
            Managed::NewHandle(reinterpret_cast<Managed::Object*>(settings.defaultFont), Managed::HandleKind::kStrong);
    }
    KeepGameFontCarrier();
    GetGlobalCallbacks().didIntegrateScene.Unregister(&NoteSceneLoaded);
    GetGlobalCallbacks().didIntegrateScene.Register(&NoteSceneLoaded);
    VorlaEngine::GameObject* launch = Game::Scene::BuildLaunchScene();
    VorlaRunFrame();
    GetPreloadManager().WaitForAllOperations();
    if (!g_FrontEndLoaded)
    {
        // A folder from before the launch scene: its launcher would ask again every frame.
        std::printf("vorla-player: the game folder holds no front-end scene; the game is built over its first "
                    "scene\n");
        VorlaEngine::Object::DestroyImmediate(launch);
        g_FrontEndLoaded = true;
    }
    BuildGameSceneOverFrontEnd();
}

// A game data folder's first scene is the game's bootstrap scene, built here in code over the
// game's font that the loaded first scene names.
void BuildGameSceneIfAsked(const std::filesystem::path& dataFolder)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(dataFolder / Game::kBootstrapSceneMarkerFile, error))
    {
        return;
    }
    Game::BootstrapSceneSettings settings;
    if (!Game::FindStoredGameFont(settings))
    {
        std::printf("vorla-player: the first scene of %s names no game font %s; texts are not drawn\n",
                    dataFolder.string().c_str(), Game::kGameFontName);
    }
    if (g_SceneGeneration)
    {
        RunLaunchScene(settings);
    }
    else
    {
        Game::BuildBootstrapScene(settings);
    }
    g_GameFolder = true;
}

// Headless, the kit mixes on its pull output exactly 1/60 s of sound per stepped frame, so a session's
// sound state follows the frames rather than the machine. The remainder carries over, so 60 frames
// are one second of samples at any rate.
void PullHeadlessAudio()
{
    static std::vector<float> block;
    static int64_t carried = 0;
    const AudioManager* manager = GetAudioManager();
    VorlaMix::System* system = manager != nullptr ? manager->GetVorlaMixSystem() : nullptr;
    int rate = 0;
    VORLAMIX_SOUND_FORMAT format{};
    int channels = 0;
    int inputs = 0;
    VORLAMIX_DSP_RESAMPLER resampler{};
    int bits = 0;
    if (system == nullptr ||
        system->getSoftwareFormat(&rate, &format, &channels, &inputs, &resampler, &bits) != VORLAMIX_OK || rate <= 0)
    {
        return;
    }
    carried += rate;
    const unsigned frames = unsigned(carried / 60);
    carried %= 60;
    // Room for the widest speaker mode whatever the format reports.
    block.resize(size_t(frames) * size_t(std::max(channels, 8)));
    VorlaMix::PullRender(system, block.data(), frames);
}

// Headless, loading, unpacking and the game's saves take no stepped time: each frame waits for the
// work started before it, so the same session reaches the same frames on a busy machine. With
// "VORLA_SLOW_BACKGROUND_WORK_MS" set (for tests), the loading and unpacking threads sleep that
// long before each piece of work, which must change nothing a session shows.
void UseSteppedBackgroundWork()
{
    SetFramesFinishBackgroundWork(true, &Managed::WaitForThreadPoolIdle);
    const char* slow = std::getenv("VORLA_SLOW_BACKGROUND_WORK_MS");
    long milliseconds = 0;
    if (slow != nullptr && ParseCount(slow, 1, 10000, milliseconds))
    {
        GetPreloadManager().SetPerformDelayForTesting(double(milliseconds) / 1000.0);
        SetWebStreamDecompressionDelayForTesting(double(milliseconds) / 1000.0);
    }
}

// Starts the network game the command line asks for once the first scene is loaded. A client's
// frames until it holds its player index and its scene's synchronised views have their initial
// states run as part of the boot, as the launch scene's frame does: uncounted, taking no stepped
// time. A failed start, or a wait past its limit, ends the run with status 1.
void StartNetworkSessionOfCommandLine()
{
    if (!g_NetworkSession.Wanted())
    {
        return;
    }
    const char* flag = g_NetworkSession.serverPort != 0 ? "--net-server" : "--net-connect";
    std::string reason;
    if (!StartPlayerNetworkSession(g_NetworkSession, reason))
    {
        std::fprintf(stderr, "vorla-player: %s: %s\n", flag, reason.c_str());
        StopRun(1);
        return;
    }
    while (PlayerNetworkSessionHoldsFrame(reason))
    {
        PumpHttpConnections();
        VorlaRunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!reason.empty())
    {
        std::fprintf(stderr, "vorla-player: %s: %s\n", flag, reason.c_str());
        StopRun(1);
    }
}

void RunEngineFrame()
{
    // The transfers' reports arrive before the frame's scripts run.
    PumpHttpConnections();
    if (g_UseSteppedClock)
    {
        g_SteppedClock.Advance(1.0 / 60.0);
    }
    ApplyGIDebugFlag();
    VorlaRunFrame();
    // A front-end scene the game loads later is built over once its load is done.
    BuildGameSceneOverFrontEnd();
    if (g_UseSteppedClock)
    {
        PullHeadlessAudio();
    }
    if (const ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && g_Window != nullptr)
    {
        g_Window->SetCursor(screen->GetShowCursor(), screen->GetCursorLockState() != 0);
    }
}

// Clears of part of the target draw with the built-in clear shader's passes. The clear shader is
// looked up on every use: it exists only once the built-in resources are loaded.
class BuiltinClearShaderPasses final : public ClearShaderPasses
{
public:
    int32_t GetPassCount() const override
    {
        const Shader* shader = Shader::GetClearShader();
        const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        const int32_t used = shader != nullptr ? shader->GetUsedSubShaderIndex() : -1;
        if (runtime == nullptr || used < 0 || used >= runtime->GetSubShaderCount())
        {
            return 0;
        }
        return runtime->GetSubShader(used).GetPassCount();
    }

    const ShaderChannelBindings* ApplyPass(int32_t pass, const Prismark::PropertySheet* sheet) override
    {
        Shader* shader = Shader::GetClearShader();
        if (shader == nullptr)
        {
            return nullptr;
        }
        return shader->ApplyPass(shader->GetUsedSubShaderIndex(), pass, 0, sheet, Prismark::GetGlobalShaderState());
    }
};

ClearShaderPasses* GetBuiltinClearShaderPasses()
{
    static BuiltinClearShaderPasses passes;
    return &passes;
}
} // namespace

int main(int argc, char** argv)
{
    // The command line first: --help and usage errors end the run before anything starts.
    PlayerOptions options;
    if (int status = 0; !ParsePlayerCommandLine(argc, argv, options, status))
    {
        return status;
    }
    g_StartupTimes.wanted = std::getenv("VORLA_STARTUP_TIMES") != nullptr;
    if (g_StartupTimes.wanted)
    {
        g_StartupTimes.mainAtNs = MonotonicNanoseconds();
    }
    // Shell initialisation: the uncaught-exception log, the system version, and the console route
    // when standard output is not a file.
    if (InitializeShell())
    {
        VorlaSetLogCallback(&ShellLogRoute);
    }
    // The system font presets follow the system version the shell compared.
    {
        const ShellOSVersionFlags& version = GetShellOSVersionFlags();
        TextRenderingPrivate::SetSystemFontVersionFlags(
            {version.atLeast7_0, version.atLeast8_0, version.atLeast8_1, version.atLeast8_2});
    }
    InstallShellCameraCaptureLayer();
    // The shell's movie calls: the full-screen movie over our clips.
    InstallFullScreenMovies();
    // The scripts' advertising banners and interstitials over the advertising wrappers.
    InstallAdvertisingScriptCalls();
    // A change of the audio output device is the video players' audio route change.
    SetAudioDeviceChangedHook([] { VorlaKit::MediaAudioSession::Shared().NotifyRouteChanged(); });
    // Our tree wind kit simulates the wind objects of trees; installed before the engine's start-up,
    // whose tree wind manager takes the kit it finds.
    VorlaWind::InstallVorlaWind();
    // The engine's first step: its run-time and the command line with the engine's own switches.
    TimeStartupStep(g_StartupTimes.runtimeMs, [&] { PlayerEarlyStartup(argc, argv); });

    const long frames = options.frames;
    const bool headless = options.headless;
    const char* bundle = options.bundle;
    const char* capturePath = options.capturePath;
    const char* secondFingerKey = options.secondFingerKey;
    const char* inputScriptPath = options.inputScriptPath;
    const char* urlOpener = options.urlOpener;
    const long seed = options.seed;
    g_TargetWidth = options.width;
    g_TargetHeight = options.height;
    if (options.keyboardHeight >= 0)
    {
        VorlaKit::SetKeyboardHeight(double(options.keyboardHeight));
    }
    g_StartLevel = options.startLevel;
    g_UntilResult = options.untilResult;
    if (options.quality >= 0)
    {
        g_QualityLevel = options.quality;
        SetQualityPreferenceReader(&ReadQualityFlag);
    }
    g_GIDebugType = options.giDebug;
    g_NetworkSession.serverPort = options.netServerPort;
    g_NetworkSession.connectAddress = options.netConnectAddress;
    g_NetworkSession.connectPort = options.netConnectPort;
    g_SceneGeneration = options.scene;
    g_SceneEffects = options.sceneEffects;
    for (const PlayerOptions::ThenLevel& chained : options.thenLevels)
    {
        std::string text;
        std::string scriptError;
        ThenLevel then;
        then.level = chained.level;
        if (!ReadTextFile(chained.scriptPath, text))
        {
            std::fprintf(stderr, "vorla-player: --then-level %d %s: the file cannot be read\n", int(chained.level),
                         chained.scriptPath);
            return 2;
        }
        if (!InputScript::Parse(
                text, [](std::string_view name) { return StringToKey(name); }, then.script, scriptError))
        {
            std::fprintf(stderr, "vorla-player: --then-level %d %s: %s\n", int(chained.level), chained.scriptPath,
                         scriptError.c_str());
            return 2;
        }
        g_ThenLevels.push_back(std::move(then));
    }

    // The engine works in its data folder, so it gets the bundle as an absolute path, as a
    // platform's bundle path always is.
    std::error_code error;
    const std::filesystem::path absoluteBundle = std::filesystem::absolute(bundle, error);
    if (error)
    {
        std::fprintf(stderr, "vorla-player: %s: %s\n", bundle, error.message().c_str());
        return 2;
    }

    if (!g_ThenLevels.empty() && (g_StartLevel == 0 || !g_UntilResult))
    {
        std::fprintf(stderr, "vorla-player: --then-level needs --start-level and --until-result\n");
        return 2;
    }
    g_AwaitedLevel = g_StartLevel;
    g_DataFolder = absoluteBundle / "Data";
    if (g_StartLevel > 0 && !std::filesystem::is_regular_file(g_DataFolder / Game::kBootstrapSceneMarkerFile, error))
    {
        std::fprintf(stderr, "vorla-player: --start-level needs a game data folder (vorla-build-data --game)\n");
        return 2;
    }
    if (!g_SceneEffects.empty() && !g_SceneGeneration)
    {
        std::fprintf(stderr, "vorla-player: --scene-effects needs --scene\n");
        return 2;
    }
    if (g_SceneGeneration && !std::filesystem::is_regular_file(g_DataFolder / Game::kBootstrapSceneMarkerFile, error))
    {
        std::fprintf(stderr, "vorla-player: --scene needs a game data folder (vorla-build-data --game)\n");
        return 2;
    }
    std::string scriptText;
    if (inputScriptPath != nullptr && !ReadTextFile(inputScriptPath, scriptText))
    {
        std::fprintf(stderr, "vorla-player: --input-script %s: the file cannot be read\n", inputScriptPath);
        return 2;
    }
    g_ScriptedSession = inputScriptPath != nullptr;
    g_BundleFolders = std::make_unique<BundleFolders>(GetPlatformFolders(), absoluteBundle.string());
    SetPlatformFolders(g_BundleFolders.get());
    bool fullScreen = false;
    if (!options.sizeGiven && !g_SceneGeneration &&
        std::filesystem::is_regular_file(g_DataFolder / Game::kBootstrapSceneMarkerFile, error))
    {
        const Game::ScreenMode mode = StartupScreenMode();
        g_TargetWidth = mode.width;
        g_TargetHeight = mode.height;
        fullScreen = mode.fullScreen;
    }
    // The windowed kit when a display is named, unless it cannot start: then one line and headless.
    std::unique_ptr<VorlaKit::WindowedBackend> windowed;
    if (VorlaKit::ChooseBackendKind(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), headless) ==
        VorlaKit::BackendKind::Windowed)
    {
        std::string reason;
        windowed = VorlaKit::WindowedBackend::Create({double(g_TargetWidth), double(g_TargetHeight)}, "Vorla", reason,
                                                     fullScreen);
        if (windowed == nullptr)
        {
            std::printf("vorla-player: no window (%s), running headless\n", reason.c_str());
        }
        else
        {
            // Full screen, the window has the size the display gave it.
            g_TargetWidth = int(windowed->GetScreenSize().width);
            g_TargetHeight = int(windowed->GetScreenSize().height);
        }
    }
    VorlaKit::HeadlessBackend headlessBackend({double(g_TargetWidth), double(g_TargetHeight)});
    VorlaKit::ApplicationBackend& backend =
        windowed != nullptr ? static_cast<VorlaKit::ApplicationBackend&>(*windowed) : headlessBackend;
    g_WindowGLES = windowed != nullptr ? &windowed->GetGLESPlatform() : nullptr;
    g_UseSteppedClock = windowed == nullptr;
    g_Window = windowed.get();
    // A web view's pages open where every web address goes: the system's browser when windowed.
    VorlaKit::SetWebPageOpener(
        [](const std::string& address, std::string& refusal)
        {
            if (!IsOpenableWebAddress(address))
            {
                refusal = "unsupported URL";
                return false;
            }
            OpenExternalURL(address);
            return true;
        });
    if (windowed != nullptr)
    {
        // Only a windowed player has a browser to open web addresses in; headless, they are logged.
        SetUrlOpenerProgram(urlOpener);
        SetUrlOpener(&OpenWithSystemBrowser);
        // The display surfaces switch contexts through the GL context kit, which must know the window's.
        void* eglDisplay = nullptr;
        void* eglSurface = nullptr;
        void* eglContext = nullptr;
        windowed->GetEGLObjects(eglDisplay, eglSurface, eglContext);
        GLKitRegisterContext(eglContext, eglDisplay, eglSurface);
    }
    // A windowed run lasts until its window is closed unless a frame count is given.
    g_FrameLimit = frames >= 0 ? frames : (windowed != nullptr ? -1 : 600);

    const int32_t secondFingerKeyCode = *secondFingerKey != '\0' ? StringToKey(secondFingerKey) : 0;
    if (*secondFingerKey != '\0' && secondFingerKeyCode == 0)
    {
        std::fprintf(stderr, "vorla-player: --second-finger-key: no key is named \"%s\"\n", secondFingerKey);
        return 2;
    }
    backend.GetPointerRouter().SetSecondFingerKey(secondFingerKeyCode);
    if (inputScriptPath != nullptr)
    {
        std::string scriptError;
        if (!InputScript::Parse(
                scriptText, [](std::string_view name) { return StringToKey(name); }, g_InputScript, scriptError))
        {
            std::fprintf(stderr, "vorla-player: --input-script %s: %s\n", inputScriptPath, scriptError.c_str());
            return 2;
        }
        // Headless without a frame count, a session lasts at least until its last command.
        if (frames < 0 && windowed == nullptr && !g_InputScript.commands.empty())
        {
            g_FrameLimit = std::max<long>(g_FrameLimit, long(g_InputScript.commands.back().frame));
        }
    }
    GetGlobalRandomGenerator().SetSeed(uint32_t(seed));
    VorlaKit::PlatformLog("-> registered mono modules %p\n", static_cast<const void*>(g_RegisteredScriptModules));
    VorlaDisableGyroscope();
    InstallLocationSource();
    if (const EngineString* address = GetUserDefaults().Find("VorlaPlatform.GameServiceAddress"))
    {
        g_GameServiceAddress = *address;
    }
    SetGameServiceLoader(&LoadGameService);
    // A closed connection must not end the process: writes report the error instead.
    std::signal(SIGPIPE, SIG_IGN);

    SetProcessExitHook(&ExitAfterQuit);
    RegisterGfxDeviceGLESCreators();
    // The shell's surfaces on both OpenGL ES interfaces are the OpenGL ES device's.
    SetShellSurfaceBackend(kVorlaApiGLES2, &GetGlesShellSurfaces());
    SetShellSurfaceBackend(kVorlaApiGLES3, &GetGlesShellSurfaces());
    // The Metal device and its shell entries; this shell has no Metal device, queue or bundle, so
    // its creation answers none at run time.
    RegisterGfxDeviceMetalCreator();
    SetShellSurfaceBackend(kVorlaApiMetal, &GetMetalShellSurfaces());
    {
        MetalShellServices metal = GetMetalShellServices();
        metal.requestTargetResolution = &VorlaRequestTargetResolution;
        metal.startFrameRenderingOnDisplays = &DisplayManagerStartFrameRendering;
        metal.isSystem81OrLater = []
        {
            return GetShellOSVersionFlags().atLeast8_1;
        };
        metal.setWindowRect = &SetRenderManagerWindowRect;
        metal.drawClear = [](uint32_t clearFlags, const float color[4], float, int32_t)
        {
            ClearWithShader(clearFlags, color, nullptr);
        };
        SetMetalShellServices(metal);
    }
    // Our procedural engine and linker serve the procedural texture system, made at class start.
    SetSubstanceKit(&GetProceduralKit());
    // The audio kit: SDL's output for a window with a playback device, the pull output headless (mixed
    // frame by frame), else no sound.
    VorlaMix::InstallVorlaMix(windowed == nullptr                   ? VORLAMIX_OUTPUTTYPE_PULL
                              : VorlaMix::PlaybackDeviceCount() > 0 ? VORLAMIX_OUTPUTTYPE_SDL
                                                                    : VORLAMIX_OUTPUTTYPE_NOSOUND);
    // The 3D physics kit over Bullet.
    VorlaPhys::InstallVorlaPhys();
    // The networking kit over ENet; its peers open no socket until a session starts.
    VorlaNet::InstallVorlaNet();
    // The player preferences: one store file, saved at pause and at quit.
    PlayerPrefs::OpenStoreInPersistentDataFolder();
    GetPlayerEngineServices().savePlayerPreferences = &PlayerPrefs::SaveForPlayer;
    // The HTTP connections, once the store is open: they take a test authority from its settings.
    InstallVorlaWWWConnectionDelegate();
    GetApplicationPlatformHooks().setTargetFrameRate = &SetApplicationTargetFrameRate;
    // The OpenGL ES device's window rectangle reaches the render manager.
    SetGLESWindowRectSetter(&SetRenderManagerWindowRect);
    InstallPlatformScreenServices();
    SetClearShaderSource(&GetBuiltinClearShaderPasses);
    // The screen manager's rotation request and sleep switch reach the kit.
    SetAttemptRotationHook(&AttemptRotationToDeviceOrientation);
    SetScreenMaySleepHook(
        [](bool maySleep)
        {
            if (VorlaKit::Application* application = VorlaKit::Application::Shared())
            {
                application->GetBackend().SetScreenSaverEnabled(maySleep);
            }
        });
    SetSplashScreenBundlePath(absoluteBundle.string());
    GetTouchPoolHooks().stopOrientationNotifications = []
    {
        VorlaKit::GetCurrentDevice().generatesOrientationNotifications = false;
    };

    // The views' engine steps.
    ShellViewEngine& viewEngine = GetShellViewEngine();
    viewEngine.surfaceSizeChanged = [](unsigned width, unsigned height, int orientation)
    {
        return VorlaSurfaceSizeChanged(width, height, orientation);
    };
    viewEngine.requestedResolution = &VorlaGetRequestedResolution;
    viewEngine.isAutorotating = &VorlaIsAutorotating;
    viewEngine.requestedOrientation = &VorlaRequestedOrientation;
    viewEngine.isOrientationEnabled = &VorlaIsOrientationEnabled;
    viewEngine.touchesChanged = &VorlaTouchesChanged;
    viewEngine.isPaused = &VorlaIsPaused;
    viewEngine.useOSAutorotation = []
    {
        const PlayerSettings* settings = GetPlayerSettings();
        return settings == nullptr || settings->useOSAutorotation;
    };
    viewEngine.disableDepthAndStencil = []
    {
        const PlayerSettings* settings = GetPlayerSettings();
        return settings != nullptr && settings->disableDepthAndStencilBuffers;
    };

    AppControllerEngine engine;
    engine.startEngineNoGraphics = [&]
    {
        TimeStartupStep(g_StartupTimes.engineMs, [&] { VorlaStartEngineNoGraphics(absoluteBundle.c_str()); });
    };
    engine.selectRenderingAPI = []
    {
        // No Metal framework to load here, so OpenGL ES 3, then 2: the window's context, or the GL
        // context kit's offscreen surface. The probe's context is kept.
        // Before the GL driver makes its render targets and code buffers, which it writes whole; not
        // earlier, where the engine's own small start-up blocks would each hold a huge page resident.
        ReserveHugePageHeap();
        RenderingAPIProbes probes;
        probes.metal = []
        {
            return false;
        };
        probes.gles3 = []
        {
            if (g_WindowGLES != nullptr)
            {
                return true;
            }
            // The display surface draws into its own buffers and copies only the colour into
            // framebuffer 0, so the pbuffer needs no depth or stencil.
            if (g_StartupTimes.wanted)
            {
                g_StartupTimes.peakBeforeGLContextMiB = PeakResidentMiB();
            }
            // It is the player's only context, made current at once: the driver's first make-current
            // (its context state and the pbuffer's storage) belongs to the context's making, and
            // the device's start then finds it current.
            TimeStartupStep(g_StartupTimes.glContextMs,
                            []
                            {
                                g_GLContext = HeadlessGLContext::Create(g_TargetWidth, g_TargetHeight, false);
                                if (g_GLContext != nullptr && !g_GLContext->MakeCurrent())
                                {
                                    g_GLContext.reset();
                                }
                            });
            return g_GLContext != nullptr;
        };
        probes.gles2 = probes.gles3;
        const PlayerSettings* settings = GetPlayerSettings();
        const int api =
            SelectRenderingAPI(probes, kSystemMajorVersion, settings != nullptr ? settings->targetIOSGraphics : -1);
        SetSelectedRenderingAPI(api);
        SetGraphicsInterfaceChoice(api);
        // The display surface serves a pending screen capture before it presents.
        SetGLESPlatform(g_WindowGLES != nullptr ? g_WindowGLES : g_GLContext.get());
        ScreenCaptureHooks& capture = GetScreenCaptureHooks();
        capture.getScreenRect = &CaptureScreenRect;
        capture.beginSuperSampling = [](int32_t)
        {
            BeginCaptureCameraPasses();
        };
        capture.renderPass = &RenderCapturePass;
        capture.endSuperSampling = &EndCaptureCameraPasses;
        return api;
    };
    engine.startEngineGraphics = [&]
    {
        TimeStartupStep(g_StartupTimes.graphicsMs, &VorlaStartEngineGraphics);
        // The engine's graphics start-up does not call the delegate back yet: the step runs here.
        TimeStartupStep(g_StartupTimes.surfacesMs, &CallbackGfxInited);
        StartMotionSensors(VorlaAccelerometerFrequency());
        // Game controllers come through SDL, which only a windowed run loads; its window's event
        // pump takes their presses off SDL's queue.
        if (windowed != nullptr)
        {
            JoystickSink joysticks;
            joysticks.setAxis = &VorlaSetJoystickAxis;
            joysticks.setKey = &VorlaSetJoystickButton;
            std::string reason;
            if (!InstallGameControllers(joysticks, false, reason))
            {
                std::fprintf(stderr, "vorla-player: no game controllers: %s\n", reason.c_str());
            }
        }
        ResetInput();
        // The scene generation's first frame is the front end's, after the launch scene's.
        if (capturePath != nullptr && !g_SceneGeneration)
        {
            RequestScreenCaptureOfShownFrame(capturePath, kFirstFrameWait);
        }
    };
    engine.loadFirstScene = [seed, capturePath]
    {
        if (TimeManager* time = GetTimeManager(); time != nullptr && g_UseSteppedClock)
        {
            g_SteppedClock.Install(*time);
        }
        if (g_UseSteppedClock)
        {
            UseSteppedBackgroundWork();
        }
        TimeStartupStep(g_StartupTimes.firstSceneMs, &VorlaLoadFirstScene);
        BuildGameSceneIfAsked(g_DataFolder);
        StartNetworkSessionOfCommandLine();
        if (capturePath != nullptr && g_SceneGeneration)
        {
            RequestScreenCaptureOfShownFrame(capturePath, kFirstFrameWait);
        }
        // Whatever the first scene drew from the generator, the session's numbers start from the seed.
        GetGlobalRandomGenerator().SetSeed(uint32_t(seed));
        g_StartTicks = MachAbsoluteTime();
    };
    engine.setFocus = &VorlaSetFocus;
    engine.isPaused = &VorlaIsPaused;
    engine.setPaused = &VorlaSetPaused;
    engine.notifyPausing = &VorlaNotifyPausing;
    engine.notifyResuming = &VorlaNotifyResuming;
    engine.runFrame = &VorlaRunFrame;
    engine.runWillResignCallback = &VorlaRunWillResignCallback;
    engine.storeLocalNotification = &VorlaStoreLocalNotification;
    engine.storeRemoteNotification = &VorlaStoreRemoteNotification;
    engine.storeDeviceToken = &VorlaStoreDeviceToken;
    engine.storeRegistrationError = &VorlaStoreRegistrationError;
    engine.backgroundBehavior = []
    {
        const PlayerSettings* settings = GetPlayerSettings();
        return settings != nullptr ? int(settings->iosAppInBackgroundBehavior) : 0;
    };
    // Headless, the frame count runs as fast as the virtual ticks come, so every tick is a frame;
    // windowed, the game's own rate paces the 60 Hz link.
    engine.targetFrameRate = [&]
    {
        return windowed != nullptr ? VorlaTargetFrameRate() : 60;
    };
    engine.shutdown = []
    {
        if ((g_FrameLimit < 0 || g_FramesRun < g_FrameLimit) && !g_SummaryPrinted && !g_Stopped)
        {
            PrintSummary("window closed");
        }
        StopMotionSensors();
        RemoveGameControllers();
        RemoveLocationSource();
        SetGameServiceBackend(nullptr);
        g_GameService.reset();
        ShutdownInput();
        VorlaShutdown();
    };

    FramePumpSteps steps;
    steps.isPaused = &VorlaIsPaused;
    steps.updateInput = []
    {
        UpdateMotionSensors();
        LocationService::Update();
        VorlaUpdateInput();
    };
    // The frame count counts the frame pump's frames; the extra frames of surface rebuilds and of
    // showing the game run uncounted.
    steps.runFrame = []
    {
        if ((g_FrameLimit >= 0 && g_FramesRun >= g_FrameLimit) || g_SummaryPrinted || g_Stopped)
        {
            return;
        }
        if (g_ScriptQuit)
        {
            AfterScriptedFrame();
            return;
        }
        ++g_FramesRun;
        PlayScriptFrame(g_FramesRun);
        if (g_FramesRun == 1)
        {
            if (g_StartupTimes.wanted)
            {
                g_StartupTimes.waitMs = double(MonotonicNanoseconds() - g_StartupTimes.lastStepEndNs) / 1e6;
            }
            TimeStartupStep(g_StartupTimes.firstFrameMs, &RunEngineFrame);
            if (g_StartupTimes.wanted)
            {
                PrintStartupTimes();
            }
        }
        else
        {
            RunEngineFrame();
        }
        PrintDueSummary();
        AfterScriptedFrame();
        if (PlayerNetworkSessionOver() && !g_SummaryPrinted && !g_Stopped)
        {
            PrintSummary("its last player left");
            StopRun(0);
            return;
        }
        if (g_FrameLimit >= 0 && g_FramesRun >= g_FrameLimit && !g_SummaryPrinted)
        {
            PrintSummary("frame count reached");
            if (VorlaKit::Application* application = VorlaKit::Application::Shared())
            {
                application->Stop();
            }
        }
    };
    steps.prepareFrameRendering = []
    {
        DisplayManager::Instance().prepareFrameRendering();
    };
    steps.teardownRendering = []
    {
        DisplayManager::Instance().teardownRendering();
    };
    steps.present = []
    {
        DisplayManager::Instance().present();
    };
    // The frame that shows the game (before the frame pump's first) is the first to draw.
    viewEngine.runFrame = []
    {
        if (g_FramesRun == 0)
        {
            PlayScriptFrame(0);
            TimeStartupStep(g_StartupTimes.showingFrameMs, &RunEngineFrame);
            PrintDueSummary();
        }
        else
        {
            RunEngineFrame();
        }
    };
    viewEngine.mainDisplaySurface = &MainDisplaySurface;
    viewEngine.recreateMainSurface = [](const RenderingSurfaceParams& params)
    {
        if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        {
            main->recreateSurface(params);
        }
    };
    viewEngine.setMainSurface = [](int, int)
    {
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (main != nullptr && main->surface() != nullptr)
        {
            VorlaSetMainSurface(main->surface());
        }
    };
    viewEngine.desiredSampleCount = []
    {
        return VorlaDesiredSampleCount(0);
    };
    viewEngine.usesLinearColorSpace = &VorlaUsesLinearColorSpace;
    viewEngine.multisampleAvailable = []
    {
        return hasMultisample;
    };
    viewEngine.finishRendering = &VorlaFinishRendering;
    KitDisplayPlatform displayPlatform(g_WindowGLES);
    SetDisplayPlatform(&displayPlatform);
    ShellDelegateCallbacks delegateCallbacks;
    delegateCallbacks.gfxInited = &CallbackGfxInited;
    delegateCallbacks.present = &CallbackPresent;
    delegateCallbacks.framerateChange = &CallbackFramerateChange;
    SetShellDelegateCallbacks(delegateCallbacks);

    VorlaAppController controller(VorlaKit::MainQueue::Main(), std::move(engine), std::move(steps));
    ViewHandling viewHandling(controller.GetFramePump());
    g_Controller = &controller;
    g_ViewHandling = &viewHandling;
    // The frame pump's steps that need the views, now that they exist.
    AppControllerEngine& wired = controller.GetEngine();
    wired.createWindowAndView = [&]
    {
        TimeStartupStep(g_StartupTimes.viewsMs,
                        [&]
                        {
                            VorlaRenderingView::InitializeForAPI(controller.GetRenderingAPI());
                            viewHandling.createWindowAndView();
                        });
    };
    wired.initDisplayManager = [&]
    {
        TimeStartupStep(g_StartupTimes.viewsMs,
                        [&]
                        {
                            DisplayManager::Initialize();
                            // The engine's display count and sizes and the script-side display calls
                            // answer from here on.
                            InstallDisplayManagerServices();
                            DisplayManager::Instance().mainDisplay()->createWithWindowAndView(viewHandling.window(),
                                                                                              viewHandling.vorlaView());
                        });
    };
    wired.createUI = [&]
    {
        TimeStartupStep(g_StartupTimes.viewsMs, [&] { viewHandling.createUI(); });
    };
    wired.showGameUI = [&]
    {
        viewHandling.showGameUI();
    };
    wired.recreateSurfaceIfNeeded = [&]
    {
        viewHandling.vorlaView()->recreateGLESSurfaceIfNeeded();
    };
    FramePumpSteps& pumpSteps = controller.GetFramePump().GetSteps();
    pumpSteps.checkOrientationRequest = [&]
    {
        viewHandling.checkOrientationRequest();
    };
    pumpSteps.recreateSurfaceIfNeeded = [&]
    {
        viewHandling.vorlaView()->recreateGLESSurfaceIfNeeded();
    };

    // The kit's application loop with the delegate; a frame count reached ends it, and the
    // application then terminates (the engine shuts down through the delegate).
    std::atexit(&EndAtOnceFromInsideTheRunLoop);
    g_InsideRunLoop = true;
    const int status = VorlaKit::ApplicationMain(controller, backend);
    g_InsideRunLoop = false;
    SetShellDelegateCallbacks(ShellDelegateCallbacks());
    g_Controller = nullptr;
    g_ViewHandling = nullptr;
    DisplayManager::Destroy();
    if (g_WindowGLES != nullptr)
    {
        GLKitUnregisterContext(g_WindowGLES->GetMainContext());
    }
    SetDisplayPlatform(nullptr);
    SetGLESPlatform(nullptr);
    g_GLContext.reset();
    return g_Stopped ? g_ExitStatus : status;
}
