/*
 * Answers the renderers' questions about materials from the Material and Shader classes. Each
 * query looks up an instance id and treats an id that leads to no Material as null. A static
 * initialiser installs the single shared object, which Renderer::GetMaterialInstance then reaches
 * through GetRendererMaterials.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererMaterialAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Renderers' answers from the material classes.
class MaterialClassAccess final : public IRendererMaterials
{
public:
    Material* GetInstance(int32_t material, Renderer& renderer, int32_t& instanceID) override
    {
        Material* source = dynamic_cast<Material*>(DereferenceInstanceID(material));
        Material* instance = Material::GetInstantiatedMaterial(source, &renderer, 0);
        instanceID = instance != nullptr ? instance->GetInstanceID() : 0;
        return instance;
    }

    bool ReadValue(int32_t material, int32_t nameID, bool isFloat, int component, float& value) override
    {
        Material* source = dynamic_cast<Material*>(DereferenceInstanceID(material));
        const FastPropertyName name = FastPropertyName::FromIndex(nameID);
        if (source == nullptr || !source->HasProperty(name))
        {
            return false;
        }
        if (isFloat)
        {
            value = source->GetFloat(name);
            return true;
        }
        // The material keeps vectors beside colours; both come back through the colour getter.
        const ColorRGBAf color = source->GetColor(name);
        const float components[4] = {color.r, color.g, color.b, color.a};
        // The mask keeps the index inside the array: component 2 reads b, and 5 wraps to 1 and
        // reads g.
        value = components[component & 3];
        return true;
    }

    bool NeedsObjectLightList(int32_t material, int32_t renderingPath) override
    {
        Material* source = dynamic_cast<Material*>(DereferenceInstanceID(material));
        if (source == nullptr)
        {
            source = Material::GetDefaultMaterial();
        }
        // Queue 2500 still goes on to the shader test, while 2501 is answered here, as is a
        // missing default material.
        if (source == nullptr || source->GetEffectiveRenderQueue() > 2500)
        {
            return true; // transparent objects are lit forward on every path
        }
        const Shader* shader = source->GetShader();
        const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // Any path other than 2 selects the deferred group, so callers must ask only about 2 or 3.
        const int32_t group = renderingPath == 2 ? Prismark::kLightModeGroupPrepass : Prismark::kLightModeGroupDeferred;
        // A negative entry means the shader has no sub-shader for the group; having no runtime
        // shader counts the same.
        return runtime == nullptr || runtime->renderPathSubShaders[group] < 0;
    }
};

MaterialClassAccess g_MaterialClassAccess;

// The flag exists so that its initialiser runs the installation.
const bool g_RendererMaterialsInstalled = []
{
    SetRendererMaterials(&g_MaterialClassAccess);
    return true;
}();
} // namespace
