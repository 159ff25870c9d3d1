#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/FontPacker.h"
#include "Runtime/Text/FontTypes.h"

#include <cstddef>
#include <cstdint>

class Material;
class Texture;
class Texture2D;

namespace TextRendering
{
// The font asset as other modules see it; the text module's own class derives from it.
class Font : public NamedObject
{
public:
    explicit Font(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

protected:
    ~Font() override = default;
};
} // namespace TextRendering

namespace TextRenderingPrivate
{
class Font;
class FontFaceMap;
struct FontRef;
struct FormatChange;
} // namespace TextRenderingPrivate

struct FT_FaceRec_;

VORLA_PPTR_TYPE_STRING(TextRenderingPrivate::Font, "Font")

namespace TextRenderingPrivate
{
// One entry of the kerning table: the two character codes and the extra advance between them.
struct KerningPair
{
    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "pair"; }

    uint16_t first = 0;
    uint16_t second = 0;

    bool operator<(const KerningPair& o) const { return first != o.first ? first < o.first : second < o.second; }

    bool operator==(const KerningPair& o) const { return first == o.first && second == o.second; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

using KerningEntry = StoredPair<KerningPair, float, 8>;

// The stored part of a font, in declaration order. A read fills a copy and commits it whole.
struct FontFields
{
    // Height of one line in pixels at m_FontSize.
    float m_LineSpacing = 0.1f;
    // Stored as a float; a requested size of 0 means this size.
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    // Sorted by key, no key twice.
    FontVector<KerningEntry> m_KerningValues;
    // Factor on every advance.
    float m_Kerning = 1.0f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    // 0 none, 1 upper case, 2 lower case, -2 dynamic font.
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    FontVector<CharacterInfo> m_CharacterRects;
    FontVector<char> m_FontData;
    FontVector<FontString> m_FontNames;
    FontVector<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int32_t m_FontRenderingMode = 0;
};

// One rendered glyph: an 8-bit coverage bitmap (null for an empty one) with its placement.
struct RenderedGlyph
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t rows = 0;
    // Bytes from one row to the next; negative when the rows are stored bottom-up.
    int32_t pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

// The font asset (class 128): a static font's texture and glyph table, or a dynamic font's file
// bytes or family names from which glyphs are rendered into a texture on demand.
class Font final : public TextRendering::Font, private FontFields
{
public:
    static constexpr int32_t kClassID = 128;
    static constexpr int32_t kDirectTableSize = 256;

    explicit Font(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    // Bit 0 of the mode: just read from a file.
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The stored fields; who edits them calls RebuildCharacterTables (or AfterLoad) after.
    const FontFields& GetFields() const { return *this; }

    FontFields& GetWritableFields() { return *this; }

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    float GetLineSpacing() const { return m_LineSpacing; }

    int32_t GetFontSize() const { return m_FontSize; }

    float GetAscent() const { return m_Ascent; }

    float GetPixelScale() const { return m_PixelScale; }

    const FontVector<KerningEntry>& GetKerningValues() const { return m_KerningValues; }

    PPtr<Material> GetDefaultMaterial() const { return m_DefaultMaterial; }

    FontFaceMap& GetFaceMap() { return *m_FaceMap; }

    FontPackerState& GetPacker() { return m_Packer; }

    // The table index of a character code, after case conversion.
    int32_t CharacterToIndex(uint32_t character) const;

    void GetCharacterRenderInfo(uint32_t character, int32_t size, uint32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped) const;
    // Marks a found glyph as used in this frame.
    bool HasCharacterInTexture(uint32_t character, int32_t size, uint32_t style);
    bool HasCharacter(uint32_t character, int32_t size, uint32_t style);
    float GetCharacterWidth(uint32_t character, int32_t size, uint32_t style) const;
    float GetSizeForLineHeight(float height) const;
    int32_t GetCharacterIndexAtWidth(const char16_t* text, int32_t length, int32_t size, uint32_t style, float width);

    void RebuildCharacterTables();
    void InsertCharacterLookup(const CharacterInfo& record);
    void AddCharacterInfo(uint32_t character, const Rectf& uv, const Rectf& vert, float advance, int32_t size,
                          uint32_t style, bool flipped);

    const CharacterInfo& GetDirectEntry(int32_t index) const { return m_DirectTable[index]; }

    const FontVector<CharacterInfo>& GetSortedTable() const { return m_SortedTable; }

    // m_Texture when it exists, else the default material's "_MainTex", else none.
    Texture* GetTexture() const;
    // m_Texture as a Texture2D (class 28 or derived), else none.
    Texture2D* GetDynamicTexture() const;

    // Makes the glyphs of the text available at the size and style (0: the font's own), walking
    // the format changes; static fonts hold all they have. False when the glyphs do not fit.
    bool CacheFontForText(const char16_t* text, int32_t length, int32_t size, uint32_t style,
                          const FormatChange* changes, size_t changeCount);
    // Renders one glyph into the texture and records it; false when it does not fit.
    bool AddCharacterToTexture(uint32_t character, int32_t size, uint32_t style);
    // Renders into the call's glyph store, in one run, every glyph of the text that neither the
    // texture nor the store holds, walking the format changes as the placing passes do.
    void RenderMissingGlyphs(const char16_t* text, int32_t length, int32_t size, uint32_t style,
                             const FormatChange* changes, size_t changeCount);
    // Throws every glyph away, resizes and clears the texture and resets the packer.
    bool ResetCachedTexture();
    void GrowTexture(int32_t largestSize);
    // The requested characters (overrides -1) followed by every glyph used in this frame with its
    // own index, size and style.
    void CollectUsedCharacters(const char16_t* text, int32_t count, FontVector<char16_t>& characters,
                               FontVector<int32_t>& sizes, FontVector<int32_t>& styles) const;
    void ResetPacker();
    // Brings the packer's occupancy up to date with the placed rectangles of the current block.
    void IndexPlacedRectangles();
    bool PackerIsIndexed() const;
    bool RectangleFits(int64_t x, int64_t y, int64_t width, int64_t height) const;
    // Where a fitting cell at `from` ends when slid towards 0 along one axis, `length` being its
    // size on that axis; `across` and `extent` are its position and size on the other axis.
    int64_t SlideTarget(int64_t from, int64_t across, int64_t length, int64_t extent, bool horizontal) const;
    // Finds the place of a cell in the current block or a later one and records it; false when the
    // texture has no room for it.
    bool PlaceCell(int64_t cellWidth, int64_t cellHeight, PackerCorner& found);
    // Takes the cell's place from the packing before the last reset while this packing repeats it;
    // the placed cells and corners are brought up to date later, by CatchUpPlacedCells.
    bool ReplayPlacement(int64_t width, int64_t height, PackerCorner& found);
    void CatchUpPlacedCells();
    // Puts a cell at (x, y) from the open corner `used`.
    void CommitPlacement(FontPackerState::CornerSet::const_iterator used, int64_t x, int64_t y, int64_t width,
                         int64_t height);

    // Opens the faces of the embedded file and fills the metrics when m_Ascent is 0.
    void LoadFontFaces();
    bool ComputeMetricsFromFaces(const FontVector<FontString>& names, int32_t size);
    FT_FaceRec_* FindFace(const FontRef& key);
    FT_FaceRec_* FindFaceWithGlyph(const FontRef& key, uint32_t character);
    FT_FaceRec_* GetFaceForCharacter(uint32_t style, uint32_t character);
    // False for no glyph (outputs untouched); an empty glyph answers true with null pixels. The
    // pixels stay valid until the next glyph is rendered.
    bool RenderGlyph(uint32_t character, int32_t size, uint32_t style, RenderedGlyph& glyph);

    // The cached text meshes drawn with fonts are made again.
    static void RefreshTextUsers();
    void InvokeTextureRebuiltCallback();

protected:
    ~Font() override;

private:
    // Why a read refused its record; the grid refusal has reported already.
    struct ReadRefusal
    {
        bool grid = false;
        bool size = false;
    };

    template <class TransferT>
    void TransferFields(TransferT& transfer, FontFields& fields, ReadRefusal& refusal);

    static constexpr int32_t kDynamicFont = -2;

    struct LookupKey
    {
        int32_t index;
        int32_t size;
        int32_t style;
    };

    // Applies the size rule and the static-font override rule; the key of the character.
    LookupKey MakeKey(uint32_t character, int32_t size, uint32_t style) const;
    static bool IsDirectKey(const LookupKey& key);
    const CharacterInfo* FindSorted(const LookupKey& key) const;
    // The glyph's record when it is in the texture, without marking it used.
    const CharacterInfo* FindCharacterInTexture(uint32_t character, int32_t size, uint32_t style) const;
    void ResetDirectTable();
    void ConvertOldGridFont();

    FontVector<CharacterInfo> m_SortedTable;
    FontVector<CharacterInfo> m_DirectTable;
    FontPackerState m_Packer;
    FontFaceMap* m_FaceMap = nullptr;
    // While CacheFontForText runs: the glyphs it has rendered, so that a rebuild of the texture
    // places them again without rendering them again.
    struct GlyphStore* m_GlyphStore = nullptr;
    // While CacheFontForText runs: the texture its glyphs go to, looked up once.
    Texture2D* m_CachingTexture = nullptr;
};
} // namespace TextRenderingPrivate
