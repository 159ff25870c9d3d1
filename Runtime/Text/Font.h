#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Text/CharacterInfo.h"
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
struct FormatChange;
} // namespace TextRenderingPrivate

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

struct KerningEntry
{
    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "pair"; }

    KerningPair first;
    float second = 0.0f;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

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

// The glyph packer's state of a dynamic font's texture.
struct FontPackerState
{
    struct Placed
    {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };

    FontVector<Placed> placed;
    FontVector<Placed> corners;
    int32_t textureWidth = 256;
    int32_t textureHeight = 256;
    int32_t blockSize = 1;
    int32_t blockIndex = 0;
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

    // Makes the glyphs of the text available at the size and style; static fonts hold all they have.
    bool CacheFontForText(const char16_t* text, int32_t length, int32_t size, uint32_t style,
                          const FormatChange* changes, size_t changeCount);
    void LoadFontFaces();
    void ResetCachedTexture();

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
    void ResetDirectTable();
    void ConvertOldGridFont();

    FontVector<CharacterInfo> m_SortedTable;
    FontVector<CharacterInfo> m_DirectTable;
    FontPackerState m_Packer;
    FontFaceMap* m_FaceMap = nullptr;
};
} // namespace TextRenderingPrivate
