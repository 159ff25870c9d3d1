/*
 * Draws the textures of the built-in GUI skin and assembles the skin object that shows them.
 * MakeBuiltinSkinTexture looks a resource name up in a table and paints the image texel by texel.
 * MakeBuiltinSkin makes a script behaviour, fills its styles from a second table and finds the
 * finished textures by name through `findBuilt`, so the textures must be built before the skin.
 * The native style records sit in one static list that ReleaseBuiltinSkinStyles empties. A
 * BuiltinSkinFieldWriting starts the managed runtime and installs the engine classes for as long
 * as it lives.
 */
#include "tools/databuilder/BuiltinSkinBuilder.h"

#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <cstring>
#include <vector>

namespace
{
// How TexelOf lays out a texture. Each shape is mirror-symmetric in x and in y, so it does not
// matter which row of the image comes first.
enum class SkinShape
{
    Box,       // a one-pixel darker border around a fill
    MarkedBox, // a box with a filled square in its middle (a ticked toggle)
    Bar,       // a fill with a two-pixel rim (thumbs)
    Track,     // a faint fill with a border at the long edges only
};

// One row of the texture table, with what TexelOf needs to paint the image. Only the fill is
// stored; border and rim colours are derived from it, so a new look needs a single colour.
struct SkinTexture
{
    const char* name; // after the folder
    int32_t width;
    int32_t height;
    SkinShape shape;
    ColorRGBAf fill;
};

// Hover is lighter than normal, active darker, and the "on" states are tinted blue.
constexpr ColorRGBAf kNormal(0.32f, 0.32f, 0.34f, 0.85f);
constexpr ColorRGBAf kHover(0.42f, 0.42f, 0.45f, 0.9f);
constexpr ColorRGBAf kActive(0.22f, 0.22f, 0.24f, 0.95f);
constexpr ColorRGBAf kOn(0.25f, 0.4f, 0.62f, 0.9f);
constexpr ColorRGBAf kOnHover(0.33f, 0.5f, 0.74f, 0.95f);
// The darkest of the shared fills, for the parts that look sunk in: text fields and the tracks of
// sliders and scrollbars.
constexpr ColorRGBAf kField(0.12f, 0.12f, 0.13f, 0.9f);

// The names are compared exactly, case and spaces included, and kSkinStyles repeats them. A name
// changed here alone makes the lookup in FillStyle miss, and MakeBuiltinSkin then answers null.
constexpr SkinTexture kSkinTextures[] = {
    {"box.png", 12, 12, SkinShape::Box, ColorRGBAf(0.18f, 0.18f, 0.2f, 0.7f)},
    {"button active.png", 12, 12, SkinShape::Box, kActive},
    {"button hover.png", 12, 12, SkinShape::Box, kHover},
    {"button on hover.png", 12, 12, SkinShape::Box, kOnHover},
    {"button on.png", 12, 12, SkinShape::Box, kOn},
    {"button.png", 12, 12, SkinShape::Box, kNormal},
    {"horizontal scrollbar thumb.png", 16, 8, SkinShape::Bar, kNormal},
    {"horizontal scrollbar.png", 16, 8, SkinShape::Track, kField},
    {"horizontalslider.png", 16, 6, SkinShape::Track, kField},
    {"slider thumb active.png", 10, 12, SkinShape::Bar, kActive},
    {"slider thumb.png", 10, 12, SkinShape::Bar, kNormal},
    {"slidert humb hover.png", 10, 12, SkinShape::Bar, kHover},
    {"toggle active.png", 14, 14, SkinShape::Box, kActive},
    {"toggle hover.png", 14, 14, SkinShape::Box, kHover},
    {"toggle on hover.png", 14, 14, SkinShape::MarkedBox, kOnHover},
    {"toggle on.png", 14, 14, SkinShape::MarkedBox, kOn},
    {"toggle on active.png", 14, 14, SkinShape::MarkedBox, kActive},
    {"toggle.png", 14, 14, SkinShape::Box, kNormal},
    {"vertical scrollbar thumb.png", 8, 16, SkinShape::Bar, kNormal},
    {"vertical scrollbar.png", 8, 16, SkinShape::Track, kField},
    {"verticalslider.png", 6, 16, SkinShape::Track, kField},
    {"window on.png", 16, 24, SkinShape::Box, kOn},
    {"window.png", 16, 24, SkinShape::Box, kNormal},
    {"textfield.png", 12, 12, SkinShape::Box, kField},
    {"textfield on.png", 12, 12, SkinShape::Box, ColorRGBAf(0.15f, 0.18f, 0.24f, 0.95f)},
    {"textfield hover.png", 12, 12, SkinShape::Box, ColorRGBAf(0.16f, 0.16f, 0.17f, 0.95f)},
};

// Multiplies the colour channels but replaces the alpha. Nothing is clamped, so a factor above 1
// needs a dark enough fill: 1.5 takes the brightest thumb channel, 0.45 in kHover, to 0.675.
ColorRGBAf Scaled(const ColorRGBAf& color, float factor, float alpha)
{
    return ColorRGBAf(color.r * factor, color.g * factor, color.b * factor, alpha);
}

// The colour of one texel, computed from the table row and the position alone. x and y must lie
// inside the texture.
ColorRGBAf TexelOf(const SkinTexture& texture, int32_t x, int32_t y)
{
    const int32_t w = texture.width;
    const int32_t h = texture.height;
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    // About half as bright as the fill and opaque, so the outline shows around a translucent fill:
    // kNormal's 0.32 becomes 0.176 at alpha 1.
    const ColorRGBAf border = Scaled(texture.fill, 0.55f, 1.0f);
    switch (texture.shape)
    {
        case SkinShape::Box:
            return edge ? border : texture.fill;
        case SkinShape::MarkedBox:
        {
            // Integer quarters keep the mark centred: for 14 pixels 14 / 4 is 3, so the mark
            // covers pixels 3 to 10 and leaves three on either side.
            const bool mark = x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4;
            return edge ? border : mark ? ColorRGBAf(0.9f, 0.93f, 1.0f, 1.0f) : texture.fill;
        }
        case SkinShape::Bar:
        {
            // The rim is lighter than the fill, where a box's border is darker. Two pixels on each
            // side leave a 10 x 12 thumb a middle of 6 x 8.
            const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            return rim ? Scaled(texture.fill, 1.5f, 1.0f) : texture.fill;
        }
        case SkinShape::Track:
        {
            // The longer dimension decides the direction: a 16 x 8 track has its borders in rows 0
            // and 7, an 8 x 16 one in columns 0 and 7. A square would count as horizontal.
            const bool longEdge = w >= h ? (y == 0 || y == h - 1) : (x == 0 || x == w - 1);
            return longEdge ? border : texture.fill;
        }
    }
    // Reached only by a shape value without a case above.
    return texture.fill;
}
} // namespace

// Null for a name outside the folder, for one the table lacks and when the texture cannot be made.
// Each call draws a new image, which the caller owns. `name` must not be null, as it goes straight
// into the string comparison.
BuiltObject MakeBuiltinSkinTexture(const char* name)
{
    const size_t folder = std::strlen(kBuiltinSkinFolder);
    // The prefix is tested first because `name + folder` below is a valid position only once the
    // name is known to be that long. "GameSkin/box.png" is then looked up as "box.png".
    if (std::strncmp(name, kBuiltinSkinFolder, folder) != 0)
    {
        return nullptr;
    }
    for (const SkinTexture& texture : kSkinTextures)
    {
        if (std::strcmp(texture.name, name + folder) != 0)
        {
            continue;
        }
        BuiltObject object(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        auto* made = dynamic_cast<Texture2D*>(object.get());
        // Pixels can be set only after InitTexture has given the texture its size and format.
        if (made == nullptr ||
            !made->InitTexture(texture.width, texture.height, int32_t(TextureFormat::RGBA32), 0, 1, 0))
        {
            return nullptr;
        }
        for (int32_t y = 0; y < texture.height; ++y)
        {
            for (int32_t x = 0; x < texture.width; ++x)
            {
                made->SetPixel(0, x, y, TexelOf(texture, x, y));
            }
        }
        // The name is stored with its folder, since FillStyle asks for the texture by the full
        // name.
        made->SetName(name);
        return object;
    }
    return nullptr;
}

namespace
{
// Background textures of the eight states, in stored order (normal, hover, active, focused, then
// the four "on" states); null for none.
using StateTextures = const char * [GUIStyleValue::kStateCount];

// One row of the style table, copied field by field in FillStyle. The rows are positional
// initialisers, so a field added or moved here changes what the values in every row mean.
// Backgrounds left out at the end of a row are null.
struct SkinStyle
{
    const char* name;
    StateTextures backgrounds;
    RectOffsetValue border;
    RectOffsetValue margin;
    RectOffsetValue padding;
    RectOffsetValue overflow;
    int32_t alignment; // 0 upper left, 1 upper centre, 3 middle left, 4 middle centre
    bool wordWrap;
    int32_t textClipping; // 0 overflow, 1 clip
    StyleVector2Value contentOffset;
    float fixedWidth;
    float fixedHeight;
    bool stretchWidth;
    bool stretchHeight;
};

// The order is left, right, top, bottom: the window's padding, Offsets(8, 8, 20, 8), has its 20 at
// the top.
constexpr RectOffsetValue Offsets(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    return RectOffsetValue{left, right, top, bottom};
}

constexpr RectOffsetValue kNone = Offsets(0, 0, 0, 0);
constexpr RectOffsetValue kSpaced = Offsets(4, 4, 4, 4);

// The built-in styles in the skin's stored order; their names are the ones the controls look up.
const SkinStyle kSkinStyles[VorlaEngine::GUISkin::kBuiltinStyleCount] = {
    {"box", {"box.png"}, Offsets(6, 6, 6, 6), kSpaced, kSpaced, kNone, 1, false, 0, {}, 0, 0, true, false},
    {"button",
     {"button.png", "button hover.png", "button active.png", nullptr, "button on.png", "button on hover.png",
      "button active.png", nullptr},
     Offsets(6, 6, 6, 6),
     kSpaced,
     Offsets(6, 6, 3, 3),
     kNone,
     4,
     false,
     1,
     {},
     0,
     0,
     true,
     false},
    {"toggle",
     {"toggle.png", "toggle hover.png", "toggle active.png", nullptr, "toggle on.png", "toggle on hover.png",
      "toggle on active.png", nullptr},
     Offsets(14, 0, 14, 0),
     kSpaced,
     Offsets(15, 0, 3, 0),
     Offsets(-1, 0, -4, 0),
     0,
     false,
     1,
     {},
     0,
     0,
     true,
     false},
    {"label", {}, kNone, kSpaced, Offsets(2, 2, 3, 3), kNone, 0, true, 0, {}, 0, 0, true, false},
    {"textfield",
     {"textfield.png", "textfield hover.png", nullptr, "textfield on.png", "textfield on.png"},
     Offsets(3, 3, 3, 3),
     kSpaced,
     Offsets(3, 3, 3, 3),
     kNone,
     0,
     false,
     1,
     {},
     0,
     0,
     true,
     false},
    {"textarea",
     {"textfield.png", "textfield hover.png", nullptr, "textfield on.png", "textfield on.png"},
     Offsets(3, 3, 3, 3),
     kSpaced,
     Offsets(3, 3, 3, 3),
     kNone,
     0,
     true,
     1,
     {},
     0,
     0,
     true,
     false},
    {"window",
     {"window.png", nullptr, nullptr, nullptr, "window on.png"},
     Offsets(8, 8, 18, 8),
     kNone,
     Offsets(8, 8, 20, 8),
     kNone,
     1,
     false,
     1,
     {0.0F, -18.0F},
     0,
     0,
     true,
     false},
    {"horizontalslider",
     {"horizontalslider.png"},
     Offsets(3, 3, 0, 0),
     kSpaced,
     Offsets(-1, -1, 0, 0),
     kNone,
     0,
     false,
     1,
     {},
     0,
     12,
     true,
     false},
    {"horizontalsliderthumb",
     {"slider thumb.png", "slidert humb hover.png", "slider thumb active.png"},
     Offsets(4, 4, 4, 4),
     kNone,
     Offsets(7, 7, 0, 0),
     kNone,
     0,
     false,
     1,
     {},
     10,
     12,
     false,
     false},
    {"verticalslider",
     {"verticalslider.png"},
     Offsets(0, 0, 3, 3),
     kSpaced,
     Offsets(0, 0, -1, -1),
     kNone,
     0,
     false,
     1,
     {},
     12,
     0,
     false,
     true},
    {"verticalsliderthumb",
     {"slider thumb.png", "slidert humb hover.png", "slider thumb active.png"},
     Offsets(4, 4, 4, 4),
     kNone,
     Offsets(0, 0, 7, 7),
     kNone,
     0,
     false,
     1,
     {},
     12,
     10,
     false,
     false},
    {"horizontalscrollbar",
     {"horizontal scrollbar.png"},
     Offsets(9, 9, 0, 0),
     Offsets(4, 4, 1, 4),
     kNone,
     kNone,
     0,
     false,
     1,
     {},
     0,
     15,
     true,
     false},
    {"horizontalscrollbarthumb",
     {"horizontal scrollbar thumb.png"},
     Offsets(6, 6, 6, 6),
     kNone,
     Offsets(6, 6, 0, 0),
     Offsets(0, 0, -1, 1),
     0,
     false,
     1,
     {},
     0,
     13,
     true,
     false},
    {"horizontalscrollbarleftbutton", {}, kNone, kNone, kNone, kNone, 0, false, 1, {}, 0, 0, false, false},
    {"horizontalscrollbarrightbutton", {}, kNone, kNone, kNone, kNone, 0, false, 1, {}, 0, 0, false, false},
    {"verticalscrollbar",
     {"vertical scrollbar.png"},
     Offsets(0, 0, 9, 9),
     Offsets(1, 4, 4, 4),
     Offsets(0, 0, 1, 1),
     kNone,
     0,
     false,
     1,
     {},
     15,
     0,
     false,
     true},
    {"verticalscrollbarthumb",
     {"vertical scrollbar thumb.png"},
     Offsets(6, 6, 6, 6),
     kNone,
     Offsets(0, 0, 6, 6),
     Offsets(-1, -1, 0, 0),
     0,
     false,
     1,
     {},
     15,
     0,
     false,
     true},
    {"verticalscrollbarupbutton", {}, kNone, kNone, kNone, kNone, 0, false, 1, {}, 0, 0, false, false},
    {"verticalscrollbardownbutton", {}, kNone, kNone, kNone, kNone, 0, false, 1, {}, 0, 0, false, false},
    {"scrollview", {}, kNone, kNone, Offsets(1, 1, 1, 1), kNone, 0, false, 1, {}, 0, 0, true, false},
};

using SkinSlot = VorlaEngine::GUIStyle* VorlaEngine::GUISkin::*;

// The skin field each style goes to, paired with kSkinStyles by position alone: entry 4 brings
// "textfield" to m_textField. Both tables must change together and stay complete, because a list
// that is too short still compiles and ends in null entries.
constexpr SkinSlot kSkinSlots[VorlaEngine::GUISkin::kBuiltinStyleCount] = {
    &VorlaEngine::GUISkin::m_box,
    &VorlaEngine::GUISkin::m_button,
    &VorlaEngine::GUISkin::m_toggle,
    &VorlaEngine::GUISkin::m_label,
    &VorlaEngine::GUISkin::m_textField,
    &VorlaEngine::GUISkin::m_textArea,
    &VorlaEngine::GUISkin::m_window,
    &VorlaEngine::GUISkin::m_horizontalSlider,
    &VorlaEngine::GUISkin::m_horizontalSliderThumb,
    &VorlaEngine::GUISkin::m_verticalSlider,
    &VorlaEngine::GUISkin::m_verticalSliderThumb,
    &VorlaEngine::GUISkin::m_horizontalScrollbar,
    &VorlaEngine::GUISkin::m_horizontalScrollbarThumb,
    &VorlaEngine::GUISkin::m_horizontalScrollbarLeftButton,
    &VorlaEngine::GUISkin::m_horizontalScrollbarRightButton,
    &VorlaEngine::GUISkin::m_verticalScrollbar,
    &VorlaEngine::GUISkin::m_verticalScrollbarThumb,
    &VorlaEngine::GUISkin::m_verticalScrollbarUpButton,
    &VorlaEngine::GUISkin::m_verticalScrollbarDownButton,
    &VorlaEngine::GUISkin::m_ScrollView,
};

// Light text on the dark backgrounds; white while hovered or pressed.
constexpr StyleColorValue kText{0.9F, 0.9F, 0.9F, 1.0F};
constexpr StyleColorValue kBrightText{1.0F, 1.0F, 1.0F, 1.0F};

// The native records of the style objects of skins made here, with their objects, so that the
// records can be taken back before the objects go.
struct OwnedStyle
{
    // Not owned. It is used to clear the object's m_Ptr, so the object must still exist when
    // ReleaseBuiltinSkinStyles runs.
    VorlaEngine::GUIStyle* object;
    std::unique_ptr<GUIStyleValue> value;
};

// Made on first use and shared by all skins built since the last release, so one release covers
// them together.
std::vector<OwnedStyle>& OwnedStyles()
{
    static std::vector<OwnedStyle> styles;
    return styles;
}

// Looks only in the engine image and its "VorlaEngine" namespace; classes from elsewhere, such as
// System.Object, are fetched with GetScriptingClassByAssembly directly.
ScriptingClassPtr EngineClass(const char* name)
{
    return GetScriptingClassByAssembly(VorlaEngine::kEngineImage, "VorlaEngine", name);
}

// Copies a table row into a native record and turns each background name into the instance id of
// the built texture. It stops with false at the first missing texture, leaving the record partly
// filled, so the caller must drop it.
bool FillStyle(GUIStyleValue& style, const SkinStyle& spec,
               const std::function<Object*(const char*, int32_t)>& findBuilt)
{
    style.name = EngineString(spec.name);
    for (int i = 0; i < GUIStyleValue::kStateCount; ++i)
    {
        // Indices 1 and 2 are hover and active, 5 and 6 the same two among the "on" states; normal
        // and focused ones keep the dimmer text. The colour is set before the background test, so
        // a state without a background gets one too.
        style.states[i].textColor = i == 1 || i == 2 || i == 5 || i == 6 ? kBrightText : kText;
        if (spec.backgrounds[i] == nullptr)
        {
            continue;
        }
        const std::string name = std::string(kBuiltinSkinFolder) + spec.backgrounds[i];
        Object* texture = findBuilt(name.c_str(), Texture2D::kClassID);
        if (texture == nullptr)
        {
            return false;
        }
        // The record holds the id and no pointer; the texture stays with whoever built it.
        style.states[i].background.instanceID = texture->GetInstanceID();
    }
    style.border = spec.border;
    style.margin = spec.margin;
    style.padding = spec.padding;
    style.overflow = spec.overflow;
    style.alignment = spec.alignment;
    style.wordWrap = spec.wordWrap;
    style.textClipping = spec.textClipping;
    style.contentOffset = spec.contentOffset;
    style.fixedWidth = spec.fixedWidth;
    style.fixedHeight = spec.fixedHeight;
    style.stretchWidth = spec.stretchWidth;
    style.stretchHeight = spec.stretchHeight;
    return true;
}
} // namespace

// Works in dependent steps: script and classes, the behaviour with its bare instance, the styles,
// the settings and last the name. Any missing part ends it with null. `findBuilt` must already
// know the "GUISkin" script and the textures.
BuiltObject MakeBuiltinSkin(const std::function<Object*(const char*, int32_t)>& findBuilt)
{
    // The cast turns an object of another type into null as well, so the one test below covers the
    // script and the three classes.
    auto* script = dynamic_cast<MonoScript*>(findBuilt("GUISkin", MonoScript::kClassID));
    ScriptingClassPtr skinClass = EngineClass("GUISkin");
    ScriptingClassPtr styleClass = EngineClass("GUIStyle");
    ScriptingClassPtr settingsClass = EngineClass("GUISettings");
    if (script == nullptr || skinClass == nullptr || styleClass == nullptr || settingsClass == nullptr)
    {
        return nullptr;
    }
    // The asset may have been classified before the scripting classes were known.
    if (script->GetClass() != skinClass || !IsValidScriptType(script->GetScriptType()))
    {
        script->RebuildFromClass(skinClass);
    }
    BuiltObject object(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(object.get());
    if (behaviour == nullptr)
    {
        return nullptr;
    }
    // The skin's constructor would make a script object through an internal call the builder does
    // not have: the behaviour adopts a bare instance instead.
    ScriptingObjectPtr instance = NewScriptingObject(skinClass);
    if (instance == nullptr)
    {
        return nullptr;
    }
    behaviour->SetScript(script->GetInstanceID(), instance);
    // The instance is read back from the behaviour, so the fields are filled on the object it
    // really holds. It is accessed through the C++ layout of GUISkin, which fits because it was
    // made from the class of that name.
    auto* skin = reinterpret_cast<VorlaEngine::GUISkin*>(behaviour->GetInstance());
    if (skin == nullptr)
    {
        return nullptr;
    }
    // The styles' constructors make their records through the GUI's internal calls, which the
    // builder does not have: the objects are made bare and given records owned here.
    for (int i = 0; i < VorlaEngine::GUISkin::kBuiltinStyleCount; ++i)
    {
        auto value = std::make_unique<GUIStyleValue>();
        auto* style = reinterpret_cast<VorlaEngine::GUIStyle*>(NewScriptingObject(styleClass));
        // The record is filled before anything is linked to it: if this fails, nothing points to
        // the record and `value` frees it on return.
        if (style == nullptr || !FillStyle(*value, kSkinStyles[i], findBuilt))
        {
            return nullptr;
        }
        // Moving the unique_ptr below, or later growth of the list, hands on the ownership but
        // does not move the record, so this address stays good.
        style->m_Ptr = value.get();
        skin->*kSkinSlots[i] = style;
        OwnedStyles().push_back(OwnedStyle{style, std::move(value)});
    }
    ScriptingObjectPtr settings = NewScriptingObject(settingsClass);
    if (settings == nullptr)
    {
        return nullptr;
    }
    // The settings do run their constructor, unlike the skin and the styles; it gives them their
    // default values.
    VorlaEngine::GUISettings::Construct(reinterpret_cast<VorlaEngine::GUISettings*>(settings));
    skin->m_Settings = reinterpret_cast<VorlaEngine::GUISettings*>(settings);
    behaviour->SetName(kBuiltinSkinName);
    return object;
}

// Clears each object's pointer before the records are freed, so no style is left pointing at freed
// memory. With an empty list it does nothing.
void ReleaseBuiltinSkinStyles()
{
    for (OwnedStyle& owned : OwnedStyles())
    {
        owned.object->m_Ptr = nullptr;
    }
    OwnedStyles().clear();
}

// What the constructor found or made, kept for the destructor. It is initialised as an aggregate,
// so the order of the members matters.
struct BuiltinSkinFieldWriting::Saved
{
    MonoBehaviourServices services;
    ScriptSerializationClasses classes;
    // A scripting manager of a new project while none is loaded: script assets classify their
    // classes through it.
    BuiltObject scripting;
    // The manager whose three common classes were filled in here, or null when they were already
    // known. Not owned.
    ScriptingManager* filledCommon = nullptr;
};

// The former services and classes are copied in the initialiser, before the body can replace them.
// Nested objects must end in the reverse order of their making, or an older state would be put
// back over a newer one.
BuiltinSkinFieldWriting::BuiltinSkinFieldWriting()
    : m_Saved(
          std::make_unique<Saved>(Saved{GetMonoBehaviourServices(), GetScriptSerializationClasses(), nullptr, nullptr}))
{
    // Script classes know their parents only once the managed runtime has started.
    Managed::InitializeRuntime();
    if (GetScriptingManagerPtr() == nullptr)
    {
        m_Saved->scripting = MakeNewProjectManager(MonoManager::kManagerSlot);
    }
    // A manager whose classes were never looked up gets those a script asset is classified by, for
    // the time of the build.
    if (ScriptingManager* scripting = GetScriptingManagerPtr())
    {
        CommonScriptingClasses& common = scripting->GetCommonClasses();
        // scriptableObject serves as the mark for classes never looked up. When it is set, the
        // manager is left as it is and the destructor has nothing to clear.
        if (common.scriptableObject == nullptr)
        {
            m_Saved->filledCommon = scripting;
            common.monoBehaviour = EngineClass("MonoBehaviour");
            common.scriptableObject = EngineClass("ScriptableObject");
            common.engineObject = EngineClass("Object");
        }
    }
    ScriptSerializationClasses classes;
    classes.monoBehaviour = EngineClass("MonoBehaviour");
    classes.scriptableObject = EngineClass("ScriptableObject");
    classes.systemObject = GetScriptingClassByAssembly("mscorlib.dll", "System", "Object");
    classes.multicastDelegate = GetScriptingClassByAssembly("mscorlib.dll", "System", "MulticastDelegate");
    classes.engineObject = EngineClass("Object");
    classes.serializeField = EngineClass("SerializeField");
    classes.vector2 = EngineClass("Vector2");
    classes.rect = EngineClass("Rect");
    classes.color = EngineClass("Color");
    classes.rectOffset = EngineClass("RectOffset");
    classes.guiStyle = EngineClass("GUIStyle");
    // The set is complete before it replaces the former one as a whole.
    SetScriptSerializationClasses(classes);
    InstallScriptFieldSerialization();
}

BuiltinSkinFieldWriting::~BuiltinSkinFieldWriting()
{
    SetScriptSerializationClasses(m_Saved->classes);
    SetMonoBehaviourServices(m_Saved->services);
    // The comparison leaves a manager alone that is no longer the current one: the saved pointer
    // is followed only while it still names the current manager.
    if (m_Saved->filledCommon != nullptr && m_Saved->filledCommon == GetScriptingManagerPtr())
    {
        CommonScriptingClasses& common = m_Saved->filledCommon->GetCommonClasses();
        common.monoBehaviour = nullptr;
        common.scriptableObject = nullptr;
        common.engineObject = nullptr;
    }
    // Comes last, because filledCommon may point to this very manager, whose classes are cleared
    // just above.
    m_Saved->scripting.reset();
}
