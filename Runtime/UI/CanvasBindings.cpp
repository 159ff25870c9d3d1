// Internal calls of VorlaEngine.Canvas, VorlaEngine.CanvasGroup, VorlaEngine.CanvasRenderer and
// VorlaEngine.RectTransformUtility.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/UIVertex.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchBuilder.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/DefaultCanvasMaterials.h"
#include "Runtime/UI/RectTransformUtility.h"

#include <algorithm>

namespace
{
using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

// Turns the script object into the native canvas for the canvas calls below. It hands back a
// reference, so those calls use the result without a null test; optional arguments go through
// ResolveOrNullAs instead and can arrive as null.
Canvas& CanvasSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Canvas>(self);
}

// Asks this canvas for its effective mode, while the setter writes to the root canvas. The two
// meet only through what GetEffectiveRenderMode works out.
int32_t Canvas_get_renderMode(ScriptingObjectPtr self)
{
    return CanvasSelf(self).GetEffectiveRenderMode();
}

// Redirected to the root canvas: setting the mode through a nested canvas changes the root's
// setting, not one of its own.
void Canvas_set_renderMode(ScriptingObjectPtr self, int32_t mode)
{
    CanvasSelf(self).GetRootCanvas().SetRenderMode(mode);
}

// Being a root is derived on each call from having no parent canvas; no flag is read here that
// could go stale.
bool Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    return CanvasSelf(self).GetParentCanvas() == nullptr;
}

// Read from the root canvas, matching the setter, so a nested canvas reports its root's camera.
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    return ScriptObjectOf(CanvasSelf(self).GetRootCanvas().GetCamera());
}

void Canvas_set_worldCamera(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    Canvas& canvas = CanvasSelf(self);
    Camera* native = ResolveOrNullAs<Camera>(camera);
    // The canvas is given the camera's instance ID rather than a pointer, and 0 means no camera. A
    // null script camera therefore clears the setting.
    canvas.GetRootCanvas().SetCamera(native != nullptr ? native->GetInstanceID() : 0);
}

float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return CanvasSelf(self).GetScaleFactor();
}

// Goes to this very canvas, not to its root as the render mode and camera do.
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    CanvasSelf(self).SetScaleFactor(value);
}

float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return CanvasSelf(self).GetReferencePixelsPerUnit();
}

void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    CanvasSelf(self).SetReferencePixelsPerUnit(value);
}

bool Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return CanvasSelf(self).GetEffectivePixelPerfect();
}

// The manager is asked for the order, as it is not read from the canvas itself. Without a manager
// the answer is 0, so 0 alone does not prove that the canvas has been ordered.
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    Canvas& canvas = CanvasSelf(self);
    const CanvasManager* manager = GetCanvasManager();
    return manager != nullptr ? int32_t(manager->GetRenderOrder(canvas)) : 0;
}

int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    return int32_t(CanvasSelf(self).GetSortingOrder());
}

int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self)
{
    return CanvasSelf(self).GetSortingLayerID();
}

ScriptingStringPtr Canvas_get_sortingLayerName(ScriptingObjectPtr self)
{
    const EngineString name = CanvasSelf(self).GetSortingLayerName();
    // The length is passed explicitly, so the script string does not depend on a terminator. The
    // local `name` keeps the characters alive until the string has been made.
    return NewScriptingStringWithLength(name.c_str(), int32_t(name.size()));
}

void Canvas_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    Canvas& canvas = CanvasSelf(self);
    const EngineString name = ScriptingStringToEngineString(value);
    // The view borrows the characters of `name`, which is destroyed when this function returns, so
    // the conversion must stay in a named local that outlives the call.
    canvas.SetSortingLayerName(std::string_view(name.c_str(), name.size()));
}

ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    return ScriptObjectOf(UI::GetDefaultCanvasMaterial());
}

ScriptingObjectPtr Canvas_GetDefaultCanvasTextMaterial()
{
    return ScriptObjectOf(UI::GetDefaultCanvasTextMaterial());
}

bool CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return ResolveSelfAs<CanvasGroup>(self).GetInteractable();
}

bool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return ResolveSelfAs<CanvasGroup>(self).GetBlocksRaycasts();
}

bool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return ResolveSelfAs<CanvasGroup>(self).GetIgnoreParentGroups();
}

CanvasRenderer& RendererSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<CanvasRenderer>(self);
}

// The colour comes in by address and is read without a null test, so the script side must always
// pass a real one. GetColor returns its colour by value instead.
void CanvasRenderer_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    RendererSelf(self).SetColor(*color);
}

ColorRGBAf CanvasRenderer_GetColor(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetColor();
}

void CanvasRenderer_set_isMask(ScriptingObjectPtr self, bool value)
{
    RendererSelf(self).SetIsMask(value);
}

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, ScriptingObjectPtr texture)
{
    CanvasRenderer& renderer = RendererSelf(self);
    // Material and texture are resolved independently and either may be null; the renderer
    // receives the null as it is.
    renderer.SetMaterial(ResolveOrNullAs<Material>(material), ResolveOrNullAs<Texture>(texture));
}

// The records of a script array of vertices, at most `count` of them and never past its end; an
// array of another element size is refused rather than read as vertices.
void SetVerticesFromArray(CanvasRenderer& renderer, ScriptingArrayPtr array, int32_t count)
{
    const int32_t length = GetScriptingArrayLength(array);
    // With 4 records in the array, a count of 10 becomes 4 and a count of -3 becomes 0.
    count = std::clamp(count, 0, length);
    // Leaves before the element check, so an empty array of any element type clears the vertices
    // instead of raising. It also avoids asking for the address of element 0 in an array that has
    // none.
    if (count == 0)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    ScriptingClassPtr elementClass = GetScriptingElementClass(GetScriptingClassType(GetScriptingObjectClass(array)));
    // The size is what matters for the cast below: the records are walked in steps of
    // sizeof(UIVertex), and another size would put every record after the first at the wrong
    // address.
    if (elementClass == nullptr || GetScriptingValueSize(elementClass) != sizeof(UIVertex))
    {
        // The code below relies on this not returning.
        RaiseArgumentException("%s", "The vertices are not UIVertex records.");
    }
    // Passes the address of the first record inside the script array, with the clamped count;
    // array elements are contiguous, so no copy is built here.
    renderer.SetVertices(static_cast<const UIVertex*>(GetScriptingArrayElementPtr(array, 0, sizeof(UIVertex))), count);
}

void CanvasRenderer_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CanvasRenderer& renderer = RendererSelf(self);
    // A null list is a valid way to remove the vertices, unlike an object that is not a list,
    // which raises below.
    if (list == nullptr)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    ScriptingFieldPtr itemsField = GetScriptingListItemsField(GetScriptingObjectClass(list));
    if (itemsField == nullptr)
    {
        RaiseArgumentException("%s", "The vertices are not a list.");
    }
    // The offset counts from the start of the object, so it is added to the object's own address.
    const char* base = reinterpret_cast<const char*>(list) + GetScriptingFieldOffset(itemsField);
    ScriptingArrayPtr items = *reinterpret_cast<const ScriptingArrayPtr*>(base);
    // Relies on the list class keeping its size directly after the items reference. With 8-byte
    // pointers and the items at offset 16, the size is read at offset 24.
    const int32_t size = *reinterpret_cast<const int32_t*>(base + sizeof(ScriptingArrayPtr));
    // The backing array can be longer than the list, so the list's size is the count: 5 items in
    // an array of 8 give 5 vertices, and the unused tail is left out.
    SetVerticesFromArray(renderer, items, size);
}

void CanvasRenderer_SetVerticesInternalArray(ScriptingObjectPtr self, ScriptingArrayPtr vertices, int32_t size)
{
    SetVerticesFromArray(RendererSelf(self), vertices, size);
}

void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    RendererSelf(self).Clear();
}

// A script that caches this value can compare RectTransformUtility_GetChangeCount to learn when to
// read it again.
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetAbsoluteDepth();
}

// Rect and camera may both be null and are passed on as such; the point is dereferenced here and
// must not be.
bool RectTransformUtility_RectangleContainsScreenPoint(ScriptingObjectPtr rect, const Vector2f* screenPoint,
                                                       ScriptingObjectPtr camera)
{
    return UI::RectangleContainsScreenPoint(ResolveOrNullAs<UI::RectTransform>(rect), *screenPoint,
                                            ResolveOrNullAs<Camera>(camera));
}

// False, with nothing written, without a rect transform.
bool RectTransformUtility_GetWorldQuad(ScriptingObjectPtr rect, Vector3f* world)
{
    UI::RectTransform* native = ResolveOrNullAs<UI::RectTransform>(rect);
    if (native == nullptr)
    {
        return false;
    }
    // Takes the transform by reference, hence the null test above. `world` must have room for all
    // the corners, since no length is passed.
    UI::GetWorldQuad(*native, world);
    return true;
}

// One number lets scripts watch both transforms and draw order. With 10 and 4 it reads 14, and one
// more depth change makes it 15; an equal reading means neither has moved.
uint64_t RectTransformUtility_GetChangeCount()
{
    // Both only grow, so their sum grows whenever either does.
    return Transform::GetChangeCount() + UI::GetDrawOrderChangeCount();
}

void RectTransformUtility_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr element, ScriptingObjectPtr canvas,
                                           Vector2f* output)
{
    *output = UI::PixelAdjustPoint(*point, ResolveOrNullAs<Transform>(element), ResolveOrNullAs<Canvas>(canvas));
}

// Returns the rect by value, while PixelAdjustPoint writes its result through `output`.
Rectf RectTransformUtility_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas)
{
    return UI::PixelAdjustRect(ResolveOrNullAs<UI::RectTransform>(rect), ResolveOrNullAs<Canvas>(canvas));
}

// Each use defines a constant whose constructor registers the function during static
// initialisation. CANVAS_CALL(Canvas, get_renderMode, ...) makes s_Canvas_get_renderMode,
// registered as "VorlaEngine.Canvas::get_renderMode". The class and name are turned into text, so
// a misspelling still compiles.
#define CANVAS_CALL(klass, name, function)                                                                             \
    const InternalCallRegistration s_##klass##_##name("VorlaEngine." #klass "::" #name, &function)

// A binding above becomes reachable from scripts only through its entry here, and the name must
// match the script declaration exactly.
CANVAS_CALL(Canvas, get_renderMode, Canvas_get_renderMode);
CANVAS_CALL(Canvas, set_renderMode, Canvas_set_renderMode);
CANVAS_CALL(Canvas, get_isRootCanvas, Canvas_get_isRootCanvas);
CANVAS_CALL(Canvas, get_worldCamera, Canvas_get_worldCamera);
CANVAS_CALL(Canvas, set_worldCamera, Canvas_set_worldCamera);
CANVAS_CALL(Canvas, get_scaleFactor, Canvas_get_scaleFactor);
CANVAS_CALL(Canvas, set_scaleFactor, Canvas_set_scaleFactor);
CANVAS_CALL(Canvas, get_referencePixelsPerUnit, Canvas_get_referencePixelsPerUnit);
CANVAS_CALL(Canvas, set_referencePixelsPerUnit, Canvas_set_referencePixelsPerUnit);
CANVAS_CALL(Canvas, get_pixelPerfect, Canvas_get_pixelPerfect);
CANVAS_CALL(Canvas, get_renderOrder, Canvas_get_renderOrder);
CANVAS_CALL(Canvas, get_sortingOrder, Canvas_get_sortingOrder);
CANVAS_CALL(Canvas, get_sortingLayerID, Canvas_get_sortingLayerID);
CANVAS_CALL(Canvas, get_sortingLayerName, Canvas_get_sortingLayerName);
CANVAS_CALL(Canvas, set_sortingLayerName, Canvas_set_sortingLayerName);
CANVAS_CALL(Canvas, GetDefaultCanvasMaterial, Canvas_GetDefaultCanvasMaterial);
CANVAS_CALL(Canvas, GetDefaultCanvasTextMaterial, Canvas_GetDefaultCanvasTextMaterial);
CANVAS_CALL(CanvasGroup, get_interactable, CanvasGroup_get_interactable);
CANVAS_CALL(CanvasGroup, get_blocksRaycasts, CanvasGroup_get_blocksRaycasts);
CANVAS_CALL(CanvasGroup, get_ignoreParentGroups, CanvasGroup_get_ignoreParentGroups);
// The INTERNAL_CALL_ names belong to the functions that take structs by address; the C++ function
// names leave the prefix out.
CANVAS_CALL(CanvasRenderer, INTERNAL_CALL_SetColor, CanvasRenderer_SetColor);
CANVAS_CALL(CanvasRenderer, GetColor, CanvasRenderer_GetColor);
CANVAS_CALL(CanvasRenderer, set_isMask, CanvasRenderer_set_isMask);
CANVAS_CALL(CanvasRenderer, SetMaterial, CanvasRenderer_SetMaterial);
CANVAS_CALL(CanvasRenderer, SetVerticesInternal, CanvasRenderer_SetVerticesInternal);
CANVAS_CALL(CanvasRenderer, SetVerticesInternalArray, CanvasRenderer_SetVerticesInternalArray);
CANVAS_CALL(CanvasRenderer, Clear, CanvasRenderer_Clear);
CANVAS_CALL(CanvasRenderer, get_absoluteDepth, CanvasRenderer_get_absoluteDepth);
CANVAS_CALL(RectTransformUtility, INTERNAL_CALL_RectangleContainsScreenPoint,
            RectTransformUtility_RectangleContainsScreenPoint);
CANVAS_CALL(RectTransformUtility, INTERNAL_CALL_GetWorldQuad, RectTransformUtility_GetWorldQuad);
CANVAS_CALL(RectTransformUtility, INTERNAL_GetChangeCount, RectTransformUtility_GetChangeCount);
CANVAS_CALL(RectTransformUtility, INTERNAL_CALL_PixelAdjustPoint, RectTransformUtility_PixelAdjustPoint);
CANVAS_CALL(RectTransformUtility, PixelAdjustRect, RectTransformUtility_PixelAdjustRect);

#undef CANVAS_CALL
} // namespace
