/*
 * Gives scripts the Sprite class and the DataUtility helpers as thin wrappers over internal calls;
 * no sprite data is kept or computed here. A method fetches its typed function from a call site
 * and passes its arguments on, with structs going in by address. Struct results come back in one
 * of two ways, through the address of a local or as a direct return value, and the function type
 * given to Get has to follow the one its call uses. Static initialisers at the end register both
 * classes and the mesh type enumeration.
 */
#include "ScriptAPI/Engine/Sprite.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Texture.h"

namespace VorlaEngine
{
namespace
{
using Managed::InternalCallSite;

constinit InternalCallSite s_Create("VorlaEngine.Sprite::INTERNAL_CALL_Create(VorlaEngine.Texture2D,VorlaEngine.Rect&,"
                                    "VorlaEngine.Vector2&,System.Single,System.UInt32,VorlaEngine.SpriteMeshType,"
                                    "VorlaEngine.Vector4&)");
// The value getters fill a zeroed local through the address they are given.
constinit InternalCallSite s_GetRect("VorlaEngine.Sprite::get_rect()");
// Unlike the struct getters, this one and get_texture return their result directly, as a float and
// an object pointer.
constinit InternalCallSite s_GetPixelsPerUnit("VorlaEngine.Sprite::get_pixelsPerUnit()");
constinit InternalCallSite s_GetTexture("VorlaEngine.Sprite::get_texture()");
constinit InternalCallSite s_GetTextureRect("VorlaEngine.Sprite::get_textureRect()");
constinit InternalCallSite s_GetBorder("VorlaEngine.Sprite::get_border()");

constinit InternalCallSite s_InnerUV("VorlaEngine.Sprites.DataUtility::GetInnerUV(VorlaEngine.Sprite)");
constinit InternalCallSite s_OuterUV("VorlaEngine.Sprites.DataUtility::GetOuterUV(VorlaEngine.Sprite)");
constinit InternalCallSite s_Padding("VorlaEngine.Sprites.DataUtility::GetPadding(VorlaEngine.Sprite)");
// Here the output is a written parameter of the managed signature, whereas the text of get_rect
// shows none although its function type has one.
constinit InternalCallSite
    s_MinSize("VorlaEngine.Sprites.DataUtility::Internal_GetMinSize(VorlaEngine.Sprite,VorlaEngine.Vector2&)");
} // namespace

Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                       uint32_t extrude, SpriteMeshType meshType)
{
    // The internal call takes non-const pointers, so it gets copies and the caller's rect and
    // pivot cannot change. The copies live only until Create returns, so their addresses are good
    // for this call alone.
    Rect rectCopy = rect;
    Vector2 pivotCopy = pivot;
    // Create has no border parameter; the internal call still needs one and gets a
    // default-constructed Vector4.
    Vector4 border;
    return INTERNAL_CALL_Create(texture, &rectCopy, &pivotCopy, pixelsPerUnit, extrude, meshType, &border);
}

Sprite* Sprite::INTERNAL_CALL_Create(Texture2D* texture, Rect* rect, Vector2* pivot, float pixelsPerUnit,
                                     uint32_t extrude, SpriteMeshType meshType, Vector4* border)
{
    return s_Create.Get<Sprite*(Texture2D*, Rect*, Vector2*, float, uint32_t, SpriteMeshType, Vector4*)>()(
        texture, rect, pivot, pixelsPerUnit, extrude, meshType, border);
}

Rect Sprite::get_rect()
{
    Rect value;
    // The sprite goes first and the result's address second; the callee returns nothing and writes
    // the rectangle into the local.
    s_GetRect.Get<void(Sprite*, Rect*)>()(this, &value);
    return value;
}

float Sprite::get_pixelsPerUnit()
{
    return s_GetPixelsPerUnit.Get<float(Sprite*)>()(this);
}

Texture2D* Sprite::get_texture()
{
    return s_GetTexture.Get<Texture2D*(Sprite*)>()(this);
}

Rect Sprite::get_textureRect()
{
    Rect value;
    s_GetTextureRect.Get<void(Sprite*, Rect*)>()(this, &value);
    return value;
}

Vector4 Sprite::get_border()
{
    Vector4 value;
    s_GetBorder.Get<void(Sprite*, Vector4*)>()(this, &value);
    return value;
}

namespace Sprites
{
Vector4 DataUtility::GetInnerUV(Sprite* sprite)
{
    // Returned by value, not through an address as in get_border, although both yield a Vector4.
    return s_InnerUV.Get<Vector4(Sprite*)>()(sprite);
}

Vector4 DataUtility::GetOuterUV(Sprite* sprite)
{
    return s_OuterUV.Get<Vector4(Sprite*)>()(sprite);
}

Vector4 DataUtility::GetPadding(Sprite* sprite)
{
    return s_Padding.Get<Vector4(Sprite*)>()(sprite);
}

Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    // Turns the output parameter into a return value, so callers need no variable of their own.
    Vector2 output;
    Internal_GetMinSize(sprite, &output);
    return output;
}

void DataUtility::Internal_GetMinSize(Sprite* sprite, Vector2* output)
{
    s_MinSize.Get<void(Sprite*, Vector2*)>()(sprite, output);
}
} // namespace Sprites

namespace
{
using Detail::EnumMember;
using Sprites::DataUtility;

EnumMember<SpriteMeshType> s_MeshTypeMembers[] = {
    {"FullRect", SpriteMeshType::FullRect},
    {"Tight", SpriteMeshType::Tight},
};

Managed::Class* const s_SpriteMeshType = Detail::RegisterEnum("VorlaEngine", "SpriteMeshType", s_MeshTypeMembers);

// Sealed, so scripts cannot derive from it. INTERNAL_CALL_Create is flagged private, which leaves
// Create as the registered way to make a sprite.
Managed::Class* const s_Sprite =
    Managed::ClassBuilder<Sprite>(kEngineImage, "VorlaEngine", "Sprite")
        .Parent<Object>()
        .Flags(Managed::kClassSealed)
        .Method<&Sprite::Create>("Create")
        .Method<&Sprite::INTERNAL_CALL_Create>("INTERNAL_CALL_Create", Managed::kMethodPrivate)
        .Method<&Sprite::get_rect>("get_rect")
        .Method<&Sprite::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&Sprite::get_texture>("get_texture")
        .Method<&Sprite::get_textureRect>("get_textureRect")
        .Method<&Sprite::get_border>("get_border")
        .Register();

// Registered as a static class: the helpers take the sprite as an argument and need no instance.
Managed::Class* const s_DataUtility =
    Managed::ClassBuilder<DataUtility>(kEngineImage, "VorlaEngine.Sprites", "DataUtility")
        .StaticClass()
        .Method<&DataUtility::GetInnerUV>("GetInnerUV")
        .Method<&DataUtility::GetOuterUV>("GetOuterUV")
        .Method<&DataUtility::GetPadding>("GetPadding")
        .Method<&DataUtility::GetMinSize>("GetMinSize")
        .Method<&DataUtility::Internal_GetMinSize>("Internal_GetMinSize", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
