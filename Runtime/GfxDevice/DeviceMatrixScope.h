#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

class GfxDevice;

// The view helpers below the cameras: matrix scopes, full-screen and pixel-correct orthographic
// set-ups, pixel rounding and the device's frustum planes. They sit beside the device so that the
// mesh drawing helpers, which the camera module builds on, can use them too.

// Saves the device's world, view and projection matrices on construction and puts them back on
// destruction, then brings the device's frustum planes up to date; for code that draws under
// matrices of its own (full-screen clears and blits).
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device);
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjectionScope
{
public:
    explicit DeviceViewProjectionScope(GfxDevice& device);
    ~DeviceViewProjectionScope();
    DeviceViewProjectionScope(const DeviceViewProjectionScope&) = delete;
    DeviceViewProjectionScope& operator=(const DeviceViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Integer pixel rectangle (x, y, width, height).
struct PixelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr bool operator==(const PixelRect&) const = default;
};

// Rounds the edges to whole pixels: the near edges to the nearest pixel, the far edges the same
// way, a negative far edge counting as 0.
PixelRect RoundRectToPixels(const Rectf& rect);

// With flags bit 0 set the half-texel offset is left out even on a device that wants one.
constexpr uint32_t kFullScreenOrthoNoHalfTexelOffset = 1;

// The orthographic projection over the unit square with the given depth range, and an identity
// view matrix.
void LoadFullScreenOrthoMatrix(uint32_t flags, GfxDevice& device, float nearPlane, float farPlane);
// The orthographic projection over the rectangle with near -1 and far 100.
void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& matrix);
// That projection moved by the half-texel offset where the device needs one (`flip` turns its
// vertical sign), loaded as the projection; the view becomes identity when asked.
void SetupPixelCorrectOrtho(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flip);

// The six inward planes of a clip matrix (left, right, bottom, top, near, far), each normalized.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[kPlaneFrustumCount]);
// Stores the planes of the device's projection (as sent to the device) times its view matrix as
// the device's frustum planes.
void UpdateDeviceFrustumPlanes(GfxDevice& device);

// The pixel size of the device's current target: what the device reports, else the first active
// colour surface's size, else the active depth surface's.
void GetCurrentTargetSize(const GfxDevice& device, int32_t& width, int32_t& height);
