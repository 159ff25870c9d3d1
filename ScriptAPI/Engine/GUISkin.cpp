/*
 * Connects the script-side GUIStyle to the engine's internal calls, sets the defaults of
 * GUISettings, and gives indexed access to the built-in styles of a GUISkin. A GUIStyle method
 * does no work of its own: it fetches a typed function from its call site and passes on its
 * arguments. The builder chains at the end describe the three classes to the managed runtime, and
 * run when the constants they initialise are set up. Names, fields and constructors given there
 * are what the managed side sees.
 */
#include "ScriptAPI/Engine/GUISkin.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"

namespace VorlaEngine
{
namespace
{
// Each site is identified by a managed signature in a string, while the C++ signature is given
// separately at Get. The compiler cannot compare the two, so a change to one must be made to the
// other. Because of constinit, the sites are ready before any dynamic initialiser runs, including
// the registrations below.
constinit Managed::InternalCallSite s_StyleInit("VorlaEngine.GUIStyle::Init()");
constinit Managed::InternalCallSite s_StyleCleanup("VorlaEngine.GUIStyle::Cleanup()");
constinit Managed::InternalCallSite s_StyleGetName("VorlaEngine.GUIStyle::get_name()");
constinit Managed::InternalCallSite s_StyleSetName("VorlaEngine.GUIStyle::set_name(System.String)");
constinit Managed::InternalCallSite s_StyleSetFont("VorlaEngine.GUIStyle::SetFontInternal(VorlaEngine.Font)");
constinit Managed::InternalCallSite s_StyleSetFontSize("VorlaEngine.GUIStyle::set_fontSize(System.Int32)");
// This call takes the native pointer as its first argument, where the others take the style
// object, and the trailing & stands for a result written through a pointer.
constinit Managed::InternalCallSite s_StyleCalcSize(
    "VorlaEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VorlaEngine.GUIContent,VorlaEngine.Vector2&)");
} // namespace

// The order must match the array in GetBuiltinStyle, because the two are joined by index alone: 4
// is "textfield" here and m_textField there. One name too many fails to compile, but one too few
// leaves a null pointer at the end without an error.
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

// No field is set here; the setup is left entirely to the engine's Init, just as Finalize leaves
// the release to Cleanup.
void GUIStyle::Construct(GUIStyle* self)
{
    s_StyleInit.Get<void(GUIStyle*)>()(self);
}

void GUIStyle::Finalize(Managed::Object* self)
{
    // A managed exception is dropped here so that it does not escape from the finalizer, where
    // there is no caller to handle it. Other C++ exception types are not caught.
    try
    {
        s_StyleCleanup.Get<void(GUIStyle*)>()(reinterpret_cast<GUIStyle*>(self));
    }
    catch (const Managed::ManagedException&)
    {
    }
}

Managed::String* GUIStyle::get_name()
{
    return s_StyleGetName.Get<Managed::String*(GUIStyle*)>()(this);
}

void GUIStyle::set_name(Managed::String* name)
{
    s_StyleSetName.Get<void(GUIStyle*, Managed::String*)>()(this, name);
}

void GUIStyle::set_font(Font* value)
{
    s_StyleSetFont.Get<void(GUIStyle*, Font*)>()(this, value);
}

void GUIStyle::set_fontSize(int32_t value)
{
    s_StyleSetFontSize.Get<void(GUIStyle*, int32_t)>()(this, value);
}

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 size;
    // The engine writes the result into the local through its address. Because m_Ptr is passed
    // instead of this, the call depends on the pointer the style holds at that moment.
    s_StyleCalcSize.Get<void(void*, GUIContent*, Vector2*)>()(m_Ptr, content, &size);
    return size;
}

void GUISettings::Construct(GUISettings* self)
{
    // These are the values of a newly constructed object. Colour components run from 0 to 1 with
    // alpha last, so the cursor is opaque white and the selection an opaque light blue.
    self->m_DoubleClickSelectsWord = true;
    self->m_TripleClickSelectsLine = true;
    self->m_CursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->m_CursorFlashSpeed = -1.0f;
    self->m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
}

GUIStyle* GUISkin::GetBuiltinStyle(int index)
{
    // The array is filled from the fields on every call, so a style replaced on the skin is seen
    // by the next lookup. The result is null both for an index out of range, such as -1, and for a
    // field that holds no style, so callers cannot tell these apart. Custom styles are not
    // reachable this way.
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
    // Only the base part is constructed. The font, styles and settings get no value here, so
    // GetBuiltinStyle can return null for a valid index.
    ScriptableObject::Construct(self);
}

namespace
{
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The native pointer is registered without the SerializeField attribute that the settings and skin
// fields carry. The finalizer is registered together with the constructor, so that what Init sets
// up is given back through Cleanup.
Managed::Class* const s_GUIStyle = Managed::ClassBuilder<GUIStyle>(kEngineImage, "VorlaEngine", "GUIStyle")
                                       .Serializable()
                                       .Field<&GUIStyle::m_Ptr>("m_Ptr", kPrivate)
                                       .Finalizer(&GUIStyle::Finalize)
                                       .Constructor<&GUIStyle::Construct>()
                                       .Method<&GUIStyle::get_name>("get_name")
                                       .Method<&GUIStyle::set_name>("set_name")
                                       .Method<&GUIStyle::set_font>("set_font")
                                       .Method<&GUIStyle::set_fontSize>("set_fontSize")
                                       .Method<&GUIStyle::CalcSize>("CalcSize")
                                       .Register();

// Attribute follows the Field it belongs to, so a new field has to be inserted after a complete
// pair, not between the two.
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

// The parent named here has to agree with Construct, which runs the ScriptableObject constructor
// first. The quoted field names are independent of the C++ members: renaming a member leaves the
// registered name as it was, and their capitals differ, as in m_box and m_ScrollView. A further
// built-in style needs an entry here as well as in the name table and in GetBuiltinStyle.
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
        .Constructor<&S::Construct>()
        .Register();
} // namespace
} // namespace VorlaEngine
