/*
 * Holds the leaf side of automatic layout: an entry carries a minimum and maximum per axis, a
 * stretch factor per axis and the rectangle finally given to it. Construction sets the ranges,
 * then lets the style choose the stretch factors, then lets the options override both. A
 * word-wrapped entry measures its text instead: CalcWidth comes first, SetHorizontal fixes the
 * width, and CalcHeight then measures at that width. In these ranges a 0 stands for a bound nobody
 * has set yet. The static objects at the end register the classes with the script runtime during
 * static initialisation.
 */
#include "ScriptAPI/Engine/GUI/GUILayoutEntry.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIScriptChecks.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

#include <cstdio>

namespace VorlaEngine
{
using GUIChecks::Checked;
using GUIChecks::CurrentEvent;

namespace
{
// Marked noreturn because Unboxed goes on to read the box straight after its class test, so
// control must not come back from here.
[[noreturn]] void RaiseInvalidCast()
{
    Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                   "The layout option's value is not of the kind its type needs.");
}

// The class must match exactly and nothing is converted: a boxed integer 5 read as a float raises
// the invalid-cast error instead of giving 5.0. The returned reference points into the box, so
// callers copy the value out at once.
template <class T>
const T& Unboxed(Managed::Object* value)
{
    if (value == nullptr)
    {
        Managed::RaiseNullReference();
    }
    if (Managed::GetObjectClass(value) != Managed::ClassOf<T>())
    {
        RaiseInvalidCast();
    }
    return *static_cast<const T*>(Managed::Unbox(value));
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
} // namespace

// Stores the pair without checking that the value's kind suits the type. A mismatch shows up
// later, when ApplyOptions reads the value.
void GUILayoutOption::Construct(GUILayoutOption* self, Type type, Managed::Object* value)
{
    self->type = type;
    self->value = value;
}

// The argument's C++ type picks the overload and so the kind of box. The size options need this
// float form: passing a plain 50 instead of 50.0f would box an integer, and FloatValue would raise
// when the option is applied.
GUILayoutOption* GUILayoutOption::New(Type type, float value)
{
    auto* option = reinterpret_cast<GUILayoutOption*>(Managed::NewObject(Managed::ClassOf<GUILayoutOption>()));
    Construct(option, type, Managed::Box(Managed::ClassOf<float>(), &value));
    return option;
}

// The integer form suits the stretch factors and the spacing option, which are read through
// IntValue.
GUILayoutOption* GUILayoutOption::New(Type type, int32_t value)
{
    auto* option = reinterpret_cast<GUILayoutOption*>(Managed::NewObject(Managed::ClassOf<GUILayoutOption>()));
    Construct(option, type, Managed::Box(Managed::ClassOf<int32_t>(), &value));
    return option;
}

float GUILayoutOption::FloatValue() const
{
    return Unboxed<float>(value);
}

int32_t GUILayoutOption::IntValue() const
{
    return Unboxed<int32_t>(value);
}

void GUILayoutEntry::Construct(GUILayoutEntry* self, float minWidth, float maxWidth, float minHeight, float maxHeight,
                               GUIStyle* style)
{
    // The fields are filled before set_style because that call ends in a virtual method, and an
    // override may rely on them.
    self->rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    self->minWidth = minWidth;
    self->maxWidth = maxWidth;
    self->minHeight = minHeight;
    self->maxHeight = maxHeight;
    self->set_style(style != nullptr ? style : GUIStyle::get_none());
}

void GUILayoutEntry::ConstructWithOptions(GUILayoutEntry* self, float minWidth, float maxWidth, float minHeight,
                                          float maxHeight, GUIStyle* style, GUILayoutOptions* options)
{
    self->rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    self->minWidth = minWidth;
    self->maxWidth = maxWidth;
    self->minHeight = minHeight;
    self->maxHeight = maxHeight;
    self->set_style(style);
    // Options come after the style because ApplyStyleSettings writes both stretch factors. In the
    // reverse order, the zero set by a fixedWidth option would be lost whenever the style
    // stretches.
    self->ApplyOptions(options);
}

GUILayoutEntry* GUILayoutEntry::New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                    GUILayoutOptions* options)
{
    auto* entry = reinterpret_cast<GUILayoutEntry*>(Managed::NewObject(Managed::ClassOf<GUILayoutEntry>()));
    ConstructWithOptions(entry, minWidth, maxWidth, minHeight, maxHeight, style, options);
    return entry;
}

// The style is stored before the virtual hook runs, so an override already sees the new value in
// m_Style. Changing the style recomputes both stretch factors and discards any that options had
// set.
void GUILayoutEntry::set_style(GUIStyle* value)
{
    m_Style = value;
    ApplyStyleSettings(value);
}

// A plain entry keeps no margin of its own and asks its style at each call. GUILayoutGroup instead
// keeps a margin object that its size calculation can rewrite.
RectOffset* GUILayoutEntry::get_margin()
{
    return Checked(m_Style).get_margin();
}

// Takes the position and width as given, without clamping to minWidth and maxWidth. The parent
// group has already decided how far to respect the range.
void GUILayoutEntry::SetHorizontal(float x, float width)
{
    rect.set_x(x);
    rect.set_width(width);
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    rect.set_y(y);
    rect.set_height(height);
}

void GUILayoutEntry::ApplyStyleSettings(GUIStyle* style)
{
    GUIStyle& checkedStyle = Checked(style);
    // A fixed size in the style beats its stretch flag: a fixedWidth of 80 with stretching on
    // still gives 0, and 1 needs a fixedWidth of 0.
    stretchWidth = checkedStyle.get_fixedWidth() == 0.0f && checkedStyle.get_stretchWidth() ? 1 : 0;
    stretchHeight = checkedStyle.get_fixedHeight() == 0.0f && checkedStyle.get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

// Options apply in array order and later ones win, with the opposite bound dragged along. From an
// unset range, minWidth 100 then maxWidth 50 ends at 50 to 50, while the same two in reverse order
// end at 100 to 100.
void GUILayoutEntry::ApplyOptions(GUILayoutOptions* options)
{
    if (options == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < Managed::GetArrayLength(options); ++i)
    {
        GUILayoutOption* option = (*options)[i];
        if (option == nullptr)
        {
            // Options before the null element have already taken effect when this raises.
            Managed::RaiseNullReference();
        }
        switch (option->type)
        {
            case GUILayoutOption::Type::fixedWidth:
                minWidth = maxWidth = option->FloatValue();
                stretchWidth = 0;
                break;
            case GUILayoutOption::Type::fixedHeight:
                minHeight = maxHeight = option->FloatValue();
                stretchHeight = 0;
                break;
            case GUILayoutOption::Type::minWidth:
                minWidth = option->FloatValue();
                // An unset maximum of 0 is also below a positive minimum, so it is raised too:
                // from 0 to 0, a minWidth of 50 gives 50 to 50. GUIWordWrapSizer::CalcWidth then
                // finds both bounds set and measures nothing.
                if (maxWidth < minWidth)
                {
                    maxWidth = minWidth;
                }
                break;
            case GUILayoutOption::Type::maxWidth:
                maxWidth = option->FloatValue();
                if (minWidth > maxWidth)
                {
                    minWidth = maxWidth;
                }
                // An upper bound also ends stretching, which would otherwise ignore it. A
                // stretchWidth option later in the array can turn it on again.
                stretchWidth = 0;
                break;
            case GUILayoutOption::Type::minHeight:
                minHeight = option->FloatValue();
                if (maxHeight < minHeight)
                {
                    maxHeight = minHeight;
                }
                break;
            case GUILayoutOption::Type::maxHeight:
                maxHeight = option->FloatValue();
                if (minHeight > maxHeight)
                {
                    minHeight = maxHeight;
                }
                stretchHeight = 0;
                break;
            case GUILayoutOption::Type::stretchWidth:
                // The integer is kept as a weight, not reduced to 0 or 1. A group shares out spare
                // room in proportion, so a factor of 2 gets twice the share of a factor of 1.
                stretchWidth = option->IntValue();
                break;
            case GUILayoutOption::Type::stretchHeight:
                stretchHeight = option->IntValue();
                break;
            // Alignment, equalSize and spacing have no effect on a single entry;
            // GUILayoutGroup::ApplyOptions picks up spacing in a pass of its own.
            default:
                break;
        }
    }
    // Catches ranges that were already crossed before the options ran: 50 to 30 becomes 50 to 50.
    // A maximum of 0 is left alone because it still means unset, so 50 to 0 stays as it is.
    if (maxWidth != 0.0f && maxWidth < minWidth)
    {
        maxWidth = minWidth;
    }
    if (maxHeight != 0.0f && maxHeight < minHeight)
    {
        maxHeight = minHeight;
    }
}

// The x and y pairs show start and end, while the w and h pairs show minimum and maximum. An entry
// at x 10 with width 100 and a range of 50 to 120 prints "x: 10-110" and "w: 50-120".
std::string GUILayoutEntry::EntryText()
{
    std::string text;
    // The indent is a static shared by all entries. GUILayoutGroup::TreeText raises it around its
    // children, so nested lines shift without passing a depth along.
    for (int32_t i = 0; i < indent; ++i)
    {
        text += ScriptTexts::kGUILayoutIndentPiece;
    }
    text += m_Style != nullptr ? Managed::ToUtf8(m_Style->get_name()) : ScriptTexts::kGUILayoutNoStyleText;
    text += " ";
    // Takes the name from the object's runtime class, so a derived entry is shown under its own
    // name.
    text += Managed::GetObjectClass(AsObject())->name;
    text += " x: " + Number(rect.x()) + "-" + Number(rect.x() + rect.width());
    text += " y: " + Number(rect.y()) + "-" + Number(rect.y() + rect.height());
    text += " w: " + Number(minWidth) + "-" + Number(maxWidth);
    if (stretchWidth != 0)
    {
        text += ScriptTexts::kGUILayoutStretchMark;
    }
    text += " h: " + Number(minHeight) + "-" + Number(maxHeight);
    if (stretchHeight != 0)
    {
        text += ScriptTexts::kGUILayoutStretchMark;
    }
    return text;
}

Managed::String* GUILayoutEntry::ToString()
{
    return Managed::NewString(EntryText());
}

// Starts from an all-zero range so that after ApplyOptions a nonzero bound can only have come from
// the options. The two Calc methods rely on this to know what they may fill in.
void GUIWordWrapSizer::Construct(GUIWordWrapSizer* self, GUIStyle* style, GUIContent* content,
                                 GUILayoutOptions* options)
{
    GUILayoutEntry::Construct(self, 0.0f, 0.0f, 0.0f, 0.0f, style);
    // Measuring happens later, in CalcWidth and CalcHeight, so the sizer holds a GUIContent object
    // of its own instead of the caller's.
    auto* copy = reinterpret_cast<GUIContent*>(Managed::NewObject(Managed::ClassOf<GUIContent>()));
    GUIContent::ConstructCopy(copy, content);
    self->m_Content = copy;
    // The qualified call runs the GUILayoutEntry version directly, without virtual dispatch.
    self->GUILayoutEntry::ApplyOptions(options);
    // CalcHeight overwrites minHeight and maxHeight, so the bounds from the options are kept
    // apart. Otherwise a second CalcHeight would take the first measurement for a caller's wish
    // and not measure again at a new width.
    self->forcedMinHeight = self->minHeight;
    self->forcedMaxHeight = self->maxHeight;
}

GUIWordWrapSizer* GUIWordWrapSizer::New(GUIStyle* style, GUIContent* content, GUILayoutOptions* options)
{
    auto* sizer = reinterpret_cast<GUIWordWrapSizer*>(Managed::NewObject(Managed::ClassOf<GUIWordWrapSizer>()));
    Construct(sizer, style, content, options);
    return sizer;
}

// Fills in just the unset bounds: with a maxWidth option of 200, the minimum is measured and 200
// stays. Unlike the heights, the widths have no separate record of the options, so nonzero
// measured values are kept on later calls.
void GUIWordWrapSizer::CalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
    {
        return;
    }
    float measuredMin = 0.0f;
    float measuredMax = 0.0f;
    Checked(m_Style).CalcMinMaxWidth(m_Content, &measuredMin, &measuredMax);
    if (minWidth == 0.0f)
    {
        minWidth = measuredMin;
    }
    if (maxWidth == 0.0f)
    {
        maxWidth = measuredMax;
    }
}

// Needs the width from SetHorizontal, since wrapped text grows taller as it gets narrower. With a
// maxHeight option of 60 and text measuring 45, the range becomes 45 to 60.
void GUIWordWrapSizer::CalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
    {
        return;
    }
    const float measured = Checked(m_Style).CalcHeight(m_Content, rect.width());
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : measured;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : measured;
}

namespace
{
using O = GUILayoutOption;

// Pairs each script-visible name with its C++ enumerator, so the numeric values come from the enum
// itself. A new option type needs a row here to be registered by name.
Detail::EnumMember<O::Type> s_OptionTypeMembers[] = {
    {"fixedWidth", O::Type::fixedWidth},     {"fixedHeight", O::Type::fixedHeight},
    {"minWidth", O::Type::minWidth},         {"maxWidth", O::Type::maxWidth},
    {"minHeight", O::Type::minHeight},       {"maxHeight", O::Type::maxHeight},
    {"stretchWidth", O::Type::stretchWidth}, {"stretchHeight", O::Type::stretchHeight},
    {"alignStart", O::Type::alignStart},     {"alignMiddle", O::Type::alignMiddle},
    {"alignEnd", O::Type::alignEnd},         {"alignJustify", O::Type::alignJustify},
    {"equalSize", O::Type::equalSize},       {"spacing", O::Type::spacing},
};

Managed::Class* const s_OptionType = Detail::RegisterEnum("VorlaEngine", "GUILayoutOption/Type", s_OptionTypeMembers);

// The constructor is registered in its unchecked form, so a script can build an option whose value
// does not suit its type.
Managed::Class* const s_GUILayoutOption = Managed::ClassBuilder<O>(kEngineImage, "VorlaEngine", "GUILayoutOption")
                                              .Field<&O::type>("type", Managed::kFieldPublic)
                                              .Field<&O::value>("value", Managed::kFieldPublic)
                                              .Constructor<&O::Construct>()
                                              .Register();

using E = GUILayoutEntry;
// These flags mark the methods that derived classes override, matching the virtual methods on the
// C++ side.
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_GUILayoutEntry = Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "GUILayoutEntry")
                                             .Field<&E::minWidth>("minWidth")
                                             .Field<&E::maxWidth>("maxWidth")
                                             .Field<&E::minHeight>("minHeight")
                                             .Field<&E::maxHeight>("maxHeight")
                                             .Field<&E::rect>("rect")
                                             .Field<&E::stretchWidth>("stretchWidth")
                                             .Field<&E::stretchHeight>("stretchHeight")
                                             .Field<&E::m_Style>("m_Style", Managed::kFieldPrivate)
                                             .StaticField<int32_t>("indent", &E::indent, Managed::kFieldPublic)
                                             .Constructor<&E::Construct>()
                                             .Constructor<&E::ConstructWithOptions>()
                                             .Method<&E::get_style>("get_style")
                                             .Method<&E::set_style>("set_style")
                                             .Method<&E::ToString>("ToString", kVirtual)
                                             .Method<&E::get_margin>("get_margin", kVirtual)
                                             .Method<&E::CalcWidth>("CalcWidth", kVirtual)
                                             .Method<&E::CalcHeight>("CalcHeight", kVirtual)
                                             .Method<&E::SetHorizontal>("SetHorizontal", kVirtual)
                                             .Method<&E::SetVertical>("SetVertical", kVirtual)
                                             .Method<&E::ApplyStyleSettings>("ApplyStyleSettings", kVirtual)
                                             .Method<&E::ApplyOptions>("ApplyOptions", kVirtual)
                                             .Register();

using W = GUIWordWrapSizer;

// Defined after s_GUILayoutEntry, and objects in one source file initialise in order of
// definition, so the parent class is registered before this one.
Managed::Class* const s_GUIWordWrapSizer = Managed::ClassBuilder<W>(kEngineImage, "VorlaEngine", "GUIWordWrapSizer")
                                               .Parent<GUILayoutEntry>()
                                               .Field<&W::m_Content>("m_Content", Managed::kFieldPrivate)
                                               .Field<&W::forcedMinHeight>("forcedMinHeight", Managed::kFieldPrivate)
                                               .Field<&W::forcedMaxHeight>("forcedMaxHeight", Managed::kFieldPrivate)
                                               .Constructor<&W::Construct>()
                                               .Method<&W::CalcWidth>("CalcWidth", kVirtual)
                                               .Method<&W::CalcHeight>("CalcHeight", kVirtual)
                                               .Register();
} // namespace
} // namespace VorlaEngine
