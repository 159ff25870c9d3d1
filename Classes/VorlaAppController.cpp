#include "Classes/VorlaAppController.h"

#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>
#include <utility>

namespace
{
void AppControllerLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

template <class Function, class... Args>
void AppControllerCall(const Function& function, Args... args)
{
    if (function)
    {
        function(args...);
    }
}
} // namespace

VorlaAppController::VorlaAppController(VorlaKit::MainQueue& mainQueue, AppControllerEngine engine,
                                       FramePumpSteps frameSteps)
    : m_MainQueue(mainQueue)
    , m_Engine(std::move(engine))
    , m_FramePump(mainQueue, std::move(frameSteps))
{
}

bool VorlaAppController::DidFinishLaunching()
{
    AppControllerLine("-> applicationDidFinishLaunching()");
    AppControllerCall(m_Engine.startEngineNoGraphics);
    m_RenderingAPI = m_Engine.selectRenderingAPI ? m_Engine.selectRenderingAPI() : apiNone;
    AppControllerCall(m_Engine.createUI);
    return true;
}

void VorlaAppController::DidBecomeActive()
{
    AppControllerLine("-> applicationDidBecomeActive()");
    if (m_GameUIShown)
    {
        if (m_Engine.isPaused && m_Engine.isPaused())
        {
            AppControllerCall(m_Engine.setPaused, false);
            AppControllerCall(m_Engine.notifyResuming);
        }
        AppControllerCall(m_Engine.setFocus, true);
    }
    else if (!m_StartScheduled)
    {
        // Deferred, so that the heavy second phase runs after this callback has returned.
        m_StartScheduled = true;
        m_MainQueue.PostDelayed([this] { StartVorla(); }, 0);
    }
    m_FramePump.SetResignedActive(false);
}

void VorlaAppController::StartVorla()
{
    if (m_GameUIShown)
    {
        AssertString("[VorlaAppController startVorla:] called after Vorla has been initialized");
        return;
    }
    AppControllerCall(m_Engine.startEngineGraphics);
    AppControllerCall(m_Engine.updateDisplayList);
    AppControllerCall(m_Engine.loadFirstScene);
    AppControllerCall(m_Engine.showGameUI);
    m_GameUIShown = true;
    m_FramePump.CreateDisplayLink(m_Engine.targetFrameRate ? m_Engine.targetFrameRate() : -1);
    AppControllerCall(m_Engine.setFocus, true);
}

void VorlaAppController::WillResignActive()
{
    AppControllerLine("-> applicationWillResignActive()");
    if (m_GameUIShown)
    {
        AppControllerCall(m_Engine.runWillResignCallback);
        AppControllerCall(m_Engine.setFocus, false);
        const int behavior = m_Engine.backgroundBehavior ? m_Engine.backgroundBehavior() : 0;
        if (behavior < 2)
        {
            AppControllerCall(m_Engine.notifyPausing);
            AppControllerCall(m_Engine.runFrame);
            // Reaches the main queue after this handler, and then only resumes the display link.
            if (m_FramePump.GetDisplayLink() != nullptr)
            {
                m_FramePump.RepaintDisplayLink();
            }
            AppControllerCall(m_Engine.setPaused, true);
        }
    }
    m_FramePump.SetResignedActive(true);
}

void VorlaAppController::DidEnterBackground()
{
    AppControllerLine("-> applicationDidEnterBackground()");
}

void VorlaAppController::WillEnterForeground()
{
    AppControllerLine("-> applicationWillEnterForeground()");
    if (m_GameUIShown)
    {
        AppControllerCall(m_Engine.recreateSurfaceIfNeeded);
    }
}

void VorlaAppController::DidReceiveMemoryWarning()
{
    AppControllerLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void VorlaAppController::WillTerminate()
{
    AppControllerLine("-> applicationWillTerminate()");
    if (!m_Terminated)
    {
        m_Terminated = true;
        AppControllerCall(m_Engine.shutdown);
    }
}
