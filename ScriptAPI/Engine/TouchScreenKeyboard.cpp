/*
 * Gives script code an on-screen keyboard by wrapping native calls around a managed object. Open
 * allocates the object and runs Construct, which packs the options into a plain struct and hands
 * them to the native constructor helper. After that the instance methods pass the object itself to
 * the native side, until Destroy is called directly or through Finalize. Hiding the input and
 * asking for visibility take no object, so they concern no single keyboard. The initializers at
 * the end register the enumeration, the argument struct and the class.
 */
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine
{
namespace
{
// clang-format off
constinit Managed::InternalCallSite s_ConstructorHelper(
    "VorlaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(VorlaEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)");
// clang-format on
constinit Managed::InternalCallSite s_Destroy("VorlaEngine.TouchScreenKeyboard::Destroy()");
constinit Managed::InternalCallSite s_GetText("VorlaEngine.TouchScreenKeyboard::get_text()");
constinit Managed::InternalCallSite s_SetText("VorlaEngine.TouchScreenKeyboard::set_text(System.String)");
constinit Managed::InternalCallSite s_SetHideInput("VorlaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
constinit Managed::InternalCallSite s_GetActive("VorlaEngine.TouchScreenKeyboard::get_active()");
constinit Managed::InternalCallSite s_SetActive("VorlaEngine.TouchScreenKeyboard::set_active(System.Boolean)");
constinit Managed::InternalCallSite s_GetDone("VorlaEngine.TouchScreenKeyboard::get_done()");
constinit Managed::InternalCallSite s_GetWasCanceled("VorlaEngine.TouchScreenKeyboard::get_wasCanceled()");
constinit Managed::InternalCallSite s_GetVisible("VorlaEngine.TouchScreenKeyboard::get_visible()");
// Belongs to Application, not to this class; it supplies the platform code for the support test.
constinit Managed::InternalCallSite s_GetPlatform("VorlaEngine.Application::get_platform()");

using Self = TouchScreenKeyboard;
using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;
} // namespace

// Turns the options into the 32-bit fields native code reads. For example, EmailAddress with only
// autocorrection set gives keyboardType 7, autocorrection 1 and 0 in the other three fields. The
// two strings stay outside the struct and travel as separate arguments.
void TouchScreenKeyboard::Construct(TouchScreenKeyboard* self, Managed::String* text,
                                    TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                    bool secure, bool alert, Managed::String* textPlaceholder)
{
    Arguments arguments;
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    // The struct lives on this stack frame, so its address is good only until the call returns.
    self->TouchScreenKeyboard_InternalConstructorHelper(&arguments, text, textPlaceholder);
}

// The finalizer takes the base object type, hence the cast. It calls Destroy without looking at
// keyboardWrapper, so an object that was destroyed explicitly reaches the native call a second
// time when it is finalized.
void TouchScreenKeyboard::Finalize(Managed::Object* self)
{
    reinterpret_cast<TouchScreenKeyboard*>(self)->Destroy();
}

// Depends on nothing but its argument, so it can answer for a platform other than the running one.
// Codes outside the list give false: 8 is supported, 9 is not. It is not registered below, so only
// C++ code can call it.
bool TouchScreenKeyboard::IsSupportedOn(int32_t platform)
{
    switch (platform)
    {
        case 8:
        case 11:
        case 21:
        case 22:
        case 23:
        case 26:
            return true;
        default:
            return false;
    }
}

// Asks for the platform at every call and keeps no cached answer.
bool TouchScreenKeyboard::get_isSupported()
{
    return IsSupportedOn(s_GetPlatform.Get<int32_t()>()());
}

// The full form, to which both shorter overloads lead.
TouchScreenKeyboard* TouchScreenKeyboard::Open(Managed::String* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure, bool alert,
                                               Managed::String* textPlaceholder)
{
    auto* keyboard = reinterpret_cast<TouchScreenKeyboard*>(Managed::NewObject(Managed::ClassOf<Self>()));
    // Allocation and construction are separate steps here: the native keyboard is requested only
    // by this call, so it must come before the object is handed out.
    Construct(keyboard, text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    return keyboard;
}

// Leaves alert off and passes an empty managed string, not null, as the placeholder.
TouchScreenKeyboard* TouchScreenKeyboard::Open(Managed::String* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, Managed::NewString(""));
}

// As above, with secure off too: Open(text, type, true, false) reaches the full form as true,
// false, false, false and an empty placeholder.
TouchScreenKeyboard* TouchScreenKeyboard::Open(Managed::String* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, Managed::NewString(""));
}

void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(Arguments* arguments, Managed::String* text,
                                                                        Managed::String* textPlaceholder)
{
    s_ConstructorHelper.Get<void(Self*, Arguments*, Managed::String*, Managed::String*)>()(this, arguments, text,
                                                                                           textPlaceholder);
}

// Instance calls pass the object as an explicit first argument, which the name in the site's
// string doesn't mention; the signature given to Get has to include it.
void TouchScreenKeyboard::Destroy()
{
    s_Destroy.Get<void(Self*)>()(this);
}

Managed::String* TouchScreenKeyboard::get_text()
{
    return s_GetText.Get<Managed::String*(Self*)>()(this);
}

void TouchScreenKeyboard::set_text(Managed::String* value)
{
    s_SetText.Get<void(Self*, Managed::String*)>()(this, value);
}

// Static, so no object is passed and the setting isn't tied to one keyboard.
void TouchScreenKeyboard::set_hideInput(bool value)
{
    s_SetHideInput.Get<void(bool)>()(value);
}

bool TouchScreenKeyboard::get_active()
{
    return s_GetActive.Get<bool(Self*)>()(this);
}

void TouchScreenKeyboard::set_active(bool value)
{
    s_SetActive.Get<void(Self*, bool)>()(this, value);
}

bool TouchScreenKeyboard::get_done()
{
    return s_GetDone.Get<bool(Self*)>()(this);
}

bool TouchScreenKeyboard::get_wasCanceled()
{
    return s_GetWasCanceled.Get<bool(Self*)>()(this);
}

bool TouchScreenKeyboard::get_visible()
{
    return s_GetVisible.Get<bool()>()();
}

namespace
{
using Managed::String;
using Type = TouchScreenKeyboardType;

// Pairs each name script code sees with its value; a new enumerator in the header needs an entry
// here as well. The table stands before the registration that reads it, because initializers in
// one file run in order.
Detail::EnumMember<Type> s_KeyboardTypeMembers[] = {
    {"Default", Type::Default},
    {"ASCIICapable", Type::ASCIICapable},
    {"NumbersAndPunctuation", Type::NumbersAndPunctuation},
    {"URL", Type::URL},
    {"NumberPad", Type::NumberPad},
    {"PhonePad", Type::PhonePad},
    {"NamePhonePad", Type::NamePhonePad},
    {"EmailAddress", Type::EmailAddress},
};

Managed::Class* const s_KeyboardType =
    Detail::RegisterEnum("VorlaEngine", "TouchScreenKeyboardType", s_KeyboardTypeMembers);

// Native code receives this struct by address, so the fields, their order and their 32-bit width
// form a contract with it.
Managed::Class* const s_Arguments =
    Managed::ClassBuilder<Arguments>(kEngineImage, "VorlaEngine",
                                     "TouchScreenKeyboard_InternalConstructorHelperArguments")
        .Field<&Arguments::keyboardType>("keyboardType")
        .Field<&Arguments::autocorrection>("autocorrection")
        .Field<&Arguments::multiline>("multiline")
        .Field<&Arguments::secure>("secure")
        .Field<&Arguments::alert>("alert")
        .Register();

// The three Open methods share one managed name, so each cast picks an overload by its parameter
// list; a changed signature must be changed here too.
Managed::Class* const s_TouchScreenKeyboard =
    Managed::ClassBuilder<Self>(kEngineImage, "VorlaEngine", "TouchScreenKeyboard")
        .Field<&Self::keyboardWrapper>("keyboardWrapper", Managed::kFieldPrivate)
        .Finalizer(&Self::Finalize)
        .Constructor<&Self::Construct>()
        .Method<&Self::get_isSupported>("get_isSupported")
        .Method<static_cast<Self* (*)(String*, Type, bool, bool, bool, bool, String*)>(&Self::Open)>("Open")
        .Method<static_cast<Self* (*)(String*, Type, bool, bool, bool)>(&Self::Open)>("Open")
        .Method<static_cast<Self* (*)(String*, Type, bool, bool)>(&Self::Open)>("Open")
        .Method<&Self::TouchScreenKeyboard_InternalConstructorHelper>("TouchScreenKeyboard_InternalConstructorHelper",
                                                                      Managed::kMethodPrivate)
        .Method<&Self::Destroy>("Destroy")
        .Method<&Self::get_text>("get_text")
        .Method<&Self::set_text>("set_text")
        .Method<&Self::set_hideInput>("set_hideInput")
        .Method<&Self::get_active>("get_active")
        .Method<&Self::set_active>("set_active")
        .Method<&Self::get_done>("get_done")
        .Method<&Self::get_wasCanceled>("get_wasCanceled")
        .Method<&Self::get_visible>("get_visible")
        .Register();
} // namespace
} // namespace VorlaEngine
