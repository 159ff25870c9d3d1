#pragma once

#include "Runtime/GfxDevice/ShellSurfaceBackend.h"
#include "Runtime/Player/PlayerLoop.h"

#include <cstdint>

struct RenderSurfaceBase;
struct VorlaDisplaySurfaceBase;

// The rendering-interface and surface entries of the shell interface, and the engine's calls to the
// shell's delegate. Render surfaces are the graphics device's records, opaque to the shell. Main thread.

// Interface values of the shell's choice.
constexpr int kVorlaApiGLES2 = 2;
constexpr int kVorlaApiGLES3 = 3;
constexpr int kVorlaApiMetal = 4;

// The back-end that answers the surface entries of one interface value (2, 3 or 4); none leaves the
// interface without a device: no colour surfaces, nothing done. The application installs its
// back-ends at start-up; the player never names one.
void SetShellSurfaceBackend(int api, ShellSurfaceBackend* backend);

// What the engine hands the shell at each present: the player loop's time sums and fixed-step count,
// then the device's frame counters.
struct VorlaFrameStats
{
    FrameTimingRecord timing;
    int32_t drawCalls = 0;
    int32_t batches = 0;
    int32_t triangles = 0;
    int32_t vertices = 0;
    int32_t setPassCalls = 0;
    int32_t renderTargetChanges = 0;
};

// The shell's delegate, reached by the engine; each entry may be null. Setting a frame-rate callback
// also routes script code's target-frame-rate changes to it.
struct ShellDelegateCallbacks
{
    void (*gfxInited)() = nullptr;
    void (*present)(const VorlaFrameStats& stats) = nullptr;
    void (*framerateChange)(int fps) = nullptr;
};

void SetShellDelegateCallbacks(const ShellDelegateCallbacks& callbacks);
void VorlaNotifyGfxInited();
void VorlaNotifyPresent(const VorlaFrameStats& stats);
void VorlaNotifyFramerateChange(int fps);
// Fills the statistics of the frame being presented from the player loop and the current device.
void FillFrameStats(VorlaFrameStats& stats);

// The extension string of the current context holds the name as a whole word.
bool VorlaHasGLExtension(const char* name);
// The engine's own OpenGL ES context (opaque), null before the device exists.
void* GetEngineGLESContext();

// Creates a colour surface over a GL texture or renderbuffer (or updates `surface` in place).
RenderSurfaceBase* VorlaCreateColorSurfaceGLES(RenderSurfaceBase* surface, bool backBuffer, uint32_t glTexture,
                                               uint32_t glRenderbuffer, uint32_t glFormat,
                                               const VorlaSurfaceDesc& desc);
// Creates a depth surface over a GL renderbuffer (or updates `surface` in place).
RenderSurfaceBase* VorlaCreateDepthSurfaceGLES(RenderSurfaceBase* surface, bool backBuffer, uint32_t glRenderbuffer,
                                               uint32_t glFormat, const VorlaSurfaceDesc& desc);
// Without `surface`: a new depth surface for the interface. With one: the record becomes a depth
// surface without storage of the description's size.
RenderSurfaceBase* VorlaCreateDepthSurface(int api, RenderSurfaceBase* surface, bool backBuffer,
                                           const VorlaSurfaceDesc& desc);
// Hands a surface back to the device; interfaces other than 2, 3 and 4 do nothing.
void VorlaDestroySurface(int api, RenderSurfaceBase* surface);
void VorlaRegisterFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
void VorlaSetBackbufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Makes the pair the active render target (one colour target, mip 0, no cube face).
void VorlaBindSurfacesGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The surface's target pair becomes the back buffer, the screen manager learns its size, and the
// pair is bound on the real device.
void VorlaSetMainSurface(VorlaDisplaySurfaceBase* surface);
// Finishes GL work, then every camera rendering into either surface renders to the back buffer again.
void VorlaDetachSurfaceFromCameras(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws a GL texture over the whole current target (the screen buffer), scaled to the screen size.
void VorlaBlitToScreenGLES(uint32_t glTexture, int width, int height, int screenWidth, int screenHeight);
// After the shell bound framebuffers of its own: GL gets the device's bound target again.
void VorlaRebindDeviceTargets();
bool VorlaIsScreenCapturePending();
void VorlaCaptureScreen();
// The device finishes all submitted work (before an orientation change).
void VorlaFinishRendering();

// The Metal entries, through the back-end of interface value 4; without one they answer as a device
// without Metal: surfaces are null and the rest does nothing.
RenderSurfaceBase* VorlaCreateColorSurfaceMTL(RenderSurfaceBase* surface, void* texture, void* resolveTexture,
                                              const VorlaSurfaceDesc& desc);
// A depth surface over the shell's depth and stencil textures; without both, one without storage.
RenderSurfaceBase* VorlaCreateDepthSurfaceMTL(RenderSurfaceBase* surface, void* depthTexture, void* stencilTexture,
                                              const VorlaSurfaceDesc& desc);
void VorlaSetBackbufferMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void VorlaBindSurfacesMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void VorlaStartFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t frameNumber);
void* VorlaTakeCommandBufferMTL();
void VorlaFrameCompletedMTL(int32_t frameNumber);
void VorlaBlitToScreenMTL(void* texture, int width, int height, int screenWidth, int screenHeight);

// How a separate target reaches the screen. The default is the OpenGL ES back-end's copy (it clears
// the current target and copies the texture with a linear-filtered framebuffer blit); the built-in
// copy material takes over later.
using ScreenBlitFunction = void (*)(uint32_t glTexture, int width, int height, int screenWidth, int screenHeight);
// None restores the default.
void SetScreenBlitFunction(ScreenBlitFunction blit);

// Cameras are the camera module's: it installs how a surface is taken off the cameras that render
// into it. Nothing is done while none is installed.
using DetachSurfaceFromCamerasFunction = void (*)(const RenderSurfaceBase* color, const RenderSurfaceBase* depth);
void SetDetachSurfaceFromCamerasFunction(DetachSurfaceFromCamerasFunction detach);

// The texture steps of a super-sampled screen capture (bias and anisotropy).
void InstallScreenCaptureTextureSteps();

// Routes the OpenGL ES device's present to the shell's delegate (with this frame's statistics) in
// place of the context kit's own present; the Metal device's present goes the same way.
void InstallShellPresentRoute();

// Hands the engine the list of displays (their screens): a managed array of that many native
// pointers goes to "VorlaEngine.Display::RecreateDisplayList", and the display-list-changed event is
// marked pending.
void VorlaUpdateDisplayList(void* const* screens, int count);

// The settings and system information the shell reads.
bool VorlaDisableDepthAndStencilBuffers();
bool VorlaUseOSAutorotation();
int VorlaTargetResolutionSetting();
int VorlaAccelerometerFrequency();
int VorlaAppInBackgroundBehavior();
// The current quality level's anti-aliasing (`defaultCount` without quality settings), 0 to 4.
int VorlaDesiredSampleCount(int defaultCount);
bool VorlaUsesLinearColorSpace();
