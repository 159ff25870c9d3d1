#pragma once

// What the shell's rendering interface asks of one graphics back-end: render surfaces over the
// shell's own objects, the back buffer, binding, the copy of a texture to the screen, the frame
// entries and the context questions. The player keeps one per interface value and the application
// installs the ones it has at start-up. This base answers as a device without the interface would:
// no colour surfaces, the depth surface handed back as it came, nothing done. Main thread.

#include <cstdint>

struct RenderSurfaceBase;

// The size and sample count a surface is made at.
struct VorlaSurfaceDesc
{
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t samples = 1;
};

// The shell's objects behind a colour surface or a copy: GL names for OpenGL ES, textures for Metal.
struct ShellColorObjects
{
    uint32_t glTexture = 0;
    uint32_t glRenderbuffer = 0;
    uint32_t glFormat = 0;
    void* texture = nullptr;
    void* resolveTexture = nullptr;
};

class ShellSurfaceBackend
{
public:
    ShellSurfaceBackend() = default;
    virtual ~ShellSurfaceBackend() = default;
    ShellSurfaceBackend(const ShellSurfaceBackend&) = delete;
    ShellSurfaceBackend& operator=(const ShellSurfaceBackend&) = delete;

    // A colour surface over the shell's objects, or `surface` updated in place.
    virtual RenderSurfaceBase* CreateColorSurface(RenderSurfaceBase* /*surface*/, bool /*backBuffer*/,
                                                  const ShellColorObjects& /*objects*/,
                                                  const VorlaSurfaceDesc& /*desc*/)
    {
        return nullptr;
    }

    // A depth surface over a renderbuffer, or `surface` updated in place; without a renderbuffer
    // the surface has no storage.
    virtual RenderSurfaceBase* CreateDepthSurface(RenderSurfaceBase* surface, bool /*backBuffer*/,
                                                  uint32_t /*glRenderbuffer*/, uint32_t /*glFormat*/,
                                                  const VorlaSurfaceDesc& /*desc*/)
    {
        return surface;
    }

    // A depth surface over the shell's depth and stencil textures, or `surface` updated in place;
    // without textures the surface has no storage.
    virtual RenderSurfaceBase* CreateDepthSurfaceOverTextures(RenderSurfaceBase* surface, bool /*backBuffer*/,
                                                              void* /*depthTexture*/, void* /*stencilTexture*/,
                                                              const VorlaSurfaceDesc& /*desc*/)
    {
        return surface;
    }

    virtual void DestroySurface(RenderSurfaceBase* /*surface*/) {}

    virtual void RegisterFramebuffer(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/,
                                     uint32_t /*framebuffer*/)
    {
    }

    virtual void SetBackbuffer(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}

    // Makes the pair the active render target (one colour target, mip 0, no cube face).
    virtual void BindSurfaces(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}

    // Draws the texture over the whole current target (the screen buffer), scaled to the screen size.
    virtual void BlitToScreen(const ShellColorObjects& /*source*/, int /*width*/, int /*height*/, int /*screenWidth*/,
                              int /*screenHeight*/)
    {
    }

    // After the shell bound targets of its own: the device's bound target again.
    virtual void RebindTargets() {}

    // Waits for the submitted work, before a surface is taken off the cameras.
    virtual void FinishWork() {}

    virtual void StartFrame(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/, int32_t /*frameNumber*/) {}

    virtual void* TakeCommandBuffer() { return nullptr; }

    virtual void FrameCompleted(int32_t /*frameNumber*/) {}

    // The extension string of the current context holds the name as a whole word.
    virtual bool HasExtension(const char* /*name*/) const { return false; }

    // The engine's own context (opaque), null before the device exists.
    virtual void* GetContext() const { return nullptr; }

    // The device's present calls `present` in place of the context kit's own; none restores it.
    virtual void RoutePresent(void (* /*present*/)()) {}
};
