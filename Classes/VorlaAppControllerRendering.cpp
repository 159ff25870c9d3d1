/*
 * Picks a rendering interface, then paces the engine's frames with a display link. Each tick
 * pauses the link and posts a repaint to the main queue; the repaint runs the supplied steps in
 * order and the link is resumed. The resigned-active flag stops both posted repaints and presents,
 * and the shell-wide suppression flag stops presents alone.
 */
#include "Classes/VorlaAppControllerRendering.h"

#include "Classes/ShellState.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <utility>

namespace
{
int g_SelectedRenderingAPI = apiNone;
} // namespace

// A setting of 3 allows OpenGL ES 3 and 2 but not Metal, whose value is 4.
bool IsRenderingAPIAllowedBySetting(int targetIOSGraphics, int api)
{
    return targetIOSGraphics == -1 || targetIOSGraphics >= api;
}

int SelectRenderingAPI(const RenderingAPIProbes& probes, int systemMajor, int targetIOSGraphics)
{
    struct Candidate
    {
        int api;
        int minimumSystem;
        const std::function<bool()>* probe;
    };

    const Candidate candidates[] = {
        {apiMetal, 8, &probes.metal},
        {apiOpenGLES3, 7, &probes.gles3},
        {apiOpenGLES2, 0, &probes.gles2},
    };
    for (const Candidate& candidate : candidates)
    {
        // Checked before the probe, which may make a context. On system 7 with setting -1, Metal
        // is passed over unprobed and OpenGL ES 3 is the first to be tried.
        if (systemMajor < candidate.minimumSystem || !IsRenderingAPIAllowedBySetting(targetIOSGraphics, candidate.api))
        {
            continue;
        }
        if (*candidate.probe && (*candidate.probe)())
        {
            return candidate.api;
        }
    }
    return apiNone;
}

int VorlaSelectedRenderingAPI()
{
    return g_SelectedRenderingAPI;
}

void SetSelectedRenderingAPI(int api)
{
    g_SelectedRenderingAPI = api;
}

// Integer division rounds down: 25 gives 2, 45 gives 1, the same as 60, and -1 becomes 30 and
// gives 2.
int DisplayLinkIntervalAtCreation(int targetFrameRate)
{
    int fps = targetFrameRate <= 0 ? 30 : targetFrameRate;
    fps = fps > 60 ? 60 : fps;
    return 60 / fps;
}

int DisplayLinkIntervalForFramerateChange(int fps)
{
    if (fps < 1)
    {
        return 1;
    }
    // A rate above 60 divides to 0, so the interval for 100 is raised to 1.
    const int interval = 60 / fps;
    return interval < 1 ? 1 : interval;
}

FramePump::FramePump(VorlaKit::MainQueue& mainQueue, FramePumpSteps steps)
    : m_MainQueue(mainQueue)
    , m_Steps(std::move(steps))
{
}

FramePump::~FramePump()
{
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        // The application was given the raw pointer, so it must let go before the link is
        // destroyed.
        application->RemoveDisplayLink(m_DisplayLink.get());
    }
    m_DisplayLink.reset();
}

void FramePump::CreateDisplayLink(int targetFrameRate)
{
    if (m_DisplayLink != nullptr)
    {
        AssertString("The display link exists already");
        return;
    }
    m_DisplayLink = std::make_unique<VorlaKit::DisplayLink>([this] { RepaintDisplayLink(); });
    m_DisplayLink->SetFrameInterval(DisplayLinkIntervalAtCreation(targetFrameRate));
    // Added to the running application's loop, which fires it at every vertical blank.
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        application->AddDisplayLink(m_DisplayLink.get());
    }
}

void FramePump::RepaintDisplayLink()
{
    // Paused until the posted repaint has run, so at most one repaint is ever queued.
    m_DisplayLink->SetPaused(true);
    m_MainQueue.Post(
        [this]
        {
            // Read when the repaint runs, not when it was posted, so resigning in between cancels
            // the frame.
            if (!m_ResignedActive)
            {
                Repaint();
            }
            m_DisplayLink->SetPaused(false);
        });
}

void FramePump::Repaint()
{
    ShellRun(m_Steps.checkOrientationRequest);
    ShellRun(m_Steps.recreateSurfaceIfNeeded);
    // The steps above run even while paused, so a turn or a surface rebuild is still handled.
    if (m_Steps.isPaused && m_Steps.isPaused())
    {
        return;
    }
    ShellRun(m_Steps.updateInput);
    ShellRun(m_Steps.prepareFrameRendering);
    ShellRun(m_Steps.runFrame);
    ShellRun(m_Steps.teardownRendering);
}

void FramePump::CallbackPresent()
{
    if (m_ResignedActive || GetShellFlags().presentSuppressed)
    {
        return;
    }
    ShellRun(m_Steps.present);
}

void FramePump::SetPresentSuppressed(bool suppressed)
{
    GetShellFlags().presentSuppressed = suppressed;
}

void FramePump::CallbackFramerateChange(int fps)
{
    // Before the link exists a change is dropped; CreateDisplayLink is given the rate when it
    // makes one.
    if (m_DisplayLink != nullptr)
    {
        m_DisplayLink->SetFrameInterval(DisplayLinkIntervalForFramerateChange(fps));
    }
}
