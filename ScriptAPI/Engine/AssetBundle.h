#pragma once

#include "ScriptAPI/Engine/AsyncOperation.h"
#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.AssetBundle, VorlaEngine.AssetBundleRequest and VorlaEngine.AssetBundleCreateRequest:
// assets loaded by name from a downloaded bundle, at once or through a request a coroutine can
// wait for. Script code gets a bundle from a finished WWW's assetBundle.
namespace VorlaEngine
{
struct AssetBundleRequest;

class AssetBundle : public Object
{
public:
    // No argument check: a null name is the native side's to handle.
    bool Contains(Managed::String* name);
    Object* LoadAsset(Managed::String* name);
    // A null name raises System.NullReferenceException, an empty one System.ArgumentException, a
    // null type System.NullReferenceException.
    Object* LoadAsset(Managed::String* name, Managed::TypeObject* type);
    AssetBundleRequest* LoadAssetAsync(Managed::String* name, Managed::TypeObject* type);

    // Internal calls.
    Object* LoadAsset_Internal(Managed::String* name, Managed::TypeObject* type);
    AssetBundleRequest* LoadAssetAsync_Internal(Managed::String* name, Managed::TypeObject* type);
    Managed::ArrayOf<Object*>* LoadAssetWithSubAssets_Internal(Managed::String* name, Managed::TypeObject* type);

    // Null stays null; an object that is not a T raises System.InvalidCastException.
    template <class T>
    T* LoadAsset(Managed::String* name)
    {
        return static_cast<T*>(CastTo(LoadAsset(name, TypeOf(Managed::ClassOf<T>())), Managed::ClassOf<T>()));
    }

    template <class T>
    AssetBundleRequest* LoadAssetAsync(Managed::String* name)
    {
        return LoadAssetAsync(name, TypeOf(Managed::ClassOf<T>()));
    }
};

struct AssetBundleRequest : AsyncOperation
{
    AssetBundle* m_AssetBundle;
    Managed::String* m_Path;
    Managed::TypeObject* m_Type;

    static void Construct(AssetBundleRequest*) {}

    // The asset as LoadAsset gives it; by the time the request is done its objects are loaded.
    VorlaEngine::Object* get_asset();
    Managed::ArrayOf<VorlaEngine::Object*>* get_allAssets();
};

struct AssetBundleCreateRequest : AsyncOperation
{
    static void Construct(AssetBundleCreateRequest*) {}

    // Internal calls; a request without native request raises System.NullReferenceException.
    AssetBundle* get_assetBundle();
    void DisableCompatibilityChecks();
};
} // namespace VorlaEngine
