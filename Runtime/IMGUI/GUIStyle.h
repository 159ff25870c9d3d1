#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"

#include <cstdint>

class GUIState;
class Texture;

namespace TextRenderingPrivate
{
class Font;
class TextMeshGenerator;
} // namespace TextRenderingPrivate

// The stored records are the native style parts the script-side wrappers point at.
using GUIStyleState = GUIStyleStateValue;
using RectOffset = RectOffsetValue;

// What a control shows: text and tooltip (usually views of script strings) and an image.
struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    InstanceID image = 0; // a texture, 0 for none
};

enum GUIImagePosition : int32_t
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

enum GUITextClipping : int32_t
{
    kTextClippingOverflow = 0,
    kTextClippingClip = 1,
};

// The native style: the stored record with its drawing and measuring. Adds no fields, so a record
// made as a GUIStyle may be read and written as its stored record in place. Main thread only.
class GUIStyle : public GUIStyleValue
{
public:
    enum StateIndex : int32_t
    {
        kNormal = 0,
        kHover = 1,
        kActive = 2,
        kFocused = 3,
        kOnNormal = 4,
    };

    GUIStyle() = default;

    // The record a script-side wrapper holds; wrappers only hold records made as GUIStyle.
    static GUIStyle& FromValue(GUIStyleValue& value) { return static_cast<GUIStyle&>(value); }

    GUIStyleState& GetState(int32_t index) { return states[index]; }

    // 0 border, 1 margin, 2 padding, 3 overflow.
    RectOffset& GetOffset(int32_t index);

    // Snapped to pixels and culled against the clip's visible area before anything else happens.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // The flags come from the hot and keyboard control and the mouse position.
    void DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on);

    Vector2f CalcSize(const GUIContent& content);
    float CalcHeight(const GUIContent& content, float width);
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth);
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int32_t index);
    // 0 when no font is available.
    float GetLineHeight();
    // The style's font, else the GUI default font, else the built-in one; none when all are missing.
    TextRenderingPrivate::Font* GetFont() const;

    // The interaction state drawn for the flags; normal when the chosen one has no background.
    const GUIStyleState& ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // The cached text mesh of the content laid out in `rect` (minus padding); none without text
    // handling, font or (word-wrapped, image only) anything to wrap.
    TextRenderingPrivate::TextMeshGenerator* GetGenerator(const Rectf& rect, const GUIContent& content,
                                                          ColorRGBA32 color);
};

static_assert(sizeof(GUIStyle) == sizeof(GUIStyleValue));

// The background texture of a state, or none (a missing texture is not an error).
Texture* GetStateBackground(const GUIStyleState& state);

// The native label (draws on repaint only) and button (answers true on a completed click).
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);

// The control-id hint of native buttons.
constexpr int32_t kGUIButtonHint = 2001146706;
