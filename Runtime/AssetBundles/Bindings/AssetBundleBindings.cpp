// Internal calls of VorlaEngine.AssetBundle, VorlaEngine.AssetBundleCreateRequest and the web
// transfer's bundle. A request's script object keeps its native operation, and one reference of it,
// in its first field.
#include "Runtime/AssetBundles/Bindings/AssetBundleBindings.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleCreateRequest.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/LoadAssetBundleOperation.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Web/WWW.h"

#include <vector>

namespace
{
// Gives the address of the first field behind the object header, so callers can both read and
// store the native pointer. It does not check for null: the offset would turn a null object into a
// bogus address, so callers test the object first.
void** RequestField(ScriptingObjectPtr self)
{
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

// A request made by script code has no native request; the call then raises as on a null object.
AssetBundleCreateRequest& NativeCreateRequest(ScriptingObjectPtr self)
{
    void* request = self != nullptr ? *RequestField(self) : nullptr;
    if (request == nullptr)
    {
        // The raise has to leave the function, since the line after it dereferences the pointer.
        RaiseNullExceptionForObject(nullptr);
    }
    // The field is untyped and was filled from an AsyncOperation pointer, so it must be read back
    // as exactly that type before the downcast. Going from void straight to the derived class
    // would be wrong wherever the base does not sit at offset 0.
    return *static_cast<AssetBundleCreateRequest*>(static_cast<AsyncOperation*>(request));
}

// Engine strings of a script name, lower case (ASCII) as the container's keys are.
EngineString LowerCaseName(ScriptingStringPtr name)
{
    EngineString text = ScriptingStringArg(name).ToEngineString();
    // Only A to Z change and no locale is consulted: "Assets/A.TXT" becomes "assets/a.txt", while
    // every other byte stays as it is.
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

// Stores a reference into a field found by name on the object's own class. A class without such a
// field is skipped silently, so a renamed script field shows up as a value left unset, not as an
// error.
void SetObjectField(ScriptingObjectPtr object, const char* name, ScriptingObjectPtr value)
{
    ScriptingFieldPtr field = GetScriptingFieldFromName(GetScriptingObjectClass(object), name);
    if (field != nullptr)
    {
        *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(field)) =
            value;
    }
}

ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    AssetBundleCreateRequest& request = NativeCreateRequest(self);
    // The request hands out an instance id and not a pointer, so the bundle is resolved anew on
    // each call.
    return GetOrCreateScriptingWrapper(DereferenceInstanceID(request.GetAssetBundleID()));
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    NativeCreateRequest(self).SetEnableCompatibilityChecks(false);
}

bool AssetBundle_Contains(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    AssetBundle& bundle = GetAssetBundleScriptingPtr(self);
    // The range lookup takes the key directly, so the name is lowered here, whereas the load calls
    // below pass the name as the script wrote it. An empty range, with both ends equal, means the
    // bundle has no such name.
    const AssetBundle::Range range = bundle.GetPathRange(LowerCaseName(name));
    return range.first != range.second;
}

ScriptingObjectPtr AssetBundle_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                  ScriptingObjectPtr type)
{
    AssetBundle& bundle = GetAssetBundleScriptingPtr(self);
    Object* object = bundle.LoadAsset(ScriptingStringArg(name).ToEngineString(), GetScriptingClassFromSystemType(type));
    return GetOrCreateScriptingWrapper(object);
}

ScriptingObjectPtr AssetBundle_LoadAssetAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                       ScriptingObjectPtr type)
{
    AssetBundle& bundle = GetAssetBundleScriptingPtr(self);
    LoadAssetBundleOperation* operation = bundle.LoadAssetAsync(ScriptingStringArg(name).ToEngineString());
    ScriptingObjectPtr request = NewScriptingObject(GetScriptingManager().GetCommonClasses().assetBundleRequest);
    if (request == nullptr)
    {
        // Without a script object nobody would take over the operation's reference, so it is given
        // back here.
        operation->Release();
        return nullptr;
    }
    // The request's handle takes the operation's one reference.
    *RequestField(request) = static_cast<AsyncOperation*>(operation);
    // The native operation was given only the name. The bundle, path and type are kept on the
    // script object, which also makes the request refer to its bundle.
    SetObjectField(request, "m_AssetBundle", self);
    SetObjectField(request, "m_Path", reinterpret_cast<ScriptingObjectPtr>(name));
    SetObjectField(request, "m_Type", type);
    return request;
}

ScriptingArrayPtr AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                              ScriptingObjectPtr type)
{
    AssetBundle& bundle = GetAssetBundleScriptingPtr(self);
    std::vector<Object*> objects;
    bundle.LoadAssetWithSubAssets(ScriptingStringArg(name).ToEngineString(), GetScriptingClassFromSystemType(type),
                                  objects);
    std::vector<ScriptingObjectPtr> wrappers;
    wrappers.reserve(objects.size());
    for (Object* object : objects)
    {
        wrappers.push_back(GetOrCreateScriptingWrapper(object));
    }
    // The array's element class is the engine's base object class whatever type was asked for; the
    // type only filters what the bundle returns. Wrappers keep the order of the native objects,
    // and no match gives a count of 0.
    return CreateScriptingArrayFromObjects(wrappers.data(), int32_t(wrappers.size()),
                                           GetScriptingManager().GetCommonClasses().engineObject);
}

ScriptingObjectPtr WWW_get_assetBundle(ScriptingObjectPtr self)
{
    auto* request = self != nullptr ? static_cast<CoroutineWebRequest*>(*RequestField(self)) : nullptr;
    if (request == nullptr)
    {
        RaiseNullReferenceException("%s", "WWW class has already been disposed.");
    }
    return GetOrCreateScriptingWrapper(GetAssetBundleFromWWW(*static_cast<WWW*>(request)));
}

// These objects register the calls when they are constructed during static initialization. Each
// string names the script method, as namespace, class and method, that the function serves.
InternalCallRegistration s_CreateRequestBundle("VorlaEngine.AssetBundleCreateRequest::get_assetBundle",
                                               &AssetBundleCreateRequest_get_assetBundle);
InternalCallRegistration s_DisableChecks("VorlaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                                         &AssetBundleCreateRequest_DisableCompatibilityChecks);
InternalCallRegistration s_Contains("VorlaEngine.AssetBundle::Contains", &AssetBundle_Contains);
InternalCallRegistration s_LoadAsset("VorlaEngine.AssetBundle::LoadAsset_Internal", &AssetBundle_LoadAsset_Internal);
InternalCallRegistration s_LoadAssetAsync("VorlaEngine.AssetBundle::LoadAssetAsync_Internal",
                                          &AssetBundle_LoadAssetAsync_Internal);
InternalCallRegistration s_LoadWithSubAssets("VorlaEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                                             &AssetBundle_LoadAssetWithSubAssets_Internal);
InternalCallRegistration s_WWWAssetBundle("VorlaEngine.WWW::get_assetBundle", &WWW_get_assetBundle);
} // namespace

AssetBundle& GetAssetBundleScriptingPtr(ScriptingObjectPtr self)
{
    auto* object = static_cast<Object*>(GetScriptingObjectCachedPtr(self));
    // The cast yields null both for a missing native object and for one of another class, so both
    // cases end in the one raise below.
    auto* bundle = dynamic_cast<AssetBundle*>(object);
    if (bundle == nullptr)
    {
        RaiseNullExceptionForObject(self);
    }
    return *bundle;
}
