/*
 * Loads assets by path and type for scripts and reads the text of text assets. Both forms of Load
 * end in one internal call, and ResourceRequest::get_asset uses the same route. Typed array
 * conversion is done here, without an internal call.
 */
#include "ScriptAPI/Engine/Resources.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_Load("VorlaEngine.Resources::Load(System.String,System.Type)");
constinit Managed::InternalCallSite s_GetText("VorlaEngine.TextAsset::get_text()");
} // namespace

Object* Resources::Load(Managed::String* path)
{
    // Asking for the base type Object sets the widest filter, so an asset of whatever kind can
    // match the path.
    return Load(path, Object::TypeOf(Managed::ClassOf<Object>()));
}

Object* Resources::Load(Managed::String* path, Managed::TypeObject* systemTypeInstance)
{
    return s_Load.Get<Object*(Managed::String*, Managed::TypeObject*)>()(path, systemTypeInstance);
}

Managed::Array* Resources::ConvertObjectsTo(Managed::ArrayOf<Object*>* rawObjects, Managed::Class* klass)
{
    if (rawObjects == nullptr)
    {
        return nullptr;
    }
    // An empty input gives a new empty array, not null; null comes back just for null.
    const int32_t length = Managed::GetArrayLength(rawObjects);
    // The element class is known only at run time, so the array is filled through a view of Object
    // pointers; ConvertObjects casts it back to the caller's type.
    auto* typed = reinterpret_cast<Managed::ArrayOf<Object*>*>(Managed::NewArray(klass, length));
    for (int32_t i = 0; i < length; ++i)
    {
        (*typed)[i] = Object::CastTo((*rawObjects)[i], klass);
    }
    return typed;
}

Object* ResourceRequest::get_asset()
{
    // Loads again on each read, from fields that Construct leaves unset.
    return Resources::Load(m_Path, m_Type);
}

Managed::String* TextAsset::get_text()
{
    return s_GetText.Get<Managed::String*(TextAsset*)>()(this);
}

namespace
{
using R = Resources;

// The casts choose between overloads, as &R::Load alone names several functions.
Managed::Class* const s_Resources =
    Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "Resources")
        .StaticClass()
        .Method<static_cast<Object* (*)(Managed::String*)>(&R::Load)>("Load")
        .Method<static_cast<Object* (*)(Managed::String*, Managed::TypeObject*)>(&R::Load)>("Load")
        .Register();

Managed::Class* const s_ResourceRequest =
    Managed::ClassBuilder<ResourceRequest>(kEngineImage, "VorlaEngine", "ResourceRequest")
        .Parent<AsyncOperation>()
        .Field<&ResourceRequest::m_Path>("m_Path", Managed::kFieldPrivate)
        .Field<&ResourceRequest::m_Type>("m_Type", Managed::kFieldPrivate)
        .Constructor<&ResourceRequest::Construct>()
        .Method<&ResourceRequest::get_asset>("get_asset")
        .Register();

Managed::Class* const s_TextAsset = Managed::ClassBuilder<TextAsset>(kEngineImage, "VorlaEngine", "TextAsset")
                                        .Parent<Object>()
                                        .Method<&TextAsset::get_text>("get_text")
                                        .VirtualMethod<&TextAsset::ToString>("ToString")
                                        .Register();
} // namespace
} // namespace VorlaEngine
