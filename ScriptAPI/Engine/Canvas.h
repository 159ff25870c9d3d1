#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// VorlaEngine.Canvas, VorlaEngine.CanvasGroup and VorlaEngine.CanvasRenderer: the UI canvas as
// scripts reach it. Most members forward to one internal call of the canvas module; the will-render
// event and the vertex-count guards are script code.
namespace VorlaEngine
{
class Camera;
class Material;
class Texture;

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas : public Behaviour
{
public:
    struct WillRenderCanvases : Managed::Delegate
    {
    };

    // Null while nobody listens.
    static WillRenderCanvases* willRenderCanvases;

    static void add_willRenderCanvases(WillRenderCanvases* value);
    static void remove_willRenderCanvases(WillRenderCanvases* value);
    // Called by the native will-render pass once per frame and before every stand-alone camera render.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases();

    RenderMode get_renderMode();
    void set_renderMode(RenderMode value);
    bool get_isRootCanvas();
    Camera* get_worldCamera();
    void set_worldCamera(Camera* value);
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    int32_t get_sortingOrder();
    int32_t get_sortingLayerID();
    Managed::String* get_sortingLayerName();
    void set_sortingLayerName(Managed::String* value);
    // Made once and kept for the whole run.
    static Material* GetDefaultCanvasMaterial();
    static Material* GetDefaultCanvasTextMaterial();
};

// VorlaEngine.ICanvasRaycastFilter: a component that can refuse a UI raycast at a screen point. A
// class registers `.Implements<ICanvasRaycastFilter>()` with a public virtual method
// "IsRaycastLocationValid" (screen point, event camera) -> bool; the UI toolkit calls it.
struct ICanvasRaycastFilter : Managed::Object
{
};

class CanvasGroup : public Behaviour
{
public:
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The group blocks or lets through a raycast as a whole; the point and camera are not looked at.
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);
};

class CanvasRenderer : public Component
{
public:
    // The most vertices one renderer takes (its indices are 16-bit).
    static constexpr int32_t kMaxVertices = 65535;

    void SetColor(Color color);
    Color GetColor();
    void set_isMask(bool value);
    void SetMaterial(Material* material, Texture* texture);
    // More than kMaxVertices entries: a warning, and the list is emptied, so the renderer gets none.
    void SetVertices(Managed::List<UIVertex>* vertices);
    // A size above kMaxVertices: a warning, and no vertices; never more than the array holds.
    void SetVertices(Managed::ArrayOf<UIVertex>* vertices, int32_t size);
    void Clear();
    int32_t get_absoluteDepth();

    // Internal calls.
    static void INTERNAL_CALL_SetColor(CanvasRenderer* self, Color* color);
    void SetVerticesInternal(Managed::List<UIVertex>* vertices);
    void SetVerticesInternalArray(Managed::ArrayOf<UIVertex>* vertices, int32_t size);
};
} // namespace VorlaEngine
