#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

namespace Vorla
{
class GameObject;
} // namespace Vorla

// Engine services that some internal calls forward to but that live in modules wired in at start-up:
// script behaviours' coroutines, scriptable-object creation, script-requested destruction, level-load
// survival, script messages and component look-up by type name. The owning modules install their
// functions; an entry left null makes its call report "<call>: not available in this build" and do
// nothing else (results are null), except destroyObjectImmediate, which falls back to the engine's
// checked destruction. Installing replaces the whole table.
struct PendingScriptServices
{
    // Script behaviours (the behaviour is a resolved class-114 object).
    ScriptingObjectPtr (*startCoroutineFromEnumerator)(Object& behaviour, ScriptingObjectPtr routine) = nullptr;
    ScriptingObjectPtr (*startCoroutineByName)(Object& behaviour, const char* methodName,
                                               ScriptingObjectPtr value) = nullptr;
    void (*stopCoroutineByName)(Object& behaviour, const char* methodName) = nullptr;
    void (*stopCoroutineByEnumerator)(Object& behaviour, ScriptingObjectPtr routine) = nullptr;
    // The record is the native coroutine a VorlaEngine.Coroutine keeps in its first field.
    void (*stopCoroutine)(Object& behaviour, void* coroutineRecord) = nullptr;
    // Also called with a null record.
    void (*releaseCoroutine)(void* coroutineRecord) = nullptr;

    // Scriptable objects.
    void (*createNativeForScriptableObject)(ScriptingObjectPtr object) = nullptr;
    ScriptingObjectPtr (*createScriptableObjectByName)(const EngineString& className) = nullptr;
    ScriptingObjectPtr (*createScriptableObjectFromType)(ScriptingObjectPtr systemType) = nullptr;

    // Destruction requested by scripts.
    void (*destroyObjectDelayed)(const InstanceID* instanceID, float delay) = nullptr;
    void (*destroyObjectImmediate)(Object* object) = nullptr;
    void (*markDontDestroyOnLoad)(Object& object) = nullptr;

    // Messages to the scripts of a game object (and, for broadcast, of its children).
    bool (*sendScriptMessage)(Vorla::GameObject& gameObject, const char* methodName,
                              ScriptingObjectPtr argument) = nullptr;
    bool (*broadcastScriptMessage)(Vorla::GameObject& gameObject, const char* methodName,
                                   ScriptingObjectPtr argument) = nullptr;
    ScriptingObjectPtr (*findComponentByTypeName)(Vorla::GameObject& gameObject,
                                                  const EngineString& typeName) = nullptr;
};

void SetPendingScriptServices(const PendingScriptServices& services);
const PendingScriptServices& GetPendingScriptServices();

// Fills the entries the script-object module serves (scriptable-object creation, destruction
// requested by scripts, script messages, component look-up by type name) and keeps the others.
// Engine start-up calls it once the scripting runtime is up.
void InstallScriptObjectServices();

// The report of a call whose service is not installed.
void ReportMissingScriptService(const char* callName);
