/*
 * Fills content objects for controls and hands out shared ones, so that showing a plain text needs
 * no new object. The shared instances are made on first use, and get_none, Temp and
 * ClearStaticCache ensure they exist before touching them. Temp refills a single instance, so its
 * result holds only until the next call. The end of the code registers the class with the managed
 * runtime.
 */
#include "ScriptAPI/Engine/GUI/GUIContent.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::String* Empty()
{
    return Managed::NewString("");
}

// The class's statics, made together on first use as the class's initialisation makes them.
void EnsureStatics()
{
    // s_None is assigned last below, so a non-null value means that all four exist. If an
    // allocation raises partway, the next call starts over.
    if (GUIContent::s_None != nullptr)
    {
        return;
    }
    GUIContent::s_Text = GUIContent::New(Empty());
    GUIContent::s_Image = GUIContent::New(Empty());
    GUIContent::s_TextImage = GUIContent::New(Empty());
    GUIContent::s_None = GUIContent::New(Empty());
}
} // namespace

void GUIContent::Construct(GUIContent* self)
{
    self->m_Text = Empty();
    self->m_Image = nullptr;
    self->m_Tooltip = Empty();
}

void GUIContent::ConstructText(GUIContent* self, Managed::String* text)
{
    ConstructFull(self, text, nullptr, Empty());
}

// Stores the references as given, null included; the strings and the image are shared with the
// caller, not cloned.
void GUIContent::ConstructFull(GUIContent* self, Managed::String* text, Texture* image, Managed::String* tooltip)
{
    self->m_Text = text;
    self->m_Image = image;
    self->m_Tooltip = tooltip;
}

void GUIContent::ConstructCopy(GUIContent* self, GUIContent* source)
{
    if (source == nullptr)
    {
        Managed::RaiseNullReference();
    }
    ConstructFull(self, source->m_Text, source->m_Image, source->m_Tooltip);
}

GUIContent* GUIContent::New(Managed::String* text)
{
    auto* content = reinterpret_cast<GUIContent*>(Managed::NewObject(Managed::ClassOf<GUIContent>()));
    ConstructText(content, text);
    return content;
}

GUIContent* GUIContent::get_none()
{
    EnsureStatics();
    return s_None;
}

GUIContent* GUIContent::Temp(Managed::String* text)
{
    EnsureStatics();
    // Temp("A") followed by Temp("B") returns the same object twice, and both pointers then read
    // "B". A caller that has to keep a content makes its own with New.
    s_Text->m_Text = text;
    return s_Text;
}

void GUIContent::ClearStaticCache()
{
    EnsureStatics();
    // s_None is left out and keeps its empty strings. The temporaries get null instead of empty
    // strings; Temp sets the text again, but the image and tooltip stay null until something sets
    // them.
    for (GUIContent* shared : {s_Text, s_Image, s_TextImage})
    {
        shared->m_Text = nullptr;
        shared->m_Image = nullptr;
        shared->m_Tooltip = nullptr;
    }
}

namespace
{
using C = GUIContent;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// Runs during static initialisation. The fields are registered as private although the C++ members
// are public, and the four constructors are told apart by their parameters.
Managed::Class* const s_GUIContent = Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "GUIContent")
                                         .Serializable()
                                         .Field<&C::m_Text>("m_Text", kPrivate)
                                         .Field<&C::m_Image>("m_Image", kPrivate)
                                         .Field<&C::m_Tooltip>("m_Tooltip", kPrivate)
                                         .StaticField<GUIContent*>("s_Text", &C::s_Text, kPrivate)
                                         .StaticField<GUIContent*>("s_Image", &C::s_Image, kPrivate)
                                         .StaticField<GUIContent*>("s_TextImage", &C::s_TextImage, kPrivate)
                                         .StaticField<GUIContent*>("s_None", &C::s_None, kPrivate)
                                         .Constructor<&C::Construct>()
                                         .Constructor<&C::ConstructText>()
                                         .Constructor<&C::ConstructFull>()
                                         .Constructor<&C::ConstructCopy>()
                                         .Method<&C::get_text>("get_text")
                                         .Method<&C::set_text>("set_text")
                                         .Method<&C::get_image>("get_image")
                                         .Method<&C::set_image>("set_image")
                                         .Method<&C::get_tooltip>("get_tooltip")
                                         .Method<&C::set_tooltip>("set_tooltip")
                                         .Method<&C::get_none>("get_none")
                                         .Method<&C::Temp>("Temp")
                                         .Method<&C::ClearStaticCache>("ClearStaticCache")
                                         .Register();
} // namespace
} // namespace VorlaEngine
