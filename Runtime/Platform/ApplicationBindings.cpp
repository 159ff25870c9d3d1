// Internal calls of VorlaEngine.Application: quit, loading state, platform facts and folders, the
// target frame rate, opening addresses, level loads and the engine logger's script hook.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/Application.h"
#include "Runtime/Platform/NetworkReachability.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <string>

namespace
{
// Both entries start as null, so the binding that uses them can run before anything has been
// filled in.
ApplicationPlatformHooks g_ApplicationHooks;

// This player's platform code; the web players are 3 and 5.
constexpr int32_t kApplicationPlatform = 8;
} // namespace

// Returns the one shared table itself and not a copy, so an entry assigned through the reference
// takes effect at the next call.
ApplicationPlatformHooks& GetApplicationPlatformHooks()
{
    return g_ApplicationHooks;
}

namespace
{
// The engine logger's script hook: each message goes to Application.CallLogCallback once the
// runtime and the engine's classes are up. A thread that is not attached is attached for the call.
void ApplicationLogHook(const char* message, const char* stackTrace, int32_t logType)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Messages can arrive before the script runtime is up. They are dropped here without a report,
    // since a report from inside the log hook would lead back into it.
    if (!IsScriptingRuntimeRunning() || manager == nullptr)
    {
        return;
    }
    ScriptingMethodPtr method = manager->GetCommonClasses().callLogCallback;
    if (method == nullptr)
    {
        return;
    }
    // Remembered before attaching, so that only a thread attached here is detached at the end. A
    // thread that was already attached must stay so for its caller.
    const bool attached = GetCurrentScriptingThread() != nullptr;
    if (!attached)
    {
        AttachScriptingThread();
    }
    {
        // The inner block ends the invocation's life before the thread is detached, so its
        // destructor still runs on an attached thread.
        ScriptingInvocation invocation(method);
        // The arguments go by position: message, stack trace, type, then whether this is the main
        // thread. Their order and types have to match the script method.
        invocation.AddObject(NewScriptingString(message));
        invocation.AddObject(NewScriptingString(stackTrace));
        invocation.AddInt(logType);
        invocation.AddBoolean(CurrentThreadIsMainThread());
        // A handler's exception is not reported again: the report would come straight back here.
        invocation.logException = false;
        invocation.Invoke();
    }
    if (!attached)
    {
        DetachScriptingThread();
    }
}

void Application_SetLogCallbackDefined(bool defined, bool threaded)
{
    // A null hook takes the callback out again, so script code can switch it on and off through
    // the same call.
    SetManagedLogCallback(defined ? &ApplicationLogHook : nullptr, threaded);
}

void Application_Quit()
{
    // Quitting is only a flag on the input manager, and the call returns to the script at once.
    // With no input manager the request is dropped.
    if (InputManager* input = GetInputManager())
    {
        input->SetShouldQuit(true);
    }
}

bool Application_get_isLoadingLevel()
{
    return IsLoadingLevel();
}

bool Application_get_isPlaying()
{
    return IsApplicationPlaying();
}

bool Application_get_isEditor()
{
    return false;
}

bool Application_get_isWebPlayer()
{
    // With the platform fixed at 8 this is false.
    return kApplicationPlatform == 3 || kApplicationPlatform == 5;
}

int32_t Application_get_platform()
{
    return kApplicationPlatform;
}

ScriptingStringPtr ScriptingPath(const FileString& path)
{
    // The length is passed along, so the script string does not depend on finding a terminator. It
    // counts the units of the path's storage, not visible characters.
    return NewScriptingStringWithLength(path.c_str(), static_cast<int32_t>(path.size()));
}

ScriptingStringPtr Application_get_dataPath()
{
    return ScriptingPath(GetAppDataPath());
}

ScriptingStringPtr Application_get_streamingAssetsPath()
{
    return ScriptingPath(GetStreamingAssetsPath());
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return ScriptingPath(GetPersistentDataPath());
}

void Application_OpenURL(ScriptingStringPtr url)
{
    // The view passed on points into this local string, so it is valid only until this function
    // returns.
    const EngineString text = ScriptingStringArg(url).ToEngineString();
    OpenExternalURL(std::string_view(text.data(), text.size()));
}

void Application_set_targetFrameRate(int32_t value)
{
    // The rate is stored first and the frame pump told second, so the pump finds the new value
    // when it reacts. Each entry is tested on its own, so one works without the other. The value
    // goes through as given, with no range check here.
    if (g_ApplicationHooks.setTargetFrameRate != nullptr)
    {
        g_ApplicationHooks.setTargetFrameRate(value);
    }
    if (g_ApplicationHooks.targetFrameRateChanged != nullptr)
    {
        g_ApplicationHooks.targetFrameRateChanged();
    }
}

int32_t Application_get_internetReachability()
{
    return GetInternetReachability();
}

// The new script operation takes over the creator's reference.
ScriptingObjectPtr Application_LoadLevelAsync(ScriptingStringPtr name, int32_t index, bool additive,
                                              bool mustCompleteNextFrame)
{
    // Kept in a local because the loader is given a bare pointer into it.
    const EngineString levelName = ScriptingStringArg(name).ToEngineString();
    LoadLevelOperation* operation = LoadLevelAsync(levelName.c_str(), index, additive, mustCompleteNextFrame);
    if (operation == nullptr)
    {
        return nullptr;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A missing manager, class or object each turns into null and falls through to the single
    // check below.
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    ScriptingObjectPtr handle = klass != nullptr ? NewScriptingObject(klass) : nullptr;
    if (handle == nullptr)
    {
        // There is no script object to take the creator's reference, so it is dropped here and the
        // script gets null. On the successful path there is no Release, because the reference then
        // belongs to the handle.
        operation->Release();
        return nullptr;
    }
    *FirstFieldOf(handle) = static_cast<AsyncOperation*>(operation);
    return handle;
}

// These objects are constructed during static initialisation, so the table needs no set-up call.
// The functions are local to this file and reached only through the addresses given here, so a new
// binding needs its own entry. The text must name the script class and method exactly, and the
// function's parameters must match the script declaration.
InternalCallRegistration s_AppSetLogCallbackDefined("VorlaEngine.Application::SetLogCallbackDefined",
                                                    &Application_SetLogCallbackDefined);
InternalCallRegistration s_AppQuit("VorlaEngine.Application::Quit", &Application_Quit);
InternalCallRegistration s_AppIsLoadingLevel("VorlaEngine.Application::get_isLoadingLevel",
                                             &Application_get_isLoadingLevel);
InternalCallRegistration s_AppIsPlaying("VorlaEngine.Application::get_isPlaying", &Application_get_isPlaying);
InternalCallRegistration s_AppIsEditor("VorlaEngine.Application::get_isEditor", &Application_get_isEditor);
InternalCallRegistration s_AppIsWebPlayer("VorlaEngine.Application::get_isWebPlayer", &Application_get_isWebPlayer);
InternalCallRegistration s_AppPlatform("VorlaEngine.Application::get_platform", &Application_get_platform);
InternalCallRegistration s_AppDataPath("VorlaEngine.Application::get_dataPath", &Application_get_dataPath);
InternalCallRegistration s_AppStreamingAssetsPath("VorlaEngine.Application::get_streamingAssetsPath",
                                                  &Application_get_streamingAssetsPath);
InternalCallRegistration s_AppPersistentDataPath("VorlaEngine.Application::get_persistentDataPath",
                                                 &Application_get_persistentDataPath);
InternalCallRegistration s_AppOpenURL("VorlaEngine.Application::OpenURL", &Application_OpenURL);
InternalCallRegistration s_AppTargetFrameRate("VorlaEngine.Application::set_targetFrameRate",
                                              &Application_set_targetFrameRate);
InternalCallRegistration s_AppReachability("VorlaEngine.Application::get_internetReachability",
                                           &Application_get_internetReachability);
InternalCallRegistration s_AppLoadLevelAsync("VorlaEngine.Application::LoadLevelAsync", &Application_LoadLevelAsync);
} // namespace
