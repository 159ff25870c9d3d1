/*
 * Maps screen points onto a rect transform's plane and rewrites layouts to mirror or transpose
 * them. The point queries build on one another: the local version calls the world version, which
 * obtains a ray and intersects it with the plane. The flips work through RectTransform's property
 * accessors, handling children before the rect itself. Hit tests, world quads and pixel adjustment
 * are forwarded to internal calls, and the change count has a fallback for when its call cannot be
 * resolved.
 */
#include "ScriptAPI/Engine/RectTransformUtility.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Plane.h"
#include "ScriptAPI/Engine/Quaternion.h"

namespace VorlaEngine
{
namespace
{
using Managed::InternalCallSite;

constinit InternalCallSite
    s_RectangleContainsScreenPoint("VorlaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
                                   "VorlaEngine.RectTransform,VorlaEngine.Vector2&,VorlaEngine.Camera)");
constinit InternalCallSite s_GetWorldQuad(
    "VorlaEngine.RectTransformUtility::INTERNAL_CALL_GetWorldQuad(VorlaEngine.RectTransform,VorlaEngine.Vector3&)");
// Named because two places need the identical string: the call site here and the direct lookup in
// GetChangeCount.
constexpr char s_GetChangeCountSignature[] = "VorlaEngine.RectTransformUtility::INTERNAL_GetChangeCount()";
constinit InternalCallSite s_GetChangeCount(s_GetChangeCountSignature);
constinit InternalCallSite
    s_PixelAdjustPoint("VorlaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(VorlaEngine.Vector2&,"
                       "VorlaEngine.Transform,VorlaEngine.Canvas,VorlaEngine.Vector2&)");
constinit InternalCallSite s_PixelAdjustRect(
    "VorlaEngine.RectTransformUtility::PixelAdjustRect(VorlaEngine.RectTransform,VorlaEngine.Canvas)");

// How far behind the screen plane the ray of a screen point starts when there is no camera.
constexpr float kScreenRayStartDepth = -100.0f;

// Gives write access to one component; any axis other than 0 means y.
float& AxisValue(Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

// A child of the rect that is itself a rect transform, or null.
RectTransform* RectChild(RectTransform& rect, int32_t index)
{
    Transform* child = rect.GetChild(index);
    // The type test guards the static_cast. A null result makes both flips pass over this child
    // together with everything beneath it.
    if (child == nullptr || !Managed::IsInstanceOf(child->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return nullptr;
    }
    return static_cast<RectTransform*>(child);
}
} // namespace

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2 screenPoint)
{
    if (Object::op_Implicit(camera))
    {
        return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    }
    // Screen coordinates serve directly as world x and y here. The point (300, 200) starts a ray
    // at (300, 200, -100), which reaches the plane z = 0 after 100 units.
    return Ray(Vector3(screenPoint.x, screenPoint.y, kScreenRayStartDepth), Vector3(0.0f, 0.0f, 1.0f));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                              Vector3* worldPoint)
{
    *worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    // The output already holds the origin by now, so it is defined even when the exception is
    // raised.
    if (rect == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The plane passes through the rect's position and faces along its local -z axis. It has no
    // bounds, so a point outside the rectangle still gives a hit; RectangleContainsScreenPoint is
    // the test for being inside.
    const Plane plane(rect->get_rotation() * Vector3(0.0f, 0.0f, -1.0f), rect->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
    {
        return false;
    }
    *worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                              Vector2* localPoint)
{
    *localPoint = Vector2(0.0f, 0.0f);
    Vector3 worldPoint;
    // A null rect raises the null-reference exception here, before its local space is asked for.
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, &worldPoint))
    {
        return false;
    }
    // The hit lies in the rect's own plane, so local z is zero apart from rounding and can be
    // dropped.
    const Vector3 local = rect->InverseTransformPoint(worldPoint);
    *localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera)
{
    // The internal call takes the point by reference, so it gets the address of this function's
    // own copy.
    return INTERNAL_CALL_RectangleContainsScreenPoint(rect, &screenPoint, camera);
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 output;
    INTERNAL_CALL_PixelAdjustPoint(&point, elementTransform, canvas, &output);
    return output;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    // Unlike the point version, this call returns its result by value and needs no output
    // parameter.
    return s_PixelAdjustRect.Get<Rect(RectTransform*, Canvas*)>()(rectTransform, canvas);
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!Object::op_Implicit(rect))
    {
        return;
    }
    if (recursive)
    {
        // Children are flipped with keepPositioning false, whatever the caller chose for the top
        // rect, because their places inside it have to be mirrored too.
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            if (RectTransform* child = RectChild(*rect, i))
            {
                FlipLayoutOnAxis(child, axis, false, true);
            }
        }
    }

    Vector2 pivot = rect->get_pivot();
    // The pivot is mirrored within the 0 to 1 range, so 0.25 becomes 0.75.
    AxisValue(pivot, axis) = 1.0f - AxisValue(pivot, axis);
    rect->set_pivot(pivot);
    if (keepPositioning)
    {
        return;
    }

    // The offset from the anchors changes sign, 30 becoming -30. The size delta is not touched, as
    // mirroring keeps the size.
    Vector2 position = rect->get_anchoredPosition();
    AxisValue(position, axis) = -AxisValue(position, axis);
    rect->set_anchoredPosition(position);

    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // The old minimum is saved because it is overwritten before the new maximum is worked out.
    // Mirroring also swaps the two roles, which keeps them in order: 0.1 and 0.4 become 0.6 and
    // 0.9.
    const float oldMin = AxisValue(anchorMin, axis);
    AxisValue(anchorMin, axis) = 1.0f - AxisValue(anchorMax, axis);
    AxisValue(anchorMax, axis) = 1.0f - oldMin;
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!Object::op_Implicit(rect))
    {
        return;
    }
    if (recursive)
    {
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            if (RectTransform* child = RectChild(*rect, i))
            {
                // As in the mirror, only the top rect can keep its positioning.
                FlipLayoutAxes(child, false, true);
            }
        }
    }

    // Pivot and size delta are swapped even when positioning is kept, so a size delta of (100, 40)
    // becomes (40, 100) either way.
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
    {
        return;
    }
    // Swapping x and y within each anchor keeps minimum and maximum in order, so no value has to
    // be saved first.
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform* rect, Vector2* screenPoint,
                                                                      Camera* camera)
{
    return s_RectangleContainsScreenPoint.Get<bool(RectTransform*, Vector2*, Camera*)>()(rect, screenPoint, camera);
}

bool RectTransformUtility::GetWorldQuad(RectTransform* rect, Vector3 corners[4])
{
    return INTERNAL_CALL_GetWorldQuad(rect, corners);
}

bool RectTransformUtility::INTERNAL_CALL_GetWorldQuad(RectTransform* rect, Vector3* corners)
{
    // The signature shows a single Vector3 reference, but it is the address of the first of four
    // elements, and the caller must provide room for all four.
    return s_GetWorldQuad.Get<bool(RectTransform*, Vector3*)>()(rect, corners);
}

uint64_t RectTransformUtility::GetChangeCount()
{
    // Looked up once, on the first call, and the outcome is kept, including null: an
    // implementation registered later would not be noticed.
    static const auto count = reinterpret_cast<uint64_t (*)()>(Managed::ResolveInternalCall(s_GetChangeCountSignature));
    if (count == nullptr)
    {
        // Counts down from the top of the range, giving 2^64 - 2, then 2^64 - 3 and so on, so a
        // stored count does not match the next read.
        static uint64_t s_Reads = 0;
        return ~uint64_t(0) - ++s_Reads;
    }
    return count();
}

uint64_t RectTransformUtility::INTERNAL_GetChangeCount()
{
    // The managed entry goes through the call site and does not have the fallback of
    // GetChangeCount.
    return s_GetChangeCount.Get<uint64_t()>()();
}

void RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(Vector2* point, Transform* elementTransform, Canvas* canvas,
                                                          Vector2* output)
{
    s_PixelAdjustPoint.Get<void(Vector2*, Transform*, Canvas*, Vector2*)>()(point, elementTransform, canvas, output);
}

namespace
{
using U = RectTransformUtility;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// GetWorldQuad and GetChangeCount are left out of this list, so managed code sees only their
// internal-call forms, as private methods.
Managed::Class* const s_RectTransformUtility =
    Managed::ClassBuilder<U>(kEngineImage, "VorlaEngine", "RectTransformUtility")
        .StaticClass()
        .Method<&U::ScreenPointToRay>("ScreenPointToRay")
        .Method<&U::ScreenPointToWorldPointInRectangle>("ScreenPointToWorldPointInRectangle")
        .Method<&U::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle")
        .Method<&U::RectangleContainsScreenPoint>("RectangleContainsScreenPoint")
        .Method<&U::PixelAdjustPoint>("PixelAdjustPoint")
        .Method<&U::PixelAdjustRect>("PixelAdjustRect")
        .Method<&U::FlipLayoutOnAxis>("FlipLayoutOnAxis")
        .Method<&U::FlipLayoutAxes>("FlipLayoutAxes")
        .Method<&U::GetTransposed>("GetTransposed", kPrivate)
        .Method<&U::INTERNAL_CALL_RectangleContainsScreenPoint>("INTERNAL_CALL_RectangleContainsScreenPoint", kPrivate)
        .Method<&U::INTERNAL_CALL_GetWorldQuad>("INTERNAL_CALL_GetWorldQuad", kPrivate)
        .Method<&U::INTERNAL_GetChangeCount>("INTERNAL_GetChangeCount", kPrivate)
        .Method<&U::INTERNAL_CALL_PixelAdjustPoint>("INTERNAL_CALL_PixelAdjustPoint", kPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
