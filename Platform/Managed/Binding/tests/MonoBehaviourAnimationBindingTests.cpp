// The animated enabled state of script behaviours.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

#include <gtest/gtest.h>

namespace
{
// Checks how animation curves switch a script behaviour on and off through the binding it
// registers with the animation module. A recording module stands in for the real one and keeps
// what is registered. It has to be set before the binding is initialized, because registration
// happens then, and the binding is cleaned up before the module is removed. The tests then call
// the binding directly with a behaviour as the target.
struct Registration
{
    int32_t classID;
    int32_t kind;
    IAnimationBinding* binding;
};

class RecordingAnimation final : public IAnimation
{
public:
    void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, bindingKind, binding});
    }

    std::vector<Registration> registrations;
};

// Installs a recording module for the test and takes the binding down again afterwards.
class AnimationBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetIAnimation(&m_Animation);
        InitializeMonoBehaviourAnimationBinding();
    }

    void TearDown() override
    {
        // Runs while the module is still set, the reverse of the set-up order. Clearing the module
        // afterwards keeps the global pointer from outliving the fixture's member.
        CleanupMonoBehaviourAnimationBinding();
        SetIAnimation(nullptr);
    }

    RecordingAnimation m_Animation;
};
} // namespace

TEST_F(AnimationBindingTest, RegistersOnceForScriptBehavioursAsKind24)
{
    ASSERT_EQ(m_Animation.registrations.size(), 1u);
    EXPECT_EQ(m_Animation.registrations[0].classID, 114);
    EXPECT_EQ(m_Animation.registrations[0].kind, 24);
    EXPECT_EQ(m_Animation.registrations[0].binding, GetMonoBehaviourAnimationBinding());
}

TEST_F(AnimationBindingTest, CurveValueThresholdIsStrictAndSymmetric)
{
    struct Case
    {
        float value;
        bool enabled;
    };

    // A value enables the behaviour when its magnitude is greater than 0.001: -0.0011 enables,
    // while 0.001 and -0.001 themselves do not.
    const Case cases[] = {{0.001F, false},   {0.0011F, true}, {-0.001F, false}, {-0.0011F, true}, {0.0005F, false},
                          {-0.0005F, false}, {1.0F, true},    {-1.0F, true},    {0.0F, false}};
    auto* behaviour = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    ASSERT_NE(behaviour, nullptr);
    const IAnimationBinding& binding = *GetMonoBehaviourAnimationBinding();
    BoundProperty bound;
    bound.target = behaviour;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Start from the opposite state so that every case must change it.
        behaviour->SetEnabled(!c.enabled);
        binding.SetFloatValue(bound, c.value);
        EXPECT_EQ(behaviour->GetEnabled(), c.enabled);
        // Reading gives the state and not the curve value that was written: after writing -1 it
        // returns 1.
        EXPECT_EQ(binding.GetFloatValue(bound), c.enabled ? 1.0F : 0.0F);
    }
    DeleteObjectNow(behaviour);
}

TEST_F(AnimationBindingTest, BindsOnlyTheEnabledFlagOfValueCurves)
{
    const IAnimationBinding& binding = *GetMonoBehaviourAnimationBinding();
    GenericBinding generic;
    // The property name alone does not decide: the same name is refused when the flag for an
    // object-reference curve is set.
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("speed", false, generic));
    BoundProperty bound;
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    auto* behaviour = CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject);
    EXPECT_EQ(binding.BindValue(*behaviour, generic, bound), 100001);
    EXPECT_EQ(binding.SerializedPropertyPathToCurveAttribute(behaviour, "m_Enabled"), "");
    DeleteObjectNow(behaviour);
}

TEST(AnimationBindingWithoutModule, NoBindingExists)
{
    // Without a module, initializing creates no binding, and cleaning up must cope with there
    // being none.
    SetIAnimation(nullptr);
    InitializeMonoBehaviourAnimationBinding();
    EXPECT_EQ(GetMonoBehaviourAnimationBinding(), nullptr);
    CleanupMonoBehaviourAnimationBinding();
    EXPECT_EQ(GetMonoBehaviourAnimationBinding(), nullptr);
}
