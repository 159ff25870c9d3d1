// The font's stored record: one field list for the six transfer kinds, the older layouts of the
// checked read, and the refusal of records that cannot be taken whole.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VorlaPropertySheet.h"
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace TextRenderingPrivate
{
namespace
{
// One cell's advance of an old grid font.
using GridKerning = StoredPair<int32_t, float, 8>;

// Grid fonts keep their column and row in 16-bit values, and no more cells than that grid holds.
constexpr int32_t kMaxGridSide = 32767;
// Compared with a 64-bit product before any cell is made: 256 x 256 = 65536 is still accepted,
// while 32767 x 3 = 98301 passes the side limit and is refused here.
constexpr int64_t kMaxGridCells = 65536;

// Asks the reader in use whether the record was bad. The checked read keeps its own corrupt flag;
// the two plain readers only know whether their cached reader went past its data. Instantiated for
// reading transfers only, since the writing branch of Transfer does not call it.
template <class TransferT>
bool ReadWentWrong(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.IsCorrupt();
    }
    else
    {
        return transfer.GetCachedReader().IsOutOfBounds();
    }
}

// The kerning table is stored as a "map"; the stream kinds see its entry vector.
template <class TransferT>
void TransferKerningMap(TransferT& transfer, FontVector<KerningEntry>& entries, int32_t metaFlags)
{
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginField("m_KerningValues", "map", &entries, metaFlags);
        transfer.TransferFieldBody(entries);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A record without the table leaves entries as the caller filled them. The return also
        // skips EndField, which pairs only with a field that was really opened.
        if (transfer.BeginField("m_KerningValues", "map", nullptr, true) == SafeReadTransfer::kNotFound)
        {
            return;
        }
        transfer.TransferFieldBody(entries);
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(entries, "m_KerningValues", metaFlags);
    }
}

// Brings the entries into strictly ascending key order with one entry per key. The sort has to be
// stable because unique keeps the first of a run of equals: stored pairs (5, 1.0), (3, 0.2), (5,
// 2.0) become (3, 0.2), (5, 1.0), so the value stored first wins.
void SortKerning(FontVector<KerningEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KerningEntry& a, const KerningEntry& b) { return a.first < b.first; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const KerningEntry& a, const KerningEntry& b) { return a.first == b.first; }),
                  entries.end());
}
} // namespace

// The order of the calls is the stored layout, so moving or adding one changes what the plain
// readers take from the same bytes. On a refusal it only sets a flag in refusal; Transfer decides
// afterwards whether fields is kept.
template <class TransferT>
void Font::TransferFields(TransferT& transfer, FontFields& fields, ReadRefusal& refusal)
{
    constexpr bool kReading = kIsReadingTransfer<TransferT>;
    transfer.Transfer(fields.m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(fields.m_Kerning, "m_Kerning");
    transfer.Transfer(fields.m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(fields.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(fields.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(fields.m_ConvertCase, "m_ConvertCase");
    // m_ConvertCase must already be transferred at this point, because its value decides below
    // whether the glyph records are kept.
    transfer.Transfer(fields.m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's glyphs live only in its texture: none are written, stored ones are dropped.
    const bool dynamic = fields.m_ConvertCase == kDynamicFont;
    if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        // An empty list is written in place of the glyphs, so the layout stays the same and the
        // font in memory keeps its own records.
        FontVector<CharacterInfo> none;
        transfer.Transfer(dynamic ? none : fields.m_CharacterRects, "m_CharacterRects");
    }
    else if constexpr (kReading)
    {
        if (dynamic)
        {
            // The stored list still has to be read, or the following fields would start at the
            // wrong position; only its contents are thrown away.
            FontVector<CharacterInfo> discarded;
            transfer.Transfer(discarded, "m_CharacterRects");
        }
        else
        {
            transfer.Transfer(fields.m_CharacterRects, "m_CharacterRects");
        }
    }
    else
    {
        transfer.Transfer(fields.m_CharacterRects, "m_CharacterRects");
    }
    transfer.Transfer(fields.m_Texture, "m_Texture", 1);
    TransferKerningMap(transfer, fields.m_KerningValues, 1);
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Version 1 stored the line spacing one lower than it is used now: a stored 0.5 becomes
        // 1.5.
        if (transfer.FileVersionEquals(1))
        {
            fields.m_LineSpacing += 1.0f;
        }
    }
    transfer.Transfer(fields.m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Records up to version 3 may describe a font as a regular grid of cells instead of
        // listing its glyphs. The grid is turned into ordinary character records here, so the rest
        // of the font needs no second form.
        if (transfer.FileVersionAtMost(3))
        {
            bool gridFont = false;
            transfer.Transfer(gridFont, "m_GridFont");
            if (gridFont)
            {
                int32_t columns = 0;
                int32_t rows = 0;
                transfer.Transfer(columns, "m_FontCountX");
                transfer.Transfer(rows, "m_FontCountY");
                // Zero and negative sides are refused first, as both are divisors below. The
                // product is formed in 64 bits, so the cell limit is compared with the true count.
                if (columns <= 0 || rows <= 0 || columns > kMaxGridSide || rows > kMaxGridSide ||
                    int64_t(columns) * int64_t(rows) > kMaxGridCells)
                {
                    ErrorStringObject(FormatString("Font %d: a grid of %d x %d cells is refused; the font keeps "
                                                   "what it held",
                                                   GetInstanceID(), columns, rows)
                                          .c_str(),
                                      GetInstanceID());
                    refusal.grid = true;
                    // The remaining fields stay unread, which is acceptable only because Transfer
                    // drops the whole copy when refusal.grid is set.
                    return;
                }
                // Replaces the pixel scale read above, so this must come after that transfer.
                fields.m_PixelScale = -float(columns);
                FontVector<GridKerning> kerning;
                transfer.Transfer(kerning, "m_PerCharacterKerning");
                const int32_t cells = columns * rows;
                // The cells are appended behind any records already in the list, hence the sum.
                fields.m_CharacterRects.reserve(fields.m_CharacterRects.size() + size_t(cells));
                for (int32_t i = 0; i < cells; ++i)
                {
                    // Cells run left to right, then row by row. Both values fit 16 bits because
                    // each side is at most 32767.
                    const int16_t column = int16_t(i % columns);
                    const int16_t row = int16_t(i / columns);
                    CharacterInfo record;
                    record.index = uint32_t(i);
                    // Row 0 is the top of the texture while v grows upwards, so the rectangle
                    // starts one cell height below the row's upper edge. In a 16 x 16 grid, cell
                    // 17 is column 1, row 1: u = 0.0625, v = 1 - 0.0625 - 0.0625 = 0.875.
                    record.uv =
                        Rectf(float(column) / float(columns), 1.0f - float(row) / float(rows) - 1.0f / float(rows),
                              1.0f / float(columns), 1.0f / float(rows));
                    record.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
                    record.width = 1.0f;
                    // The pair's key is a character code, and the start offset turns it into a
                    // cell: with offset 32, key 65 sets the width of cell 33. There is no break,
                    // so the last of several matching pairs wins; a cell without a pair keeps
                    // width 1.
                    for (const GridKerning& pair : kerning)
                    {
                        // Both numbers come from the record: their difference can leave the int range.
                        if (int64_t(pair.first) - int64_t(fields.m_AsciiStartOffset) == i)
                        {
                            record.width = pair.second;
                        }
                    }
                    fields.m_CharacterRects.push_back(record);
                }
            }
        }
    }
    transfer.Transfer(fields.m_FontData, "m_FontData", 1);
    transfer.Align();
    // The size is an int in memory but a float in the record, so it passes through this local.
    // Reading cuts the fraction off: 12.9 gives 12.
    float storedSize = float(fields.m_FontSize);
    transfer.Transfer(storedSize, "m_FontSize", 1);
    if constexpr (kReading)
    {
        // The float is checked before it becomes an int: NaN and values past the int range refuse.
        if (!(storedSize > -2147483648.0f && storedSize < 2147483648.0f))
        {
            // Only flagged, not returned: the remaining fields are still read, and Transfer
            // refuses the record once this function is done.
            refusal.size = true;
        }
        else
        {
            fields.m_FontSize = int32_t(storedSize);
        }
    }
    transfer.Transfer(fields.m_Ascent, "m_Ascent", 1);
    transfer.Transfer(fields.m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(fields.m_FontNames, "m_FontNames", 1);
    transfer.Transfer(fields.m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(fields.m_FontRenderingMode, "m_FontRenderingMode");
}

// Reading works on a copy and commits it in one move at the end; the other kinds work on the
// font's fields directly. The body is a template kept in this file, so each transfer kind needs
// its explicit instantiation below.
template <class TransferT>
void Font::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(4);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Read into a copy: a record that cannot be taken whole leaves the font as it was.
        const EngineString name(GetName());
        FontFields read = GetFields();
        ReadRefusal refusal;
        // The base class transfers into this object itself, not into the copy. That is why the
        // name is saved first and set again on both ways out that refuse the record.
        TextRendering::Font::Transfer(transfer);
        TransferFields(transfer, read, refusal);
        // Tested before the general check, because a grid refusal has already logged its error and
        // must not be reported twice.
        if (refusal.grid)
        {
            SetName(name.c_str());
            return; // reported where the grid was read
        }
        if (ReadWentWrong(transfer) || refusal.size)
        {
            SetName(name.c_str());
            ErrorStringObject(FormatString("Font %d: its stored record %s; the font keeps what it held",
                                           GetInstanceID(),
                                           refusal.size ? "holds a font size that is no number or out of range"
                                                        : "runs past its data")
                                  .c_str(),
                              GetInstanceID());
            return;
        }
        // Done on the copy before the commit, so the font never holds an unsorted table from a
        // record.
        SortKerning(read.m_KerningValues);
        GetWritableFields() = std::move(read);
    }
    else
    {
        // The flags are set only in reading code, so there is nothing to look at after this call.
        ReadRefusal unused;
        TextRendering::Font::Transfer(transfer);
        TransferFields(transfer, GetWritableFields(), unused);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Font)

template void Font::Transfer(BinaryWriteTransfer&);
template void Font::Transfer(BinaryReadTransfer&);
template void Font::Transfer(SwappedReadTransfer&);
template void Font::Transfer(SafeReadTransfer&);
template void Font::Transfer(TypeTreeTransfer&);
template void Font::Transfer(RemapTransfer&);
} // namespace TextRenderingPrivate
