/*
 * Makes script behaviours along three routes: from a system type, from a registered class name, or
 * around a script object that already exists. The routes differ in what they check and how they
 * bind; the rest is shared. Each makes the native object, binds it through a hook of
 * GetScriptBehaviourSeam and then resets it. The two routes that give a result read the cached
 * script object last, after both steps.
 */
#include "Runtime/Scripting/ScriptableObjectCreation.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
constexpr const char* kNoScriptWithThatName =
    "Instance of %s couldn't be created because there is no script with that name.";
constexpr const char* kNotAScriptableObject =
    "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.";
constexpr const char* kNotCompiled =
    "Instance of %s couldn't be created. All script needs to successfully compile first!";
// Takes four texts: namespace, separator, class name and the class name again. Namespace "Game"
// and class "Item" start the warning with "Game.Item must be instantiated" and end it with
// "instead of new Item."; an empty namespace goes with an empty separator.
constexpr const char* kMadeWithNew =
    "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.";

// A new, registered script behaviour with a run-time instance id.
Object* NewScriptBehaviour()
{
    return CreateObjectByClassID(kMonoBehaviourClassID, 0, kMemBaseObject);
}

void ResetCreatedObject(Object& object)
{
    object.Reset();
    object.ResetWithContext();
    object.AfterLoad(kAfterLoadCreatedFromCode);
}

// With no hook installed nothing is bound, and the callers still go on to reset the behaviour.
// `adopted` is the existing script object the behaviour is to take over, or null when there is
// none.
void BindToClass(Object& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr adopted)
{
    if (auto bind = GetScriptBehaviourSeam().setScriptFromClass)
    {
        bind(behaviour, klass, adopted);
    }
}

// The formats are the constants above, never outside text.
void ReportCreationError(const char* format, const char* className)
{
    ErrorString(FormatString(format, className).c_str());
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType ? GetScriptingClassFromSystemType(systemType) : nullptr;
    // Covers both a null type and a type without a class. Unlike the look-up by name, this route
    // reports nothing.
    if (klass == nullptr)
    {
        return nullptr;
    }
    Object* behaviour = NewScriptBehaviour();
    if (behaviour == nullptr)
    {
        return nullptr;
    }
    BindToClass(*behaviour, klass, nullptr);
    ResetCreatedObject(*behaviour);
    return behaviour->GetCachedScriptingObject();
}

ScriptingObjectPtr CreateScriptableObjectByName(const EngineString& className)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager ? manager->FindScriptByClassName(className.c_str()) : nullptr;
    if (script == nullptr)
    {
        ReportCreationError(kNoScriptWithThatName, className.c_str());
        return nullptr;
    }
    // The kind is tested before the class, so a script of another kind is reported as such even
    // when it has no class either.
    if (script->GetScriptType() != kScriptTypeScriptableObject)
    {
        ReportCreationError(kNotAScriptableObject, className.c_str());
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ReportCreationError(kNotCompiled, className.c_str());
        return nullptr;
    }
    Object* behaviour = NewScriptBehaviour();
    if (behaviour == nullptr)
    {
        return nullptr;
    }
    if (auto bind = GetScriptBehaviourSeam().setScript)
    {
        bind(*behaviour, script->GetInstanceID(), nullptr);
    }
    ResetCreatedObject(*behaviour);
    return behaviour->GetCachedScriptingObject();
}

void CreateNativeForScriptableObject(ScriptingObjectPtr object)
{
    // GetScriptingObjectInstanceID gives 0 for a null object as well, so null needs its own test
    // before the class is read.
    if (object == nullptr || GetScriptingObjectInstanceID(object) != 0)
    {
        return;
    }
    ScriptingClassPtr klass = GetScriptingObjectClass(object);
    const char* namespaze = GetScriptingClassNamespace(klass);
    namespaze = namespaze ? namespaze : "";
    const char* name = GetScriptingClassName(klass);
    WarningString(FormatString(kMadeWithNew, namespaze, *namespaze != '\0' ? "." : "", name, name).c_str());
    Object* behaviour = NewScriptBehaviour();
    if (behaviour == nullptr)
    {
        return;
    }
    BindToClass(*behaviour, klass, object);
    ResetCreatedObject(*behaviour);
}
