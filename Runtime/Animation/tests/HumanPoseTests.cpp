// Human poses: new records, mask bits, clearing and copies under masks, sums and differences,
// weighting, mirroring, blends and the override and additive layers.
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using namespace kinovo;
using kinovo::fixtures::ExpectNear;
using kinovo::fixtures::ExpectSameRotation;

// Draws four lanes in [-1, 1) and adds 1.5 to w, so w lies between 0.5 and 2.5 before the
// normalisation. The length is therefore at least 0.5, which leaves no near-zero vector to divide
// by, and the unit quaternion has a positive w. The blend test relies on that sign.
float4 UnitQuat(std::mt19937& random)
{
    std::uniform_real_distribution<float> lane(-1.0f, 1.0f);
    return math::reference::Normalize4({lane(random), lane(random), lane(random), lane(random) + 1.5f});
}

// Leaves the scale at its default of 1, so tests can compare scales exactly after an operation.
// The w lane of the translation is 0, as the expected translations in the tests assume.
xform RandomTransform(std::mt19937& random)
{
    std::uniform_real_distribution<float> lane(-2.0f, 2.0f);
    xform x;
    x.t = {lane(random), lane(random), lane(random), 0};
    x.q = UnitQuat(random);
    return x;
}

// Every muscle, finger muscle and transform distinct; goal weights, hints and look-at set too.
HumanPose RandomPose(uint32_t seed)
{
    // The generator starts afresh from the seed, so equal seeds give equal poses. The tests give
    // source and destination different seeds, so a value left over in the destination doesn't pass
    // for a copied one.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> muscle(-1.0f, 1.0f);
    HumanPose pose;
    pose.m_RootX = RandomTransform(random);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = RandomTransform(random);
        goal.m_WeightT = muscle(random);
        goal.m_WeightR = muscle(random);
        // The random x lane tells the goals' hints apart; the other lanes are the same in each
        // goal.
        goal.m_HintT = {muscle(random), 1, 2, 0};
        goal.m_HintWeightT = 0.5f;
    }
    pose.m_LookAtPosition = {1, 2, 3, 0};
    pose.m_LookAtWeight = {0.5f, 0.25f, 0, 0};
    for (float& value : pose.m_DoFArray)
    {
        value = muscle(random);
    }
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        for (float& value : hand->m_DoFArray)
        {
            value = muscle(random);
        }
        // Not zero, so a clear that reached this field would show up in ExpectExtrasOf.
        hand->m_Grab = 0.75f;
    }
    return pose;
}

// Compares body and finger muscles with exact equality, so it suits results that are copied,
// cleared or only change sign. Results that go through rounding are compared with a tolerance in
// the tests instead.
void ExpectMusclesEqual(const HumanPose& a, const HumanPose& b)
{
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
    {
        EXPECT_EQ(a.m_DoFArray[i], b.m_DoFArray[i]) << "muscle " << i;
    }
    for (uint32_t i = 0; i < HandPose::kDoFCount; ++i)
    {
        EXPECT_EQ(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]) << "left finger " << i;
        EXPECT_EQ(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]) << "right finger " << i;
    }
}

// The five transforms: root, then goals 0 to 3.
const xform& PoseTransform(const HumanPose& pose, uint32_t index)
{
    // Index 2, for example, is goal 1, the right foot's. The result refers into the pose that was
    // passed in, so that pose has to outlive it.
    return index == 0 ? pose.m_RootX : pose.m_GoalArray[index - 1].m_X;
}

// Goal weights, hints, look-at and the hands' other fields are never written.
void ExpectExtrasOf(const HumanPose& pose, const HumanPose& extras)
{
    // Checks a sample of the untouched fields: the translation weight and hint of each goal, the
    // look-at position and the left hand's grab value. The poses passed as extras are the
    // destination as it was before the operation.
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        EXPECT_EQ(pose.m_GoalArray[g].m_WeightT, extras.m_GoalArray[g].m_WeightT);
        EXPECT_EQ(pose.m_GoalArray[g].m_HintT, extras.m_GoalArray[g].m_HintT);
    }
    EXPECT_EQ(pose.m_LookAtPosition, extras.m_LookAtPosition);
    EXPECT_EQ(pose.m_LeftHandPose.m_Grab, extras.m_LeftHandPose.m_Grab);
}
} // namespace

// Other tests build on these defaults: they use HumanPose() as the cleared pose and xform() as the
// identity transform.
TEST(HumanPose, NewRecordsHoldIdentitiesAndZeros)
{
    const HumanPose pose;
    EXPECT_EQ(pose.m_RootX, xform());
    EXPECT_EQ(pose.m_LookAtPosition, float4());
    EXPECT_EQ(pose.m_LookAtWeight, float4());
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(goal.m_X, xform());
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_WeightR, 0.0f);
        EXPECT_EQ(goal.m_HintT, float4());
        EXPECT_EQ(goal.m_HintWeightT, 0.0f);
    }
    for (const HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        EXPECT_EQ(hand->m_GrabX, xform());
        for (float value : hand->m_DoFArray)
        {
            EXPECT_EQ(value, 0.0f);
        }
        EXPECT_EQ(hand->m_Override + hand->m_CloseOpen + hand->m_InOut + hand->m_Grab, 0.0f);
    }
    for (float value : pose.m_DoFArray)
    {
        EXPECT_EQ(value, 0.0f);
    }
}

// The mask is two 32-bit words, with bit n in word n / 32. Bit 0 is the root, muscle m has bit m +
// 1, the goals have bits 53 to 56 and the hands bits 57 and 58. Bit 53 thus lands in the second
// word as bit 21, which is 0x00200000.
TEST(HumanPose, MaskBitsNameTheRootMusclesGoalsAndHands)
{
    HumanPoseMask mask;
    for (uint32_t bit : {0u, 1u, 52u, 53u, 56u, 57u, 58u})
    {
        HumanPoseMaskSet(mask, bit, true);
    }
    EXPECT_EQ(mask, (HumanPoseMask{0x00000003u, 0x07300000u | 0x00100000u | 0x01000000u | 0x00200000u}));
    // The answer is expected as 1 or 0, not as the mask bit's own value. Bit 54, the right foot
    // goal's, was not set above.
    EXPECT_EQ(HumanPoseMaskHasLeftFootGoal(mask), 1u);
    EXPECT_EQ(HumanPoseMaskHasRightFootGoal(mask), 0u);
    HumanPoseMaskSet(mask, 53, false);
    EXPECT_EQ(HumanPoseMaskHasLeftFootGoal(mask), 0u);
    EXPECT_EQ(HumanPoseMaskHasRightFootGoal(kFullHumanPoseMask), 1u);
    // The full mask stops at the right hand's bit: bits 59 to 63 must read as clear, so its second
    // word is 0x07FFFFFF and not all ones.
    for (uint32_t bit = 0; bit < 64; ++bit)
    {
        EXPECT_EQ(HumanPoseMaskGet(kFullHumanPoseMask, bit), bit <= kHumanPoseMaskRightHandBit) << bit;
    }
}

TEST(HumanPose, ClearAndCopiesTouchWhatTheyName)
{
    const HumanPose source = RandomPose(1);
    const HumanPose before = RandomPose(2);

    // Starts from a filled pose, so the zeros and identities below can only come from the clear
    // itself, while the extras must still be those of the pose before it.
    HumanPose cleared = before;
    HumanPoseClear(cleared);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(PoseTransform(cleared, i), xform());
    }
    ExpectMusclesEqual(cleared, HumanPose());
    ExpectExtrasOf(cleared, before);

    HumanPose whole = before;
    HumanPoseCopy(whole, source);
    ExpectMusclesEqual(whole, source);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(PoseTransform(whole, i), PoseTransform(source, i));
    }
    ExpectExtrasOf(whole, before);

    // With the third argument true only the muscles are copied, those of the fingers included. The
    // root and the goals must stay as the destination had them.
    HumanPose muscles = before;
    HumanPoseCopy(muscles, source, true);
    ExpectMusclesEqual(muscles, source);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(PoseTransform(muscles, i), PoseTransform(before, i));
    }

    // The full mask copies as the whole copy does.
    HumanPose full = before;
    HumanPoseMaskedCopy(full, source, kFullHumanPoseMask);
    ExpectMusclesEqual(full, whole);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(PoseTransform(full, i), PoseTransform(whole, i));
    }
    ExpectExtrasOf(full, before);
}

// A part the mask leaves out is reset to zero or the identity; it doesn't keep the destination's
// value. That is the difference from the override layer, which leaves such parts alone. The
// destination starts as another random pose, so a kept value would fail here.
TEST(HumanPose, AMaskedCopyResetsWhatTheMaskLeavesOut)
{
    const HumanPose source = RandomPose(3);

    struct Case
    {
        const char* what;
        HumanPoseMask mask;
        int32_t zeroMuscle;        // -1 for none
        int32_t identityTransform; // 0 root, 1 to 4 goals, -1 none
        bool leftHandZero;
    };

    // Each case clears one bit of the full mask. 0x07FFFFFE lacks bit 0 of the second word, which
    // is mask bit 32 and so muscle 31; together with the muscle 0 case this covers both words.
    // 0x07BFFFFF lacks bit 22 of the second word, mask bit 54, which is goal 1 and transform index
    // 2.
    const Case cases[] = {
        {"bit 32 (muscle 31) cleared", {0xFFFFFFFFu, 0x07FFFFFEu}, 31, -1, false},
        {"bit 1 (muscle 0) cleared", {0xFFFFFFFDu, 0x07FFFFFFu}, 0, -1, false},
        {"the root bit cleared", {0xFFFFFFFEu, 0x07FFFFFFu}, -1, 0, false},
        {"the right foot goal's bit cleared", {0xFFFFFFFFu, 0x07BFFFFFu}, -1, 2, false},
        {"the left hand's bit cleared", {0xFFFFFFFFu, 0x05FFFFFFu}, -1, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HumanPose copied = RandomPose(4);
        HumanPoseMaskedCopy(copied, source, c.mask);
        for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
        {
            // The index is cast to a signed type so that it can be compared with -1, which matches
            // no muscle and leaves the source value expected throughout.
            EXPECT_EQ(copied.m_DoFArray[i], int32_t(i) == c.zeroMuscle ? 0.0f : source.m_DoFArray[i]) << i;
        }
        for (uint32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(PoseTransform(copied, i), int32_t(i) == c.identityTransform ? xform() : PoseTransform(source, i))
                << i;
        }
        for (uint32_t i = 0; i < HandPose::kDoFCount; ++i)
        {
            EXPECT_EQ(copied.m_LeftHandPose.m_DoFArray[i], c.leftHandZero ? 0.0f : source.m_LeftHandPose.m_DoFArray[i]);
            EXPECT_EQ(copied.m_RightHandPose.m_DoFArray[i], source.m_RightHandPose.m_DoFArray[i]);
        }
    }
}

TEST(HumanPose, DifferencesAddBackAndWeightingSpreadsOverEveryPart)
{
    const HumanPose a = RandomPose(5);
    const HumanPose b = RandomPose(6);

    // Filled with random values first, so the zeros and identities expected below have to be
    // written by the subtraction.
    HumanPose nothing = RandomPose(7);
    HumanPoseSubtract(nothing, a, a);
    ExpectMusclesEqual(nothing, HumanPose());
    for (uint32_t i = 0; i < 5; ++i)
    {
        ExpectNear(PoseTransform(nothing, i).t, float4(0, 0, 0, 0), 1e-6f);
        ExpectNear(PoseTransform(nothing, i).q, float4(0, 0, 0, 1), 1e-6f);
        // Both operands have a scale of 1, so the result is compared exactly, while the rotation
        // and translation go through rounding.
        EXPECT_EQ(PoseTransform(nothing, i).s, float4(1, 1, 1, 1));
    }

    HumanPose difference;
    HumanPoseSubtract(difference, a, b);
    HumanPose back;
    // The base pose comes first and the difference second. Rotations don't commute, so the
    // operands have to be given in this order for b plus (a minus b) to come back as a.
    HumanPoseAdd(back, b, difference);
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
    {
        EXPECT_NEAR(back.m_DoFArray[i], a.m_DoFArray[i], 1e-6f);
    }
    EXPECT_NEAR(back.m_RightHandPose.m_DoFArray[7], a.m_RightHandPose.m_DoFArray[7], 1e-6f);
    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(PoseTransform(back, i), PoseTransform(a, i), 1e-5f);
    }

    HumanPose half;
    // Muscles and translations are scaled lane by lane, so 0.5 halves them. A rotation can't be
    // scaled that way and stay a unit quaternion, so it is compared with QuatWeight.
    HumanPoseWeight(half, a, 0.5f);
    EXPECT_EQ(half.m_DoFArray[9], 0.5f * a.m_DoFArray[9]);
    EXPECT_EQ(half.m_LeftHandPose.m_DoFArray[3], 0.5f * a.m_LeftHandPose.m_DoFArray[3]);
    ExpectNear(half.m_RootX.t, float4(0.5f * a.m_RootX.t.x, 0.5f * a.m_RootX.t.y, 0.5f * a.m_RootX.t.z, 0), 1e-6f);
    ExpectNear(half.m_RootX.q, math::reference::QuatWeight(a.m_RootX.q, 0.5f), 1e-6f);

    // A half turn (w = 0) weighted by 0 is no turn, not NaN.
    HumanPose turned;
    // A half turn about y. A calculation that divides x, y and z by w meets 1 / 0 here, and the
    // resulting infinity times a weight of 0 is NaN.
    turned.m_GoalArray[1].m_X.q = {0, 1, 0, 0};
    // Source and destination are the same record, so this also covers weighting in place.
    HumanPoseWeight(turned, turned, 0.0f);
    EXPECT_EQ(turned.m_GoalArray[1].m_X.q, float4(0, 0, 0, 1));
}

// The mirror reflects across the plane x = 0. Limb muscles trade places with those of the other
// side and keep their sign, while muscles of the trunk stay in their slot and change sign when
// they move sideways.
TEST(HumanPose, MirrorSwapsSidesAndTwiceRestoresThePose)
{
    const HumanPose pose = RandomPose(8);
    HumanPose mirrored = pose;
    HumanPoseMirror(mirrored);

    EXPECT_EQ(mirrored.m_DoFArray[0], pose.m_DoFArray[0]) << "front-back keeps its sign";
    EXPECT_EQ(mirrored.m_DoFArray[1], -pose.m_DoFArray[1]) << "left-right changes it";
    EXPECT_EQ(mirrored.m_DoFArray[12], pose.m_DoFArray[12]) << "eye down-up keeps it";
    EXPECT_EQ(mirrored.m_DoFArray[15], -pose.m_DoFArray[15]) << "eye in-out changes it";
    // Muscles 34 to 42 belong to the left arm and 43 to 51 to the right. Both directions are
    // checked, so a copy that overwrote one side before reading it would fail.
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(mirrored.m_DoFArray[34 + i], pose.m_DoFArray[43 + i]);
        EXPECT_EQ(mirrored.m_DoFArray[43 + i], pose.m_DoFArray[34 + i]);
    }
    // The same exchange for the legs: muscles 18 to 25 on the left and 26 to 33 on the right.
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(mirrored.m_DoFArray[18 + i], pose.m_DoFArray[26 + i]);
        EXPECT_EQ(mirrored.m_DoFArray[26 + i], pose.m_DoFArray[18 + i]);
    }
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[5], pose.m_RightHandPose.m_DoFArray[5]);
    // The goals of a pair swap their transforms, and the translation's x changes sign on the way.
    // Only the sign differs, so the comparison is exact.
    EXPECT_EQ(mirrored.m_GoalArray[0].m_X.t.x, -pose.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_X.t.y, pose.m_GoalArray[1].m_X.t.y);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT) << "weights stay with the goal";
    EXPECT_EQ(mirrored.m_RootX.t.x, -pose.m_RootX.t.x);
    // Reflecting across x = 0 keeps a turn about x and reverses turns about y and z, so the
    // quaternion's y and z change sign while x and w stay.
    EXPECT_EQ(mirrored.m_RootX.q, float4(pose.m_RootX.q.x, -pose.m_RootX.q.y, -pose.m_RootX.q.z, pose.m_RootX.q.w));
    // The left foot's frame reflected and turned a half turn about y.
    const float4 reflected{pose.m_GoalArray[1].m_X.q.x, -pose.m_GoalArray[1].m_X.q.y, -pose.m_GoalArray[1].m_X.q.z,
                           pose.m_GoalArray[1].m_X.q.w};
    ExpectNear(mirrored.m_GoalArray[0].m_X.q, math::reference::QuatMul(reflected, {0, 1, 0, 0}), 1e-6f);
    ExpectExtrasOf(mirrored, pose);

    // For a foot, the second mirror reflects the first one's half turn (0, 1, 0, 0) into (0, -1,
    // 0, 0), its inverse, before it adds its own. The two cancel, and the original rotation comes
    // back.
    HumanPose twice = mirrored;
    HumanPoseMirror(twice);
    ExpectMusclesEqual(twice, pose);
    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(PoseTransform(twice, i).t, PoseTransform(pose, i).t);
        ExpectSameRotation(PoseTransform(twice, i).q, PoseTransform(pose, i).q, 1e-6f);
    }
}

// Weights are not rescaled to sum to 1. What they lack is made up with the identity: zero for
// muscles and translations, (0, 0, 0, 1) for rotations and 1 for scales.
TEST(HumanPose, BlendFillsTheRestOfTheWeightWithTheIdentity)
{
    const HumanPose a = RandomPose(9);
    const HumanPose b = RandomPose(10);
    const HumanPose* one[] = {&a};
    const float half[] = {0.5f};
    HumanPose blended = RandomPose(11);
    // Kept before the blend overwrites the pose, to show that the extras come from the destination
    // and not from the blended inputs.
    const HumanPose extras = blended;
    HumanPoseBlend(blended, one, half, 1);
    EXPECT_EQ(blended.m_DoFArray[20], 0.5f * a.m_DoFArray[20]);
    EXPECT_EQ(blended.m_RightHandPose.m_DoFArray[19], 0.5f * a.m_RightHandPose.m_DoFArray[19]);
    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The w of each random rotation is positive, so the identity is already on its side and
        // 0.5 can be added to w without a sign test. The scale comes to 0.5 * 1 + 0.5 * 1 = 1.
        const float4 q = PoseTransform(a, i).q;
        ExpectNear(PoseTransform(blended, i).q,
                   math::reference::Normalize4({0.5f * q.x, 0.5f * q.y, 0.5f * q.z, 0.5f * q.w + 0.5f}), 1e-6f);
        ExpectNear(
            PoseTransform(blended, i).t,
            float4(0.5f * PoseTransform(a, i).t.x, 0.5f * PoseTransform(a, i).t.y, 0.5f * PoseTransform(a, i).t.z, 0),
            1e-6f);
        EXPECT_EQ(PoseTransform(blended, i).s, float4(1, 1, 1, 1));
    }
    ExpectExtrasOf(blended, extras);

    // Weights summing to 1 add no identity; the second rotation joins on the first's side.
    HumanPose negated = b;
    // Negating all four lanes gives the same rotation, so the blend must come out as if b itself
    // had been passed. The root and the muscles are left as they are.
    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        float4& q = negated.m_GoalArray[i].m_X.q;
        q = {-q.x, -q.y, -q.z, -q.w};
    }
    const HumanPose* two[] = {&a, &negated};
    const float halves[] = {0.5f, 0.5f};
    HumanPoseBlend(blended, two, halves, 2);
    const float4 qa = a.m_GoalArray[2].m_X.q;
    // Chooses the sign of b's rotation that has a dot product of at least 0 with a's. Adding
    // quaternions from opposite sides would partly cancel them and give a different rotation.
    const float4 qb = math::reference::Dot4(qa, b.m_GoalArray[2].m_X.q) < 0
                          ? float4(-b.m_GoalArray[2].m_X.q.x, -b.m_GoalArray[2].m_X.q.y, -b.m_GoalArray[2].m_X.q.z,
                                   -b.m_GoalArray[2].m_X.q.w)
                          : b.m_GoalArray[2].m_X.q;
    // The common factor of 0.5 is left out, because the normalisation removes it.
    ExpectNear(blended.m_GoalArray[2].m_X.q,
               math::reference::Normalize4({qa.x + qb.x, qa.y + qb.y, qa.z + qb.z, qa.w + qb.w}), 1e-6f);
    EXPECT_FLOAT_EQ(blended.m_DoFArray[3], 0.5f * a.m_DoFArray[3] + 0.5f * b.m_DoFArray[3]);
}

TEST(HumanPose, OverrideLayerCopiesOrInterpolatesWhatTheMaskSelects)
{
    const HumanPose base = RandomPose(12);
    const HumanPose layer = RandomPose(13);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // None of these weights is above 0, so the pose must stay exactly as it was. NaN compares
    // false with everything: a test for w <= 0 would let it through, while one for not (w > 0)
    // stops it.
    for (float w : {0.0f, -1.0f, nan})
    {
        HumanPose pose = base;
        HumanPoseOverrideLayer(pose, layer, kFullHumanPoseMask, w);
        ExpectMusclesEqual(pose, base);
        for (uint32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(PoseTransform(pose, i), PoseTransform(base, i));
        }
    }

    // Muscle 0, the left hand and goal 3 only.
    HumanPoseMask mask;
    // These calls set bits 1, 57 and 56. The neighbours checked below, such as muscle 1, the right
    // hand and goal 2, are not selected and must keep the base's values.
    HumanPoseMaskSet(mask, kHumanPoseMaskFirstMuscleBit, true);
    HumanPoseMaskSet(mask, kHumanPoseMaskLeftHandBit, true);
    HumanPoseMaskSet(mask, kHumanPoseMaskFirstGoalBit + 3, true);
    HumanPose copied = base;
    // A weight of 1 is expected to give the layer's values bit for bit, hence the exact
    // comparisons.
    HumanPoseOverrideLayer(copied, layer, mask, 1.0f);
    EXPECT_EQ(copied.m_DoFArray[0], layer.m_DoFArray[0]);
    EXPECT_EQ(copied.m_DoFArray[1], base.m_DoFArray[1]);
    EXPECT_EQ(copied.m_LeftHandPose.m_DoFArray[4], layer.m_LeftHandPose.m_DoFArray[4]);
    EXPECT_EQ(copied.m_RightHandPose.m_DoFArray[4], base.m_RightHandPose.m_DoFArray[4]);
    EXPECT_EQ(copied.m_GoalArray[3].m_X, layer.m_GoalArray[3].m_X);
    EXPECT_EQ(copied.m_GoalArray[2].m_X, base.m_GoalArray[2].m_X);
    EXPECT_EQ(copied.m_RootX, base.m_RootX);
    ExpectExtrasOf(copied, base);

    HumanPose halfway = base;
    HumanPoseOverrideLayer(halfway, layer, kFullHumanPoseMask, 0.5f);
    EXPECT_FLOAT_EQ(halfway.m_DoFArray[7], 0.5f * (base.m_DoFArray[7] + layer.m_DoFArray[7]));
    const float4 q = base.m_RootX.q;
    // The layer's rotation is taken on the base's side first, so the interpolation goes the
    // shorter way round. The sum of two unit quaternions is in general shorter than 1, so the
    // expected value is normalised.
    const float4 l = math::reference::Dot4(q, layer.m_RootX.q) < 0
                         ? float4(-layer.m_RootX.q.x, -layer.m_RootX.q.y, -layer.m_RootX.q.z, -layer.m_RootX.q.w)
                         : layer.m_RootX.q;
    ExpectNear(
        halfway.m_RootX.q,
        math::reference::Normalize4({0.5f * (q.x + l.x), 0.5f * (q.y + l.y), 0.5f * (q.z + l.z), 0.5f * (q.w + l.w)}),
        1e-6f);
    ExpectNear(halfway.m_RootX.t,
               float4(0.5f * (base.m_RootX.t.x + layer.m_RootX.t.x), 0.5f * (base.m_RootX.t.y + layer.m_RootX.t.y),
                      0.5f * (base.m_RootX.t.z + layer.m_RootX.t.z), 0),
               1e-6f);
}

// A layer transform is applied inside the base's own frame: its weighted translation is turned by
// the base's rotation before it is added, and its weighted rotation multiplies on the right.
TEST(HumanPose, AdditiveLayerComposesInThePosesFrame)
{
    const HumanPose base = RandomPose(14);
    const HumanPose other = RandomPose(15);

    // A layer of no difference changes nothing.
    HumanPose zero;
    // Subtracting a pose from itself gives zero muscles, so adding 0.7 * 0 leaves the base's
    // muscles bit for bit. The transforms are only near the identity and are compared with a
    // tolerance.
    HumanPoseSubtract(zero, other, other);
    HumanPose pose = base;
    HumanPoseAdditiveLayer(pose, zero, kFullHumanPoseMask, 0.7f);
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
    {
        EXPECT_EQ(pose.m_DoFArray[i], base.m_DoFArray[i]);
    }
    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(PoseTransform(pose, i), PoseTransform(base, i), 1e-6f);
    }
    // Nor does a layer of zero quaternions, or a weight that is not above 0.
    HumanPose empty;
    // A zero quaternion has no length to normalise by, so weighting it must come out as no turn.
    // Only the goals get one; the root keeps the default identity.
    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        empty.m_GoalArray[i].m_X.q = {0, 0, 0, 0};
    }
    pose = base;
    HumanPoseAdditiveLayer(pose, empty, kFullHumanPoseMask, 0.5f);
    ExpectNear(pose.m_GoalArray[1].m_X.q, base.m_GoalArray[1].m_X.q, 1e-6f);
    pose = base;
    HumanPoseAdditiveLayer(pose, other, kFullHumanPoseMask, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(pose.m_DoFArray[5], base.m_DoFArray[5]);
    EXPECT_EQ(pose.m_RootX, base.m_RootX);

    pose = base;
    HumanPoseAdditiveLayer(pose, other, kFullHumanPoseMask, 0.5f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[5], base.m_DoFArray[5] + 0.5f * other.m_DoFArray[5]);
    const xform& b = base.m_GoalArray[0].m_X;
    // The translation is halved first and then turned by the base goal's rotation, so the step
    // follows the goal's axes and not the world's.
    const float4 offset =
        math::reference::QuatRotate(b.q, {0.5f * other.m_GoalArray[0].m_X.t.x, 0.5f * other.m_GoalArray[0].m_X.t.y,
                                          0.5f * other.m_GoalArray[0].m_X.t.z, 0});
    ExpectNear(pose.m_GoalArray[0].m_X.t, float4(b.t.x + offset.x, b.t.y + offset.y, b.t.z + offset.z, 0), 1e-5f);
    // The base's rotation is on the left and the weighted layer's on the right; swapping them
    // would apply the layer in the parent's frame.
    ExpectNear(pose.m_GoalArray[0].m_X.q,
               math::reference::Normalize4(
                   math::reference::QuatMul(b.q, math::reference::QuatWeight(other.m_GoalArray[0].m_X.q, 0.5f))),
               1e-6f);
    // The layer's scale is 1, so the base's scale must come through unchanged.
    EXPECT_EQ(pose.m_GoalArray[0].m_X.s, b.s);
}
