#include "ScriptAPI/Engine/AssetBundle.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
namespace
{
using Managed::ArrayOf;
using Managed::String;
using Managed::TypeObject;

constinit Managed::InternalCallSite s_Contains("VorlaEngine.AssetBundle::Contains(System.String)");
constinit Managed::InternalCallSite
    s_LoadAssetInternal("VorlaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)");
constinit Managed::InternalCallSite
    s_LoadAssetAsyncInternal("VorlaEngine.AssetBundle::LoadAssetAsync_Internal(System.String,System.Type)");
constinit Managed::InternalCallSite s_LoadAssetWithSubAssetsInternal(
    "VorlaEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)");
constinit Managed::InternalCallSite s_CreateRequestBundle("VorlaEngine.AssetBundleCreateRequest::get_assetBundle()");
constinit Managed::InternalCallSite
    s_DisableCompatibilityChecks("VorlaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()");

void CheckLoadArguments(String* name, TypeObject* type)
{
    if (name == nullptr)
    {
        Managed::RaiseNullReference(ScriptTexts::kAssetNameNullMessage);
    }
    if (name->m_Length == 0)
    {
        Managed::RaiseArgument(ScriptTexts::kAssetNameEmptyMessage);
    }
    if (type == nullptr)
    {
        Managed::RaiseNullReference(ScriptTexts::kAssetTypeNullMessage);
    }
}
} // namespace

bool AssetBundle::Contains(String* name)
{
    return s_Contains.Get<bool(AssetBundle*, String*)>()(this, name);
}

Object* AssetBundle::LoadAsset(String* name)
{
    return LoadAsset(name, TypeOf(Managed::ClassOf<Object>()));
}

Object* AssetBundle::LoadAsset(String* name, TypeObject* type)
{
    CheckLoadArguments(name, type);
    return LoadAsset_Internal(name, type);
}

AssetBundleRequest* AssetBundle::LoadAssetAsync(String* name, TypeObject* type)
{
    CheckLoadArguments(name, type);
    return LoadAssetAsync_Internal(name, type);
}

Object* AssetBundle::LoadAsset_Internal(String* name, TypeObject* type)
{
    return s_LoadAssetInternal.Get<Object*(AssetBundle*, String*, TypeObject*)>()(this, name, type);
}

AssetBundleRequest* AssetBundle::LoadAssetAsync_Internal(String* name, TypeObject* type)
{
    return s_LoadAssetAsyncInternal.Get<AssetBundleRequest*(AssetBundle*, String*, TypeObject*)>()(this, name, type);
}

ArrayOf<Object*>* AssetBundle::LoadAssetWithSubAssets_Internal(String* name, TypeObject* type)
{
    return s_LoadAssetWithSubAssetsInternal.Get<ArrayOf<Object*>*(AssetBundle*, String*, TypeObject*)>()(this, name,
                                                                                                         type);
}

Object* AssetBundleRequest::get_asset()
{
    return m_AssetBundle->LoadAsset(m_Path, m_Type);
}

ArrayOf<Object*>* AssetBundleRequest::get_allAssets()
{
    return m_AssetBundle->LoadAssetWithSubAssets_Internal(m_Path, m_Type);
}

AssetBundle* AssetBundleCreateRequest::get_assetBundle()
{
    return s_CreateRequestBundle.Get<AssetBundle*(AssetBundleCreateRequest*)>()(this);
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    s_DisableCompatibilityChecks.Get<void(AssetBundleCreateRequest*)>()(this);
}

namespace
{
using B = AssetBundle;
using R = AssetBundleRequest;
using C = AssetBundleCreateRequest;

Managed::Class* const s_AssetBundle =
    Managed::ClassBuilder<B>(kEngineImage, "VorlaEngine", "AssetBundle")
        .Parent<Object>()
        .Method<&B::Contains>("Contains")
        .Method<static_cast<Object* (B::*)(String*)>(&B::LoadAsset)>("LoadAsset")
        .Method<static_cast<Object* (B::*)(String*, TypeObject*)>(&B::LoadAsset)>("LoadAsset")
        .Method<static_cast<AssetBundleRequest* (B::*)(String*, TypeObject*)>(&B::LoadAssetAsync)>("LoadAssetAsync")
        .Method<&B::LoadAsset_Internal>("LoadAsset_Internal", Managed::kMethodPrivate)
        .Method<&B::LoadAssetAsync_Internal>("LoadAssetAsync_Internal", Managed::kMethodPrivate)
        .Method<&B::LoadAssetWithSubAssets_Internal>("LoadAssetWithSubAssets_Internal")
        .Register();

Managed::Class* const s_AssetBundleRequest = Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "AssetBundleRequest")
                                                 .Parent<AsyncOperation>()
                                                 .Field<&R::m_AssetBundle>("m_AssetBundle")
                                                 .Field<&R::m_Path>("m_Path")
                                                 .Field<&R::m_Type>("m_Type")
                                                 .Constructor<&R::Construct>()
                                                 .Method<&R::get_asset>("get_asset")
                                                 .Method<&R::get_allAssets>("get_allAssets")
                                                 .Register();

Managed::Class* const s_AssetBundleCreateRequest =
    Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "AssetBundleCreateRequest")
        .Parent<AsyncOperation>()
        .Constructor<&C::Construct>()
        .Method<&C::get_assetBundle>("get_assetBundle")
        .Method<&C::DisableCompatibilityChecks>("DisableCompatibilityChecks")
        .Register();
} // namespace
} // namespace VorlaEngine
