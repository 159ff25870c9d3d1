// A dynamic font's faces: its embedded file, its fallback fonts and the system table, and one
// glyph rendered by FreeType into an 8-bit coverage bitmap.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Text/FontGlobals.h"
#include "Runtime/Text/GlyphBitmap.h"
#include "Runtime/Text/SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>
#include <cstring>

namespace TextRenderingPrivate
{
namespace
{
uint32_t FaceStyleBits(FT_Face face)
{
    return StyleBitsFromFreeTypeFlags(uint32_t(face->style_flags));
}

// Removes the first occurrence of `part` from `name`; whether there was one.
bool RemoveFirst(FontString& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == FontString::npos)
    {
        return false;
    }
    name.erase(at, std::strlen(part));
    return true;
}
} // namespace

int32_t ClampFontSize(int32_t size)
{
    return size < 1 ? 1 : (size > kMaxTextSize ? kMaxTextSize : size);
}

// The flags also carry the render mode in bits 16 to 19, which RenderGlyph reads back: mode 2
// gives monochrome there, the others FreeType's normal grey mode.
int32_t RenderingModeToLoadFlags(int32_t mode)
{
    switch (mode)
    {
        case 0:
        case 3:
            return FT_LOAD_NO_HINTING;
        case 1:
            return FT_LOAD_DEFAULT;
        case 2:
            return FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// The embedded file is opened only while the map is empty, so calling this again neither reopens
// the file nor recomputes an ascent that is already set.
void Font::LoadFontFaces()
{
    FontFields& fields = GetWritableFields();
    if (!fields.m_FontData.empty() && m_FaceMap->size() == 0)
    {
        FT_Face face = nullptr;
        const auto* bytes = reinterpret_cast<const FT_Byte*>(fields.m_FontData.data());
        const auto length = FT_Long(fields.m_FontData.size());
        // FreeType reads from these bytes for as long as the face is open and does not copy them,
        // so m_FontData must not be changed or freed before the map closes the face.
        if (FT_New_Memory_Face(GetFontGlobals().library, bytes, length, 0, &face) != 0 || face == nullptr)
        {
            ErrorStringObject("Failed to load font from memory", GetInstanceID());
        }
        else
        {
            const FontString family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            // The embedded family goes to the front because GetFaceForCharacter and
            // ComputeMetricsFromFaces walk the names in order and take the first that serves.
            if (fields.m_FontNames.empty() || fields.m_FontNames[0] != family)
            {
                fields.m_FontNames.insert(fields.m_FontNames.begin(), family);
            }
            const uint32_t style = FaceStyleBits(face);
            m_FaceMap->Insert(FontRef{family, style}, face);
            // A bold or italic file is entered under style 0 as well, since the metrics and the
            // second try of FindFaceWithGlyph ask for that key. It needs a face of its own: the
            // map closes every entry, so one face under two keys would be closed twice.
            if (style != 0)
            {
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(GetFontGlobals().library, bytes, length, 0, &plain) == 0 && plain != nullptr)
                {
                    m_FaceMap->Insert(FontRef{family, 0}, plain);
                }
            }
        }
    }
    // An ascent of 0 stands for metrics not computed yet. The fallback names count only when none
    // of the font's own names has a face.
    if (fields.m_Ascent == 0.0f)
    {
        if (!ComputeMetricsFromFaces(fields.m_FontNames, fields.m_FontSize))
        {
            ComputeMetricsFromFaces(GetFallbackFontNames(), fields.m_FontSize);
        }
    }
}

// Only the first name with a plain face counts. Design units are scaled by pixels per em: an
// ascender of 1854 in a face of 2048 units at 16 pixels gives 1854 * 16 / 2048, about 14.5.
bool Font::ComputeMetricsFromFaces(const FontVector<FontString>& names, int32_t size)
{
    for (const FontString& name : names)
    {
        FT_Face face = FindFace(FontRef{name, 0});
        if (face == nullptr)
        {
            continue;
        }
        // The size must be set before y_ppem is read, as the face may still hold the size of an
        // earlier glyph.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(ClampFontSize(size)));
        const float perEm = face->units_per_EM != 0 ? float(face->units_per_EM) : 1.0f;
        const float pixels = face->size != nullptr ? float(face->size->metrics.y_ppem) : 0.0f;
        FontFields& fields = GetWritableFields();
        fields.m_Ascent = float(face->ascender) * pixels / perEm;
        fields.m_LineSpacing = float(face->height) * pixels / perEm;
        return true;
    }
    return false;
}

// Looks in this font's map, then in the maps of its fallback fonts, then in the system table. An
// entry that is present but null ends the search too. A face found in a fallback font's map stays
// owned by that font.
FT_FaceRec_* Font::FindFace(const FontRef& key)
{
    bool present = false;
    FT_Face face = m_FaceMap->Find(key, present);
    if (present)
    {
        return face;
    }
    for (const PPtr<Font>& reference : GetFields().m_FallbackFonts)
    {
        auto* fallback = dynamic_cast<Font*>(DereferenceInstanceID(reference.GetInstanceID()));
        if (fallback == nullptr || fallback == this)
        {
            continue;
        }
        // Only the fallback's open faces are consulted; its own fallback fonts are not followed,
        // so fonts that refer to each other cause no endless recursion.
        face = fallback->m_FaceMap->Find(key, present);
        if (present)
        {
            return face;
        }
    }
    const OSFontTable& table = GetOSFontTable();
    const auto it = table.entries.find(key);
    // A key the system table lacks gets no entry in the map, so the next call searches for it
    // again.
    if (it == table.entries.end() || it->second.path.empty())
    {
        return nullptr;
    }
    face = nullptr;
    if (FT_New_Face(GetFontGlobals().library, it->second.path.c_str(), it->second.faceIndex, &face) != 0)
    {
        face = nullptr;
    }
    m_FaceMap->Insert(key, face);
    return face;
}

// Glyph index 0 is FreeType's answer for a character the face lacks. When the styled face is no
// help the plain one is tried, and RenderGlyph then imitates the missing style.
FT_FaceRec_* Font::FindFaceWithGlyph(const FontRef& key, uint32_t character)
{
    FT_Face face = FindFace(key);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
    {
        return face;
    }
    if (key.style != 0)
    {
        face = FindFace(FontRef{key.family, 0});
        if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        {
            return face;
        }
    }
    return nullptr;
}

// Each name is tried as written, then with its style words turned into style bits: "Foo Bold
// Italic" asked for with style 0 is next looked up as "Foo" with bold and italic set. The fallback
// names are tried as written only.
FT_FaceRec_* Font::GetFaceForCharacter(uint32_t style, uint32_t character)
{
    for (const FontString& name : GetFields().m_FontNames)
    {
        if (FT_Face face = FindFaceWithGlyph(FontRef{name, style}, character))
        {
            return face;
        }
        FontString shortened = name;
        uint32_t widened = style;
        if (RemoveFirst(shortened, " Bold"))
        {
            widened |= kStyleBold;
        }
        if (RemoveFirst(shortened, " Italic"))
        {
            widened |= kStyleItalic;
        }
        if (FT_Face face = FindFaceWithGlyph(FontRef{shortened, widened}, character))
        {
            return face;
        }
    }
    for (const FontString& name : GetFallbackFontNames())
    {
        if (FT_Face face = FindFaceWithGlyph(FontRef{name, style}, character))
        {
            return face;
        }
    }
    return nullptr;
}

// On success glyph.pixels points into the face's glyph slot or the shared conversion bitmap, not
// into memory of its own. The next glyph rendered may overwrite it, so the caller must use or copy
// the pixels first.
bool Font::RenderGlyph(uint32_t character, int32_t size, uint32_t style, RenderedGlyph& glyph)
{
    const FontFields& fields = GetFields();
    if (size == 0)
    {
        size = fields.m_FontSize;
    }
    size = ClampFontSize(size);
    FT_Face face = GetFaceForCharacter(style, character);
    if (face == nullptr)
    {
        // The builtin font is the last resort and supplies only the face; size, rendering mode and
        // ascent still come from this font.
        auto* builtin = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(kClassID, "Arial.ttf"));
        if (builtin == nullptr || builtin == this)
        {
            return false;
        }
        face = builtin->GetFaceForCharacter(style, character);
        if (face == nullptr)
        {
            return false;
        }
    }
    const bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Matrix transform;
    // The matrix is in 16.16 fixed point, where 65536 is 1. A missing bold is imitated by
    // stretching to 81920 / 65536 = 1.25 times the width, a missing italic by a slant of 16384 /
    // 65536 = 0.25.
    transform.xx = (style & kStyleBold) != 0 && !faceBold ? 81920 : 65536;
    transform.xy = (style & kStyleItalic) != 0 && !faceItalic ? 16384 : 0;
    transform.yx = 0;
    transform.yy = 65536;
    // Set for every glyph, even when it is the identity, because the face is shared and keeps the
    // transform of the glyph before.
    FT_Set_Transform(face, &transform, nullptr);
    // At 72 dots per inch a point is one pixel, so size 16 becomes 1024 in 26.6 units and gives 16
    // pixels per em.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * 64.0f), 72, 72) != 0)
    {
        return false;
    }
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0)
    {
        return false;
    }
    const int32_t loadFlags = RenderingModeToLoadFlags(fields.m_FontRenderingMode);
    if (FT_Load_Glyph(face, index, loadFlags) != 0)
    {
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    // Glyphs that load as bitmaps need no rendering. For outlines the mode comes from bits 16 to
    // 19 of the load flags.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
    {
        return false;
    }
    const FT_Bitmap* bitmap = &slot->bitmap;
    FontGlobals& globals = GetFontGlobals();
    // Monochrome bitmaps hold eight pixels to a byte, while the result is one byte per pixel. The
    // conversion pads rows to 4 bytes, so a width of 10 gets a pitch of 12, and leaves grey values
    // below num_grays, which is why that count is handed on.
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY && globals.conversionBitmap != nullptr)
    {
        FT_Bitmap* converted = reinterpret_cast<FT_Bitmap*>(globals.conversionBitmap);
        if (FT_Bitmap_Convert(globals.library, bitmap, converted, 4) != 0)
        {
            return false;
        }
        // Tells FontClassCleanup that the conversion bitmap holds storage to free.
        globals.conversionBitmapUsed = true;
        WidenGrayLevels(converted->buffer, size_t(converted->rows) * size_t(std::abs(converted->pitch)),
                        int32_t(converted->num_grays));
        bitmap = converted;
    }
    glyph.width = int32_t(bitmap->width);
    glyph.rows = int32_t(bitmap->rows);
    glyph.pitch = int32_t(bitmap->pitch);
    // FreeType measures bitmap_top upwards from the baseline; subtracting the ascent measures it
    // from the ascent line instead. With a top of 12, an ascent of 14.5 and 12 rows, the rectangle
    // starts at -2.5 and has height -12.
    glyph.vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - fields.m_Ascent, float(bitmap->width),
                       -float(bitmap->rows));
    // The advance is in 64ths of a pixel and is rounded to the nearest whole one: 600 / 64 = 9.375
    // becomes 9.
    glyph.advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
    // A blank glyph such as a space still succeeds: it has an advance but null pixels.
    glyph.pixels = glyph.width * glyph.rows != 0 ? bitmap->buffer : nullptr;
    return true;
}
} // namespace TextRenderingPrivate
