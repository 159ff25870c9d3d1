#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// Whether the screen point lies in the rect transform's quad: on screen without a camera (the
// boundary counts as inside), else where the camera's ray through it meets the quad. True without
// a rect transform.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);

// The rect's corners in world space, in the order that test walks them: a cache of them, tested
// with QuadContainsPoint2D or against a camera ray's two triangles (0, 1, 2) and (0, 2, 3), answers
// as the test does while the transforms' change count stands.
void GetWorldQuad(RectTransform& rect, Vector3f world[4]);

// What snapping each ancestor's local position (times `scale`) to whole pixels would add, from the
// transform's parent up to, not including, `stop`; divided by `scale`.
Vector3f ParentPixelOffset(const Transform& transform, const Transform* stop, float scale);

// The point of the element's local space snapped to the canvas's pixel grid; unchanged for a world
// canvas, a missing canvas or element, or a zero scale factor.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);

// The rect transform's rect with its edges snapped to the canvas's pixel grid.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace UI
