#pragma once

#include <cstdint>

// Per-frame rendering counters and the graphics memory of the screen and the render textures.
// Counted with plain arithmetic by the thread that owns the device.
class GfxDeviceStats
{
public:
    struct DrawStats
    {
        int32_t renderTargetChanges = 0;
        int32_t vertexBufferUploads = 0;
        int32_t vertexBufferUploadBytes = 0;
        int32_t indexBufferUploads = 0;
        int32_t indexBufferUploadBytes = 0;
        int32_t reserved = 0;
        int32_t drawCalls = 0;
        // Per draw range: 1, the primitive count, the primitive count again, the vertex count.
        int32_t drawCounters[4] = {};
    };

    struct BatchStats
    {
        int32_t batches = 0;
        int32_t objects = 0;
        int32_t primitives = 0;
        int32_t vertices = 0;
    };

    struct FrameCounters
    {
        int32_t counter = 0;
        int64_t values[2] = {};
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Values below 0 keep the stored figure; width and height are always taken. Screen bytes are
    // width * height * (front + max(samples, 1) * (back + depth)), at most 2147483647.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t backBufferBPP, int32_t frontBufferBPP,
                                 int32_t depthBPP, int32_t antiAliasing);

    // Clears the frame counters; screen figures, render texture bytes and the frame timer stay.
    void ResetStats();
    // Clears the further frame counters and the frame time only.
    void ResetStatsTiming();
    // The frame timer reads GetTimeSinceStartup, or the clock (seconds) a test sets; nullptr restores
    // the real one.
    using FrameTimerClock = double (*)();
    static void SetFrameTimerClockForTests(FrameTimerClock clock);
    void BeginFrameTimer();
    // Adds the time since BeginFrameTimer; answers (new total, previous total).
    void EndFrameTimer(float* newTotal = nullptr, float* previousTotal = nullptr);
    // The frame counters and the frame time, not the screen figures or render texture bytes.
    static void CopyStats(GfxDeviceStats& destination, const GfxDeviceStats& source);

    void AddStaticBatch(int32_t primitives, int32_t vertices, int32_t objects);
    void AddDynamicBatch(int32_t primitives, int32_t vertices, int32_t objects);

    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }

    // One mesh skinned on the graphics processor.
    void AddSkinnedMesh(int32_t vertices)
    {
        ++m_SkinnedMeshes;
        m_SkinnedVertices += vertices;
    }

    // Shadow-caster draw entries of every shadow-map cascade rendered this frame.
    void AddShadowCasters(int32_t count) { m_ShadowCasters += count; }

    DrawStats m_Draw;
    BatchStats m_Dynamic;
    BatchStats m_Static;
    int32_t m_SetPassCalls = 0;
    int32_t m_SkinnedMeshes = 0;
    int32_t m_SkinnedVertices = 0;
    int32_t m_ShadowCasters = 0;
    int64_t m_PresentCounter = 0;
    int64_t m_DynamicBatchingTicks = 0; // monotonic tick counter units
    FrameCounters m_Frame;
    int32_t m_ScreenWidth = 64;
    int32_t m_ScreenHeight = 64;
    int32_t m_FrontBufferBPP = 4;
    int32_t m_BackBufferBPP = 4;
    int32_t m_DepthBPP = 4;
    int32_t m_AntiAliasing = 0;
    int32_t m_ScreenBytes = 64 * 64 * (4 + 4 + 4);
    int64_t m_RenderTextureBytes = 0;
    uint8_t m_FurtherCounters[64] = {};
    double m_FrameTimerStart = 0.0;
    float m_FrameTime = 0.0f;
    bool m_FrameTimerRunning = false;
};
