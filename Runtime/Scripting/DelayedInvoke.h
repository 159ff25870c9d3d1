#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Delayed method calls by name on script behaviours, the native side of MonoBehaviour.Invoke and
// CancelInvoke. Scheduling and the behaviours themselves sit behind two seams that the delayed-call
// manager and the behaviour code provide.

using DelayedInvokeCallback = void (*)(int32_t objectInstanceID, void* userData);
using DelayedInvokeCleanup = void (*)(void* userData);
// Whether a pending call with this user data should be removed.
using DelayedInvokeMatch = bool (*)(void* userData, const void* matchData);

class DelayedCallScheduler
{
public:
    virtual ~DelayedCallScheduler() = default;
    // `mode` flags as the delayed-call manager reads them; `repeatRate` 0 fires once.
    virtual void Schedule(int32_t objectInstanceID, DelayedInvokeCallback callback, void* userData,
                          DelayedInvokeCleanup cleanup, int32_t mode, float delay, float repeatRate) = 0;
    // Removes (running the clean-up of) every pending call of the object with this callback whose user
    // data `match` accepts.
    virtual void Cancel(int32_t objectInstanceID, DelayedInvokeCallback callback, DelayedInvokeMatch match,
                        const void* matchData) = 0;
};

// Resolves a behaviour's instance id to its managed instance; null once it has none.
using BehaviourInstanceLookup = ScriptingObjectPtr (*)(int32_t instanceID);

// Each replaces the previous seam; null removes it (nothing is then scheduled).
void SetDelayedCallScheduler(DelayedCallScheduler* scheduler);
void SetBehaviourInstanceLookup(BehaviourInstanceLookup lookup);
// The scheduler in place, null when none.
DelayedCallScheduler* GetDelayedCallScheduler();

constexpr int32_t kInvokeDelayedModeFlags = 3;
constexpr float kMinimumInvokeRepeatRate = 0.00001F;

// Raises "Invoke repeat rate has to be larger than 0.00001F)" for a repeat rate that is neither 0
// nor above the minimum. When the call fires, a parameterless method of that name in the instance's
// class or its parents runs on it.
void InvokeDelayed(int32_t behaviourInstanceID, ScriptingStringPtr methodName, float delay, float repeatRate);
void CancelInvokeByName(int32_t behaviourInstanceID, ScriptingStringPtr methodName);
