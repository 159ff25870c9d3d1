#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"

#include <cstdint>
#include <map>

class GfxDeviceGLES;

// Orders render-target sets by colour count, the colour surfaces up to the count, the depth surface,
// the mip level and the cube face; marks and flags take no part.
struct RenderTargetSetLessGLES
{
    bool operator()(const RenderTargetBinding& a, const RenderTargetBinding& b) const;
};

// One GL framebuffer per distinct render-target set.
class FramebufferCacheGLES
{
public:
    using Map = std::map<RenderTargetBinding, uint32_t, RenderTargetSetLessGLES>;

    // 0 when not cached (framebuffer 0 is the back buffer's, so `found` tells the two apart).
    uint32_t Find(const RenderTargetBinding& setup, bool* found = nullptr) const;

    void Enter(const RenderTargetBinding& setup, uint32_t framebuffer) { m_Map[setup] = framebuffer; }

    // Forgets every entry without deleting a framebuffer (the context that owned them is gone).
    void Clear() { m_Map.clear(); }

    // Forgets the entries whose set holds the surface, without deleting their framebuffers.
    void Drop(const RenderSurfaceBase* surface);

    Map& Entries() { return m_Map; }

    size_t Size() const { return m_Map.size(); }

private:
    Map m_Map;
};

// The device's render targets: the set last asked for, the set bound to GL, the back-buffer set and
// the framebuffer cache. Binding is lazy: a request is bound when something needs the target.
class GlesRenderTargetState
{
public:
    explicit GlesRenderTargetState(GfxDeviceGLES& device);
    ~GlesRenderTargetState();
    GlesRenderTargetState(const GlesRenderTargetState&) = delete;
    GlesRenderTargetState& operator=(const GlesRenderTargetState&) = delete;

    void SetRenderTargets(const RenderTargetBinding& setup);
    // Makes a set the requested one: discards what the bound set marked, resets viewport and scissor
    // to the first colour surface and finds the set's framebuffer.
    void RequestSet(const RenderTargetBinding& setup);
    uint32_t GetOrCreateFramebuffer(const RenderTargetBinding& setup);
    void BindRenderTargets(const RenderTargetBinding& setup);
    void ApplyPendingRenderTargets();
    // Binds the bound set's framebuffer again after a resolve or copy changed GL's bindings.
    void RebindBoundTargets();
    void DiscardAttachments(const uint8_t colorFlags[kMaxColorRenderTargets], bool depth);
    void DiscardContents(RenderSurfaceRef& surface);
    void ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination);
    // Deletes the framebuffers that use the surface and falls back to the back buffer when rendering
    // still targets it.
    void ForgetSurface(const GlesSurfaceRecord* surface);
    void BeginFrame();
    void EndFrame();
    // Forgets the bound flag, the first load marks of the requested set and what GL holds for the
    // viewport and scissor.
    void InvalidateState();
    // The context's objects are gone: the cache starts again with only the back-buffer set.
    void ForgetFramebuffers();

    void SetViewport(const int32_t rect[4]);
    void GetViewport(int32_t rect[4]) const;
    void SetScissorRect(const int32_t rect[4]);
    void GetScissorRect(int32_t rect[4]) const;
    // A clear of the whole requested colour surface under clear-at-bind makes the bind-time clear moot.
    void NoteClear();

    // The platform layer's surfaces for the back buffer, and framebuffers it made itself.
    void SetBackBufferSurfaces(const GlesSurfaceRecord* color, const GlesSurfaceRecord* depth);
    void RegisterFramebuffer(GlesSurfaceRecord* color, GlesSurfaceRecord* depth, uint32_t framebuffer);

    const RenderTargetBinding& Requested() const { return m_Requested; }

    const RenderTargetBinding& Bound() const { return m_Bound; }

    RenderTargetBinding& BoundForUpdate() { return m_Bound; }

    uint32_t BoundFramebuffer() const { return m_BoundFramebuffer; }

    bool IsBound() const { return m_IsBound; }

    GlesSurfaceRecord& BackColor() { return m_BackColor; }

    GlesSurfaceRecord& BackDepth() { return m_BackDepth; }

    const RenderTargetBinding& BackBufferSet() const { return m_BackBufferSet; }

    FramebufferCacheGLES& Cache() { return m_Cache; }

    GfxDeviceGLES& Device() { return m_Device; }

    GlesSurfaceRecord* RequestedColor() const { return static_cast<GlesSurfaceRecord*>(m_Requested.color[0]); }

    GlesSurfaceRecord* RequestedDepth() const { return static_cast<GlesSurfaceRecord*>(m_Requested.depth); }

    GlesSurfaceRecord* BoundColor() const { return static_cast<GlesSurfaceRecord*>(m_Bound.color[0]); }

    GlesSurfaceRecord* BoundDepth() const { return static_cast<GlesSurfaceRecord*>(m_Bound.depth); }

private:
    void SendViewport();
    void SendScissor();
    void EnterBackBufferSet();

    GfxDeviceGLES& m_Device;
    GlesSurfaceRecord m_BackColor;
    GlesSurfaceRecord m_BackDepth;
    RenderTargetBinding m_BackBufferSet;
    RenderTargetBinding m_Requested;
    uint32_t m_RequestedFramebuffer = 0;
    RenderTargetBinding m_Bound;
    uint32_t m_BoundFramebuffer = 0;
    bool m_IsBound = false;
    FramebufferCacheGLES m_Cache;

    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    int32_t m_SentViewport[4] = {};
    int32_t m_SentScissor[4] = {};
    bool m_ViewportKnown = false;
    bool m_ScissorKnown = false;
};

// The one device's render-target state; null while no OpenGL ES device exists.
GlesRenderTargetState* GetGlesRenderTargets();

// Platform entries: the records of the platform's own rendering surface become the back buffer, and
// framebuffers the platform made are entered for their pair of surfaces.
void SetBackBufferSurfacesGLES(const GlesSurfaceRecord* color, const GlesSurfaceRecord* depth);
void RegisterFramebufferForSurfaces(GlesSurfaceRecord* color, GlesSurfaceRecord* depth, uint32_t framebuffer);

// Resolves, grabs and read-back out of the current render target.
bool NeedsResolve(const GlesSurfaceRecord* current, const GlesSurfaceRecord* destination);
void ResolveIntoSurface(GlesSurfaceRecord* surface);
// Resolves what a framebuffer holds into a surface, then binds the bound targets again.
void ResolveFramebufferIntoSurface(uint32_t readFramebuffer, GlesSurfaceRecord* surface);
// A resolved single-sample copy of the current colour target, bound for reading; null when no resolve
// is needed or possible. The caller forgets and destroys it.
GlesSurfaceRecord* MakeResolvedCopy(const GlesSurfaceRecord* destination);
void GrabIntoSurfaceGLES(GlesSurfaceRecord* destination, const GlesSurfaceRecord* current, int x, int y, int width,
                         int height);
void ResolveDepthGLES(GlesSurfaceRecord* depth);
bool ReadPixelsIntoImage(GfxReadbackImage& image, int x, int y, int width, int height, int destinationX,
                         int destinationY);
// The render-texture format that matches the current colour target (the back buffer's bit depths).
int GetBackBufferRenderTextureFormat();
