/*
 * Keeps a font's glyph records findable by index, size and style, and answers width, placement and
 * presence queries from them. Records are kept in m_CharacterRects and copied into one of two
 * lookups: a direct table for low indices at the font's own size and style 0, or a sorted vector
 * for the rest. Queries build a key with MakeKey and read those copies, so edits to
 * m_CharacterRects show only after RebuildCharacterTables. AfterLoad converts old metrics,
 * rebuilds the lookups and, for a dynamic font, loads the faces and resets the texture.
 */
#include "Runtime/Text/Font.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <new>

namespace TextRenderingPrivate
{
namespace
{
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Orders by index, then size, then style, with the index read as signed. It must mirror EntryLess:
// the lookups treat a key and an entry as equal when neither is less.
bool KeyLess(int32_t index, int32_t size, int32_t style, const CharacterInfo& entry)
{
    const int32_t entryIndex = int32_t(entry.index);
    if (index != entryIndex)
    {
        return index < entryIndex;
    }
    if (size != entry.size)
    {
        return size < entry.size;
    }
    return style < entry.style;
}

bool EntryLess(const CharacterInfo& entry, int32_t index, int32_t size, int32_t style)
{
    const int32_t entryIndex = int32_t(entry.index);
    if (entryIndex != index)
    {
        return entryIndex < index;
    }
    if (entry.size != size)
    {
        return entry.size < size;
    }
    return entry.style < style;
}
} // namespace

Font::Font(MemLabelIdentifier label)
    : TextRendering::Font(label)
    , m_DirectTable(size_t(kDirectTableSize))
{
    ResetPacker();
    void* memory = MemAllocLabelled(sizeof(FontFaceMap), kMemFont, 16, "", __LINE__);
    m_FaceMap = new (memory) FontFaceMap();
}

Font::~Font()
{
    // Built by placement new in labelled memory, so it is destroyed by hand and freed under the
    // same label.
    m_FaceMap->~FontFaceMap();
    MemFreeLabelled(m_FaceMap, kMemFont);
}

// Puts back these four fields only; the glyph records, the font size and both lookups keep their
// contents.
void Font::Reset()
{
    TextRendering::Font::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

int32_t Font::CharacterToIndex(uint32_t character) const
{
    int32_t code = int32_t(character);
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        // With case conversion on, only the low byte counts, read as signed: 0xE9 becomes -23. In
        // mode 2 with a start offset of 32, 'A' (65) becomes 97 and gives index 65.
        code = int32_t(int8_t(uint8_t(character & 0xFFu)));
        if (m_ConvertCase == 2 && code >= 'A' && code <= 'Z')
        {
            code += 'a' - 'A';
        }
        else if (m_ConvertCase == 1 && code >= 'a' && code <= 'z')
        {
            code -= 'a' - 'A';
        }
    }
    // Subtracting as unsigned lets the result wrap instead of overflowing a signed integer.
    return int32_t(uint32_t(code) - uint32_t(m_AsciiStartOffset));
}

Font::LookupKey Font::MakeKey(uint32_t character, int32_t size, uint32_t style) const
{
    // The font's own size is folded to 0, as AddCharacterInfo does when storing, so asking for 16
    // or 0 in a 16-pixel font finds the same record. This comes before the static-font check,
    // which therefore accepts the font's own size without an error.
    if (size == m_FontSize)
    {
        size = 0;
    }
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
    return LookupKey{CharacterToIndex(character), size, int32_t(style)};
}

// InsertCharacterLookup applies the same test when storing; if the two differed, records would be
// put in one table and looked for in the other.
bool Font::IsDirectKey(const LookupKey& key)
{
    return key.index >= 0 && key.index < kDirectTableSize && key.size == 0 && key.style == 0;
}

const CharacterInfo* Font::FindSorted(const LookupKey& key) const
{
    // Glyphs are often asked for and added in rising order: past the last entry needs no search.
    if (m_SortedTable.empty() || EntryLess(m_SortedTable.back(), key.index, key.size, key.style))
    {
        return nullptr;
    }
    const auto it = std::lower_bound(m_SortedTable.begin(), m_SortedTable.end(), key,
                                     [](const CharacterInfo& entry, const LookupKey& k)
                                     { return EntryLess(entry, k.index, k.size, k.style); });
    // lower_bound gives the first entry not less than the key; if the key is less than that entry,
    // the glyph is absent.
    if (it == m_SortedTable.end() || KeyLess(key.index, key.size, key.style, *it))
    {
        return nullptr;
    }
    return &*it;
}

void Font::GetCharacterRenderInfo(uint32_t character, int32_t size, uint32_t style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    const LookupKey key = MakeKey(character, size, style);
    // An unfilled direct slot is a default record, so it yields the same empty rectangles as the
    // null branch below.
    const CharacterInfo* entry = IsDirectKey(key) ? &m_DirectTable[size_t(key.index)] : FindSorted(key);
    if (entry == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = entry->vert;
    uv = entry->uv;
    flipped = entry->flipped;
}

const CharacterInfo* Font::FindCharacterInTexture(uint32_t character, int32_t size, uint32_t style) const
{
    const LookupKey key = MakeKey(character, size, style);
    if (IsDirectKey(key))
    {
        const CharacterInfo& direct = m_DirectTable[size_t(key.index)];
        // Zero width marks an unfilled direct slot, so a glyph stored there with no advance also
        // counts as absent. Sorted entries exist only when added and need no such test.
        return direct.width != 0.0f ? &direct : nullptr;
    }
    return FindSorted(key);
}

bool Font::HasCharacterInTexture(uint32_t character, int32_t size, uint32_t style)
{
    CharacterInfo* entry = const_cast<CharacterInfo*>(FindCharacterInTexture(character, size, style));
    if (entry == nullptr)
    {
        return false;
    }
    // The stamp goes to the lookup's copy; the record in m_CharacterRects keeps its old frame.
    entry->lastUsedFrame = CurrentFrame();
    return true;
}

bool Font::HasCharacter(uint32_t character, int32_t size, uint32_t style)
{
    if (IsDynamic())
    {
        // Glyphs are rendered on demand, so every code above the control range is answered yes
        // without looking at the texture or the faces.
        return character > 31;
    }
    return HasCharacterInTexture(character, size, style);
}

float Font::GetCharacterWidth(uint32_t character, int32_t size, uint32_t style) const
{
    const LookupKey key = MakeKey(character, size, style);
    const CharacterInfo* entry = IsDirectKey(key) ? &m_DirectTable[size_t(key.index)] : FindSorted(key);
    return entry != nullptr ? entry->width * m_Kerning : 0.0f;
}

float Font::GetSizeForLineHeight(float height) const
{
    // With font size 16 and line spacing 20, a height of 40 gives 32.
    return float(m_FontSize) * height / m_LineSpacing;
}

// Returns the index of the first character that takes the sum past the width, the length when all
// fit, or -1 on reaching a character with no advance. With advances of 5 each and a width of 12,
// the sums 5, 10 and 15 give 2; a sum equal to the width still fits.
int32_t Font::GetCharacterIndexAtWidth(const char16_t* text, int32_t length, int32_t size, uint32_t style, float width)
{
    CacheFontForText(text, length, 0, 0, nullptr, 0);
    float sum = 0.0f;
    for (int32_t i = 0; i < length; ++i)
    {
        const float advance = GetCharacterWidth(text[i], size, style);
        if (advance == 0.0f)
        {
            return -1;
        }
        sum += advance;
        if (sum > width)
        {
            return i;
        }
    }
    return length;
}

void Font::ResetDirectTable()
{
    m_DirectTable.assign(size_t(kDirectTableSize), CharacterInfo());
}

void Font::RebuildCharacterTables()
{
    m_SortedTable.clear();
    ResetDirectTable();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& record = m_CharacterRects[i];
        if (record.index == 0xFFFFFFFFu)
        {
            // The position is written back into the stored record, so later rebuilds keep the same
            // index even if the list order changes.
            record.index = uint32_t(i);
        }
        InsertCharacterLookup(record);
    }
}

void Font::InsertCharacterLookup(const CharacterInfo& record)
{
    const int32_t index = int32_t(record.index);
    if (index >= 0 && index < kDirectTableSize && record.size == 0 && record.style == 0)
    {
        // A later record for the same slot replaces the earlier one, unlike in the sorted table,
        // where the first stays.
        m_DirectTable[size_t(index)] = record;
        return;
    }
    if (m_SortedTable.empty() || EntryLess(m_SortedTable.back(), index, record.size, record.style))
    {
        m_SortedTable.push_back(record);
        return;
    }
    const auto it = std::lower_bound(m_SortedTable.begin(), m_SortedTable.end(), record,
                                     [](const CharacterInfo& entry, const CharacterInfo& r)
                                     { return EntryLess(entry, int32_t(r.index), r.size, r.style); });
    if (it != m_SortedTable.end() && !KeyLess(index, record.size, record.style, *it))
    {
        return; // the entry already there stays
    }
    // Inserting or appending can move the entries, so pointers from FindSorted do not outlive an
    // added glyph.
    m_SortedTable.insert(it, record);
}

void Font::AddCharacterInfo(uint32_t character, const Rectf& uv, const Rectf& vert, float advance, int32_t size,
                            uint32_t style, bool flipped)
{
    CharacterInfo record;
    // No case conversion here: a dynamic font's m_ConvertCase is -2, for which CharacterToIndex
    // converts nothing either, so both reach the same index.
    record.index = character - uint32_t(m_AsciiStartOffset);
    record.uv = uv;
    record.vert = vert;
    record.width = advance;
    record.size = size == m_FontSize ? 0 : size;
    record.style = int32_t(style);
    record.lastUsedFrame = CurrentFrame();
    record.flipped = flipped;
    // The record goes into both the list and a lookup; without the list entry the next
    // RebuildCharacterTables would lose the glyph.
    m_CharacterRects.push_back(record);
    InsertCharacterLookup(record);
}

Texture* Font::GetTexture() const
{
    if (auto* texture = dynamic_cast<Texture*>(DereferenceInstanceID(m_Texture.GetInstanceID())))
    {
        return texture;
    }
    if (auto* material = dynamic_cast<Material*>(DereferenceInstanceID(m_DefaultMaterial.GetInstanceID())))
    {
        static const CachedPropertyName kMainTex("_MainTex");
        return material->GetTexture(kMainTex.Get());
    }
    return nullptr;
}

Texture2D* Font::GetDynamicTexture() const
{
    return dynamic_cast<Texture2D*>(DereferenceInstanceID(m_Texture.GetInstanceID()));
}

void Font::ConvertOldGridFont()
{
    Texture* texture = GetTexture();
    const int32_t width = texture != nullptr ? texture->GetDataWidth() : 0;
    // A negative scale marks the old grid format and holds the cell size in texture pixels. For
    // -16 and a texture 256 wide the scale becomes 0.0625, so each glyph is 16 by -16 and a stored
    // width of 0.5 becomes 8. The result is positive, so a second AfterLoad does not convert
    // again.
    m_PixelScale = width != 0 ? -m_PixelScale / float(width) : 1.0f;
    for (CharacterInfo& record : m_CharacterRects)
    {
        record.vert = Rectf(0.0f, 0.0f, 1.0f / m_PixelScale, -1.0f / m_PixelScale);
        record.width = record.width / m_PixelScale;
    }
    m_LineSpacing = m_LineSpacing / m_PixelScale;
}

void Font::AfterLoad(int32_t mode)
{
    TextRendering::Font::AfterLoad(mode);
    if (m_PixelScale < 0.0f)
    {
        // Must precede the rebuild, because the lookups hold copies of the records being
        // converted.
        ConvertOldGridFont();
    }
    RebuildCharacterTables();
    const bool fromFile = (mode & 1) != 0;
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            // The error does not stop the load: one family name is put in so that the list is not
            // empty for LoadFontFaces.
            m_FontNames.emplace_back("Arial");
        }
        LoadFontFaces();
        ResetCachedTexture();
        if (fromFile)
        {
            // A dynamic font read from a file notifies scripts, while one changed in place
            // refreshes the cached text instead. A static font read from a file does neither.
            InvokeTextureRebuiltCallback();
        }
        else
        {
            RefreshTextUsers();
        }
    }
    else if (!fromFile)
    {
        RefreshTextUsers();
    }
}

void Font::RefreshTextUsers()
{
    FlushTextMeshGenerators();
    TextMesh::RebuildAll();
}

// Returns quietly when the manager, the wrapper or the method is absent, so a font can load
// without scripting.
void Font::InvokeTextureRebuiltCallback()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(this);
    if (wrapper == nullptr)
    {
        return;
    }
    ScriptingMethodPtr method = manager->GetCommonClasses().fontInvokeTextureRebuilt;
    if (method == nullptr)
    {
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    invocation.Invoke();
}
} // namespace TextRenderingPrivate
