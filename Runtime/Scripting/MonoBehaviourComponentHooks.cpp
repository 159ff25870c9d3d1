// The seams that script behaviours fill for the modules below them: component creation's questions
// (script classes by name, their assets and attributes, the script of a new script behaviour) and
// the delayed invocations' way from a behaviour's id to its script instance.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentScriptingHooks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Scripting/DelayedInvoke.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <cstring>

namespace
{
// Linear search over the manager's script ids in their listed order. The first match wins, so of
// two scripts with the same class name the earlier one is found. The predicate is called with
// loaded MonoScript objects only, since other ids cast to null and are skipped. Null without a
// manager or a match.
template <class Match>
MonoScript* FindScriptAsset(Match matches)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return nullptr;
    }
    for (int32_t id : manager->GetScripts())
    {
        auto* script = dynamic_cast<MonoScript*>(DereferenceInstanceID(id));
        if (script != nullptr && matches(*script))
        {
            return script;
        }
    }
    return nullptr;
}

int32_t StatusOfScriptType(int32_t type)
{
    switch (type)
    {
        case kScriptTypeMonoBehaviour:
            return kScriptUsable;
        case kScriptTypeClassIsAbstract:
            return kScriptAbstract;
        case kScriptTypeClassIsInterface:
            return kScriptInterface;
        case kScriptTypeClassIsGeneric:
            return kScriptGeneric;
        // Three different causes collapse into one status, so a caller can't tell a class that was
        // not found from a script that is not initialised.
        case kScriptTypeNotInitialized:
        case kScriptTypeClassNotFound:
        case kScriptTypeScriptMissing:
            return kScriptNotCompiled;
        default:
            return kScriptTypeNotDerived; // a scriptable object or a class of neither kind
    }
}

class MonoBehaviourComponentHooks final : public ComponentScriptingHooks
{
public:
    ScriptingClass* FindScriptClassByName(const char* name) override
    {
        MonoScript* script =
            FindScriptAsset([name](MonoScript& s) { return std::strcmp(s.GetScriptClassName().c_str(), name) == 0; });
        return script != nullptr ? script->GetClass() : nullptr;
    }

    // Searches by class identity, not by name, so classes of the same name stay distinct. When no
    // script asset carries the class, the answer is false and `info` is left as it was.
    bool GetScriptAssetInfo(ScriptingClass* klass, ScriptAssetInfo& info) override
    {
        MonoScript* script =
            klass != nullptr ? FindScriptAsset([klass](MonoScript& s) { return s.GetClass() == klass; }) : nullptr;
        if (script == nullptr)
        {
            return false;
        }
        info.status = StatusOfScriptType(script->GetScriptType());
        info.isEditorScript = false;
        info.name = script->GetName();
        info.className = script->GetScriptClassName().c_str();
        return true;
    }

    const char* GetScriptClassName(ScriptingClass* klass) override
    {
        return klass != nullptr ? GetScriptingClassName(klass) : "";
    }

    // Asks a managed helper: the class goes in as its System.Type object and the answer comes back
    // the same way, to be turned into a class again. Null when there is no helper method, no class
    // is given or the helper answers null.
    ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        ScriptingMethodPtr helper =
            manager != nullptr ? manager->GetCommonClasses().getParentTypeDisallowingMultipleInclusion : nullptr;
        if (helper == nullptr || klass == nullptr)
        {
            return nullptr;
        }
        ScriptingInvocation invocation(helper);
        invocation.AddObject(GetScriptingSystemType(klass));
        ScriptingObjectPtr type = invocation.Invoke();
        return type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr;
    }

    // Appends to `out` without clearing it, in the order of the managed array. Entries that are
    // null or have no class are dropped, so three types with one null among them add two records.
    void GetRequiredComponents(ScriptingClass* klass, dynamic_array<RequiredScriptType>& out) override
    {
        if (GetScriptingManagerPtr() == nullptr)
        {
            return;
        }
        ScriptingArrayPtr types = GetRequiredComponentTypes(klass);
        const int32_t count = GetScriptingArrayLength(types);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingObjectPtr type = GetScriptingArrayElement(types, i);
            ScriptingClassPtr required = type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr;
            if (required == nullptr)
            {
                continue;
            }
            out.push_back(
                RequiredScriptType{GetScriptingClassNamespace(required), GetScriptingClassName(required), required});
        }
    }

    ScriptingClass* GetScriptClassOfComponent(Vorla::Component& component) override
    {
        // Script behaviours share the class id 114, so the id can't tell their script classes
        // apart and the behaviour itself has to be asked. Other components are looked up by id.
        if (component.GetClassID() == MonoBehaviour::kClassID)
        {
            return static_cast<MonoBehaviour&>(component).GetClass();
        }
        return GetScriptClassForClassID(component.GetClassID());
    }

    ScriptingClass* GetScriptClassForClassID(int32_t classID) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
    }

    bool IsSubclassOrSame(ScriptingClass* scriptClass, ScriptingClass* base) override
    {
        return scriptClass != nullptr && base != nullptr && IsScriptingSubclassOf(scriptClass, base);
    }

    void SetBehaviourScript(Vorla::Component& component, ScriptingClass* klass) override
    {
        if (component.GetClassID() == MonoBehaviour::kClassID)
        {
            static_cast<MonoBehaviour&>(component).SetScriptFromClass(klass);
        }
    }
};

MonoBehaviourComponentHooks g_Hooks;

// Delayed invocations by name run on the delayed-call manager of the loaded managers: each record
// carries the invoke's own callback, data and clean-up, and is gated on the behaviour's object.
struct DelayedInvokeRecord
{
    DelayedInvokeCallback callback;
    void* userData;
    DelayedInvokeCleanup cleanup;
    // Kept because the invoke's callback takes the behaviour's id, while the manager's callback is
    // given an object pointer.
    int32_t instanceID;
};

// What Cancel hands through the manager's single match pointer: the callback to look for, plus the
// caller's own predicate and its data.
struct DelayedInvokeQuery
{
    DelayedInvokeCallback callback;
    DelayedInvokeMatch match;
    const void* matchData;
};

void RunDelayedInvoke(Object*, void* userData)
{
    auto* record = static_cast<DelayedInvokeRecord*>(userData);
    record->callback(record->instanceID, record->userData);
}

// Runs the caller's clean-up before deleting the record, since the clean-up function and its data
// are read from the record.
void FreeDelayedInvoke(void* userData)
{
    auto* record = static_cast<DelayedInvokeRecord*>(userData);
    if (record->cleanup != nullptr)
    {
        record->cleanup(record->userData);
    }
    delete record;
}

// The manager sees the same function, RunDelayedInvoke, for every invoke scheduled here, so the
// caller's real callback must be compared inside the record. With a null `match` the callback
// alone decides: one callback scheduled with data A and with data B matches twice, while a
// predicate can pick just A.
int MatchDelayedInvoke(void* userData, void* matchData)
{
    const auto* record = static_cast<const DelayedInvokeRecord*>(userData);
    const auto* query = static_cast<const DelayedInvokeQuery*>(matchData);
    return record->callback == query->callback &&
           (query->match == nullptr || query->match(record->userData, query->matchData));
}

class ManagerInvokeScheduler : public DelayedCallScheduler
{
public:
    void Schedule(int32_t objectInstanceID, DelayedInvokeCallback callback, void* userData,
                  DelayedInvokeCleanup cleanup, int32_t mode, float delay, float repeatRate) override
    {
        DelayedCallManager* manager = GetDelayedCallManagerPtr();
        if (manager == nullptr)
        {
            // The user data is handed over with the call, so it is cleaned up here when there is
            // no manager to take it; otherwise it would leak.
            if (cleanup != nullptr)
            {
                cleanup(userData);
            }
            return;
        }
        auto* record = new DelayedInvokeRecord{callback, userData, cleanup, objectInstanceID};
        manager->Schedule(&RunDelayedInvoke, objectInstanceID, record, &FreeDelayedInvoke, mode, delay, repeatRate);
    }

    void Cancel(int32_t objectInstanceID, DelayedInvokeCallback callback, DelayedInvokeMatch match,
                const void* matchData) override
    {
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        {
            // The query lives on this stack frame and is valid only until this block ends.
            DelayedInvokeQuery query{callback, match, matchData};
            manager->Cancel(objectInstanceID, &RunDelayedInvoke, &MatchDelayedInvoke, &query);
        }
    }
};

ManagerInvokeScheduler g_InvokeScheduler;

ScriptingObjectPtr BehaviourInstanceOf(int32_t instanceID)
{
    // Resolved from the id on each call, so no behaviour pointer has to be held between scheduling
    // an invoke and running it. An id without a loaded script behaviour gives null.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(FindLoadedObject(instanceID));
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}
} // namespace

void InstallMonoBehaviourComponentHooks()
{
    // The hooks and the scheduler are registered by address; both are file-level objects, so they
    // don't depend on any caller's lifetime.
    SetComponentScriptingHooks(&g_Hooks);
    SetBehaviourInstanceLookup(&BehaviourInstanceOf);
    SetDelayedCallScheduler(&g_InvokeScheduler);
    SetBehaviourScriptBinder(&BindScriptOfLoadedBehaviour);
}

void RemoveMonoBehaviourComponentHooks()
{
    // Another implementation installed in the meantime stays in place; the component hooks are
    // withdrawn only while they are still these.
    if (&GetComponentScriptingHooks() == &g_Hooks)
    {
        SetComponentScriptingHooks(nullptr);
    }
    SetBehaviourInstanceLookup(nullptr);
    SetDelayedCallScheduler(nullptr);
    SetBehaviourScriptBinder(nullptr);
}
