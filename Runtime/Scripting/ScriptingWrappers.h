#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

// Script type codes of the script method cache; see MonoScriptCache.h.
constexpr int32_t kScriptTypeNone = -1;

// What the wrapper layer needs of the script component module, installed by it at start-up.
// Without an entry a behaviour counts as having no script: it is never bound, has no methods and
// no class name.
struct ScriptBehaviourSeam
{
    // The script type of a script component's cache; -1 without one.
    int32_t (*getScriptType)(Object& behaviour) = nullptr;
    // Bind the behaviour to a managed class or to a script asset and build its script object;
    // `adopted`, when not null, becomes that script object instead of a new one.
    void (*setScriptFromClass)(Object& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr adopted) = nullptr;
    void (*setScript)(Object& behaviour, InstanceID script, ScriptingObjectPtr adopted) = nullptr;
    // The first instance method of that name in the script class or its bases; null without one.
    ScriptingMethodPtr (*findMethod)(Object& behaviour, const char* name) = nullptr;
    // Calls the method with the argument (may be null), starting a coroutine when it returns an
    // enumerator; a managed exception is logged.
    void (*invokeMethodOrCoroutine)(Object& behaviour, ScriptingMethodPtr method,
                                    ScriptingObjectPtr argument) = nullptr;
    // "Namespace.Class", or the class name alone in the global namespace; empty without a script.
    EngineString (*getScriptFullClassName)(Object& behaviour) = nullptr;
};

void SetScriptBehaviourSeam(const ScriptBehaviourSeam& seam);
const ScriptBehaviourSeam& GetScriptBehaviourSeam();

// Installs the object model's bridge hooks: wrappers are kept by pinned collector handles, and a
// deleted object clears its wrapper's native pointer and frees the handle.
void InstallScriptingBridgeHooks();

// The object's script object, made and bound on first request; null for a null object and for a
// script component that has none.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);

// Binds a fresh candidate to the object under the object-creation lock and answers the object's
// script object: the candidate, or the one another thread bound first.
ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr candidate, Object& object);

// 0 and unknown ids give null; a persistent id is loaded when needed.
ScriptingObjectPtr InstanceIDToScriptingWrapper(InstanceID id);

// The engine class id a managed class stands for; -1 when none.
int32_t FindNearestEngineClassID(ScriptingClassPtr klass);

// Mode 1 (the script-side search) leaves out stored assets and objects outside active game
// objects; mode 2 also keeps objects hidden with hide flag 4. Sorted by instance id; null after an
// error report.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode);

ScriptingArrayPtr CreateScriptingArrayFromObjects(const ScriptingObjectPtr* objects, int32_t count,
                                                  ScriptingClassPtr elementClass);

ScriptingMethodPtr FindScriptingMethodByClassName(const char* assemblyName, const char* namespaze,
                                                  const char* className, const char* methodName);
// Searches the class, then (unless kSearchDeclaredOnly) each base class in turn.
ScriptingMethodPtr FindScriptingMethodInClassChain(ScriptingClassPtr klass, const char* name, int32_t searchFlags);

// Attaches a thread other than the main thread for a call into script code. Four threads can be
// attached at once; a fifth gets null and must not call into script code (unattached, the
// collector would not see the objects on its stack). Nested attaches of one thread are counted.
void* AttachCurrentThreadToScripting(ScriptingDomainPtr domain);
// True when the current thread had a slot.
bool DetachCurrentThreadFromScripting();

constexpr int kScriptingThreadAttachSlots = 4;

// A native record whose first word holds a collector handle of its script object.
struct ScriptingHandleRecord
{
    ScriptingGCHandle handle = 0;
};

ScriptingObjectPtr GetOrCreateHandleWrapper(ScriptingHandleRecord* record, ScriptingClassPtr klass);
