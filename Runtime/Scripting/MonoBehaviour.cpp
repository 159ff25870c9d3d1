#include "Runtime/Scripting/MonoBehaviour.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScopedScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/RenamedFieldTable.h"

namespace
{
constexpr int32_t kCameraClassID = 20;
// Any of the fixed-step, frame and early passes; a negative delay makes it due at the next one.
constexpr int32_t kDelayedStartModeFlags = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
constexpr float kDelayedStartDelay = -10.0F;
// After-load mode bit: the behaviour's fields were just set by animation.
constexpr int32_t kAfterLoadAnimatedFields = 16;

MonoBehaviourServices g_Services;

// clang-format off
constexpr const char* kNotAScriptableObjectError = "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.";
constexpr const char* kNotCompiledError = "Instance of %s couldn't be created. All script needs to successfully compile first!";

// clang-format on

// Whether the behaviour at `self` still lives under `id`. Never reads through `self`, so it is safe
// after a script call that may have deleted the behaviour.
bool IsAlive(const MonoBehaviour* self, InstanceID id)
{
    return id != 0 && FindLoadedObject(id) == self;
}

bool HasInstanceAfterCall(const MonoBehaviour* self, InstanceID id)
{
    return IsAlive(self, id) && self->GetInstance() != nullptr;
}

void ReportWarning(const EngineString& message, InstanceID context)
{
    ReportMessage(message.c_str(), 0, "", __LINE__, kReportWarning, context);
}

// Under the object-creation lock for the map look-up only; a stored object is read outside it so
// that the persistent manager's locks are always taken first.
Object* LookUpOrLoad(InstanceID id)
{
    if (id == 0)
    {
        return nullptr;
    }
    Object* found = nullptr;
    {
        ScopedObjectCreationLock lock;
        found = FindLoadedObject(id);
    }
    return found != nullptr ? found : LoadPersistentObject(id);
}

MonoScript* FindScriptAssetOfClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || klass == nullptr)
    {
        return nullptr;
    }
    for (int32_t id : manager->GetScripts())
    {
        auto* script = dynamic_cast<MonoScript*>(DereferenceInstanceID(id));
        if (script != nullptr && script->GetClass() == klass)
        {
            return script;
        }
    }
    return nullptr;
}

EngineString FullClassNameOf(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        return EngineString();
    }
    const char* namespaze = GetScriptingClassNamespace(klass);
    if (namespaze == nullptr || *namespaze == '\0')
    {
        return EngineString(GetScriptingClassName(klass));
    }
    return FormatString("%s.%s", namespaze, GetScriptingClassName(klass));
}

void RenderImageFilterCallback(Object* object, Object* source, Object* destination)
{
    static_cast<MonoBehaviour*>(object)->RenderImageFilter(source, destination);
}

ImageFilter MakeImageFilter(MonoBehaviour& behaviour, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ImageFilter filter;
    filter.object = &behaviour;
    filter.callback = &RenderImageFilterCallback;
    filter.transformsToLDR = common.imageEffectTransformsToLDR != nullptr &&
                             ScriptingMethodHasAttribute(method, common.imageEffectTransformsToLDR);
    filter.opaque =
        common.imageEffectOpaque != nullptr && ScriptingMethodHasAttribute(method, common.imageEffectOpaque);
    return filter;
}

void HandleMessageThunk(Object* receiver, int32_t messageID, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleMessage(messageID, data);
}

bool HandlesMessageThunk(Object* receiver, int32_t messageID, MessageData&)
{
    return static_cast<MonoBehaviour*>(receiver)->HandlesMessage(messageID);
}

const bool g_MonoBehaviourRegistered = []
{
    RegisterClassImplementation(MonoBehaviour::kClassID,
                                ClassImplementation{&ProduceObject<MonoBehaviour>, sizeof(MonoBehaviour),
                                                    &MonoBehaviour::InitializeClass, nullptr,
                                                    &MonoBehaviour::CleanupClass});
    return true;
}();
} // namespace

void SetMonoBehaviourServices(const MonoBehaviourServices& services)
{
    g_Services = services;
}

const MonoBehaviourServices& GetMonoBehaviourServices()
{
    return g_Services;
}

void MonoBehaviour::InitializeClass()
{
    RegisterGeneralMessageHandler(kClassID, &HandleMessageThunk, &HandlesMessageThunk);
    RegisterRenamedField("GUISkin", "customStyles", "m_CustomStyles");
    RegisterRenamedField("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    InitializeMonoBehaviourAnimationBinding();
    InstallMonoBehaviourComponentHooks();
    InstallCoroutineServices();
    ScriptBehaviourSeam seam;
    seam.findMethod = [](Object& behaviour, const char* name)
    {
        return static_cast<MonoBehaviour&>(behaviour).FindMethod(name);
    };
    seam.invokeMethodOrCoroutine = [](Object& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument)
    {
        static_cast<MonoBehaviour&>(behaviour).InvokeMethodOrCoroutine(method, argument);
    };
    seam.getScriptType = [](Object& behaviour)
    {
        return static_cast<MonoBehaviour&>(behaviour).GetScriptType();
    };
    // Scriptable objects made by script code bind through these.
    seam.setScriptFromClass = [](Object& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr adopted)
    {
        static_cast<MonoBehaviour&>(behaviour).SetScriptFromClass(klass, adopted);
    };
    seam.setScript = [](Object& behaviour, InstanceID script, ScriptingObjectPtr adopted)
    {
        static_cast<MonoBehaviour&>(behaviour).SetScript(script, adopted);
    };
    seam.getScriptFullClassName = [](Object& behaviour)
    {
        return static_cast<const MonoBehaviour&>(behaviour).GetScriptFullClassName();
    };
    SetScriptBehaviourSeam(seam);
}

void MonoBehaviour::CleanupClass()
{
    SetScriptBehaviourSeam(ScriptBehaviourSeam{});
    RemoveMonoBehaviourComponentHooks();
    CleanupMonoBehaviourAnimationBinding();
}

MonoBehaviour::MonoBehaviour(MemLabelIdentifier label)
    : Behaviour(label)
{
    m_Coroutines.MakeSentinel();
}

MonoBehaviour::~MonoBehaviour()
{
    // Deleted without the clean-up step: no record may keep this behaviour as its owner.
    StopAllCoroutinesOf(*this);
    if (m_ObjectGUIState != nullptr && g_Services.gui != nullptr)
    {
        g_Services.gui->DestroyObjectState(m_ObjectGUIState);
    }
    m_ObjectGUIState = nullptr;
}

void MonoBehaviour::ReleaseScriptCache()
{
    m_Methods = nullptr;
    m_MethodCount = 0;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoBehaviour::CleanupBeforeDelete()
{
    StopAllCoroutinesOf(*this);
    RemoveFromManagerLists();
    // A camera must not keep calling a deleted behaviour, whichever way it was deleted.
    RemoveImageFilter();
    if (g_Services.audio != nullptr)
    {
        g_Services.audio->ReleaseCustomFilter(m_AudioCustomFilter);
    }
    m_AudioCustomFilter = nullptr;
    ReleaseScriptCache();
    Behaviour::CleanupBeforeDelete();
}

const char* MonoBehaviour::GetName() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        gameObject->SetName(name);
        return;
    }
    m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::ResetWithContext()
{
    if (GetInstance() != nullptr && !IsApplicationPlaying())
    {
        CallMethodByName("Reset");
    }
}

bool MonoBehaviour::IsGameObjectActiveInHierarchy() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

bool MonoBehaviour::HasStartOrMain() const
{
    return GetMethod(kMethodCoroutineStart) != nullptr || GetMethod(kMethodCoroutineMain) != nullptr;
}

bool MonoBehaviour::IsStateMachineAssetWithoutCallbacks() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           !m_ScriptCache->isSharedBetweenAnimators && IsPersistent();
}

MonoScript* MonoBehaviour::GetScript() const
{
    return dynamic_cast<MonoScript*>(LookUpOrLoad(m_Script));
}

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

EngineString MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
    {
        return script->GetScriptClassName();
    }
    ScriptingClassPtr klass = GetClass();
    return klass != nullptr ? EngineString(GetScriptingClassName(klass)) : EngineString();
}

EngineString MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScript())
    {
        return script->GetScriptFullClassName();
    }
    return FullClassNameOf(GetClass());
}

// ---- Binding a script and building the instance

void MonoBehaviour::ReportMissingScriptIfPlaying()
{
    if (IsApplicationPlaying() && (m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr))
    {
        ReportWarning(EngineString("The referenced script on this Behaviour is missing!"), GetInstanceID());
    }
}

void MonoBehaviour::SetScript(InstanceID scriptID, ScriptingObjectPtr adopted)
{
    if (scriptID == m_Script)
    {
        // A behaviour read before its script keeps the reference without a class; once the script
        // is there, setting the same script builds the instance rather than reporting it missing.
        MonoScript* script = GetScript();
        const bool unbound = m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr;
        if (unbound && script != nullptr && script->GetClass() != nullptr)
        {
            RebuildInstance(script->GetClass(), adopted);
            return;
        }
        ReportMissingScriptIfPlaying();
        return;
    }
    m_Script = scriptID;
    MonoScript* script = GetScript();
    RebuildInstance(script != nullptr ? script->GetClass() : nullptr, adopted);
}

void MonoBehaviour::BindScriptForLoad(InstanceID scriptID, MonoScript* script)
{
    m_Script = scriptID;
    CreateInstance(script != nullptr ? script->GetClass() : nullptr, nullptr);
}

void BindScriptOfLoadedBehaviour(Object& behaviour, InstanceID scriptID, Object* script)
{
    if (auto* monoBehaviour = dynamic_cast<MonoBehaviour*>(&behaviour))
    {
        // Files load on the loading thread too: the instance is made with that thread attached to the
        // script runtime (a thread without a free slot leaves the behaviour without an instance).
        ScopedScriptingThreadAttach attach;
        monoBehaviour->BindScriptForLoad(scriptID, attach.IsUsable() ? dynamic_cast<MonoScript*>(script) : nullptr);
    }
}

void MonoBehaviour::SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr adopted)
{
    if (klass == nullptr)
    {
        ReportMissingScriptIfPlaying();
        return;
    }
    if (MonoScript* script = FindScriptAssetOfClass(klass))
    {
        if (!IsValidScriptType(script->GetScriptType()))
        {
            ErrorString(FormatString(kNotAScriptableObjectError, GetScriptingClassName(klass)).c_str());
        }
        else if (script->GetClass() != nullptr)
        {
            SetScript(script->GetInstanceID(), adopted);
            return;
        }
        else
        {
            ErrorString(FormatString(kNotCompiledError, GetScriptingClassName(klass)).c_str());
        }
    }
    RebuildInstance(klass, adopted);
}

void MonoBehaviour::SetScriptFromOther(const MonoBehaviour& source)
{
    if (source.GetScript() != nullptr)
    {
        SetScript(source.m_Script);
    }
    else
    {
        SetScriptFromClass(source.GetClass());
    }
}

void MonoBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr adopted)
{
    const bool wasAdded = IsAddedToManager();
    const InstanceID id = GetInstanceID();
    if (wasAdded)
    {
        RemoveFromUpdateLists();
        if (id != 0 && !IsAlive(this, id))
        {
            return;
        }
    }
    CreateInstance(klass, adopted);
    if (wasAdded)
    {
        AddToUpdateLists();
    }
}

void MonoBehaviour::AttachScriptingObject(ScriptingObject* wrapper)
{
    Behaviour::AttachScriptingObject(wrapper);
    // A behaviour being destroyed has given up its id already; the id map's removal count covers it.
    if (GetInstanceID() != 0)
    {
        if (Vorla::GameObject* gameObject = GetGameObjectPtr())
        {
            gameObject->NoteComponentScriptObjectChange();
        }
    }
}

void MonoBehaviour::CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr adopted)
{
    if (GetInstance() != nullptr)
    {
        AttachScriptingObject(nullptr);
    }
    ReleaseScriptCache();

    MonoScriptCache* cache = BuildMonoScriptCache(klass, this);
    cache->Retain();
    m_ScriptCache = cache;

    if (!IsValidScriptType(cache->scriptType))
    {
        if (IsApplicationPlaying())
        {
            ReportWarning(GetScriptTypeErrorMessage(cache->scriptType, GetScriptFullClassName().c_str()),
                          GetInstanceID());
        }
        return;
    }
    m_Methods = cache->methods.data();
    m_MethodCount = static_cast<uint32_t>(cache->methods.size());

    if (adopted != nullptr)
    {
        ConnectScriptingWrapper(adopted, *this);
        return;
    }
    ScriptingObjectPtr instance = NewScriptingObject(klass);
    if (instance == nullptr)
    {
        if (IsApplicationPlaying())
        {
            ReportWarning(
                FormatString("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
                GetInstanceID());
        }
        return;
    }
    ConnectScriptingWrapper(instance, *this);
    ScriptingExceptionPtr exception = nullptr;
    RunScriptingObjectConstructor(instance, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, GetScriptingObjectInstanceID(instance), "");
    }
}

// ---- Script calls

bool MonoBehaviour::CallSlot(int32_t slot)
{
    ScriptingInvocationNoArgs invocation(GetMethod(slot));
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
    {
        return nullptr;
    }
    return FindScriptingMethodInClassChain(GetClass(), name, kSearchInstanceOnly);
}

bool MonoBehaviour::CallMethod(ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetScriptingObjectInstanceID(instance);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingClassPtr klass = GetInstance() != nullptr ? GetClass() : nullptr;
    ScriptingMethodPtr method =
        klass != nullptr ? FindScriptingMethodInClassChain(klass, name, kSearchParameterlessOnly) : nullptr;
    if (method == nullptr)
    {
        return false;
    }
    return CallMethod(method);
}

void MonoBehaviour::CallAwake()
{
    m_DidAwake = 1;
    if (GetMethod(kMethodAwake) == nullptr)
    {
        return;
    }
    const InstanceID id = GetInstanceID();
    if (!CallSlot(kMethodAwake) && IsAlive(this, id))
    {
        // Leaves the update lists, so a behaviour whose Awake failed is never updated.
        SetEnabled(false);
    }
}

bool MonoBehaviour::EnsureStarted()
{
    if (m_DidStart != 0)
    {
        return true;
    }
    m_DidStart = 1;
    const InstanceID id = GetInstanceID();
    for (int32_t slot : {static_cast<int32_t>(kMethodCoroutineMain), static_cast<int32_t>(kMethodCoroutineStart)})
    {
        ScriptingMethodPtr method = GetMethod(slot);
        if (method == nullptr)
        {
            continue;
        }
        InvokeMethodOrCoroutine(method);
        if (!HasInstanceAfterCall(this, id))
        {
            return false;
        }
    }
    return true;
}

void MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method)
{
    if (g_Services.coroutines != nullptr)
    {
        g_Services.coroutines->InvokeMethodOrCoroutine(*this, method);
        return;
    }
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

void MonoBehaviour::TryStartCoroutine(ScriptingObjectPtr result, ScriptingMethodPtr method)
{
    if (g_Services.coroutines != nullptr)
    {
        g_Services.coroutines->TryStartCoroutine(*this, result, method);
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    if (g_Services.coroutines != nullptr)
    {
        g_Services.coroutines->StopAllCoroutines(*this);
    }
}

void MonoBehaviour::DelayedStart(Object* object, void*)
{
    auto* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr && !behaviour->IsStateMachineAssetWithoutCallbacks())
    {
        behaviour->EnsureStarted();
    }
}

void MonoBehaviour::CallUpdateMethod(int32_t entry)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsStateMachineAssetWithoutCallbacks())
    {
        return;
    }
    if (m_DidStart == 0)
    {
        if (!EnsureStarted())
        {
            return;
        }
        instance = GetInstance();
    }
    ScriptingMethodPtr method = GetMethod(entry);
    if (method == nullptr || !IsGameObjectActiveInHierarchy())
    {
        return;
    }
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void MonoBehaviour::RenderObject()
{
    if (GetInstance() == nullptr || IsStateMachineAssetWithoutCallbacks() || !EnsureStarted())
    {
        return;
    }
    if (GetMethod(kMethodRenderObject) != nullptr && IsGameObjectActiveInHierarchy())
    {
        CallSlot(kMethodRenderObject);
    }
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    if (GetInstance() == nullptr || IsStateMachineAssetWithoutCallbacks() || !EnsureStarted())
    {
        return;
    }
    ScriptingInvocation invocation(GetMethod(kMethodRenderImage));
    if (invocation.method == nullptr)
    {
        return;
    }
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.AddObject(GetOrCreateScriptingWrapper(source));
    invocation.AddObject(GetOrCreateScriptingWrapper(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---- Load, enable, disable, deactivation and destruction

void MonoBehaviour::AfterLoad(int32_t mode)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        gameObject->UpdateChangeInterestMask();
    }
    if (GetInstance() == nullptr)
    {
        Behaviour::AfterLoad(mode);
        return;
    }
    const InstanceID id = GetInstanceID();
    const bool stateMachineAsset = IsStateMachineAssetWithoutCallbacks();
    const bool active = IsGameObjectActiveInHierarchy();
    if ((mode & kAfterLoadAnimatedFields) != 0 && active && !stateMachineAsset &&
        GetMethod(kMethodDidApplyAnimationProperties) != nullptr)
    {
        CallSlot(kMethodDidApplyAnimationProperties);
        if (!HasInstanceAfterCall(this, id))
        {
            return;
        }
    }
    if (!stateMachineAsset && GetEnabled() && active)
    {
        // The enable step calls Awake and OnEnable.
        Behaviour::AfterLoad(mode);
        return;
    }
    if (m_DidAwake == 0)
    {
        const int32_t type = GetScriptType();
        const bool withoutGameObject =
            gameObject == nullptr &&
            (type == kScriptTypeScriptableObject || type == kScriptTypeEditorScriptableObject ||
             (m_ScriptCache->isStateMachineBehaviour && (m_ScriptCache->isSharedBetweenAnimators || !IsPersistent())));
        const bool awakeDue = (!stateMachineAsset && active) || withoutGameObject;
        if (awakeDue)
        {
            CallAwake();
            if (!HasInstanceAfterCall(this, id))
            {
                return;
            }
            if (withoutGameObject && GetMethod(kMethodOnEnable) != nullptr)
            {
                CallSlot(kMethodOnEnable);
                if (!HasInstanceAfterCall(this, id))
                {
                    return;
                }
            }
        }
    }
    Behaviour::AfterLoad(mode);
}

int32_t MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

void MonoBehaviour::AddToManagerLists()
{
    const int32_t order = GetExecutionOrder();
    if (GetMethod(kMethodUpdate) != nullptr)
    {
        GetBehaviourManager().LinkBehaviour(m_UpdateNode, order);
    }
    if (GetMethod(kMethodFixedUpdate) != nullptr)
    {
        GetFixedBehaviourManager().LinkBehaviour(m_FixedUpdateNode, order);
    }
    if (GetMethod(kMethodLateUpdate) != nullptr)
    {
        GetLateBehaviourManager().LinkBehaviour(m_LateUpdateNode, order);
    }
    if (GetMethod(kMethodRenderObject) != nullptr && g_Services.render != nullptr)
    {
        m_RenderObjectNode.Unlink();
        g_Services.render->AddRenderObject(m_RenderObjectNode);
    }
    if (GetMethod(kMethodGUI) != nullptr && g_Services.gui != nullptr)
    {
        m_GUINode.Unlink();
        g_Services.gui->AddGUIBehaviour(m_GUINode);
    }
}

void MonoBehaviour::RemoveFromManagerLists()
{
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
}

void MonoBehaviour::AddToUpdateLists()
{
    if (GetInstance() == nullptr || IsStateMachineAssetWithoutCallbacks())
    {
        return;
    }
    const InstanceID id = GetInstanceID();
    if (HasStartOrMain())
    {
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        {
            manager->Schedule(&MonoBehaviour::DelayedStart, id, nullptr, nullptr, kDelayedStartModeFlags,
                              kDelayedStartDelay, 0.0F);
        }
    }
    AddToManagerLists();
    if (m_DidAwake == 0)
    {
        CallAwake();
        if (!HasInstanceAfterCall(this, id) || !GetEnabled())
        {
            return;
        }
    }
    if (GetMethod(kMethodOnEnable) != nullptr && IsGameObjectActiveInHierarchy())
    {
        CallSlot(kMethodOnEnable);
        if (!HasInstanceAfterCall(this, id) || !GetEnabled())
        {
            return;
        }
    }
    EnableImageAndAudioFilters();
}

void MonoBehaviour::EnableImageAndAudioFilters()
{
    ScriptingMethodPtr renderImage = GetMethod(kMethodRenderImage);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (renderImage != nullptr && g_Services.camera != nullptr && gameObject != nullptr)
    {
        if (Vorla::Component* camera = gameObject->FindComponentDerivedFrom(kCameraClassID))
        {
            g_Services.camera->AddImageFilter(*camera, MakeImageFilter(*this, renderImage));
        }
    }
    SetAudioFilterBypass(false);
}

void MonoBehaviour::RemoveImageFilter()
{
    ScriptingMethodPtr renderImage = GetInstance() != nullptr ? GetMethod(kMethodRenderImage) : nullptr;
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (renderImage == nullptr || g_Services.camera == nullptr || gameObject == nullptr)
    {
        return;
    }
    if (Vorla::Component* camera = gameObject->FindComponentDerivedFrom(kCameraClassID))
    {
        g_Services.camera->RemoveImageFilter(*camera, MakeImageFilter(*this, renderImage));
    }
}

void MonoBehaviour::RemoveFromUpdateLists()
{
    RemoveFromManagerLists();
    RemoveImageFilter();
    if (IsStateMachineAssetWithoutCallbacks() || GetInstance() == nullptr)
    {
        return;
    }
    const InstanceID id = GetInstanceID();
    if (m_DidAwake != 0)
    {
        if (GetMethod(kMethodOnDisable) != nullptr)
        {
            CallSlot(kMethodOnDisable);
            if (!HasInstanceAfterCall(this, id))
            {
                return;
            }
        }
        if (GetMethod(kMethodOnDisableInternal) != nullptr)
        {
            CallSlot(kMethodOnDisableInternal);
            if (!HasInstanceAfterCall(this, id))
            {
                return;
            }
        }
    }
    if (HasStartOrMain())
    {
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        {
            manager->Cancel(id, &MonoBehaviour::DelayedStart, nullptr, nullptr);
        }
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::HandleDeactivation(int32_t operation)
{
    StopAllCoroutines();
    Behaviour::HandleDeactivation(operation);
}

void MonoBehaviour::WillDestroy()
{
    if (m_IsDestroying != 0)
    {
        ReportMessage("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                      0, "", __LINE__, kReportError, GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    if (GetInstance() == nullptr || m_DidAwake == 0)
    {
        return;
    }
    const InstanceID id = GetInstanceID();
    const int32_t type = GetScriptType();
    // Objects without game object never pass through the disable step.
    if (type == kScriptTypeScriptableObject || type == kScriptTypeEditorScriptableObject)
    {
        if (GetMethod(kMethodOnDisable) != nullptr)
        {
            CallSlot(kMethodOnDisable);
            if (!HasInstanceAfterCall(this, id))
            {
                return;
            }
        }
        if (GetMethod(kMethodOnDisableInternal) != nullptr)
        {
            CallSlot(kMethodOnDisableInternal);
            if (!HasInstanceAfterCall(this, id))
            {
                return;
            }
        }
    }
    if (GetMethod(kMethodOnDestroy) != nullptr)
    {
        CallSlot(kMethodOnDestroy);
    }
}

bool MonoBehaviour::WillUnloadScriptableObject()
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
    {
        return false;
    }
    const int32_t type = GetScriptType();
    const bool applies =
        type == kScriptTypeScriptableObject || type == kScriptTypeEditorScriptableObject ||
        (m_ScriptCache->isStateMachineBehaviour && (m_ScriptCache->isSharedBetweenAnimators || !IsPersistent()));
    if (!applies)
    {
        return true;
    }
    const InstanceID id = GetInstanceID();
    if (GetMethod(kMethodOnDisable) != nullptr)
    {
        CallSlot(kMethodOnDisable);
        if (!HasInstanceAfterCall(this, id))
        {
            return false;
        }
    }
    if (GetMethod(kMethodOnDisableInternal) != nullptr)
    {
        CallSlot(kMethodOnDisableInternal);
    }
    return HasInstanceAfterCall(this, id);
}

// ---- Audio filter

void* MonoBehaviour::GetOrCreateAudioCustomFilterDSP()
{
    ScriptAudioServices* audio = g_Services.audio;
    if (audio == nullptr)
    {
        return nullptr;
    }
    if (m_AudioCustomFilter == nullptr && GetMethod(kMethodAudioFilterRead) != nullptr &&
        IsGameObjectActiveInHierarchy())
    {
        m_AudioCustomFilter = audio->CreateCustomFilter(*this);
    }
    return m_AudioCustomFilter != nullptr ? audio->GetFilterDSP(m_AudioCustomFilter) : nullptr;
}

void* MonoBehaviour::GetAudioCustomFilterDSP() const
{
    ScriptAudioServices* audio = g_Services.audio;
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetExistingFilterDSP(m_AudioCustomFilter)
                                                              : nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    if (g_Services.audio == nullptr)
    {
        return;
    }
    if (void* dsp = GetOrCreateAudioCustomFilterDSP())
    {
        g_Services.audio->SetBypass(dsp, bypass);
    }
}

// ---- Free functions

ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID id, uint32_t transferFlags)
{
    if (transferFlags == 0)
    {
        return InstanceIDToScriptingWrapper(id);
    }
    Object* object = LookUpOrLoad(id);
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass)
{
    ScriptingMethodPtr helper = GetScriptingManager().GetCommonClasses().getRequiredComponents;
    if (helper == nullptr || klass == nullptr)
    {
        return nullptr;
    }
    ScriptingInvocation invocation(helper);
    invocation.AddObject(GetScriptingSystemType(klass));
    return invocation.Invoke();
}

void ResetCreatedObject(Object& object)
{
    object.Reset();
    object.ResetWithContext();
    object.AfterLoad(kAfterLoadCreatedFromCode);
}
