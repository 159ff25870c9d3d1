#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
// The root's local coordinates equal the absolute ones over any reachable screen.
const GUIClipEntry kRootClip{Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), Vector2f(10000.0f, 10000.0f),
                             Vector2f(0.0f, 0.0f)};

// The clip texture is 16 texels wide with a transparent outer ring: the rectangle maps onto
// 0.0625..0.9375, and texel 0's centre lies on the ring.
constexpr float kClipTextureInner = 0.875f;
constexpr float kClipTextureMargin = 0.0625f;
constexpr float kClipTextureBorder = 0.03125f;

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Scale and offset of one axis of the clip-texture mapping; an empty or non-finite extent maps
// every coordinate onto the border.
void ClipTextureAxis(float origin, float size, float& scale, float& offset)
{
    scale = size > 0.0f ? kClipTextureInner / size : 0.0f;
    offset = kClipTextureMargin - origin * scale;
    if (!(size > 0.0f) || !std::isfinite(scale) || !std::isfinite(offset))
    {
        scale = 0.0f;
        offset = kClipTextureBorder;
    }
}

float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

void SetupDeviceForClip(const GUIClipEntry& entry, const Rectf& visibleRect)
{
    if (!HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Rectf& physical = entry.physicalRect;
    const float x = RoundToPixel(physical.x - entry.renderOffset.x);
    const float y = RoundToPixel(physical.y - entry.renderOffset.y);

    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        targetWidth = float(active->GetWidth());
        targetHeight = float(active->GetHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        targetWidth = float(screen->GetWidth());
        targetHeight = float(screen->GetHeight());
    }
    if (targetWidth > 0.0f && targetHeight > 0.0f)
    {
        SetViewportFromRect(Rectf(0.0f, 0.0f, targetWidth, targetHeight));
        // The orthographic projection over the clip's rounded size scaled by (size / target) and
        // moved to the clip's pixel origin is the projection over the whole target shifted by the
        // clip's origin and scroll: a local point p lands on pixel (p + scroll + origin), y down.
        // This form stays finite for a clip of no width or height.
        const Rectf projected(-entry.scrollOffset.x - x, targetHeight - entry.scrollOffset.y - y, targetWidth,
                              -targetHeight);
        SetupPixelCorrectOrtho(projected, device, true, true);
    }
    SetGUIClipRect(visibleRect);
}
} // namespace

void GUIClipState::Begin(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Stack.clear();
    m_Stack.push_back(kRootClip);
    Apply(event, m_Stack.back());
}

void GUIClipState::End(InputEvent& event)
{
    if (m_Stack.size() != 1 && event.type != kInputEventIgnore && event.type != kInputEventUsed)
    {
        ErrorString(
            m_Stack.empty()
                ? "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"
                : "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Stack.empty())
    {
        m_Stack.pop_back();
    }
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry& top = m_Stack.back();
    const Rectf& parent = top.physicalRect;
    const float ax = rect.x + parent.x + top.scrollOffset.x;
    const float ay = rect.y + parent.y + top.scrollOffset.y;

    GUIClipEntry entry;
    Rectf& physical = entry.physicalRect;
    physical.x = std::max(ax, parent.x);
    physical.width = std::max(0.0f, std::min(ax + rect.width, parent.GetXMax()) - physical.x);
    physical.y = std::max(ay, parent.y);
    physical.height = std::max(0.0f, std::min(ay + rect.height, parent.GetYMax()) - physical.y);

    // The part cut off at the left or top keeps its content in place.
    entry.scrollOffset = scrollOffset;
    if (ax < parent.x)
    {
        entry.scrollOffset.x += ax - parent.x;
    }
    if (ay < parent.y)
    {
        entry.scrollOffset.y += ay - parent.y;
    }

    // Script rectangles may hold NaN or infinities: such values fall back to the parent's origin,
    // an empty size and no scroll, so that every later position and matrix stays finite.
    if (!std::isfinite(physical.x) || !std::isfinite(physical.width))
    {
        physical.x = parent.x;
        physical.width = 0.0f;
    }
    if (!std::isfinite(physical.y) || !std::isfinite(physical.height))
    {
        physical.y = parent.y;
        physical.height = 0.0f;
    }
    entry.scrollOffset.x = FiniteOr(entry.scrollOffset.x, 0.0f);
    entry.scrollOffset.y = FiniteOr(entry.scrollOffset.y, 0.0f);

    if (resetOffset)
    {
        entry.renderOffset = Vector2f(entry.scrollOffset.x + physical.x + renderOffset.x,
                                      entry.scrollOffset.y + physical.y + renderOffset.y);
    }
    else
    {
        entry.renderOffset = top.renderOffset + renderOffset;
    }
    entry.renderOffset.x = FiniteOr(entry.renderOffset.x, top.renderOffset.x);
    entry.renderOffset.y = FiniteOr(entry.renderOffset.y, top.renderOffset.y);

    m_Stack.push_back(entry);
    Apply(event, m_Stack.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_Stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event, m_Stack.back());
}

void GUIClipState::Clear()
{
    m_Stack.clear();
}

void GUIClipState::Apply(InputEvent& event, const GUIClipEntry& entry)
{
    const Rectf& physical = entry.physicalRect;
    event.mousePosition = m_AbsoluteMousePosition - Vector2f(physical.x, physical.y) - entry.scrollOffset;
    m_MouseInside = physical.Contains(m_AbsoluteMousePosition.x, m_AbsoluteMousePosition.y);
    if (event.type != kInputEventScrollWheel)
    {
        event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
    }
    m_VisibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, physical.width, physical.height);
    if (event.type == kInputEventRepaint)
    {
        SetupDeviceForClip(entry, m_VisibleRect);
    }
}

void SetGUIClipRect(const Rectf& rect)
{
    if (!HasGfxDevice())
    {
        return;
    }
    float scaleX = 0.0f;
    float offsetX = 0.0f;
    float scaleY = 0.0f;
    float offsetY = 0.0f;
    ClipTextureAxis(rect.x, rect.width, scaleX, offsetX);
    ClipTextureAxis(rect.y, rect.height, scaleY, offsetY);
    Matrix4x4f matrix;
    matrix.SetZero();
    matrix.Get(0, 0) = scaleX;
    matrix.Get(0, 3) = offsetX;
    matrix.Get(1, 1) = scaleY;
    matrix.Get(1, 3) = offsetY;
    matrix.Get(2, 3) = 1.0f;
    matrix.Get(3, 3) = 1.0f;
    GetGfxDevice().GetBuiltinValues().matrices[kBuiltinMatrixGUIClipTexture] = matrix;
}

void ClipRectToRect(Rectf& rect, const Rectf& bounds)
{
    const float xMax = std::min(rect.GetXMax(), bounds.GetXMax());
    const float yMax = std::min(rect.GetYMax(), bounds.GetYMax());
    rect.x = std::max(rect.x, bounds.x);
    rect.y = std::max(rect.y, bounds.y);
    rect.width = std::max(0.0f, xMax - rect.x);
    rect.height = std::max(0.0f, yMax - rect.y);
}
