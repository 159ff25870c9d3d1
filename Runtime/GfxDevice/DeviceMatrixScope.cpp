/*
 * Loads and restores the device's matrices for drawing outside the normal camera set-up, and
 * derives pixel rectangles, frustum planes and target sizes from device state. The two scope
 * classes copy matrices when built and write them back when destroyed, after which the frustum
 * planes are computed again from the restored projection and view. The orthographic helpers change
 * the projection, and the view where wanted, without touching the planes, so code that relies on
 * the planes calls UpdateDeviceFrustumPlanes itself.
 */
#include "Runtime/GfxDevice/DeviceMatrixScope.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& device)
    : m_Device(device)
    , m_World(device.GetWorldMatrix())
    , m_View(device.GetViewMatrix())
    , m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatrixScope::~DeviceMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Comes after the setters because the planes are computed from the projection and view the
    // device holds at this moment.
    UpdateDeviceFrustumPlanes(m_Device);
}

DeviceViewProjectionScope::DeviceViewProjectionScope(GfxDevice& device)
    : m_Device(device)
    , m_View(device.GetViewMatrix())
    , m_Projection(device.GetProjectionMatrix())
{
}

// A world matrix set inside the scope stays on the device, as this class doesn't save it.
DeviceViewProjectionScope::~DeviceViewProjectionScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateDeviceFrustumPlanes(m_Device);
}

namespace
{
// A pixel edge as an int: NaN gives 0 and values beyond the int range stop at its ends.
int64_t PixelEdge(float value)
{
    // NaN is the one value unequal to itself. It has to be caught here, because clamp would let it
    // through and converting it to an integer is undefined.
    if (!(value == value))
    {
        return 0;
    }
    // The upper limit is 2^31, one more than an int32_t holds, because a float can't represent
    // 2147483647. The wider return type has room for it.
    return int64_t(std::clamp(value, -2147483648.0f, 2147483648.0f));
}

int32_t ClampToInt32(int64_t value)
{
    // The distance between two edges can reach 2^32, so sizes are subtracted in 64 bits and
    // narrowed here.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

PixelRect RoundRectToPixels(const Rectf& rect)
{
    PixelRect result;
    const int64_t x = PixelEdge(std::floor(rect.x + 0.5f));
    const int64_t y = PixelEdge(std::floor(rect.y + 0.5f));
    // Rounding the edge and not the width makes neighbours meet. With x 10.4 and width 5.2 the
    // edges become 10 and 16, width 6, and a rectangle that starts at 15.6 also begins at 16.
    const float right = rect.x + rect.width + 0.5f;
    const float top = rect.y + rect.height + 0.5f;
    result.x = ClampToInt32(x);
    result.y = ClampToInt32(y);
    // Conversion cuts toward zero, which equals floor for the positive edges that get here. With x
    // -5 and width 3 the far edge counts as 0, so the width is 5.
    result.width = ClampToInt32((right > 0.0f ? PixelEdge(right) : 0) - x);
    result.height = ClampToInt32((top > 0.0f ? PixelEdge(top) : 0) - y);
    return result;
}

namespace
{
void SetIdentityView(GfxDevice& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}
} // namespace

void LoadFullScreenOrthoMatrix(uint32_t flags, GfxDevice& device, float nearPlane, float farPlane)
{
    float dx = 0.0f;
    float dy = 0.0f;
    if (device.UsesHalfTexelOffset() && (flags & kFullScreenOrthoNoHalfTexelOffset) == 0)
    {
        int32_t viewport[4];
        device.GetViewport(viewport);
        // An empty viewport leaves the offset at zero and avoids a division by zero.
        if (viewport[2] > 0 && viewport[3] > 0)
        {
            // The unit square spans the viewport, so one pixel is 1 / width. At 1000 pixels the
            // shift is 0.0005.
            dx = 0.5f / float(viewport[2]);
            dy = 0.5f / float(viewport[3]);
            if (device.GetActiveRenderTexture() == nullptr)
            {
                dy = -dy;
            }
        }
    }
    Matrix4x4f projection;
    // Both bounds of an axis move by the same amount, so the image shifts without changing size.
    projection.SetOrtho(dx, 1.0f + dx, dy, 1.0f + dy, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    SetIdentityView(device);
}

void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& matrix)
{
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void SetupPixelCorrectOrtho(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flip)
{
    Matrix4x4f matrix;
    SetOrthoFromRect(rect, matrix);
    if (device.UsesHalfTexelOffset())
    {
        // Upward on the back buffer, downward into a render texture, turned again by `flip`.
        const bool down = (device.GetActiveRenderTexture() != nullptr) != flip;
        // Element (0, 0) is the clip-space width of one unit, here one pixel. For a rectangle 800
        // wide it is 0.0025, so the projection moves left by 0.00125.
        matrix.Get(0, 3) -= 0.5f * matrix.Get(0, 0);
        matrix.Get(1, 3) -= (down ? -0.5f : 0.5f) * matrix.Get(1, 1);
    }
    device.SetProjectionMatrix(matrix);
    if (setIdentityView)
    {
        SetIdentityView(device);
    }
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[kPlaneFrustumCount])
{
    // Row r of M is (M[r][0], M[r][1], M[r][2], M[r][3]); the planes are row 3 plus or minus rows 0 to 2.
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int side = 0; side < 2; ++side)
        {
            const float sign = side == 0 ? 1.0f : -1.0f;
            float e[4];
            for (int column = 0; column < 4; ++column)
            {
                // A point is inside when -w <= x <= w, that is when row 3 plus row 0 and row 3
                // minus row 0 both give a value of at least 0. The other axes work the same way.
                e[column] = matrix.Get(3, column) + sign * matrix.Get(axis, column);
            }
            const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            // A row sum without a direction gives an all-zero plane instead of a division by zero.
            const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
            planes[axis * 2 + side] = Plane(e[0] * inverse, e[1] * inverse, e[2] * inverse, e[3] * inverse);
        }
    }
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    Matrix4x4f clip = device.GetDeviceProjectionMatrix();
    // Projection times view takes world positions to clip space, so the planes come out in world
    // space.
    clip *= device.GetViewMatrix();
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(clip, planes);
    device.SetFrustumPlanes(planes);
}

void GetCurrentTargetSize(const GfxDevice& device, int32_t& width, int32_t& height)
{
    width = device.GetCurrentTargetWidth();
    height = device.GetCurrentTargetHeight();
    if (width > 0 && height > 0)
    {
        return;
    }
    // Reached when either reported size is not positive. If there is no surface either, the
    // device's own numbers are returned as they are.
    RenderSurfaceRef surface =
        device.GetActiveRenderColorSurfaceCount() > 0 ? device.GetActiveRenderColorSurface(0) : nullptr;
    if (surface == nullptr)
    {
        surface = device.GetActiveRenderDepthSurface();
    }
    if (surface != nullptr)
    {
        width = surface->width;
        height = surface->height;
    }
}
