/*
 * Forwards the script-side members of the canvas classes to engine functions found by their full
 * managed names, and describes those classes to the managed runtime. A property call goes through
 * a file-level call site, which is fetched with the C++ signature of the target and then called
 * with the object as first argument. Two paths carry logic of their own: the will-render event,
 * whose listeners run one at a time, and the vertex uploads, which are checked against a limit
 * before they are forwarded. The static registrations at the end run during program start-up, from
 * top to bottom.
 */
#include "ScriptAPI/Engine/Canvas.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace VorlaEngine
{
// Shared by all canvases. Adding or removing a listener stores a new delegate here, so a pass
// already running keeps the list it started with.
Canvas::WillRenderCanvases* Canvas::willRenderCanvases = nullptr;

namespace
{
using Managed::InternalCallSite;
using Managed::List;

// Each call site pairs a managed signature with the C++ signature given to Get where it is used.
// The compiler cannot compare the two, so a changed parameter or return type has to be changed in
// both places. constinit guarantees constant initialisation, so the call sites are ready before
// any dynamic initialiser runs.
constinit InternalCallSite s_GetRenderMode("VorlaEngine.Canvas::get_renderMode()");
constinit InternalCallSite s_SetRenderMode("VorlaEngine.Canvas::set_renderMode(VorlaEngine.RenderMode)");
constinit InternalCallSite s_GetIsRootCanvas("VorlaEngine.Canvas::get_isRootCanvas()");
constinit InternalCallSite s_GetWorldCamera("VorlaEngine.Canvas::get_worldCamera()");
constinit InternalCallSite s_SetWorldCamera("VorlaEngine.Canvas::set_worldCamera(VorlaEngine.Camera)");
constinit InternalCallSite s_GetScaleFactor("VorlaEngine.Canvas::get_scaleFactor()");
constinit InternalCallSite s_SetScaleFactor("VorlaEngine.Canvas::set_scaleFactor(System.Single)");
constinit InternalCallSite s_GetReferencePixelsPerUnit("VorlaEngine.Canvas::get_referencePixelsPerUnit()");
constinit InternalCallSite s_SetReferencePixelsPerUnit("VorlaEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
constinit InternalCallSite s_GetPixelPerfect("VorlaEngine.Canvas::get_pixelPerfect()");
constinit InternalCallSite s_GetRenderOrder("VorlaEngine.Canvas::get_renderOrder()");
constinit InternalCallSite s_GetSortingOrder("VorlaEngine.Canvas::get_sortingOrder()");
constinit InternalCallSite s_GetSortingLayerID("VorlaEngine.Canvas::get_sortingLayerID()");
constinit InternalCallSite s_GetSortingLayerName("VorlaEngine.Canvas::get_sortingLayerName()");
constinit InternalCallSite s_SetSortingLayerName("VorlaEngine.Canvas::set_sortingLayerName(System.String)");
// The two material getters are static, so their Get signatures take no object pointer.
constinit InternalCallSite s_GetDefaultCanvasMaterial("VorlaEngine.Canvas::GetDefaultCanvasMaterial()");
constinit InternalCallSite s_GetDefaultCanvasTextMaterial("VorlaEngine.Canvas::GetDefaultCanvasTextMaterial()");

constinit InternalCallSite s_GetInteractable("VorlaEngine.CanvasGroup::get_interactable()");
constinit InternalCallSite s_GetBlocksRaycasts("VorlaEngine.CanvasGroup::get_blocksRaycasts()");
constinit InternalCallSite s_GetIgnoreParentGroups("VorlaEngine.CanvasGroup::get_ignoreParentGroups()");

// The trailing & in the managed name means the colour travels by reference, which is why the C++
// side passes a Color pointer. The adjacent literals join into one name, so no space may slip in
// at the break.
constinit InternalCallSite s_SetColor("VorlaEngine.CanvasRenderer::INTERNAL_CALL_SetColor(VorlaEngine."
                                      "CanvasRenderer,VorlaEngine.Color&)");
constinit InternalCallSite s_GetColor("VorlaEngine.CanvasRenderer::GetColor()");
constinit InternalCallSite s_SetIsMask("VorlaEngine.CanvasRenderer::set_isMask(System.Boolean)");
constinit InternalCallSite
    s_SetMaterial("VorlaEngine.CanvasRenderer::SetMaterial(VorlaEngine.Material,VorlaEngine.Texture)");
// The `1 is the managed notation for a generic type with one type parameter.
constinit InternalCallSite s_SetVerticesInternal("VorlaEngine.CanvasRenderer::SetVerticesInternal(System.Collections."
                                                 "Generic.List`1<VorlaEngine.UIVertex>)");
constinit InternalCallSite s_SetVerticesInternalArray(
    "VorlaEngine.CanvasRenderer::SetVerticesInternalArray(VorlaEngine.UIVertex[],System.Int32)");
constinit InternalCallSite s_Clear("VorlaEngine.CanvasRenderer::Clear()");
constinit InternalCallSite s_GetAbsoluteDepth("VorlaEngine.CanvasRenderer::get_absoluteDepth()");

// The combine and remove helpers deal in the base delegate type. This unchecked downcast holds
// because both operands are WillRenderCanvases, and a null result stays null.
Canvas::WillRenderCanvases* AsWillRender(Managed::Delegate* combined)
{
    return static_cast<Canvas::WillRenderCanvases*>(combined);
}

// The warning's number is the renderer's limit as the unsigned 16-bit value it is stored as.
void WarnVertexLimit(CanvasRenderer* renderer)
{
    // A copy, because the placeholder is replaced in it.
    std::string text = ScriptTexts::kCanvasVertexLimitWarning;
    // The cast leaves 65535 as it is, but a limit raised to 65536 would wrap and be reported as 0.
    const std::string number = std::to_string(uint16_t(CanvasRenderer::kMaxVertices));
    const size_t at = text.find("{0}");
    if (at != std::string::npos)
    {
        // 3 is the length of "{0}", so exactly the placeholder gives way to the number. A text
        // without a placeholder is logged unchanged.
        text.replace(at, 3, number);
    }
    // The renderer goes along as the context object of the log entry.
    Debug::LogWarning(Managed::NewString(text), renderer);
}
} // namespace

// Combining with a null field yields the new listener alone, so the first subscription needs no
// special case. Adding the same listener twice makes it run twice per pass.
void Canvas::add_willRenderCanvases(WillRenderCanvases* value)
{
    willRenderCanvases = AsWillRender(Managed::CombineDelegates(willRenderCanvases, value));
}

// Taking out the last listener brings the field back to null, which SendWillRenderCanvases tests
// for first.
void Canvas::remove_willRenderCanvases(WillRenderCanvases* value)
{
    willRenderCanvases = AsWillRender(Managed::RemoveDelegate(willRenderCanvases, value));
}

// Runs the listeners synchronously, in the order they were added, on the calling thread. Each is
// invoked separately, because invoking the combined delegate as a whole would end at the first
// exception.
void Canvas::SendWillRenderCanvases()
{
    if (willRenderCanvases == nullptr)
    {
        return;
    }
    // One listener's exception is logged and the others still run: a canvas left out of the update
    // would draw stale geometry.
    auto invokeLogged = [](Managed::Delegate* listener)
    {
        try
        {
            // The delegate type takes no parameters, hence the null argument array and the count
            // of 0.
            Managed::InvokeDelegate(listener, nullptr, 0);
        }
        catch (const Managed::ManagedException& exception)
        {
            // Only managed exceptions are caught; any other C++ exception leaves the loop and
            // reaches the caller.
            Debug::LogException(static_cast<Managed::ExceptionObject*>(exception.GetObject()));
        }
    };
    // A delegate made of one listener has no invocation array and is itself the thing to call; a
    // combined one holds its listeners here.
    Managed::Array* listeners = willRenderCanvases->m_Invocations;
    if (listeners == nullptr)
    {
        invokeLogged(willRenderCanvases);
        return;
    }
    // The list is the one of this call: a listener that adds or removes listeners changes the next.
    auto* const* single = static_cast<Managed::Delegate* const*>(listeners->Data());
    for (int32_t i = 0; i < listeners->m_Length; ++i)
    {
        invokeLogged(single[i]);
    }
}

// Runs the same pass immediately instead of waiting for the engine's next one. A listener must not
// call this unconditionally, since the nested pass would invoke that listener again without end.
void Canvas::ForceUpdateCanvases()
{
    SendWillRenderCanvases();
}

RenderMode Canvas::get_renderMode()
{
    return s_GetRenderMode.Get<RenderMode(Canvas*)>()(this);
}

void Canvas::set_renderMode(RenderMode value)
{
    s_SetRenderMode.Get<void(Canvas*, RenderMode)>()(this, value);
}

bool Canvas::get_isRootCanvas()
{
    return s_GetIsRootCanvas.Get<bool(Canvas*)>()(this);
}

Camera* Canvas::get_worldCamera()
{
    return s_GetWorldCamera.Get<Camera*(Canvas*)>()(this);
}

void Canvas::set_worldCamera(Camera* value)
{
    s_SetWorldCamera.Get<void(Canvas*, Camera*)>()(this, value);
}

float Canvas::get_scaleFactor()
{
    return s_GetScaleFactor.Get<float(Canvas*)>()(this);
}

void Canvas::set_scaleFactor(float value)
{
    s_SetScaleFactor.Get<void(Canvas*, float)>()(this, value);
}

float Canvas::get_referencePixelsPerUnit()
{
    return s_GetReferencePixelsPerUnit.Get<float(Canvas*)>()(this);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    s_SetReferencePixelsPerUnit.Get<void(Canvas*, float)>()(this, value);
}

bool Canvas::get_pixelPerfect()
{
    return s_GetPixelPerfect.Get<bool(Canvas*)>()(this);
}

int32_t Canvas::get_renderOrder()
{
    return s_GetRenderOrder.Get<int32_t(Canvas*)>()(this);
}

int32_t Canvas::get_sortingOrder()
{
    return s_GetSortingOrder.Get<int32_t(Canvas*)>()(this);
}

int32_t Canvas::get_sortingLayerID()
{
    return s_GetSortingLayerID.Get<int32_t(Canvas*)>()(this);
}

Managed::String* Canvas::get_sortingLayerName()
{
    return s_GetSortingLayerName.Get<Managed::String*(Canvas*)>()(this);
}

void Canvas::set_sortingLayerName(Managed::String* value)
{
    s_SetSortingLayerName.Get<void(Canvas*, Managed::String*)>()(this, value);
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    return s_GetDefaultCanvasMaterial.Get<Material*()>()();
}

Material* Canvas::GetDefaultCanvasTextMaterial()
{
    return s_GetDefaultCanvasTextMaterial.Get<Material*()>()();
}

bool CanvasGroup::get_interactable()
{
    return s_GetInteractable.Get<bool(CanvasGroup*)>()(this);
}

bool CanvasGroup::get_blocksRaycasts()
{
    return s_GetBlocksRaycasts.Get<bool(CanvasGroup*)>()(this);
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return s_GetIgnoreParentGroups.Get<bool(CanvasGroup*)>()(this);
}

// Answers true when the group blocks raycasts, meaning the hit counts, and false for every point
// when it does not. ignoreParentGroups plays no part in the answer.
bool CanvasGroup::IsRaycastLocationValid(Vector2 /*screenPoint*/, Camera* /*eventCamera*/)
{
    return get_blocksRaycasts();
}

// The address is that of the by-value parameter, so it is valid only until this call returns.
void CanvasRenderer::SetColor(Color color)
{
    INTERNAL_CALL_SetColor(this, &color);
}

Color CanvasRenderer::GetColor()
{
    return s_GetColor.Get<Color(CanvasRenderer*)>()(this);
}

void CanvasRenderer::set_isMask(bool value)
{
    s_SetIsMask.Get<void(CanvasRenderer*, bool)>()(this, value);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    s_SetMaterial.Get<void(CanvasRenderer*, Material*, Texture*)>()(this, material, texture);
}

// Exactly 65535 entries pass; 65536 trigger the warning and leave none. A null list skips the
// check and is forwarded as null.
void CanvasRenderer::SetVertices(List<UIVertex>* vertices)
{
    if (vertices != nullptr && vertices->Count() > kMaxVertices)
    {
        WarnVertexLimit(this);
        // This empties the caller's own list, not a copy, so a caller that wants to reuse the
        // vertices must fill it again. The internal call still follows, now with an empty list.
        vertices->Clear();
    }
    SetVerticesInternal(vertices);
}

// Here size, not the length of the array, is held against the limit. With a size of 65536 the
// upload goes ahead with 0 vertices, and unlike the list overload this one leaves the caller's
// data untouched.
void CanvasRenderer::SetVertices(Managed::ArrayOf<UIVertex>* vertices, int32_t size)
{
    if (size > kMaxVertices)
    {
        WarnVertexLimit(this);
        size = 0;
    }
    SetVerticesInternalArray(vertices, size);
}

void CanvasRenderer::Clear()
{
    s_Clear.Get<void(CanvasRenderer*)>()(this);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return s_GetAbsoluteDepth.Get<int32_t(CanvasRenderer*)>()(this);
}

// Static with an explicit self, matching the managed signature, which names the renderer as its
// first parameter.
void CanvasRenderer::INTERNAL_CALL_SetColor(CanvasRenderer* self, Color* color)
{
    s_SetColor.Get<void(CanvasRenderer*, Color*)>()(self, color);
}

void CanvasRenderer::SetVerticesInternal(List<UIVertex>* vertices)
{
    s_SetVerticesInternal.Get<void(CanvasRenderer*, List<UIVertex>*)>()(this, vertices);
}

void CanvasRenderer::SetVerticesInternalArray(Managed::ArrayOf<UIVertex>* vertices, int32_t size)
{
    s_SetVerticesInternalArray.Get<void(CanvasRenderer*, Managed::ArrayOf<UIVertex>*, int32_t)>()(this, vertices, size);
}

namespace
{
using C = Canvas;
using G = CanvasGroup;
using R = CanvasRenderer;
// For members the engine or this file calls but other script classes should not see.
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// The names are what scripts see; the values come from the C++ enum, so the two cannot drift apart
// in number.
Detail::EnumMember<RenderMode> s_RenderModeMembers[] = {
    {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
    {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
    {"WorldSpace", RenderMode::WorldSpace},
};

Managed::Class* const s_RenderMode = Detail::RegisterEnum("VorlaEngine", "RenderMode", s_RenderModeMembers);

// The slash marks a type nested in Canvas, and the empty list says the delegate takes no
// parameters. The chained assignment also fills the ClassHolder of the type, and it stands above
// the Canvas registration, whose static field has this type.
Managed::Class* const s_WillRenderCanvases = Managed::ClassHolder<C::WillRenderCanvases>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "Canvas/WillRenderCanvases", {});

// The parent named here has to agree with the C++ base class. The event field and
// SendWillRenderCanvases are private to scripts, which subscribe through the add and remove
// methods and start a pass through ForceUpdateCanvases.
Managed::Class* const s_Canvas =
    Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "Canvas")
        .Flags(Managed::kClassSealed)
        .Parent<Behaviour>()
        .StaticField<C::WillRenderCanvases*>("willRenderCanvases", &C::willRenderCanvases, Managed::kFieldPrivate)
        .Method<&C::add_willRenderCanvases>("add_willRenderCanvases")
        .Method<&C::remove_willRenderCanvases>("remove_willRenderCanvases")
        .Method<&C::SendWillRenderCanvases>("SendWillRenderCanvases", kPrivate)
        .Method<&C::ForceUpdateCanvases>("ForceUpdateCanvases")
        .Method<&C::get_renderMode>("get_renderMode")
        .Method<&C::set_renderMode>("set_renderMode")
        .Method<&C::get_isRootCanvas>("get_isRootCanvas")
        .Method<&C::get_worldCamera>("get_worldCamera")
        .Method<&C::set_worldCamera>("set_worldCamera")
        .Method<&C::get_scaleFactor>("get_scaleFactor")
        .Method<&C::set_scaleFactor>("set_scaleFactor")
        .Method<&C::get_referencePixelsPerUnit>("get_referencePixelsPerUnit")
        .Method<&C::set_referencePixelsPerUnit>("set_referencePixelsPerUnit")
        .Method<&C::get_pixelPerfect>("get_pixelPerfect")
        .Method<&C::get_renderOrder>("get_renderOrder")
        .Method<&C::get_sortingOrder>("get_sortingOrder")
        .Method<&C::get_sortingLayerID>("get_sortingLayerID")
        .Method<&C::get_sortingLayerName>("get_sortingLayerName")
        .Method<&C::set_sortingLayerName>("set_sortingLayerName")
        .Method<&C::GetDefaultCanvasMaterial>("GetDefaultCanvasMaterial")
        .Method<&C::GetDefaultCanvasTextMaterial>("GetDefaultCanvasTextMaterial")
        .Register();

// IsRaycastLocationValid is registered as public and virtual under the same name and signature as
// the interface's abstract method, so that a call through the interface can reach it.
Managed::Class* const s_CanvasGroup =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "CanvasGroup")
        .Flags(Managed::kClassSealed)
        .Parent<Behaviour>()
        .Method<&G::get_interactable>("get_interactable")
        .Method<&G::get_blocksRaycasts>("get_blocksRaycasts")
        .Method<&G::get_ignoreParentGroups>("get_ignoreParentGroups")
        .Implements<ICanvasRaycastFilter>()
        .Method<&G::IsRaycastLocationValid>("IsRaycastLocationValid", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();

// An interface has no body to bind, so the signature is spelled out as a template argument instead
// of being taken from a C++ method.
Managed::Class* const s_ICanvasRaycastFilter =
    Managed::ClassBuilder<ICanvasRaycastFilter>(kEngineImage, "VorlaEngine", "ICanvasRaycastFilter")
        .Interface()
        .AbstractMethod<bool(Vector2, Camera*)>("IsRaycastLocationValid")
        .Register();

// Both SetVertices overloads share one managed name and differ by parameters. The casts are needed
// because the bare member address would be ambiguous. Unlike Canvas and CanvasGroup, the parent is
// Component, as in the C++ declaration.
Managed::Class* const s_CanvasRenderer =
    Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "CanvasRenderer")
        .Flags(Managed::kClassSealed)
        .Parent<Component>()
        .Method<&R::SetColor>("SetColor")
        .Method<&R::GetColor>("GetColor")
        .Method<&R::set_isMask>("set_isMask")
        .Method<&R::SetMaterial>("SetMaterial")
        .Method<static_cast<void (R::*)(List<UIVertex>*)>(&R::SetVertices)>("SetVertices")
        .Method<static_cast<void (R::*)(Managed::ArrayOf<UIVertex>*, int32_t)>(&R::SetVertices)>("SetVertices")
        .Method<&R::Clear>("Clear")
        .Method<&R::get_absoluteDepth>("get_absoluteDepth")
        .Method<&R::INTERNAL_CALL_SetColor>("INTERNAL_CALL_SetColor", kPrivate)
        .Method<&R::SetVerticesInternal>("SetVerticesInternal", kPrivate)
        .Method<&R::SetVerticesInternalArray>("SetVerticesInternalArray", kPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
