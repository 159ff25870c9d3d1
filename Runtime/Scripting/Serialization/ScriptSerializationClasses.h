#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct CommonScriptingClasses;
class MonoManager;

// The managed classes and hooks the script-field serialization relies on. Filled at start-up from
// the scripting manager's common classes; tests fill it with their own classes.
struct ScriptSerializationClasses
{
    // Where the base-class walk stops.
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr systemObject = nullptr;

    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr engineObject = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    // The attribute that names a field's former names; the checked read accepts data under them.
    ScriptingClassPtr formerlySerializedAs = nullptr;
    ScriptingClassPtr serializationCallbackReceiver = nullptr;
    ScriptingMethodPtr onBeforeSerialize = nullptr;
    ScriptingMethodPtr onAfterDeserialize = nullptr;

    // Engine value classes recognised by step selection, in the order they are tested.
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingClassPtr guiStyle = nullptr;

    // True when the image is one of the game's script assemblies; null: every image but the core
    // library counts.
    bool (*isScriptAssemblyImage)(ScriptingImagePtr image) = nullptr;
    // The managed object of an engine object by instance id (0 and unknown ids give null); the
    // transfer flags word selects the variant that looks among the objects being loaded. Null (as
    // the engine leaves it): the script wrappers' look-up; serialization tests put their own here.
    ScriptingObjectPtr (*instanceIDToObject)(int32_t instanceID, uint32_t transferFlags) = nullptr;
    // The instance id of the class's script asset, the context of the depth error on the main
    // thread; null or 0: no context.
    int32_t (*findScriptInstanceID)(ScriptingClassPtr klass) = nullptr;
};

void SetScriptSerializationClasses(const ScriptSerializationClasses& classes);
const ScriptSerializationClasses& GetScriptSerializationClasses();
// Takes the classes and methods from the common table, the script assemblies from the MonoManager.
ScriptSerializationClasses MakeScriptSerializationClasses(const CommonScriptingClasses& common, MonoManager* manager);

// The managed object for an instance id through the installed hook.
ScriptingObjectPtr ScriptSerializationInstanceIDToObject(int32_t instanceID, uint32_t transferFlags);
