/*
 * Converts pixel rectangles to the device's vertical origin and sets them as viewport, and tests
 * projections for a tilted near plane. SetViewportFromRect rounds first and flips afterwards, so
 * the flip works on whole pixels.
 */
#include "Runtime/Camera/CameraUtility.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <algorithm>

namespace
{
// Devices whose current target answers its own height; for the others it is the screen's.
bool AsksDeviceForTargetHeight(int32_t renderer)
{
    return renderer == kGfxRendererMetal || renderer == 1 || renderer == 2;
}
} // namespace

void FlipViewportRectY(GfxDevice& device, int32_t rect[4])
{
    if (device.GetActiveRenderTexture() != nullptr)
    {
        return;
    }
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix())
    {
        return;
    }
    int32_t height = 0;
    if (AsksDeviceForTargetHeight(device.GetRenderer()))
    {
        int32_t width = 0;
        GetCurrentTargetSize(device, width, height);
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        height = screen->GetHeight();
    }
    // The two edges measured from the other side. With height 600, y 100 and height 200 they are
    // 300 and 500, giving y 300 and height 200. Taking the smaller as the start also copes with a
    // negative height, and parts below zero are cut off.
    const int32_t a = height - rect[1] - rect[3];
    const int32_t b = height - rect[1];
    const int32_t y = std::max(0, std::min(a, b));
    rect[3] = std::max(0, std::max(a, b) - y);
    rect[1] = y;
}

void SetViewportFromRect(const Rectf& rect)
{
    const PixelRect rounded = RoundRectToPixels(rect);
    int32_t viewport[4] = {rounded.x, rounded.y, rounded.width, rounded.height};
    GfxDevice& device = GetGfxDevice();
    FlipViewportRectY(device, viewport);
    device.SetViewport(viewport);
}

bool HasObliqueNearPlane(const Matrix4x4f& projection)
{
    return projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
}
