#include "Runtime/UI/DefaultCanvasMaterials.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace UI
{
namespace
{
// Not saved, not shown and not unloaded with the scene.
constexpr HideFlags kDefaultMaterialHideFlags = 61;

// Kept by instance id, so that a material destroyed from outside is made again rather than used.
InstanceID g_DefaultMaterial = 0;
InstanceID g_DefaultTextMaterial = 0;

Material* GetOrCreate(InstanceID& kept, const char* shaderName, const char* materialName)
{
    if (Material* material = dynamic_cast<Material*>(FindLoadedObject(kept)))
    {
        return material;
    }
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(shaderName) : nullptr;
    if (shader == nullptr)
    {
        return nullptr;
    }
    Material* material = Material::CreateWithShader(shader, kDefaultMaterialHideFlags);
    if (material == nullptr)
    {
        return nullptr;
    }
    material->SetName(materialName);
    kept = material->GetInstanceID();
    return material;
}
} // namespace

Material* GetDefaultCanvasMaterial()
{
    return GetOrCreate(g_DefaultMaterial, "UI/Default", "Default UI Material");
}

Material* GetDefaultCanvasTextMaterial()
{
    return GetOrCreate(g_DefaultTextMaterial, "UI/Default Font", "Default Text Material");
}
} // namespace UI
