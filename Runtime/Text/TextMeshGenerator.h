#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Text/FontTypes.h"

#include <cstddef>
#include <cstdint>

class Mesh;

namespace TextRendering
{
class Font;
} // namespace TextRendering

namespace TextRenderingPrivate
{
class Font;

// A laid-out text turned into a mesh, cached for its exact text, font and settings. Callers keep
// the pointer for the current frame only.
class TextMeshGenerator
{
public:
    struct Settings
    {
        InstanceID font = 0;
        // 0 to 8, row by row from upper left.
        int32_t anchor = 0;
        int32_t alignment = 0;
        bool richText = false;
        bool pixelCorrect = false;
        ColorRGBA32 color;
        // Both 0 unless the font is dynamic.
        int32_t fontSize = 0;
        int32_t fontStyle = 0;
        float wrapWidth = 0.0f;
        float tabSize = 0.0f;
        float lineSpacing = 1.0f;
    };

    TextMeshGenerator(const char16_t* text, int32_t length, const Settings& settings);
    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    // Lays the text out and builds the mesh, reusing the one it has.
    void Generate();

    // Every setting and the text equal; anchor 9 matches any anchor and alignment.
    bool Matches(const char16_t* text, int32_t length, const Settings& settings) const;

    Mesh* GetMesh() const { return m_Mesh; }

    const Settings& GetSettings() const { return m_Settings; }

    // The block in layout space: x is 0, -width / 2 or -width by alignment, y 0.
    const Rectf& GetRect() const { return m_Rect; }

    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }

    int32_t GetTextLength() const { return int32_t(m_Text.size()); }

    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }

    void SetLastUsedFrame(int32_t frame) { m_LastUsedFrame = frame; }

    // Where the block's origin lies inside `rect` by the anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // The cursor before the character; past the end, after the last one.
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    int32_t GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;

private:
    float Round(float value) const;

    Settings m_Settings;
    FontVector<char16_t> m_Text;
    Mesh* m_Mesh = nullptr;
    Rectf m_Rect;
    dynamic_array<Vector2f> m_CursorPositions;
    int32_t m_LastUsedFrame = 0;
};

// The cached generator for the settings, made on a miss. A null font is the built-in default font;
// alignment 3 takes the anchor's column; anchor 9 matches any cached anchor (0 for a new one).
// Null only when the built-in default font is missing (reported once per run).
TextMeshGenerator* GetTextMeshGenerator(const char16_t* text, int32_t length, TextRendering::Font* font, int32_t anchor,
                                        int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                        int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                        int32_t fontStyle);

// The built-in "Arial.ttf", loaded on first need and kept; none when the resources lack it.
Font* GetDefaultFont();
// Makes `font` the default font (0: look it up again on next need); for programs and tests that
// bring a font of their own.
void SetDefaultFont(InstanceID font);

// Destroys the generators not asked for during the last 5 frames; once per player-loop frame.
void AgeTextMeshGenerators();
// Destroys every cached generator.
void FlushTextMeshGenerators();
size_t GetTextMeshGeneratorCount();
} // namespace TextRenderingPrivate
