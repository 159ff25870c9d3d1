#include "ScriptAPI/UI/Graphic.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/CanvasListPool.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/GraphicInterfaces.h"
#include "ScriptAPI/UI/GraphicRegistry.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/ObjectPool.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/VertexList.h"

namespace VorlaEngine::UI
{
Material* Graphic::s_DefaultUI = nullptr;
Texture2D* Graphic::s_WhiteTexture = nullptr;
ObjectPool<Graphic::VertexList>* Graphic::s_VboPool = nullptr;

namespace
{
constexpr int32_t kVboCapacity = 300;

bool Alive(const VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

void RaiseVboCapacity(Graphic::VertexList* list)
{
    Detail::EnsureVertexCapacity(list, kVboCapacity);
}

void ClearVbo(Graphic::VertexList* list)
{
    list->Clear();
}

ObjectPool<Graphic::VertexList>* VboPool()
{
    if (Graphic::s_VboPool == nullptr)
    {
        Graphic::s_VboPool = ObjectPool<Graphic::VertexList>::New(&RaiseVboCapacity, &ClearVbo);
    }
    return Graphic::s_VboPool;
}

void InvokeIfSet(Events::VorlaAction<>* action)
{
    if (action != nullptr)
    {
        Managed::InvokeDelegate(action, nullptr, 0);
    }
}

// ICanvasRaycastFilter.IsRaycastLocationValid of `filter`.
bool FilterAccepts(Component* filter, Vector2 sp, Camera* eventCamera)
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<ICanvasRaycastFilter>(), "IsRaycastLocationValid");
    void* args[] = {&sp, eventCamera};
    return operation.CallValue<bool>(filter, args);
}

const Managed::Method* RendererSetColor()
{
    static const Managed::Method* method = []() -> const Managed::Method*
    {
        for (const Managed::Method* candidate : Managed::ClassOf<CanvasRenderer>()->methods)
        {
            if (candidate->name == "SetColor")
            {
                return candidate;
            }
        }
        return nullptr;
    }();
    return method;
}
} // namespace

void Graphic::Construct(Graphic* self)
{
    self->m_Color = Color::white();
    self->m_ColorTweenRunner = CoroutineTween::ColorTweenRunner::New();
    self->m_ColorTweenRunner->Init(self);
}

void Graphic::set_color(Color value)
{
    if (m_Color.r == value.r && m_Color.g == value.g && m_Color.b == value.b && m_Color.a == value.a)
    {
        return;
    }
    m_Color = value;
    SetVerticesDirty();
}

Material* Graphic::get_defaultGraphicMaterial()
{
    if (!Alive(s_DefaultUI))
    {
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    }
    return s_DefaultUI;
}

RectTransform* Graphic::get_rectTransform()
{
    if (m_RectTransform == nullptr)
    {
        m_RectTransform = GetComponent<RectTransform>();
    }
    return m_RectTransform;
}

Canvas* Graphic::get_canvas()
{
    if (!Alive(m_Canvas))
    {
        CacheCanvas();
    }
    return m_Canvas;
}

CanvasRenderer* Graphic::get_canvasRenderer()
{
    if (!Alive(m_CanvasRender))
    {
        m_CanvasRender = GetComponent<CanvasRenderer>();
    }
    return m_CanvasRender;
}

int32_t Graphic::get_depth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
    {
        return;
    }
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    InvokeIfSet(m_OnDirtyLayoutCallback);
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
    {
        return;
    }
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
    InvokeIfSet(m_OnDirtyVertsCallback);
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
    {
        return;
    }
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
    InvokeIfSet(m_OnDirtyMaterialCallback);
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
    {
        return;
    }
    SetVerticesDirty();
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
    {
        SetLayoutDirty();
    }
}

void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    if (!IsActive())
    {
        return;
    }
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    SetAllDirty();
}

void Graphic::OnDidApplyAnimationProperties()
{
    SetAllDirty();
}

void Graphic::CacheCanvas()
{
    CanvasListPool::ListType* canvases = CanvasListPool::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    if (canvases->Count() > 0)
    {
        m_Canvas = (*canvases)[0];
    }
    CanvasListPool::Release(canvases);
}

void Graphic::OnEnable()
{
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    if (!Alive(s_WhiteTexture))
    {
        s_WhiteTexture = Texture2D::get_whiteTexture();
    }
    SetAllDirty();
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisable()
{
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(reinterpret_cast<ICanvasElement*>(this));
    if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
    {
        renderer->Clear();
    }
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    SendGraphicEnabledDisabled();
}

void Graphic::SendGraphicEnabledDisabled()
{
    ComponentListPool::ListType* components = ComponentListPool::Get();
    GetComponents(VorlaEngine::Object::TypeOf<IGraphicEnabledDisabled>(), components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        reinterpret_cast<IGraphicEnabledDisabled*>((*components)[i])->OnSiblingGraphicEnabledDisabled();
    }
    ComponentListPool::Release(components);
}

Material* Graphic::get_defaultMaterial()
{
    return get_defaultGraphicMaterial();
}

Material* Graphic::get_material()
{
    return Alive(m_Material) ? m_Material : get_defaultMaterial();
}

void Graphic::set_material(Material* value)
{
    if (VorlaEngine::Object::op_Equality(m_Material, value))
    {
        return;
    }
    m_Material = value;
    SetMaterialDirty();
}

Material* Graphic::get_materialForRendering()
{
    ComponentListPool::ListType* components = ComponentListPool::Get();
    GetComponents(VorlaEngine::Object::TypeOf<IMaterialModifier>(), components);
    Material* current = get_material();
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        current = reinterpret_cast<IMaterialModifier*>((*components)[i])->GetModifiedMaterial(current);
    }
    ComponentListPool::Release(components);
    return current;
}

Texture* Graphic::get_mainTexture()
{
    return s_WhiteTexture;
}

void Graphic::Rebuild(CanvasUpdate update)
{
    if (update != CanvasUpdate::PreRender)
    {
        return;
    }
    if (m_VertsDirty)
    {
        UpdateGeometry();
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateGeometry()
{
    VertexList* vbo = VboPool()->Get();
    RectTransform* rect = get_rectTransform();
    if (Alive(rect))
    {
        const Rect r = rect->get_rect();
        if (r.width() >= 0 && r.height() >= 0)
        {
            OnFillVBO(vbo);
        }
    }
    // Most graphics have no modifier: one look-up answers that without filling a list.
    Managed::TypeObject* modifierType = VorlaEngine::Object::TypeOf<IVertexModifier>();
    if (GetComponent(modifierType) != nullptr)
    {
        ComponentListPool::ListType* components = ComponentListPool::Get();
        GetComponents(modifierType, components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            reinterpret_cast<IVertexModifier*>((*components)[i])->ModifyVertices(vbo);
        }
        ComponentListPool::Release(components);
    }
    get_canvasRenderer()->SetVertices(vbo);
    VboPool()->Release(vbo);
}

void Graphic::UpdateMaterial()
{
    if (!IsActive())
    {
        return;
    }
    get_canvasRenderer()->SetMaterial(get_materialForRendering(), get_mainTexture());
}

void Graphic::AddQuad(VertexList* vbo, Color32 color, float x0, float y0, float x1, float y1, Vector2 uvMin,
                      Vector2 uvMax)
{
    UIVertex vertex = UIVertex::simpleVert;
    vertex.color = color;
    const float xs[] = {x0, x0, x1, x1};
    const float ys[] = {y0, y1, y1, y0};
    const float us[] = {uvMin.x, uvMin.x, uvMax.x, uvMax.x};
    const float vs[] = {uvMin.y, uvMax.y, uvMax.y, uvMin.y};
    UIVertex* quad = Detail::AppendVertexSpace(vbo, 4);
    if (quad == nullptr)
    {
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        quad[i] = vertex;
        quad[i].position = Vector3(xs[i], ys[i], 0.0f);
        quad[i].uv0 = Vector2(us[i], vs[i]);
    }
}

void Graphic::OnFillVBO(VertexList* vbo)
{
    const Rect r = GetPixelAdjustedRect();
    AddQuad(vbo, Color32(m_Color), r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), Vector2(0.0f, 0.0f),
            Vector2(1.0f, 1.0f));
}

Rect Graphic::GetPixelAdjustedRect()
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas) || !canvas->get_pixelPerfect())
    {
        return get_rectTransform()->get_rect();
    }
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas) || !canvas->get_pixelPerfect())
    {
        return point;
    }
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
}

bool Graphic::Raycast(Vector2 sp, Camera* eventCamera)
{
    ComponentListPool::ListType* components = ComponentListPool::Get();
    const Managed::Class* filterClass = Managed::ClassOf<ICanvasRaycastFilter>();
    const Managed::Class* groupClass = Managed::ClassOf<CanvasGroup>();
    bool ignoreParentGroups = false;
    for (Transform* t = get_transform(); Alive(t); t = t->get_parent())
    {
        t->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            Component* component = (*components)[i];
            if (component == nullptr || !Managed::IsInstanceOf(component->AsObject(), filterClass))
            {
                continue;
            }
            if (Managed::IsInstanceOf(component->AsObject(), groupClass))
            {
                if (ignoreParentGroups)
                {
                    continue;
                }
                ignoreParentGroups = static_cast<CanvasGroup*>(component)->get_ignoreParentGroups();
            }
            if (!FilterAccepts(component, sp, eventCamera))
            {
                ComponentListPool::Release(components);
                return false;
            }
        }
    }
    ComponentListPool::Release(components);
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (!Alive(renderer) || (!useRGB && !useAlpha))
    {
        return;
    }
    const Color current = renderer->GetColor();
    if (current == targetColor)
    {
        return;
    }
    using Mode = CoroutineTween::ColorTween::ColorTweenMode;
    CoroutineTween::ColorTween tween;
    tween.m_TweenMode = useRGB && useAlpha ? Mode::All : (useRGB ? Mode::RGB : Mode::Alpha);
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    tween.AddOnChangedCallback(reinterpret_cast<Events::VorlaAction<Color>*>(
        Events::NewAction(Managed::ClassOf<Events::VorlaAction<Color>>(), renderer->AsObject(), RendererSetColor())));
    m_ColorTweenRunner->StartTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
}

Color Graphic::CreateColorFromAlpha(float alpha)
{
    return Color(0.0f, 0.0f, 0.0f, alpha);
}

namespace
{
Events::VorlaAction<>* Combined(Events::VorlaAction<>* current, Events::VorlaAction<>* action)
{
    return reinterpret_cast<Events::VorlaAction<>*>(Managed::CombineDelegates(current, action));
}

Events::VorlaAction<>* Removed(Events::VorlaAction<>* current, Events::VorlaAction<>* action)
{
    return reinterpret_cast<Events::VorlaAction<>*>(Managed::RemoveDelegate(current, action));
}
} // namespace

void Graphic::RegisterDirtyLayoutCallback(Events::VorlaAction<>* action)
{
    m_OnDirtyLayoutCallback = Combined(m_OnDirtyLayoutCallback, action);
}

void Graphic::UnregisterDirtyLayoutCallback(Events::VorlaAction<>* action)
{
    m_OnDirtyLayoutCallback = Removed(m_OnDirtyLayoutCallback, action);
}

void Graphic::RegisterDirtyVerticesCallback(Events::VorlaAction<>* action)
{
    m_OnDirtyVertsCallback = Combined(m_OnDirtyVertsCallback, action);
}

void Graphic::UnregisterDirtyVerticesCallback(Events::VorlaAction<>* action)
{
    m_OnDirtyVertsCallback = Removed(m_OnDirtyVertsCallback, action);
}

void Graphic::RegisterDirtyMaterialCallback(Events::VorlaAction<>* action)
{
    m_OnDirtyMaterialCallback = Combined(m_OnDirtyMaterialCallback, action);
}

void Graphic::UnregisterDirtyMaterialCallback(Events::VorlaAction<>* action)
{
    m_OnDirtyMaterialCallback = Removed(m_OnDirtyMaterialCallback, action);
}

namespace
{
using G = Graphic;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Managed::Class* const s_Graphic =
    Managed::ClassBuilder<G>(kUIImage, "VorlaEngine.UI", "Graphic")
        .Abstract()
        .Parent<EventSystems::UIBehaviour>()
        .Implements<ICanvasElement>()
        .Attribute<DisallowMultipleComponent>()
        .Attribute<RequireComponent>("VorlaEngine.CanvasRenderer")
        .Attribute<RequireComponent>("VorlaEngine.RectTransform")
        .StaticField<Material*>("s_DefaultUI", &G::s_DefaultUI, Managed::kFieldFamily)
        .StaticField<Texture2D*>("s_WhiteTexture", &G::s_WhiteTexture, Managed::kFieldFamily)
        .StaticField<ObjectPool<G::VertexList>*>("s_VboPool", &G::s_VboPool, Managed::kFieldFamily)
        .Field<&G::m_Material>("m_Material", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_Mat")
        .Field<&G::m_Color>("m_Color", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&G::m_RectTransform>("m_RectTransform", Managed::kFieldPrivate)
        .Field<&G::m_CanvasRender>("m_CanvasRender", Managed::kFieldPrivate)
        .Field<&G::m_Canvas>("m_Canvas", Managed::kFieldPrivate)
        .Field<&G::m_VertsDirty>("m_VertsDirty", Managed::kFieldPrivate)
        .Field<&G::m_MaterialDirty>("m_MaterialDirty", Managed::kFieldPrivate)
        .Field<&G::m_OnDirtyLayoutCallback>("m_OnDirtyLayoutCallback", Managed::kFieldFamily)
        .Field<&G::m_OnDirtyVertsCallback>("m_OnDirtyVertsCallback", Managed::kFieldFamily)
        .Field<&G::m_OnDirtyMaterialCallback>("m_OnDirtyMaterialCallback", Managed::kFieldFamily)
        .Field<&G::m_ColorTweenRunner>("m_ColorTweenRunner", Managed::kFieldPrivate)
        .Constructor<&G::Construct>()
        .Method<&G::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&G::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&G::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kFamilyVirtual)
        .Method<&G::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kFamilyVirtual)
        .Method<&G::OnTransformParentChanged>("OnTransformParentChanged", kFamilyVirtual)
        .Method<&G::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kFamilyVirtual)
        .Method<&G::SetAllDirty>("SetAllDirty", kVirtual)
        .Method<&G::SetLayoutDirty>("SetLayoutDirty", kVirtual)
        .Method<&G::SetVerticesDirty>("SetVerticesDirty", kVirtual)
        .Method<&G::SetMaterialDirty>("SetMaterialDirty", kVirtual)
        .Method<&G::get_defaultMaterial>("get_defaultMaterial", kVirtual)
        .Method<&G::get_material>("get_material", kVirtual)
        .Method<&G::set_material>("set_material", kVirtual)
        .Method<&G::get_materialForRendering>("get_materialForRendering", kVirtual)
        .Method<&G::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&G::Rebuild>("Rebuild", kVirtual)
        .Method<&G::UpdateGeometry>("UpdateGeometry", kFamilyVirtual)
        .Method<&G::UpdateMaterial>("UpdateMaterial", kFamilyVirtual)
        .Method<&G::OnFillVBO>("OnFillVBO", kFamilyVirtual)
        .Method<&G::SetNativeSize>("SetNativeSize", kVirtual)
        .Method<&G::Raycast>("Raycast", kVirtual)
        .Method<&G::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&G::get_transformForRebuild>("get_transform", kVirtual)
        .Method<&G::get_color>("get_color")
        .Method<&G::set_color>("set_color")
        .Method<&G::get_defaultGraphicMaterial>("get_defaultGraphicMaterial")
        .Method<&G::get_rectTransform>("get_rectTransform")
        .Method<&G::get_canvas>("get_canvas")
        .Method<&G::get_canvasRenderer>("get_canvasRenderer")
        .Method<&G::get_depth>("get_depth")
        .Method<&G::GetPixelAdjustedRect>("GetPixelAdjustedRect")
        .Method<&G::PixelAdjustPoint>("PixelAdjustPoint")
        .Method<static_cast<void (G::*)(Color, float, bool, bool)>(&G::CrossFadeColor)>("CrossFadeColor")
        .Method<static_cast<void (G::*)(Color, float, bool, bool, bool)>(&G::CrossFadeColor)>("CrossFadeColor")
        .Method<&G::CrossFadeAlpha>("CrossFadeAlpha")
        .Method<&G::RegisterDirtyLayoutCallback>("RegisterDirtyLayoutCallback")
        .Method<&G::UnregisterDirtyLayoutCallback>("UnregisterDirtyLayoutCallback")
        .Method<&G::RegisterDirtyVerticesCallback>("RegisterDirtyVerticesCallback")
        .Method<&G::UnregisterDirtyVerticesCallback>("UnregisterDirtyVerticesCallback")
        .Method<&G::RegisterDirtyMaterialCallback>("RegisterDirtyMaterialCallback")
        .Method<&G::UnregisterDirtyMaterialCallback>("UnregisterDirtyMaterialCallback")
        .Register();

const bool s_UnboxedAnswers = []
{
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<G>(), "IsDestroyed",
                                                    Detail::UnboxedBodyOf<&G::IsDestroyed>());
    // The canvas group's answer too, so a raycast through groups allocates nothing.
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<CanvasGroup>(), "IsRaycastLocationValid",
                                                    Detail::UnboxedBodyOf<&CanvasGroup::IsRaycastLocationValid>());
    return true;
}();

const UIStaticsReset s_Reset(
    []
    {
        Graphic::s_DefaultUI = nullptr;
        Graphic::s_WhiteTexture = nullptr;
        Graphic::s_VboPool = nullptr;
    });
} // namespace
} // namespace VorlaEngine::UI
