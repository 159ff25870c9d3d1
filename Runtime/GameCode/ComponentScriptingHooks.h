#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

struct ScriptingClass;

namespace Vorla
{
class Component;
} // namespace Vorla

// A script asset's state as the scripting manager reports it.
enum ScriptStatus : int32_t
{
    kScriptUsable = 0,
    kScriptNotCompiled = -1, // also when the script has no class information
    kScriptNameMismatch = -3,
    kScriptAbstract = -4,
    kScriptInterface = -5,
    kScriptGeneric = -6,
    // any other value: not derived from MonoBehaviour
};

struct ScriptAssetInfo
{
    int32_t status = kScriptUsable;
    bool isEditorScript = false;
    const char* name = "";      // the script asset's name
    const char* className = ""; // the name of its class
};

// One type that a script class requires beside it.
struct RequiredScriptType
{
    const char* namespaceName;
    const char* name;
    ScriptingClass* scriptClass; // none when the class cannot be found
};

// What adding components asks of the scripting layer, which lives above this module. The defaults
// stand for a player without scripts.
class ComponentScriptingHooks
{
public:
    virtual ~ComponentScriptingHooks() = default;

    // The script class of a script asset with that class name, or none.
    virtual ScriptingClass* FindScriptClassByName(const char*) { return nullptr; }

    // False when the scripting manager has no script asset for the class.
    virtual bool GetScriptAssetInfo(ScriptingClass*, ScriptAssetInfo&) { return false; }

    virtual const char* GetScriptClassName(ScriptingClass*) { return ""; }

    // The class (the script's own or a base) that forbids a second instance, or none.
    virtual ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass*) { return nullptr; }

    virtual void GetRequiredComponents(ScriptingClass*, dynamic_array<RequiredScriptType>&) {}

    // For a script behaviour its script's class; for an engine component the script class that
    // the scripting manager registers for its class id.
    virtual ScriptingClass* GetScriptClassOfComponent(Vorla::Component&) { return nullptr; }

    virtual ScriptingClass* GetScriptClassForClassID(int32_t) { return nullptr; }

    virtual bool IsSubclassOrSame(ScriptingClass* scriptClass, ScriptingClass* base) { return scriptClass == base; }

    // Gives a new script behaviour its script; this may destroy the behaviour.
    virtual void SetBehaviourScript(Vorla::Component&, ScriptingClass*) {}
};

// None restores the defaults.
void SetComponentScriptingHooks(ComponentScriptingHooks* hooks);
ComponentScriptingHooks& GetComponentScriptingHooks();
