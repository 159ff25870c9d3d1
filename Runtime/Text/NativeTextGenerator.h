#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Text/UIVertex.h"

#include <cstdint>
#include <functional>

namespace TextRenderingPrivate
{
class Font;

// The cursor before one character of a laid-out text and that character's advance; 12 bytes, as
// the script side's record.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};

static_assert(sizeof(UICharInfo) == 12);

// Where a line of a laid-out text starts and how tall it is in pixels; 8 bytes, as the script side's record.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

static_assert(sizeof(UILineInfo) == 8);

// What a script-side text generator asks of one layout. Wrap modes: 0 wrap or truncate, 1 overflow.
struct TextGenerationRequest
{
    Font* font = nullptr;
    uint32_t color = 0xFFFFFFFFu;
    // 0 is the font's own size.
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    float lineSpacing = 1.0f;
    int32_t minSize = 0;
    int32_t maxSize = 0;
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool updateBounds = false;
    // 0 to 8, row by row from the upper left.
    int32_t anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool generateOutOfBounds = false;
};

// The search of the best-fit size: from the start size, halving the untried range upwards from the
// smallest size, until it closes on the largest size that fitted (the start size when none did).
class BestFitSearch
{
public:
    BestFitSearch(int32_t start, int32_t minSize, int32_t maxSize);

    int32_t Candidate() const { return m_Candidate; }

    // Once done, the candidate is the size to lay the text out at, which is laid out one more time.
    bool Done() const { return m_Done; }

    // Takes whether the candidate fitted and moves to the next one.
    void Record(bool fits);

private:
    int32_t m_Min;
    int64_t m_Lo;
    int64_t m_Hi;
    int32_t m_Best;
    int32_t m_Candidate;
    bool m_Done = false;
};

// The engine side of one script-side text generator: the last layout's vertices, characters and
// lines placed in a rectangle about a pivot (y up), and its extents.
class NativeTextGenerator
{
public:
    NativeTextGenerator();
    NativeTextGenerator(const NativeTextGenerator&) = delete;
    NativeTextGenerator& operator=(const NativeTextGenerator&) = delete;

    // `utf8` holds `byteCount` bytes. A null font leaves everything as it was and answers false.
    // `onPass` (may be empty) hears each tried size and whether it fitted.
    bool Populate(const char* utf8, int32_t byteCount, const TextGenerationRequest& request,
                  const std::function<void(int32_t size, bool fits)>& onPass = {});

    bool IsValid() const { return m_Valid; }

    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }

    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }

    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }

    float GetRectWidth() const { return m_RectWidth; }

    float GetRectHeight() const { return m_RectHeight; }

    int32_t GetVertexCount() const { return m_VertexCount; }

    int32_t GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }

    // What each output vertex holds where the layout writes nothing.
    static UIVertex TemplateVertex();

private:
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_RectWidth = 0.0f;
    float m_RectHeight = 0.0f;
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsedForBestFit = 0;
};
} // namespace TextRenderingPrivate
