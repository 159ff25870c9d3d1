// A headless player: starts the engine on a bundle folder (its data in "Data"), loads the first
// scene and runs frames until script code quits or the frame count is reached, then shuts down.
// The windowed application shell replaces this entry point.
//
// Usage: vorla-player [--frames N] [--headless] [--size WIDTHxHEIGHT] [--capture-first-frame PATH]
//                     [--startup-times] BUNDLE
// --startup-times prints, before the frame summary, how long the GL context took to create on its
// thread, how long the engine's start-up then waited for it, and how long the graphics start-up
// (device, built-in shaders) took once it was there.
#include "Classes/Vorla/ApplicationServices.h"
#include "Classes/VorlaAppController.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/PlatformScreenServices.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Serialize/MachTimebase.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Textures/RenderBufferManager.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace
{
int g_FramesRun = 0;
// The GL context the OpenGL ES device renders into: offscreen until the windowed shell arrives.
int g_TargetWidth = 640;
int g_TargetHeight = 480;
std::unique_ptr<HeadlessGLContext> g_GLContext;

// Creating the GL context is mostly Mesa's own start-up, which needs nothing of the engine, so it
// runs on a thread of its own beside the engine's start-up; the rendering probe takes the result.
Thread g_GLContextThread;
bool g_GLContextThreadStarted = false;
uint64_t g_GLContextCreateTicks = 0;
uint64_t g_GLContextWaitTicks = 0;
uint64_t g_GraphicsStartTicks = 0;

// Also the fallback on the main thread, when the thread could not start.
void* CreateGLContextOnThread(void*)
{
    const uint64_t start = MachAbsoluteTime();
    g_GLContext = HeadlessGLContext::Create(g_TargetWidth, g_TargetHeight);
    g_GLContextCreateTicks = MachAbsoluteTime() - start;
    return nullptr;
}

void StartGLContextCreation()
{
    g_GLContextThread.SetName("GLContext");
    g_GLContextThreadStarted = g_GLContextThread.Run(&CreateGLContextOnThread, nullptr);
}

// Waits for the context thread, once; answers whether there was one (its context, or null when
// creating it failed, is then in g_GLContext).
bool TakeGLContextMadeAhead()
{
    if (!g_GLContextThreadStarted)
    {
        return false;
    }
    const uint64_t start = MachAbsoluteTime();
    g_GLContextThread.WaitForExit(false);
    g_GLContextWaitTicks = MachAbsoluteTime() - start;
    g_GLContextThreadStarted = false;
    return true;
}

double TicksToMilliseconds(uint64_t ticks)
{
    return double(MachTicksToNanoseconds(ticks)) / 1e6;
}

// The offscreen surface's present: a pending screen capture reads the finished frame back first,
// then the frame is handed to the context kit (which keeps it in its pbuffer).
class PresentingGLESPlatform final : public GLESPlatform
{
public:
    explicit PresentingGLESPlatform(GLESPlatform& inner)
        : m_Inner(inner)
    {
    }

    void* GetMainContext() override { return m_Inner.GetMainContext(); }

    bool MakeCurrent() override { return m_Inner.MakeCurrent(); }

    void ClearCurrent() override { m_Inner.ClearCurrent(); }

    void GetTargetSize(int& width, int& height) override { m_Inner.GetTargetSize(width, height); }

    void* GetExtensionProcAddress(const char* name) override { return m_Inner.GetExtensionProcAddress(name); }

    void Present() override
    {
        if (IsScreenCapturePending())
        {
            CaptureScreenNow();
        }
        m_Inner.Present();
    }

private:
    GLESPlatform& m_Inner;
};

std::unique_ptr<PresentingGLESPlatform> g_PresentingPlatform;

bool CaptureScreenRect(float& x, float& y, float& width, float& height)
{
    x = 0;
    y = 0;
    width = float(g_TargetWidth);
    height = float(g_TargetHeight);
    return true;
}

bool ParseSize(const char* text, int& width, int& height)
{
    char* end = nullptr;
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || (*end != 'x' && *end != 'X'))
    {
        return false;
    }
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (errno != 0 || end == rest || *end != '\0' || w < 1 || h < 1 || w > 16384 || h > 16384)
    {
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

// The phone-OS level whose behaviour the shell follows on this platform.
constexpr int kSystemMajorVersion = 8;
uint64_t g_StartTicks = 0;

void PrintSummary(const char* ending)
{
    const double seconds = double(MachTicksToNanoseconds(MachAbsoluteTime() - g_StartTicks)) / 1e9;
    const double perFrame = g_FramesRun > 0 ? seconds * 1000.0 / double(g_FramesRun) : 0.0;
    std::printf("vorla-player: %d frames, %.3f ms per frame, %s\n", g_FramesRun, perFrame, ending);
    std::fflush(stdout);
}

// A quit from script code ends the process here, after the frame that asked for it.
void ExitAfterQuit(int status)
{
    if (status == 0)
    {
        PrintSummary("quit by the game");
    }
    std::fflush(stdout);
    std::exit(status);
}

bool ParseFrameCount(const char* text, long& frames)
{
    char* end = nullptr;
    errno = 0;
    frames = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && frames >= 0;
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
    long frames = 100;
    const char* bundle = nullptr;
    const char* capturePath = nullptr;
    bool printStartupTimes = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
        {
            if (!ParseFrameCount(argv[++i], frames))
            {
                std::fprintf(stderr, "vorla-player: --frames needs a count of 0 or more\n");
                return 2;
            }
        }
        else if (std::strcmp(argv[i], "--headless") == 0)
        {
            // The only mode of this entry point until the windowed shell replaces it.
        }
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
        {
            if (!ParseSize(argv[++i], g_TargetWidth, g_TargetHeight))
            {
                std::fprintf(stderr, "vorla-player: --size needs WIDTHxHEIGHT, each 1 to 16384\n");
                return 2;
            }
        }
        else if (std::strcmp(argv[i], "--capture-first-frame") == 0 && i + 1 < argc)
        {
            capturePath = argv[++i];
        }
        else if (std::strcmp(argv[i], "--startup-times") == 0)
        {
            printStartupTimes = true;
        }
        else if (bundle == nullptr)
        {
            bundle = argv[i];
        }
        else
        {
            bundle = nullptr;
            break;
        }
    }
    if (bundle == nullptr)
    {
        std::fprintf(stderr, "usage: vorla-player [--frames N] [--headless] [--size WIDTHxHEIGHT] "
                             "[--capture-first-frame PATH] [--startup-times] BUNDLE\n");
        return 2;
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

    // A closed connection must not end the process: writes report the error instead.
    std::signal(SIGPIPE, SIG_IGN);
    VorlaDisableGyroscope();
    SetProcessExitHook(&ExitAfterQuit);
    RegisterGfxDeviceGLESCreators();
    RuntimeInitialize();
    StartGLContextCreation();
    InstallVorlaWWWConnectionDelegate();
    // The player preferences: one store file, saved at pause and at quit.
    PlayerPrefs::OpenStoreInPersistentDataFolder();
    GetPlayerEngineServices().savePlayerPreferences = &PlayerPrefs::SaveForPlayer;
    // Script code's target frame rate; the headless frame loop has no pump to tell of a change.
    GetApplicationPlatformHooks().setTargetFrameRate = &SetApplicationTargetFrameRate;
    // The renderer scene and the render manager: became-invisible early in the frame, pending
    // renderers (with the particle module's preparation) after the late updates, the cameras,
    // and the one-frame renderers cleared once the cameras have drawn them.
    GetPlayerLoopServices().updateRendererScene = &NotifyInvisibleRenderers;
    GetPlayerLoopServices().updateDeferredRenderers = &UpdatePendingRenderers;
    GetPlayerLoopServices().renderCameras = &RenderFrameCameras;
    GetPlayerLoopServices().clearRendererFrameList = &ClearFrameIntermediateRenderers;
    SetGLESWindowRectSetter(&SetRenderManagerWindowRect);
    // The temporary render-texture pool: made at start-up, aged once a frame, emptied at shutdown.
    GetPlayerEngineServices().createRenderBufferManager = &CreateRenderBufferManager;
    GetPlayerEngineServices().destroyRenderBufferManager = &DestroyRenderBufferManager;
    GetPlayerLoopServices().ageTemporaryRenderBuffers = &AgeTemporaryRenderBuffers;
    InstallPlatformScreenServices();
    SetClearShaderSource(&GetBuiltinClearShaderPasses);
    // The application delegate on the headless kit: virtual display-link ticks, no sleeping.
    VorlaKit::MainQueue mainQueue;
    AppControllerEngine engine;
    engine.startEngineNoGraphics = [&]
    {
        VorlaStartEngineNoGraphics(absoluteBundle.c_str());
    };
    engine.selectRenderingAPI = []
    {
        // No Metal framework to load here, so OpenGL ES 3, then 2, on the GL context kit's
        // offscreen surface until a window exists. The probe's context is kept.
        RenderingAPIProbes probes;
        probes.metal = []
        {
            return false;
        };
        bool probed = false;
        probes.gles3 = [&probed]
        {
            probed = true;
            // A second probe (OpenGL ES 2 after 3 failed) tries again here.
            if (!TakeGLContextMadeAhead())
            {
                // Made here, the whole creation is a wait of the start-up.
                CreateGLContextOnThread(nullptr);
                g_GLContextWaitTicks += g_GLContextCreateTicks;
            }
            // Until a window's view reports its surfaces, the screen is the context's surface.
            ReportSurfaceSizeToScreen(g_TargetWidth, g_TargetHeight);
            return g_GLContext != nullptr;
        };
        probes.gles2 = probes.gles3;
        const PlayerSettings* settings = GetPlayerSettings();
        const int api =
            SelectRenderingAPI(probes, kSystemMajorVersion, settings != nullptr ? settings->targetIOSGraphics : -1);
        if (!probed)
        {
            // The settings allowed no OpenGL ES: the context made ahead is not used.
            TakeGLContextMadeAhead();
            g_GLContext.reset();
        }
        SetSelectedRenderingAPI(api);
        SetGraphicsInterfaceChoice(api);
        if (g_GLContext != nullptr)
        {
            g_PresentingPlatform = std::make_unique<PresentingGLESPlatform>(*g_GLContext);
        }
        SetGLESPlatform(g_PresentingPlatform.get());
        GetScreenCaptureHooks().getScreenRect = &CaptureScreenRect;
        return api;
    };
    engine.startEngineGraphics = [&]
    {
        const uint64_t graphicsStart = MachAbsoluteTime();
        VorlaStartEngineGraphics();
        g_GraphicsStartTicks = MachAbsoluteTime() - graphicsStart;
        if (capturePath != nullptr)
        {
            RequestScreenCapture(capturePath, 1);
        }
    };
    engine.loadFirstScene = []
    {
        VorlaLoadFirstScene();
        g_StartTicks = MachAbsoluteTime();
    };
    engine.setFocus = &VorlaSetFocus;
    engine.isPaused = &VorlaIsPaused;
    engine.setPaused = &VorlaSetPaused;
    engine.notifyPausing = &VorlaNotifyPausing;
    engine.notifyResuming = &VorlaNotifyResuming;
    engine.runFrame = &VorlaRunFrame;
    engine.runWillResignCallback = &VorlaRunWillResignCallback;
    engine.backgroundBehavior = []
    {
        const PlayerSettings* settings = GetPlayerSettings();
        return settings != nullptr ? int(settings->iosAppInBackgroundBehavior) : 0;
    };
    // The frame count is run as fast as the virtual ticks come, so every tick is a frame.
    engine.targetFrameRate = []
    {
        return 60;
    };

    FramePumpSteps steps;
    steps.isPaused = &VorlaIsPaused;
    steps.runFrame = []
    {
        ++g_FramesRun;
        // The transfers' reports arrive before the frame's scripts run.
        PumpHttpConnections();
        VorlaRunFrame();
    };
    VorlaAppController controller(mainQueue, std::move(engine), std::move(steps));
    controller.DidFinishLaunching();
    controller.DidBecomeActive();
    mainQueue.Drain(); // the deferred second start-up
    if (printStartupTimes)
    {
        std::printf("vorla-player: GL context created in %.3f ms on its thread; start-up waited %.3f ms for it; "
                    "graphics start-up took %.3f ms\n",
                    TicksToMilliseconds(g_GLContextCreateTicks), TicksToMilliseconds(g_GLContextWaitTicks),
                    TicksToMilliseconds(g_GraphicsStartTicks));
    }
    VorlaKit::DisplayLink* link = controller.GetFramePump().GetDisplayLink();
    while (link != nullptr && g_FramesRun < frames)
    {
        link->VerticalBlank();
        mainQueue.Drain();
    }
    PrintSummary("frame count reached");
    TakeGLContextMadeAhead();
    VorlaShutdown();
    SetGLESPlatform(nullptr);
    g_PresentingPlatform.reset();
    g_GLContext.reset();
    return 0;
}
