/*
 * Gives scripts access to fonts, glyph records and text meshes. The Font and TextMesh accessors
 * hold no logic: they pass the object and arguments through a call site bound to a managed
 * signature. CharacterInfo makes no such calls and works its metrics and texture corners out from
 * its own fields. Texture rebuild listeners sit in one static delegate, replaced on add and remove
 * and fired ahead of the single font's callback. Static initialisers at the end register the types
 * under the names scripts use.
 */
#include "ScriptAPI/Engine/Font.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Material.h"

namespace VorlaEngine
{
// Null means no listeners, which the firing code tests for before invoking.
Managed::Delegate* Font::textureRebuilt = nullptr;

namespace
{
using Managed::InternalCallSite;

// The text names the managed method, while the C++ function type is given separately at each Get
// call. The compiler can't compare the two, so a changed signature has to be edited in both
// places. constinit guarantees that the sites are set up before any dynamic initialiser runs.
constinit InternalCallSite s_GetMaterial("VorlaEngine.Font::get_material()");
constinit InternalCallSite s_HasCharacter("VorlaEngine.Font::HasCharacter(System.Char)");
constinit InternalCallSite s_GetDynamic("VorlaEngine.Font::get_dynamic()");
constinit InternalCallSite s_GetFontSize("VorlaEngine.Font::get_fontSize()");

constinit InternalCallSite s_GetText("VorlaEngine.TextMesh::get_text()");
constinit InternalCallSite s_SetText("VorlaEngine.TextMesh::set_text(System.String)");
constinit InternalCallSite s_SetFont("VorlaEngine.TextMesh::set_font(VorlaEngine.Font)");
constinit InternalCallSite s_SetFontSize("VorlaEngine.TextMesh::set_fontSize(System.Int32)");
constinit InternalCallSite s_SetCharacterSize("VorlaEngine.TextMesh::set_characterSize(System.Single)");
constinit InternalCallSite s_SetRichText("VorlaEngine.TextMesh::set_richText(System.Boolean)");
// This managed method is static, so its signature lists the TextMesh explicitly; the instance
// methods above leave their receiver out. The & marks a by-reference colour, matched by Color* in
// the call.
constinit InternalCallSite
    s_SetColor("VorlaEngine.TextMesh::INTERNAL_set_color(VorlaEngine.TextMesh,VorlaEngine.Color&)");
} // namespace

void Font::add_textureRebuilt(Managed::Delegate* value)
{
    // The combined delegate comes back as the result, so it must be stored or the new listener is
    // lost.
    textureRebuilt = Managed::CombineDelegates(textureRebuilt, value);
}

void Font::remove_textureRebuilt(Managed::Delegate* value)
{
    textureRebuilt = Managed::RemoveDelegate(textureRebuilt, value);
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (textureRebuilt != nullptr)
    {
        // The array holds the object pointer itself, not the address of a variable. It may be null
        // here, so static listeners can receive a null font.
        void* args[] = {font};
        Managed::InvokeDelegate(textureRebuilt, args, 1);
    }
    // Must come before the member read below, which would otherwise dereference null in native
    // code.
    if (font == nullptr)
    {
        Managed::RaiseNullReference();
    }
    if (font->m_FontTextureRebuildCallback != nullptr)
    {
        Managed::InvokeDelegate(font->m_FontTextureRebuildCallback, nullptr, 0);
    }
}

Material* Font::get_material()
{
    return s_GetMaterial.Get<Material*(Font*)>()(this);
}

bool Font::HasCharacter(char16_t c)
{
    // One UTF-16 unit is tested, so a character that needs a surrogate pair can't be asked for in
    // one call.
    return s_HasCharacter.Get<bool(Font*, char16_t)>()(this, c);
}

bool Font::get_dynamic()
{
    return s_GetDynamic.Get<bool(Font*)>()(this);
}

int32_t Font::get_fontSize()
{
    return s_GetFontSize.Get<int32_t(Font*)>()(this);
}

int32_t CharacterInfo::get_advance() const
{
    // The cast drops the fraction towards zero: a width of 7.9 gives 7.
    return int32_t(width);
}

int32_t CharacterInfo::get_glyphWidth() const
{
    return int32_t(vert.m_Width);
}

int32_t CharacterInfo::get_glyphHeight() const
{
    // The stored height is negative, so it is negated first: -12.6 gives 12.
    return int32_t(-vert.m_Height);
}

int32_t CharacterInfo::get_bearing() const
{
    return int32_t(vert.m_XMin);
}

int32_t CharacterInfo::get_minY() const
{
    // Bottom edge, as the top plus the negative height. The sum is made in floats and truncated
    // once: with ascent 20, top -3.5 and height -12.5 it is 20 - 16 = 4. Truncating each part
    // first would give 5.
    return ascent + int32_t(vert.m_YMin + vert.m_Height);
}

int32_t CharacterInfo::get_maxY() const
{
    // Top edge: the same glyph gives 20 - 3 = 17. The difference from get_minY is then 13 while
    // get_glyphHeight gives 12, so the two can disagree by one through rounding.
    return ascent + int32_t(vert.m_YMin);
}

int32_t CharacterInfo::get_minX() const
{
    return int32_t(vert.m_XMin);
}

int32_t CharacterInfo::get_maxX() const
{
    // Summed before truncation: 1.5 + 6.5 gives 8, although get_minX gives 1 and get_glyphWidth
    // gives 6.
    return int32_t(vert.m_XMin + vert.m_Width);
}

Vector2 CharacterInfo::get_uvBottomLeftUnFlipped() const
{
    // The four unflipped corners read the rectangle with its minimum y as the bottom edge.
    return Vector2(uv.m_XMin, uv.m_YMin);
}

Vector2 CharacterInfo::get_uvBottomRightUnFlipped() const
{
    return Vector2(uv.m_XMin + uv.m_Width, uv.m_YMin);
}

Vector2 CharacterInfo::get_uvTopRightUnFlipped() const
{
    return Vector2(uv.m_XMin + uv.m_Width, uv.m_YMin + uv.m_Height);
}

Vector2 CharacterInfo::get_uvTopLeftUnFlipped() const
{
    return Vector2(uv.m_XMin, uv.m_YMin + uv.m_Height);
}

Vector2 CharacterInfo::get_uvBottomLeft() const
{
    // Turning the glyph mirrors it about the diagonal through this corner and the top right, so
    // neither depends on flipped.
    return get_uvBottomLeftUnFlipped();
}

Vector2 CharacterInfo::get_uvBottomRight() const
{
    // For a uv rectangle at (0.25, 0.5) sized 0.125 by 0.25, this is (0.375, 0.5) unflipped and
    // (0.25, 0.75) flipped; get_uvTopLeft returns the other one.
    return flipped ? get_uvTopLeftUnFlipped() : get_uvBottomRightUnFlipped();
}

Vector2 CharacterInfo::get_uvTopRight() const
{
    return get_uvTopRightUnFlipped();
}

Vector2 CharacterInfo::get_uvTopLeft() const
{
    return flipped ? get_uvBottomRightUnFlipped() : get_uvTopLeftUnFlipped();
}

Managed::String* TextMesh::get_text()
{
    return s_GetText.Get<Managed::String*(TextMesh*)>()(this);
}

void TextMesh::set_text(Managed::String* value)
{
    s_SetText.Get<void(TextMesh*, Managed::String*)>()(this, value);
}

void TextMesh::set_font(Font* value)
{
    s_SetFont.Get<void(TextMesh*, Font*)>()(this, value);
}

void TextMesh::set_fontSize(int32_t value)
{
    s_SetFontSize.Get<void(TextMesh*, int32_t)>()(this, value);
}

void TextMesh::set_characterSize(float value)
{
    s_SetCharacterSize.Get<void(TextMesh*, float)>()(this, value);
}

void TextMesh::set_richText(bool value)
{
    s_SetRichText.Get<void(TextMesh*, bool)>()(this, value);
}

void TextMesh::set_color(const Color& value)
{
    // The internal call takes a mutable pointer, so it gets a local copy; the caller's const
    // colour can't be written through it.
    Color copy = value;
    INTERNAL_set_color(this, &copy);
}

void TextMesh::INTERNAL_set_color(TextMesh* self, Color* value)
{
    s_SetColor.Get<void(TextMesh*, Color*)>()(self, value);
}

namespace
{
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

Detail::EnumMember<FontStyle> s_FontStyleMembers[] = {
    {"Normal", FontStyle::Normal},
    {"Bold", FontStyle::Bold},
    {"Italic", FontStyle::Italic},
    {"BoldAndItalic", FontStyle::BoldAndItalic},
};

Managed::Class* const s_FontStyle = Detail::RegisterEnum("VorlaEngine", "FontStyle", s_FontStyleMembers);

// Initialisers in one source file run top to bottom, so this delegate class is registered, and
// stored in its ClassHolder, before Font registers a field of that type.
Managed::Class* const s_FontTextureRebuildCallback = Managed::ClassHolder<Font::FontTextureRebuildCallback>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "Font/FontTextureRebuildCallback", {});

// The static field is registered by address, so the runtime and the C++ code share one variable.
Managed::Class* const s_Font =
    Managed::ClassBuilder<Font>(kEngineImage, "VorlaEngine", "Font")
        .Parent<Object>()
        .Flags(Managed::kClassSealed)
        .Field<&Font::m_FontTextureRebuildCallback>("m_FontTextureRebuildCallback", Managed::kFieldPrivate)
        .StaticField<Managed::Delegate*>("textureRebuilt", &Font::textureRebuilt, Managed::kFieldPrivate)
        .Method<&Font::add_textureRebuilt>("add_textureRebuilt")
        .Method<&Font::remove_textureRebuilt>("remove_textureRebuilt")
        .Method<&Font::InvokeTextureRebuilt_Internal>("InvokeTextureRebuilt_Internal", kPrivate)
        .Method<&Font::get_material>("get_material")
        .Method<&Font::HasCharacter>("HasCharacter")
        .Method<&Font::get_dynamic>("get_dynamic")
        .Method<&Font::get_fontSize>("get_fontSize")
        .Register();

using CI = CharacterInfo;

// The style field uses FontStyle, whose registration above has already run.
Managed::Class* const s_CharacterInfo = Managed::ClassBuilder<CI>(kEngineImage, "VorlaEngine", "CharacterInfo")
                                            .Field<&CI::index>("index")
                                            .Field<&CI::uv>("uv")
                                            .Field<&CI::vert>("vert")
                                            .Field<&CI::width>("width")
                                            .Field<&CI::size>("size")
                                            .Field<&CI::style>("style")
                                            .Field<&CI::flipped>("flipped")
                                            .Field<&CI::ascent>("ascent")
                                            .Method<&CI::get_advance>("get_advance")
                                            .Method<&CI::get_glyphWidth>("get_glyphWidth")
                                            .Method<&CI::get_glyphHeight>("get_glyphHeight")
                                            .Method<&CI::get_bearing>("get_bearing")
                                            .Method<&CI::get_minY>("get_minY")
                                            .Method<&CI::get_maxY>("get_maxY")
                                            .Method<&CI::get_minX>("get_minX")
                                            .Method<&CI::get_maxX>("get_maxX")
                                            .Method<&CI::get_uvBottomLeftUnFlipped>("get_uvBottomLeftUnFlipped")
                                            .Method<&CI::get_uvBottomRightUnFlipped>("get_uvBottomRightUnFlipped")
                                            .Method<&CI::get_uvTopRightUnFlipped>("get_uvTopRightUnFlipped")
                                            .Method<&CI::get_uvTopLeftUnFlipped>("get_uvTopLeftUnFlipped")
                                            .Method<&CI::get_uvBottomLeft>("get_uvBottomLeft")
                                            .Method<&CI::get_uvBottomRight>("get_uvBottomRight")
                                            .Method<&CI::get_uvTopRight>("get_uvTopRight")
                                            .Method<&CI::get_uvTopLeft>("get_uvTopLeft")
                                            .Register();

// No fields are registered: the class declares none, and text, font and colour are reached through
// the internal calls.
Managed::Class* const s_TextMesh = Managed::ClassBuilder<TextMesh>(kEngineImage, "VorlaEngine", "TextMesh")
                                       .Parent<Component>()
                                       .Flags(Managed::kClassSealed)
                                       .Method<&TextMesh::get_text>("get_text")
                                       .Method<&TextMesh::set_text>("set_text")
                                       .Method<&TextMesh::set_font>("set_font")
                                       .Method<&TextMesh::set_fontSize>("set_fontSize")
                                       .Method<&TextMesh::set_characterSize>("set_characterSize")
                                       .Method<&TextMesh::set_richText>("set_richText")
                                       .Method<&TextMesh::set_color>("set_color")
                                       .Method<&TextMesh::INTERNAL_set_color>("INTERNAL_set_color", kPrivate)
                                       .Register();
} // namespace
} // namespace VorlaEngine
