/*
 * Builds the OpenGL ES framebuffers behind a display surface, wraps them as the engine's render
 * surfaces and carries each finished frame to the screen. The engine draws into a multisample
 * framebuffer, a separate target or the screen framebuffer itself, depending on the surface's
 * sample count and sizes. Creation runs in order: capability flags, screen framebuffer (which also
 * sets the colour format), target and multisample framebuffers, depth buffer, then the engine's
 * wrappers. At the frame's end PreparePresentGLES resolves, captures and scales the picture, and
 * PresentGLES hands it to the layer. GL names of 0 in the surface mean "not made" throughout.
 */
#include "Classes/Vorla/GlesHelper.h"

#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/DrawableLayer.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/GLContext/GLContextKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"
#include "Runtime/Player/ShellRenderingInterface.h"

#include <cstdio>

// InitRenderingGLES sets these three before surfaces are made: they decide whether multisample
// storage is created, which depth format is used and what is discarded after a frame.
bool hasDiscardFramebuffer = false;
bool hasMultisample = false;
bool hasPackedDepthStencil = false;

namespace
{
// Borrowed, not owned: nothing here frees it. Its buffers are bound at the frame's start, and its
// context is the one used for the blit to the screen.
VorlaDisplaySurfaceGLES* g_MainDisplaySurfaceGLES = nullptr;
FrameResolvedCallback g_FrameResolved = nullptr;

// GL ES enums of the drawable storage and depth formats.
constexpr uint32_t kGlesRGBA8 = 0x8058;
constexpr uint32_t kGlesDepth24Stencil8 = 0x88F0;
constexpr uint32_t kGlesDepth24 = 0x81A6;

bool IsGLES3Surface(const VorlaDisplaySurfaceGLES* surface)
{
    return surface->api == apiOpenGLES3;
}

// The multisample storage call of the surface's interface: the core call on OpenGL ES 3; on OpenGL
// ES 2 the multisample extension's call, whenever multisampling is available (storage made only when
// the discard extension is there too would leave the framebuffer incomplete without it). The driver
// gives the nearest count it supports at or above the one asked (2x may come back as 4x); a count
// above the device's highest gets the highest, where GL would refuse the storage and leave the
// framebuffer incomplete.
void MultisampleStorageGLES(int32_t samples, uint32_t format, uint32_t width, uint32_t height)
{
    if (gGles.glRenderbufferStorageMultisample != nullptr)
    {
        const int32_t maxSamples = GetGraphicsCaps().gles.maxSamples;
        // With a highest count of 4, a request for 8 becomes 4. A reported maximum of 0 or less
        // leaves the request as it is.
        if (maxSamples > 0 && samples > maxSamples)
        {
            samples = maxSamples;
        }
        gGles.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(width), GLsizei(height));
        CheckGLESError();
    }
}

// Invalidate on OpenGL ES 3, the discard extension on OpenGL ES 2 (the same table entry).
void DiscardAttachmentsGLES(GLenum target, const GLenum* attachments, GLsizei count)
{
    // The table entry is null when the driver has no such call. Skipping it is harmless to the
    // picture, as discarding is only a hint that the contents are no longer needed.
    if (gGles.glInvalidateFramebuffer != nullptr)
    {
        gGles.glInvalidateFramebuffer(target, count, attachments);
        CheckGLESError();
    }
}

// The name is taken by reference and set to 0 after the delete, so a repeated teardown does
// nothing and later checks see that the object is gone.
void DeleteFramebufferGLES(uint32_t& name)
{
    if (name != 0)
    {
        gGles.glDeleteFramebuffers(1, &name);
        CheckGLESError();
        name = 0;
    }
}

void DeleteRenderbufferGLES(uint32_t& name)
{
    if (name != 0)
    {
        gGles.glDeleteRenderbuffers(1, &name);
        CheckGLESError();
        name = 0;
    }
}

bool HasMultisampleBuffers(const VorlaDisplaySurfaceGLES* surface)
{
    // Both are needed: a surface asking for 4 samples on a device without multisampling is drawn
    // single-sampled, and a count of 1 needs no resolve.
    return hasMultisample && surface->sampleCount > 1;
}

// The framebuffer the engine draws into, and the one it resolves into.
uint32_t DrawingFramebuffer(const VorlaDisplaySurfaceGLES* surface)
{
    // Multisample storage wins over a separate target, since the target then only receives the
    // resolve. The depth buffer must hang on the framebuffer chosen here.
    if (surface->msaaFramebuffer != 0)
    {
        return surface->msaaFramebuffer;
    }
    return surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer;
}

uint32_t ResolvedFramebuffer(const VorlaDisplaySurfaceGLES* surface)
{
    // The single-sampled framebuffer that holds the finished picture at target size. With no
    // separate target, that is already the screen framebuffer.
    return surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer;
}
} // namespace

// Makes a context current for the length of a block. A null context, or the one already current,
// changes nothing, so scopes can be nested freely.
ContextScope::ContextScope(void* context)
    : m_Previous(GLKitCurrentContext())
    , m_Changed(false)
{
    if (context != nullptr && context != m_Previous)
    {
        m_Changed = GLKitSetCurrentContext(context);
    }
}

ContextScope::~ContextScope()
{
    // The old context is put back only if the switch succeeded, so a failed or needless switch
    // costs no second call.
    if (m_Changed)
    {
        GLKitSetCurrentContext(m_Previous);
    }
}

void CheckGLESErrorAt(const char* file, int line)
{
    // The entry is null until the function table is filled, and then there is nothing to ask.
    if (gGles.glGetError == nullptr)
    {
        return;
    }
    // One call takes one recorded error and clears it. The error may stem from any GL call since
    // the last check, not just the one before this line.
    const GLenum error = gGles.glGetError();
    if (error != GL_NO_ERROR)
    {
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
        std::fflush(stdout);
    }
}

void InitRenderingGLES()
{
    const int api = VorlaSelectedRenderingAPI();
    if (!(api == apiOpenGLES2 || api == apiOpenGLES3))
    {
        AssertString("api == apiOpenGLES2 || api == apiOpenGLES3");
    }
    if (api == apiOpenGLES3)
    {
        // These three features are part of core OpenGL ES 3, so no extension string is asked for.
        // On OpenGL ES 2 each depends on its own extension.
        hasDiscardFramebuffer = true;
        hasMultisample = true;
        hasPackedDepthStencil = true;
    }
    else
    {
        hasDiscardFramebuffer = VorlaHasGLExtension("GL_EXT_discard_framebuffer");
        hasMultisample = VorlaHasGLExtension("GL_APPLE_framebuffer_multisample");
        hasPackedDepthStencil = VorlaHasGLExtension("GL_OES_packed_depth_stencil");
    }
    // The display surfaces show the frame now: the device's present reaches the delegate.
    InstallShellPresentRoute();
    InstallScreenCaptureTextureSteps();
}

void* CreateSharedContext(void* context)
{
    return GLKitCreateSharedContext(context);
}

// Gives the bound renderbuffer storage of the drawable's size, so the caller must bind it first. A
// null layer leaves the size at 0 by 0.
void AttachDrawableStorage(void* /*context*/, DrawableLayer* layer)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (layer != nullptr)
    {
        layer->GetDrawableSize(width, height);
    }
    gGles.glRenderbufferStorage(GL_RENDERBUFFER, kGlesRGBA8, GLsizei(width), GLsizei(height));
    CheckGLESError();
}

void DetachDrawableStorage(void* /*context*/)
{
    // Storage from no drawable: a renderbuffer without texels.
    gGles.glRenderbufferStorage(GL_RENDERBUFFER, kGlesRGBA8, 0, 0);
    CheckGLESError();
}

void CreateSystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    ContextScope scope(surface->context);
    // Anything from an earlier call is freed first, so the function also serves to rebuild the
    // surface, for instance after a size change.
    DestroySystemRenderingSurfaceGLES(surface);
    if (surface->layer != nullptr)
    {
        surface->layer->SetOpaque(true);
        surface->layer->SetDrawableProperties(false, kGlesRGBA8);
    }
    // CreateRenderingSurfaceGLES uses this format for the multisample storage, which is why the
    // screen surface has to be made before it.
    surface->colorFormat = kGlesRGBA8;

    gGles.glGenRenderbuffers(1, &surface->systemColorRenderbuffer);
    gGles.glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    CheckGLESError();
    AttachDrawableStorage(surface->context, surface->layer);
    gGles.glGenFramebuffers(1, &surface->systemFramebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer);
    gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    surface->systemColorRenderbuffer);
    CheckGLESError();
}

void DestroySystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    ContextScope scope(surface->context);
    gGles.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLESError();
    if (surface->systemColorRenderbuffer != 0)
    {
        // The storage call works on the bound renderbuffer, so this one is bound again just to
        // drop its storage, then unbound before its name is deleted.
        gGles.glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
        DetachDrawableStorage(surface->context);
        gGles.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbufferGLES(surface->systemColorRenderbuffer);
    }
    // Without a target or multisample framebuffer the depth buffer hangs on the screen framebuffer.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0)
    {
        // The two names are read as they are now: once DestroyRenderingSurfaceGLES has zeroed
        // them, the depth buffer is deleted here as well. While either still exists, it is left
        // for DestroySharedDepthbufferGLES.
        DeleteRenderbufferGLES(surface->depthRenderbuffer);
    }
    DeleteFramebufferGLES(surface->systemFramebuffer);
}

void CreateRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    ContextScope scope(surface->context);
    // Besides freeing the old objects, this resets the texture cache fields, which the code below
    // reads to tell a cached target from one of its own.
    DestroyRenderingSurfaceGLES(surface);

    if (HasSeparateTarget(*surface))
    {
        // On success the texture name and its storage belong to the cache; otherwise a name is
        // generated here and gets its storage below.
        if (CreateTargetInTextureCache(surface))
        {
            surface->targetColorTexture = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        }
        else
        {
            gGles.glGenTextures(1, &surface->targetColorTexture);
        }
        BindSurfaceTextureGLES(GL_TEXTURE_2D, surface->targetColorTexture);
        // The target has a single mip level and often a size that is not a power of two. OpenGL ES
        // 2 can sample such a texture only with a filter without mipmaps and with clamped edges.
        // Linear filtering also smooths the scaling to the screen.
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Null data allocates the texels without filling them. A cached texture is skipped because
        // it comes with its storage.
        if (surface->cvTextureCache == nullptr)
        {
            gGles.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->targetWidth), GLsizei(surface->targetHeight),
                               0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        CheckGLESError();
        gGles.glGenFramebuffers(1, &surface->targetFramebuffer);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFramebuffer);
        gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorTexture,
                                     0);
        BindSurfaceTextureGLES(GL_TEXTURE_2D, 0);
        CheckGLESError();
    }

    if (HasMultisampleBuffers(surface))
    {
        gGles.glGenRenderbuffers(1, &surface->msaaColorRenderbuffer);
        gGles.glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
        gGles.glGenFramebuffers(1, &surface->msaaFramebuffer);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFramebuffer);
        // The storage must match the target's size, not the screen's, because the resolve copies
        // the same rectangle from one to the other.
        MultisampleStorageGLES(surface->sampleCount, surface->colorFormat, surface->targetWidth, surface->targetHeight);
        gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                        surface->msaaColorRenderbuffer);
        CheckGLESError();
    }
}

void DestroyRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    ContextScope scope(surface->context);
    // A texture cache's texture is the cache's: it is forgotten, never deleted, so that no later frame
    // blits a stale name. (This platform's caches make no readable targets, so the target is always our own.)
    if (surface->targetColorTexture != 0 && surface->cvTextureCacheTexture == nullptr)
    {
        gGles.glDeleteTextures(1, &surface->targetColorTexture);
        CheckGLESError();
    }
    // Cleared only after the check above, which needs the cache texture to tell whose texture this
    // is. A name of 0 also makes PreparePresentGLES skip the blit.
    surface->targetColorTexture = 0;
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
    DeleteFramebufferGLES(surface->targetFramebuffer);
    DeleteRenderbufferGLES(surface->msaaColorRenderbuffer);
    DeleteFramebufferGLES(surface->msaaFramebuffer);
}

void CreateSharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface)
{
    // A surface without depth and stencil gets no renderbuffer, and CreateRenderBuffersGLES then
    // describes its depth surface without a GL name.
    if (surface->disableDepthAndStencil != 0)
    {
        return;
    }
    ContextScope scope(surface->context);
    DestroySharedDepthbufferGLES(surface);
    // Packed storage carries depth and stencil in one renderbuffer. Without it the surface has 24
    // bits of depth and no stencil.
    surface->depthFormat = hasPackedDepthStencil ? kGlesDepth24Stencil8 : kGlesDepth24;

    gGles.glGenRenderbuffers(1, &surface->depthRenderbuffer);
    gGles.glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer);
    // The depth storage must have the same sample count as the colour attachment, or the
    // framebuffer is incomplete. Hence the same test that decided on the multisample colour
    // buffer.
    if (!HasMultisampleBuffers(surface))
    {
        gGles.glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetWidth),
                                    GLsizei(surface->targetHeight));
        CheckGLESError();
    }
    else
    {
        MultisampleStorageGLES(surface->sampleCount, surface->depthFormat, surface->targetWidth, surface->targetHeight);
    }
    // This needs the framebuffers made already: run before CreateRenderingSurfaceGLES, it would
    // attach the depth to the screen framebuffer even if drawing later goes elsewhere.
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, DrawingFramebuffer(surface));
    gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer);
    if (hasPackedDepthStencil)
    {
        // The same renderbuffer is attached a second time, as OpenGL ES 2 has no combined depth
        // and stencil attachment point.
        gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                        surface->depthRenderbuffer);
    }
    CheckGLESError();
}

void DestroySharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface)
{
    ContextScope scope(surface->context);
    DeleteRenderbufferGLES(surface->depthRenderbuffer);
}

VorlaSurfaceDesc TargetSurfaceDesc(const VorlaDisplaySurfaceBase& surface)
{
    VorlaSurfaceDesc desc;
    desc.width = surface.targetWidth;
    desc.height = surface.targetHeight;
    desc.samples = surface.sampleCount;
    return desc;
}

VorlaSurfaceDesc ScreenSurfaceDesc(const VorlaDisplaySurfaceBase& surface)
{
    VorlaSurfaceDesc desc;
    desc.width = surface.systemWidth;
    desc.height = surface.systemHeight;
    // The screen side holds one sample per pixel whatever the surface's sample count, since
    // multisampled drawing is resolved before it gets there.
    desc.samples = 1;
    return desc;
}

bool HasSeparateTarget(const VorlaDisplaySurfaceBase& surface)
{
    // A 960x540 target on a 1920x1080 screen needs its own texture to be scaled up. At equal sizes
    // the engine can draw straight to the screen framebuffer, unless a texture cache is asked for.
    return surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight ||
           surface.useCVTextureCache != 0;
}

bool CreateTargetInTextureCache(VorlaDisplaySurfaceBase* surface)
{
    if (surface->useCVTextureCache != 0)
    {
        surface->cvTextureCache = CreateCVTextureCache();
    }
    // Also reached when no cache was asked for. False tells the caller to make an ordinary
    // texture.
    if (surface->cvTextureCache == nullptr)
    {
        return false;
    }
    surface->cvTextureCacheTexture =
        CreateReadableRTFromCVTextureCache(surface->cvTextureCache, int32_t(surface->targetWidth),
                                           int32_t(surface->targetHeight), &surface->cvPixelBuffer);
    if (surface->cvTextureCacheTexture == nullptr)
    {
        // Caches here take uploads only; a target drawn into needs a texture of our own.
        ReleaseCVTextureCache(surface->cvTextureCache);
        // The null is what makes CreateRenderingSurfaceGLES allocate the texels itself; a leftover
        // pointer would leave the target without storage.
        surface->cvTextureCache = nullptr;
        return false;
    }
    return true;
}

void CreateRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface)
{
    const VorlaSurfaceDesc target = TargetSurfaceDesc(*surface);
    const VorlaSurfaceDesc screen = ScreenSurfaceDesc(*surface);

    // Three cases: the screen renderbuffer by default, the multisample renderbuffer if there is
    // one, else the target's texture. Exactly one of the texture and renderbuffer names is passed
    // as the colour storage, the other being 0.
    uint32_t drawingFramebuffer = surface->systemFramebuffer;
    uint32_t texture = 0;
    uint32_t renderbuffer = surface->systemColorRenderbuffer;
    if (surface->msaaFramebuffer != 0)
    {
        drawingFramebuffer = surface->msaaFramebuffer;
        renderbuffer = surface->msaaColorRenderbuffer;
    }
    else if (surface->targetFramebuffer != 0)
    {
        drawingFramebuffer = surface->targetFramebuffer;
        texture = surface->targetColorTexture;
        renderbuffer = 0;
    }
    // The previous wrapper is passed in and the result stored in its place, so the field always
    // holds what the latest call returned.
    surface->targetColorBuffer = VorlaCreateColorSurfaceGLES(surface->targetColorBuffer, true, texture, renderbuffer,
                                                             surface->colorFormat, target);
    if (surface->depthRenderbuffer != 0)
    {
        surface->targetDepthBuffer = VorlaCreateDepthSurfaceGLES(
            surface->targetDepthBuffer, true, surface->depthRenderbuffer, surface->depthFormat, target);
    }
    else
    {
        surface->targetDepthBuffer = VorlaCreateDepthSurface(surface->api, surface->targetDepthBuffer, true, target);
    }
    VorlaRegisterFramebufferGLES(surface->targetColorBuffer, surface->targetDepthBuffer, drawingFramebuffer);

    // A second pair for the screen is needed only when drawing happens elsewhere. With 1 sample
    // and equal sizes the target pair already stands for the screen framebuffer, so the screen
    // pair is dropped and set to null.
    if (surface->msaaFramebuffer != 0 || surface->targetFramebuffer != 0)
    {
        surface->systemColorBuffer = VorlaCreateColorSurfaceGLES(
            surface->systemColorBuffer, true, 0, surface->systemColorRenderbuffer, surface->colorFormat, screen);
        surface->systemDepthBuffer = VorlaCreateDepthSurface(surface->api, surface->systemDepthBuffer, true, screen);
        VorlaRegisterFramebufferGLES(surface->systemColorBuffer, surface->systemDepthBuffer,
                                     surface->systemFramebuffer);
    }
    else
    {
        VorlaDestroySurface(surface->api, surface->systemColorBuffer);
        VorlaDestroySurface(surface->api, surface->systemDepthBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

void DestroyRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface)
{
    DestroyDisplayRenderBuffers(surface);
}

void DestroyDisplayRenderBuffers(VorlaDisplaySurfaceBase* surface)
{
    // The array holds the addresses of the fields, so the loop clears the surface's own pointers
    // and not copies. A second call then finds nothing left to destroy.
    RenderSurfaceBase** buffers[] = {&surface->targetColorBuffer, &surface->targetDepthBuffer,
                                     &surface->systemColorBuffer, &surface->systemDepthBuffer};
    for (RenderSurfaceBase** buffer : buffers)
    {
        if (*buffer != nullptr)
        {
            VorlaDestroySurface(surface->api, *buffer);
            *buffer = nullptr;
        }
    }
}

void SetFrameResolvedCallback(FrameResolvedCallback callback)
{
    g_FrameResolved = callback;
}

void NotifyFrameResolved()
{
    if (g_FrameResolved != nullptr)
    {
        g_FrameResolved();
    }
}

void SetMainDisplaySurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    g_MainDisplaySurfaceGLES = surface;
}

void PrepareMainDisplayFrameGLES()
{
    if (g_MainDisplaySurfaceGLES != nullptr)
    {
        VorlaBindSurfacesGLES(g_MainDisplaySurfaceGLES->targetColorBuffer, g_MainDisplaySurfaceGLES->targetDepthBuffer);
    }
}

void StartFrameRenderingGLES(VorlaDisplaySurfaceGLES* /*surface*/) {}

void EndFrameRenderingGLES(VorlaDisplaySurfaceGLES* /*surface*/) {}

void TeardownFrameGLES() {}

namespace
{
void PreparePresentInContextGLES(VorlaDisplaySurfaceGLES* surface)
{
    ContextScope scope(surface->context);
    const bool gles3 = IsGLES3Surface(surface);

    // The resolve reads from the multisample framebuffer and writes to the single-sampled one, so
    // the two are bound to separate read and draw points.
    if (HasMultisampleBuffers(surface) && surface->msaaFramebuffer != 0)
    {
        gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer);
        gGles.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ResolvedFramebuffer(surface));
        const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (gles3 || hasDiscardFramebuffer)
        {
            // Only colour is resolved, so depth and stencil are given up beforehand, which spares
            // a tile-based GPU from writing them to memory.
            DiscardAttachmentsGLES(GL_READ_FRAMEBUFFER, depthAndStencil, 2);
        }
        if (gles3)
        {
            const GLint w = GLint(surface->targetWidth);
            const GLint h = GLint(surface->targetHeight);
            // Both rectangles are the same because OpenGL ES 3 refuses to scale while resolving
            // multisampled contents. Any scaling to the screen's size is left to the blit further
            // down.
            gGles.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        else if (gGlesExt.glResolveMultisampleFramebufferAPPLE != nullptr)
        {
            gGlesExt.glResolveMultisampleFramebufferAPPLE();
        }
        CheckGLESError();
    }

    // The capture comes after the resolve, because pixels cannot be read directly from a
    // multisample framebuffer. It sees the picture at target size, before it is scaled.
    if (surface->screenCaptureAllowed != 0 && VorlaIsScreenCapturePending())
    {
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, ResolvedFramebuffer(surface));
        CheckGLESError();
        VorlaCaptureScreen();
    }

    // At this point the finished picture is in the resolved framebuffer, but a separate target has
    // not yet been drawn to the screen.
    NotifyFrameResolved();

    if (surface->targetColorTexture != 0)
    {
        // The blit runs in the main surface's context; with no main surface the null leaves the
        // current one in place. The scope closes with this block, so the discards below run in the
        // surface's own context again.
        ContextScope mainScope(g_MainDisplaySurfaceGLES != nullptr ? g_MainDisplaySurfaceGLES->context : nullptr);
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
        {
            AssertString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            return;
        }
        VorlaBindSurfacesGLES(surface->systemColorBuffer, surface->systemDepthBuffer);
        VorlaBlitToScreenGLES(surface->targetColorTexture, int(surface->targetWidth), int(surface->targetHeight),
                              int(surface->systemWidth), int(surface->systemHeight));
    }

    if (hasDiscardFramebuffer)
    {
        // By now the multisample and target contents have been copied on, so even their colour can
        // go. This must stay after the blit, which still samples the target texture.
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer != 0)
        {
            gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer);
            DiscardAttachmentsGLES(GL_READ_FRAMEBUFFER, all, 3);
        }
        if (surface->targetFramebuffer != 0)
        {
            gGles.glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFramebuffer);
            DiscardAttachmentsGLES(GL_FRAMEBUFFER, all, 3);
        }
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer);
        // Starting one entry later leaves out the colour attachment: the screen's colour is what
        // PresentGLES is about to show.
        DiscardAttachmentsGLES(GL_FRAMEBUFFER, all + 1, 2);
    }
}
} // namespace

void PreparePresentGLES(VorlaDisplaySurfaceGLES* surface)
{
    // The work sits in its own function so that its context scope has ended, on the early return
    // too, before the device's targets are bound again.
    PreparePresentInContextGLES(surface);
    // The device's bound target, in the context that is current again.
    VorlaRebindDeviceTargets();
}

void PresentGLES(VorlaDisplaySurfaceGLES* surface)
{
    // Without a context or a screen renderbuffer there is no picture to show, for example after
    // DestroySystemRenderingSurfaceGLES.
    if (surface->context == nullptr || surface->systemColorRenderbuffer == 0)
    {
        return;
    }
    ContextScope scope(surface->context);
    gGles.glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    CheckGLESError();
    if (surface->layer != nullptr)
    {
        // The screen framebuffer is passed with the screen's size, not the target's, as the
        // picture has been scaled by now.
        surface->layer->PresentFramebuffer(surface->systemFramebuffer, surface->systemWidth, surface->systemHeight);
    }
}
