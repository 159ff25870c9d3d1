#include "Runtime/Player/PlayerInit.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/GlobalManagerFileSource.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/IAudio.h"
#include "Runtime/Modules/ITextRendering.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerTimeClock.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Properties/ShaderTimeValues.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Web/WebStream.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kMainDataFile = "mainData";
constexpr const char* kEngineVersionWithBuild = "5.0.4f1 (1d75c08f1c9c)";
// Content built by this engine version or older gets no focus messages.
constexpr const char* kLastVersionWithoutFocusMessages = "2.6.1f3";
constexpr int32_t kFontClassID = 128;

// The shaders' built-in time values come from the time manager.
void ReadShaderTime(double& time, float& deltaTime, float& smoothDeltaTime)
{
    if (TimeManager* timeManager = GetTimeManager())
    {
        time = timeManager->GetCurTime();
        deltaTime = timeManager->GetDeltaTime();
        smoothDeltaTime = timeManager->GetSmoothDeltaTime();
    }
}

void SetCurrentTimeShaderParameters()
{
    SetShaderTimeSource(&ReadShaderTime);
    SetBuiltinTimeShaderParams(-1.0f);
}

// The text module's generator cache, when the module is installed.
void FlushTextCachesThroughModule()
{
    if (TextRendering::ITextRendering* text = GetITextRendering())
    {
        text->FlushTextMeshGeneratorCache();
    }
}

PlayerLifecycleCallbacks g_LifecycleCallbacks;
bool g_RuntimeInitialized = false;
bool g_EngineGraphicsInitialized = false;
bool g_JobQueueCreated = false;
// -1 until the build settings were first asked, then 0 or 1.
int g_FocusMessages = -1;
int32_t g_DefaultFont = 0;
bool g_ShutDown = false;

// Whether the camera module registered its calls; the mouse messages find their cameras through them.
bool HasCameraInternalCalls()
{
    static const bool registered = []
    {
        for (const InternalCallRegistration* call = GetFirstInternalCallRegistration(); call != nullptr;
             call = call->GetNext())
        {
            if (std::strcmp(call->GetName(), "VorlaEngine.Camera::get_allCamerasCount") == 0)
            {
                return true;
            }
        }
        return false;
    }();
    return registered;
}

// The frame's mouse messages: the script side's SendMouseEvents.DoSendMouseEvents, when it and the
// camera module's calls exist.
void SendMouseEventsThroughScripts(bool mouseUsedByGUI, int32_t skipRaycast)
{
    if (!HasCameraInternalCalls())
    {
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingMethodPtr method = manager != nullptr ? manager->GetCommonClasses().doSendMouseEvents : nullptr;
    if (method == nullptr)
    {
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.AddInt(mouseUsedByGUI ? 1 : 0);
    invocation.AddInt(skipRaycast);
    invocation.Invoke();
}

// What the script side reads of the device's capability record.
class DeviceGraphicsCapsSource final : public GraphicsCapsSource
{
public:
    const ScriptGraphicsCaps& GetCaps() const override
    {
        const GfxDeviceCaps& device = GetGraphicsCaps();
        m_Caps.shaderLevel = device.shaderLevel;
        m_Caps.hasRenderToTexture = device.hasRenderToTexture != 0;
        m_Caps.nonPowerOfTwoRenderTextureSupport = device.npotRenderTextureLevel;
        m_Caps.has3DTextures = device.has3DTextures != 0;
        m_Caps.hasComputeShaders = device.hasComputeShaders != 0;
        static_assert(ScriptGraphicsCaps::kRenderTextureFormatCount == GfxDeviceCaps::kRenderTextureFormatCount);
        for (int format = 0; format < ScriptGraphicsCaps::kRenderTextureFormatCount; ++format)
        {
            m_Caps.supportsRenderTextureFormat[format] = device.supportsRenderTextureFormat[format] != 0;
        }
        return m_Caps;
    }

private:
    mutable ScriptGraphicsCaps m_Caps;
};

DeviceGraphicsCapsSource g_DeviceCapsSource;

template <class... Args>
void CallService(void (*service)(Args...), Args... args)
{
    if (service != nullptr)
    {
        service(args...);
    }
}

void RecordMainThread()
{
    // Start-up has recorded it already, and threads started since (the scripting runtime's) read
    // it without a lock: it is written only when the engine starts on another thread.
    if (!CurrentThreadIsMainThread())
    {
        MainThreadID = GetCurrentThreadID();
    }
}

void SendToAllActiveGameObjects(const MessageIdentifier& message, bool* argument)
{
    MessageData data;
    if (argument != nullptr)
    {
        data.SetInt(*argument ? 1 : 0, kMessageParamBool);
    }
    SendMessageToAllActiveGameObjects(message, data);
}

bool FocusMessagesEnabled(const BuildSettings& build)
{
    if (g_FocusMessages == -1)
    {
        g_FocusMessages = build.GetPackedVersion() > VersionStringToNumber(kLastVersionWithoutFocusMessages) ? 1 : 0;
    }
    return g_FocusMessages == 1;
}

// The ids of the loaded objects of a class that pass the filter, collected before a pass so each
// is looked up again when its turn comes.
template <class Filter>
std::vector<InstanceID> CollectIDs(int32_t classID, Filter filter)
{
    std::vector<Object*> objects;
    FindObjectsOfClass(classID, &objects, true);
    std::vector<InstanceID> ids;
    for (Object* object : objects)
    {
        if (filter(*object))
        {
            ids.push_back(object->GetInstanceID());
        }
    }
    return ids;
}

bool IsMarkedToSurvive(const Object& object)
{
    return (object.GetHideFlags() & kSurviveLevelChangeFlag) != 0;
}

void DestroyGameObjects(bool marked)
{
    const std::vector<InstanceID> ids =
        CollectIDs(Vorla::GameObject::kClassID, [marked](const Object& object)
                   { return !object.IsPersistent() && IsMarkedToSurvive(object) == marked; });
    for (InstanceID id : ids)
    {
        DestroyObjectChecked(FindLoadedObject(id), true);
    }
}

void DeleteObjects(bool (*keep)(const Object& object))
{
    const std::vector<InstanceID> ids =
        CollectIDs(Object::kClassID, [keep](const Object& object) { return keep == nullptr || !keep(object); });
    for (InstanceID id : ids)
    {
        DeleteObjectNow(FindLoadedObject(id));
    }
}

bool IsGameManager(const Object& object)
{
    return object.IsDerivedFrom(GameManager::kClassID);
}
} // namespace

PlayerLifecycleCallbacks& GetPlayerLifecycleCallbacks()
{
    return g_LifecycleCallbacks;
}

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
    {
        return;
    }
    g_RuntimeInitialized = true;
    RecordMainThread();
    GetMemoryManager().InitializeCurrentThread(0);
    if (!FileSystem::IsCreated())
    {
        FileSystem::Create();
    }
    RunInitCallbacks();
}

void PlayerEarlyStartup(int argc, const char* const* argv)
{
    RuntimeInitialize();
    SetCommandLine(argc, argv);
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
    {
        return;
    }
    g_RuntimeInitialized = false;
    RunCleanupCallbacks();
    if (FileSystem::IsCreated())
    {
        FileSystem::Destroy();
    }
    GetMemoryManager().PerformMaintenance(true);
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

void SetupDefaultResources(const char* bundleFolder)
{
    PersistentManager& persistent = GetPersistentManager();
    const EngineString defaults = JoinPaths(bundleFolder, "Data/vorla default resources");
    persistent.SetPathRemap("library/vorla default resources", defaults.c_str());

    // The extra resources are looked up under the lowered name; only ASCII capitals change.
    EngineString lowered(kExtraResourcesPath);
    for (char& c : lowered)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c - 'A' + 'a');
        }
    }
    // Mapped to the absolute path so that the file does not depend on the process's own folder.
    const FileString extra = PathToAbsolutePath(kExtraResourcesPath);
    persistent.SetPathRemap(lowered.c_str(), extra.c_str());
}

namespace
{
// The internal calls' services that live in modules above the bindings: script objects, script
// behaviours and their coroutines, level survival; and the script component's field transfer.
void InstallScriptCallServices()
{
    InstallScriptObjectServices();
    InstallScriptBehaviourCallServices();
    PendingScriptServices services = GetPendingScriptServices();
    services.markDontDestroyOnLoad = &DontDestroyOnLoad;
    SetPendingScriptServices(services);
    InstallScriptFieldSerialization();
}
} // namespace

bool InitializeEngine()
{
    RecordMainThread();
    if (!IsBatchDeleteThreadRunning())
    {
        StartBatchDeleteThread();
    }
    InitializeEngineModules();
    RegisterAllEngineClasses();
    RegisterModuleClasses();
    RunClassRegistration();
    AssignMessageIDs();
    RunClassInitHooks();
    InstallScriptingBridgeHooks();
    InstallScriptCallServices();
    GetPlayerLoopServices().updateWebStreams = &UpdateAllWebStreams;
    GetPlayerLoopServices().sendMouseEvents = &SendMouseEventsThroughScripts;
    GetPlayerLoopServices().checkQueuedShaders = &Shader::PruneUnsupportedShaders;
    AsyncReadManager::Create();
    InitializeInstanceIDMap();
    ResolveManagerClassIDs();
    InitializeBuiltinResources();
    CallService(GetPlayerEngineServices().createRenderBufferManager);
    GetEngineLifecycleHooks().CallList(EngineLifecycleHooks::kInitialize);
    CallService(GetPlayerEngineServices().createScreenManager);
    CallService(GetPlayerEngineServices().createGUIManager);
    RunClassPostInitHooks();
    return true;
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundleFolder)
{
    const EngineString mainData = JoinPaths(dataFolder, kMainDataFile);
    if (!IsFileCreated(mainData.c_str()))
    {
        std::printf("No mainData file was found, quitting player!\n");
        return false;
    }
    InstallPlayerTimeClock();
    InitPersistentManager();
    InstallPersistentLoadingBackend();
    SetCurrentDirectory(dataFolder);
    SetupDefaultResources(bundleFolder);
    if (!InitializeEngine())
    {
        std::printf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    const EngineString problems = PreloadGlobalManagers(kMainDataFile);
    if (!problems.empty())
    {
        std::printf("PlayerInitEngineNoGraphics settings: %s\n", problems.c_str());
        return false;
    }
    g_LifecycleCallbacks.didInitializeEngineNoGraphics.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    if (g_EngineGraphicsInitialized)
    {
        return true;
    }
    std::printf("Initialize engine version: %s\n", kEngineVersionWithBuild);
    if (GetJobQueue() == nullptr)
    {
        CreateJobQueue();
        g_JobQueueCreated = true;
    }
    BuildMessageDispatch();
    // The shader system's tables and the error shader, so the placeholder exists before any scene
    // shader is parsed.
    Shader::LoadBuiltinShaders();
    // The shader variants the graphics settings preload are built before the first frame.
    ShaderVariantCollection::WarmUpPreloaded();
    g_EngineGraphicsInitialized = true;
    g_LifecycleCallbacks.didInitializeEngineGraphics.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    const std::string unsupported = GetGpuUnsupportedReason(GetGraphicsCaps());
    if (!unsupported.empty())
    {
        std::printf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    if (HasGfxDevice())
    {
        SetGraphicsCapsSource(&g_DeviceCapsSource);
    }
    if (!InitializeEngineGraphics())
    {
        std::printf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const EngineString problems = PlayerLoadGlobalManagers(kMainDataFile);
    if (!problems.empty())
    {
        std::printf("PlayerInitEngineGraphics: %s\n", problems.c_str());
        return false;
    }
    // The script-field transfer resolves the engine's script classes through the loaded scripting
    // manager.
    if (MonoManager* scripting = GetMonoManagerPtr())
    {
        SetScriptSerializationClasses(MakeScriptSerializationClasses(scripting->GetCommonClasses(), scripting));
    }
    // The report reads the player and build settings, which arrive with the global managers.
    CallService(GetPlayerEngineServices().sendHardwareStatsReport);
    SetCurrentTimeShaderParameters();
    g_DefaultFont = GetBuiltinResourceManager().GetResourceInstanceID(kFontClassID, "Arial.ttf");
    CallService(GetPlayerEngineServices().resetGUIDefaultFont);
    return true;
}

int32_t GetDefaultFontInstanceID()
{
    return g_DefaultFont;
}

void SetPlayerPause(int state)
{
    const int current = GetPlayerPause();
    if (state == current || (current == kPlayerPaused && state == kPlayerRunningRequest))
    {
        return;
    }
    if (GetBuildSettingsPtr() == nullptr)
    {
        StorePlayerPause(kPlayerRunning);
        return;
    }
    if (IAudio* audio = GetIAudio())
    {
        audio->SetPausedByPlayerLoop(state != kPlayerRunning);
    }
    if (TimeManager* time = GetTimeManager())
    {
        time->DidChangePause();
    }
    if (state == kPlayerPaused)
    {
        CallService(GetPlayerEngineServices().releaseCursorLock);
    }
    StorePlayerPause(state);
}

void SetPlayerFocus(bool focus)
{
    if (GetPlayerEngineServices().setScreenFocus != nullptr)
    {
        GetPlayerEngineServices().setScreenFocus(focus);
    }
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || !FocusMessagesEnabled(*build))
    {
        return;
    }
    SendToAllActiveGameObjects(kApplicationFocus, &focus);
}

bool RequestQuit(bool /*force*/)
{
    if (GetPlayerSettings() == nullptr)
    {
        return true;
    }
    if (InputManager* input = GetInputManager())
    {
        input->SetShouldQuit(true);
    }
    SendToAllActiveGameObjects(kApplicationQuit, nullptr);

    // The quit flag stays set, and a forced quit goes on in any case: either way quitting proceeds.
    if (IAudio* audio = GetIAudio())
    {
        audio->StopVideoTextures();
    }
    // The network manager and the master-server client disconnect.
    for (int32_t slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetManagerBySlot(slot))
        {
            manager->QuitNetworking();
        }
    }
    CallService(GetPlayerEngineServices().showCursor);
    CallService(GetPlayerEngineServices().releaseCursorLock);
    StopPreloadManager();
    return true;
}

bool PlayerQuit(bool force)
{
    // The shell's shutdown may follow a quit that already ran.
    if (g_ShutDown)
    {
        return true;
    }
    StorePlayerPause(kPlayerPaused);
    if (!RequestQuit(force))
    {
        StorePlayerPause(kPlayerRunning);
        return false;
    }
    g_LifecycleCallbacks.beforePlayerShutdown.Invoke();
    CallService(GetPlayerEngineServices().releaseHardwareStatsRequest);
    DestroyPreloadManager();
    CallService(GetPlayerEngineServices().savePlayerPreferences);
    CleanupEngine();
    if (IsScriptingRuntimeRunning())
    {
        ShutdownScriptingRuntime();
    }
    RemovePersistentLoadingBackend();
    if (GetPersistentManagerPtr() != nullptr)
    {
        // Also ends the asynchronous reader.
        CleanupPersistentManager();
    }
    g_ShutDown = true;
    return true;
}

void DestroyAllObjects()
{
    DestroyGameObjects(false);
    DestroyGameObjects(true);

    // The creation lock covers only the caches: a deletion takes the persistent manager's lock,
    // which a read takes before the creation lock, so deleting under it would invert that order.
    AcquireObjectCreationLock();
    FlushTextCachesThroughModule();
    ReleaseObjectCreationLock();
    DeleteObjects([](const Object& object) { return IsGameManager(object) || IsMarkedToSurvive(object); });
    DeleteObjects(&IsGameManager);
    for (int32_t slot = kManagerSlotCount - 1; slot >= 1; --slot)
    {
        // A deleted manager clears its own slots; the table is cleared here in case it did not.
        DeleteObjectNow(GetManagerBySlot(slot));
        SetManagerBySlot(slot, nullptr);
    }
    DeleteObjects(nullptr);
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
}

void CleanupEngine()
{
    if (HasGfxDevice())
    {
        GetGfxDevice().FinishRendering();
    }
    DestroyAllObjects();
    // A screen shot still being written is finished before clean-up goes on.
    WaitForScreenCaptureWriter();
    Shader::CleanupPrismark();
    RunClassCleanupHooks();
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    InitializeEngineModules();
    hooks.CallList(EngineLifecycleHooks::kShutdown);
    CallService(GetPlayerEngineServices().destroyRenderBufferManager);
    CallService(GetPlayerEngineServices().destroyGUIManager);
    if (g_JobQueueCreated)
    {
        DestroyJobQueue();
        g_JobQueueCreated = false;
    }
    CallService(GetPlayerEngineServices().destroyScreenManager);
    if (IsBatchDeleteThreadRunning())
    {
        StopBatchDeleteThread();
    }
    SetGraphicsCapsSource(nullptr);
    DestroyGfxDevice();
    g_EngineGraphicsInitialized = false;
}
