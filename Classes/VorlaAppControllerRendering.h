#pragma once

#include <functional>
#include <memory>

namespace VorlaKit
{
class MainQueue;
class DisplayLink;
} // namespace VorlaKit

// The rendering side of the application controller: the choice of rendering interface, the display
// link that paces frames, one engine frame per tick, and the engine's present and frame-rate calls.

enum RenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// A probe answers whether the interface can be used here (it may make a context as it goes).
struct RenderingAPIProbes
{
    std::function<bool()> metal;
    std::function<bool()> gles3;
    std::function<bool()> gles2;
};

// Allowed when the setting is -1 (automatic) or not below the interface's value.
bool IsRenderingAPIAllowedBySetting(int targetIOSGraphics, int api);
// Metal (system 8 or later), then OpenGL ES 3 (system 7 or later), then OpenGL ES 2: the first that is
// allowed and whose probe succeeds; apiNone when none does.
int SelectRenderingAPI(const RenderingAPIProbes& probes, int systemMajor, int targetIOSGraphics);
// The process-wide choice, set once by the shell.
int VorlaSelectedRenderingAPI();
void SetSelectedRenderingAPI(int api);

// 60 / fps with 0 or less taken as 30 and more than 60 as 60.
int DisplayLinkIntervalAtCreation(int targetFrameRate);
// 1 below 1, else 60 / fps, at least 1.
int DisplayLinkIntervalForFramerateChange(int fps);

// What one frame runs, in order; the shell fills it with the view handling, the display manager and
// the engine's entry points, tests with recorders.
struct FramePumpSteps
{
    std::function<void()> checkOrientationRequest;
    std::function<void()> recreateSurfaceIfNeeded;
    std::function<bool()> isPaused;
    std::function<void()> updateInput;
    std::function<void()> prepareFrameRendering;
    std::function<void()> runFrame;
    std::function<void()> teardownRendering;
    std::function<void()> present;
};

class FramePump
{
public:
    FramePump(VorlaKit::MainQueue& mainQueue, FramePumpSteps steps);
    ~FramePump();
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    void CreateDisplayLink(int targetFrameRate);

    VorlaKit::DisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }

    FramePumpSteps& GetSteps() { return m_Steps; }

    // The display link's target: pauses the link and posts one repaint, which runs unless the
    // application resigned active and resumes the link in every case.
    void RepaintDisplayLink();
    void Repaint();
    // The engine asks for the frame to be shown: nothing while resigned active or suppressed.
    void CallbackPresent();
    void CallbackFramerateChange(int fps);

    void SetResignedActive(bool resigned) { m_ResignedActive = resigned; }

    bool IsResignedActive() const { return m_ResignedActive; }

    // Set by the views around surface rebuilds and the extra frames of showing the game (the
    // shell-wide flag).
    void SetPresentSuppressed(bool suppressed);

private:
    VorlaKit::MainQueue& m_MainQueue;
    FramePumpSteps m_Steps;
    std::unique_ptr<VorlaKit::DisplayLink> m_DisplayLink;
    bool m_ResignedActive = false;
};
