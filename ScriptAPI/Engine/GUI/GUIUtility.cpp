/*
 * Opens and closes a script GUI pass and gives scripts access to control ids, focus and the
 * clipboard text. `BeginGUI` records the skin mode and instance id in statics that
 * `GetDefaultSkin` and `EndGUI` read later, so it has to come first. A pass ends through `EndGUI`,
 * or through `EndGUIFromException` when an `ExitGUIException` cut it short, and both finish with
 * the native exit call. State that a control keeps between events is held in a dictionary keyed by
 * control id.
 */
#include "ScriptAPI/Engine/GUI/GUIUtility.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
namespace
{
// `FocusType` appears in the signature texts, but the calls below pass it as `int32_t`.
constinit Managed::InternalCallSite s_GetDefaultSkin("VorlaEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
constinit Managed::InternalCallSite
    s_GetControlID("VorlaEngine.GUIUtility::GetControlID(System.Int32,VorlaEngine.FocusType)");
constinit Managed::InternalCallSite s_GetNextControlID2("VorlaEngine.GUIUtility::INTERNAL_CALL_Internal_"
                                                        "GetNextControlID2(System.Int32,VorlaEngine.FocusType,"
                                                        "VorlaEngine.Rect&)");
constinit Managed::InternalCallSite s_GetHotControl("VorlaEngine.GUIUtility::Internal_GetHotControl()");
constinit Managed::InternalCallSite s_SetHotControl("VorlaEngine.GUIUtility::Internal_SetHotControl(System.Int32)");
constinit Managed::InternalCallSite s_GetKeyboardControl("VorlaEngine.GUIUtility::get_keyboardControl()");
constinit Managed::InternalCallSite s_SetKeyboardControl("VorlaEngine.GUIUtility::set_keyboardControl(System.Int32)");
constinit Managed::InternalCallSite s_SetMouseUsed("VorlaEngine.GUIUtility::set_mouseUsed(System.Boolean)");
constinit Managed::InternalCallSite s_GetCopyBuffer("VorlaEngine.GUIUtility::get_systemCopyBuffer()");
constinit Managed::InternalCallSite s_SetCopyBuffer("VorlaEngine.GUIUtility::set_systemCopyBuffer(System.String)");
constinit Managed::InternalCallSite s_GetGUIDepth("VorlaEngine.GUIUtility::Internal_GetGUIDepth()");
constinit Managed::InternalCallSite s_ExitGUI("VorlaEngine.GUIUtility::Internal_ExitGUI()");

// Accepts null and answers false, which lets callers pass an inner exception without testing it
// first.
bool IsExitGUI(const Managed::Object* exception)
{
    return exception != nullptr && Managed::IsInstanceOf(exception, Managed::ClassOf<ExitGUIException>());
}
} // namespace

// The exception carries no data of its own: `EndGUIFromException` looks at its class alone.
void ExitGUIException::Construct(ExitGUIException*) {}

// Turns a script type into its class and leaves the caching to the other overload. A null type and
// a type without a class both raise the same argument-null exception.
Managed::Object* GUIStateObjects::GetStateObject(Managed::TypeObject* type, int32_t controlID)
{
    Managed::Class* klass = type != nullptr ? Managed::GetClassFromSystemType(type) : nullptr;
    if (klass == nullptr)
    {
        Managed::RaiseArgumentNull("t");
    }
    return GetStateObject(klass, controlID);
}

// Returns the object stored for `controlID`, or creates and stores one if there is none of the
// requested class. The caller can thus cast the result to the class it asked for.
Managed::Object* GUIStateObjects::GetStateObject(Managed::Class* klass, int32_t controlID)
{
    if (s_StateCache == nullptr)
    {
        s_StateCache = Managed::NewDictionary<int32_t, Managed::Object*>();
    }
    Managed::Object** found = s_StateCache->Find(controlID);
    // The class has to match exactly; an object of a derived class doesn't count. If id 7 holds an
    // object of class A and B is requested, a new B takes its place and the state in A is dropped
    // from the cache.
    if (found != nullptr && *found != nullptr && Managed::GetObjectClass(*found) == klass)
    {
        return *found;
    }
    Managed::Object* state = Managed::NewObject(klass);
    Managed::Object* exception = nullptr;
    Managed::RunConstructor(state, &exception);
    // The constructor reports failure through a pointer, so it is raised by hand. Doing this
    // before `Set` keeps a partly constructed object out of the cache and leaves the former entry
    // in place.
    if (exception != nullptr)
    {
        Managed::Raise(exception);
    }
    s_StateCache->Set(controlID, state);
    return state;
}

// Sets up the state one GUI pass relies on. `useGUILayout` is an integer flag: 0 skips the layout
// setup and any other value runs it.
void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_SkinMode = skinMode;
    // Remembered so that `EndGUI` can select this instance's layout list again.
    s_OriginalID = instanceID;
    // Drops the skin set earlier, so one script's choice doesn't carry over to the next pass.
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    // Cleared last, so that a change reported afterwards comes from this pass's controls.
    GUI::set_changed(false);
}

// Finishes the pass. Layout is computed only during a `Layout` event: type 1 uses the normal path,
// type 2 the editor window path, and other values compute none.
void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        Event* current = Event::get_current();
        if (current != nullptr && current->get_type() == EventType::Layout)
        {
            if (layoutType == 1)
            {
                GUILayoutUtility::Layout();
            }
            else if (layoutType == 2)
            {
                GUILayoutUtility::LayoutFromEditorWindow();
            }
        }
        // Runs for all event types, since the script may have switched to another list since
        // `BeginGUI`.
        GUILayoutUtility::SelectIDList(s_OriginalID, false);
        GUIContent::ClearStaticCache();
    }
    catch (...)
    {
        // C++ has no `finally`, so the exit call is written twice: here for the failing path, then
        // rethrowing, and after the block for the normal one. The second stands outside the `try`,
        // so an exception from it can't trigger another exit.
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

// True means that the exception was a request to leave the GUI and the native pass has been ended.
// False means that nothing was done and the caller still has to deal with the exception.
bool GUIUtility::EndGUIFromException(Managed::ExceptionObject* exception)
{
    if (exception == nullptr)
    {
        return false;
    }
    // Looks one level deep, which covers an exit exception wrapped once by another. One nested two
    // levels down isn't recognized.
    if (!IsExitGUI(exception) && !IsExitGUI(exception->m_InnerException))
    {
        return false;
    }
    Internal_ExitGUI();
    return true;
}

// Raises an argument exception unless a GUI pass is running: depth 0 fails, depth 1 passes.
void GUIUtility::CheckOnGUI()
{
    if (Internal_GetGUIDepth() <= 0)
    {
        Managed::RaiseArgument(ScriptTexts::kGUIOutsideOnGUIMessage);
    }
}

// Depends on the mode stored by the latest `BeginGUI`.
GUISkin* GUIUtility::GetDefaultSkin()
{
    return s_GetDefaultSkin.Get<GUISkin*(int32_t)>()(s_SkinMode);
}

// Without a rectangle the id comes from a different native function than in the two overloads
// below.
int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return s_GetControlID.Get<int32_t(int32_t, int32_t)>()(hint, static_cast<int32_t>(focus));
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    return Internal_GetNextControlID2(hint, focus, position);
}

// Has no hint to offer, so it passes 0.
int32_t GUIUtility::GetControlID(FocusType focus, Rect position)
{
    return Internal_GetNextControlID2(0, focus, position);
}

int32_t GUIUtility::Internal_GetNextControlID2(int32_t hint, FocusType focusType, Rect rect)
{
    return s_GetNextControlID2.Get<int32_t(int32_t, int32_t, const Rect&)>()(hint, static_cast<int32_t>(focusType),
                                                                             rect);
}

// Not cached here: the value lives on the native side, and each read fetches it.
int32_t GUIUtility::get_hotControl()
{
    return s_GetHotControl.Get<int32_t()>()();
}

void GUIUtility::set_hotControl(int32_t value)
{
    s_SetHotControl.Get<void(int32_t)>()(value);
}

int32_t GUIUtility::get_keyboardControl()
{
    return s_GetKeyboardControl.Get<int32_t()>()();
}

void GUIUtility::set_keyboardControl(int32_t value)
{
    s_SetKeyboardControl.Get<void(int32_t)>()(value);
}

void GUIUtility::set_mouseUsed(bool value)
{
    s_SetMouseUsed.Get<void(bool)>()(value);
}

Managed::String* GUIUtility::get_systemCopyBuffer()
{
    return s_GetCopyBuffer.Get<Managed::String*()>()();
}

void GUIUtility::set_systemCopyBuffer(Managed::String* value)
{
    s_SetCopyBuffer.Get<void(Managed::String*)>()(value);
}

Managed::Object* GUIUtility::GetStateObject(Managed::TypeObject* type, int32_t controlID)
{
    return GUIStateObjects::GetStateObject(type, controlID);
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return s_GetGUIDepth.Get<int32_t()>()();
}

// Both ways of ending a pass come through here, `EndGUI` and `EndGUIFromException`, once per pass.
void GUIUtility::Internal_ExitGUI()
{
    s_ExitGUI.Get<void()>()();
}

namespace
{
Detail::EnumMember<FocusType> s_FocusTypeMembers[] = {
    {"Native", FocusType::Native},
    {"Keyboard", FocusType::Keyboard},
    {"Passive", FocusType::Passive},
};

Managed::Class* const s_FocusType = Detail::RegisterEnum("VorlaEngine", "FocusType", s_FocusTypeMembers);

// The parent class makes it throwable from scripts and lets `IsExitGUI` test any `ExceptionObject`
// against it.
Managed::Class* const s_ExitGUIException =
    Managed::ClassBuilder<ExitGUIException>(kEngineImage, "VorlaEngine", "ExitGUIException")
        .Parent<Managed::ExceptionObject>()
        .Constructor<&ExitGUIException::Construct>()
        .Register();

using SO = GUIStateObjects;

// The cast selects the overload taking a script type, the only one exposed; the one taking a
// `Managed::Class*` is for native callers.
Managed::Class* const s_GUIStateObjects =
    Managed::ClassBuilder<SO>(kEngineImage, "VorlaEngine", "GUIStateObjects")
        .StaticField<Managed::Dictionary<int32_t, Managed::Object*>*>("s_StateCache", &SO::s_StateCache,
                                                                      Managed::kFieldPrivate)
        .Method<static_cast<Managed::Object* (*)(Managed::TypeObject*, int32_t)>(&SO::GetStateObject)>("GetStateObject")
        .Register();

using U = GUIUtility;

// The three `GetControlID` overloads share one script name and are told apart by their parameter
// lists, hence the casts. A plain `&U::GetControlID` wouldn't compile.
Managed::Class* const s_GUIUtility =
    Managed::ClassBuilder<U>(kEngineImage, "VorlaEngine", "GUIUtility")
        .StaticField<int32_t>("s_SkinMode", &U::s_SkinMode, Managed::kFieldPrivate)
        .StaticField<int32_t>("s_OriginalID", &U::s_OriginalID, Managed::kFieldPrivate)
        .Method<&U::BeginGUI>("BeginGUI")
        .Method<&U::EndGUI>("EndGUI")
        .Method<&U::EndGUIFromException>("EndGUIFromException")
        .Method<&U::CheckOnGUI>("CheckOnGUI")
        .Method<&U::GetDefaultSkin>("GetDefaultSkin")
        .Method<static_cast<int32_t (*)(int32_t, FocusType)>(&U::GetControlID)>("GetControlID")
        .Method<static_cast<int32_t (*)(int32_t, FocusType, Rect)>(&U::GetControlID)>("GetControlID")
        .Method<static_cast<int32_t (*)(FocusType, Rect)>(&U::GetControlID)>("GetControlID")
        .Method<&U::Internal_GetNextControlID2>("Internal_GetNextControlID2")
        .Method<&U::get_hotControl>("get_hotControl")
        .Method<&U::set_hotControl>("set_hotControl")
        .Method<&U::get_keyboardControl>("get_keyboardControl")
        .Method<&U::set_keyboardControl>("set_keyboardControl")
        .Method<&U::set_mouseUsed>("set_mouseUsed")
        .Method<&U::get_systemCopyBuffer>("get_systemCopyBuffer")
        .Method<&U::set_systemCopyBuffer>("set_systemCopyBuffer")
        .Method<static_cast<Managed::Object* (*)(Managed::TypeObject*, int32_t)>(&U::GetStateObject)>("GetStateObject")
        .Method<&U::Internal_GetGUIDepth>("Internal_GetGUIDepth")
        .Method<&U::Internal_ExitGUI>("Internal_ExitGUI")
        .Register();
} // namespace
} // namespace VorlaEngine
