/*
 * Passes shader lookup and the setting of global shader values on to the engine's internal calls,
 * and registers the class. Setters that take a property name turn it into an id with PropertyToID
 * and continue in the overload that takes the id. Vectors travel as colours and integers as
 * floats, so three native setters, for colour, float and texture, serve all the forms.
 */
#include "ScriptAPI/Engine/Shader.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Texture.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_Find("VorlaEngine.Shader::Find(System.String)");
constinit Managed::InternalCallSite s_IsSupported("VorlaEngine.Shader::get_isSupported()");
constinit Managed::InternalCallSite s_PropertyToID("VorlaEngine.Shader::PropertyToID(System.String)");
constinit Managed::InternalCallSite
    s_SetGlobalColor("VorlaEngine.Shader::INTERNAL_CALL_SetGlobalColor(System.Int32,VorlaEngine.Color&)");
constinit Managed::InternalCallSite s_SetGlobalFloat("VorlaEngine.Shader::SetGlobalFloat(System.Int32,System.Single)");
constinit Managed::InternalCallSite
    s_SetGlobalTexture("VorlaEngine.Shader::SetGlobalTexture(System.Int32,VorlaEngine.Texture)");
} // namespace

Shader* Shader::Find(Managed::String* name)
{
    return s_Find.Get<Shader*(Managed::String*)>()(name);
}

bool Shader::get_isSupported()
{
    // An instance call: the object goes first in the argument list, although the signature text
    // shows no parameters.
    return s_IsSupported.Get<bool(Shader*)>()(this);
}

int32_t Shader::PropertyToID(Managed::String* name)
{
    return s_PropertyToID.Get<int32_t(Managed::String*)>()(name);
}

void Shader::SetGlobalColor(Managed::String* propertyName, const Color& color)
{
    // The name is looked up on each call, so code that sets a property often can keep the id and
    // use the other overload.
    SetGlobalColor(PropertyToID(propertyName), color);
}

void Shader::SetGlobalColor(int32_t nameID, const Color& color)
{
    // The internal call takes a pointer to a mutable Color, so it gets a local copy and the
    // caller's const value stays out of its reach. The copy lives until the call returns.
    Color copy = color;
    INTERNAL_CALL_SetGlobalColor(nameID, &copy);
}

void Shader::INTERNAL_CALL_SetGlobalColor(int32_t nameID, Color* color)
{
    s_SetGlobalColor.Get<void(int32_t, Color*)>()(nameID, color);
}

void Shader::SetGlobalVector(Managed::String* propertyName, const Vector4& vec)
{
    // There is no call site for vectors: the value is converted to a Color and follows the colour
    // path, name lookup included.
    SetGlobalColor(propertyName, Color::op_Implicit(vec));
}

void Shader::SetGlobalFloat(Managed::String* propertyName, float value)
{
    SetGlobalFloat(PropertyToID(propertyName), value);
}

void Shader::SetGlobalFloat(int32_t nameID, float value)
{
    s_SetGlobalFloat.Get<void(int32_t, float)>()(nameID, value);
}

void Shader::SetGlobalInt(Managed::String* propertyName, int32_t value)
{
    // A float holds whole numbers exactly up to 16777216; beyond that some are rounded, so
    // 16777217 arrives as 16777216.
    SetGlobalFloat(propertyName, static_cast<float>(value));
}

void Shader::SetGlobalTexture(Managed::String* propertyName, Texture* tex)
{
    SetGlobalTexture(PropertyToID(propertyName), tex);
}

void Shader::SetGlobalTexture(int32_t nameID, Texture* tex)
{
    // The texture pointer is passed on unchecked, null included.
    s_SetGlobalTexture.Get<void(int32_t, Texture*)>()(nameID, tex);
}

namespace
{
using Managed::String;
using S = Shader;

// The setters for colour, float and texture each have a name form and an id form under one managed
// name, and the casts select which is registered. The pointer form of the colour call is
// registered as private.
Managed::Class* const s_Shader =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "Shader")
        .Parent<Object>()
        .Flags(Managed::kClassSealed)
        .Method<&S::Find>("Find")
        .Method<&S::get_isSupported>("get_isSupported")
        .Method<&S::PropertyToID>("PropertyToID")
        .Method<static_cast<void (*)(String*, const Color&)>(&S::SetGlobalColor)>("SetGlobalColor")
        .Method<static_cast<void (*)(int32_t, const Color&)>(&S::SetGlobalColor)>("SetGlobalColor")
        .Method<&S::INTERNAL_CALL_SetGlobalColor>("INTERNAL_CALL_SetGlobalColor", Managed::kMethodPrivate)
        .Method<&S::SetGlobalVector>("SetGlobalVector")
        .Method<static_cast<void (*)(String*, float)>(&S::SetGlobalFloat)>("SetGlobalFloat")
        .Method<static_cast<void (*)(int32_t, float)>(&S::SetGlobalFloat)>("SetGlobalFloat")
        .Method<&S::SetGlobalInt>("SetGlobalInt")
        .Method<static_cast<void (*)(String*, Texture*)>(&S::SetGlobalTexture)>("SetGlobalTexture")
        .Method<static_cast<void (*)(int32_t, Texture*)>(&S::SetGlobalTexture)>("SetGlobalTexture")
        .Register();
} // namespace
} // namespace VorlaEngine
