// The sampling of the legacy Animation component: layer weights, the quaternion sign rule, the
// additive pass, binding by attribute, rebinding after a target goes, and the two blend paths.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/CurveID.h"
#include "Runtime/Animation/tests/LiveAllocations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
Quaternionf TurnY(float degrees)
{
    // Half the angle in radians: 40 degrees gives (0, 0.342, 0, 0.940).
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// Drives one Animation component from clip to transform. A test fills clips with NewClip and the
// Add functions, Play turns them into enabled states, Update samples them, and the result is read
// from the child. Settings on a state, such as its blend mode, belong between Play and Update,
// because Play builds the states anew.
class LegacyAnimationSamplingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These hooks are not part of the rig, so a value set elsewhere would still be in force
        // here.
        Animation::SetSampleFunction(nullptr);
        SetLegacyEventFirer(nullptr);
        MakeRig();
    }

    void TearDown() override
    {
        // The switch is static and would otherwise carry over into the next test.
        Animation::SetForceGeneralBlendPath(false);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            // Objects are kept by id and looked up again because some are gone by now: a test may
            // have destroyed the child itself. Those come back as null and are skipped.
            if (Object* object = FindLoadedObject(*it))
            {
                if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(object))
                {
                    // A game object with a parent is left to the destruction of its root. The list
                    // runs backwards, so the child is passed over first and its root, recorded
                    // before it, is destroyed afterwards.
                    if (gameObject->GetTransform() != nullptr && GetTransformOf(*gameObject)->GetParent() == nullptr)
                    {
                        DestroyGameObject(*gameObject);
                    }
                }
                else
                {
                    DeleteObjectNow(object);
                }
            }
        }
        m_Objects.clear();
    }

    // A fresh hierarchy: the animated root with a child that has a mesh renderer.
    void MakeRig()
    {
        // A second call in one test builds another rig and moves the three pointers to it. The
        // earlier rig stays alive until TearDown.
        Vorla::GameObject& root = CreateGameObjectWithComponents("root", "Transform", "Animation", nullptr);
        m_Objects.push_back(root.GetInstanceID());
        Vorla::GameObject& child = CreateGameObjectWithComponents("child", "Transform", "MeshRenderer", nullptr);
        m_Objects.push_back(child.GetInstanceID());
        GetTransformOf(child)->SetParent(GetTransformOf(root));
        // Has to be cleared before the loop, which keeps a pointer that is already set: without
        // this a second rig would go on using the first rig's component.
        animation = nullptr;
        for (size_t i = 0; i < root.GetComponentCount(); ++i)
        {
            animation = animation != nullptr ? animation : dynamic_cast<Animation*>(root.GetComponentAtIndex(i));
        }
        childTransform = GetTransformOf(child);
        childObject = &child;
    }

    AnimationClip& NewClip(const std::string& name)
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(clip->GetInstanceID());
        clip->SetName(name.c_str());
        clip->SetLegacy(true);
        // Play puts the states at time 1, exactly on the last key. Holding the end makes them read
        // that key, where a wrapping clip could read the first one.
        clip->SetWrapMode(LegacyWrapMode::ClampHold);
        return *clip;
    }

    static void AddPosition(AnimationClip& clip, const char* path, Vector3f first, Vector3f last)
    {
        // The path is relative to the object with the Animation component. As states are sampled
        // at time 1, the last value is what a normal state shows; the first matters to an additive
        // state, which measures its offset from it.
        Vector3Curve curve;
        curve.path = path;
        curve.curve.InsertKey(KeyframeTpl<Vector3f>(0.0f, first));
        curve.curve.InsertKey(KeyframeTpl<Vector3f>(1.0f, last));
        clip.GetPositionCurves().push_back(curve);
    }

    static void AddRotation(AnimationClip& clip, const char* path, Quaternionf value)
    {
        QuaternionCurve curve;
        curve.path = path;
        curve.curve.InsertKey(KeyframeTpl<Quaternionf>(0.0f, value));
        curve.curve.InsertKey(KeyframeTpl<Quaternionf>(1.0f, value));
        clip.GetRotationCurves().push_back(curve);
    }

    static void AddFloat(AnimationClip& clip, const char* path, int32_t classID, const char* attribute, float value)
    {
        FloatCurve curve;
        curve.path = path;
        curve.classID = classID;
        curve.attribute = attribute;
        curve.curve.InsertKey(Keyframe(0.0f, value));
        curve.curve.InsertKey(Keyframe(1.0f, value));
        clip.GetFloatCurves().push_back(curve);
    }

    // Builds the states from the clips, each enabled at its weight and layer, at time 1.
    void Play(const std::vector<AnimationClip*>& clips, const std::vector<float>& weights,
              const std::vector<int32_t>& layers = {})
    {
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : clips)
        {
            // The curves were put in by hand and not loaded, so the load step is run here, before
            // the states are built from the clips.
            clip->AfterLoad(0);
            references.emplace_back(clip->GetInstanceID());
        }
        animation->SetClips(references);
        animation->BuildAnimationStates();
        for (size_t i = 0; i < animation->GetStates().size(); ++i)
        {
            AnimationState& state = *animation->GetStates()[i];
            state.SetEnabled(true);
            // Weights go by the position of the state, so there must be at least one for each
            // state. Layers may be fewer; the rest get layer 0.
            state.SetWeightImmediate(weights[i], false);
            state.SetLayer(i < layers.size() ? layers[i] : 0);
            state.SetTime(1.0);
        }
    }

    // An update that moves no time: the states are sampled where they stand.
    void Update() { animation->UpdateAnimation(animation->GetStates()[0]->GetLastUpdateTime()); }

    // These point into the latest rig and own nothing. Once a test destroys the child, the two
    // child pointers must not be used again.
    Animation* animation = nullptr;
    Transform* childTransform = nullptr;
    Vorla::GameObject* childObject = nullptr;

private:
    // In order of creation, which TearDown relies on.
    std::vector<InstanceID> m_Objects;
};

TEST_F(LegacyAnimationSamplingTest, LayersTakeWhatTheLayersAboveLeave)
{
    struct Case
    {
        const char* what;
        std::vector<float> weights;
        std::vector<int32_t> layers;
        Vector3f expected;
    };

    // A layer passes on to the layers below what its own weights leave of 1. In the second case
    // layer 1 gives 0.6 of (0, 10, 0) and layer 0 the remaining 0.4 of (10, 0, 0), together (4, 6,
    // 0). The total is then normalised, so a lone state at 0.3 counts as 0.3 / 0.3 = 1 and not as
    // a mix with the old position.
    const Case cases[] = {
        {"one state at 0.3 drives fully", {0.3f}, {0}, Vector3f(10, 0, 0)},
        {"layer 1 at 0.6 over layer 0 at 1", {1.0f, 0.6f}, {0, 1}, Vector3f(4, 6, 0)},
        {"one layer shares by weight", {0.25f, 0.75f}, {0, 0}, Vector3f(2.5f, 7.5f, 0)},
    };
    const Vector3f targets[] = {Vector3f(10, 0, 0), Vector3f(0, 10, 0)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeRig();
        std::vector<AnimationClip*> clips;
        for (size_t i = 0; i < c.weights.size(); ++i)
        {
            AnimationClip& clip = NewClip(i == 0 ? "a" : "b");
            AddPosition(clip, "child", targets[i], targets[i]);
            clips.push_back(&clip);
        }
        Play(clips, c.weights, c.layers);
        Update();
        const Vector3f position = childTransform->GetLocalPosition();
        EXPECT_NEAR(position.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(position.y, c.expected.y, 1e-4f);
        EXPECT_EQ(animation->GetAnimatedChannels(), 1);
        ASSERT_EQ(animation->GetAffectedTransforms().size(), 1u);
        EXPECT_EQ(animation->GetAffectedTransforms()[0], childTransform);
    }
}

TEST_F(LegacyAnimationSamplingTest, RotationsBlendTheShortWayAndAZeroResultIsTheIdentity)
{
    AnimationClip& a = NewClip("a");
    AnimationClip& b = NewClip("b");
    AddRotation(a, "child", TurnY(10.0f));
    AddRotation(b, "child", -TurnY(30.0f)); // the same turn from the other hemisphere
    Play({&a, &b}, {0.5f, 0.5f});
    Update();
    const Quaternionf blended = childTransform->GetLocalRotation();
    // Added without a sign flip, the two quaternions would give a turn of -160 degrees, whose dot
    // product with the expected one is 0. The absolute value below accepts either sign of the
    // right result.
    const Quaternionf expected = TurnY(20.0f);
    EXPECT_NEAR(std::fabs(Dot(blended, expected)), 1.0f, 1e-5f);

    // A new rig, so that the blended rotation above can't influence the zero case.
    MakeRig();
    AnimationClip& zero = NewClip("zero");
    AddRotation(zero, "child", Quaternionf(0.0f, 0.0f, 0.0f, 0.0f));
    Play({&zero}, {1.0f});
    Update();
    EXPECT_EQ(childTransform->GetLocalRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(LegacyAnimationSamplingTest, AnAdditiveStateAddsItsOffsetFromTheFirstKeyAtMostOnce)
{
    AnimationClip& base = NewClip("base");
    AnimationClip& offset = NewClip("offset");
    AddPosition(base, "child", Vector3f(5, 0, 0), Vector3f(5, 0, 0));
    AddPosition(offset, "child", Vector3f(1, 0, 0), Vector3f(3, 1, 0));
    AddRotation(offset, "child", TurnY(40.0f));
    Play({&base, &offset}, {1.0f, 2.0f});
    // Mode 1 makes the state additive. Its offset is the sample minus the first key, (3, 1, 0) -
    // (1, 0, 0) = (2, 1, 0), and its weight of 2 counts as 1, so the child lands at x = 5 + 2 = 7
    // and y = 1. Unclamped it would be 9 and 2.
    animation->GetStates()[1]->SetBlendMode(1);
    Update();
    const Vector3f position = childTransform->GetLocalPosition();
    EXPECT_NEAR(position.x, 7.0f, 1e-5f);
    EXPECT_NEAR(position.y, 1.0f, 1e-5f);
    // A constant rotation curve offsets nothing.
    EXPECT_NEAR(std::fabs(childTransform->GetLocalRotation().w), 1.0f, 1e-5f);
}

TEST_F(LegacyAnimationSamplingTest, BindsByAttribute)
{
    struct Case
    {
        const char* what;
        int32_t classID;
        const char* attribute;
        uint32_t kind;
        uint32_t component;
        int32_t materialIndex;
    };

    // A leading [n] picks the material and its absence means 0; a negative n is kept as it is.
    // Scale and offset share one four-part value, with scale y at 1 and offset x at 2. An
    // attribute that doesn't fit a form completely stays unbound and is not bound to something
    // close.
    const Case cases[] = {
        {"second material", 21, "[1]._Color.r", BoundCurve::kMaterialColor, 0, 1},
        {"negative slot", 21, "[-1]._Color.g", BoundCurve::kMaterialColor, 1, -1},
        {"r alone", 21, "_Color.r", BoundCurve::kMaterialColor, 0, 0},
        {"red is not r", 21, "_Color.red", BoundCurve::kUnbound, 0, 0},
        {"green by g", 21, "_Color.green", BoundCurve::kMaterialColor, 1, 0},
        {"offset x", 21, "_MainTex.offset.x", BoundCurve::kMaterialScaleOffset, 2, 0},
        {"scale y", 21, "_MainTex.scale.y", BoundCurve::kMaterialScaleOffset, 1, 0},
        {"bracket without dot", 21, "[1]_Color", BoundCurve::kUnbound, 0, 0},
        {"no suffix", 21, "_Glossiness", BoundCurve::kMaterialFloat, 0, 0},
        {"activity", 1, "m_IsActive", BoundCurve::kGameObjectActive, 0, 0},
        {"other game object field", 1, "m_Layer", BoundCurve::kUnbound, 0, 0},
        {"missing component", 82, "m_Volume", BoundCurve::kUnbound, 0, 0},
        {"float field by its path", 4, "m_LocalPosition.y", BoundCurve::kFloat, 0, 0},
        {"bool field", 23, "m_Enabled", BoundCurve::kBool, 0, 0},
        {"no such field", 23, "m_Nothing", BoundCurve::kUnbound, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeRig();
        AnimationClip& clip = NewClip("bind");
        AddFloat(clip, "child", c.classID, c.attribute, 1.0f);
        Play({&clip}, {1.0f});
        Update();
        // An unbound curve keeps its record, so the count is 1 in the failing cases as well.
        ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
        const BoundCurve& bound = animation->GetBoundCurves()[0];
        EXPECT_EQ(bound.GetKind(), c.kind);
        // For unbound rows the component and material columns of the table are mere fillers.
        if (c.kind != BoundCurve::kUnbound)
        {
            EXPECT_EQ(bound.GetComponent(), c.component);
            EXPECT_EQ(bound.materialIndex, c.materialIndex);
        }
        // Class 4 is the transform: a float written into one of its fields marks the channel as a
        // position curve does. The other classes in the table leave the channels at 0.
        EXPECT_EQ(animation->GetAnimatedChannels(), c.classID == 4 ? 1 : 0);
    }
}

TEST_F(LegacyAnimationSamplingTest, FieldCurvesWriteInsideTheObject)
{
    AnimationClip& clip = NewClip("field");
    AddFloat(clip, "child", 4, "m_LocalPosition.z", 2.5f);
    // A field of the renderer, so it adds nothing to the animated channels checked below.
    AddFloat(clip, "child", 23, "m_Enabled", 0.0f);
    Play({&clip}, {1.0f});
    Update();
    EXPECT_EQ(childTransform->GetLocalPosition().z, 2.5f);
    EXPECT_EQ(animation->GetAnimatedChannels(), 1);
}

TEST_F(LegacyAnimationSamplingTest, AFloatCurveSharingATransformCurvesIdIsNeverReadAsOne)
{
    // Both name (child, 4, "m_LocalPosition"): one property, bound as a position.
    AnimationClip& clip = NewClip("shared");
    // The float curve goes in first, yet the position binding must win. If its 9 were blended in,
    // or read as a vector, the position would not be exactly (1, 2, 3).
    AddFloat(clip, "child", 4, "m_LocalPosition", 9.0f);
    AddPosition(clip, "child", Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Play({&clip}, {1.0f});
    Update();
    ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation->GetBoundCurves()[0].GetKind(), uint32_t(BoundCurve::kPosition));
    EXPECT_EQ(childTransform->GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(LegacyAnimationSamplingTest, ActivityCurvesSwitchTheTargetAndAGoneTargetIsBoundAgain)
{
    AnimationClip& clip = NewClip("hide");
    AddFloat(clip, "child", 1, "m_IsActive", 0.0f);
    AddPosition(clip, "child", Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Play({&clip}, {1.0f});
    Update();
    EXPECT_FALSE(childObject->IsActive());
    ASSERT_EQ(animation->GetBoundCurves().size(), 2u);

    // The bound curves still refer to the child here. The next update has to notice that it is
    // gone and bind again before it writes; the path then finds nothing, so both curves end up
    // unbound.
    DestroyGameObject(*childObject);
    Update();
    EXPECT_TRUE(animation->GetAffectedTransforms().empty());
    for (const BoundCurve& bound : animation->GetBoundCurves())
    {
        EXPECT_EQ(bound.GetKind(), uint32_t(BoundCurve::kUnbound));
    }
}

TEST_F(LegacyAnimationSamplingTest, MoreStatesThanTheMasksHoldTakeTheGeneralPathWithTheSameResult)
{
    std::vector<AnimationClip*> clips;
    std::vector<float> weights;
    for (int i = 0; i < 33; ++i)
    {
        // Starting at 100 gives every name three digits, so sorting by name is also sorting by i;
        // "s9" and "s10" would sort the other way round.
        AnimationClip& clip = NewClip("s" + std::to_string(100 + i));
        AddPosition(clip, "child", Vector3f(float(i), 0, 0), Vector3f(float(i), 0, 0));
        AddRotation(clip, "child", TurnY(float(i)));
        clips.push_back(&clip);
        // Unequal weights make a mixed-up state show. For i from 1 to 32 the weighted mean is
        // 16.72 / 0.848, about 19.7, while equal weights would give 16.5.
        weights.push_back(0.01f + 0.001f * float(i));
    }
    Play(clips, weights);
    // Only 32 are active: the last in the sorted list (the smallest name) is not.
    animation->UpdateAnimation(0.0);
    // The list is in sorted order only after an update, so this can't move above it. The state
    // disabled here is the one with i = 0; i = 1 to 32 stay active, but the component still has 33
    // states, too many for the masks.
    AnimationState* last = animation->GetStates().back();
    last->SetEnabled(false);
    Update();
    const Vector3f general = childTransform->GetLocalPosition();
    const Quaternionf generalRotation = childTransform->GetLocalRotation();

    // The same 32 states alone fit the masks.
    MakeRig();
    clips.pop_back();
    std::vector<AnimationClip*> kept;
    std::vector<float> keptWeights;
    // Starts at 1 to rebuild just the states that stayed active above, with the same values and
    // weights.
    for (size_t i = 1; i < 33; ++i)
    {
        AnimationClip& clip = NewClip("s" + std::to_string(100 + i));
        AddPosition(clip, "child", Vector3f(float(i), 0, 0), Vector3f(float(i), 0, 0));
        AddRotation(clip, "child", TurnY(float(i)));
        kept.push_back(&clip);
        keptWeights.push_back(0.01f + 0.001f * float(i));
    }
    Play(kept, keptWeights);
    Update();
    const Vector3f masked = childTransform->GetLocalPosition();
    EXPECT_NEAR(masked.x, general.x, 1e-4f);
    EXPECT_NEAR(std::fabs(Dot(childTransform->GetLocalRotation(), generalRotation)), 1.0f, 1e-5f);
    Animation::SetForceGeneralBlendPath(true);
    // Cleared so that a forced general path that wrote nothing would show as 0 and not pass on the
    // old value.
    childTransform->SetLocalPositionSilently(Vector3f(0, 0, 0));
    Update();
    EXPECT_NEAR(childTransform->GetLocalPosition().x, masked.x, 1e-4f);
}

// An upper layer of full weight leaves the lower one nothing: its samples must not reach the
// property, not even as an infinite key times a zero weight.
TEST_F(LegacyAnimationSamplingTest, ALayerLeftWithoutWeightAddsNothingOnEitherPath)
{
    // Infinity times 0 is NaN, so multiplying the lower layer by its remaining weight of 0 is not
    // enough; its samples have to be left out of the sum.
    const float infinity = std::numeric_limits<float>::infinity();
    AnimationClip& upper = NewClip("upper");
    AnimationClip& lower = NewClip("lower");
    AddPosition(upper, "child", Vector3f(2, 3, 4), Vector3f(2, 3, 4));
    AddPosition(lower, "child", Vector3f(infinity, 1, 1), Vector3f(infinity, 1, 1));
    for (const bool general : {false, true})
    {
        SCOPED_TRACE(general ? "general" : "masked");
        Animation::SetForceGeneralBlendPath(general);
        // A starting value unlike both clips shows that the update did write the property.
        childTransform->SetLocalPositionSilently(Vector3f(9, 9, 9));
        Play({&upper, &lower}, {1.0f, 0.5f}, {1, 0});
        Update();
        const Vector3f position = childTransform->GetLocalPosition();
        EXPECT_EQ(position.x, 2.0f);
        EXPECT_EQ(position.y, 3.0f);
        EXPECT_EQ(position.z, 4.0f);
    }
}

TEST_F(LegacyAnimationSamplingTest, ASecondUpdateOfAnUnchangedComponentAllocatesNothing)
{
    AnimationClip& a = NewClip("a");
    AnimationClip& b = NewClip("b");
    AddPosition(a, "child", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AddRotation(b, "child", TurnY(30.0f));
    AddFloat(b, "child", 1, "m_IsActive", 1.0f);
    Play({&a, &b}, {1.0f, 0.5f}, {0, 1});
    // Together the two states cover the normal pass, the additive pass and an activity curve, so a
    // buffer that grew in one of them would show.
    animation->GetStates()[1]->SetBlendMode(1);
    // The first update may allocate, as it has to bind the curves. The count is taken after it,
    // and the second update moves time by 0.1.
    Update();
    const std::pair<int64_t, size_t> before = LiveAllocations();
    animation->UpdateAnimation(animation->GetStates()[0]->GetLastUpdateTime() + 0.1);
    EXPECT_EQ(LiveAllocations(), before);
}
} // namespace

TEST_F(LegacyAnimationSamplingTest, CurveRecordsKeepTheHashTheFirstRebuildComputed)
{
    AnimationClip& clip = NewClip("hashes");
    AddPosition(clip, "child", Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    AddFloat(clip, "child", 4, "m_LocalScale.x", 2.0f);
    Play({&clip}, {1.0f});
    Update();
    CurveID position("child", 4, "m_LocalPosition", nullptr);
    // The hash has to be computed explicitly before it is read from the record.
    position.ComputeHash();
    CurveID scale("child", 4, "m_LocalScale.x", nullptr);
    scale.ComputeHash();
    EXPECT_EQ(clip.GetPositionCurves()[0].hash, position.hash);
    EXPECT_EQ(clip.GetFloatCurves()[0].hash, scale.hash);

    // A later rebuild takes the stored hash as it stands.
    clip.GetPositionCurves()[0].hash = 12345;
    // Moves the child away from the clip's value, so that finding (1, 2, 3) again proves that the
    // curve still binds under the altered hash.
    childTransform->SetLocalPosition(Vector3f(0, 0, 0));
    Play({&clip}, {1.0f});
    Update();
    EXPECT_EQ(clip.GetPositionCurves()[0].hash, 12345u);
    EXPECT_EQ(childTransform->GetLocalPosition(), Vector3f(1, 2, 3));
}
