#pragma once

// Script components read from arbitrary bytes as a load reads them: a component object made and
// constructed as the load makes it, its script fields read through the binary, the byte-swapped or
// the type-tree-checked read (the low two bits of a mode byte choose), the managed domain with the
// script serialization's classes the reads need, and the object bridge for game objects.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline ScriptingClassPtr FuzzEngineClass(const char* name)
{
    return GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", name);
}

template <class T>
ScriptingClassPtr FuzzScriptingClassOf()
{
    return reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>());
}

// The root domain and the classes the script field reads name; false when the domain fails.
inline bool StartFuzzScriptDomain()
{
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return false;
    }
    ScriptSerializationClasses classes;
    classes.monoBehaviour = FuzzEngineClass("MonoBehaviour");
    classes.scriptableObject = FuzzEngineClass("ScriptableObject");
    classes.systemObject = GetScriptingClassByAssembly("mscorlib.dll", "System", "Object");
    classes.multicastDelegate = GetScriptingClassByAssembly("mscorlib.dll", "System", "MulticastDelegate");
    classes.engineObject = FuzzEngineClass("Object");
    classes.serializeField = FuzzEngineClass("SerializeField");
    classes.vector2 = FuzzEngineClass("Vector2");
    classes.rect = FuzzEngineClass("Rect");
    classes.color = FuzzEngineClass("Color");
    classes.rectOffset = FuzzEngineClass("RectOffset");
    classes.guiStyle = FuzzEngineClass("GUIStyle");
    SetScriptSerializationClasses(classes);
    InstallScriptFieldSerialization();
    return true;
}

// Keeps the script method caches of the classes T... registered for the whole run. A class's cache
// lives only while a behaviour of the class does, so a target that makes and destroys its scene for
// every input would rebuild every cache for every input; once, after StartFuzzScriptObjects.
template <class... T>
void KeepFuzzScriptCaches()
{
    (BuildMonoScriptCache(FuzzScriptingClassOf<T>(), nullptr)->Retain(), ...);
}

// The bridge between native objects and their script objects, for targets that make game objects
// and add script components to them; once, after StartFuzzScriptDomain.
inline void StartFuzzScriptObjects()
{
    static ScriptingManager manager(GetEngineClassRegistryView());
    manager.GetCommonClasses().Init();
    manager.RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();
}

// A component object bound to a live native behaviour (without a game object), constructed as a
// load makes it before reading its fields.
template <class T>
T* NewFuzzComponent()
{
    static Object* native = CreateObjectByClassID(kMonoBehaviourClassID, 0, kMemBaseObject);
    auto* component = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    component->m_InstanceID = native->GetInstanceID();
    component->m_CachedPtr = native;
    Managed::RunConstructor(reinterpret_cast<Managed::Object*>(component), nullptr);
    return component;
}

// The tree the script serialization writes for a fresh component of class T, made once.
template <class T>
const TypeTree& FuzzComponentTree()
{
    static TypeTree* tree = []
    {
        auto* generated = new TypeTree;
        TypeTreeTransfer transfer(*generated, 0, nullptr, 0);
        transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(NewFuzzComponent<T>()),
                             FuzzScriptingClassOf<T>(), nullptr);
        transfer.EndField();
        return generated;
    }();
    return *tree;
}

// Reads the component's script fields from `data[at..size)`. The mode's low two bits: 0 the binary
// read, 1 the swapped read, 2 the checked read, 3 the checked read of bytes in the other byte order;
// the checked reads first apply the tree patches of FuzzTreePatch.h to the component's own tree.
template <class T>
void ReadFuzzComponentFields(T* component, uint8_t mode, const uint8_t* data, size_t size, size_t at)
{
    auto* object = reinterpret_cast<ScriptingObjectPtr>(component);
    const uint8_t kind = mode & 3;
    if (kind < 2)
    {
        FuzzRecordStream stream(data + at, size - at);
        if (kind == 0)
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
            TransferScriptFields(transfer, object, FuzzScriptingClassOf<T>(), nullptr);
            transfer.GetCachedReader().End();
        }
        else
        {
            SwappedReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
            TransferScriptFields(transfer, object, FuzzScriptingClassOf<T>(), nullptr);
            transfer.GetCachedReader().End();
        }
        return;
    }
    TypeTree tree = FuzzComponentTree<T>();
    ApplyFuzzTreePatches(tree, data, size, at);
    FuzzRecordStream stream(data + at, size - at);
    FuzzCheckedRead read(tree, kind == 3 ? uint32_t(kSwapEndianess) : 0u, stream);
    if (!read.Started())
    {
        return;
    }
    SafeReadTransfer& transfer = read.Transfer();
    if (transfer.BeginField("Base", "MonoBehaviour", nullptr, true) != SafeReadTransfer::kNotFound)
    {
        TransferScriptFields(transfer, object, FuzzScriptingClassOf<T>(), nullptr);
        transfer.EndField();
    }
}

inline float FuzzFloatAt(const uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
