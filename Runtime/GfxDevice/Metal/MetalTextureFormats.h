#pragma once

// Interface pixel formats for the engine's texture, render-texture and depth formats.

#include "Runtime/GfxDevice/Metal/MetalApi.h"

#include <cstdint>

// The pixel format a texture of `format` is made with and the texture format its data is
// converted to before upload (the format itself when it goes up as it is). Invalid for formats
// the interface cannot hold.
struct MetalTextureFormat
{
    MetalApi::PixelFormat pixelFormat = MetalApi::kPixelFormatInvalid;
    int32_t uploadFormat = 0;
};

MetalTextureFormat MetalTextureFormatFor(int32_t format, bool sRGB);
// Invalid for the render texture formats without a colour form (1, 3, 10, 21) and unknown ones.
MetalApi::PixelFormat MetalRenderTextureFormatFor(int32_t format, bool sRGB);
// Depth32Float for any depth format but 0 (none).
MetalApi::PixelFormat MetalDepthFormatFor(int32_t depthFormat);
// Stencil8 for depth format 2 (24 bits with stencil), else none.
MetalApi::PixelFormat MetalStencilFormatFor(int32_t depthFormat);
