#pragma once

#include "Classes/VorlaAppControllerRendering.h"

#include <functional>

namespace VorlaKit
{
class MainQueue;
} // namespace VorlaKit

// The application delegate: turns the application's life-cycle calls into calls on the engine-side
// shell interface and owns the frame pump. The engine steps are given to it, so that the shell and
// tests can run it on the headless kit.
struct AppControllerEngine
{
    std::function<void()> startEngineNoGraphics;
    std::function<int()> selectRenderingAPI; // the chosen interface
    std::function<void()> createUI;
    std::function<void()> startEngineGraphics;
    std::function<void()> updateDisplayList;
    std::function<void()> loadFirstScene;
    std::function<void()> showGameUI;
    std::function<void(bool)> setFocus;
    std::function<bool()> isPaused;
    std::function<void(bool)> setPaused;
    std::function<void()> notifyPausing;
    std::function<void()> notifyResuming;
    std::function<void()> runFrame;
    std::function<void()> runWillResignCallback;
    std::function<int()> backgroundBehavior; // the player setting "iosAppInBackgroundBehavior"
    std::function<int()> targetFrameRate;
    std::function<void()> recreateSurfaceIfNeeded;
    std::function<void()> shutdown;
};

class VorlaAppController
{
public:
    VorlaAppController(VorlaKit::MainQueue& mainQueue, AppControllerEngine engine, FramePumpSteps frameSteps);

    bool DidFinishLaunching();
    void DidBecomeActive();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DidReceiveMemoryWarning();
    void WillTerminate();

    // All four orientations.
    int SupportedInterfaceOrientations() const { return 30; }

    // The second start-up phase, scheduled by the first become-active.
    void StartVorla();

    bool IsGameUIShown() const { return m_GameUIShown; }

    int GetRenderingAPI() const { return m_RenderingAPI; }

    FramePump& GetFramePump() { return m_FramePump; }

private:
    VorlaKit::MainQueue& m_MainQueue;
    AppControllerEngine m_Engine;
    FramePump m_FramePump;
    int m_RenderingAPI = apiNone;
    bool m_GameUIShown = false;
    bool m_StartScheduled = false;
    bool m_Terminated = false;
};
