// Internal calls of VorlaEngine.Resources and VorlaEngine.TextAsset: the resource folders' assets
// found by path, and a text asset's text.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ComponentQueriesByType.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// The instance id of an object the resource manager names. A manager read from a file names its
// objects relative to that file; one made at run time names them by instance id.
InstanceID ResourceInstanceID(const ResourceManager& resources, int32_t fileID, int64_t pathID)
{
    int32_t fileIndex = -1;
    int64_t localID = 0;
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr || !persistent->InstanceIDToFileAndLocalID(resources.GetInstanceID(), fileIndex, localID))
    {
        return static_cast<InstanceID>(pathID);
    }
    persistent->Lock();
    // The manager's file may have been closed since its read (unused files are unloaded after
    // start-up), which forgets its external files; opening it again names them once more.
    if (fileID != 0)
    {
        persistent->GetStreamEntry(fileIndex);
    }
    const int32_t active = persistent->GetActiveFileIndex();
    persistent->SetActiveFileIndex(fileIndex);
    const InstanceID id = persistent->LocalReferenceToInstanceID(fileID, pathID);
    persistent->SetActiveFileIndex(active);
    persistent->Unlock();
    return id;
}

EngineString LowerCaseAscii(EngineString text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The first entry under the path whose object is of the type or, for a game object, has a
// component of it. Every inspected entry's dependencies are loaded first; dependencies are taken
// from the entry's own file.
ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
    {
        RaiseNullReferenceException("%s", "(null)");
    }
    ScriptingClassPtr wanted = GetScriptingClassFromSystemType(systemTypeInstance);
    const ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
    {
        return nullptr;
    }
    const EngineString lowered = LowerCaseAscii(ScriptingStringArg(path).ToEngineString());
    for (const ResourcePathEntry& entry : resources->GetPathRange(std::string_view(lowered.data(), lowered.size())))
    {
        const int32_t fileID = entry.second.fileID;
        Object* object = DereferenceInstanceID(ResourceInstanceID(*resources, fileID, entry.second.pathID));
        if (object == nullptr)
        {
            continue;
        }
        ResourceManager::DependencyLoader loader;
        loader.classOf = [resources, fileID](int64_t id)
        {
            PersistentManager* persistent = GetPersistentManagerPtr();
            const InstanceID instance = ResourceInstanceID(*resources, fileID, id);
            Object* loaded = FindLoadedObject(instance);
            return loaded != nullptr ? loaded->GetClassID()
                                     : (persistent != nullptr ? persistent->GetSerializedClassID(instance) : -1);
        };
        loader.load = [resources, fileID](int64_t id)
        {
            DereferenceInstanceID(ResourceInstanceID(*resources, fileID, id));
        };
        resources->PreloadDependencies(entry.second.pathID, loader);

        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
        {
            continue;
        }
        if (wanted != nullptr && IsScriptingSubclassOf(GetScriptingObjectClass(wrapper), wanted))
        {
            return wrapper;
        }
        if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(object))
        {
            if (ScriptingObjectPtr component = GetComponentFastPath(*gameObject, systemTypeInstance))
            {
                return component;
            }
        }
    }
    return nullptr;
}

// Up to the text's first zero byte.
ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    return NewScriptingString(ResolveSelfAs<TextAsset>(self).GetScript().c_str());
}

InternalCallRegistration s_ResourcesLoad("VorlaEngine.Resources::Load", &Resources_Load);
InternalCallRegistration s_TextAssetGetText("VorlaEngine.TextAsset::get_text", &TextAsset_get_text);
} // namespace
