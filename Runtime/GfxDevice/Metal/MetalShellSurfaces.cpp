/*
 * Lets the shell create, bind, blit and destroy Metal render surfaces through a single back-end
 * object. Surfaces arrive as base pointers and are cast to Metal records; creating over an
 * existing surface resets that record in place, so its address stays the same. Frame, binding and
 * present calls are passed on to the device's Metal functions, and the object keeps no state of
 * its own. The blit records its GPU commands here, between ending the current pass and activating
 * the same targets again.
 */
#include "Runtime/GfxDevice/Metal/MetalShellSurfaces.h"

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"

#include <algorithm>

namespace
{
MetalSurfaceRecord* AsRecord(RenderSurfaceBase* surface)
{
    // The cast is unchecked, so each surface passed in has to be a Metal record. Null stays null.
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
        // Read first, because the reset wipes the record; passing the id back in lets the surface
        // keep it.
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
        // With id 0 the depth texture made next is not registered under any id.
        MetalSurfaceRecord* record =
            CreateRenderSurfaceMetal(AsRecord(surface), false, 2, 0, SizeOf(desc, backBuffer), 0);
        CreateMetalSurfaceTexture(*record, 2, MetalApi::kPixelFormatDepth32Float);
        return record;
    }

    // Wraps depth and stencil textures made elsewhere instead of creating one. The record takes
    // references of its own, so DestroySurface can treat it like any other surface.
    RenderSurfaceBase* CreateDepthSurfaceOverTextures(RenderSurfaceBase* surface, bool backBuffer, void* depthTexture,
                                                      void* stencilTexture, const VorlaSurfaceDesc& desc) override
    {
        MetalSurfaceRecord* record =
            CreateRenderSurfaceMetal(AsRecord(surface), false, 2, 0, SizeOf(desc, backBuffer), 0);
        MetalApi::Assign(record->primaryTexture, static_cast<MetalApi::Texture*>(depthTexture));
        MetalApi::Assign(record->secondaryTexture, static_cast<MetalApi::Texture*>(stencilTexture));
        return record;
    }

    // The pass into the current target ends and the texture is copied into its colour texture from
    // the top-left corner; the copy neither scales nor flips, so only the part both sizes share
    // arrives (this layer draws no textured quads).
    void BlitToScreen(const ShellColorObjects& source, int width, int height, int screenWidth,
                      int screenHeight) override
    {
        auto* texture = static_cast<MetalApi::Texture*>(source.texture);
        const ActiveRenderTargetsMetal targets = MetalActiveTargets();
        MetalApi::Texture* screen = targets.color[0] != nullptr ? targets.color[0]->primaryTexture : nullptr;
        MetalApi::CommandBuffer* buffer = MetalCurrentCommandBuffer();
        // The checks come before the pass is ended, so a refused blit leaves the current pass
        // running. Refusing negative sizes also matters for the casts below: -1 would turn into
        // 4294967295 and no longer limit the copy.
        if (texture == nullptr || screen == nullptr || buffer == nullptr || width <= 0 || height <= 0 ||
            screenWidth <= 0 || screenHeight <= 0)
        {
            return;
        }
        // A Metal command buffer can have only one encoder open at a time, so the render encoder
        // has to end before the blit encoder is made.
        MetalEndRenderPass();
        MetalApi::Size size;
        // With a width of 1920, a screen width of 1280 and both textures at least 1280 wide, 1280
        // columns are copied. The textures' own sizes count too, since a copy may not reach
        // outside either of them.
        size.width = std::min({uint32_t(width), uint32_t(screenWidth), texture->GetWidth(), screen->GetWidth()});
        size.height = std::min({uint32_t(height), uint32_t(screenHeight), texture->GetHeight(), screen->GetHeight()});
        MetalApi::BlitCommandEncoder* blit = buffer->BlitCommandEncoderMake();
        blit->CopyFromTexture(texture, 0, 0, MetalApi::Origin{}, size, screen, 0, 0, MetalApi::Origin{});
        blit->EndEncoding();
        blit->Release();
        MetalActivateRenderTargets(&targets);
    }

    // Releases the record's textures, then frees the record. Unlike
    // GfxDeviceMetal::DestroyRenderSurface it also takes back buffer records, and it cannot clear
    // the caller's pointer, which must not be used afterwards.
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
        // The current services are read, changed and written back so that the other entries keep
        // their values.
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
