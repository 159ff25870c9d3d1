#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <cstdint>

// VorlaEngine.TextGenerator: lays a string out in a rectangle about a pivot with the native text
// generator and keeps the UI vertices, per-character cursors and lines. It remembers the last string
// and settings and skips the native work while both stay the same; its lists are refilled from
// native memory only when read after a new layout.
namespace VorlaEngine
{
// Numbered row by row from the upper left.
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};

enum class VerticalWrapMode : int32_t
{
    Truncate = 0,
    Overflow = 1,
};

// The native record's layout: 60 bytes.
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // The default vertex every graphic copies: at the origin with zero UVs, facing the viewer
    // (normal (0, 0, -1)), white, tangent (1, 0, 0, -1).
    static UIVertex simpleVert;
};

static_assert(sizeof(UIVertex) == 60);

struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth = 0.0f;
};

static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

static_assert(sizeof(UILineInfo) == 8);

struct TextGenerationSettings
{
    Font* font = nullptr;
    Color color;
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    bool richText = false;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds = false;

    // Colours compare as 8-bit colours; vectors component by component, approximately.
    static bool CompareColors(const Color& left, const Color& right);
    static bool CompareVector2(const Vector2& left, const Vector2& right);
    // generateOutOfBounds takes no part: it changes no result of a layout that fits.
    bool Equals(const TextGenerationSettings& other) const;
};

class TextGenerator : public Managed::ScriptObject
{
public:
    // Registered as System.IntPtr; native code reads it at byte 16.
    void* m_Ptr;
    Managed::String* m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated;
    bool m_LastValid;
    Managed::List<UIVertex>* m_Verts;
    Managed::List<UICharInfo>* m_Characters;
    Managed::List<UILineInfo>* m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;

    // Room for 50 characters.
    static void Construct(TextGenerator* self);
    static void Construct(TextGenerator* self, int32_t initialCapacity);

    // The last result when the string and the settings equal the last ones; else a new layout.
    bool Populate(Managed::String* str, const TextGenerationSettings& settings);
    void Invalidate();
    // The laid-out size without wrapping (and, for the height, without truncation).
    float GetPreferredWidth(Managed::String* str, const TextGenerationSettings& settings);
    float GetPreferredHeight(Managed::String* str, const TextGenerationSettings& settings);

    // The properties verts, characters, lines, rectExtents, vertexCount, characterCount,
    // characterCountVisible, lineCount and fontSizeUsedForBestFit; the lists are filled on first read.
    Managed::List<UIVertex>* get_verts();
    Managed::List<UICharInfo>* get_characters();
    Managed::List<UILineInfo>* get_lines();
    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    // Characters with a quad of their own: the vertices but the end-of-text quad, by fours.
    int32_t get_characterCountVisible();
    int32_t get_lineCount();
    int32_t get_fontSizeUsedForBestFit();

    void GetVertices(Managed::List<UIVertex>* vertices);
    void GetCharacters(Managed::List<UICharInfo>* characters);
    void GetLines(Managed::List<UILineInfo>* lines);
    Managed::ArrayOf<UIVertex>* GetVerticesArray();
    Managed::ArrayOf<UICharInfo>* GetCharactersArray();
    Managed::ArrayOf<UILineInfo>* GetLinesArray();

    void Dispose();
    static void Finalize(Managed::Object* self);

    // A font that cannot honour a size, a style or best fit gets them dropped, with a warning each.
    TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings);

    // Internal calls.
    void Init();
    void Dispose_cpp();
    static bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator* self, Managed::String* str, Font* font, Color* color,
                                                    int32_t fontSize, float lineSpacing, FontStyle style, bool richText,
                                                    bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                                    int32_t resizeTextMaxSize, VerticalWrapMode verticalOverflow,
                                                    HorizontalWrapMode horizontalOverflow, bool updateBounds,
                                                    TextAnchor anchor, Vector2* extents, Vector2* pivot,
                                                    bool generateOutOfBounds);
    void GetVerticesInternal(Managed::List<UIVertex>* vertices);
    void GetCharactersInternal(Managed::List<UICharInfo>* characters);
    void GetLinesInternal(Managed::List<UILineInfo>* lines);

    // Registered as private: a new layout whatever the last one was.
    bool PopulateAlways(Managed::String* str, const TextGenerationSettings& settings);
};
} // namespace VorlaEngine
