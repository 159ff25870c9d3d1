/*
 * Holds the process-wide capability record and, from its probed values and the machine's memory
 * size, works out whether deferred lighting can run. UpdateDeferredCaps reads the record as it
 * stands, so the probe must fill it first.
 */
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

#include <unistd.h>

#include <atomic>

namespace
{
constexpr int kRenderTextureDepth = 1;
constexpr int kRenderTextureDefault = 7;
constexpr int kRenderTextureDefaultHDR = 9;
constexpr int kSupportedTextureFormats = 22; // formats 0 to 21
constexpr int32_t kDeferredLightingMinimumMemoryMB = 449;

std::atomic<int32_t> g_PhysicalMemoryMB{0};
} // namespace

GfxDeviceCapsGLES* gGraphicsCapsGLES = nullptr;

GfxDeviceCaps::GfxDeviceCaps()
{
    // Formats 22 to 59 keep their zero from the header.
    for (int format = 0; format < kSupportedTextureFormats; ++format)
    {
        supportsTextureFormat[format] = 1;
    }
    supportsRenderTextureFormat[kRenderTextureDefault] = 1;
    supportsRenderTextureFormat[kRenderTextureDefaultHDR] = 1;
}

GfxDeviceCaps& GetGraphicsCaps()
{
    static GfxDeviceCaps caps;
    return caps;
}

int32_t GetPhysicalMemoryMB()
{
    // Relaxed order is enough: the number guards no other data, and racing threads merely repeat
    // the query.
    const int32_t cached = g_PhysicalMemoryMB.load(std::memory_order_relaxed);
    if (cached != 0)
    {
        return cached;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
    {
        return 0;
    }
    // Widened before multiplying, as long may be 32 bits: 1048576 pages of 4096 bytes overflow it,
    // yet give 4096 here.
    const int64_t megabytes = int64_t(pages) * int64_t(pageSize) / (1024 * 1024);
    const int32_t answer = megabytes > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(megabytes);
    g_PhysicalMemoryMB.store(answer, std::memory_order_relaxed);
    return answer;
}

void UpdateDeferredCaps(GfxDeviceCaps& caps)
{
    const int32_t memory = GetPhysicalMemoryMB();
    // Unknown memory passes; otherwise 449 fails and 450 passes.
    const bool enoughMemory = memory == 0 || memory > kDeferredLightingMinimumMemoryMB;
    caps.hasDeferredLighting = caps.shaderLevel >= 30 && caps.hasRenderToTexture &&
                               caps.supportsRenderTextureFormat[kRenderTextureDepth] && caps.hasDepthStencilTexture &&
                               caps.hasStencil && enoughMemory;
    caps.hasDeferredShading = 0;
}

std::string GetGpuUnsupportedReason(const GfxDeviceCaps&)
{
    return std::string();
}
