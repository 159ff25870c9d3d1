#pragma once

// A shell for tests of the Metal device on the recording layer: it installs the shell's Metal calls
// (a recording device and queue, the bundle, a target resolution, a system version) and runs the
// shell's side of a frame: the start (drawable-like textures handed over as the back buffer) and the
// teardown (take the command buffer, add a completion handler reporting the frame, commit).

#include "Platform/Metal/RecordingMetal.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include <atomic>

namespace RecordingMetal
{
class TestMetalShell
{
public:
    TestMetalShell(int width = 64, int height = 32);
    ~TestMetalShell();
    TestMetalShell(const TestMetalShell&) = delete;
    TestMetalShell& operator=(const TestMetalShell&) = delete;

    RecordingDevice& GetDevice() { return *m_Device; }

    RecordingBundle& GetBundle() { return m_Bundle; }

    void SetSystemVersion(int major, int minor);
    bool IsSystem81OrLater() const;

    // The shell's frame counter after its increment, then MetalStartFrame with the back buffer.
    int32_t PrepareFrame();
    // Takes the frame's command buffer, adds the completion report and commits it.
    void TeardownFrame();

    // How often the device asked the shell to start frame rendering.
    int32_t GetStartFrameRenderingCount() const { return m_StartFrameRendering; }

    int32_t GetPresentCount() const { return m_Presents; }

    int32_t GetClearDrawCount() const { return m_ClearDraws; }

    int32_t GetFrameCounter() const { return m_FrameCounter; }

    MetalSurfaceRecord& GetBackBufferColor() { return m_Color; }

    MetalSurfaceRecord& GetBackBufferDepth() { return m_Depth; }

    MetalApi::Texture* GetDrawable() const { return m_Color.primaryTexture; }

private:
    static TestMetalShell* s_Current;

    RecordingDevice* m_Device = nullptr;
    MetalApi::CommandQueue* m_Queue = nullptr;
    RecordingBundle m_Bundle;
    int m_Width;
    int m_Height;
    int m_VersionMajor = 9;
    int m_VersionMinor = 0;
    int32_t m_FrameCounter = 0;
    int32_t m_StartFrameRendering = 0;
    int32_t m_Presents = 0;
    int32_t m_ClearDraws = 0;
    MetalSurfaceRecord m_Color;
    MetalSurfaceRecord m_Depth;
};
} // namespace RecordingMetal
