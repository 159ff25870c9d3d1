/*
 * Checks that the font reads and writes its stored record correctly, using StoredFont as an
 * independent description of the layout. A test fills a StoredFont, turns it into bytes and, for
 * the checked read, a type tree, then lets a real Font read them and compares its fields. Refused
 * records are tested with values set on the font beforehand, which must survive because a record
 * is taken whole or not at all. Older versions are covered by changing the version and grid fields
 * before the bytes and the tree are made.
 */
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/FieldStreamWriter.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/tests/FontRecordLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using FontRecordLayout::StoredFont;
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::FontFields;
using TextRenderingPrivate::KerningEntry;

// An odd index is marked as flipped, so the sample's glyphs 33 and 34 cover both states. The
// rectangles use fractions that a float holds exactly, which lets the tests compare them with
// plain equality.
CharacterInfo RecordGlyph(uint32_t index, float width)
{
    CharacterInfo record;
    record.index = index;
    record.uv = Rectf(0.5f, 0.25f, 0.125f, -0.25f);
    record.vert = Rectf(1.0f, -1.0f, 6.0f, -9.0f);
    record.width = width;
    record.flipped = index % 2 == 1;
    return record;
}

KerningEntry Kern(uint16_t a, uint16_t b, float value)
{
    KerningEntry entry;
    entry.first.first = a;
    entry.first.second = b;
    entry.second = value;
    return entry;
}

// Most values differ from StoredFont's defaults, so a field that is skipped or read from the wrong
// place shows up. ExpectSampleFields repeats these numbers and has to change along with them; the
// name, line spacing and ascent it expects are the defaults.
StoredFont SampleStoredFont()
{
    StoredFont stored;
    stored.asciiStartOffset = 32;
    stored.kerning = 1.5f;
    stored.characterSpacing = 2;
    stored.characterPadding = 1;
    stored.material.fileID = 41;
    stored.rects = {RecordGlyph(33, 7.0f), RecordGlyph(34, 8.0f)};
    stored.texture.fileID = 42;
    stored.kerningValues = {Kern('A', 'V', -1.0f), Kern('T', 'o', -0.5f)};
    stored.pixelScale = 0.25f;
    // The zero at the end is part of the data, so code that treated the bytes as a C string would
    // lose it.
    stored.fontData = {'O', 'T', 'T', 'O', 0};
    stored.fontSize = 20.0f;
    stored.defaultStyle = 2;
    stored.fontNames = {"Arial", "Sans"};
    // The second reference keeps ID 0, to show that an empty one is stored and read instead of
    // being left out.
    stored.fallbackFonts.resize(2);
    stored.fallbackFonts[0].fileID = 43;
    stored.renderingMode = 3;
    return stored;
}

// The record is taken by non-const reference because its Transfer serves reading as well and is
// not const.
std::vector<uint8_t> StoredBytes(StoredFont& stored, bool swap)
{
    FieldStreamWriter writer(swap);
    stored.Transfer(writer);
    return writer.bytes;
}

// The tree follows the record's current version and grid flag, so it has to be made from the same
// state as the bytes it is used with.
TypeTree StoredTree(StoredFont& stored)
{
    TypeTree tree;
    GenerateTypeTree(stored, "Font", tree, 0);
    return tree;
}

// The ASSERT lines guard the indexing after them; when one fails, it leaves this helper and the
// calling test goes on.
void ExpectSampleFields(Font& font)
{
    const FontFields& f = font.GetFields();
    EXPECT_STREQ(font.GetName(), "Stored");
    EXPECT_EQ(f.m_AsciiStartOffset, 32);
    EXPECT_EQ(f.m_Kerning, 1.5f);
    EXPECT_EQ(f.m_LineSpacing, 18.0f);
    EXPECT_EQ(f.m_CharacterSpacing, 2);
    EXPECT_EQ(f.m_CharacterPadding, 1);
    EXPECT_EQ(f.m_DefaultMaterial.GetInstanceID(), 41);
    ASSERT_EQ(f.m_CharacterRects.size(), 2u);
    EXPECT_EQ(f.m_CharacterRects[1].index, 34u);
    EXPECT_EQ(f.m_CharacterRects[1].uv, Rectf(0.5f, 0.25f, 0.125f, -0.25f));
    EXPECT_EQ(f.m_CharacterRects[1].vert, Rectf(1.0f, -1.0f, 6.0f, -9.0f));
    EXPECT_EQ(f.m_CharacterRects[1].width, 8.0f);
    EXPECT_TRUE(f.m_CharacterRects[0].flipped);
    EXPECT_FALSE(f.m_CharacterRects[1].flipped);
    EXPECT_EQ(f.m_Texture.GetInstanceID(), 42);
    ASSERT_EQ(f.m_KerningValues.size(), 2u);
    EXPECT_EQ(f.m_KerningValues[1].first.first, 'T');
    EXPECT_EQ(f.m_KerningValues[1].second, -0.5f);
    EXPECT_EQ(f.m_PixelScale, 0.25f);
    // The length 5 is given because a string built from the literal alone would stop at the zero
    // byte.
    EXPECT_EQ(std::string(f.m_FontData.begin(), f.m_FontData.end()), std::string("OTTO\0", 5));
    EXPECT_EQ(f.m_FontSize, 20);
    EXPECT_EQ(f.m_Ascent, 12.0f);
    EXPECT_EQ(f.m_DefaultStyle, 2u);
    ASSERT_EQ(f.m_FontNames.size(), 2u);
    EXPECT_EQ(f.m_FontNames[1], "Sans");
    ASSERT_EQ(f.m_FallbackFonts.size(), 2u);
    EXPECT_EQ(f.m_FallbackFonts[0].GetInstanceID(), 43);
    EXPECT_EQ(f.m_FallbackFonts[1].GetInstanceID(), 0);
    EXPECT_EQ(f.m_FontRenderingMode, 3);
}

// Counts every reference a remap visits.
class CountingIDs final : public GenerateIDFunctor
{
public:
    // Returns the ID unchanged, so the remap visits the references without altering the font.
    int32_t MapInstanceID(int32_t instanceID, int32_t) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }

    std::vector<int32_t> seen;
};

// The same sample goes through the plain, the byte-swapped and the tree-guided read, and the three
// fonts must end up equal. Each is then written again and compared with the little-endian bytes,
// which also catches fields that ExpectSampleFields does not look at.
TEST(FontRecord, OneLayoutThroughTheWriterAndTheThreeReads)
{
    StoredFont stored = SampleStoredFont();
    const std::vector<uint8_t> little = StoredBytes(stored, false);
    const std::vector<uint8_t> swapped = StoredBytes(stored, true);
    const TypeTree storedTree = StoredTree(stored);

    ObjectPtr<Font> binary = MakeObject<Font>();
    TransferTest::Read<BinaryReadTransfer>(little, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    ObjectPtr<Font> swappedRead = MakeObject<Font>();
    TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                            [&](auto& t) { swappedRead->Transfer_SwappedRead(t); });
    ObjectPtr<Font> checked = MakeObject<Font>();
    // This read takes the tree as well, and finds the fields by the layout described there.
    TransferTest::SafeRead(storedTree, little, 0, [&](SafeReadTransfer& t) { checked->Transfer_SafeRead(t); });
    for (Font* font : {binary.get(), swappedRead.get(), checked.get()})
    {
        SCOPED_TRACE(font == binary.get() ? "binary" : font == checked.get() ? "checked" : "swapped");
        ExpectSampleFields(*font);
        EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { font->Transfer_BinaryWrite(t); }), little)
            << "our writer stores the layout field for field";
    }

    TypeTree own;
    GenerateTypeTree(*binary, "Font", own, 0);
    const std::string dump = TransferTest::DumpTree(own);
    for (const char* line : {" m_Texture PPtr<Texture> 12 0x1\n", " m_KerningValues map ", " m_FontSize float 4 0x1\n",
                             " m_FontRenderingMode int 4 0x0\n", " data CharacterInfo ", " m_FallbackFonts vector "})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
    // Walking the stored bytes with the font's own tree must use up exactly all of them, so a
    // missing field or missing padding in the tree would show.
    EXPECT_EQ(TransferTest::TreeDataSize(own, little, 0), little.size());

    CountingIDs ids;
    RemapTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&ids);
    binary->Transfer_Remap(remap);
    // The IDs are compared in visiting order. The 0 at the end is the second, empty fallback
    // reference, so empty references are visited too.
    EXPECT_EQ(ids.seen, (std::vector<int32_t>{41, 42, 43, 0})) << "material, texture and each fallback font";
}

TEST(FontRecord, ADynamicFontStoresNoGlyphsAndDropsStoredOnes)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    FontFields& fields = font->GetWritableFields();
    fields.m_ConvertCase = -2;
    fields.m_FontNames.emplace_back("Arial");
    // Held in memory but not to be written: the convert case of -2 makes the font dynamic, and a
    // dynamic font stores an empty glyph list.
    fields.m_CharacterRects = {RecordGlyph(65, 4.0f)};
    const std::vector<uint8_t> written =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { font->Transfer_BinaryWrite(t); });

    // The expected record needs these values because a new Font starts from other defaults than
    // StoredFont does: no name, size and ascent 0, and a line spacing of 0.1.
    StoredFont stored;
    stored.convertCase = -2;
    stored.fontNames = {"Arial"};
    stored.fontSize = 0.0f;
    stored.ascent = 0.0f;
    stored.lineSpacing = 0.1f;
    stored.name = "";
    EXPECT_EQ(written, StoredBytes(stored, false)) << "an empty m_CharacterRects";

    // Dropping the glyphs must not mean skipping the read: the two records still have to be
    // consumed, or the font names behind them would be read from the wrong position.
    stored.rects = {RecordGlyph(65, 4.0f), RecordGlyph(66, 4.0f)};
    ObjectPtr<Font> read = MakeObject<Font>();
    TransferTest::SafeRead(StoredTree(stored), StoredBytes(stored, false), 0,
                           [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); });
    EXPECT_TRUE(read->IsDynamic());
    EXPECT_TRUE(read->GetFields().m_CharacterRects.empty()) << "the stored glyphs are read and dropped";
    EXPECT_EQ(read->GetFields().m_FontNames.size(), 1u) << "the fields after them are still read";
}

TEST(FontRecord, AStoredIndexOfMinusOneTakesTheRecordsPosition)
{
    StoredFont stored;
    for (uint32_t i = 0; i < 9; ++i)
    {
        // Record 7 gets 0xFFFFFFFF, which is -1 as a signed number, and the others run from 100 to
        // 108. No record stores a 7, so finding that index proves it was taken from the position.
        stored.rects.push_back(RecordGlyph(i == 7 ? 0xFFFFFFFFu : 100 + i, 1.0f));
    }
    ObjectPtr<Font> font = MakeObject<Font>();
    TransferTest::Read<BinaryReadTransfer>(StoredBytes(stored, false), 0,
                                           [&](auto& t) { font->Transfer_BinaryRead(t); });
    // Runs before the lookup, as it would after a real load; GetDirectEntry must then find the
    // glyph under its new index.
    font->AfterLoad(1);
    EXPECT_EQ(font->GetFields().m_CharacterRects[7].index, 7u);
    EXPECT_EQ(font->GetDirectEntry(7).width, 1.0f);
}

TEST(FontRecord, FontSizeIsTruncatedOrTheRecordRefused)
{
    struct Case
    {
        float stored;
        bool refused;
        int32_t size;
    };

    // Truncation goes towards zero: 12.9 becomes 12 and -3.7 becomes -3, where rounding down would
    // give -4. Not-a-number, infinity and 3.0e9, which is above the largest 32-bit integer
    // 2147483647, have no integer value to store, so the record is refused.
    const Case cases[] = {
        {12.9f, false, 12},
        {-3.7f, false, -3},
        {std::numeric_limits<float>::quiet_NaN(), true, 0},
        {3.0e9f, true, 0},
        {-std::numeric_limits<float>::infinity(), true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        StoredFont stored = SampleStoredFont();
        stored.fontSize = c.stored;
        ObjectPtr<Font> font = MakeObject<Font>();
        // A marker that neither the record nor a new font holds: it survives a refusal and gives
        // way to the stored 18 otherwise.
        font->GetWritableFields().m_LineSpacing = 77.0f;
        std::string reports = CaptureReports(
            [&]
            {
                TransferTest::SafeRead(StoredTree(stored), StoredBytes(stored, false), 0,
                                       [&](SafeReadTransfer& t) { font->Transfer_SafeRead(t); });
            });
        EXPECT_EQ(CountOccurrences(reports, "the font keeps what it held"), c.refused ? 1u : 0u) << reports;
        // For a refused record the expected 0 is the size the new font started with.
        EXPECT_EQ(font->GetFields().m_FontSize, c.size);
        EXPECT_EQ(font->GetFields().m_LineSpacing, c.refused ? 77.0f : 18.0f);
        EXPECT_STREQ(font->GetName(), c.refused ? "" : "Stored");
    }
}

TEST(FontRecord, ARecordCutShortIsRefusedWhole)
{
    StoredFont stored = SampleStoredFont();
    std::vector<uint8_t> bytes = StoredBytes(stored, false);
    // Removes the four-byte rendering mode at the end and two bytes before it, so nearly all of
    // the record is still readable.
    bytes.resize(bytes.size() - 6);
    ObjectPtr<Font> font = MakeObject<Font>();
    // The stored offset of 32 lies near the start, in the part that is intact. Keeping the 5 shows
    // that nothing is taken over before the whole record has been read.
    font->GetWritableFields().m_AsciiStartOffset = 5;
    const std::string reports = CaptureReports(
        [&] { TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { font->Transfer_BinaryRead(t); }); });
    EXPECT_EQ(CountOccurrences(reports, "runs past its data"), 1u) << reports;
    EXPECT_EQ(font->GetFields().m_AsciiStartOffset, 5);
    EXPECT_TRUE(font->GetFields().m_FontNames.empty());
}

TEST(FontRecord, OlderLayoutsInTheCheckedRead)
{
    StoredFont first;
    first.version = 1;
    first.lineSpacing = 10.0f;
    ObjectPtr<Font> font = MakeObject<Font>();
    TransferTest::SafeRead(StoredTree(first), StoredBytes(first, false), 0,
                           [&](SafeReadTransfer& t) { font->Transfer_SafeRead(t); });
    // The font adds the missing one on reading, so a stored 10 becomes 11.
    EXPECT_EQ(font->GetFields().m_LineSpacing, 11.0f) << "version 1 stored the line spacing one short";
    // The same spacing in the current version must stay 10, which ties the correction to the old
    // version. The read goes into the same font and replaces the 11.
    StoredFont current;
    current.lineSpacing = 10.0f;
    TransferTest::SafeRead(StoredTree(current), StoredBytes(current, false), 0,
                           [&](SafeReadTransfer& t) { font->Transfer_SafeRead(t); });
    EXPECT_EQ(font->GetFields().m_LineSpacing, 10.0f);

    StoredFont grid;
    grid.version = 3;
    grid.asciiStartOffset = 32;
    grid.gridFont = true;
    grid.columns = 16;
    grid.rows = 8;
    // A pair belongs to the cell at its character minus the start offset: 37 - 32 gives cell 5,
    // named twice, and 232 - 32 gives 200, which lies outside the 16 * 8 = 128 cells and is
    // ignored.
    grid.perCharacterKerning = {{32 + 5, 0.25f}, {32 + 5, 0.5f}, {32 + 200, 9.0f}};
    ObjectPtr<Font> old = MakeObject<Font>();
    TransferTest::SafeRead(StoredTree(grid), StoredBytes(grid, false), 0,
                           [&](SafeReadTransfer& t) { old->Transfer_SafeRead(t); });
    const FontFields& f = old->GetFields();
    ASSERT_EQ(f.m_CharacterRects.size(), 128u);
    // The record stored a scale of 0.1; converting the grid replaces it.
    EXPECT_EQ(f.m_PixelScale, -16.0f);
    // Index 17 is 1 * 16 + 1. Rows count down from the top of the texture while v grows upwards,
    // so the lower edge of row 1 is at 1 - 1/8 - 1/8 = 0.75.
    const CharacterInfo& cell = f.m_CharacterRects[17]; // column 1, row 1
    EXPECT_EQ(cell.index, 17u);
    EXPECT_FLOAT_EQ(cell.uv.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.y, 1.0f - 1.0f / 8.0f - 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(cell.uv.width, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.height, 1.0f / 8.0f);
    EXPECT_EQ(cell.vert, Rectf(0.0f, 0.0f, 1.0f, -1.0f));
    // A cell without a pair of its own has a width of 1.
    EXPECT_EQ(cell.width, 1.0f);
    EXPECT_EQ(f.m_CharacterRects[5].width, 0.5f) << "the last pair of a cell wins";
}

// The offset and the pairs' characters are the record's own numbers; a pair far from the offset
// once overflowed the difference that places it.
TEST(FontRecord, KerningPairsAnyDistanceFromTheStartOffsetFindTheirCellOrNone)
{
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    StoredFont grid;
    grid.version = 3;
    grid.asciiStartOffset = kLowest;
    grid.gridFont = true;
    grid.columns = 4;
    grid.rows = 2;
    // With the lowest 32-bit integer as the offset, kLowest + 3 is 3 away and falls into cell 3.
    // The other two are 4294967295 and 2972791089 away, more than a signed 32-bit difference can
    // hold, and belong to no cell.
    grid.perCharacterKerning = {{kHighest, 7.0f}, {kLowest + 3, 0.5f}, {825307441, 9.0f}};
    ObjectPtr<Font> font = MakeObject<Font>();
    TransferTest::SafeRead(StoredTree(grid), StoredBytes(grid, false), 0,
                           [&](SafeReadTransfer& t) { font->Transfer_SafeRead(t); });
    const FontFields& f = font->GetFields();
    ASSERT_EQ(f.m_CharacterRects.size(), 8u);
    for (size_t i = 0; i < f.m_CharacterRects.size(); ++i)
    {
        // Cell 3 takes its pair's 0.5 and the other cells keep 1. A far pair placed by a wrapped
        // difference would put 7 or 9 in one of them if it landed inside the grid.
        EXPECT_EQ(f.m_CharacterRects[i].width, i == 3 ? 0.5f : 1.0f) << "cell " << i;
    }
}

TEST(FontRecord, GridFontsOutsideTheSixteenBitGridAreRefused)
{
    struct Case
    {
        int32_t columns;
        int32_t rows;
    };

    // An empty side, a negative side, a side of 40000, which is above the signed 16-bit maximum of
    // 32767, and 300 * 300 = 90000 cells, more than 16 bits can number although each side is
    // small.
    const Case cases[] = {{0, 8}, {16, -1}, {40000, 1}, {300, 300}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        StoredFont grid;
        grid.version = 3;
        grid.gridFont = true;
        grid.columns = c.columns;
        grid.rows = c.rows;
        ObjectPtr<Font> font = MakeObject<Font>();
        // A marker that differs from the record's 0.1, to show that the refusal leaves the scale
        // alone.
        font->GetWritableFields().m_PixelScale = 0.5f;
        const std::string reports = CaptureReports(
            [&]
            {
                TransferTest::SafeRead(StoredTree(grid), StoredBytes(grid, false), 0,
                                       [&](SafeReadTransfer& t) { font->Transfer_SafeRead(t); });
            });
        EXPECT_EQ(CountOccurrences(reports, "cells is refused"), 1u) << reports;
        // The report has to name the font's instance ID, so that the refused font can be found.
        EXPECT_NE(reports.find(std::to_string(font->GetInstanceID())), std::string::npos) << reports;
        EXPECT_TRUE(font->GetFields().m_CharacterRects.empty());
        EXPECT_EQ(font->GetFields().m_PixelScale, 0.5f);
        // The record stores 18, while 0.1 is what a new font starts with, so the ordinary fields
        // are refused along with the grid.
        EXPECT_EQ(font->GetFields().m_LineSpacing, 0.1f);
    }
}
} // namespace
