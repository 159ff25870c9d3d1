#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
ScriptSerializationClasses g_Classes;
// The manager whose script assemblies and assets the hooks below consult.
MonoManager* g_Manager = nullptr;

bool IsManagerScriptImage(ScriptingImagePtr image)
{
    return g_Manager && g_Manager->GetAssemblyIndex(image) != UINT32_MAX;
}

int32_t FindManagerScriptInstanceID(ScriptingClassPtr klass)
{
    MonoScript* script = g_Manager ? g_Manager->FindScriptByClass(klass) : nullptr;
    return script ? script->GetInstanceID() : 0;
}
} // namespace

void SetScriptSerializationClasses(const ScriptSerializationClasses& classes)
{
    g_Classes = classes;
}

const ScriptSerializationClasses& GetScriptSerializationClasses()
{
    return g_Classes;
}

ScriptSerializationClasses MakeScriptSerializationClasses(const CommonScriptingClasses& common, MonoManager* manager)
{
    g_Manager = manager;
    ScriptSerializationClasses classes;
    classes.monoBehaviour = common.monoBehaviour;
    classes.scriptableObject = common.scriptableObject;
    classes.systemObject = common.systemObject;
    classes.multicastDelegate = common.multicastDelegate;
    classes.engineObject = common.engineObject;
    classes.serializeField = common.serializeField;
    classes.serializePrivateVariables = common.serializePrivateVariables;
    // The attribute lives in the engine's serialization namespace; the common table looks in the
    // engine's own namespace only, so it is looked up here when the table has none.
    classes.formerlySerializedAs = common.formerlySerializedAsAttribute
                                       ? common.formerlySerializedAsAttribute
                                       : GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine.Serialization",
                                                                     "FormerlySerializedAsAttribute");
    classes.serializationCallbackReceiver = common.iSerializationCallbackReceiver;
    classes.onBeforeSerialize = common.onBeforeSerialize;
    classes.onAfterDeserialize = common.onAfterDeserialize;
    classes.vector3 = common.vector3;
    classes.vector2 = common.vector2;
    classes.vector4 = common.vector4;
    classes.rect = common.rect;
    classes.quaternion = common.quaternion;
    classes.matrix4x4 = common.matrix4x4;
    classes.bounds = common.bounds;
    classes.color = common.color;
    classes.color32 = common.color32;
    classes.layerMask = common.layerMask;
    classes.animationCurve = common.animationCurve;
    classes.gradient = common.gradient;
    classes.rectOffset = common.rectOffset;
    classes.guiStyle = common.guiStyle;
    if (manager)
    {
        classes.isScriptAssemblyImage = &IsManagerScriptImage;
        classes.findScriptInstanceID = &FindManagerScriptInstanceID;
    }
    return classes;
}

ScriptingObjectPtr ScriptSerializationInstanceIDToObject(int32_t instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
    {
        return nullptr;
    }
    if (g_Classes.instanceIDToObject)
    {
        return g_Classes.instanceIDToObject(instanceID, transferFlags);
    }
    // A read from a file runs inside a load, where dereferencing an id would start a nested load:
    // the object is taken from those loaded or being loaded, as every reference read does.
    if ((transferFlags & kReadWriteFromSerializedFile) != 0)
    {
        Object* object = ResolveInstanceIDForRead(instanceID, true);
        return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
    }
    return InstanceIDToScriptingWrapper(instanceID);
}
