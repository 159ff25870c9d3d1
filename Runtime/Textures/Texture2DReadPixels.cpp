/*
 * Copies a rectangle of the active render target into level 0 of a texture image. ReadPixels asks
 * the installed ReadPixelsTargets whether a render texture is active, shifts and clips the
 * rectangle, reads it into a temporary buffer and blits that into the store. A process-wide flag
 * for screen reads is kept here too, but ReadPixels does not test it.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ReadPixelsTargets.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <atomic>

namespace
{
ReadPixelsTargets s_DefaultReadPixelsTargets;
// Never null: SetReadPixelsTargets turns null back into the default object. The pointer does not
// own its target, so an installed object must stay alive until it is replaced.
ReadPixelsTargets* s_ReadPixelsTargets = &s_DefaultReadPixelsTargets;

// The formats a read-back can fill; Alpha8 too on the renderers that read single channels.
bool CanReadPixelsInto(int32_t format, int32_t renderer)
{
    // Formats not listed are refused, RGBA32 and the DXT formats among them.
    switch (TextureFormat(format))
    {
        case TextureFormat::RGB24:
        case TextureFormat::ARGB32:
        case TextureFormat::ARGBFloat128:
        case TextureFormat::RGBAHalf:
        case TextureFormat::RGBAFloat:
            return true;
        case TextureFormat::Alpha8:
            return renderer == 8 || renderer == 11 || renderer == 16;
        default:
            return false;
    }
}
} // namespace

RenderTexture* ReadPixelsTargets::GetActiveRenderTexture() const
{
    return RenderTexture::GetActive();
}

void ReadPixelsTargets::GetWindowOrigin(int32_t& x, int32_t& y) const
{
    // Zeroed, so the origin is 0, 0 if GetWindowRect writes nothing.
    int32_t rect[4] = {};
    GetRenderTargetCameraSource().GetWindowRect(rect);
    x = rect[0];
    y = rect[1];
}

namespace
{
// Atomic, so threads can set and test it without a data race. Relaxed order is enough because the
// flag publishes no other data. Once refused, it stays false until AllowScreenReadAgain is called.
std::atomic<bool> g_ScreenReadAllowed{true};
} // namespace

bool IsScreenReadAllowed()
{
    return g_ScreenReadAllowed.load(std::memory_order_relaxed);
}

void RefuseScreenRead()
{
    g_ScreenReadAllowed.store(false, std::memory_order_relaxed);
}

void AllowScreenReadAgain()
{
    g_ScreenReadAllowed.store(true, std::memory_order_relaxed);
}

void SetReadPixelsTargets(ReadPixelsTargets* targets)
{
    s_ReadPixelsTargets = targets != nullptr ? targets : &s_DefaultReadPixelsTargets;
}

ReadPixelsTargets& GetReadPixelsTargets()
{
    return *s_ReadPixelsTargets;
}

void Texture2D::ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                           int32_t destinationY, bool flip, bool rebuildMipMaps)
{
    // A start inside the texture guarantees that the clipping below has at least one column and
    // one row to work with.
    if (destinationX < 0 || destinationY < 0 || destinationX >= m_DataWidth || destinationY >= m_DataHeight)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // No active render texture means that the source is the screen.
    const bool toScreen = GetReadPixelsTargets().GetActiveRenderTexture() == nullptr;
    if (!device.IsInsideFrame() && toScreen)
    {
        ErrorStringObject(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
            GetInstanceID());
    }
    // A texture without a store counts as having one image, so only image 0 passes.
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 1;
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", image, imageCount - 1)
                .c_str(),
            GetInstanceID());
        return;
    }
    if (m_TexData != nullptr && !CanReadPixelsInto(m_TexData->GetFormat(), device.GetRenderer()))
    {
        ErrorStringObject(
            "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
            GetInstanceID());
        return;
    }
    PixelBufferRef level;
    if (!GetWritablePixelBuffer(level, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Screen coordinates are relative to the window, so its origin is added before clipping.
    if (toScreen)
    {
        int32_t originX = 0;
        int32_t originY = 0;
        GetReadPixelsTargets().GetWindowOrigin(originX, originY);
        x += originX;
        y += originY;
    }
    // A negative start shortens the rectangle: x = -10 with width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Limits the size to the room left in the texture: at destinationX 200 in a 256 wide texture,
    // at most 56 columns are read.
    width = std::min(width, m_DataWidth - destinationX);
    height = std::min(height, m_DataHeight - destinationY);
    // A rectangle clipped away entirely is no error. Returning here also keeps zero or negative
    // sizes from reaching the buffer below.
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // Half and float textures are read at their own precision, the others as 8-bit RGBA; the
    // rectangle is then converted into the texture's own format.
    const TextureFormat ownFormat =
        m_TexData != nullptr ? TextureFormat(m_TexData->GetFormat()) : TextureFormat::RGBA32;
    const TextureFormat readFormat = ownFormat == TextureFormat::RGBAHalf || ownFormat == TextureFormat::RGBAFloat
                                         ? ownFormat
                                         : TextureFormat::RGBA32;
    // Holds the pixels between read and blit; readback only points into it, so it must outlive
    // both.
    PixelBuffer pixels(width, height, readFormat);
    GfxReadbackImage readback;
    readback.pixels = pixels.data;
    readback.width = width;
    readback.height = height;
    // Taken from the buffer rather than computed from the width, so both sides agree on where each
    // row starts.
    readback.rowBytes = pixels.rowBytes;
    readback.bytesPerPixel = GetBytesPerPixel(readFormat);
    readback.format = int32_t(readFormat);
    // A view into the level, not a copy: the blit and the flip change the texture itself, and only
    // inside this rectangle.
    const PixelBufferRef written = PixelBufferRef::GetSubRect(level, destinationX, destinationY, width, height);
    // The texture read-back binds the render target made active last before it reads.
    if (device.ReadbackTexture(readback, x, y, width, height, 0, 0))
    {
        PixelBufferRef::BlitImage(written, pixels, 0);
    }
    if (flip)
    {
        PixelBufferRef::FlipImageY(written);
    }
    // Done last, so the smaller levels are built from the final, already flipped pixels.
    if (rebuildMipMaps && HasMipMap())
    {
        RebuildMipMap();
    }
}
