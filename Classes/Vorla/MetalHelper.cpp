/*
 * Makes the Metal textures of a display, wraps them as engine render surfaces and takes each frame
 * from drawable to present. Drawing goes straight to the drawable, into a multisampled texture
 * that resolves, or into a separate target that is blitted to the screen at the end. The create
 * functions build on each other: the system surface fixes the colour format, the textures use it,
 * and the render buffers wrap the textures. Per frame, StartFrameRenderingMTL attaches the new
 * drawable's texture before anything is bound, and the present is recorded before TeardownFrameMTL
 * commits.
 */
#include "Classes/Vorla/MetalHelper.h"

#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Platform/Metal/MetalLayer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalApi.h"
#include "Runtime/Player/ShellRenderingInterface.h"

#include <atomic>

namespace
{
// Not owned here. While it is null, frames are started with null surfaces.
VorlaDisplaySurfaceMTL* g_MainDisplaySurfaceMTL = nullptr;
// Numbers the frames for the device; the completion thread only reads the value captured at teardown.
std::atomic<int32_t> g_FrameCounter{0};

// Makes a texture of the target size, not the screen size. The result is null without a device;
// otherwise the caller stores it in the surface, whose destroy functions release it.
MetalApi::Texture* NewSurfaceTexture(const VorlaDisplaySurfaceMTL* surface, uint32_t format, bool multisample)
{
    if (surface->device == nullptr)
    {
        return nullptr;
    }
    MetalApi::TextureDescriptor desc;
    desc.textureType = multisample ? MetalApi::kTextureType2DMultisample : MetalApi::kTextureType2D;
    desc.pixelFormat = MetalApi::PixelFormat(format);
    desc.width = surface->targetWidth;
    desc.height = surface->targetHeight;
    desc.depth = 1;
    desc.mipmapLevelCount = 1;
    desc.sampleCount = multisample ? uint32_t(surface->sampleCount) : 1;
    return surface->device->NewTextureWithDescriptor(desc);
}

// The pair the engine draws into: the target pair when complete, else the screen pair.
void MainPair(const VorlaDisplaySurfaceMTL* surface, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    // Both must be set, so that colour and depth always come from the same pair.
    if (surface->targetColorBuffer != nullptr && surface->targetDepthBuffer != nullptr)
    {
        color = surface->targetColorBuffer;
        depth = surface->targetDepthBuffer;
    }
    else
    {
        color = surface->systemColorBuffer;
        depth = surface->systemDepthBuffer;
    }
}
} // namespace

void InitRenderingMTL()
{
    hasMultisample = true;
}

void CreateSystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface)
{
    MetalApi::ReleaseAndClear(surface->systemColorTexture);
    const uint32_t format = surface->srgb != 0 ? kMetalPixelFormatBGRA8UnormSRGB : kMetalPixelFormatBGRA8Unorm;
    if (surface->layer != nullptr)
    {
        MetalLayerKit::MetalLayer& layer = *surface->layer;
        layer.SetPresentsWithTransaction(false);
        layer.SetDrawsAsynchronously(true);
        layer.SetOpaqueBackgroundColor(0, 0, 0, 1);
        layer.SetDevice(surface->device);
        layer.SetPixelFormat(MetalApi::PixelFormat(format));
        // The textures of a framebuffer-only layer can serve only as render targets; turning this
        // off also lets them be read or copied.
        layer.SetFramebufferOnly(false);
    }
    // CreateRenderingSurfaceMTL makes its textures in this format, so this function has to run
    // before it.
    surface->colorFormat = format;
}

void DestroySystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface)
{
    MetalApi::ReleaseAndClear(surface->systemColorTexture);
}

void CreateRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface)
{
    // Lets go of the earlier textures first, so the function can be called again after a change of
    // size or sample count without leaking them.
    DestroyRenderingSurfaceMTL(surface);
    if (HasSeparateTarget(*surface))
    {
        if (CreateTargetInTextureCache(surface))
        {
            auto* texture =
                static_cast<MetalApi::Texture*>(GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture));
            // This texture comes from the cache and was not newly made for the surface, so it goes
            // through Assign rather than the plain store used below.
            MetalApi::Assign(surface->targetColorTexture, texture);
        }
        else
        {
            surface->targetColorTexture = NewSurfaceTexture(surface, surface->colorFormat, false);
        }
        if (surface->targetColorTexture != nullptr)
        {
            surface->targetColorTexture->SetLabel("targetColorRT");
        }
    }
    // Does not depend on a separate target: with 4 samples and no such target only this texture is
    // made, and it resolves into the drawable.
    if (surface->sampleCount > 1)
    {
        surface->targetMsaaColorTexture = NewSurfaceTexture(surface, surface->colorFormat, true);
        if (surface->targetMsaaColorTexture != nullptr)
        {
            surface->targetMsaaColorTexture->SetLabel("targetAAColorRT");
        }
    }
}

void DestroyRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface)
{
    MetalApi::ReleaseAndClear(surface->targetColorTexture);
    MetalApi::ReleaseAndClear(surface->targetMsaaColorTexture);
    // This platform's texture caches are never made, so there is nothing of theirs to release.
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
}

void CreateSharedDepthbufferMTL(VorlaDisplaySurfaceMTL* surface)
{
    DestroySharedDepthbufferMTL(surface);
    // Metal wants the same sample count on all attachments of a pass, so depth and stencil follow
    // the condition used for the multisampled colour texture.
    const bool multisample = surface->sampleCount > 1;
    surface->depthTexture = NewSurfaceTexture(surface, kMetalPixelFormatDepth32Float, multisample);
    surface->stencilTexture = NewSurfaceTexture(surface, kMetalPixelFormatStencil8, multisample);
}

void DestroySharedDepthbufferMTL(VorlaDisplaySurfaceMTL* surface)
{
    MetalApi::ReleaseAndClear(surface->depthTexture);
    MetalApi::ReleaseAndClear(surface->stencilTexture);
}

void CreateRenderBuffersMTL(VorlaDisplaySurfaceMTL* surface)
{
    const VorlaSurfaceDesc target = TargetSurfaceDesc(*surface);
    const VorlaSurfaceDesc screen = ScreenSurfaceDesc(*surface);

    if (surface->targetMsaaColorTexture != nullptr)
    {
        // Draws into the multisampled texture and resolves into the target texture. Without a
        // separate target the latter is null here, and StartFrameRenderingMTL supplies the
        // drawable's texture instead.
        surface->targetColorBuffer = VorlaCreateColorSurfaceMTL(
            surface->targetColorBuffer, surface->targetMsaaColorTexture, surface->targetColorTexture, target);
    }
    else if (surface->targetColorTexture != nullptr)
    {
        surface->targetColorBuffer =
            VorlaCreateColorSurfaceMTL(surface->targetColorBuffer, surface->targetColorTexture, nullptr, target);
    }
    else
    {
        // The drawable's texture is attached at each frame's start.
        surface->targetColorBuffer = VorlaCreateColorSurfaceMTL(surface->targetColorBuffer, nullptr, nullptr, screen);
    }
    surface->targetDepthBuffer =
        VorlaCreateDepthSurfaceMTL(surface->targetDepthBuffer, surface->depthTexture, surface->stencilTexture, target);

    // The screen pair is needed only to blit a separate target; otherwise the target pair already
    // draws to the screen. Its colour texture arrives with the drawable of each frame.
    if (surface->targetColorTexture != nullptr)
    {
        surface->systemColorBuffer = VorlaCreateColorSurfaceMTL(surface->systemColorBuffer, nullptr, nullptr, screen);
        surface->systemDepthBuffer = VorlaCreateDepthSurfaceMTL(surface->systemDepthBuffer, nullptr, nullptr, screen);
    }
    else
    {
        VorlaDestroySurface(kVorlaApiMetal, surface->systemColorBuffer);
        VorlaDestroySurface(kVorlaApiMetal, surface->systemDepthBuffer);
        // MainPair and PreparePresentMTL test these pointers, so they must not keep pointing at
        // destroyed surfaces.
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

void DestroyRenderBuffersMTL(VorlaDisplaySurfaceMTL* surface)
{
    DestroyDisplayRenderBuffers(surface);
}

// Goes from the dependent objects to their sources: engine surfaces before the textures they wrap,
// textures and drawable before the queue, the device and the layer.
void ReleaseSurfaceObjectsMTL(VorlaDisplaySurfaceMTL* surface)
{
    DestroyRenderBuffersMTL(surface);
    DestroySharedDepthbufferMTL(surface);
    DestroyRenderingSurfaceMTL(surface);
    DestroySystemRenderingSurfaceMTL(surface);
    EndFrameRenderingMTL(surface);
    MetalApi::ReleaseAndClear(surface->commandQueue);
    MetalApi::ReleaseAndClear(surface->device);
    MetalApi::ReleaseAndClear(surface->layer);
}

void StartFrameRenderingMTL(VorlaDisplaySurfaceMTL* surface)
{
    // The previous drawable is given back before the next is requested, because a layer has only a
    // few and waits when none is free.
    MetalApi::ReleaseAndClear(surface->drawable);
    if (surface->layer != nullptr)
    {
        surface->drawable = surface->layer->NextDrawable();
    }
    // With no drawable the surfaces stay as they were, and PresentMTL finds the null drawable and
    // presents nothing this frame.
    if (surface->drawable == nullptr)
    {
        return;
    }
    MetalApi::Assign(surface->systemColorTexture, surface->drawable->GetTexture());
    if (surface->systemColorTexture == nullptr)
    {
        VorlaDetachSurfaceFromCameras(surface->targetColorBuffer, surface->targetDepthBuffer);
        return;
    }
    // The drawable's texture goes where the last drawing step ends: into the screen pair for a
    // separate target, as the resolve destination for multisampling, or directly as the colour
    // surface.
    if (surface->targetColorTexture != nullptr)
    {
        surface->systemColorBuffer = VorlaCreateColorSurfaceMTL(surface->systemColorBuffer, surface->systemColorTexture,
                                                                nullptr, ScreenSurfaceDesc(*surface));
    }
    else if (surface->targetMsaaColorTexture != nullptr)
    {
        surface->targetColorBuffer =
            VorlaCreateColorSurfaceMTL(surface->targetColorBuffer, surface->targetMsaaColorTexture,
                                       surface->systemColorTexture, TargetSurfaceDesc(*surface));
    }
    else
    {
        surface->targetColorBuffer = VorlaCreateColorSurfaceMTL(surface->targetColorBuffer, surface->systemColorTexture,
                                                                nullptr, TargetSurfaceDesc(*surface));
    }
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Picked only now, because the calls above may have stored a new colour surface.
    MainPair(surface, color, depth);
    VorlaBindSurfacesMTL(color, depth);
}

void EndFrameRenderingMTL(VorlaDisplaySurfaceMTL* surface)
{
    MetalApi::ReleaseAndClear(surface->systemColorTexture);
    MetalApi::ReleaseAndClear(surface->drawable);
}

void SetMainDisplaySurfaceMTL(VorlaDisplaySurfaceMTL* surface)
{
    g_MainDisplaySurfaceMTL = surface;
}

int32_t GetFrameCounterMTL()
{
    // Only the number itself is wanted and no other data depends on it, so relaxed order is
    // enough.
    return g_FrameCounter.load(std::memory_order_relaxed);
}

void PrepareMainDisplayFrameMTL()
{
    // fetch_add returns the old value, so adding one gives this frame's own number; the first
    // frame is 1.
    const int32_t frame = g_FrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (g_MainDisplaySurfaceMTL != nullptr)
    {
        MainPair(g_MainDisplaySurfaceMTL, color, depth);
    }
    VorlaStartFrameMTL(color, depth, frame);
}

void TeardownFrameMTL()
{
    auto* buffer = static_cast<MetalApi::CommandBuffer*>(VorlaTakeCommandBufferMTL());
    // With no command buffer there is nothing to commit, and no completion is reported for this
    // frame.
    if (buffer == nullptr)
    {
        return;
    }
    // Captured by value, since the counter may move on before the work is done: frame 7 finishing
    // after frame 8 has begun still reports 7.
    const int32_t frame = g_FrameCounter.load(std::memory_order_relaxed);
    // Runs on the layer's completion thread: it only hands the number back.
    buffer->AddCompletedHandler([frame](MetalApi::CommandBuffer*) { VorlaFrameCompletedMTL(frame); });
    // Metal accepts completion handlers only before the commit, so the order of these two calls
    // matters.
    buffer->Commit();
    buffer->Release();
}

void PreparePresentMTL(VorlaDisplaySurfaceMTL* surface)
{
    // The capture reads the pair the engine drew into, so it comes before the screen pair is bound
    // for the blit below.
    if (surface->screenCaptureAllowed != 0 && VorlaIsScreenCapturePending())
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        MainPair(surface, color, depth);
        VorlaBindSurfacesMTL(color, depth);
        VorlaCaptureScreen();
    }
    // Without a separate target the picture is already in the drawable or resolves into it, so no
    // blit is needed.
    if (surface->targetColorTexture != nullptr)
    {
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
        {
            AssertString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            return;
        }
        VorlaBindSurfacesMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
        // Source and destination sizes are passed separately because they can differ, for example
        // a 1280x720 target on a 1920x1080 screen.
        VorlaBlitToScreenMTL(surface->targetColorTexture, int(surface->targetWidth), int(surface->targetHeight),
                             int(surface->systemWidth), int(surface->systemHeight));
    }
    NotifyFrameResolved();
}

void PresentMTL(VorlaDisplaySurfaceMTL* surface)
{
    MetalApi::CommandBuffer* buffer = MetalCurrentCommandBuffer();
    // The drawable is missing when StartFrameRenderingMTL got none or EndFrameRenderingMTL has
    // already released it.
    if (surface->drawable == nullptr || buffer == nullptr)
    {
        return;
    }
    buffer->PresentDrawable(surface->drawable->GetTexture());
}
