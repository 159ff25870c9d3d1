#pragma once

#include "Runtime/Player/DisplaySurfaceRecord.h"

#include <cstdint>

// The Metal form of a display surface. Only its record exists here: this platform has no Metal
// device, so no surface of this form is ever built.
struct VorlaDisplaySurfaceMTL : VorlaDisplaySurfaceBase
{
    void* layer;
    void* device;
    void* commandQueue;
    void* drawable;
    void* systemColorTexture;
    void* targetColorTexture;
    void* targetMsaaColorTexture;
    void* depthTexture;
    void* stencilTexture;
    uint32_t colorFormat;
    uint32_t depthFormat; // never set by the shell
};

// Metal pixel formats of the surface's textures.
constexpr uint32_t kMetalPixelFormatBGRA8Unorm = 80;
constexpr uint32_t kMetalPixelFormatBGRA8UnormSRGB = 81;
constexpr uint32_t kMetalPixelFormatDepth32Float = 252;
constexpr uint32_t kMetalPixelFormatStencil8 = 253;
