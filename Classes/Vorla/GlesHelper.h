#pragma once

#include "Runtime/GfxDevice/ShellSurfaceBackend.h"
#include "Runtime/Player/DisplaySurfaceRecord.h"

#include <cstdint>

class DrawableLayer;

// The OpenGL ES form of a display surface: the screen buffer over the view's layer, an optional
// separate target (another size, or a texture cache's), optional multisampling, a shared depth
// buffer, and the engine render surfaces over them. Main thread.
struct VorlaDisplaySurfaceGLES : VorlaDisplaySurfaceBase
{
    DrawableLayer* layer; // borrowed from the view, which outlives the surface
    void* context;        // the surface's GL context (the engine's for the main display)
    uint32_t systemFramebuffer;
    uint32_t systemColorRenderbuffer;
    uint32_t targetFramebuffer;
    uint32_t targetColorTexture;
    uint32_t msaaFramebuffer;
    uint32_t msaaColorRenderbuffer;
    uint32_t depthRenderbuffer;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// The shell-wide capabilities, set by InitRenderingGLES (and by the Metal set-up for multisampling).
extern bool hasDiscardFramebuffer;
extern bool hasMultisample;
extern bool hasPackedDepthStencil;

// Makes a context current for a scope and puts the one that was current back if it changed.
class ContextScope
{
public:
    explicit ContextScope(void* context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    void* m_Previous;
    bool m_Changed;
};

// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL holds an error; nothing else happens.
void CheckGLESErrorAt(const char* file, int line);
#define CheckGLESError() CheckGLESErrorAt(__FILE__, __LINE__)

// Once the graphics device exists; the selected interface must be OpenGL ES 2 or 3. Also routes the
// device's present to the shell.
void InitRenderingGLES();
// A new context of the same interface in the given context's share group.
void* CreateSharedContext(void* context);
// Storage of the bound renderbuffer from the layer (RGBA8 of the drawable size), or none.
void AttachDrawableStorage(void* context, DrawableLayer* layer);
void DetachDrawableStorage(void* context);

void CreateSystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface);
void CreateRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface);
void DestroyRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface);

// The main display's target pair becomes the active render target; before each frame.
void PrepareMainDisplayFrameGLES();
// Nothing on OpenGL ES: the display manager treats both interfaces alike.
void StartFrameRenderingGLES(VorlaDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(VorlaDisplaySurfaceGLES* surface);
void TeardownFrameGLES();
// Resolve, capture, blit to the screen and discard.
void PreparePresentGLES(VorlaDisplaySurfaceGLES* surface);
void PresentGLES(VorlaDisplaySurfaceGLES* surface);

// The render plug-in delegate's `onFrameResolved`, sent after the resolve and capture of every
// present; none while no delegate is attached (as on this platform).
using FrameResolvedCallback = void (*)();
void SetFrameResolvedCallback(FrameResolvedCallback callback);
// Sends `onFrameResolved` when a delegate is attached; both interfaces' presents call it.
void NotifyFrameResolved();

// Shared by both interfaces' surfaces: the target description (target size, the surface's samples),
// the screen description (screen size, one sample), and handing each of the four engine render
// surfaces back to the surface's interface, nulling it.
VorlaSurfaceDesc TargetSurfaceDesc(const VorlaDisplaySurfaceBase& surface);
VorlaSurfaceDesc ScreenSurfaceDesc(const VorlaDisplaySurfaceBase& surface);
void DestroyDisplayRenderBuffers(VorlaDisplaySurfaceBase* surface);
// The target is a texture of its own when its size differs from the screen's or a texture cache is
// asked for.
bool HasSeparateTarget(const VorlaDisplaySurfaceBase& surface);
// With `useCVTextureCache`, makes the cache and a readable texture of the target size in it; false
// when there is no cache (as on this platform).
bool CreateTargetInTextureCache(VorlaDisplaySurfaceBase* surface);

// The main display's surface, which the frame steps and the blit use; set by the display manager.
void SetMainDisplaySurfaceGLES(VorlaDisplaySurfaceGLES* surface);
