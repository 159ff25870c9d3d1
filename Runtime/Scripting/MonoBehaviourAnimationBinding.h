#pragma once

#include "Runtime/Modules/AnimationBinding.h"

// Lets animation clips switch script behaviours on and off: the one attribute "m_Enabled", as a
// boolean. A curve value v enables the behaviour when |v| > 0.001.
class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 24;
    static constexpr int32_t kBoolPseudoClassID = 100001;
    static constexpr float kEnabledThreshold = 0.001F;

    float GetFloatValue(const BoundProperty& bound) const override;
    void SetFloatValue(const BoundProperty& bound, float value) const override;

    void SetPPtrValue(const BoundProperty&, InstanceID) const override {}

    InstanceID GetPPtrValue(const BoundProperty&) const override { return 0; }

    bool GenerateBinding(const char* attribute, bool isObjectReferenceCurve, GenericBinding& binding) const override;

    int32_t BindValue(Object&, const GenericBinding&, BoundProperty&) const override { return kBoolPseudoClassID; }
};

// With an animation module: creates the binding and registers it for class 114. Without: nothing.
void InitializeMonoBehaviourAnimationBinding();
void CleanupMonoBehaviourAnimationBinding();
// The binding while it exists; null otherwise.
MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding();
