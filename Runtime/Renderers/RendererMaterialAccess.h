#pragma once

#include <cstdint>

class Material;
class Renderer;

// What renderers ask of materials, which sit beside this module rather than below it. The
// renderer-material library (VorlaRendererMaterials) installs the real answers when a program links
// it; without it renderers see no material instances and no material values.
class IRendererMaterials
{
public:
    virtual ~IRendererMaterials() = default;

    // The renderer's own copy of the material with instance id `material` (0 for none: the default
    // material), with its instance id in `instanceID`; null when there is none.
    virtual Material* GetInstance(int32_t material, Renderer& renderer, int32_t& instanceID) = 0;
    // The float, or component `component` of the colour or vector, of property `nameID` of the
    // material; false when the material is gone or lacks the property.
    virtual bool ReadValue(int32_t material, int32_t nameID, bool isFloat, int component, float& value) = 0;

    // Whether material `material` (the default material for 0 or a material that is gone) needs a
    // per-object light list on a deferred rendering path (2 or 3): a queue above 2500 or a shader
    // without a pass for that path. Without an answer every material needs one.
    virtual bool NeedsObjectLightList(int32_t /*material*/, int32_t /*renderingPath*/) { return true; }
};

void SetRendererMaterials(IRendererMaterials* materials);
IRendererMaterials* GetRendererMaterials();
