#pragma once

#include "Runtime/Modules/AnimationBinding.h"

#include <cstdint>

class Renderer;

// Lets clips swap the material of a slot: "m_Materials.Array.data[<slot>]" as an object-reference
// curve. The binding word is the slot.
class RendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 21;
    static constexpr int32_t kMaterialClassID = 21;

    float GetFloatValue(const BoundProperty&) const override { return 0.0f; }

    void SetFloatValue(const BoundProperty&, float) const override {}

    void SetPPtrValue(const BoundProperty& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundProperty& bound) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& bound) const override;
};

// Animates material property values in the renderer's property block, so the shared materials stay
// untouched: "material.<name>" as a float, "material.<name>.<r|g|b|a>" a colour component and
// "material.<name>.<x|y|z|w>" a vector component.
class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 22;
    static constexpr int32_t kFloatPseudoClassID = 100002;

    // The binding word: the name's 28-bit hash (after binding, the property name id), the
    // component in bits 28-29 and the value kind in bits 30-31.
    enum ValueKind : uint32_t
    {
        kVectorValue = 0,
        kColorValue = 1,
        kFloatValue = 2,
    };

    static constexpr uint32_t kNameMask = 0x0FFFFFFFu;

    static uint32_t MakeWord(uint32_t name, uint32_t component, ValueKind kind)
    {
        return (name & kNameMask) | ((component & 3u) << 28) | (uint32_t(kind) << 30);
    }

    static uint32_t WordName(uint32_t word) { return word & kNameMask; }

    static uint32_t WordComponent(uint32_t word) { return (word >> 28) & 3u; }

    static ValueKind WordKind(uint32_t word) { return ValueKind(word >> 30); }

    float GetFloatValue(const BoundProperty& bound) const override;
    void SetFloatValue(const BoundProperty& bound, float value) const override;

    void SetPPtrValue(const BoundProperty&, InstanceID) const override {}

    InstanceID GetPPtrValue(const BoundProperty&) const override { return 0; }

    bool GenerateBinding(const char* attribute, bool isObjectReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& bound) const override;
};

// With an animation module: makes both bindings and registers them for every renderer kind, and
// interns "_EmissionColor". Without: nothing. Clean-up frees them.
void InitializeRendererAnimationBindings();
void CleanupRendererAnimationBindings();
RendererAnimationBinding* GetRendererAnimationBinding();
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding();
