/*
 * Turns a method name and a delay into a pending call held by the scheduler, and runs the method
 * when that call fires. InvokeDelayed hands the scheduler a heap copy of the name, which
 * FireDelayedInvoke reads and FreeDelayedInvokeName deletes. Behaviours are carried as instance
 * ids and looked up again at firing, so the scheduler and the lookup must both be set for a call
 * to run.
 */
#include "Runtime/Scripting/DelayedInvoke.h"

#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <cstring>

namespace
{
// Not owned: replacing or clearing it deletes nothing here.
DelayedCallScheduler* g_Scheduler = nullptr;
BehaviourInstanceLookup g_InstanceLookup = nullptr;

void FireDelayedInvoke(int32_t instanceID, void* userData)
{
    ScriptingObjectPtr instance = g_InstanceLookup ? g_InstanceLookup(instanceID) : nullptr;
    if (instance == nullptr)
    {
        return;
    }
    const EngineString& name = *static_cast<const EngineString*>(userData);
    // The name is resolved only now, so one that matches no parameterless method is dropped
    // silently at firing, not reported when scheduled.
    ScriptingMethodPtr method =
        FindScriptingMethodEx(GetScriptingObjectClass(instance), name.c_str(), 0, kSearchParameterlessOnly);
    if (method == nullptr)
    {
        return;
    }
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = instanceID;
    invocation.Invoke();
}

void FreeDelayedInvokeName(void* userData)
{
    delete static_cast<EngineString*>(userData);
}

// Sizes are compared first, which keeps memcmp inside both buffers: "Fire" (4) never matches
// "FireAll" (7).
bool NameMatches(void* userData, const void* matchData)
{
    const EngineString& pending = *static_cast<const EngineString*>(userData);
    const EngineString& wanted = *static_cast<const EngineString*>(matchData);
    return pending.size() == wanted.size() && memcmp(pending.data(), wanted.data(), pending.size()) == 0;
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    InvokeDelayed(GetScriptingObjectInstanceID(self), methodName, time, 0.0F);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    CancelInvokeByName(GetScriptingObjectInstanceID(self), methodName);
}

InternalCallRegistration s_Invoke("VorlaEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke);
InternalCallRegistration s_CancelInvoke("VorlaEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CUSTOM_CancelInvoke);
} // namespace

void SetDelayedCallScheduler(DelayedCallScheduler* scheduler)
{
    g_Scheduler = scheduler;
}

DelayedCallScheduler* GetDelayedCallScheduler()
{
    return g_Scheduler;
}

void SetBehaviourInstanceLookup(BehaviourInstanceLookup lookup)
{
    g_InstanceLookup = lookup;
}

void InvokeDelayed(int32_t behaviourInstanceID, ScriptingStringPtr methodName, float delay, float repeatRate)
{
    EngineString name = ScriptingStringArg(methodName).ToEngineString();
    // Written as a negated comparison so that NaN raises too. 0 passes as a single call, while
    // 0.000005 and negative rates raise.
    if (!(repeatRate > kMinimumInvokeRepeatRate) && repeatRate != 0.0F)
    {
        RaiseVorlaException("Invoke repeat rate has to be larger than 0.00001F)");
    }
    if (g_Scheduler == nullptr)
    {
        return;
    }
    g_Scheduler->Schedule(behaviourInstanceID, &FireDelayedInvoke, new EngineString(std::move(name)),
                          &FreeDelayedInvokeName, kInvokeDelayedModeFlags, delay, repeatRate);
}

void CancelInvokeByName(int32_t behaviourInstanceID, ScriptingStringPtr methodName)
{
    EngineString name = ScriptingStringArg(methodName).ToEngineString();
    if (g_Scheduler != nullptr)
    {
        // Passing FireDelayedInvoke limits the match to calls scheduled here, whose user data
        // NameMatches can cast to EngineString.
        g_Scheduler->Cancel(behaviourInstanceID, &FireDelayedInvoke, &NameMatches, &name);
    }
}
