/*
 * Exercises the font asset on live Font objects: how character codes become indices, which of two
 * glyph tables a lookup reads, how loading converts old data and where the texture comes from.
 * Glyph builds one character record; StaticFont stores such records in the font's fields and has
 * the tables rebuilt from them. The tests then change single fields through GetWritableFields and
 * check what the query methods answer. m_ConvertCase steers much of this: 0, 1 and 2 pick the case
 * conversion, while -2 makes the font a dynamic one.
 */
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <string>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::FileSystem, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::PersistentManager);

namespace
{
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::FontFields;

constexpr char kOverrideError[] = "Font size and style overrides are only supported for dynamic fonts.";

// The index goes into the width of the vertex rectangle, so a looked-up rectangle tells which
// record it came from: index 300 gives (1, -2, 300, -8). Size 0 and style 0 stand for the font's
// own size without a style override.
CharacterInfo Glyph(uint32_t index, float width, int32_t size = 0, int32_t style = 0)
{
    CharacterInfo record;
    record.index = index;
    record.width = width;
    record.size = size;
    record.style = style;
    record.uv = Rectf(0.25f, 0.5f, 0.125f, 0.0625f);
    record.vert = Rectf(1.0f, -2.0f, float(index), -8.0f);
    return record;
}

ObjectPtr<Font> StaticFont(std::initializer_list<CharacterInfo> glyphs, int32_t fontSize = 16)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    FontFields& fields = font->GetWritableFields();
    fields.m_FontSize = fontSize;
    fields.m_CharacterRects.assign(glyphs.begin(), glyphs.end());
    // Lookups read the tables, not m_CharacterRects, so records written to the fields count only
    // after this call.
    font->RebuildCharacterTables();
    return font;
}

TEST(FontAsset, ConstructionAndResetDefaults)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ClassIDOfInstance(), 128);
    const FontFields& fields = font->GetFields();
    EXPECT_EQ(fields.m_CharacterSpacing, 1);
    EXPECT_EQ(fields.m_CharacterPadding, 0);
    EXPECT_EQ(fields.m_FontSize, 0);
    EXPECT_FLOAT_EQ(fields.m_PixelScale, 0.1f);
    EXPECT_EQ(font->GetPacker().textureWidth, 256);
    EXPECT_EQ(font->GetPacker().textureHeight, 256);
    EXPECT_EQ(font->GetPacker().blockSize, 1);
    EXPECT_EQ(font->GetPacker().blockIndex, 0);
    EXPECT_EQ(font->GetFaceMap().size(), 0u);
    // An empty direct entry is marked by index -1; 0 would not do, because 0 is a valid character
    // index.
    EXPECT_EQ(font->GetDirectEntry(0).index, 0xFFFFFFFFu);
    EXPECT_EQ(font->GetDirectEntry(255).width, 0.0f);

    // These values differ from the defaults, so a field that Reset left out would show below. The
    // -2 also checks that Reset turns a dynamic font back into a static one.
    FontFields& edit = font->GetWritableFields();
    edit.m_Kerning = 3.0f;
    edit.m_LineSpacing = 9.0f;
    edit.m_AsciiStartOffset = 32;
    edit.m_ConvertCase = -2;
    font->Reset();
    EXPECT_EQ(fields.m_Kerning, 1.0f);
    EXPECT_FLOAT_EQ(fields.m_LineSpacing, 0.1f);
    EXPECT_EQ(fields.m_AsciiStartOffset, 0);
    EXPECT_EQ(fields.m_ConvertCase, 0);
}

TEST(FontAsset, LookupsChooseTheDirectOrTheSortedTable)
{
    // 'A' sits in the direct table; 300 only in the sorted one; 'B' has an override entry only.
    ObjectPtr<Font> font = StaticFont({Glyph('A', 7.0f), Glyph(300, 9.0f), Glyph('B', 4.0f, 20, 0)});
    // The two are 300, past the direct table, and 'B', whose size of 20 makes it an override; 'A'
    // at size 0 went to the direct table.
    EXPECT_EQ(font->GetSortedTable().size(), 2u);
    EXPECT_TRUE(font->HasCharacterInTexture(300, 0, 0)) << "index 300 is searched in the sorted table";
    EXPECT_FLOAT_EQ(font->GetCharacterWidth(300, 0, 0), 9.0f);
    EXPECT_TRUE(font->HasCharacterInTexture('A', 16, 0)) << "the font's own size is size 0";
    EXPECT_FALSE(font->HasCharacterInTexture('C', 0, 0)) << "an empty direct entry counts as absent";

    Rectf vert;
    Rectf uv;
    bool flipped = true;
    font->GetCharacterRenderInfo(300, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(1.0f, -2.0f, 300.0f, -8.0f));
    EXPECT_EQ(uv, Rectf(0.25f, 0.5f, 0.125f, 0.0625f));
    EXPECT_FALSE(flipped);
    // vert and uv still hold the rectangles of 300, so a miss has to overwrite them with zeros,
    // not leave them alone.
    font->GetCharacterRenderInfo(301, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf());
    EXPECT_EQ(uv, Rectf());

    // A static font refuses overrides: it reports and looks up size 0, style 0.
    float width = 0.0f;
    const std::string reports = CaptureReports([&] { width = font->GetCharacterWidth('A', 20, 1); });
    EXPECT_EQ(CountOccurrences(reports, kOverrideError), 1u) << reports;
    EXPECT_FLOAT_EQ(width, 7.0f);
}

TEST(FontAsset, CaseConversionCutsToASignedByte)
{
    ObjectPtr<Font> font = StaticFont({Glyph('A', 5.0f), Glyph('z', 6.0f)});
    font->GetWritableFields().m_ConvertCase = 1;
    EXPECT_EQ(font->CharacterToIndex('a'), font->CharacterToIndex('A'));
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('a', 0, 0), 5.0f);
    // 0xE9 becomes -23: the sorted table, where a static font has nothing; never the direct table.
    EXPECT_EQ(font->CharacterToIndex(0xE9), -23);
    // 0xE9 is 233, and 233 - 256 = -23 as a signed byte. Used as a direct index it would lie in
    // front of the table, hence the search in the sorted one.
    EXPECT_FALSE(font->HasCharacterInTexture(0xE9, 0, 0));
    font->GetWritableFields().m_ConvertCase = 2;
    EXPECT_EQ(font->CharacterToIndex('Z'), int32_t('z'));
    font->GetWritableFields().m_ConvertCase = 0;
    // The offset is subtracted from the code: 8364 - 32 = 8332.
    font->GetWritableFields().m_AsciiStartOffset = 32;
    EXPECT_EQ(font->CharacterToIndex(0x20AC), 0x20AC - 32) << "no conversion keeps the whole code";
}

TEST(FontAsset, TablesRebuildFromTheRecordsAndKeepTheFirstOfAKey)
{
    // Sits at position 2 of the list and so becomes index 2, the index of the record before it.
    // Being later, it replaces width 1 by 3 in the direct table, whereas of the two records for
    // 400 the first, of width 2, stays.
    CharacterInfo positional = Glyph(0xFFFFFFFFu, 3.0f);
    ObjectPtr<Font> font = StaticFont({Glyph(1, 1.0f), Glyph(2, 1.0f), positional, Glyph(400, 2.0f), Glyph(400, 8.0f)});
    EXPECT_EQ(font->GetFields().m_CharacterRects[2].index, 2u) << "a stored -1 takes its position";
    EXPECT_FLOAT_EQ(font->GetCharacterWidth(2, 0, 0), 3.0f) << "later records overwrite direct entries";
    ASSERT_EQ(font->GetSortedTable().size(), 1u);
    EXPECT_FLOAT_EQ(font->GetSortedTable()[0].width, 2.0f) << "the sorted table keeps the entry already there";

    // -2 makes the font dynamic, so the two 'q' records may differ in size and style. The second
    // has the font's own size of 16, is stored as size 0 and lands in the direct table; the size
    // 20 override goes to the sorted one.
    font->GetWritableFields().m_ConvertCase = -2;
    font->AddCharacterInfo('q', Rectf(0, 0, 1, -1), Rectf(0, 0, 4, -4), 6.0f, 20, 1, true);
    font->AddCharacterInfo('q', Rectf(0, 0, 1, -1), Rectf(0, 0, 4, -4), 5.0f, 16, 0, false);
    EXPECT_EQ(font->GetFields().m_CharacterRects.size(), 7u);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('q', 20, 1), 6.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('q', 16, 0), 5.0f) << "the font's size is stored as size 0";
    EXPECT_FLOAT_EQ(font->GetDirectEntry('q').width, 5.0f);
}

TEST(FontAsset, CharacterIndexAtWidth)
{
    ObjectPtr<Font> font = StaticFont({Glyph('a', 5.0f), Glyph('b', 5.0f), Glyph('c', 5.0f)});
    const std::u16string text = u"abc";
    // Advances add up to 5, 10 and 15: the limit of 12 is passed at index 2, while 20 is not
    // passed at all, which gives the length 3.
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 12.0f), 2);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 20.0f), 3);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 0, 0, 0, 1.0f), 0);
    const std::u16string missing = u"axc";
    EXPECT_EQ(font->GetCharacterIndexAtWidth(missing.data(), 3, 0, 0, 100.0f), -1);
    font->GetWritableFields().m_Kerning = 2.0f;
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 12.0f), 1) << "kerning scales every advance";
    // Size 16 times the wanted height 10 over the line spacing 20 gives 8.
    font->GetWritableFields().m_LineSpacing = 20.0f;
    EXPECT_FLOAT_EQ(font->GetSizeForLineHeight(10.0f), 8.0f);
}

TEST(FontAsset, HasCharacterOfADynamicFontIsAnyPrintableCode)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    font->GetWritableFields().m_ConvertCase = -2;
    EXPECT_TRUE(font->HasCharacter('A', 30, 3));
    EXPECT_TRUE(font->HasCharacter(0x4E2D, 0, 0));
    EXPECT_FALSE(font->HasCharacter('\t', 0, 0));
}

TEST(FontAsset, TextureComesFromTheFieldOrTheMaterial)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    EXPECT_EQ(font->GetTexture(), nullptr);
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    font->GetWritableFields().m_Texture = PPtr<Texture>(texture->GetInstanceID());
    EXPECT_EQ(font->GetTexture(), texture.get());
    EXPECT_EQ(font->GetDynamicTexture(), texture.get());
    // The font's own instance ID resolves to a live object, so what is rejected here is its class,
    // not a dangling reference.
    font->GetWritableFields().m_Texture = PPtr<Texture>(font->GetInstanceID());
    EXPECT_EQ(font->GetDynamicTexture(), nullptr) << "an object of another class is no texture";
}

TEST(FontAsset, AfterLoadOfADynamicFontWithoutNamesGivesArial)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    font->GetWritableFields().m_ConvertCase = -2;
    const std::string reports = CaptureReports([&] { font->AfterLoad(1); });
    EXPECT_EQ(CountOccurrences(reports, "Font does not contain font names!"), 1u) << reports;
    ASSERT_EQ(font->GetFields().m_FontNames.size(), 1u);
    EXPECT_EQ(font->GetFields().m_FontNames[0], "Arial");
}

// A negative m_PixelScale is turned into its magnitude over the texture width, here 16 / 128 =
// 0.125, or into 1 without a texture. Line spacing and widths are then divided by it: spacing 1
// becomes 8 and width 2 becomes 16.
TEST(FontAsset, AfterLoadTurnsAnOldGridFontIntoPixelUnits)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(128, 64, int32_t(TextureFormat::Alpha8), 0, 1, 0));

    struct Case
    {
        const char* what;
        bool withTexture;
        float scale;
    };

    const Case cases[] = {{"texture of width 128", true, 16.0f / 128.0f}, {"no texture", false, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectPtr<Font> font = StaticFont({Glyph(0, 2.0f)});
        FontFields& fields = font->GetWritableFields();
        fields.m_PixelScale = -16.0f;
        fields.m_LineSpacing = 1.0f;
        if (c.withTexture)
        {
            fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
        }
        font->AfterLoad(1);
        EXPECT_FLOAT_EQ(fields.m_PixelScale, c.scale);
        EXPECT_FLOAT_EQ(fields.m_LineSpacing, 1.0f / c.scale);
        EXPECT_FLOAT_EQ(font->GetCharacterWidth(0, 0, 0), 2.0f / c.scale);
        Rectf vert;
        Rectf uv;
        bool flipped = false;
        font->GetCharacterRenderInfo(0, 0, 0, vert, uv, flipped);
        // The stored rectangle (1, -2, 0, -8) is replaced by one full cell: 8 by -8 with the
        // texture, 1 by -1 without.
        EXPECT_EQ(vert, Rectf(0.0f, 0.0f, 1.0f / c.scale, -1.0f / c.scale));
    }
}

TEST(FontAsset, TheMaterialsTextureIsFoundAfterThePropertyNamesAreHandedOutAnew)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    ObjectPtr<Material> before = MakeObject<Material>();
    before->SetTexture(FastPropertyName("_MainTex"), texture.get());
    font->GetWritableFields().m_DefaultMaterial = PPtr<Material>(before->GetInstanceID());
    // This first lookup matters: it gives the font the chance to remember an id for _MainTex
    // before the ids change.
    ASSERT_EQ(font->GetTexture(), texture.get());

    // From here on the old id belongs to another name. The second material stores its texture
    // under the new id, so the font finds it only by resolving _MainTex again.
    HandKeptPropertyIdToAnotherName(FastPropertyName("_MainTex"));
    ObjectPtr<Material> after = MakeObject<Material>();
    after->SetTexture(FastPropertyName("_MainTex"), texture.get());
    font->GetWritableFields().m_DefaultMaterial = PPtr<Material>(after->GetInstanceID());
    EXPECT_EQ(font->GetTexture(), texture.get());
}
} // namespace
