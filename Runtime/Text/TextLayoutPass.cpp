/*
 * Turns a text into positioned, colored quads, with cursor positions, character widths and line
 * data alongside. Prepare must run first: it parses the markup, requests the glyphs and sizes the
 * buffers. Run then walks the characters and GetBlockRect reads the totals it leaves. Every
 * character handled, markup included, takes exactly one quad, so character i owns vertices 4i to
 * 4i+3, and the line moves and index lists depend on that. Glyphs are first placed on an unaligned
 * line; when the line closes, its quads are shifted for alignment and height.
 */
#include "Runtime/Text/TextLayoutPass.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GlyphBitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TextRenderingPrivate
{
namespace
{
// Scales a size, rounds halves up and saturates to the int32 range, since converting an
// out-of-range double to int is undefined. For example, 13 at scale 1.5 is 19.5 and gives 20. The
// negated comparison also catches NaN, which becomes 0.
int32_t ScaledSize(double size, float scale)
{
    const double scaled = std::floor(size * double(scale) + 0.5);
    if (!(scaled > -2147483648.0))
    {
        return std::isnan(scaled) ? 0 : std::numeric_limits<int32_t>::min();
    }
    return scaled >= 2147483647.0 ? std::numeric_limits<int32_t>::max() : int32_t(scaled);
}
} // namespace

// The text pointer, the font and the vertex array are used throughout the pass, so the caller must
// keep them alive until it is done. A negative length counts as empty, and a font size of 0 takes
// the font's own size before scaling.
TextLayoutPass::TextLayoutPass(const char16_t* text, int32_t length, Font& font, uint32_t color, int32_t fontSize,
                               Limits limits, bool richText, int32_t fontStyle, float lineSpacing, float scale,
                               int32_t alignment, int32_t tabSize, Flags flags, dynamic_array<UIVertex>& vertices)
    : m_Text(text)
    , m_TextLength(length < 0 ? 0 : length)
    , m_Font(font)
    , m_Color(color)
    , m_BaseSize(ScaledSize(fontSize == 0 ? font.GetFontSize() : fontSize, scale))
    , m_Scale(scale)
    , m_Style(fontStyle)
    , m_LineSpacingSetting(lineSpacing)
    , m_Alignment(alignment)
    , m_TabSize(tabSize)
    , m_Limits(limits)
    , m_RichText(richText)
    , m_Flags(flags)
    , m_Vertices(vertices)
{
    // The bottom entry holds the text's own color, size and style, which apply wherever no tag
    // overrides them.
    InitFormatStack(m_Stack, color, m_BaseSize, fontStyle);
}

float TextLayoutPass::Round(float value) const
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Without the pixelCorrect flag
    // values pass through unchanged.
    return m_Flags.pixelCorrect ? std::floor(value + 0.5f) : value;
}

// Scales the font's line spacing in proportion to the size. A font of size 16 with spacing 20
// gives 40 at size 32, times the line spacing setting. A zero on either side leaves the spacing
// unscaled, which also avoids dividing by zero.
float TextLayoutPass::LineHeightOfSize(int32_t size) const
{
    const int32_t fontSize = m_Font.GetFontSize();
    const float spacing = m_Font.GetLineSpacing();
    const float height = size == 0 || fontSize == 0 ? spacing : spacing * float(size) / float(fontSize);
    return Round(height * m_LineSpacingSetting);
}

// Tells how far a finished line must move down so that its tallest characters have room. A static
// font uses the height beyond the default line. A dynamic font turns the height back into a size
// and takes the extra ascent: size 32 in a font of size 16 with ascent 12 gives 12 * (2 - 1) = 12.
float TextLayoutPass::LineOffset(float height) const
{
    if (!m_Font.IsDynamic())
    {
        return height - m_DefaultLineHeight;
    }
    const int32_t fontSize = m_Font.GetFontSize();
    if (fontSize == 0 || m_Font.GetLineSpacing() == 0.0f)
    {
        return 0.0f; // no size factor to take
    }
    // Dividing by the setting undoes the factor that LineHeightOfSize multiplied in.
    const float size = m_LineSpacingSetting != 0.0f ? m_Font.GetSizeForLineHeight(height / m_LineSpacingSetting) : 0.0f;
    return Round(m_Font.GetAscent() * (size / float(fontSize) - 1.0f));
}

int32_t TextLayoutPass::TopSize() const
{
    // A size of 0 on the stack stands for the base size.
    const int32_t size = m_Stack.back().size == 0 ? m_BaseSize : m_Stack.back().size;
    // Dynamic glyphs are cached at sizes FreeType can take; look them up the same way.
    return m_Font.IsDynamic() && size != 0 && size != m_Font.GetFontSize() ? ClampFontSize(size) : size;
}

void TextLayoutPass::SetFirstIndexListStorage(uint16_t* storage, size_t capacity)
{
    // The list adopts the caller's buffer with its full capacity as content, so it is cleared at
    // once to start empty while keeping the storage. The buffer must outlive the list's use.
    m_IndexLists[0].assign_external(storage, storage + capacity);
    m_IndexLists[0].clear_dont_free();
}

bool TextLayoutPass::Prepare()
{
    if (m_RichText)
    {
        ParseFormatChanges(m_Text, m_TextLength, m_Scale, m_Changes);
    }
    m_MaterialCount = 1;
    // The default line height comes from the smallest size in use, so a line of only small text
    // isn't given the height of the base size. Larger characters raise their own line later
    // through m_CharacterHeights. With base 20 and a tag of size 10, the default is the height for
    // 10.
    int32_t smallest = m_BaseSize;
    for (FormatChange& change : m_Changes)
    {
        if ((change.flags & kFormatSize) != 0)
        {
            smallest = std::min(smallest, change.size != 0 ? change.size : m_BaseSize);
        }
        if ((change.flags & (kFormatMaterial | kFormatImage)) != 0)
        {
            // The material picks one of a fixed set of index lists, so an index out of range falls
            // back to 0 with a warning. The count is the highest index used plus one.
            if (change.material < 0 || change.material >= kMaxMaterials)
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxMaterials).c_str());
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    // The requests may rebuild the font texture and call scripts; an enclosing scope's setting comes back.
    const bool wasDisallowed = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(true);
    const char16_t space = u' ';
    // The space is requested on its own because the tab width is measured from it, even when the
    // text contains none.
    m_Font.CacheFontForText(&space, 1, m_BaseSize, uint32_t(m_Style), nullptr, 0);
    const FormatChangeList changes = m_Changes;
    m_Font.CacheFontForText(m_Text, m_TextLength, m_BaseSize, uint32_t(m_Style), changes.data(), changes.size());
    SetDisallowImmediateDestroy(wasDisallowed);

    float spaceWidth = m_Font.GetCharacterWidth(u' ', m_BaseSize, uint32_t(m_Style));
    if (spaceWidth == 0.0f)
    {
        spaceWidth = 4.0f;
    }
    // Tab stops are whole multiples of the truncated space width: 5.7 with a tab size of 4 gives
    // 20. A font without a space width counts as 4.
    m_TabWidth = std::trunc(spaceWidth) * float(m_TabSize);
    m_DefaultLineHeight = LineHeightOfSize(smallest);
    m_LineHeight = m_DefaultLineHeight;
    m_Pen = Vector3f(0.0f, 0.0f, 0.0f);
    m_CharacterHeights.clear_dont_free();

    m_Length = m_TextLength;
    // Indices are 16 bits wide, and the closing newline needs a quad as well. 16382 characters use
    // 65532 vertices and pass, while 16383 would use 65536 and are cut.
    if (int64_t(m_Length) * 4 + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_Length = kMaxLength;
    }
    // The extra slot in each buffer belongs to the newline that Run adds at the end.
    m_CursorPositions.resize_initialized(size_t(m_Length) + 1, Vector2f(0.0f, 0.0f));
    m_CharacterWidths.resize_initialized(size_t(m_Length) + 1, 0.0f);
    m_CharacterHeights.reserve(size_t(m_Length) + 1);
    m_Vertices.resize_initialized(size_t(m_Length) * 4 + 4, UIVertex());
    m_VertexCount = 0;
    // If not even one default line fits the height limit, the caller learns it before any layout.
    m_Fits = m_DefaultLineHeight <= m_Limits.heightLimit;
    return m_Fits;
}

UIVertex* TextLayoutPass::NextQuad()
{
    // Only advances a counter: Prepare has already sized the array for every character plus the
    // closing newline.
    UIVertex* quad = m_Vertices.data() + m_VertexCount;
    m_VertexCount += 4;
    return quad;
}

// Characters without a glyph of their own get a quad collapsed at the pen. It keeps the numbering
// of four vertices per character and has no area.
void TextLayoutPass::WritePenQuad()
{
    UIVertex* quad = NextQuad();
    const ColorRGBA32 color = ColorRGBA32::FromWord(m_Stack.back().color);
    for (int v = 0; v < 4; ++v)
    {
        quad[v].position = m_Pen;
        quad[v].color = color;
        quad[v].uv0 = Vector2f(0.0f, 0.0f);
    }
}

void TextLayoutPass::AddQuadIndices(int32_t material, int32_t character)
{
    dynamic_array<uint16_t>& list = m_IndexLists[material >= 0 && material < kMaxMaterials ? material : 0];
    // Two triangles per quad: character 2 has base 8 and gives 9, 10, 8 and 10, 11, 8. The 16-bit
    // cast holds because Prepare limits the length.
    const uint16_t b = uint16_t(4 * character);
    const uint16_t indices[6] = {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b};
    for (uint16_t index : indices)
    {
        list.push_back(index);
    }
}

void TextLayoutPass::MoveQuads(int32_t first, int32_t end, float dx, float dy, bool cursors)
{
    for (int32_t k = std::max(first, 0); k < end; ++k)
    {
        // Quads not written yet are left alone, so a range may reach past the last one.
        if (size_t(k) * 4 + 4 <= m_VertexCount)
        {
            for (int v = 0; v < 4; ++v)
            {
                m_Vertices[size_t(k) * 4 + size_t(v)].position.x += dx;
                m_Vertices[size_t(k) * 4 + size_t(v)].position.y += dy;
            }
        }
        if (cursors && k <= m_Length)
        {
            m_CursorPositions[size_t(k)].x += dx;
            m_CursorPositions[size_t(k)].y += dy;
        }
    }
}

// Lines are laid out from x = 0, then moved left by half their width for alignment 1 or all of it
// for 2. Zero thus becomes the line's center or right edge; other values leave the line in place.
void TextLayoutPass::AlignRun(int32_t first, int32_t end, float width)
{
    if (m_Alignment == 1)
    {
        MoveQuads(first, end, -Round(width / 2.0f), 0.0f, true);
    }
    else if (m_Alignment == 2)
    {
        MoveQuads(first, end, -width, 0.0f, true);
    }
}

float TextLayoutPass::MaxHeight(int32_t first, int32_t end, float fallback) const
{
    if (first >= end)
    {
        return fallback;
    }
    float height = 0.0f;
    for (int32_t k = first; k < end && size_t(k) < m_CharacterHeights.size(); ++k)
    {
        height = std::max(height, m_CharacterHeights[size_t(k)]);
    }
    return height;
}

// Consumes all tags that start at or before i and moves i past them, so adjacent tags are handled
// in one call. Each tag character gets a collapsed quad and a height entry, then character i gets
// its own height, which keeps m_CharacterHeights at one entry per character. False means a tag ran
// past the end; i is then m_Length.
bool TextLayoutPass::ApplyFormatChanges(int32_t& i)
{
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].start <= i)
    {
        const FormatChange& change = m_Changes[m_NextChange++];
        const int32_t end = i + std::max(change.length, 0);
        const int32_t consumedEnd = std::min(end, m_Length);
        for (int32_t k = i; k < consumedEnd; ++k)
        {
            m_CursorPositions[size_t(k)] = Vector2f(m_Pen.x, m_Pen.y);
            m_CharacterWidths[size_t(k)] = 0.0f;
            WritePenQuad();
            m_CharacterHeights.push_back(m_LineHeight);
        }
        i = consumedEnd;
        if (end > m_Length)
        {
            m_CharacterHeights.push_back(m_LineHeight);
            return false;
        }
        ApplyFormatChange(m_Stack, change);
        // An opening image tag draws in the quad of the tag's last character, i - 1, so the image
        // needs no quad beyond those already counted.
        if ((change.flags & kFormatImage) != 0 && (change.flags & kFormatClosing) == 0 && i > 0)
        {
            const int32_t fontSize = m_Font.GetFontSize();
            const float ascent = m_Font.GetAscent();
            const int32_t topSize = m_Stack.back().size != 0 ? m_Stack.back().size : fontSize;
            const float h = fontSize != 0 ? ascent * float(topSize) / float(fontSize) : ascent;
            // The width follows the aspect of the texture rect: height 16 with a rect of 0.5 by
            // 0.25 gives 32.
            const float w = change.height != 0.0f ? h * (change.width / change.height) : 0.0f;
            UIVertex* quad = m_Vertices.data() + size_t(i - 1) * 4;
            const float top = m_Pen.y + ascent - h;
            const float bottom = m_Pen.y + ascent;
            quad[0].position = Vector3f(m_Pen.x, top, m_Pen.z);
            quad[1].position = Vector3f(m_Pen.x + w, top, m_Pen.z);
            quad[2].position = Vector3f(m_Pen.x + w, bottom, m_Pen.z);
            quad[3].position = Vector3f(m_Pen.x, bottom, m_Pen.z);
            quad[0].uv0 = Vector2f(change.x, change.y + change.height);
            quad[1].uv0 = Vector2f(change.x + change.width, change.y + change.height);
            quad[2].uv0 = Vector2f(change.x + change.width, change.y);
            quad[3].uv0 = Vector2f(change.x, change.y);
            const ColorRGBA32 color = ColorRGBA32::FromWord(m_Stack.back().color);
            for (int v = 0; v < 4; ++v)
            {
                quad[v].color = color;
            }
            m_Pen.x += Round(w);
            m_LineWidth = m_Pen.x;
            m_LineHeight = std::max(m_LineHeight, h);
            AddQuadIndices(m_Stack.back().material, i - 1);
        }
    }
    m_CharacterHeights.push_back(LineHeightOfSize(TopSize()));
    return true;
}

void TextLayoutPass::LayOutSpace(int32_t i)
{
    WritePenQuad();
    const float advance = m_Font.GetCharacterWidth(u' ', TopSize(), uint32_t(m_Stack.back().style));
    m_CharacterWidths[size_t(i)] = advance;
    // A pending width of zero marks the first space of a run, and the pen there is where the
    // visible text ends. A wrap later aligns the line by this x, so trailing spaces don't count.
    if (m_TrailingSpaceWidth == 0.0f)
    {
        m_SpaceRunStartX = m_Pen.x;
    }
    m_TrailingSpaceWidth += advance;
    ++m_TrailingSpaceCount;
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    m_Pen.x += advance;
    m_WordStartX = m_Pen.x;
}

bool TextLayoutPass::LayOutTab(int32_t i)
{
    if (m_TrailingSpaceWidth == 0.0f)
    {
        m_SpaceRunStartX = m_Pen.x;
    }
    m_TrailingSpaceWidth = 0.0f;
    m_TrailingSpaceCount = 0;
    // Takes the next stop strictly beyond the pen: with a width of 20, a pen at 45 or at 40 goes
    // to 60. A stop past the wrap width turns the tab into a line break.
    const float stop = m_TabWidth > 0.0f ? m_TabWidth * (std::floor(m_Pen.x / m_TabWidth) + 1.0f) : m_Pen.x;
    if (m_Limits.wrapWidth > 0.0f && stop > m_Limits.wrapWidth)
    {
        WritePenQuad();
        m_CharacterWidths[size_t(i)] = 0.0f;
        return LayOutNewline(i, true);
    }
    m_Pen.x = stop;
    m_LineWidth = stop;
    WritePenQuad();
    m_CharacterWidths[size_t(i)] = 0.0f;
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Pen.x;
    return true;
}

// Closes the line: aligns it, moves it down for its height, records it and starts the next one.
// False means that the following line would pass the height limit. For a tab the caller has
// already written the quad.
bool TextLayoutPass::LayOutNewline(int32_t i, bool tab)
{
    if (!tab)
    {
        WritePenQuad();
        m_CharacterWidths[size_t(i)] = 0.0f;
    }
    AlignRun(m_LineStart, i + 1, m_LineWidth);
    const float offset = LineOffset(m_LineHeight);
    if (offset != 0.0f)
    {
        MoveQuads(m_LineStart, i + 1, 0.0f, offset, false);
        if (tab)
        {
            for (int32_t k = m_LineStart; k <= i; ++k)
            {
                m_CursorPositions[size_t(k)].y += offset;
            }
        }
    }
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_Pen.y += m_LineHeight;
    bool result = true;
    // The next line isn't measured yet, so the break character's own height stands in for it.
    const float height = size_t(i) < m_CharacterHeights.size() ? m_CharacterHeights[size_t(i)] : m_LineHeight;
    if (m_Pen.y + height > m_Limits.heightLimit)
    {
        result = false;
        if (tab)
        {
            m_Fits = false;
        }
        if (!m_Flags.generateOutOfBounds)
        {
            return false;
        }
    }
    m_LineHeight = m_DefaultLineHeight;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_TrailingSpaceWidth = 0.0f;
    m_TrailingSpaceCount = 0;
    m_WordStart = i + 1;
    m_LineStart = i + 1;
    return result;
}

// Binary search, so the pairs must be sorted by KerningPair's order; a missing pair gives 0. The
// value is scaled by the base size, not by a tag's size: -1 in a font of size 16 becomes -2 at
// base size 32.
float TextLayoutPass::KerningAmount(char16_t previous, char16_t next) const
{
    const FontVector<KerningEntry>& pairs = m_Font.GetKerningValues();
    const KerningPair key{uint16_t(previous), uint16_t(next)};
    size_t lo = 0;
    size_t hi = pairs.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        if (pairs[mid].first < key)
        {
            lo = mid + 1;
        }
        else if (key < pairs[mid].first)
        {
            hi = mid;
        }
        else
        {
            const int32_t fontSize = m_Font.GetFontSize();
            const float factor = m_BaseSize == 0 || fontSize == 0 ? 1.0f : float(m_BaseSize) / float(fontSize);
            return Round(pairs[mid].second * factor);
        }
    }
    return 0.0f;
}

// Places the glyph at the pen first and checks the width afterwards. If the glyph sticks out, the
// current word, this glyph included, moves to a new line by shifting quads already written.
bool TextLayoutPass::LayOutVisible(int32_t i, char16_t c)
{
    const int32_t size = TopSize();
    const uint32_t style = uint32_t(m_Stack.back().style);
    Rectf vert;
    Rectf uv;
    bool flipped = false;
    m_Font.GetCharacterRenderInfo(c, size, style, vert, uv, flipped);
    const float advance = Round(m_Font.GetCharacterWidth(c, size, style));
    m_CharacterWidths[size_t(i)] = advance;
    const float x = Round(vert.x);
    const float y = Round(vert.y);
    const float w = Round(vert.width);
    const float h = Round(vert.height);
    if (m_HasPrevious && !m_Font.GetKerningValues().empty())
    {
        m_Pen.x += KerningAmount(m_Previous, c);
    }
    UIVertex* quad = NextQuad();
    quad[0].position = Vector3f(m_Pen.x + x, m_Pen.y - y, m_Pen.z);
    quad[1].position = Vector3f(m_Pen.x + x + w, m_Pen.y - y, m_Pen.z);
    quad[2].position = Vector3f(m_Pen.x + x + w, m_Pen.y - y - h, m_Pen.z);
    quad[3].position = Vector3f(m_Pen.x + x, m_Pen.y - y - h, m_Pen.z);
    if (!flipped)
    {
        quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
        quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
        quad[3].uv0 = Vector2f(uv.x, uv.y);
    }
    else
    {
        // A flipped glyph lies in the texture with its axes swapped, so moving right along the
        // quad moves along v instead of u.
        quad[0].uv0 = Vector2f(uv.x + uv.width, uv.y);
        quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[2].uv0 = Vector2f(uv.x, uv.y + uv.height);
        quad[3].uv0 = Vector2f(uv.x, uv.y);
    }
    const ColorRGBA32 color = ColorRGBA32::FromWord(m_Stack.back().color);
    for (int v = 0; v < 4; ++v)
    {
        quad[v].color = color;
    }
    const int32_t material = m_Stack.back().material;
    AddQuadIndices(material, i);
    m_LineHeight = std::max(m_LineHeight, m_CharacterHeights[size_t(i)]);

    if (m_Limits.wrapWidth > 0.0f && m_Pen.x + advance > m_Limits.wrapWidth)
    {
        // The word fills the line from its start and can't move down whole, so the break goes
        // directly before this glyph.
        if (m_WordStart == m_LineStart)
        {
            m_WordStart = i;
            m_WordWidth = 0.0f;
            m_WordStartX = m_Pen.x;
            m_SpaceRunStartX = m_Pen.x;
        }
        // The range is empty when the line's very first glyph is already too wide; the height of
        // the line's first character is then used.
        float kept = MaxHeight(m_LineStart, m_WordStart, m_CharacterHeights[size_t(m_LineStart)]);
        m_LineHeight = std::max(m_DefaultLineHeight, MaxHeight(m_WordStart, i + 1, 0.0f));
        bool truncating = false;
        if (m_Pen.y + kept + m_LineHeight > m_Limits.heightLimit)
        {
            m_Fits = false;
            truncating = !m_Flags.generateOutOfBounds;
            if (truncating)
            {
                // When truncating, the started word stays on this line, so its characters count
                // towards the height as well.
                kept = std::max(kept, MaxHeight(m_WordStart, i, 0.0f));
            }
        }
        const float offset = LineOffset(kept);
        if (offset != 0.0f)
        {
            MoveQuads(m_LineStart, truncating ? i + 1 : m_WordStart, 0.0f, offset, true);
        }
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(kept);
        if (truncating)
        {
            // Takes back this glyph's quad and its six indices, which were the last ones added.
            // The list must be chosen exactly as in AddQuadIndices.
            m_VertexCount -= 4;
            dynamic_array<uint16_t>& list = m_IndexLists[material >= 0 && material < kMaxMaterials ? material : 0];
            list.resize_uninitialized(list.size() - 6);
            AlignRun(m_LineStart, m_LineStart + (i - m_LineStart - m_TrailingSpaceCount),
                     m_Pen.x - m_TrailingSpaceWidth);
            m_MaxLineWidth = std::max(m_MaxLineWidth, m_Pen.x);
            m_Pen.y += kept;
            return false;
        }
        AlignRun(m_LineStart, m_WordStart, m_SpaceRunStartX);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
        m_Pen.y += kept;
        // Example: with a wrap width of 100, a word starting at 80, the pen at 96 and an advance
        // of 8 reach 104. The word moves left by 80 and down by the closed line's height, the pen
        // goes to 16 and then advances to 24.
        MoveQuads(m_WordStart, i + 1, -m_WordStartX, kept, true);
        m_Pen.x -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
    }
    m_WordWidth += advance;
    m_Pen.x += advance;
    // Pending spaces join the line width only once a visible glyph follows: 30 plus 8 of spaces
    // plus an advance of 10 gives 48.
    m_LineWidth += advance + m_TrailingSpaceWidth;
    m_TrailingSpaceWidth = 0.0f;
    m_TrailingSpaceCount = 0;
    m_Previous = c;
    m_HasPrevious = true;
    return true;
}

// Runs one step past the text, where an added newline closes the last line. Returns whether
// everything fitted.
bool TextLayoutPass::Run()
{
    for (int32_t i = 0; i <= m_Length; ++i)
    {
        // May move i forward over tags, even to m_Length, so the character is read only
        // afterwards.
        ApplyFormatChanges(i);
        const char16_t c = i == m_Length ? u'\n' : m_Text[i];
        m_CursorPositions[size_t(i)] = Vector2f(m_Pen.x, m_Pen.y);
        bool ok = true;
        switch (c)
        {
            case u'\t':
                ok = LayOutTab(i);
                break;
            case u' ':
                LayOutSpace(i);
                break;
            case u'\n':
                if (!LayOutNewline(i, false))
                {
                    // A failure at the closing newline doesn't count, since no text would follow
                    // on the next line.
                    m_Fits = m_Fits && i == m_Length;
                    if (!m_Flags.generateOutOfBounds)
                    {
                        m_Vertices.resize_uninitialized(m_VertexCount);
                        return m_Fits;
                    }
                }
                break;
            default:
                ok = LayOutVisible(i, c);
                break;
        }
        if (!ok)
        {
            // The array was sized for the whole text, so an early stop cuts it to the quads really
            // written.
            m_Vertices.resize_uninitialized(m_VertexCount);
            return false;
        }
    }
    m_Vertices.resize_uninitialized(m_VertexCount);
    return m_Fits;
}

// Valid after Run. The height is the pen's final y, the sum of the closed lines. A widest line of
// 50 gives x = 0, -25 or -50 for alignments 0, 1 and 2; other alignments give a rect without
// width.
Rectf TextLayoutPass::GetBlockRect() const
{
    const float width = Round(m_MaxLineWidth);
    const float half = Round(m_MaxLineWidth / 2.0f);
    switch (m_Alignment)
    {
        case 0:
            return Rectf(0.0f, 0.0f, width, m_Pen.y);
        case 1:
            return Rectf(-half, 0.0f, width, m_Pen.y);
        case 2:
            return Rectf(-width, 0.0f, std::fabs(width), m_Pen.y);
        default:
            return Rectf(0.0f, 0.0f, 0.0f, m_Pen.y);
    }
}
} // namespace TextRenderingPrivate
