#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"

namespace
{
MetalSurfaceRecord* AsRecord(RenderSurfaceBase* surface)
{
    return static_cast<MetalSurfaceRecord*>(surface);
}

MetalSurfaceSize SizeOf(const VorlaSurfaceDesc& desc, bool backBuffer)
{
    return MetalSurfaceSize{int32_t(desc.width), int32_t(desc.height), desc.samples, backBuffer ? 1 : 0};
}

class MetalShellSurfaces final : public ShellSurfaceBackend
{
public:
    // Wraps the shell's target and resolve textures (retained by the record) as a colour surface.
    RenderSurfaceBase* CreateColorSurface(RenderSurfaceBase* surface, bool backBuffer, const ShellColorObjects& objects,
                                          const VorlaSurfaceDesc& desc) override
    {
        const TextureID id = surface != nullptr ? surface->textureID : 0;
        MetalSurfaceRecord* record =
            CreateRenderSurfaceMetal(AsRecord(surface), true, 2, id, SizeOf(desc, backBuffer), 0);
        MetalApi::Assign(record->primaryTexture, static_cast<MetalApi::Texture*>(objects.texture));
        MetalApi::Assign(record->secondaryTexture, static_cast<MetalApi::Texture*>(objects.resolveTexture));
        return record;
    }

    // A depth surface with a depth texture of its own (the shell has no depth object on Metal).
    RenderSurfaceBase* CreateDepthSurface(RenderSurfaceBase* surface, bool backBuffer, uint32_t, uint32_t,
                                          const VorlaSurfaceDesc& desc) override
    {
        MetalSurfaceRecord* record =
            CreateRenderSurfaceMetal(AsRecord(surface), false, 2, 0, SizeOf(desc, backBuffer), 0);
        CreateMetalSurfaceTexture(*record, 2, MetalApi::kPixelFormatDepth32Float);
        return record;
    }

    void DestroySurface(RenderSurfaceBase* surface) override
    {
        MetalSurfaceRecord* record = AsRecord(surface);
        if (record == nullptr)
        {
            return;
        }
        MetalApi::ReleaseAndClear(record->primaryTexture);
        MetalApi::ReleaseAndClear(record->secondaryTexture);
        DestroySurfaceRecordMetal(record);
    }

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
