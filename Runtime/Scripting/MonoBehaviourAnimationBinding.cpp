/*
 * Maps the animated "m_Enabled" attribute onto a behaviour's enabled flag, read as 1 or 0 and
 * written through a threshold. One shared binding object is created at initialisation, registered
 * with the animation module by raw pointer and kept until clean-up.
 */
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

#include "Runtime/Scripting/MonoBehaviour.h"

#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<MonoBehaviourPropertyBinding> g_Binding;

Behaviour* TargetBehaviour(const BoundProperty& bound)
{
    // A target that is missing or is no Behaviour gives null, so reads answer 0 and writes do
    // nothing.
    Object* target = bound.target;
    return target != nullptr && target->IsDerivedFrom(Behaviour::kClassID) ? static_cast<Behaviour*>(target) : nullptr;
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundProperty& bound) const
{
    Behaviour* behaviour = TargetBehaviour(bound);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0F : 0.0F;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    if (Behaviour* behaviour = TargetBehaviour(bound))
    {
        // Both signs count: -0.5 enables, while 0.0005 and exactly 0.001F disable. NaN fails both
        // comparisons and disables too.
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
    }
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReferenceCurve,
                                                   GenericBinding&) const
{
    return !isObjectReferenceCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

void InitializeMonoBehaviourAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call keeps the first binding, so the pointer already registered stays valid.
    if (animation == nullptr || g_Binding != nullptr)
    {
        return;
    }
    g_Binding = std::make_unique<MonoBehaviourPropertyBinding>();
    animation->RegisterAnimationBinding(MonoBehaviour::kClassID, MonoBehaviourPropertyBinding::kBindingKind,
                                        g_Binding.get());
}

void CleanupMonoBehaviourAnimationBinding()
{
    g_Binding.reset();
}

MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding()
{
    return g_Binding.get();
}
