/*
 * Lays out a text for a rectangle and turns the result into vertices, character positions and
 * lines in y-up coordinates around the pivot. Populate runs a layout pass for a candidate size
 * and, with best fit on, feeds the outcome to BestFitSearch until the range has closed. The last
 * pass stays alive after the loop, because sizes, cursors and lines are all read from it. Only
 * then are anchor and pivot applied, as one offset shared by vertices and cursors.
 */
#include "Runtime/Text/NativeTextGenerator.h"

#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayoutPass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace TextRenderingPrivate
{
namespace
{
constexpr int32_t kTabSize = 4;

float RoundPixel(float value)
{
    return std::floor(value + 0.5f);
}

// Column 0 left, 1 centre, 2 right; row 0 upper, 1 middle, 2 lower. Unknown anchors are upper left.
int32_t AnchorColumn(int32_t anchor)
{
    return anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
}

int32_t AnchorRow(int32_t anchor)
{
    return anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
}
} // namespace

// The first candidate is the start size, not the middle of the range. A maximum below the minimum
// is raised to it, so the range is never empty at the start.
BestFitSearch::BestFitSearch(int32_t start, int32_t minSize, int32_t maxSize)
    : m_Min(minSize)
    , m_Lo(minSize)
    , m_Hi(std::max(minSize, maxSize))
    , m_Best(start)
    , m_Candidate(start)
{
}

// Narrows the range by bisection. With range 10 to 40 and start 20: 20 fits, 30 fails, 25 fits, 27
// fails, 26 fits, and both ends meet at 26. The middle is rounded up, so the next candidate lies
// above the lower end and the range shrinks with each answer.
void BestFitSearch::Record(bool fits)
{
    if (fits)
    {
        m_Best = m_Candidate;
        m_Lo = m_Candidate;
    }
    else
    {
        m_Hi = int64_t(m_Candidate) - 1;
    }
    // Happens when the candidate was the lower end itself and did not fit. Both ends are set to
    // the minimum, which ends the search.
    if (m_Hi < m_Lo)
    {
        m_Lo = m_Min;
        m_Hi = m_Min;
    }
    m_Done = m_Hi == m_Lo;
    // 64-bit so that a range spanning most of int's cannot overflow; the result lies in [lo, hi].
    m_Candidate = m_Done ? m_Best : int32_t(m_Lo + (m_Hi - m_Lo + 1) / 2);
}

NativeTextGenerator::NativeTextGenerator()
    : m_Vertices(kMemDynamicArray)
    , m_Characters(kMemDynamicArray)
    , m_Lines(kMemDynamicArray)
{
}

UIVertex NativeTextGenerator::TemplateVertex()
{
    UIVertex vertex;
    vertex.position = Vector3f(0.0f, 0.0f, 0.0f);
    vertex.normal = Vector3f(0.0f, 0.0f, -1.0f);
    vertex.color = ColorRGBA32(255, 255, 255, 255);
    vertex.uv0 = Vector2f(0.0f, 0.0f);
    vertex.uv1 = Vector2f(0.0f, 0.0f);
    vertex.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return vertex;
}

bool NativeTextGenerator::Populate(const char* utf8, int32_t byteCount, const TextGenerationRequest& request,
                                   const std::function<void(int32_t, bool)>& onPass)
{
    // Cleared first, so a call that returns early does not leave the generator marked valid.
    m_Valid = false;
    if (request.font == nullptr)
    {
        return false;
    }
    Font& font = *request.font;
    byteCount = utf8 != nullptr ? std::max(byteCount, 0) : 0;

    std::vector<char16_t> text(size_t(byteCount) + 1);
    int32_t units = 0;
    UTF8ToUTF16(utf8 != nullptr ? utf8 : "", byteCount, text.data(), units);

    const int32_t alignment = AnchorColumn(request.anchor);
    TextLayoutPass::Limits limits;
    // Overflow mode 1 lifts the limit on its axis; other modes use the rectangle's extent.
    limits.wrapWidth = request.horizontalOverflow == 1 ? std::numeric_limits<float>::max() : request.extents.x;
    limits.heightLimit = request.verticalOverflow == 1 ? std::numeric_limits<float>::max() : request.extents.y;
    TextLayoutPass::Flags flags;
    flags.pixelCorrect = true;
    flags.generateOutOfBounds = request.generateOutOfBounds;

    const int32_t fontSize = request.fontSize == 0 ? font.GetFontSize() : request.fontSize;
    // std::clamp requires its lower bound not to exceed the upper one, so the larger of the two
    // sizes is used.
    const int32_t hi = std::max(request.minSize, request.maxSize);
    const int32_t start = request.bestFit ? std::clamp(fontSize, request.minSize, hi) : fontSize;

    // The pass lays out at most kMaxLength units, so a longer text needs no more room than that.
    const size_t vertexCapacity = size_t(std::min(byteCount, TextLayoutPass::kMaxLength)) * 4 + 4;
    BestFitSearch search(start, request.minSize, request.maxSize);
    std::optional<TextLayoutPass> pass;
    bool prepared = false;
    for (;;)
    {
        const int32_t candidate = search.Candidate();
        m_Vertices.resize_initialized(vertexCapacity, TemplateVertex());
        // The pass's base size is the start size times this scale, which is the candidate.
        const float scale = start != 0 ? float(candidate) / float(start) : 1.0f;
        pass.reset();
        pass.emplace(text.data(), units, font, request.color, start, limits, request.richText, request.fontStyle,
                     request.lineSpacing, scale, alignment, kTabSize, flags, m_Vertices);
        prepared = pass->Prepare();
        const bool fits = prepared && pass->Run();
        if (onPass)
        {
            onPass(candidate, fits);
        }
        // Done is tested before the result is recorded. After the search closes, the loop thus
        // runs once more with the chosen size, and the pass and the vertices belong to that size.
        if (!request.bestFit || search.Done())
        {
            break;
        }
        search.Record(fits);
    }

    m_FontSizeUsedForBestFit = search.Candidate();
    int32_t anchor = request.anchor;
    // A text taller than its limit starts at the top, whatever row was asked for, and keeps its
    // column: anchor 7 (lower centre) becomes 1 (upper centre).
    if (pass->GetCurrentLineHeight() > limits.heightLimit && anchor >= 3 && anchor <= 8)
    {
        anchor = AnchorColumn(anchor);
    }
    const Rectf block = pass->GetBlockRect();
    // On an axis that overflows, the measured block can replace the requested extent; the anchor
    // and pivot below then work with that size.
    const float width = request.updateBounds && request.horizontalOverflow == 1 ? block.width : request.extents.x;
    const float height = request.updateBounds && request.verticalOverflow == 1 ? block.height : request.extents.y;
    m_RectWidth = width;
    m_RectHeight = height;

    float sx = 0.0f;
    switch (AnchorColumn(anchor))
    {
        case 1:
            sx = RoundPixel(width / 2.0f);
            break;
        case 2:
            sx = RoundPixel(width);
            break;
        default:
            break;
    }
    float sy = 0.0f;
    switch (AnchorRow(anchor))
    {
        case 1:
            sy = RoundPixel((height - block.height) / 2.0f);
            break;
        case 2:
            sy = RoundPixel(height - block.height);
            break;
        default:
            break;
    }
    // The layout's y runs down while the pivot is measured from the bottom, hence 1 - pivot.y. For
    // 200 x 100, pivot (0.5, 0.5) and an upper left anchor, the offsets are -100 and -50, and a
    // vertex at (0, 0) ends at (-100, 50).
    const float offX = sx - request.pivot.x * width;
    const float offY = sy - (1.0f - request.pivot.y) * height;

    const size_t vertexCount = pass->GetVertexCount();
    // The minimum makes sure the array only shrinks, so no uninitialised vertex can appear.
    m_Vertices.resize_uninitialized(std::min(vertexCount, m_Vertices.size()));
    for (UIVertex& vertex : m_Vertices)
    {
        vertex.position.x += offX;
        vertex.position.y = -(vertex.position.y + offY);
    }
    m_VertexCount = int32_t(m_Vertices.size());

    // A pass whose preparation failed placed nothing: its characters sit at the origin, without width.
    const dynamic_array<Vector2f>& cursors = pass->GetCursorPositions();
    const dynamic_array<float>& widths = pass->GetCharacterWidths();
    // One entry more than the text has characters, for the cursor position behind the last one.
    const size_t characterCount = size_t(pass->GetLength()) + 1;
    m_Characters.resize_uninitialized(characterCount);
    for (size_t i = 0; i < characterCount; ++i)
    {
        UICharInfo& info = m_Characters[i];
        if (prepared && i < cursors.size() && i < widths.size())
        {
            info.cursorPos = Vector2f(cursors[i].x + offX, -(cursors[i].y + offY));
            info.charWidth = widths[i];
        }
        else
        {
            info.cursorPos = Vector2f(0.0f, 0.0f);
            info.charWidth = 0.0f;
        }
    }

    const dynamic_array<int32_t>& starts = pass->GetLineStarts();
    const dynamic_array<float>& heights = pass->GetLineHeights();
    const size_t lineCount = std::min(starts.size(), heights.size());
    m_Lines.resize_uninitialized(lineCount);
    for (size_t i = 0; i < lineCount; ++i)
    {
        m_Lines[i].startCharIdx = starts[i];
        const float h = heights[i];
        // Truncated toward zero; out-of-range heights saturate instead of converting with undefined behaviour.
        m_Lines[i].height = !(h > -2147483648.0f) ? (std::isnan(h) ? 0 : std::numeric_limits<int32_t>::min())
                            : h >= 2147483647.0f  ? std::numeric_limits<int32_t>::max()
                                                  : int32_t(h);
    }
    m_Valid = true;
    return true;
}
} // namespace TextRenderingPrivate
