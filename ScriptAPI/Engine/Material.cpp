/*
 * Forwards material creation and property access to the engine and registers the Material class.
 * Most properties have a name overload that turns the name into an ID with Shader::PropertyToID
 * and then calls the ID overload, which makes the internal call; texture offset, texture scale and
 * buffers are passed by name all the way. Values the engine takes by reference are first copied
 * into a local. Vectors travel as colours and integers as floats, and the main colour and main
 * texture members are the general ones with a fixed name.
 */
#include "ScriptAPI/Engine/Material.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

namespace VorlaEngine
{
namespace
{
using Managed::String;

// The sites come in two shapes. Texts starting with INTERNAL_CALL_ or Internal_ list the material
// as a parameter, while those of instance methods, such as get_shader(), leave it out; the
// wrappers pass the material as first argument in both cases.
constinit Managed::InternalCallSite
    s_CreateWithShader("VorlaEngine.Material::Internal_CreateWithShader(VorlaEngine.Material,VorlaEngine.Shader)");
constinit Managed::InternalCallSite s_CreateWithMaterial(
    "VorlaEngine.Material::Internal_CreateWithMaterial(VorlaEngine.Material,VorlaEngine.Material)");
constinit Managed::InternalCallSite s_GetShader("VorlaEngine.Material::get_shader()");
constinit Managed::InternalCallSite
    s_SetColor("VorlaEngine.Material::INTERNAL_CALL_SetColor(VorlaEngine.Material,System.Int32,VorlaEngine.Color&)");
constinit Managed::InternalCallSite s_GetTexture("VorlaEngine.Material::GetTexture(System.Int32)");
constinit Managed::InternalCallSite s_SetTexture("VorlaEngine.Material::SetTexture(System.Int32,VorlaEngine.Texture)");
constinit Managed::InternalCallSite s_SetTextureOffset(
    "VorlaEngine.Material::INTERNAL_CALL_SetTextureOffset(VorlaEngine.Material,System.String,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite s_GetTextureScale(
    "VorlaEngine.Material::Internal_GetTextureScale(VorlaEngine.Material,System.String,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite s_SetTextureScale(
    "VorlaEngine.Material::INTERNAL_CALL_SetTextureScale(VorlaEngine.Material,System.String,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite s_SetMatrix(
    "VorlaEngine.Material::INTERNAL_CALL_SetMatrix(VorlaEngine.Material,System.Int32,VorlaEngine.Matrix4x4&)");
constinit Managed::InternalCallSite s_SetFloat("VorlaEngine.Material::SetFloat(System.Int32,System.Single)");
constinit Managed::InternalCallSite s_GetFloat("VorlaEngine.Material::GetFloat(System.Int32)");
constinit Managed::InternalCallSite
    s_SetBuffer("VorlaEngine.Material::SetBuffer(System.String,VorlaEngine.ComputeBuffer)");
constinit Managed::InternalCallSite s_HasProperty("VorlaEngine.Material::HasProperty(System.Int32)");
constinit Managed::InternalCallSite s_PassCount("VorlaEngine.Material::get_passCount()");
constinit Managed::InternalCallSite s_SetPass("VorlaEngine.Material::SetPass(System.Int32)");

// The script library's string constants: interned, so every use is the same string object.
String* MainColorName()
{
    return Managed::InternString(ScriptTexts::kMainColorPropertyName);
}

String* MainTextureName()
{
    return Managed::InternString(ScriptTexts::kMainTexturePropertyName);
}
} // namespace

// Works on an object that already exists, handed in as self, and leaves the rest to the internal
// call. It is a static function so that the class builder can register it as a constructor.
void Material::Construct(Material* self, Shader* shader)
{
    Internal_CreateWithShader(self, shader);
}

// The overload is chosen by the static type of the second argument alone, so a bare nullptr would
// be ambiguous and needs a cast to Shader* or Material*.
void Material::Construct(Material* self, Material* source)
{
    Internal_CreateWithMaterial(self, source);
}

void Material::Internal_CreateWithShader(Material* mono, Shader* shader)
{
    s_CreateWithShader.Get<void(Material*, Shader*)>()(mono, shader);
}

void Material::Internal_CreateWithMaterial(Material* mono, Material* source)
{
    s_CreateWithMaterial.Get<void(Material*, Material*)>()(mono, source);
}

Shader* Material::get_shader()
{
    return s_GetShader.Get<Shader*(Material*)>()(this);
}

// Takes the full route on each call: interned name, ID lookup, then the internal call.
void Material::set_color(const Color& value)
{
    SetColor(MainColorName(), value);
}

// The lookup runs on every call, so code that already holds the ID saves it by using the integer
// overload.
void Material::SetColor(String* propertyName, const Color& color)
{
    SetColor(Shader::PropertyToID(propertyName), color);
}

void Material::SetColor(int32_t nameID, const Color& color)
{
    // The internal call wants a pointer to a mutable Color, while the caller's value is const. The
    // local copy satisfies it without a const_cast, keeps the caller's value out of reach, and
    // lives until the call returns.
    Color copy = color;
    INTERNAL_CALL_SetColor(this, nameID, &copy);
}

void Material::INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color* color)
{
    s_SetColor.Get<void(Material*, int32_t, Color*)>()(self, nameID, color);
}

// There is no internal call for vectors here: x, y, z and w become the four colour components in
// that order and go through SetColor. Whatever the engine does to a colour on that path therefore
// applies to a vector as well.
void Material::SetVector(String* propertyName, const Vector4& vector)
{
    SetColor(propertyName, Color(vector.x, vector.y, vector.z, vector.w));
}

Texture* Material::get_mainTexture()
{
    return GetTexture(MainTextureName());
}

void Material::set_mainTexture(Texture* value)
{
    SetTexture(MainTextureName(), value);
}

Texture* Material::GetTexture(String* propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}

// The function behind the site is a plain one, so the material has to be passed explicitly as its
// first argument; the same holds for the other instance calls below.
Texture* Material::GetTexture(int32_t nameID)
{
    return s_GetTexture.Get<Texture*(Material*, int32_t)>()(this, nameID);
}

void Material::SetTexture(String* propertyName, Texture* texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}

void Material::SetTexture(int32_t nameID, Texture* texture)
{
    s_SetTexture.Get<void(Material*, int32_t, Texture*)>()(this, nameID, texture);
}

// Makes the internal call directly instead of going through SetTextureOffset; the effect is the
// same as calling that with the main texture's name, so a change to one belongs in the other.
// set_mainTextureScale and SetTextureScale are paired in the same way.
void Material::set_mainTextureOffset(const Vector2& value)
{
    Vector2 copy = value;
    INTERNAL_CALL_SetTextureOffset(this, MainTextureName(), &copy);
}

// The name goes to the engine as a string with no ID lookup, which is why this property has no
// integer overload.
void Material::SetTextureOffset(String* propertyName, const Vector2& offset)
{
    Vector2 copy = offset;
    INTERNAL_CALL_SetTextureOffset(this, propertyName, &copy);
}

void Material::INTERNAL_CALL_SetTextureOffset(Material* self, String* propertyName, Vector2* offset)
{
    s_SetTextureOffset.Get<void(Material*, String*, Vector2*)>()(self, propertyName, offset);
}

Vector2 Material::get_mainTextureScale()
{
    return GetTextureScale(MainTextureName());
}

void Material::set_mainTextureScale(const Vector2& value)
{
    Vector2 copy = value;
    INTERNAL_CALL_SetTextureScale(this, MainTextureName(), &copy);
}

// The engine delivers the scale through a pointer instead of a return value, so a local receives
// it and is then returned by value.
Vector2 Material::GetTextureScale(String* propertyName)
{
    Vector2 output;
    Internal_GetTextureScale(this, propertyName, &output);
    return output;
}

void Material::Internal_GetTextureScale(Material* mat, String* name, Vector2* output)
{
    s_GetTextureScale.Get<void(Material*, String*, Vector2*)>()(mat, name, output);
}

void Material::SetTextureScale(String* propertyName, const Vector2& scale)
{
    Vector2 copy = scale;
    INTERNAL_CALL_SetTextureScale(this, propertyName, &copy);
}

void Material::INTERNAL_CALL_SetTextureScale(Material* self, String* propertyName, Vector2* scale)
{
    s_SetTextureScale.Get<void(Material*, String*, Vector2*)>()(self, propertyName, scale);
}

void Material::SetMatrix(String* propertyName, const Matrix4x4& matrix)
{
    SetMatrix(Shader::PropertyToID(propertyName), matrix);
}

void Material::SetMatrix(int32_t nameID, const Matrix4x4& matrix)
{
    // Copied for the same reason as in SetColor: the call takes a mutable pointer.
    Matrix4x4 copy = matrix;
    INTERNAL_CALL_SetMatrix(this, nameID, &copy);
}

void Material::INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4* matrix)
{
    s_SetMatrix.Get<void(Material*, int32_t, Matrix4x4*)>()(self, nameID, matrix);
}

void Material::SetFloat(String* propertyName, float value)
{
    SetFloat(Shader::PropertyToID(propertyName), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    s_SetFloat.Get<void(Material*, int32_t, float)>()(this, nameID, value);
}

float Material::GetFloat(String* propertyName)
{
    return GetFloat(Shader::PropertyToID(propertyName));
}

float Material::GetFloat(int32_t nameID)
{
    return s_GetFloat.Get<float(Material*, int32_t)>()(this, nameID);
}

// The value is stored as a float, which is exact for whole numbers up to 16777216 in size;
// 16777217 would arrive as 16777216. Reading it back goes through GetFloat.
void Material::SetInt(String* propertyName, int32_t value)
{
    SetFloat(propertyName, static_cast<float>(value));
}

// Like the texture offset, the buffer is addressed by name directly and has no ID overload.
void Material::SetBuffer(String* propertyName, ComputeBuffer* buffer)
{
    s_SetBuffer.Get<void(Material*, String*, ComputeBuffer*)>()(this, propertyName, buffer);
}

bool Material::HasProperty(String* propertyName)
{
    return HasProperty(Shader::PropertyToID(propertyName));
}

bool Material::HasProperty(int32_t nameID)
{
    return s_HasProperty.Get<bool(Material*, int32_t)>()(this, nameID);
}

int32_t Material::get_passCount()
{
    return s_PassCount.Get<int32_t(Material*)>()(this);
}

// Selects the pass that Graphics::DrawMeshNow then draws with, so it has to be called before that.
// The result is the engine's answer, handed back unchanged.
bool Material::SetPass(int32_t pass)
{
    return s_SetPass.Get<bool(Material*, int32_t)>()(this, pass);
}

namespace
{
using M = Material;
// This is the method flag, whereas the constant of the same name in the files for bones and input
// is the field flag; registration lines moved between them would silently change meaning.
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// The casts pick one overload each, since the address of an overloaded member is ambiguous without
// a target type. Every overload needs a line of its own to be visible to scripts. The static
// helpers behind the public methods are registered too, but as private.
Managed::Class* const s_Material =
    Managed::ClassBuilder<M>(kEngineImage, "VorlaEngine", "Material")
        .Parent<Object>()
        .Constructor<static_cast<void (*)(M*, Shader*)>(&M::Construct)>()
        .Constructor<static_cast<void (*)(M*, M*)>(&M::Construct)>()
        .Method<&M::get_shader>("get_shader")
        .Method<&M::set_color>("set_color")
        .Method<static_cast<void (M::*)(String*, const Color&)>(&M::SetColor)>("SetColor")
        .Method<static_cast<void (M::*)(int32_t, const Color&)>(&M::SetColor)>("SetColor")
        .Method<&M::SetVector>("SetVector")
        .Method<&M::get_mainTexture>("get_mainTexture")
        .Method<&M::set_mainTexture>("set_mainTexture")
        .Method<static_cast<Texture* (M::*)(String*)>(&M::GetTexture)>("GetTexture")
        .Method<static_cast<Texture* (M::*)(int32_t)>(&M::GetTexture)>("GetTexture")
        .Method<static_cast<void (M::*)(String*, Texture*)>(&M::SetTexture)>("SetTexture")
        .Method<static_cast<void (M::*)(int32_t, Texture*)>(&M::SetTexture)>("SetTexture")
        .Method<&M::set_mainTextureOffset>("set_mainTextureOffset")
        .Method<&M::SetTextureOffset>("SetTextureOffset")
        .Method<&M::get_mainTextureScale>("get_mainTextureScale")
        .Method<&M::set_mainTextureScale>("set_mainTextureScale")
        .Method<&M::GetTextureScale>("GetTextureScale")
        .Method<&M::SetTextureScale>("SetTextureScale")
        .Method<static_cast<void (M::*)(String*, const Matrix4x4&)>(&M::SetMatrix)>("SetMatrix")
        .Method<static_cast<void (M::*)(int32_t, const Matrix4x4&)>(&M::SetMatrix)>("SetMatrix")
        .Method<static_cast<void (M::*)(String*, float)>(&M::SetFloat)>("SetFloat")
        .Method<static_cast<void (M::*)(int32_t, float)>(&M::SetFloat)>("SetFloat")
        .Method<static_cast<float (M::*)(String*)>(&M::GetFloat)>("GetFloat")
        .Method<static_cast<float (M::*)(int32_t)>(&M::GetFloat)>("GetFloat")
        .Method<&M::SetInt>("SetInt")
        .Method<&M::SetBuffer>("SetBuffer")
        .Method<static_cast<bool (M::*)(String*)>(&M::HasProperty)>("HasProperty")
        .Method<static_cast<bool (M::*)(int32_t)>(&M::HasProperty)>("HasProperty")
        .Method<&M::get_passCount>("get_passCount")
        .Method<&M::SetPass>("SetPass")
        .Method<&M::Internal_CreateWithShader>("Internal_CreateWithShader", kPrivate)
        .Method<&M::Internal_CreateWithMaterial>("Internal_CreateWithMaterial", kPrivate)
        .Method<&M::INTERNAL_CALL_SetColor>("INTERNAL_CALL_SetColor", kPrivate)
        .Method<&M::INTERNAL_CALL_SetTextureOffset>("INTERNAL_CALL_SetTextureOffset", kPrivate)
        .Method<&M::INTERNAL_CALL_SetTextureScale>("INTERNAL_CALL_SetTextureScale", kPrivate)
        .Method<&M::Internal_GetTextureScale>("Internal_GetTextureScale", kPrivate)
        .Method<&M::INTERNAL_CALL_SetMatrix>("INTERNAL_CALL_SetMatrix", kPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
