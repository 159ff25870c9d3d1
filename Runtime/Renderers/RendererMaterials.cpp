#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererMaterialAccess.h"
#include "Runtime/Shaders/Material.h"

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
        value = components[component & 3];
        return true;
    }
};

MaterialClassAccess g_MaterialClassAccess;

const bool g_RendererMaterialsInstalled = []
{
    SetRendererMaterials(&g_MaterialClassAccess);
    return true;
}();
} // namespace
