/*
 * Describes a stored font with plain structs whose Transfer methods hand each field to whatever
 * transfer object is passed in. The same StoredFont can thus produce both the bytes and the type
 * tree that describes them. The order of the calls in Transfer is the storage order, and the
 * version and the grid flag decide which fields take part, so bytes and tree match only when both
 * are made from the same values.
 */
#pragma once

// The font's stored record written field by field by the tests and the fuzz targets themselves, in
// the current layout or an older one, so stored bytes and trees are not the font's own.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/Font.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FontRecordLayout
{
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::KerningEntry;

// An object reference as stored without the file flag: the instance id, then eight zero bytes.
template <class Tag>
struct StoredRef
{
    // Four bytes of fileID and eight of pathID.
    static constexpr size_t kMinimumSerializedSize = 12;

    // The tag supplies the type name, so the references share one layout but appear under
    // different types in a type tree.
    static const char* GetTypeString() { return Tag::Name(); }

    int32_t fileID = 0;
    int64_t pathID = 0;

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", 1);
        transfer.Transfer(pathID, "m_PathID", 1);
    }
};

struct MaterialRef
{
    static const char* Name() { return "PPtr<Material>"; }
};

struct TextureRef
{
    static const char* Name() { return "PPtr<Texture>"; }
};

struct FontRef
{
    static const char* Name() { return "PPtr<Font>"; }
};

struct GridPair
{
    static const char* GetTypeString() { return "pair"; }

    int32_t first = 0;
    float second = 0.0f;

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The record of version `version`: 4 is the current layout, 3 and below add the grid fields.
struct StoredFont
{
    int32_t version = 4;
    EngineString name = "Stored";
    int32_t asciiStartOffset = 0;
    float kerning = 1.0f;
    float lineSpacing = 18.0f;
    int32_t characterSpacing = 1;
    int32_t characterPadding = 0;
    int32_t convertCase = 0;
    StoredRef<MaterialRef> material;
    std::vector<CharacterInfo> rects;
    StoredRef<TextureRef> texture;
    std::vector<KerningEntry> kerningValues;
    float pixelScale = 0.1f;
    bool gridFont = false;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<GridPair> perCharacterKerning;
    std::vector<char> fontData;
    // Stored as a float although the font keeps an integer, so the font has to convert it on
    // reading.
    float fontSize = 16.0f;
    float ascent = 12.0f;
    uint32_t defaultStyle = 0;
    std::vector<EngineString> fontNames;
    std::vector<StoredRef<FontRef>> fallbackFonts;
    int32_t renderingMode = 0;

    // One body serves for writing and for building the tree. A field that is moved, renamed or
    // given another type here changes the stored layout the tests compare the font with.
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.DeclareVersion(version);
        transfer.Transfer(name, "m_Name", 1);
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(kerning, "m_Kerning");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(texture, "m_Texture", 1);
        transfer.Transfer(kerningValues, "m_KerningValues", 1);
        transfer.Transfer(pixelScale, "m_PixelScale", 1);
        // Padding follows the glyphs, kerning and scale, and comes before the version check, so
        // both layouts have it.
        transfer.Align();
        // The grid fields sit between the pixel scale and the font data. Version 4 goes straight
        // on to the font data.
        if (version <= 3)
        {
            transfer.Transfer(gridFont, "m_GridFont");
            // The flag is a single byte, so padding is needed before the fields that follow.
            transfer.Align();
            // The sizes and pairs are present just when the flag is set; otherwise an old record
            // holds the flag alone.
            if (gridFont)
            {
                transfer.Transfer(columns, "m_FontCountX");
                transfer.Transfer(rows, "m_FontCountY");
                transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
            }
        }
        transfer.Transfer(fontData, "m_FontData", 1);
        // The font data may have any length, such as the five bytes of the sample record, so it is
        // padded before the float that follows.
        transfer.Align();
        transfer.Transfer(fontSize, "m_FontSize", 1);
        transfer.Transfer(ascent, "m_Ascent", 1);
        transfer.Transfer(defaultStyle, "m_DefaultStyle", 1);
        transfer.Transfer(fontNames, "m_FontNames", 1);
        transfer.Transfer(fallbackFonts, "m_FallbackFonts", 1);
        transfer.Align();
        transfer.Transfer(renderingMode, "m_FontRenderingMode");
    }
};

} // namespace FontRecordLayout
