/*
 * Turns the engine's format numbers into Metal pixel formats, by a switch for textures and by a
 * table for render textures. Where a format has an sRGB variant here, its value is the linear one
 * plus 1; the other formats ignore the sRGB request. Depth and stencil are answered separately, so
 * one depth format can lead to two textures.
 */
#include "Runtime/GfxDevice/Metal/MetalTextureFormats.h"

#include "Runtime/Textures/Image/TextureFormat.h"

using namespace MetalApi;

namespace
{
// Render texture formats, linear then sRGB.
constexpr uint32_t kRenderFormats[2][22] = {
    {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 0, 125, 105, 65, 55, 25, 10, 123, 103, 53, 80, 0},
    {81, 0, 115, 0, 40, 42, 41, 71, 90, 92, 0, 125, 105, 65, 55, 25, 11, 123, 103, 53, 81, 0},
};
} // namespace

MetalTextureFormat MetalTextureFormatFor(int32_t format, bool sRGB)
{
    const uint32_t srgb = sRGB ? 1 : 0;
    // An upload format below 0 means that the data goes up in the format it already has.
    const auto as = [format](uint32_t pixel, int32_t upload = -1)
    {
        return MetalTextureFormat{PixelFormat(pixel), upload < 0 ? format : upload};
    };
    switch (TextureFormat(format))
    {
        case TextureFormat::Alpha8:
            return as(1);
        case TextureFormat::ARGB4444:
            return as(42, int32_t(TextureFormat::RGBA4444));
        case TextureFormat::RGBA4444:
            return as(42);
        case TextureFormat::RGB24:
        case TextureFormat::ARGB32:
        case TextureFormat::BGR24:
            // These three share one pixel format and are converted first: RGB24 with sRGB gives
            // pixel format 71 and upload format RGBA32.
            return as(70 + srgb, int32_t(TextureFormat::RGBA32));
        case TextureFormat::RGBA32:
            return as(70 + srgb);
        case TextureFormat::ARGBFloat128:
        case TextureFormat::RGBAFloat:
            return as(125);
        case TextureFormat::RGB565:
            return as(40);
        case TextureFormat::R16:
            return as(20);
        case TextureFormat::BGRA32:
            return as(80 + srgb);
        case TextureFormat::RHalf:
            return as(25);
        case TextureFormat::RGHalf:
            return as(65);
        case TextureFormat::RGBAHalf:
            return as(115);
        case TextureFormat::RFloat:
            return as(55);
        case TextureFormat::RGFloat:
            return as(105);
        case TextureFormat::PVRTC_RGB2:
            return as(160 + srgb);
        case TextureFormat::PVRTC_RGBA2:
            return as(164 + srgb);
        case TextureFormat::PVRTC_RGB4:
            return as(162 + srgb);
        case TextureFormat::PVRTC_RGBA4:
            return as(166 + srgb);
        case TextureFormat::EAC_R:
            return as(170);
        case TextureFormat::EAC_R_SIGNED:
            return as(172);
        case TextureFormat::EAC_RG:
            return as(174);
        case TextureFormat::EAC_RG_SIGNED:
            return as(176);
        case TextureFormat::ETC2_RGB:
            return as(180 + srgb);
        case TextureFormat::ETC2_RGBA1:
            return as(182 + srgb);
        case TextureFormat::ETC2_RGBA8:
            return as(178 + srgb);
        default:
            // Pixel format 0 marks a format with no counterpart; the upload format is still the
            // one passed in.
            return as(0);
    }
}

PixelFormat MetalRenderTextureFormatFor(int32_t format, bool sRGB)
{
    // Protects the table lookup, whose rows have 22 columns: -1 and 22 both come back as invalid.
    if (format < 0 || format >= 22)
    {
        return kPixelFormatInvalid;
    }
    // The two rows differ only in columns 0, 7, 16 and 20. Format 7 gives 70 or 71, while format 2
    // gives 115 either way.
    return PixelFormat(kRenderFormats[sRGB ? 1 : 0][format]);
}

PixelFormat MetalDepthFormatFor(int32_t depthFormat)
{
    // Depth format 2 gives the same depth format as the others and gets its stencil in a texture
    // of its own, through MetalStencilFormatFor.
    return depthFormat != 0 ? kPixelFormatDepth32Float : kPixelFormatInvalid;
}

PixelFormat MetalStencilFormatFor(int32_t depthFormat)
{
    return depthFormat == 2 ? kPixelFormatStencil8 : kPixelFormatInvalid;
}
