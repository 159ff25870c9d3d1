/*
 * Answers script-side calls on sprites and sprite renderers by forwarding them to the native
 * objects. Functions resolve the script object they are given, then read or set a value there,
 * returning the result or writing it through a pointer supplied by the caller. The object acted on
 * is resolved with ResolveSelfAs, which yields a reference, while an argument that may be absent
 * goes through ResolveOrNullAs and is tested for null. The registration objects at namespace scope
 * tie script names to these functions while static objects are constructed.
 */
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

// The internal calls of the script-side Sprite class that the sprite asset answers itself, and those
// of the script-side SpriteRenderer.
namespace
{
ScriptingObjectPtr Sprite_INTERNAL_CALL_Create(ScriptingObjectPtr texture, const Rectf* rect, const Vector2f* pivot,
                                               float pixelsPerUnit, uint32_t extrude, int32_t meshType,
                                               const Vector4f* border)
{
    // A missing or destroyed texture gives null, without a message.
    Texture2D* native = ResolveOrNullAs<Texture2D>(texture);
    // The rectangle and the pivot are required, whereas a null border is replaced below by a
    // default-constructed Vector4f.
    if (native == nullptr || rect == nullptr || pivot == nullptr)
    {
        return nullptr;
    }
    // The mesh type arrives as a raw integer, so it is narrowed to a known enumerator: 1 gives
    // Tight, and 0 or an unknown value such as 7 gives FullRect.
    Sprite* sprite =
        CreateSpriteFromCode(native, *rect, *pivot, pixelsPerUnit, extrude, meshType == Tight ? Tight : FullRect,
                             border != nullptr ? *border : Vector4f());
    // Creation returns null after a failed initialisation, and then there is no object to wrap.
    return sprite != nullptr ? GetOrCreateScriptingWrapper(sprite) : nullptr;
}

void Sprite_get_textureRect(ScriptingObjectPtr self, Rectf* value)
{
    const char* error = nullptr;
    const Rectf* rect = ResolveSelfAs<Sprite>(self).GetTextureRect(error);
    if (rect == nullptr)
    {
        // The message is passed as an argument, not as the format, so a percent sign in it is
        // printed as it stands. The copy below relies on the raise leaving this function, because
        // rect is null here.
        RaiseVorlaException("%s", error);
    }
    *value = *rect;
}

void Sprite_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = ResolveSelfAs<Sprite>(self).GetRect();
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Sprite>(self).GetPixelsToUnits();
}

ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    return ScriptObjectOf(ResolveSelfAs<Sprite>(self).GetTexture());
}

void Sprite_get_border(ScriptingObjectPtr self, Vector4f* value)
{
    *value = ResolveSelfAs<Sprite>(self).GetBorder();
}

// The atlas questions; the sprite is the object they act on, so a missing one raises.
Vector4f DataUtility_GetInnerUV(ScriptingObjectPtr sprite)
{
    return ResolveSelfAs<Sprite>(sprite).GetInnerUV();
}

Vector4f DataUtility_GetOuterUV(ScriptingObjectPtr sprite)
{
    return ResolveSelfAs<Sprite>(sprite).GetOuterUV();
}

Vector4f DataUtility_GetPadding(ScriptingObjectPtr sprite)
{
    return ResolveSelfAs<Sprite>(sprite).GetPadding();
}

void DataUtility_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* output)
{
    // Opposite borders are added, which is the size at which nothing is left between them: a
    // border of (4, 2, 6, 3) gives 10 by 5.
    const Vector4f& border = ResolveSelfAs<Sprite>(sprite).GetBorder();
    *output = Vector2f(border.x + border.z, border.y + border.w);
}

// The binding is by string and address, so the name has to match the script-side declaration
// exactly and the function's parameters have to agree with it.
InternalCallRegistration s_SpriteRect("VorlaEngine.Sprite::get_rect", &Sprite_get_rect);
InternalCallRegistration s_SpritePixelsPerUnit("VorlaEngine.Sprite::get_pixelsPerUnit", &Sprite_get_pixelsPerUnit);
InternalCallRegistration s_SpriteTexture("VorlaEngine.Sprite::get_texture", &Sprite_get_texture);
InternalCallRegistration s_SpriteBorder("VorlaEngine.Sprite::get_border", &Sprite_get_border);
InternalCallRegistration s_InnerUV("VorlaEngine.Sprites.DataUtility::GetInnerUV", &DataUtility_GetInnerUV);
InternalCallRegistration s_OuterUV("VorlaEngine.Sprites.DataUtility::GetOuterUV", &DataUtility_GetOuterUV);
InternalCallRegistration s_Padding("VorlaEngine.Sprites.DataUtility::GetPadding", &DataUtility_GetPadding);
InternalCallRegistration s_MinSize("VorlaEngine.Sprites.DataUtility::Internal_GetMinSize",
                                   &DataUtility_Internal_GetMinSize);

// The script side's Create forwards to the call with the border; both names lead to it.
InternalCallRegistration s_SpriteCreate("VorlaEngine.Sprite::INTERNAL_CALL_Create", &Sprite_INTERNAL_CALL_Create);
InternalCallRegistration s_SpriteCreateShort("VorlaEngine.Sprite::Create", &Sprite_INTERNAL_CALL_Create);
InternalCallRegistration s_SpriteTextureRect("VorlaEngine.Sprite::get_textureRect", &Sprite_get_textureRect);

ScriptingObjectPtr SpriteRenderer_GetSprite_INTERNAL(ScriptingObjectPtr self)
{
    return ScriptObjectOf(ResolveSelfAs<SpriteRenderer>(self).GetSprite());
}

InternalCallRegistration s_SpriteRendererGetSprite("VorlaEngine.SpriteRenderer::GetSprite_INTERNAL",
                                                   &SpriteRenderer_GetSprite_INTERNAL);

// A null or destroyed script sprite sets none.
void SpriteRenderer_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    const Sprite* native = ResolveOrNullAs<Sprite>(sprite);
    // The renderer is given an instance ID, not a pointer, with 0 standing for no sprite.
    ResolveSelfAs<SpriteRenderer>(self).SetSprite(native != nullptr ? native->GetInstanceID() : 0);
}

void SpriteRenderer_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    *value = ResolveSelfAs<SpriteRenderer>(self).GetColor();
}

// Applied at draw time, so nothing needs refreshing.
void SpriteRenderer_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    // A null value leaves the colour alone, and the renderer is not even resolved, so a missing
    // one does not raise in that case.
    if (value != nullptr)
    {
        ResolveSelfAs<SpriteRenderer>(self).SetColor(*value);
    }
}

InternalCallRegistration s_SpriteRendererSetSprite("VorlaEngine.SpriteRenderer::SetSprite_INTERNAL",
                                                   &SpriteRenderer_SetSprite_INTERNAL);
InternalCallRegistration s_SpriteRendererGetColor("VorlaEngine.SpriteRenderer::INTERNAL_get_color",
                                                  &SpriteRenderer_INTERNAL_get_color);
InternalCallRegistration s_SpriteRendererSetColor("VorlaEngine.SpriteRenderer::INTERNAL_set_color",
                                                  &SpriteRenderer_INTERNAL_set_color);
} // namespace
