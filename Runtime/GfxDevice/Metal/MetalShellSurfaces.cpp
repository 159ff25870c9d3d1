#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

namespace
{
MetalSurfaceRecord* AsRecord(RenderSurfaceBase* surface)
{
    return static_cast<MetalSurfaceRecord*>(surface);
}

class MetalShellSurfaces final : public ShellSurfaceBackend
{
public:
    void SetBackbuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        MetalSetBackBufferSurfaces(AsRecord(color), AsRecord(depth));
    }

    void BindSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        ActiveRenderTargetsMetal targets;
        targets.color[0] = AsRecord(color);
        targets.colorCount = color != nullptr ? 1 : 0;
        targets.depth = AsRecord(depth);
        MetalActivateRenderTargets(&targets);
    }

    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t frameNumber) override
    {
        MetalStartFrame(AsRecord(color), AsRecord(depth), frameNumber);
    }

    void* TakeCommandBuffer() override { return MetalTakeCommandBuffer(); }

    void FrameCompleted(int32_t frameNumber) override { MetalFrameCompleted(frameNumber); }

    void RoutePresent(void (*present)()) override
    {
        MetalShellServices services = GetMetalShellServices();
        services.present = present;
        SetMetalShellServices(services);
    }
};
} // namespace

ShellSurfaceBackend& GetMetalShellSurfaces()
{
    static MetalShellSurfaces backend;
    return backend;
}
