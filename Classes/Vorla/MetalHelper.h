#pragma once

#include "Runtime/Player/DisplaySurfaceRecord.h"

#include <cstdint>

namespace MetalApi
{
class Device;
class CommandQueue;
class Texture;
} // namespace MetalApi

namespace MetalLayerKit
{
class MetalLayer;
class Drawable;
} // namespace MetalLayerKit

// The Metal form of a display surface: the view's layer as the screen buffer, an optional separate
// target texture (another size, or a texture cache's), an optional multisample texture, depth and
// stencil textures (always: `disableDepthAndStencil` is not read), and the engine render surfaces
// over them. One drawable is taken per frame. Every reference is retained by the surface; the
// display connection that made it sets `layer`, `device` and `commandQueue`. Main thread.
struct VorlaDisplaySurfaceMTL : VorlaDisplaySurfaceBase
{
    MetalLayerKit::MetalLayer* layer;
    MetalApi::Device* device;
    MetalApi::CommandQueue* commandQueue;
    MetalLayerKit::Drawable* drawable;
    MetalApi::Texture* systemColorTexture;
    MetalApi::Texture* targetColorTexture;
    MetalApi::Texture* targetMsaaColorTexture;
    MetalApi::Texture* depthTexture;
    MetalApi::Texture* stencilTexture;
    uint32_t colorFormat;
    uint32_t depthFormat; // never set by the shell
};

// Metal pixel formats of the surface's textures.
constexpr uint32_t kMetalPixelFormatBGRA8Unorm = 80;
constexpr uint32_t kMetalPixelFormatBGRA8UnormSRGB = 81;
constexpr uint32_t kMetalPixelFormatDepth32Float = 252;
constexpr uint32_t kMetalPixelFormatStencil8 = 253;

// Once the graphics device exists: multisampling is always there on Metal.
void InitRenderingMTL();

void CreateSystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(VorlaDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(VorlaDisplaySurfaceMTL* surface);
void CreateRenderBuffersMTL(VorlaDisplaySurfaceMTL* surface);
void DestroyRenderBuffersMTL(VorlaDisplaySurfaceMTL* surface);
// Releases every texture, the drawable, the queue, the device and the layer; the record stays.
void ReleaseSurfaceObjectsMTL(VorlaDisplaySurfaceMTL* surface);

// Takes the display's drawable for this frame and makes the surface's pair the active target;
// without a drawable (or its texture) the display draws nothing this frame.
void StartFrameRenderingMTL(VorlaDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(VorlaDisplaySurfaceMTL* surface);
// Numbers the frame (shell-wide counter) and starts it on the device with the main display's pair.
void PrepareMainDisplayFrameMTL();
// Commits the frame's command buffer; its completion reports the frame number back to the device.
void TeardownFrameMTL();
// Capture, the copy of a separate target to the screen buffer, and the frame-resolved notice.
void PreparePresentMTL(VorlaDisplaySurfaceMTL* surface);
// Presents the frame's drawable through the device's current command buffer.
void PresentMTL(VorlaDisplaySurfaceMTL* surface);

// The main display's surface, which the frame numbering uses; set by the display manager.
void SetMainDisplaySurfaceMTL(VorlaDisplaySurfaceMTL* surface);
// The shell-wide frame counter's current value.
int32_t GetFrameCounterMTL();
