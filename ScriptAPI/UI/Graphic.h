#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/TweenRunner.h"

#include <cstdint>

// VorlaEngine.UI.Graphic: the base of every drawable UI element. It owns the element's colour and
// material, keeps a vertices and a material dirty flag, queues itself with the canvas update
// registry when either is set, and in the PreRender stage hands its rebuilt vertices (after the
// vertex modifiers on its object) and material (after the material modifiers) to its canvas
// renderer. Dirtying does nothing while the graphic is not active; enabling dirties everything.
namespace VorlaEngine
{
class Camera;
class Canvas;
class CanvasRenderer;
class Material;
class RectTransform;
class Texture;
class Texture2D;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
template <class T>
class ObjectPool;

class Graphic : public EventSystems::UIBehaviour
{
public:
    using VertexList = Managed::List<UIVertex>;

    static Material* s_DefaultUI;
    static Texture2D* s_WhiteTexture;
    // Lists handed out have room for at least 300 vertices; returned lists come back empty.
    static ObjectPool<VertexList>* s_VboPool;

    Material* m_Material;
    Color m_Color;
    RectTransform* m_RectTransform;
    CanvasRenderer* m_CanvasRender;
    Canvas* m_Canvas;
    bool m_VertsDirty;
    bool m_MaterialDirty;
    Events::VorlaAction<>* m_OnDirtyLayoutCallback;
    Events::VorlaAction<>* m_OnDirtyVertsCallback;
    Events::VorlaAction<>* m_OnDirtyMaterialCallback;
    CoroutineTween::ColorTweenRunner* m_ColorTweenRunner;

    static void Construct(Graphic* self);

    Color get_color() { return m_Color; }

    void set_color(Color value);

    static Material* get_defaultGraphicMaterial();
    RectTransform* get_rectTransform();
    Canvas* get_canvas();
    CanvasRenderer* get_canvasRenderer();
    int32_t get_depth();

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    virtual Material* get_defaultMaterial();
    virtual Material* get_material();
    virtual void set_material(Material* value);
    virtual Material* get_materialForRendering();
    virtual Texture* get_mainTexture();
    virtual void Rebuild(CanvasUpdate update);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();
    virtual void OnFillVBO(VertexList* vbo);

    virtual void SetNativeSize() {}

    virtual bool Raycast(Vector2 sp, Camera* eventCamera);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

    Transform* get_transformForRebuild() { return get_transform(); }

    Rect GetPixelAdjustedRect();
    Vector2 PixelAdjustPoint(Vector2 point);

    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    void RegisterDirtyLayoutCallback(Events::VorlaAction<>* action);
    void UnregisterDirtyLayoutCallback(Events::VorlaAction<>* action);
    void RegisterDirtyVerticesCallback(Events::VorlaAction<>* action);
    void UnregisterDirtyVerticesCallback(Events::VorlaAction<>* action);
    void RegisterDirtyMaterialCallback(Events::VorlaAction<>* action);
    void UnregisterDirtyMaterialCallback(Events::VorlaAction<>* action);

    // The four corners of a quad from (x0, y0) to (x1, y1), in the toolkit's vertex order, each a
    // copy of the default vertex with the given colour.
    static void AddQuad(VertexList* vbo, Color32 color, float x0, float y0, float x1, float y1, Vector2 uvMin,
                        Vector2 uvMax);

private:
    void CacheCanvas();
    void SendGraphicEnabledDisabled();
    static Color CreateColorFromAlpha(float alpha);
};
} // namespace VorlaEngine::UI
