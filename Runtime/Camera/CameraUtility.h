#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"

#include <cstdint>

class GfxDevice;

// Turns a pixel rect (x, y, width, height) between the engine's lower-left origin and the device's
// own origin, in place. Nothing while a render texture is the active target, nor on a device whose
// window origin is at the bottom and whose projection is not inverted.
void FlipViewportRectY(GfxDevice& device, int32_t rect[4]);
// Rounds the rect to pixels, flips it for the device and makes it the device viewport.
void SetViewportFromRect(const Rectf& rect);
// Whether a projection has an oblique near plane: that puts x or y terms into its third row.
bool HasObliqueNearPlane(const Matrix4x4f& projection);
