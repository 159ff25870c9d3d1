#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Text/FontFormatStack.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/UIVertex.h"

#include <cstdint>

namespace TextRenderingPrivate
{
class Font;

// One text laid out with one font: a quad per character position, an index list per material,
// the pen before every character, every advance and every line, in layout space (x right, y down).
// Construct, Prepare, Run, read the results, discard.
class TextLayoutPass
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    // At most this many code units are laid out, so that every vertex index fits 16 bits.
    static constexpr int32_t kMaxLength = 16382;

    struct Limits
    {
        float wrapWidth = 0.0f;
        float heightLimit = 0.0f;
    };

    struct Flags
    {
        bool pixelCorrect = false;
        bool generateOutOfBounds = false;
    };

    // `fontSize` 0 is the font's own size; the base size is floor(size x scale + 0.5).
    TextLayoutPass(const char16_t* text, int32_t length, Font& font, uint32_t color, int32_t fontSize, Limits limits,
                   bool richText, int32_t fontStyle, float lineSpacing, float scale, int32_t alignment, int32_t tabSize,
                   Flags flags, dynamic_array<UIVertex>& vertices);
    TextLayoutPass(const TextLayoutPass&) = delete;
    TextLayoutPass& operator=(const TextLayoutPass&) = delete;

    // Whether one line of the default height fits under the height limit.
    bool Prepare();
    // The fits flag.
    bool Run();

    // The rectangle the lines cover; width 0 for alignments other than 0, 1 and 2.
    Rectf GetBlockRect() const;

    // The first index list writes into caller storage of `capacity` indices while it suffices.
    void SetFirstIndexListStorage(uint16_t* storage, size_t capacity);

    int32_t GetLength() const { return m_Length; }

    size_t GetVertexCount() const { return m_VertexCount; }

    const dynamic_array<uint16_t>& GetIndexList(int32_t material) const { return m_IndexLists[material]; }

    int32_t GetMaterialCount() const { return m_MaterialCount; }

    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }

    const dynamic_array<float>& GetCharacterWidths() const { return m_CharacterWidths; }

    const dynamic_array<int32_t>& GetLineStarts() const { return m_LineStarts; }

    const dynamic_array<float>& GetLineHeights() const { return m_LineHeights; }

    float GetMaxLineWidth() const { return m_MaxLineWidth; }

    const Vector3f& GetPen() const { return m_Pen; }

    bool Fits() const { return m_Fits; }

    float GetDefaultLineHeight() const { return m_DefaultLineHeight; }

    // The height of the line the pen is on: after Run, the line that would follow the last one.
    float GetCurrentLineHeight() const { return m_LineHeight; }

private:
    float Round(float value) const;
    float LineHeightOfSize(int32_t size) const;
    float LineOffset(float height) const;
    int32_t TopSize() const;
    // Sizes reaching the font: the top entry's, 0 meaning the base size.
    UIVertex* NextQuad();
    void WritePenQuad();
    void AddQuadIndices(int32_t material, int32_t character);
    void MoveQuads(int32_t first, int32_t end, float dx, float dy, bool cursors);
    void AlignRun(int32_t first, int32_t end, float width);
    float MaxHeight(int32_t first, int32_t end, float fallback) const;
    bool ApplyFormatChanges(int32_t& i);
    void LayOutSpace(int32_t i);
    bool LayOutTab(int32_t i);
    bool LayOutNewline(int32_t i, bool tab);
    bool LayOutVisible(int32_t i, char16_t c);
    float KerningAmount(char16_t previous, char16_t next) const;

    const char16_t* m_Text;
    int32_t m_TextLength;
    Font& m_Font;
    uint32_t m_Color;
    int32_t m_BaseSize;
    float m_Scale;
    int32_t m_Style;
    float m_LineSpacingSetting;
    int32_t m_Alignment;
    int32_t m_TabSize;
    Limits m_Limits;
    bool m_RichText;
    Flags m_Flags;
    dynamic_array<UIVertex>& m_Vertices;

    FormatChangeList m_Changes;
    size_t m_NextChange = 0;
    FontFormatStack m_Stack;
    dynamic_array<uint16_t> m_IndexLists[kMaxMaterials];
    int32_t m_MaterialCount = 1;
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<float> m_CharacterWidths;
    dynamic_array<int32_t> m_LineStarts;
    dynamic_array<float> m_LineHeights;
    dynamic_array<float> m_CharacterHeights;
    size_t m_VertexCount = 0;

    int32_t m_Length = 0;
    float m_TabWidth = 0.0f;
    float m_DefaultLineHeight = 0.0f;
    float m_LineHeight = 0.0f;
    float m_MaxLineWidth = 0.0f;
    Vector3f m_Pen;
    bool m_Fits = true;
    bool m_HasPrevious = false;
    char16_t m_Previous = 0;
    int32_t m_LineStart = 0;
    int32_t m_WordStart = 0;
    float m_WordStartX = 0.0f;
    float m_SpaceRunStartX = 0.0f;
    float m_TrailingSpaceWidth = 0.0f;
    int32_t m_TrailingSpaceCount = 0;
    float m_WordWidth = 0.0f;
    float m_LineWidth = 0.0f;
};
} // namespace TextRenderingPrivate
