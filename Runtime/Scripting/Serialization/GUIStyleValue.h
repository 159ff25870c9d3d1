/*
 * Plain structs that describe their own stored form: each gives a type name and hands its members,
 * in a fixed order, to whichever transfer object is passed in. GUIStyleValue is the outer one and
 * passes the smaller structs on as members, so a single call on it runs through the whole tree.
 * The order of the calls and the places of Align are the format itself, so moving one changes how
 * existing data reads. The default member values are what a value holds until a transfer
 * overwrites them.
 */
#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

// The native values behind the managed RectOffset and GUIStyle wrappers as script fields store
// them. Each managed wrapper keeps a pointer to one of these in its first field. The one templated
// Transfer of each serves every transfer kind, so all of them share the one stream layout.

struct RectOffsetValue
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // Four 4-byte words make 16 bytes, the minimum element size that the array reader passes
        // for this type; a member added here changes that number too.
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }

    bool operator==(const RectOffsetValue&) const = default;
};

// A reference held as an instance id, stored as (m_FileID, m_PathID); the kind names its type.
template <class Kind>
struct StyleObjectReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return Kind::kTypeName; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        TransferPPtr(transfer, instanceID);
    }

    bool operator==(const StyleObjectReference&) const = default;
};

// Carries only the type string. Being a separate type, it also keeps a texture reference from
// being assigned to a font reference, though both hold just an id.
struct StyleTextureKind
{
    static constexpr const char* kTypeName = "PPtr<Texture2D>";
};

struct StyleFontKind
{
    static constexpr const char* kTypeName = "PPtr<Font>";
};

struct StyleVector2Value
{
    float x = 0.0F;
    float y = 0.0F;

    static const char* GetTypeString() { return "Vector2f"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    bool operator==(const StyleVector2Value&) const = default;
};

struct StyleColorValue
{
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    // Alpha starts at 1, so an untouched colour is opaque black.
    float a = 1.0F;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    bool operator==(const StyleColorValue&) const = default;
};

struct GUIStyleStateValue
{
    StyleObjectReference<StyleTextureKind> background;
    StyleColorValue textColor;

    static const char* GetTypeString() { return "GUIStyleState"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(textColor, "m_TextColor");
    }

    bool operator==(const GUIStyleStateValue&) const = default;
};

struct GUIStyleValue
{
    static constexpr int kStateCount = 8;

    EngineString name;
    // Normal, hover, active, focused, then the four "on" states.
    GUIStyleStateValue states[kStateCount];
    RectOffsetValue border;
    RectOffsetValue margin;
    RectOffsetValue padding;
    RectOffsetValue overflow;
    StyleObjectReference<StyleFontKind> font;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0;
    int32_t imagePosition = 0;
    StyleVector2Value contentOffset;
    float fixedWidth = 0.0F;
    float fixedHeight = 0.0F;
    bool stretchWidth = true;
    bool stretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // Indexed like states, so both must keep one order and length: states[5] is stored as
        // m_OnHover.
        static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(name, "m_Name");
        // The name can end at any byte; padding here puts the first state back on a 4-byte
        // boundary.
        transfer.Align();
        for (int i = 0; i < kStateCount; ++i)
        {
            transfer.Transfer(states[i], kStateNames[i]);
        }
        transfer.Transfer(border, "m_Border");
        transfer.Transfer(margin, "m_Margin");
        transfer.Transfer(padding, "m_Padding");
        transfer.Transfer(overflow, "m_Overflow");
        transfer.Transfer(font, "m_Font");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(fontStyle, "m_FontStyle");
        transfer.Transfer(alignment, "m_Alignment");
        transfer.Transfer(wordWrap, "m_WordWrap");
        transfer.Transfer(richText, "m_RichText");
        // Two one-byte flags are followed by two bytes of padding. With an empty name the parts
        // add up to the 348 bytes of the minimum size: name 4, states 8 times 28 = 224, offsets
        // 64, font 12, three integers 12, flags 4, clipping and image position 8, content offset
        // 8, fixed sizes 8, stretch flags 4.
        transfer.Align();
        transfer.Transfer(textClipping, "m_TextClipping");
        transfer.Transfer(imagePosition, "m_ImagePosition");
        transfer.Transfer(contentOffset, "m_ContentOffset");
        transfer.Transfer(fixedWidth, "m_FixedWidth");
        transfer.Transfer(fixedHeight, "m_FixedHeight");
        transfer.Transfer(stretchWidth, "m_StretchWidth");
        transfer.Transfer(stretchHeight, "m_StretchHeight");
        transfer.Align();
    }

    // Compares member by member, floats by value, so a style holding a NaN is unequal even to
    // itself.
    bool operator==(const GUIStyleValue&) const = default;
};

// The smallest stored style: an empty name.
constexpr size_t kMinimumStoredGUIStyleSize = 348;
