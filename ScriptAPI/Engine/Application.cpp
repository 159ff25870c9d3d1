/*
 * Gives scripts the application-wide services: log handlers, level loading, platform and path
 * queries, and quitting. Most calls go straight to native code through a call site; the state kept
 * here is three static delegate fields for logging. Adding a handler stores the combined chain and
 * then tells the native side through SetLogCallbackDefined, while messages enter through
 * CallLogCallback, which runs the chains. LoadLevel and get_isMobilePlatform are built on other
 * calls of the class. The enums and the delegate type are registered ahead of Application itself.
 */
#include "ScriptAPI/Engine/Application.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AsyncOperation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
// Null means that no handler is set, which CallLogCallback tests for. The addresses of these three
// fields are registered with the script class below, so C++ and scripts work on the same storage.
Application::LogCallback* Application::s_LogCallbackHandler = nullptr;
Application::LogCallback* Application::s_LogCallbackHandlerThreaded = nullptr;
// Remembers the last handler given to RegisterLogCallback, so that the next call can take it out
// again.
Application::LogCallback* Application::s_RegisterLogCallbackDeprecated = nullptr;

namespace
{
// Application is a static class, so no object comes before the arguments in the function types
// given to these sites.
constinit Managed::InternalCallSite
    s_SetLogCallbackDefined("VorlaEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)");
constinit Managed::InternalCallSite s_Quit("VorlaEngine.Application::Quit()");
constinit Managed::InternalCallSite s_LoadLevelAsync(
    "VorlaEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)");
constinit Managed::InternalCallSite s_IsLoadingLevel("VorlaEngine.Application::get_isLoadingLevel()");
constinit Managed::InternalCallSite s_IsPlaying("VorlaEngine.Application::get_isPlaying()");
constinit Managed::InternalCallSite s_IsEditor("VorlaEngine.Application::get_isEditor()");
constinit Managed::InternalCallSite s_IsWebPlayer("VorlaEngine.Application::get_isWebPlayer()");
constinit Managed::InternalCallSite s_Platform("VorlaEngine.Application::get_platform()");
constinit Managed::InternalCallSite s_DataPath("VorlaEngine.Application::get_dataPath()");
constinit Managed::InternalCallSite s_StreamingAssetsPath("VorlaEngine.Application::get_streamingAssetsPath()");
constinit Managed::InternalCallSite s_PersistentDataPath("VorlaEngine.Application::get_persistentDataPath()");
constinit Managed::InternalCallSite s_OpenURL("VorlaEngine.Application::OpenURL(System.String)");
constinit Managed::InternalCallSite s_SetTargetFrameRate("VorlaEngine.Application::set_targetFrameRate(System.Int32)");
constinit Managed::InternalCallSite s_InternetReachability("VorlaEngine.Application::get_internetReachability()");

using LogCallback = Application::LogCallback;

// The combined delegate as a LogCallback; anything else is refused as a failed cast would be.
LogCallback* AsLogCallback(Managed::Delegate* combined)
{
    // Null passes without a type check: it is a valid chain, the one left when the last handler is
    // removed.
    if (combined != nullptr && !Managed::IsInstanceOf(combined, Managed::ClassOf<LogCallback>()))
    {
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       ScriptTexts::kInvalidCastMessage);
    }
    return static_cast<LogCallback*>(combined);
}

LogCallback* Combined(LogCallback* handlers, LogCallback* value)
{
    // Delegates are immutable, so the longer chain comes back as a result and the caller has to
    // store it; the old chain is not changed.
    return AsLogCallback(Managed::CombineDelegates(handlers, value));
}

LogCallback* Removed(LogCallback* handlers, LogCallback* value)
{
    return AsLogCallback(Managed::RemoveDelegate(handlers, value));
}

void InvokeLogCallback(LogCallback* handlers, Managed::String* logString, Managed::String* stackTrace, LogType type)
{
    // The strings go in as their object pointers, but the enum is a value type and goes in by
    // address. That address is of this function's own parameter, so it holds only while the call
    // runs.
    void* args[] = {logString, stackTrace, &type};
    // The count has to match both the array above and the parameters registered for the delegate:
    // two strings and a LogType.
    Managed::InvokeDelegate(handlers, args, 3);
}
} // namespace

void Application::add_logMessageReceived(LogCallback* value)
{
    // The chain is stored before the native side is told, so a message sent as soon as logging is
    // switched on already finds the handler.
    s_LogCallbackHandler = Combined(s_LogCallbackHandler, value);
    // The second argument repeats whether a threaded chain exists. With one present the call is
    // (true, true), otherwise (true, false); a fixed false would tell the native side that there
    // are no threaded handlers even when there are.
    SetLogCallbackDefined(true, s_LogCallbackHandlerThreaded != nullptr);
}

void Application::remove_logMessageReceived(LogCallback* value)
{
    // Only the field changes; the native side is not told, even when the chain becomes null.
    // CallLogCallback may therefore still be called with no handlers left, and its null tests
    // cover that.
    s_LogCallbackHandler = Removed(s_LogCallbackHandler, value);
}

void Application::add_logMessageReceivedThreaded(LogCallback* value)
{
    s_LogCallbackHandlerThreaded = Combined(s_LogCallbackHandlerThreaded, value);
    // The threaded flag is simply true here, where add_logMessageReceived has to work it out from
    // the field.
    SetLogCallbackDefined(true, true);
}

void Application::remove_logMessageReceivedThreaded(LogCallback* value)
{
    s_LogCallbackHandlerThreaded = Removed(s_LogCallbackHandlerThreaded, value);
}

void Application::RegisterLogCallback(LogCallback* handler)
{
    // The one-argument form is the public one and registers for main-thread messages; the overload
    // with the flag is registered as private.
    RegisterLogCallback(handler, false);
}

// Keeps at most one handler set by this route, unlike the add methods, which pile handlers up.
// After a call with A and then one with B, A has been taken out and B is in; handlers added by
// other means stay in their chains.
void Application::RegisterLogCallback(LogCallback* handler, bool threaded)
{
    if (s_RegisterLogCallbackDeprecated != nullptr)
    {
        // The field does not record which chain the old handler went into, so it is removed from
        // both. Removing a delegate from a chain that does not hold it leaves the chain as it was.
        remove_logMessageReceived(s_RegisterLogCallbackDeprecated);
        remove_logMessageReceivedThreaded(s_RegisterLogCallbackDeprecated);
    }
    // Must come after the removal above, which still needs the old handler. It is stored even when
    // null, so that a later call does not try to remove a handler that has already gone.
    s_RegisterLogCallbackDeprecated = handler;
    if (handler == nullptr)
    {
        // Null only unregisters: the previous handler is out by now and there is nothing to add.
        return;
    }
    if (threaded)
    {
        add_logMessageReceivedThreaded(handler);
    }
    else
    {
        add_logMessageReceived(handler);
    }
}

// Runs the handlers for one message. One logged on the main thread reaches both chains, plain
// handlers first; one from another thread reaches the threaded chain alone.
void Application::CallLogCallback(Managed::String* logString, Managed::String* stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    if (invokedOnMainThread && s_LogCallbackHandler != nullptr)
    {
        InvokeLogCallback(s_LogCallbackHandler, logString, stackTrace, type);
    }
    // There is no thread test here, so threaded handlers can run off the main thread and must be
    // written for that. This is a separate if and not an else, since main-thread messages go to
    // them too.
    if (s_LogCallbackHandlerThreaded != nullptr)
    {
        InvokeLogCallback(s_LogCallbackHandlerThreaded, logString, stackTrace, type);
    }
}

void Application::SetLogCallbackDefined(bool defined, bool threaded)
{
    s_SetLogCallbackDefined.Get<void(bool, bool)>()(defined, threaded);
}

void Application::Quit()
{
    s_Quit.Get<void()>()();
}

// The level is given by name or by index; LoadLevel passes a null name to choose by index.
// LoadLevel also tests the returned handle for null before using it.
AsyncOperation* Application::LoadLevelAsync(Managed::String* name, int32_t index, bool additive,
                                            bool mustCompleteNextFrame)
{
    return s_LoadLevelAsync.Get<AsyncOperation*(Managed::String*, int32_t, bool, bool)>()(name, index, additive,
                                                                                          mustCompleteNextFrame);
}

bool Application::get_isLoadingLevel()
{
    return s_IsLoadingLevel.Get<bool()>()();
}

bool Application::get_isPlaying()
{
    return s_IsPlaying.Get<bool()>()();
}

bool Application::get_isEditor()
{
    return s_IsEditor.Get<bool()>()();
}

bool Application::get_isWebPlayer()
{
    return s_IsWebPlayer.Get<bool()>()();
}

RuntimePlatform Application::get_platform()
{
    return s_Platform.Get<RuntimePlatform()>()();
}

Managed::String* Application::get_dataPath()
{
    return s_DataPath.Get<Managed::String*()>()();
}

Managed::String* Application::get_streamingAssetsPath()
{
    return s_StreamingAssetsPath.Get<Managed::String*()>()();
}

Managed::String* Application::get_persistentDataPath()
{
    return s_PersistentDataPath.Get<Managed::String*()>()();
}

void Application::OpenURL(Managed::String* url)
{
    s_OpenURL.Get<void(Managed::String*)>()(url);
}

void Application::set_targetFrameRate(int32_t value)
{
    s_SetTargetFrameRate.Get<void(int32_t)>()(value);
}

NetworkReachability Application::get_internetReachability()
{
    return s_InternetReachability.Get<NetworkReachability()>()();
}

// The handle is dropped at once: its reference goes back now rather than when it is collected,
// and the loading queue keeps its own.
void Application::LoadLevel(int32_t index)
{
    // The arguments ask for the level at this index, not additive, to be completed in the next
    // frame. The handle is in scope only inside the if, so nothing can use it after
    // InternalDestroy.
    if (AsyncOperation* dropped = LoadLevelAsync(nullptr, index, false, true))
    {
        dropped->InternalDestroy();
    }
}

// Asks the native side for the platform once and compares the answer with a fixed list.
bool Application::get_isMobilePlatform()
{
    switch (get_platform())
    {
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::Android:
        case RuntimePlatform::WP8Player:
        case RuntimePlatform::BlackBerryPlayer:
        case RuntimePlatform::TizenPlayer:
            return true;
        // Every platform not listed above counts as not mobile, PSP2 and SamsungTVPlayer among
        // them, and so will a new enumerator until it gets a case here.
        default:
            return false;
    }
}

namespace
{
using Detail::EnumMember;
using P = RuntimePlatform;

// The older names of the store players share their codes with the newer ones.
EnumMember<P> s_RuntimePlatformMembers[] = {
    {"OSXEditor", P::OSXEditor},
    {"OSXPlayer", P::OSXPlayer},
    {"WindowsPlayer", P::WindowsPlayer},
    {"OSXWebPlayer", P::OSXWebPlayer},
    {"OSXDashboardPlayer", P::OSXDashboardPlayer},
    {"WindowsWebPlayer", P::WindowsWebPlayer},
    {"WindowsEditor", P::WindowsEditor},
    {"IPhonePlayer", P::IPhonePlayer},
    {"XBOX360", P::XBOX360},
    {"PS3", P::PS3},
    {"Android", P::Android},
    {"NaCl", P::NaCl},
    {"FlashPlayer", P::FlashPlayer},
    {"LinuxPlayer", P::LinuxPlayer},
    {"WebGLPlayer", P::WebGLPlayer},
    {"MetroPlayerX86", P::WSAPlayerX86},
    {"WSAPlayerX86", P::WSAPlayerX86},
    {"MetroPlayerX64", P::WSAPlayerX64},
    {"WSAPlayerX64", P::WSAPlayerX64},
    {"MetroPlayerARM", P::WSAPlayerARM},
    {"WSAPlayerARM", P::WSAPlayerARM},
    {"WP8Player", P::WP8Player},
    {"BlackBerryPlayer", P::BlackBerryPlayer},
    {"TizenPlayer", P::TizenPlayer},
    {"PSP2", P::PSP2},
    {"PS4", P::PS4},
    {"PSM", P::PSM},
    {"XboxOne", P::XboxOne},
    {"SamsungTVPlayer", P::SamsungTVPlayer},
};

EnumMember<NetworkReachability> s_ReachabilityMembers[] = {
    {"NotReachable", NetworkReachability::NotReachable},
    {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
    {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork},
};

// CallLogCallback passes one of these values on to the handlers as their third argument.
EnumMember<LogType> s_LogTypeMembers[] = {
    {"Error", LogType::Error}, {"Assert", LogType::Assert},       {"Warning", LogType::Warning},
    {"Log", LogType::Log},     {"Exception", LogType::Exception},
};

// Names that share a code, such as MetroPlayerX86 and WSAPlayerX86, are separate entries with one
// value, so scripts that use either name compare equal.
Managed::Class* const s_RuntimePlatform =
    Detail::RegisterEnum("VorlaEngine", "RuntimePlatform", s_RuntimePlatformMembers);
Managed::Class* const s_NetworkReachability =
    Detail::RegisterEnum("VorlaEngine", "NetworkReachability", s_ReachabilityMembers);
Managed::Class* const s_LogType = Detail::RegisterEnum("VorlaEngine", "LogType", s_LogTypeMembers);

// The class is stored twice: in this variable and in ClassHolder, which ties it to the C++ type
// LogCallback. The three slots fix the parameter order that InvokeLogCallback must follow. Statics
// within a file are initialized from top to bottom, so LogType is already registered when its slot
// is used here.
Managed::Class* const s_LogCallback = Managed::ClassHolder<LogCallback>::klass = Managed::RegisterDelegate(
    kEngineImage, "VorlaEngine", "Application/LogCallback",
    {Managed::TypeSlot<Managed::String*>(), Managed::TypeSlot<Managed::String*>(), Managed::TypeSlot<LogType>()});

using A = Application;
// This is the field flag; private methods below take kMethodPrivate instead.
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// CallLogCallback and SetLogCallbackDefined are registered as private, so scripts reach logging
// through the add and remove methods and RegisterLogCallback. LoadLevelAsync is private as well,
// which leaves LoadLevel as the public way to load a level.
Managed::Class* const s_Application =
    Managed::ClassBuilder<A>(kEngineImage, "VorlaEngine", "Application")
        .StaticClass()
        .StaticField<LogCallback*>("s_LogCallbackHandler", &A::s_LogCallbackHandler, kPrivate)
        .StaticField<LogCallback*>("s_LogCallbackHandlerThreaded", &A::s_LogCallbackHandlerThreaded, kPrivate)
        .StaticField<LogCallback*>("s_RegisterLogCallbackDeprecated", &A::s_RegisterLogCallbackDeprecated, kPrivate)
        .Method<&A::add_logMessageReceived>("add_logMessageReceived")
        .Method<&A::remove_logMessageReceived>("remove_logMessageReceived")
        .Method<&A::add_logMessageReceivedThreaded>("add_logMessageReceivedThreaded")
        .Method<&A::remove_logMessageReceivedThreaded>("remove_logMessageReceivedThreaded")
        .Method<static_cast<void (*)(LogCallback*)>(&A::RegisterLogCallback)>("RegisterLogCallback")
        .Method<static_cast<void (*)(LogCallback*, bool)>(&A::RegisterLogCallback)>("RegisterLogCallback",
                                                                                    Managed::kMethodPrivate)
        .Method<&A::CallLogCallback>("CallLogCallback", Managed::kMethodPrivate)
        .Method<&A::SetLogCallbackDefined>("SetLogCallbackDefined", Managed::kMethodPrivate)
        .Method<&A::Quit>("Quit")
        .Method<&A::LoadLevel>("LoadLevel")
        .Method<&A::LoadLevelAsync>("LoadLevelAsync", Managed::kMethodPrivate)
        .Method<&A::get_isLoadingLevel>("get_isLoadingLevel")
        .Method<&A::get_isPlaying>("get_isPlaying")
        .Method<&A::get_isEditor>("get_isEditor")
        .Method<&A::get_isWebPlayer>("get_isWebPlayer")
        .Method<&A::get_platform>("get_platform")
        .Method<&A::get_isMobilePlatform>("get_isMobilePlatform")
        .Method<&A::get_dataPath>("get_dataPath")
        .Method<&A::get_streamingAssetsPath>("get_streamingAssetsPath")
        .Method<&A::get_persistentDataPath>("get_persistentDataPath")
        .Method<&A::OpenURL>("OpenURL")
        .Method<&A::set_targetFrameRate>("set_targetFrameRate")
        .Method<&A::get_internetReachability>("get_internetReachability")
        .Register();
} // namespace
} // namespace VorlaEngine
