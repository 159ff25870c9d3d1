#pragma once

#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

// VorlaEngine.RectTransformUtility: screen points against rect transforms (hit tests and points in a
// rect's plane), snapping to a canvas's pixel grid, and mirroring or transposing layouts. The hit
// test and the snapping are internal calls of the canvas module; the rest is computed here.
namespace VorlaEngine
{
class Camera;
class Canvas;

class RectTransformUtility
{
public:
    // The camera's ray through the point; without a camera, a ray from 100 units behind the screen
    // plane along +z.
    static Ray ScreenPointToRay(Camera* camera, Vector2 screenPoint);
    // Where the ray through the point meets the rect's plane. False, with the origin written, when it
    // does not meet it in front of the ray's start.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                   Vector3* worldPoint);
    // The same point in the rect's local space (x and y only); (0, 0) when the plane is missed.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                                   Vector2* localPoint);
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera);
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);

    // Mirrors the layout along one axis. Keep positioning mirrors only the pivot of the rect itself;
    // the children of a recursive flip are always mirrored fully.
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps x and y of the layout; keep positioning and recursion as for the flip.
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);

    static Vector2 GetTransposed(Vector2 input) { return Vector2(input.y, input.x); }

    // The four world corners RectangleContainsScreenPoint tests; false, with nothing written, without
    // a rect transform. While GetChangeCount reads the same, the corners and every canvas renderer's
    // absolute depth stay as they were: the cache of a raycast over many graphics is kept by it.
    static bool GetWorldQuad(RectTransform* rect, Vector3 corners[4]);
    // Without the canvas module it never reads the same twice, so nothing is kept.
    static uint64_t GetChangeCount();

    // Internal calls.
    static bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform* rect, Vector2* screenPoint, Camera* camera);
    static bool INTERNAL_CALL_GetWorldQuad(RectTransform* rect, Vector3* corners);
    static uint64_t INTERNAL_GetChangeCount();
    static void INTERNAL_CALL_PixelAdjustPoint(Vector2* point, Transform* elementTransform, Canvas* canvas,
                                               Vector2* output);
};
} // namespace VorlaEngine
