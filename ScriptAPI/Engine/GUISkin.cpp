#include "ScriptAPI/Engine/GUISkin.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"

#include <cstdio>
#include <cwctype>
#include <string>

namespace VorlaEngine
{
const char* const kGUISkinBuiltinStyleNames[GUISkin::kBuiltinStyleCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};

void GUISettings::Construct(GUISettings* self)
{
    self->m_DoubleClickSelectsWord = true;
    self->m_TripleClickSelectsLine = true;
    self->m_CursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->m_CursorFlashSpeed = -1.0f;
    self->m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
}

GUIStyle* GUISkin::GetBuiltinStyle(int index)
{
    GUIStyle* const styles[kBuiltinStyleCount] = {m_box,
                                                  m_button,
                                                  m_toggle,
                                                  m_label,
                                                  m_textField,
                                                  m_textArea,
                                                  m_window,
                                                  m_horizontalSlider,
                                                  m_horizontalSliderThumb,
                                                  m_verticalSlider,
                                                  m_verticalSliderThumb,
                                                  m_horizontalScrollbar,
                                                  m_horizontalScrollbarThumb,
                                                  m_horizontalScrollbarLeftButton,
                                                  m_horizontalScrollbarRightButton,
                                                  m_verticalScrollbar,
                                                  m_verticalScrollbarThumb,
                                                  m_verticalScrollbarUpButton,
                                                  m_verticalScrollbarDownButton,
                                                  m_ScrollView};
    return index >= 0 && index < kBuiltinStyleCount ? styles[index] : nullptr;
}

void GUISkin::Construct(GUISkin* self)
{
    ScriptableObject::Construct(self);
    auto* settings = reinterpret_cast<GUISettings*>(Managed::NewObject(Managed::ClassOf<GUISettings>()));
    GUISettings::Construct(settings);
    self->m_Settings = settings;
    self->m_CustomStyles =
        reinterpret_cast<Managed::ArrayOf<GUIStyle*>*>(Managed::NewArray(Managed::ClassOf<GUIStyle>(), 1));
}

namespace
{
using StyleTable = Managed::Dictionary<Managed::String*, GUIStyle*>;

// The table's key for a name: folded to lower case unit by unit, so that lookups ignore case
// without depending on the culture.
Managed::String* FoldedName(Managed::String* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    std::u16string units(name->Chars(), size_t(name->m_Length));
    for (char16_t& unit : units)
    {
        unit = static_cast<char16_t>(std::towlower(static_cast<wint_t>(unit)));
    }
    return Managed::NewStringUtf16(units.data(), int32_t(units.size()));
}

// The built-in style fields in the order the table is filled and empty fields are made.
GUIStyle** BuiltinSlot(GUISkin& skin, int index)
{
    GUIStyle** const slots[GUISkin::kBuiltinStyleCount] = {&skin.m_box,
                                                           &skin.m_button,
                                                           &skin.m_toggle,
                                                           &skin.m_label,
                                                           &skin.m_textField,
                                                           &skin.m_textArea,
                                                           &skin.m_window,
                                                           &skin.m_horizontalSlider,
                                                           &skin.m_horizontalSliderThumb,
                                                           &skin.m_verticalSlider,
                                                           &skin.m_verticalSliderThumb,
                                                           &skin.m_horizontalScrollbar,
                                                           &skin.m_horizontalScrollbarThumb,
                                                           &skin.m_horizontalScrollbarLeftButton,
                                                           &skin.m_horizontalScrollbarRightButton,
                                                           &skin.m_verticalScrollbar,
                                                           &skin.m_verticalScrollbarThumb,
                                                           &skin.m_verticalScrollbarUpButton,
                                                           &skin.m_verticalScrollbarDownButton,
                                                           &skin.m_ScrollView};
    return slots[index];
}

// Empty fields are made in this order: the window comes before the text styles.
constexpr int kCreationOrder[GUISkin::kBuiltinStyleCount] = {0,  1,  2,  3,  6,  4,  5,  7,  8,  9,
                                                             10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

const char* EventTypeText()
{
    static const char* const kNames[] = {"MouseDown",   "MouseUp",     "MouseMove", "MouseDrag",       "KeyDown",
                                         "KeyUp",       "ScrollWheel", "Repaint",   "Layout",          "DragUpdated",
                                         "DragPerform", "Ignore",      "Used",      "ValidateCommand", "ExecuteCommand",
                                         "DragExited",  "ContextClick"};
    Event* event = Event::get_current();
    if (event == nullptr)
    {
        return "";
    }
    const auto index = static_cast<uint32_t>(event->get_type());
    return index < std::size(kNames) ? kNames[index] : "";
}
} // namespace

void GUISkin::SkinChangedDelegate::Invoke()
{
    Managed::InvokeDelegate(this, nullptr, 0);
}

bool GUISkin::StyleEnumerator::MoveNext()
{
    return styles != nullptr && ++index < Managed::GetArrayLength(styles);
}

GUIStyle* GUISkin::StyleEnumerator::get_Current()
{
    if (styles == nullptr || index < 0 || index >= Managed::GetArrayLength(styles))
    {
        Managed::RaiseInvalidOperation("The enumerator is not on a style.");
    }
    return (*styles)[index];
}

void GUISkin::OnEnable()
{
    Apply();
}

void GUISkin::Apply()
{
    if (m_CustomStyles == nullptr)
    {
        Debug::Log(Managed::NewString(ScriptTexts::kGUISkinNoCustomStylesMessage));
    }
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    for (int index : kCreationOrder)
    {
        GUIStyle** slot = BuiltinSlot(*this, index);
        if (*slot == nullptr)
        {
            *slot = GUIStyle::New();
        }
    }
    auto* table = Managed::NewDictionary<Managed::String*, GUIStyle*>();
    styles = table;
    for (int index : kCreationOrder)
    {
        GUIStyle* style = *BuiltinSlot(*this, index);
        Managed::String* name = Managed::NewString(kGUISkinBuiltinStyleNames[index]);
        table->Set(name, style);
        style->set_name(name);
    }
    if (m_CustomStyles != nullptr)
    {
        for (int32_t i = 0; i < Managed::GetArrayLength(m_CustomStyles); ++i)
        {
            GUIStyle* style = (*m_CustomStyles)[i];
            if (style != nullptr)
            {
                table->Set(FoldedName(style->get_name()), style);
            }
        }
    }
    GUIStyle* error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (m_SkinChanged != nullptr)
    {
        m_SkinChanged->Invoke();
    }
}

GUIStyle* GUISkin::FindStyle(Managed::String* styleName)
{
    if (!op_Implicit(this))
    {
        Debug::LogError(Managed::NewString(ScriptTexts::kGUISkinNullMessage));
        return nullptr;
    }
    if (styles == nullptr)
    {
        BuildStyleCache();
    }
    Managed::String* key = FoldedName(styleName);
    if (key == nullptr)
    {
        return nullptr;
    }
    GUIStyle** found = static_cast<StyleTable*>(styles)->Find(key);
    return found != nullptr ? *found : nullptr;
}

GUIStyle* GUISkin::GetStyle(Managed::String* styleName)
{
    GUIStyle* style = FindStyle(styleName);
    if (style != nullptr)
    {
        return style;
    }
    const std::string name = styleName != nullptr ? Managed::ToUtf8(styleName) : "";
    const std::string skinName = op_Implicit(this) ? Managed::ToUtf8(get_name()) : "";
    char message[512];
    std::snprintf(message, sizeof(message), ScriptTexts::kGUISkinMissingStyleFormat, name.c_str(), skinName.c_str(),
                  EventTypeText());
    Debug::LogWarning(Managed::NewString(message));
    return get_error();
}

GUISkin::StyleEnumerator* GUISkin::GetEnumerator()
{
    if (styles == nullptr)
    {
        BuildStyleCache();
    }
    auto* table = static_cast<StyleTable*>(styles);
    auto* snapshot =
        reinterpret_cast<Managed::ArrayOf<GUIStyle*>*>(Managed::NewArray(Managed::ClassOf<GUIStyle>(), table->Count()));
    int32_t next = 0;
    table->ForEach([&](Managed::String*, GUIStyle* style) { (*snapshot)[next++] = style; });
    auto* enumerator = reinterpret_cast<StyleEnumerator*>(Managed::NewObject(Managed::ClassOf<StyleEnumerator>()));
    enumerator->styles = snapshot;
    enumerator->index = -1;
    return enumerator;
}

GUIStyle* GUISkin::get_error()
{
    if (ms_Error == nullptr)
    {
        ms_Error = GUIStyle::New();
    }
    return ms_Error;
}

void GUISkin::set_font(Font* value)
{
    if (current == this)
    {
        GUIStyle::SetDefaultFont(value);
    }
    m_Font = value;
    Apply();
}

void GUISkin::set_customStyles(Managed::ArrayOf<GUIStyle*>* value)
{
    m_CustomStyles = value;
    Apply();
}

namespace
{
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_GUISettings =
    Managed::ClassBuilder<GUISettings>(kEngineImage, "VorlaEngine", "GUISettings")
        .Serializable()
        .Field<&GUISettings::m_DoubleClickSelectsWord>("m_DoubleClickSelectsWord", kPrivate)
        .Attribute<SerializeField>()
        .Field<&GUISettings::m_TripleClickSelectsLine>("m_TripleClickSelectsLine", kPrivate)
        .Attribute<SerializeField>()
        .Field<&GUISettings::m_CursorColor>("m_CursorColor", kPrivate)
        .Attribute<SerializeField>()
        .Field<&GUISettings::m_CursorFlashSpeed>("m_CursorFlashSpeed", kPrivate)
        .Attribute<SerializeField>()
        .Field<&GUISettings::m_SelectionColor>("m_SelectionColor", kPrivate)
        .Attribute<SerializeField>()
        .Constructor<&GUISettings::Construct>()
        .Register();

using S = GUISkin;

Managed::Class* const s_SkinChangedDelegate = Managed::ClassHolder<GUISkin::SkinChangedDelegate>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "GUISkin/SkinChangedDelegate", {});

using E = GUISkin::StyleEnumerator;

Managed::Class* const s_StyleEnumerator =
    Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "GUISkin/StyleEnumerator")
        .Implements<Managed::Coroutine>()
        .Field<&E::styles>("styles", kPrivate)
        .Field<&E::index>("index", kPrivate)
        .Method<&E::MoveNext>("MoveNext", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&E::get_Current>("get_Current", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&E::Reset>("Reset", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();

#define STYLE_PROPERTY(property)                                                                                       \
    .Method<&S::get_##property>("get_" #property).Method<&S::set_##property>("set_" #property)

Managed::Class* const s_GUISkin =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "GUISkin")
        .Parent<ScriptableObject>()
        .Field<&S::m_Font>("m_Font", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_box>("m_box", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_button>("m_button", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_toggle>("m_toggle", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_label>("m_label", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_textField>("m_textField", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_textArea>("m_textArea", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_window>("m_window", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_horizontalSlider>("m_horizontalSlider", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_horizontalSliderThumb>("m_horizontalSliderThumb", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_verticalSlider>("m_verticalSlider", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_verticalSliderThumb>("m_verticalSliderThumb", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_horizontalScrollbar>("m_horizontalScrollbar", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_horizontalScrollbarThumb>("m_horizontalScrollbarThumb", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_horizontalScrollbarLeftButton>("m_horizontalScrollbarLeftButton", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_horizontalScrollbarRightButton>("m_horizontalScrollbarRightButton", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_verticalScrollbar>("m_verticalScrollbar", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_verticalScrollbarThumb>("m_verticalScrollbarThumb", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_verticalScrollbarUpButton>("m_verticalScrollbarUpButton", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_verticalScrollbarDownButton>("m_verticalScrollbarDownButton", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_ScrollView>("m_ScrollView", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_CustomStyles>("m_CustomStyles", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_Settings>("m_Settings", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::styles>("styles", kPrivate)
        .StaticField<GUIStyle*>("ms_Error", &S::ms_Error, kPrivate)
        .StaticField<GUISkin::SkinChangedDelegate*>("m_SkinChanged", &S::m_SkinChanged)
        .StaticField<GUISkin*>("current", &S::current)
        .Constructor<&S::Construct>()
        .Method<&S::OnEnable>("OnEnable")
        .Method<&S::Apply>("Apply")
        .Method<&S::BuildStyleCache>("BuildStyleCache")
        .Method<&S::MakeCurrent>("MakeCurrent")
        .Method<&S::FindStyle>("FindStyle")
        .Method<&S::GetStyle>("GetStyle")
        .Method<&S::GetEnumerator>("GetEnumerator", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&S::get_error>("get_error")
        .Method<&S::get_font>("get_font")
        .Method<&S::set_font>("set_font")
        .Method<&S::get_customStyles>("get_customStyles")
        .Method<&S::set_customStyles>("set_customStyles")
        .Method<&S::get_settings>("get_settings") STYLE_PROPERTY(box) STYLE_PROPERTY(button) STYLE_PROPERTY(toggle)
            STYLE_PROPERTY(label) STYLE_PROPERTY(textField) STYLE_PROPERTY(textArea) STYLE_PROPERTY(window)
                STYLE_PROPERTY(horizontalSlider) STYLE_PROPERTY(horizontalSliderThumb) STYLE_PROPERTY(verticalSlider)
                    STYLE_PROPERTY(verticalSliderThumb) STYLE_PROPERTY(horizontalScrollbar)
                        STYLE_PROPERTY(horizontalScrollbarThumb) STYLE_PROPERTY(horizontalScrollbarLeftButton)
                            STYLE_PROPERTY(horizontalScrollbarRightButton) STYLE_PROPERTY(verticalScrollbar)
                                STYLE_PROPERTY(verticalScrollbarThumb) STYLE_PROPERTY(verticalScrollbarUpButton)
                                    STYLE_PROPERTY(verticalScrollbarDownButton) STYLE_PROPERTY(scrollView)
        .Implements<Managed::EnumerableInterface>()
        .Register();
#undef STYLE_PROPERTY
} // namespace
} // namespace VorlaEngine
