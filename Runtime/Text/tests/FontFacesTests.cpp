/*
 * Checks how a dynamic font opens and picks FreeType faces, how glyph pixels are rendered and
 * copied, and how the table of system fonts is built. The face tests load a font from embedded
 * bytes or from names, render a glyph, then look at the bitmap, the face's transform or the face
 * map. The bitmap tests run the pixel helpers on small literal arrays. The system font tests fill
 * preset tables, some of them global, so those that change the global presets or version flags
 * copy them first and put them back for the tests that follow.
 */
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Text/GlyphBitmap.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using namespace TextRenderingPrivate;
using DynamicFontTest::DejaVu;
using DynamicFontTest::DynamicFont;
using DynamicFontTest::ReadFile;
using DynamicFontTest::SystemFontFolder;

// Rendering comes first because the style's transform is read back from the face it was set on.
// The numbers are FreeType's 16.16 fixed point, so 65536 is 1.0. Without a face the matrix stays
// all zero, which fails the callers' checks for 65536. The helper returns a value, so it can use
// EXPECT but not gtest's ASSERT macros.
FT_Matrix TransformAfterRender(Font& font, uint32_t style)
{
    RenderedGlyph glyph;
    EXPECT_TRUE(font.RenderGlyph(u'A', 16, style, glyph));
    FT_Face face = font.GetFaceForCharacter(style, u'A');
    FT_Matrix matrix{};
    FT_Vector delta{};
    if (face != nullptr)
    {
        FT_Get_Transform(face, &matrix, &delta);
    }
    return matrix;
}

TEST(FontFaces, EmbeddedDataGivesTheFaceTheNameAndTheMetrics)
{
    // Declared ahead of the font, so it is destroyed after it. No file is added, which leaves the
    // embedded bytes as the source of the face.
    SystemFontFolder folder;
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    const FontFields& fields = dejavu.font->GetFields();
    ASSERT_EQ(fields.m_FontNames.size(), 2u);
    EXPECT_EQ(fields.m_FontNames[0], "DejaVu Sans") << "the face's family goes in front";
    EXPECT_EQ(fields.m_FontNames[1], "Arial");
    EXPECT_EQ(dejavu.font->GetFaceMap().size(), 1u);
    // Font units scaled to a size of 16: 1901 of 2048 gives about 14.85, and 2384 of 2048 gives
    // 18.625.
    EXPECT_NEAR(fields.m_Ascent, 16.0f * 1901.0f / 2048.0f, 0.01f);
    EXPECT_NEAR(fields.m_LineSpacing, 16.0f * 2384.0f / 2048.0f, 0.01f);
}

TEST(FontFaces, SyntheticStylesAndABoldOnlyFile)
{
    SystemFontFolder folder;
    DynamicFont regular(ReadFile(DejaVu("DejaVuSans.ttf")));
    regular.Load();
    // A regular face has to imitate both styles: xx is 81920 / 65536 = 1.25 times as wide, and xy
    // is 16384 / 65536 = 0.25 of slant. The height, yy, stays at 1.0.
    const FT_Matrix both = TransformAfterRender(*regular.font, kStyleBoldAndItalic);
    EXPECT_EQ(both.xx, 81920);
    EXPECT_EQ(both.xy, 16384);
    EXPECT_EQ(both.yy, 65536);
    // The same font is rendered again without a style, so a widening or slant left on the shared
    // face by the call above would show here.
    const FT_Matrix plain = TransformAfterRender(*regular.font, 0);
    EXPECT_EQ(plain.xx, 65536);
    EXPECT_EQ(plain.xy, 0);

    DynamicFont bold(ReadFile(DejaVu("DejaVuSans-Bold.ttf")));
    bold.Load();
    EXPECT_EQ(bold.font->GetFaceMap().size(), 2u) << "the bold file answers for the plain style too";
    EXPECT_EQ(TransformAfterRender(*bold.font, 0).xx, 65536);
    EXPECT_EQ(TransformAfterRender(*bold.font, kStyleBold).xx, 65536) << "a bold face is not widened";
    // The file holds no italic, so the slant is still imitated on the bold face.
    EXPECT_EQ(TransformAfterRender(*bold.font, kStyleItalic).xy, 16384);
}

TEST(FontFaces, RenderingModesAndEmptyGlyphs)
{
    SystemFontFolder folder;
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")), 16);
    dejavu.Load();
    FontFields& fields = dejavu.font->GetWritableFields();

    // The mode is changed on the loaded font between renders, and each RenderGlyph call below has
    // to follow the value it finds.
    fields.m_FontRenderingMode = 2;
    RenderedGlyph mono;
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'g', 16, 0, mono));
    ASSERT_NE(mono.pixels, nullptr);
    // Collects the distinct pixel values. Comparing the whole set demands that both 0 and 255
    // occur, so a blank or a fully filled bitmap fails as well as one with grey edges.
    std::set<int> values;
    for (int y = 0; y < mono.rows; ++y)
    {
        for (int x = 0; x < mono.width; ++x)
        {
            // Rows start pitch bytes apart, which may be more than width, so the index uses the
            // pitch.
            values.insert(mono.pixels[y * mono.pitch + x]);
        }
    }
    EXPECT_EQ(values, (std::set<int>{0, 255}));

    fields.m_FontRenderingMode = 0;
    // The mode 0 result is kept as the reference for the unknown mode 7 below.
    RenderedGlyph smooth;
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'g', 16, 0, smooth));
    fields.m_FontRenderingMode = 7;
    RenderedGlyph unknown;
    // A failed ASSERT inside the lambda leaves the lambda and not the test, so the comparisons
    // after it still run.
    const std::string reports = CaptureReports([&] { ASSERT_TRUE(dejavu.font->RenderGlyph(u'g', 16, 0, unknown)); });
    EXPECT_EQ(CountOccurrences(reports, "Unknown font rendering mode."), 1u) << reports;
    EXPECT_EQ(unknown.width, smooth.width) << "rendered as mode 0";
    EXPECT_EQ(unknown.rows, smooth.rows);

    fields.m_FontRenderingMode = 1;
    RenderedGlyph space;
    // A space is a success without a bitmap: callers must accept null pixels together with a true
    // result, and still move on by the advance.
    ASSERT_TRUE(dejavu.font->RenderGlyph(u' ', 16, 0, space));
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_GT(space.advance, 0.0f);
    RenderedGlyph none;
    // A character that no face can draw gives false and leaves the advance at 0, which tells it
    // apart from the space above.
    EXPECT_FALSE(dejavu.font->RenderGlyph(0xE000, 16, 0, none)) << "no face has a private-use glyph";
    EXPECT_EQ(none.advance, 0.0f);

    RenderedGlyph huge;
    // The size is held to kMaxTextSize, so asking for 10000 gives as many rows as asking for the
    // limit itself.
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'l', 10000, 0, huge));
    RenderedGlyph limit;
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'l', kMaxTextSize, 0, limit));
    EXPECT_EQ(huge.rows, limit.rows) << "a size past the limit renders at the limit";
    RenderedGlyph negative;
    // A negative size must still succeed; beyond that the test asks just for a row count that is
    // not negative.
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'l', -20, 0, negative));
    EXPECT_GE(negative.rows, 0);
}

TEST(FontFaces, NamesFindSystemFacesAndLoseBoldAndItalicSuffixes)
{
    SystemFontFolder folder;
    folder.Add(DejaVu("DejaVuSans.ttf"), "DejaVuSans.ttf");
    folder.Add(DejaVu("DejaVuSans-Bold.ttf"), "DejaVuSans-Bold.ttf");
    // With no embedded bytes the font depends on its names. "DejaVu Sans Bold" is no family in the
    // folder, so the lookup has to cut the suffix and search for "DejaVu Sans" in bold, even
    // though the caller asks for style 0.
    DynamicFont named({}, 16, {"DejaVu Sans Bold"});
    named.Load();
    FT_Face face = named.font->GetFaceForCharacter(0, u'A');
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "DejaVu Sans");
    EXPECT_NE(face->style_flags & FT_STYLE_FLAG_BOLD, 0) << "the shortened name in style bold";
    EXPECT_EQ(named.font->GetFields().m_Ascent, 0.0f) << "metrics look names up as they are";

    // A font without faces of its own renders through a fallback font's open faces.
    DynamicFont fallback({}, 16, {"Nothing Like It"});
    // The reference is made from an instance ID, so the named font has to stay alive while the
    // fallback font uses it. Its bold face was opened by the lookup above.
    fallback.font->GetWritableFields().m_FallbackFonts.push_back(PPtr<Font>(named.font->GetInstanceID()));
    fallback.Load();
    // Confirms that the face is stored under the shortened name and the bold style, the key used
    // for the search through the fallback.
    bool present = false;
    named.font->GetFaceMap().Find(FontRef{"DejaVu Sans", kStyleBold}, present);
    ASSERT_TRUE(present);
    // Comparing the pointers shows that the open face itself is shared and no second one is opened
    // for the same key.
    EXPECT_EQ(fallback.font->FindFace(FontRef{"DejaVu Sans", kStyleBold}), face);
}

TEST(FontFaces, CorruptEmbeddedDataReportsAndRendersThroughTheNames)
{
    SystemFontFolder folder;
    folder.Add(DejaVu("DejaVuSans.ttf"), "DejaVuSans.ttf");
    std::vector<char> cut = ReadFile(DejaVu("DejaVuSans.ttf"));
    // Too little is left for a usable face, while the whole file stays reachable in the folder
    // under the font's name. Loading must report the failure once and rendering must then go
    // through the name.
    cut.resize(300);
    DynamicFont broken(cut, 16, {"DejaVu Sans"});
    const std::string reports = CaptureReports([&] { broken.Load(); });
    EXPECT_EQ(CountOccurrences(reports, "Failed to load font from memory"), 1u) << reports;
    RenderedGlyph glyph;
    ASSERT_TRUE(broken.font->RenderGlyph(u'A', 16, 0, glyph));
    EXPECT_NE(glyph.pixels, nullptr);
}

TEST(GlyphBitmap, RowsAreCopiedUprightWhateverThePitch)
{
    // Three rows of two pixels, stored with padding: top row 1 2, then 3 4, then 5 6.
    const uint8_t downward[] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0};
    const uint8_t upward[] = {5, 6, 9, 3, 4, 9, 1, 2, 9}; // bottom row first in memory, pitch -3
    const uint8_t upright[] = {1, 2, 3, 4, 5, 6};

    struct Case
    {
        const char* what;
        const uint8_t* buffer;
        int32_t pitch;
    };

    const Case cases[] = {{"down, padded", downward, 4}, {"up, padded", upward, -3}, {"tight", upright, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The buffer is exactly three rows long: 12, 9 or 6 bytes. The pointer passed is its
        // lowest address even when the pitch is negative; for pitch -3 the top row 1 2 therefore
        // lies at offset 2 * 3 = 6.
        std::vector<uint8_t> source(c.buffer, c.buffer + 3 * std::abs(c.pitch));
        // The filler 0xEE occurs in none of the sources, so an output byte left unwritten shows up
        // in the comparison.
        std::vector<uint8_t> out(6, 0xEE);
        CopyGlyphRows(source.data(), 2, 3, c.pitch, out.data());
        EXPECT_EQ(out, std::vector<uint8_t>(upright, upright + 6));
    }

    // Traced: the value 1 at source (0, 0) goes to column 2, row 1, which is index 1 * 3 + 2 = 5,
    // the last byte. The value 6 at (1, 2) goes to column 0, row 0, the first byte.
    std::vector<uint8_t> turned(6);
    TurnGlyph(upright, 2, 3, turned.data());
    // Source (x, y) goes to column 2 - y, row 1 - x of a 3-wide, 2-tall buffer.
    EXPECT_EQ(turned, (std::vector<uint8_t>{6, 4, 2, 5, 3, 1}));

    std::vector<uint8_t> levels = {0, 1, 2, 3};
    // Four levels leave three steps up to 255, so each step is 85 and level 2 becomes 170.
    WidenGrayLevels(levels.data(), levels.size(), 4);
    EXPECT_EQ(levels, (std::vector<uint8_t>{0, 85, 170, 255}));
    std::vector<uint8_t> oneLevel = {0, 1};
    WidenGrayLevels(oneLevel.data(), oneLevel.size(), 1);
    EXPECT_EQ(oneLevel, (std::vector<uint8_t>{0, 255})) << "fewer than two levels count as two";
}

TEST(SystemFonts, CanonicalStyleNamesWinAKeyInEitherScanOrder)
{
    struct Case
    {
        const char* what;
        const char* first;
        const char* firstStyle;
        const char* second;
        const char* secondStyle;
        const char* winner;
    };

    // Both faces carry the bold flag and the same family, so they compete for one key. A style
    // named "Bold" beats "Heavy" whether it comes first or second; when neither has the canonical
    // name, the first one keeps the key.
    const Case cases[] = {
        {"canonical first", "a", "Bold", "b", "Heavy", "a"},
        {"canonical second", "a", "Heavy", "b", "Bold", "b"},
        {"neither canonical", "a", "Heavy", "b", "Black", "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SystemFontFolder folder;
        // The two files differ in the case of their extension, so the stored path shows which one
        // won and an upper-case extension is covered too. The text file must add no entry.
        folder.AddEmpty(std::string(c.first) + ".ttf");
        folder.AddEmpty(std::string(c.second) + ".TTF");
        folder.AddEmpty("notes.txt");
        SystemFontTable& presets = *GetFontGlobals().systemFontPresets;
        // A copy, since presets refers to the global table that is cleared next. The font files
        // are empty, so their family and style have to come from the presets added here, before
        // the table is asked for.
        const SystemFontTable saved = presets;
        presets.clear();
        for (const auto& [file, style] : {std::pair{c.first, c.firstStyle}, std::pair{c.second, c.secondStyle}})
        {
            AddSystemFontFace(presets, file, 0, "Family", style, FT_STYLE_FLAG_BOLD, FT_FACE_FLAG_SCALABLE);
        }
        OSFontTable& table = GetOSFontTable();
        ASSERT_EQ(table.entries.size(), 1u);
        const OSFontLocation& location = table.entries.begin()->second;
        EXPECT_EQ(table.entries.begin()->first, (FontRef{"Family", kStyleBold}));
        // In the second case the winner is "b", so the expected path ends in "/b.TTF".
        const std::string extension = std::string(c.winner) == c.first ? ".ttf" : ".TTF";
        EXPECT_EQ(std::string(location.path.c_str()), folder.Path() + "/" + c.winner + extension);
        presets = saved;
    }
}

TEST(SystemFonts, PresetFacesAndTheFallbackNames)
{
    SystemFontFolder folder;
    folder.AddEmpty("Collection.ttc");
    SystemFontTable& presets = *GetFontGlobals().systemFontPresets;
    const SystemFontTable saved = presets;
    presets.clear();
    // The names are all built before a pointer into them is taken, because push_back may move the
    // strings. They are stored from "Member 11" down, so the name of a face is at index 11 - face.
    std::vector<std::string> members;
    for (int32_t face = 11; face >= 0; --face)
    {
        members.push_back("Member " + std::to_string(face));
    }
    // Faces are registered from the highest index down, so the first call puts face 11 into an
    // empty preset list. One collection file must then give twelve entries, one for each family.
    for (int32_t face = 11; face >= 0; --face)
    {
        AddSystemFontFace(presets, "Collection", face, members[size_t(11 - face)].c_str(), "Regular", 0,
                          FT_FACE_FLAG_SCALABLE);
    }
    EXPECT_EQ(GetOSFontTable().entries.size(), 12u);
    presets = saved;

    const FontVector<FontString>& names = GetFallbackFontNames();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.front(), "Arial");
    EXPECT_EQ(names.back(), "LastResort");

    // The platform's presets name the Liberation Sans files as Arial.
    SystemFontTable platform;
    FillPlatformFontPresets(platform);
    ASSERT_EQ(platform.count(FontString("LiberationSans-BoldItalic")), 1u);
    const SystemFontPreset& boldItalic = platform.at(FontString("LiberationSans-BoldItalic")).at(0);
    EXPECT_EQ(boldItalic.family, "Arial");
    EXPECT_EQ(boldItalic.style, "Bold Italic");
    // FreeType's style flags and the engine's style bits are separate sets, so the preset's flags
    // are converted before they are compared.
    EXPECT_EQ(StyleBitsFromFreeTypeFlags(boldItalic.styleFlags), uint32_t(kStyleBoldAndItalic));
}

TEST(SystemFonts, TheNewestVersionReachedPicksTheRowSetAndAFullTableIsLeftAlone)
{
    struct Case
    {
        const char* version;
        SystemFontVersionFlags flags;
        SystemFontRowSet set;
    };

    // The flags add up: each version sets those of the versions before it, and the last one set
    // decides the row set. With the first two set the answer is From8_0. The version text serves
    // as the trace label.
    const Case cases[] = {
        {"9.0", {true, true, true, true}, SystemFontRowSet::From8_2},
        {"8.1.3", {true, true, true, false}, SystemFontRowSet::From8_1},
        {"8.0", {true, true, false, false}, SystemFontRowSet::From8_0},
        {"7.1", {true, false, false, false}, SystemFontRowSet::From7_0},
        {"6.1", {false, false, false, false}, SystemFontRowSet::Before7_0},
    };
    // The flags are global and are overwritten for each case; they are restored after the loop,
    // before the table below is filled.
    const SystemFontVersionFlags saved = GetSystemFontVersionFlags();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(SelectSystemFontRowSet(c.flags), c.set);
        SetSystemFontVersionFlags(c.flags);
        SystemFontTable table;
        FillPlatformFontPresets(table);
        const bool newest = c.set == SystemFontRowSet::From8_2;
        // One font name marks the newest row set and the other the older four, so a wrong choice
        // shows in either check.
        EXPECT_EQ(table.count(FontString("Zapfino")), newest ? 1u : 0u);
        EXPECT_EQ(table.count(FontString("_H_ZapfDingbats")), newest ? 0u : 1u);
        EXPECT_EQ(table.at(FontString("LiberationSans-Bold")).at(0).family, "Arial");
        const size_t rows = table.size();
        // Filling a table that already has its rows must leave their number as it was.
        FillPlatformFontPresets(table);
        EXPECT_EQ(table.size(), rows);
    }
    SetSystemFontVersionFlags(saved);

    SystemFontTable table;
    FillPlatformFontPresets(table);
    const SystemFontPreset& older = table.at(FontString("Courier")).at(2);
    EXPECT_EQ(older.style, "Oblique");
    EXPECT_EQ(older.styleFlags, 1u);
    EXPECT_EQ(table.at(FontString("Menlo")).at(3).faceFlags, 0x81Du);
    // Index 2 is already taken, so the new face replaces it: the style changes while the list
    // keeps its four entries.
    AddSystemFontFace(table, "Courier", 2, "Courier", "Slanted", 1, 0x819);
    EXPECT_EQ(table.at(FontString("Courier")).at(2).style, "Slanted");
    EXPECT_EQ(table.at(FontString("Courier")).size(), 4u);
}

TEST(SystemFonts, AKnownFileAnswersItsFaceCountAndAnUnknownOneGoesToFreeType)
{
    int32_t faces = -1;
    // An index past the end gives no preset but still reports the count: the file has six faces,
    // so index 6 is one too many.
    EXPECT_EQ(LookupSystemFontPreset("AmericanTypewriter", 6, faces), nullptr);
    EXPECT_EQ(faces, 6);
    const SystemFontPreset* light = LookupSystemFontPreset("AmericanTypewriter", 1, faces);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->style, "Light");
    // Reset to a value that is no count, to show that an unknown file leaves it untouched.
    faces = -1;
    EXPECT_EQ(LookupSystemFontPreset("DejaVuSans", 0, faces), nullptr);
    EXPECT_EQ(faces, -1);

    OSFontFileInfo bold;
    // The presets answer for this file name, which is why the family is "Arial".
    GetOSFontFileInfo("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", 0, bold);
    EXPECT_TRUE(bold.found);
    EXPECT_EQ(bold.family, "Arial");
    EXPECT_EQ(bold.style, "Bold");
    OSFontFileInfo dejaVu;
    // This file has no preset, so its family comes from the font file itself, which must exist at
    // this path.
    GetOSFontFileInfo("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, dejaVu);
    EXPECT_TRUE(dejaVu.found);
    EXPECT_EQ(dejaVu.family, "DejaVu Sans");
}
} // namespace
