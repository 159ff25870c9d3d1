/*
 * Writes one blended float into whatever a bound curve targets: a plain float or bool in memory, a
 * blend shape, a GameObject's active flag or a material property. The kind packed into the curve's
 * kind word picks the target and tells which of its pointers is used.
 */
#include "Runtime/Animation/BoundCurve.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>

namespace
{
bool AsBool(float value)
{
    // The sign is ignored and the limit itself counts as false: -0.5 gives true, 0.001 gives
    // false.
    return std::fabs(value) > 0.001f;
}
} // namespace

int BoundCurve::SetFloatValue(float value) const
{
    switch (GetKind())
    {
        case kFloat:
            *static_cast<float*>(targetPtr) = value;
            return 1;
        case kBool:
            *static_cast<uint8_t*>(targetPtr) = AsBool(value) ? 1 : 0;
            return 1;
        case kBlendShape:
            // The index has 24 bits, so the cast to a signed int cannot turn negative.
            static_cast<SkinnedMeshRenderer*>(targetObject)->SetBlendShapeWeight(int32_t(GetIndex()), value);
            return 1;
        case kGameObjectActive:
            static_cast<Vorla::GameObject*>(targetObject)->SetActive(AsBool(value));
            return 1;
        case kMaterialFloat:
        case kMaterialColor:
        case kMaterialScaleOffset:
        {
            Renderer& renderer = *static_cast<Renderer*>(targetObject);
            // The renderer would grow its list (or make a stray material) for a slot it lacks.
            if (materialIndex < 0 || materialIndex >= renderer.GetMaterialCount())
            {
                return 0;
            }
            Material* material = renderer.GetMaterialInstance(materialIndex, true);
            if (material == nullptr)
            {
                return 0;
            }
            if (GetKind() == kMaterialFloat)
            {
                material->SetFloat(property, value);
            }
            else if (GetKind() == kMaterialColor)
            {
                material->SetColorIndexed(property, int(GetComponent()), value);
            }
            else
            {
                material->SetTextureScaleAndOffsetIndexed(property, int(GetComponent()), value);
            }
            return 1;
        }
        // Unbound curves, transform kinds and the two reference kinds end here with nothing
        // written.
        default:
            return 0;
    }
}
