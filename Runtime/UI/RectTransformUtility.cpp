/*
 * Tests whether a screen point hits a UI rectangle, and moves points and rectangles of an element
 * onto the pixel grid of its canvas. The hit test turns the rectangle into a world quad and checks
 * it in 2D or against a camera ray. Snapping first builds a PixelGrid from the element and canvas
 * transforms, adds the rounding offsets of the ancestors, then goes to canvas space, rounds there
 * and comes back. Where no grid can be made, the input is returned as it was.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI
{
namespace
{
// Affine part and the fourth row: the perspective divide of the snapping steps.
bool ProjectPoint(const Matrix4x4f& m, const Vector3f& v, Vector3f& out)
{
    const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
    // A w this close to zero cannot be divided by; the output is zeroed and the caller told.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const Vector3f p = m.MultiplyPoint3(v);
    out = Vector3f(p.x / w, p.y / w, p.z / w);
    return true;
}

// Null when the canvas has no game object or its transform is not a RectTransform.
RectTransform* RectTransformOf(Canvas& canvas)
{
    Vorla::GameObject* gameObject = canvas.GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    return transform != nullptr && transform->IsRectTransform() ? static_cast<RectTransform*>(transform) : nullptr;
}

// What the snapping of a point and of a rect share: the element-to-canvas matrix, its inverse, the
// canvas rect's origin and the root's scale factor.
struct PixelGrid
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float rx = 0.0f;
    float ry = 0.0f;
    float k = 0.0f;

    Vector2f Snap(const Vector3f& v) const
    {
        Vector3f c;
        ProjectPoint(toCanvas, v, c);
        // Rounds to the nearest whole step counted from the rect's origin, halves upwards. With k
        // = 2, rx = -50 and c.x = 3.3: 6.6 + 50 + 0.5 floors to 57, minus 50 is 7, and 7 / 2 gives
        // 3.5.
        c.x = (std::floor(k * c.x - rx + 0.5f) + rx) / k;
        c.y = (std::floor(k * c.y - ry + 0.5f) + ry) / k;
        Vector3f result;
        if (!ProjectPoint(fromCanvas, c, result))
        {
            return Vector2f(0.0f, 0.0f);
        }
        return Vector2f(result.x, result.y);
    }
};

// False when nothing is to be snapped.
bool MakePixelGrid(Transform& element, Canvas* canvas, PixelGrid& grid, RectTransform*& canvasRect)
{
    if (canvas == nullptr || canvas->GetEffectiveRenderMode() == kRenderModeWorldSpace)
    {
        return false;
    }
    grid.k = canvas->GetScaleFactor();
    canvasRect = RectTransformOf(*canvas);
    // Snap divides by the scale factor, so zero is refused here.
    if (grid.k == 0.0f || canvasRect == nullptr)
    {
        return false;
    }
    // Element space to world to canvas space; the inverse on the next line leads back.
    MultiplyMatrices3x4(canvasRect->GetWorldToLocalMatrix(), element.GetLocalToWorldMatrix(), grid.toCanvas);
    InvertMatrix4x4Full(grid.toCanvas, grid.fromCanvas);
    const Rectf& rect = canvasRect->GetRect();
    grid.rx = rect.x;
    grid.ry = rect.y;
    return true;
}
} // namespace

void GetWorldQuad(RectTransform& rect, Vector3f world[4])
{
    const Rectf r = rect.GetRect();
    // Goes round the outline, so that corners 0 and 2 are opposite and split the quad into two
    // triangles.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                               Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
    // One walk up the hierarchy for the four corners.
    const Matrix4x4f localToWorld = rect.GetLocalToWorldMatrix();
    for (int i = 0; i < 4; ++i)
    {
        world[i] = localToWorld.MultiplyPoint3(local[i]);
    }
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
    {
        return true;
    }
    Vector3f world[4];
    GetWorldQuad(*rect, world);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        // The two triangles share the diagonal from corner 0 to corner 2 and together cover the
        // quad.
        return IntersectRayTriangle(ray, world[0], world[1], world[2]) ||
               IntersectRayTriangle(ray, world[0], world[2], world[3]);
    }
    // Without a camera, world x and y are taken as screen coordinates.
    return QuadContainsPoint2D(world, screenPoint.x, screenPoint.y);
}

// Divides by `scale`, which therefore must not be zero; MakePixelGrid makes sure of that for the
// callers here.
Vector3f ParentPixelOffset(const Transform& transform, const Transform* stop, float scale)
{
    Vector3f offset(0, 0, 0);
    for (const Transform* parent = transform.GetParent(); parent != nullptr && parent != stop;
         parent = parent->GetParent())
    {
        const float lx = parent->GetLocalPosition().x * scale;
        const float ly = parent->GetLocalPosition().y * scale;
        // Exact halves go down, unlike in Snap: 2.5 becomes 2 and adds -0.5, while 2.6 becomes 3
        // and adds 0.4. At scale 2, that 0.4 returns as 0.2 local units.
        offset.x += std::floor(lx + 0.4999f) - lx;
        offset.y += std::floor(ly + 0.4999f) - ly;
    }
    return Vector3f(offset.x / scale, offset.y / scale, offset.z / scale);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelGrid grid;
    RectTransform* canvasRect = nullptr;
    if (element == nullptr || !MakePixelGrid(*element, canvas, grid, canvasRect))
    {
        return point;
    }
    const Vector3f o = ParentPixelOffset(*element, canvasRect, grid.k);
    return grid.Snap(Vector3f(point.x + o.x, point.y + o.y, o.z));
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
    {
        return Rectf(0, 0, 0, 0);
    }
    const Rectf r = rect->GetRect();
    PixelGrid grid;
    RectTransform* canvasRect = nullptr;
    if (!MakePixelGrid(*rect, canvas, grid, canvasRect))
    {
        return r;
    }
    const Vector3f o = ParentPixelOffset(*rect, canvasRect, grid.k);
    // Each edge is snapped through its midpoint, and only the coordinate across the edge is used.
    // The size is then the distance between snapped edges: at scale factor 1, edges at 0.4 and
    // 10.7 become 0 and 11, so the width is 11 and not a rounded 10.3.
    const Vector2f left = grid.Snap(Vector3f(r.x + o.x, r.y + r.height * 0.5f + o.y, o.z));
    const Vector2f bottom = grid.Snap(Vector3f(r.x + r.width * 0.5f + o.x, r.y + o.y, o.z));
    const Vector2f right = grid.Snap(Vector3f(r.x + r.width + o.x, r.y + r.height * 0.5f + o.y, o.z));
    const Vector2f top = grid.Snap(Vector3f(r.x + r.width * 0.5f + o.x, r.y + r.height + o.y, o.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
