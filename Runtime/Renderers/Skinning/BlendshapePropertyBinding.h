#pragma once

#include "Runtime/Modules/AnimationBinding.h"

#include <cstdint>
#include <string>

// Lets clips animate a skinned mesh renderer's blend-shape weights: "blendShape.<channel name>" as
// a float curve. The generated word is the CRC-32 of the channel name; the bound word is the
// channel's index in the renderer's mesh.
class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 20;
    static constexpr int32_t kFloatPseudoClassID = 100002;

    float GetFloatValue(const BoundProperty& bound) const override;
    void SetFloatValue(const BoundProperty& bound, float value) const override;

    void SetPPtrValue(const BoundProperty&, InstanceID) const override {}

    InstanceID GetPPtrValue(const BoundProperty&) const override { return 0; }

    bool GenerateBinding(const char* attribute, bool isObjectReferenceCurve, GenericBinding& binding) const override;
    // 100002 with the channel index, or -1 without a mesh or such a channel.
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& bound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object* target, const char* propertyPath) const override;
    std::string CurveAttributeToSerializedPropertyPath(int32_t boundIndex) const override;
};

// With an animation module: makes the binding and registers it for class 137. Clean-up frees it.
void InitializeBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
