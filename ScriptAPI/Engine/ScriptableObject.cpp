/*
 * Hands the creation of script-defined assets to the engine through internal call sites and
 * registers the class with the managed runtime. Construction goes through
 * Internal_CreateScriptableObject, which attaches the native side to an object that already
 * exists. The CreateInstance forms instead return the object the engine made, and the type and
 * template forms both end in CreateInstanceFromType.
 */
#include "ScriptAPI/Engine/ScriptableObject.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
// Each text names the managed signature of a call, and the function type given to Get further down
// has to agree with it in parameters and result.
constinit Managed::InternalCallSite s_CreateScriptableObject(
    "VorlaEngine.ScriptableObject::Internal_CreateScriptableObject(VorlaEngine.ScriptableObject)");
constinit Managed::InternalCallSite s_CreateInstance("VorlaEngine.ScriptableObject::CreateInstance(System.String)");
constinit Managed::InternalCallSite
    s_CreateInstanceFromType("VorlaEngine.ScriptableObject::CreateInstanceFromType(System.Type)");
} // namespace

void ScriptableObject::Construct(ScriptableObject* self)
{
    Internal_CreateScriptableObject(self);
}

void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    s_CreateScriptableObject.Get<void(ScriptableObject*)>()(self);
}

ScriptableObject* ScriptableObject::CreateInstance(Managed::String* className)
{
    return s_CreateInstance.Get<ScriptableObject*(Managed::String*)>()(className);
}

ScriptableObject* ScriptableObject::CreateInstanceFromType(Managed::TypeObject* type)
{
    return s_CreateInstanceFromType.Get<ScriptableObject*(Managed::TypeObject*)>()(type);
}

namespace
{
using S = ScriptableObject;

// CreateInstance is overloaded, so each cast picks the one whose address is registered. The
// template form has no entry here.
Managed::Class* const s_ScriptableObject =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "ScriptableObject")
        .Parent<Object>()
        .Constructor<&S::Construct>()
        .Method<&S::Internal_CreateScriptableObject>("Internal_CreateScriptableObject", Managed::kMethodPrivate)
        .Method<static_cast<S* (*)(Managed::String*)>(&S::CreateInstance)>("CreateInstance")
        .Method<static_cast<S* (*)(Managed::TypeObject*)>(&S::CreateInstance)>("CreateInstance")
        .Method<&S::CreateInstanceFromType>("CreateInstanceFromType", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
