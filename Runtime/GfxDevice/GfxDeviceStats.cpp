#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include "Runtime/Core/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
std::atomic<GfxDeviceStats::FrameTimerClock> g_FrameTimerClock{nullptr};

double FrameTimerNow()
{
    const GfxDeviceStats::FrameTimerClock clock = g_FrameTimerClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : GetTimeSinceStartup();
}
} // namespace

GfxDeviceStats::GfxDeviceStats() = default;

void GfxDeviceStats::SetFrameTimerClockForTests(FrameTimerClock clock)
{
    g_FrameTimerClock.store(clock, std::memory_order_release);
}

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t backBufferBPP, int32_t frontBufferBPP,
                                     int32_t depthBPP, int32_t antiAliasing)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (backBufferBPP >= 0)
    {
        m_BackBufferBPP = backBufferBPP;
    }
    if (frontBufferBPP >= 0)
    {
        m_FrontBufferBPP = frontBufferBPP;
    }
    if (depthBPP >= 0)
    {
        m_DepthBPP = depthBPP;
    }
    if (antiAliasing >= 0)
    {
        m_AntiAliasing = antiAliasing;
    }
    // In 64 bits: a large multisampled screen would wrap the 32-bit field.
    const int64_t samples = std::max<int64_t>(m_AntiAliasing, 1);
    const int64_t bytes = int64_t(m_ScreenWidth) * int64_t(m_ScreenHeight) *
                          (int64_t(m_FrontBufferBPP) + samples * (int64_t(m_BackBufferBPP) + int64_t(m_DepthBPP)));
    m_ScreenBytes = int32_t(std::clamp<int64_t>(bytes, 0, 2147483647));
}

void GfxDeviceStats::ResetStats()
{
    m_Draw = DrawStats();
    m_Dynamic = BatchStats();
    m_Static = BatchStats();
    m_SetPassCalls = 0;
    m_SkinnedMeshes = 0;
    m_SkinnedVertices = 0;
    m_ShadowCasters = 0;
    m_PresentCounter = 0;
    m_DynamicBatchingTicks = 0;
    m_Frame = FrameCounters();
    std::memset(m_FurtherCounters, 0, sizeof(m_FurtherCounters));
}

void GfxDeviceStats::ResetStatsTiming()
{
    m_Frame = FrameCounters();
    m_FrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameTimer()
{
    m_FrameTimerRunning = true;
    m_FrameTimerStart = FrameTimerNow();
}

void GfxDeviceStats::EndFrameTimer(float* newTotal, float* previousTotal)
{
    const float previous = m_FrameTime;
    m_FrameTimerRunning = false;
    m_FrameTime += float(FrameTimerNow() - m_FrameTimerStart);
    if (newTotal != nullptr)
    {
        *newTotal = m_FrameTime;
    }
    if (previousTotal != nullptr)
    {
        *previousTotal = previous;
    }
}

void GfxDeviceStats::CopyStats(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.m_Draw = source.m_Draw;
    destination.m_Dynamic = source.m_Dynamic;
    destination.m_Static = source.m_Static;
    destination.m_SetPassCalls = source.m_SetPassCalls;
    destination.m_SkinnedMeshes = source.m_SkinnedMeshes;
    destination.m_SkinnedVertices = source.m_SkinnedVertices;
    destination.m_ShadowCasters = source.m_ShadowCasters;
    destination.m_PresentCounter = source.m_PresentCounter;
    destination.m_DynamicBatchingTicks = source.m_DynamicBatchingTicks;
    destination.m_Frame = source.m_Frame;
    std::memcpy(destination.m_FurtherCounters, source.m_FurtherCounters, sizeof(source.m_FurtherCounters));
    destination.m_FrameTime = source.m_FrameTime;
}

void GfxDeviceStats::AddStaticBatch(int32_t primitives, int32_t vertices, int32_t objects)
{
    m_Static.batches += 1;
    m_Static.objects += objects;
    m_Static.primitives += primitives;
    m_Static.vertices += vertices;
}

void GfxDeviceStats::AddDynamicBatch(int32_t primitives, int32_t vertices, int32_t objects)
{
    m_Dynamic.batches += 1;
    m_Dynamic.objects += objects;
    m_Dynamic.primitives += primitives;
    m_Dynamic.vertices += vertices;
}
