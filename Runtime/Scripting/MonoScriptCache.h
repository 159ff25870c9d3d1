#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>

class Object;
struct SerializationCommandTable;

// Script type codes: what a script class can be used as. Negative codes cannot be instantiated.
enum ScriptType : int32_t
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeEditorScriptableObject = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

// The fixed method slots; the registered script messages follow from kScriptMethodCount on.
enum ScriptMethodIndex : int32_t
{
    kMethodUpdate = 0,
    kMethodLateUpdate,
    kMethodFixedUpdate,
    kMethodAwake,
    kMethodStart,
    kMethodMain,
    kMethodRenderObject,
    kMethodOnEnable,
    kMethodOnDisable,
    kMethodOnDisableInternal,
    kMethodCoroutineStart,
    kMethodCoroutineMain,
    kMethodRenderImage,
    kMethodDrawGizmos,
    kMethodGUI,
    kMethodValidate,
    kMethodSerializeNetView,
    kMethodNetworkInstantiate,
    kMethodOnDestroy,
    kMethodAudioFilterRead,
    kMethodDidApplyAnimationProperties,
    kMethodStateEnter,
    kMethodStateExit,
    kMethodStateUpdate,
    kMethodStateMove,
    kMethodStateIK,
    kMethodStateMachineEnter,
    kMethodStateMachineExit,
    kScriptMethodCount
};

// The methods of one managed class, shared by every script asset and script component of it.
// Built once per class; its reports are made once, at build time.
struct MonoScriptCache
{
    std::atomic<int32_t> refCount{1};
    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr> methods{kMemScriptManager};
    int32_t scriptType = kScriptTypeNotInitialized;
    uint32_t key = 0;
    // "assembly image:namespace:name", or "ClassNotFound"; compared on look-up so that two classes
    // whose keys hash alike never share a cache.
    EngineString keyText;
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    // The class's script-field step lists, published once by the first transfer that needs them.
    std::atomic<SerializationCommandTable*> commandTable{nullptr};

    // Atomic increment, then the registry takes the cache when its key has none.
    void Retain();
    // Atomic decrement; a cache held by the registry alone is dropped from it and freed.
    void Release();
};

constexpr uint32_t kScriptCacheKeySeed = 0xD00DD00D;

// Frees a cache's published step lists when the cache goes; the script-field serialization, which
// owns their layout, sets it at start-up.
using ScriptCacheTableDestroyer = void (*)(SerializationCommandTable* table);
void SetScriptCacheTableDestroyer(ScriptCacheTableDestroyer destroyer);

// The key text and its hash for a class (null: the shared missing-class key).
EngineString MakeScriptCacheKeyText(ScriptingClassPtr klass);
uint32_t HashScriptCacheKey(const EngineString& keyText);

// The registered cache for the class's key (unchanged, no reference taken), else a new one with
// count 1 that the caller retains next. The requester (may be null) is the context of reports.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* requester);

// The registry of caches, shared by the loading and main threads, hence locked.
MonoScriptCache* FindScriptCache(const EngineString& keyText);
void RegisterScriptCache(MonoScriptCache& cache);
void ReleaseScriptCache(const EngineString& keyText);
size_t GetRegisteredScriptCacheCount();

bool IsValidScriptType(int32_t type);
EngineString GetScriptTypeErrorMessage(int32_t type, const char* className);

// True when the method's parameters fit the expected types; otherwise reports and answers false.
bool CheckMessageMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                                  const ScriptingClassPtr* expectedTypes, int32_t count, Object* requester);

// By name only, one class at a time, stopping before `stopClass`.
ScriptingMethodPtr FindMethodInClassHierarchy(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);

using RPCRegistrationCallback = void (*)(const char* methodName);
void SetRPCRegistrationCallback(RPCRegistrationCallback callback);
