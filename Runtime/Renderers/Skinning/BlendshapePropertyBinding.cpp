/*
 * Connects float animation curves named after blend-shape channels to the weights of a skinned
 * mesh renderer. GenerateBinding reduces a curve's attribute to a hash, BindValue looks the hash
 * up in the target's present mesh and keeps the channel index, and the get and set calls then work
 * from that index alone. Two more methods translate between curve attributes and serialized
 * property paths. The binding object holds no state of its own, so one instance is made and
 * registered.
 */
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"

#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshDeformation.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"

#include <cstring>
#include <memory>

namespace
{
constexpr char kBlendShapePrefix[] = "blendShape.";
// sizeof counts the terminating zero, so the 12 bytes of "blendShape." give a length of 11.
constexpr size_t kBlendShapePrefixLength = sizeof(kBlendShapePrefix) - 1;
constexpr char kWeightsPathPrefix[] = "m_BlendShapeWeights.Array.data[";
constexpr size_t kWeightsPathPrefixLength = sizeof(kWeightsPathPrefix) - 1;

std::unique_ptr<BlendshapePropertyBinding> g_BlendshapeBinding;

SkinnedMeshRenderer* AsSkinnedMeshRenderer(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(SkinnedMeshRenderer::kClassID)
               ? static_cast<SkinnedMeshRenderer*>(object)
               : nullptr;
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const BoundProperty& bound) const
{
    const SkinnedMeshRenderer* renderer = AsSkinnedMeshRenderer(bound.target);
    // An index the renderer's mesh does not have also reads as 0, through the range check in
    // GetBlendShapeWeight.
    return renderer != nullptr ? renderer->GetBlendShapeWeight(int32_t(bound.GetHandlerWord())) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    if (SkinnedMeshRenderer* renderer = AsSkinnedMeshRenderer(bound.target))
    {
        // The index was fixed when the property was bound. If the renderer has no such channel
        // now, it logs an error and leaves its weights alone.
        renderer->SetBlendShapeWeight(int32_t(bound.GetHandlerWord()), value);
    }
}

bool BlendshapePropertyBinding::GenerateBinding(const char* attribute, bool isObjectReferenceCurve,
                                                GenericBinding& binding) const
{
    // Only the prefix is compared, so "blendShape.Smile" passes and "Smile" is hashed.
    if (isObjectReferenceCurve || attribute == nullptr ||
        std::strncmp(attribute, kBlendShapePrefix, kBlendShapePrefixLength) != 0)
    {
        return false;
    }
    const char* name = attribute + kBlendShapePrefixLength;
    const size_t length = std::strlen(name);
    binding.attribute = length == 0 ? 0 : ComputeCRC32(name, length);
    return true;
}

int32_t BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundProperty& bound) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedMeshRenderer(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
    {
        return -1;
    }
    const int32_t index = FindBlendShapeChannelByNameHash(mesh->GetBlendShapeData(), binding.attribute);
    if (index < 0)
    {
        return -1;
    }
    // Reached only on success, so a failed bind leaves `bound` as the caller had it.
    bound.target = renderer;
    bound.SetHandlerWord(uint32_t(index));
    return kFloatPseudoClassID;
}

// Turns "m_BlendShapeWeights.Array.data[3]" into "blendShape." and the name of channel 3 in the
// target's mesh. Another kind of path, a target without a mesh or an index outside the channels
// gives an empty string.
std::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object* target,
                                                                              const char* propertyPath) const
{
    if (propertyPath == nullptr || std::strncmp(propertyPath, kWeightsPathPrefix, kWeightsPathPrefixLength) != 0)
    {
        return {};
    }
    const char* digits = propertyPath + kWeightsPathPrefixLength;
    bool negative = false;
    if (*digits == '-' || *digits == '+')
    {
        negative = *digits == '-';
        ++digits;
    }
    int64_t index = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits)
    {
        index = index * 10 + (*digits - '0');
        // Testing after each digit keeps the 64-bit value far from overflow: 2147483648 is refused
        // at its last digit.
        if (index > INT32_MAX)
        {
            return {};
        }
    }
    index = negative ? -index : index;
    SkinnedMeshRenderer* renderer = AsSkinnedMeshRenderer(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || index < 0 || size_t(index) >= mesh->GetBlendShapeData().channels.size())
    {
        return {};
    }
    return std::string(kBlendShapePrefix) +
           std::string(GetBlendShapeChannelName(mesh->GetBlendShapeData(), int32_t(index)));
}

std::string BlendshapePropertyBinding::CurveAttributeToSerializedPropertyPath(int32_t boundIndex) const
{
    return std::string(kWeightsPathPrefix) + std::to_string(boundIndex) + "]";
}

void InitializeBlendshapePropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // The pointer doubles as the mark that registration was done, so a second call changes
    // nothing.
    if (animation == nullptr || g_BlendshapeBinding != nullptr)
    {
        return;
    }
    g_BlendshapeBinding = std::make_unique<BlendshapePropertyBinding>();
    animation->RegisterAnimationBinding(SkinnedMeshRenderer::kClassID, BlendshapePropertyBinding::kBindingKind,
                                        g_BlendshapeBinding.get());
}

void CleanupBlendshapePropertyBinding()
{
    g_BlendshapeBinding.reset();
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding()
{
    return g_BlendshapeBinding.get();
}
