// A headless player: starts the engine on a bundle folder (its data in "Data"), loads the first
// scene and runs frames until script code quits or the frame count is reached, then shuts down.
// The windowed application shell replaces this entry point.
//
// Usage: vorla-player [--frames N] BUNDLE
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Serialize/MachTimebase.h"

#include <cerrno>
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
constexpr int kTargetWidth = 640;
constexpr int kTargetHeight = 360;
std::unique_ptr<HeadlessGLContext> g_GLContext;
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
} // namespace

int main(int argc, char** argv)
{
    long frames = 100;
    const char* bundle = nullptr;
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
        std::fprintf(stderr, "usage: vorla-player [--frames N] BUNDLE\n");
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

    SetProcessExitHook(&ExitAfterQuit);
    RegisterGfxDeviceGLESCreators();
    RuntimeInitialize();
    InstallVorlaWWWConnectionDelegate();
    // The player preferences: one store file, saved at pause and at quit.
    PlayerPrefs::OpenStoreInPersistentDataFolder();
    GetPlayerEngineServices().savePlayerPreferences = &PlayerPrefs::SaveForPlayer;
    // Script code's target frame rate; the headless frame loop has no pump to tell of a change.
    GetApplicationPlatformHooks().setTargetFrameRate = &SetApplicationTargetFrameRate;
    VorlaStartEngineNoGraphics(absoluteBundle.c_str());
    // The rendering interface: there is no Metal framework to load here, so OpenGL ES 3, then 2, on
    // the GL context kit's offscreen surface until a window exists. The probe's context is kept.
    RenderingAPIProbes probes;
    probes.metal = []
    {
        return false;
    };
    probes.gles3 = []
    {
        g_GLContext = HeadlessGLContext::Create(kTargetWidth, kTargetHeight);
        return g_GLContext != nullptr;
    };
    probes.gles2 = probes.gles3;
    const PlayerSettings* settings = GetPlayerSettings();
    const int api =
        SelectRenderingAPI(probes, kSystemMajorVersion, settings != nullptr ? settings->targetIOSGraphics : -1);
    SetSelectedRenderingAPI(api);
    SetGraphicsInterfaceChoice(api);
    SetGLESPlatform(g_GLContext.get());
    VorlaStartEngineGraphics();
    VorlaLoadFirstScene();
    g_StartTicks = MachAbsoluteTime();
    for (long frame = 0; frame < frames; ++frame)
    {
        ++g_FramesRun;
        // The transfers' reports arrive before the frame's scripts run.
        PumpHttpConnections();
        VorlaRunFrame();
    }
    PrintSummary("frame count reached");
    VorlaShutdown();
    SetGLESPlatform(nullptr);
    g_GLContext.reset();
    return 0;
}
