/*
 * Decides whether an image effect can run on this device, and makes, renews and drops the
 * materials it draws with. EffectSupported applies ShaderRuns to each shader it is given, while
 * EnsureEffectMaterial builds through CreateEffectMaterial only when the caller's field no longer
 * holds a live object. Existence is tested with op_Implicit rather than a pointer comparison,
 * because a destroyed engine object can still have a non-null pointer.
 */
#include "Game/Scene/Effects/EffectSupport.h"

#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Shader.h"

namespace Game::Scene
{
using VorlaEngine::Object;

bool ShaderRuns(VorlaEngine::Shader* shader)
{
    return Object::op_Implicit(shader) && shader->get_isSupported();
}

bool ProjectsFlat(VorlaEngine::Camera* camera)
{
    if (!VorlaEngine::Object::op_Implicit(camera))
    {
        return false;
    }
    // A perspective projection carries the view depth into w; a flat one leaves w at 1.
    const VorlaEngine::Matrix4x4 projection = camera->get_projectionMatrix();
    // The bottom row must be exactly (0, 0, 0, 1). A usual perspective matrix has m32 = -1 and m33
    // = 0, so it already fails at the third test.
    return projection.m30 == 0.0f && projection.m31 == 0.0f && projection.m32 == 0.0f && projection.m33 == 1.0f;
}

bool EffectSupported(std::initializer_list<VorlaEngine::Shader*> shaders,
                     std::initializer_list<VorlaEngine::RenderTextureFormat> formats)
{
    if (!VorlaEngine::SystemInfo::get_supportsImageEffects())
    {
        return false;
    }
    for (VorlaEngine::Shader* shader : shaders)
    {
        if (!ShaderRuns(shader))
        {
            return false;
        }
    }
    for (VorlaEngine::RenderTextureFormat format : formats)
    {
        if (!VorlaEngine::SystemInfo::SupportsRenderTextureFormat(format))
        {
            return false;
        }
    }
    return true;
}

VorlaEngine::Material* CreateEffectMaterial(VorlaEngine::Shader* shader, int32_t hideFlags)
{
    // Tested before anything is allocated, so a missing shader leaves no half-built material
    // behind.
    if (!Object::op_Implicit(shader))
    {
        return nullptr;
    }
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, shader);
    material->set_hideFlags(VorlaEngine::HideFlags(hideFlags));
    return material;
}

VorlaEngine::Material* EnsureEffectMaterial(VorlaEngine::Material*& material, VorlaEngine::Shader* shader,
                                            int32_t hideFlags)
{
    // The parameter is a reference to the caller's field, so the new material is stored there.
    // With a missing shader the field becomes null, and the next call tries again.
    if (!Object::op_Implicit(material))
    {
        material = CreateEffectMaterial(shader, hideFlags);
    }
    return material;
}

void DestroyEffectObject(VorlaEngine::Object* object)
{
    if (Object::op_Implicit(object))
    {
        Object::DestroyImmediate(object);
    }
}

namespace EffectProperties
{
void SetFloat(VorlaEngine::Material* material, const char* name, float value)
{
    // The material must exist: it is used without a test, here and in the two setters below.
    material->SetFloat(Managed::NewString(name), value);
}

void SetVector(VorlaEngine::Material* material, const char* name, const VorlaEngine::Vector4& value)
{
    material->SetVector(Managed::NewString(name), value);
}

void SetTexture(VorlaEngine::Material* material, const char* name, VorlaEngine::Texture* texture)
{
    material->SetTexture(Managed::NewString(name), texture);
}
} // namespace EffectProperties
} // namespace Game::Scene
