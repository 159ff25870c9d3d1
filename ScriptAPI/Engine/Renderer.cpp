/*
 * Carries script calls on renderers to the engine's internal calls and makes the renderer classes
 * known to the managed runtime. A public member asks a call site for a function of a stated C++
 * type and invokes it with the object as first argument; the result comes back directly or through
 * an out pointer. Some line and sprite members go through an INTERNAL member first, which is
 * registered as a private method. The members keep no state and check no arguments, so null and
 * range handling lies behind the call. The class constants at the end register themselves during
 * static initialisation.
 */
#include "ScriptAPI/Engine/Renderer.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/MaterialPropertyBlock.h"
#include "ScriptAPI/Engine/Sprite.h"

namespace VorlaEngine
{
namespace
{
using Managed::InternalCallSite;

// The text names a managed method, and the C++ type given to Get further down has to agree with it
// by hand, since the compiler can't compare the two. For an instance method the text leaves the
// receiver out while the C++ type lists it first: set_enabled(System.Boolean) goes with
// void(Renderer*, bool). constinit forces constant initialisation, so the sites are ready before
// the dynamic initialisers at the end of the file run.
constinit InternalCallSite s_GetEnabled("VorlaEngine.Renderer::get_enabled()");
constinit InternalCallSite s_SetEnabled("VorlaEngine.Renderer::set_enabled(System.Boolean)");
constinit InternalCallSite s_SetCastShadows("VorlaEngine.Renderer::set_castShadows(System.Boolean)");
constinit InternalCallSite s_SetReceiveShadows("VorlaEngine.Renderer::set_receiveShadows(System.Boolean)");
constinit InternalCallSite s_GetMaterial("VorlaEngine.Renderer::get_material()");
constinit InternalCallSite s_SetMaterial("VorlaEngine.Renderer::set_material(VorlaEngine.Material)");
constinit InternalCallSite s_GetMaterials("VorlaEngine.Renderer::get_materials()");
constinit InternalCallSite s_GetBounds("VorlaEngine.Renderer::get_bounds()");
constinit InternalCallSite
    s_SetPropertyBlock("VorlaEngine.Renderer::SetPropertyBlock(VorlaEngine.MaterialPropertyBlock)");
constinit InternalCallSite s_SetSortingLayerName("VorlaEngine.Renderer::set_sortingLayerName(System.String)");
constinit InternalCallSite s_GetSortingLayerID("VorlaEngine.Renderer::get_sortingLayerID()");
constinit InternalCallSite s_SetSortingLayerID("VorlaEngine.Renderer::set_sortingLayerID(System.Int32)");
constinit InternalCallSite s_GetSortingOrder("VorlaEngine.Renderer::get_sortingOrder()");
constinit InternalCallSite s_SetSortingOrder("VorlaEngine.Renderer::set_sortingOrder(System.Int32)");

// The INTERNAL_CALL methods are static, so here the text does list the receiver: (LineRenderer,
// Single, Single) goes with void(LineRenderer*, float, float).
constinit InternalCallSite s_SetWidth(
    "VorlaEngine.LineRenderer::INTERNAL_CALL_SetWidth(VorlaEngine.LineRenderer,System.Single,System.Single)");
constinit InternalCallSite
    s_SetVertexCount("VorlaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount(VorlaEngine.LineRenderer,System.Int32)");
// Adjacent literals join with nothing between them, so the type name split across the two lines
// stays whole; a space at the break would change it. The & marks a by-reference argument, which is
// a Vector3* in the C++ type.
constinit InternalCallSite s_SetPosition("VorlaEngine.LineRenderer::INTERNAL_CALL_SetPosition(VorlaEngine."
                                         "LineRenderer,System.Int32,VorlaEngine.Vector3&)");
constinit InternalCallSite s_GetUseWorldSpace("VorlaEngine.LineRenderer::get_useWorldSpace()");
constinit InternalCallSite s_SetUseWorldSpace("VorlaEngine.LineRenderer::set_useWorldSpace(System.Boolean)");

constinit InternalCallSite s_GetSprite("VorlaEngine.SpriteRenderer::GetSprite_INTERNAL()");
constinit InternalCallSite s_SetSprite("VorlaEngine.SpriteRenderer::SetSprite_INTERNAL(VorlaEngine.Sprite)");
// A colour travels by reference both ways: the getter returns void and writes through Color&, so
// its C++ type is void(SpriteRenderer*, Color*), not Color(SpriteRenderer*).
constinit InternalCallSite s_GetColor("VorlaEngine.SpriteRenderer::INTERNAL_get_color(VorlaEngine.Color&)");
constinit InternalCallSite s_SetColor("VorlaEngine.SpriteRenderer::INTERNAL_set_color(VorlaEngine.Color&)");
} // namespace

bool Renderer::get_enabled()
{
    // The first empty parentheses call Get, which yields the function; the second pair calls that
    // function. The receiver is passed by hand because the stated type is a plain function, not a
    // member.
    return s_GetEnabled.Get<bool(Renderer*)>()(this);
}

void Renderer::set_enabled(bool value)
{
    s_SetEnabled.Get<void(Renderer*, bool)>()(this, value);
}

void Renderer::set_castShadows(bool value)
{
    // The class declares no getter for either shadow flag, so a caller that wants to restore the
    // old setting has to remember it.
    s_SetCastShadows.Get<void(Renderer*, bool)>()(this, value);
}

void Renderer::set_receiveShadows(bool value)
{
    s_SetReceiveShadows.Get<void(Renderer*, bool)>()(this, value);
}

Material* Renderer::get_material()
{
    return s_GetMaterial.Get<Material*(Renderer*)>()(this);
}

void Renderer::set_material(Material* value)
{
    s_SetMaterial.Get<void(Renderer*, Material*)>()(this, value);
}

Managed::ArrayOf<Material*>* Renderer::get_materials()
{
    return s_GetMaterials.Get<Managed::ArrayOf<Material*>*(Renderer*)>()(this);
}

Bounds Renderer::get_bounds()
{
    // Unlike a sprite's colour, the bounds come back as a direct return value, so no local is
    // needed to receive them.
    return s_GetBounds.Get<Bounds(Renderer*)>()(this);
}

void Renderer::SetPropertyBlock(MaterialPropertyBlock* properties)
{
    // Null goes through unchecked because it has a meaning of its own: it removes the block.
    s_SetPropertyBlock.Get<void(Renderer*, MaterialPropertyBlock*)>()(this, properties);
}

void Renderer::set_sortingLayerName(Managed::String* value)
{
    s_SetSortingLayerName.Get<void(Renderer*, Managed::String*)>()(this, value);
}

int32_t Renderer::get_sortingLayerID()
{
    return s_GetSortingLayerID.Get<int32_t(Renderer*)>()(this);
}

void Renderer::set_sortingLayerID(int32_t value)
{
    s_SetSortingLayerID.Get<void(Renderer*, int32_t)>()(this, value);
}

int32_t Renderer::get_sortingOrder()
{
    return s_GetSortingOrder.Get<int32_t(Renderer*)>()(this);
}

void Renderer::set_sortingOrder(int32_t value)
{
    // The full 32 bits are handed on, and the narrowing to 16 bits happens behind the call without
    // an error here. 32767 is the largest order that reads back unchanged; 32768 reads back as
    // -32768.
    s_SetSortingOrder.Get<void(Renderer*, int32_t)>()(this, value);
}

void LineRenderer::SetWidth(float start, float end)
{
    INTERNAL_CALL_SetWidth(this, start, end);
}

void LineRenderer::SetVertexCount(int32_t count)
{
    INTERNAL_CALL_SetVertexCount(this, count);
}

void LineRenderer::SetPosition(int32_t index, const Vector3& position)
{
    // The internal call takes a non-const pointer, so it gets a local copy and can't write into
    // the caller's vector. The copy ends with this method, so the pointer must not be kept after
    // the call. The index is passed on without a range check.
    Vector3 copy = position;
    INTERNAL_CALL_SetPosition(this, index, &copy);
}

bool LineRenderer::get_useWorldSpace()
{
    return s_GetUseWorldSpace.Get<bool(LineRenderer*)>()(this);
}

void LineRenderer::set_useWorldSpace(bool value)
{
    s_SetUseWorldSpace.Get<void(LineRenderer*, bool)>()(this, value);
}

void LineRenderer::INTERNAL_CALL_SetWidth(LineRenderer* self, float start, float end)
{
    s_SetWidth.Get<void(LineRenderer*, float, float)>()(self, start, end);
}

void LineRenderer::INTERNAL_CALL_SetVertexCount(LineRenderer* self, int32_t count)
{
    s_SetVertexCount.Get<void(LineRenderer*, int32_t)>()(self, count);
}

void LineRenderer::INTERNAL_CALL_SetPosition(LineRenderer* self, int32_t index, Vector3* position)
{
    s_SetPosition.Get<void(LineRenderer*, int32_t, Vector3*)>()(self, index, position);
}

Sprite* SpriteRenderer::get_sprite()
{
    return GetSprite_INTERNAL();
}

void SpriteRenderer::set_sprite(Sprite* value)
{
    SetSprite_INTERNAL(value);
}

Color SpriteRenderer::get_color()
{
    // Receives the result: the internal call fills it in through the pointer, and it is then
    // returned by value.
    Color value;
    INTERNAL_get_color(&value);
    return value;
}

void SpriteRenderer::set_color(const Color& value)
{
    // Copied for the same reason as the position in LineRenderer::SetPosition: the parameter is
    // const, the call's pointer is not.
    Color copy = value;
    INTERNAL_set_color(&copy);
}

Sprite* SpriteRenderer::GetSprite_INTERNAL()
{
    return s_GetSprite.Get<Sprite*(SpriteRenderer*)>()(this);
}

void SpriteRenderer::SetSprite_INTERNAL(Sprite* sprite)
{
    s_SetSprite.Get<void(SpriteRenderer*, Sprite*)>()(this, sprite);
}

void SpriteRenderer::INTERNAL_get_color(Color* value)
{
    s_GetColor.Get<void(SpriteRenderer*, Color*)>()(this, value);
}

void SpriteRenderer::INTERNAL_set_color(Color* value)
{
    s_SetColor.Get<void(SpriteRenderer*, Color*)>()(this, value);
}

namespace
{
using R = Renderer;
using L = LineRenderer;
using SR = SpriteRenderer;
// Private applies to the managed method alone. The C++ members stay public because the builders
// below, which are outside the classes, take their addresses.
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// Initialisers within one file run from top to bottom, so Renderer is registered before the three
// classes that name it as parent. The name strings are separate from the member pointers: after
// renaming a member, the string must still be the name scripts use.
Managed::Class* const s_Renderer = Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "Renderer")
                                       .Parent<Component>()
                                       .Method<&R::get_enabled>("get_enabled")
                                       .Method<&R::set_enabled>("set_enabled")
                                       .Method<&R::set_castShadows>("set_castShadows")
                                       .Method<&R::set_receiveShadows>("set_receiveShadows")
                                       .Method<&R::get_material>("get_material")
                                       .Method<&R::set_material>("set_material")
                                       .Method<&R::get_materials>("get_materials")
                                       .Method<&R::get_bounds>("get_bounds")
                                       .Method<&R::SetPropertyBlock>("SetPropertyBlock")
                                       .Method<&R::set_sortingLayerName>("set_sortingLayerName")
                                       .Method<&R::get_sortingLayerID>("get_sortingLayerID")
                                       .Method<&R::set_sortingLayerID>("set_sortingLayerID")
                                       .Method<&R::get_sortingOrder>("get_sortingOrder")
                                       .Method<&R::set_sortingOrder>("set_sortingOrder")
                                       .Register();

// Registers no methods of its own; what scripts can call on it comes from its parent.
Managed::Class* const s_MeshRenderer =
    Managed::ClassBuilder<MeshRenderer>(kEngineImage, "VorlaEngine", "MeshRenderer").Parent<Renderer>().Register();

// The list mixes member pointers with plain function pointers, as the INTERNAL_CALL members are
// static and take the object as a parameter.
Managed::Class* const s_LineRenderer =
    Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine", "LineRenderer")
        .Parent<Renderer>()
        .Method<&L::SetWidth>("SetWidth")
        .Method<&L::SetVertexCount>("SetVertexCount")
        .Method<&L::SetPosition>("SetPosition")
        .Method<&L::get_useWorldSpace>("get_useWorldSpace")
        .Method<&L::set_useWorldSpace>("set_useWorldSpace")
        .Method<&L::INTERNAL_CALL_SetWidth>("INTERNAL_CALL_SetWidth", kPrivate)
        .Method<&L::INTERNAL_CALL_SetVertexCount>("INTERNAL_CALL_SetVertexCount", kPrivate)
        .Method<&L::INTERNAL_CALL_SetPosition>("INTERNAL_CALL_SetPosition", kPrivate)
        .Register();

Managed::Class* const s_SpriteRenderer = Managed::ClassBuilder<SR>(kEngineImage, "VorlaEngine", "SpriteRenderer")
                                             .Parent<Renderer>()
                                             .Method<&SR::get_sprite>("get_sprite")
                                             .Method<&SR::set_sprite>("set_sprite")
                                             .Method<&SR::get_color>("get_color")
                                             .Method<&SR::set_color>("set_color")
                                             .Method<&SR::GetSprite_INTERNAL>("GetSprite_INTERNAL", kPrivate)
                                             .Method<&SR::SetSprite_INTERNAL>("SetSprite_INTERNAL", kPrivate)
                                             .Method<&SR::INTERNAL_get_color>("INTERNAL_get_color", kPrivate)
                                             .Method<&SR::INTERNAL_set_color>("INTERNAL_set_color", kPrivate)
                                             .Register();
} // namespace
} // namespace VorlaEngine
