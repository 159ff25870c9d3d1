// Humanoid IK on the T-pose rig and its variants: limb goals by position and rotation, stretch,
// hints, twist transfer, the look-at with its clamp, and finite poses for random requests.
#include "Runtime/Animation/kinovo/HumanIK.h"
#include "Runtime/Animation/kinovo/HumanRetarget.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace kinovo;
using kinovo::fixtures::ExpectNear;
using kinovo::fixtures::ExpectSameRotation;
using kinovo::fixtures::HumanRig;
using kinovo::fixtures::HumanRigOptions;

// Only x, y and z count; w is ignored, so points with different w still compare by place.
float Distance(const float4& a, const float4& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The angle between two rotations, in radians.
float Angle(const float4& a, const float4& b)
{
    // q and -q are the same rotation, hence the absolute value. Rounding can push the dot of two
    // unit quaternions just above 1, where acos gives NaN, hence the min. A dot of 0.7071 gives 2
    // * 0.7854 = 1.571, a quarter turn.
    return 2.0f * std::acos(std::min(1.0f, std::fabs(math::reference::Dot4(a, b))));
}

float4 Offset(const float4& p, float x, float y, float z)
{
    return {p.x + x, p.y + y, p.z + z, 0};
}

// The rig's pose for a human pose, ready for IK.
class IKScene
{
public:
    // The three pose references are bound to poses made by the rig, so the rig has to be
    // constructed before them. Members are initialised in the order of their declaration, not of
    // this list.
    explicit IKScene(const HumanRigOptions& options = {}, const HumanPose& pose = HumanPose())
        : rig(options)
        , local(rig.MakePose())
        , global(rig.MakePose())
        , work(rig.MakePose())
    {
        HumanPose scratch;
        HumanPoseToSkeletonPose(rig.GetHuman(), pose, nullptr, xform(), scratch, local, global);
        PoseLocalToGlobal(rig.GetSkeleton(), local, global);
    }

    // The solver's result is taken from the local pose. The global pose is rebuilt from it
    // afterwards, because At and Frame read only the global one. A second call starts from the
    // pose the first one left.
    void Solve(const HumanPose& request)
    {
        SolveHumanIK(rig.GetHuman(), request, local, global, work);
        PoseLocalToGlobal(rig.GetSkeleton(), local, global);
    }

    // The reference points into the global pose and shows new values after the next Solve. A test
    // that needs the place from before must copy it.
    const float4& At(uint32_t bone) const { return global.m_X[rig.BoneNode(bone)].t; }

    // The bone's global rotation followed by the post-rotation of its axes. Rotation goals are
    // compared in this frame, not with the node's raw rotation.
    float4 Frame(uint32_t bone) const
    {
        const int32_t node = rig.BoneNode(bone);
        const Skeleton& skeleton = const_cast<HumanRig&>(rig).GetSkeleton();
        return math::reference::Normalize4(
            math::reference::QuatMul(global.m_X[node].q, skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_PostQ));
    }

    // Must stay declared ahead of the references below, which are bound to poses this rig makes.
    HumanRig rig;
    SkeletonPose& local;
    SkeletonPose& global;
    SkeletonPose& work;
};

bool Finite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
} // namespace

TEST(HumanIK, PositionGoalsPullTheLimbsEndToTheGoal)
{
    struct Case
    {
        const char* what;
        HumanRigOptions options;
        uint32_t goal;
        float x, y, z;
    };

    const Case cases[] = {
        {"a foot lifted and forward", {}, kLeftFootGoal, 0.05f, 0.25f, 0.2f},
        {"a foot back", {}, kRightFootGoal, -0.05f, 0.1f, -0.15f},
        {"a hand in front", {}, kLeftHandGoal, 0.25f, -0.1f, 0.3f},
        {"a hand above", {}, kRightHandGoal, -0.2f, 0.35f, 0.0f},
        {"the straight arm's hand in front", {.straightLeftArm = true}, kLeftHandGoal, 0.3f, 0.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IKScene scene(c.options);
        HumanPose request;
        const uint32_t end = GetGoalLimb(c.goal).end;
        // Copied before the solve and measured from the limb end's present place, so each row's x,
        // y and z are a displacement and not a place in the scene.
        const float4 target = Offset(scene.At(end), c.x, c.y, c.z);
        request.m_GoalArray[c.goal].m_X.t = target;
        request.m_GoalArray[c.goal].m_WeightT = 1.0f;
        scene.Solve(request);
        // With the full position weight the end bone has to land on the target; the tolerance is a
        // thousandth of a unit.
        EXPECT_LT(Distance(scene.At(end), target), 1e-3f);
        for (uint32_t i = 0; i < scene.global.m_Count; ++i)
        {
            // A NaN would spread to child nodes, so the whole skeleton is checked and not just the
            // limb. ASSERT ends the test at the first bad node.
            ASSERT_TRUE(Finite(scene.global.m_X[i].q) && Finite(scene.global.m_X[i].t)) << i;
        }
    }
}

// Compares how far the two joints of one leg turn when the goal has half its weight. The local
// rotations are used, so the knee's angle does not include the hip's swing.
TEST(HumanIK, HalfAWeightMovesTheRootLessThanTheMiddleJoint)
{
    IKScene scene;
    const HumanLimb limb = GetGoalLimb(kLeftFootGoal);
    // Taken by value, since the solve rewrites the local pose in place.
    const float4 rootBefore = scene.local.m_X[scene.rig.BoneNode(limb.top)].q;
    const float4 middleBefore = scene.local.m_X[scene.rig.BoneNode(limb.middle)].q;
    HumanPose request;
    // Drawn up toward the hip: much bend at the knee, little swing at the hip.
    request.m_GoalArray[kLeftFootGoal].m_X.t = Offset(scene.At(kLeftFoot), 0, 0.4f, 0.05f);
    request.m_GoalArray[kLeftFootGoal].m_WeightT = 0.5f;
    scene.Solve(request);
    const float root = Angle(scene.local.m_X[scene.rig.BoneNode(limb.top)].q, rootBefore);
    const float middle = Angle(scene.local.m_X[scene.rig.BoneNode(limb.middle)].q, middleBefore);
    // Without this, a hip that did not turn at all would also satisfy the comparison below.
    EXPECT_GT(root, 0.0f);
    EXPECT_LT(root, middle);
}

// Tests StretchLimb alone over a range of goal distances, then the same stretch through the
// solver. With h = 0.05 the limb begins to lengthen at 0.95 of its reach and has its full 5
// percent at 1.05.
TEST(HumanIK, StretchStartsWithinTheStretchOfFullReach)
{
    IKScene scene;
    const Skeleton& skeleton = scene.rig.GetSkeleton();
    const HumanLimb limb = GetGoalLimb(kLeftHandGoal);
    const int32_t a = scene.rig.BoneNode(limb.top);
    const int32_t b = scene.rig.BoneNode(limb.middle);
    const int32_t c = scene.rig.BoneNode(limb.end);
    // Full reach is the sum of the two bone lengths, measured on the unstretched pose.
    const float reach =
        Distance(scene.global.m_X[b].t, scene.global.m_X[a].t) + Distance(scene.global.m_X[c].t, scene.global.m_X[b].t);
    const float4 shoulder = scene.global.m_X[a].t;
    const float h = 0.05f;

    struct Case
    {
        // Distance of the goal from the shoulder as a share of full reach; the factor below is the
        // expected scale of the two bones' local offsets.
        float ratio;
        float factor;
    };

    // For h = 0.05 the ratios 0.95, 1, 1.05 and 1.5 expect the factors 1, 1.0125, 1.05 and 1.05.
    // Halfway through the range the limb has a quarter of its stretch, and past the end the factor
    // stays capped.
    for (const Case& s :
         {Case{1.0f - h, 1.0f}, Case{1.0f, 1.0f + h * 0.25f}, Case{1.0f + h, 1.0f + h}, Case{1.5f, 1.0f + h}})
    {
        SCOPED_TRACE(s.ratio);
        SkeletonPose& local = scene.rig.MakePose();
        // Each row stretches its own copy, so stretches do not add up and scene.local remains the
        // unstretched reference for the expectations.
        CopySkeletonPose(scene.local, local);
        const float4 target = Offset(shoulder, -s.ratio * reach, 0, 0);
        StretchLimb(skeleton, a, b, c, target, float4(h, h, h, h), local, scene.global);
        // The middle and end bones' offsets must grow by the same factor, which keeps the
        // proportions of the limb.
        EXPECT_NEAR(local.m_X[b].t.x, s.factor * scene.local.m_X[b].t.x, 1e-5f);
        EXPECT_NEAR(local.m_X[c].t.x, s.factor * scene.local.m_X[c].t.x, 1e-5f);
    }

    // Through the solver a goal past reach is met by the stretched limb where it can be.
    HumanPose request;
    // Placed at 1.05 of the reach, the longest the limb can become, so it has to be both straight
    // and fully stretched to get there.
    request.m_GoalArray[kLeftHandGoal].m_X.t = Offset(shoulder, -(1.0f + h) * reach, 0, 0);
    request.m_GoalArray[kLeftHandGoal].m_WeightT = 1.0f;
    scene.Solve(request);
    EXPECT_LT(Distance(scene.At(kLeftHand), request.m_GoalArray[kLeftHandGoal].m_X.t), 5e-3f);
}

// Calls ApplyLimbHint directly, without a goal. A bent arm has a plane that can be turned about
// the line from shoulder to wrist; a straight one has its elbow on that line, so a swivel could
// not bring it nearer the hint.
TEST(HumanIK, HintsSwivelBentLimbsOnly)
{
    for (bool straight : {false, true})
    {
        SCOPED_TRACE(straight ? "straight arm" : "bent arm");
        IKScene scene(HumanRigOptions{.straightLeftArm = straight});
        const HumanLimb limb = GetGoalLimb(kLeftHandGoal);
        const int32_t a = scene.rig.BoneNode(limb.top);
        const int32_t b = scene.rig.BoneNode(limb.middle);
        const int32_t c = scene.rig.BoneNode(limb.end);
        // A hint below the elbow: the arm's bend turns toward it.
        const float4 hint = Offset(scene.global.m_X[b].t, 0, -0.5f, 0);
        // Copies of the places and the rotation, because the hint changes the local pose and the
        // next step overwrites the global one.
        const float4 elbowBefore = scene.global.m_X[b].t;
        const float4 wristBefore = scene.global.m_X[c].t;
        const float4 rootBefore = scene.local.m_X[a].q;
        ApplyLimbHint(scene.rig.GetSkeleton(), a, b, c, hint, scene.local, scene.global, 1.0f, 0.05f);
        // The positions checked below come from the global pose, which follows the changed local
        // rotations only after this call.
        PoseLocalToGlobal(scene.rig.GetSkeleton(), scene.local, scene.global);
        if (straight)
        {
            // Exact equality: the shoulder must be left alone, not turned by some small amount.
            EXPECT_EQ(scene.local.m_X[a].q, rootBefore);
        }
        else
        {
            EXPECT_LT(Distance(scene.global.m_X[b].t, hint), Distance(elbowBefore, hint));
            // The swivel turns about the shoulder-wrist line: the wrist stays.
            ExpectNear(scene.global.m_X[c].t, wristBefore, 1e-5f);
        }
    }
}

// Sets only the rotation weight of a hand goal, then checks the hand's frame and its place
// separately. The second half calls the twist transfer on a pose whose hand has nothing to give.
TEST(HumanIK, RotationGoalsSetTheEndBonesFrame)
{
    IKScene scene;
    const float4 goal = math::reference::Normalize4({0.2f, -0.4f, 0.1f, 1});
    HumanPose request;
    request.m_GoalArray[kRightHandGoal].m_X.q = goal;
    request.m_GoalArray[kRightHandGoal].m_WeightR = 1.0f;
    const float4 handBefore = scene.At(kRightHand);
    scene.Solve(request);
    // Frame includes the axes' post-rotation; comparing the node's own rotation with the goal
    // would leave that part out.
    ExpectSameRotation(scene.Frame(kRightHand), goal, 2e-5f);
    // A rotation goal does not move the hand.
    ExpectNear(scene.At(kRightHand), handBefore, 1e-5f);

    // No twist to move: the transfer changes nothing.
    IKScene still;
    SkeletonPose& before = still.rig.MakePose();
    CopySkeletonPose(still.local, before);
    TransferEndTwist(still.rig.GetHuman(), still.local, still.work, kLeftLowerArm, kLeftHand, 1, 0.05f);
    for (uint32_t i = 0; i < still.local.m_Count; ++i)
    {
        // Compared exactly and over all nodes, so a rewrite that only rounds differently would
        // fail too.
        EXPECT_EQ(still.local.m_X[i], before.m_X[i]) << i;
    }
}

TEST(HumanIK, LookAtTurnsTheHeadAndTheClampLimitsIt)
{
    struct Case
    {
        const char* what;
        HumanRigOptions options;
        // As the rows use them, x is the clamp, y the body, z the head and w the eyes.
        float4 weights;
    };

    // The order matters. "head" must come before "head clamped" and "body" before "body without
    // chest", since each later row is compared with the turn the earlier one recorded.
    const Case cases[] = {
        {"head", {}, {0, 0, 1, 0}},
        {"head clamped", {}, {1, 0, 1, 0}},
        {"body", {}, {0, 1, 0, 0}},
        {"body without chest", {.chest = false}, {0, 1, 0, 0}},
        {"head without neck", {.neck = false}, {0, 0, 1, 0}},
        {"head without eyes", {.eyes = false}, {0, 0, 1, 0}},
        {"eyes", {}, {0, 0, 0, 1}},
    };
    float unclamped = 0;
    float fullBody = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IKScene scene(c.options);
        HumanPose request;
        // Off to the body's right, at head height.
        request.m_LookAtPosition = Offset(scene.At(kHead), 2.0f, 0.3f, 1.0f);
        request.m_LookAtWeight = c.weights;
        // Global rotations are copied before the solve, so a turn of the head includes what it
        // inherits from the bones above it.
        const float4 head = scene.global.m_X[scene.rig.BoneNode(kHead)].q;
        const float4 spine = scene.global.m_X[scene.rig.BoneNode(kSpine)].q;
        scene.Solve(request);
        const float headTurn = Angle(scene.global.m_X[scene.rig.BoneNode(kHead)].q, head);
        const float spineTurn = Angle(scene.global.m_X[scene.rig.BoneNode(kSpine)].q, spine);
        if (c.weights.z > 0)
        {
            EXPECT_GT(headTurn, 0.1f);
        }
        if (c.weights.x > 0)
        {
            // If the unclamped row had not run yet, the limit would be 0 and this could not pass.
            EXPECT_LT(headTurn, unclamped);
        }
        else if (c.weights.z > 0 && unclamped == 0)
        {
            // Recorded once, from the first head row; the zero check keeps the rows without neck
            // or eyes from replacing it.
            unclamped = headTurn;
        }
        if (c.weights.y > 0)
        {
            EXPECT_GT(spineTurn, 0.01f);
            if (c.options.chest)
            {
                fullBody = spineTurn;
            }
            else
            {
                EXPECT_GT(spineTurn, fullBody) << "without a chest the spine takes the whole weight";
            }
        }
        if (c.weights.w > 0)
        {
            EXPECT_GT(Angle(scene.global.m_X[scene.rig.BoneNode(kLeftEye)].q, head), 0.1f);
            // Just below a dot of 1, the nearest float already gives an angle of about 7e-4, so
            // this limit in effect asks for a dot that rounds to 1.
            EXPECT_LT(headTurn, 1e-6f);
        }
    }
}

// Runs 1000 random requests on each rig variant through the whole chain of retargeting, twist
// distribution and IK. It expects no particular pose, only finite values and unit rotations.
TEST(HumanIK, EveryVariantStaysFiniteAndUnitForRandomRequests)
{
    const HumanRigOptions variants[] = {
        {},
        {.chest = false},
        {.neck = false},
        {.eyes = false},
        {.leftShoulder = false},
        {.leftLowerLeg = false},
        {.straightLeftArm = true},
    };
    // The fixed seed repeats the same requests on every run with one standard library; the
    // distributions may give other values with another.
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> muscle(-1.5f, 1.5f);
    std::uniform_real_distribution<float> place(-1.5f, 1.5f);
    // Reaches below 0 and above 1, so the solver also gets weights outside the usual range.
    std::uniform_real_distribution<float> weight(-0.2f, 1.2f);
    for (const HumanRigOptions& options : variants)
    {
        // The rig and its three poses serve all requests of a variant, so each request starts on
        // buffers the last one filled.
        HumanRig rig(options);
        const Human& human = rig.GetHuman();
        SkeletonPose& local = rig.MakePose();
        SkeletonPose& global = rig.MakePose();
        SkeletonPose& work = rig.MakePose();
        for (int n = 0; n < 1000; ++n)
        {
            HumanPose pose;
            for (float& value : pose.m_DoFArray)
            {
                value = muscle(random);
            }
            for (float& value : pose.m_LeftHandPose.m_DoFArray)
            {
                value = muscle(random);
            }
            pose.m_RootX.q = math::reference::Normalize4({place(random), place(random), place(random), place(random)});
            for (HumanGoal& goal : pose.m_GoalArray)
            {
                goal.m_X.t = {place(random), place(random) + 1.0f, place(random), 0};
                goal.m_X.q = math::reference::Normalize4({place(random), place(random), place(random), place(random)});
                goal.m_WeightT = weight(random);
                goal.m_WeightR = weight(random);
                goal.m_HintT = {place(random), place(random) + 1.0f, place(random), 0};
                goal.m_HintWeightT = weight(random);
            }
            pose.m_LookAtPosition = {place(random), place(random) + 1.5f, place(random), 0};
            pose.m_LookAtWeight = {weight(random), weight(random), weight(random), weight(random)};
            HumanPose scratch;
            HumanPoseToSkeletonPose(human, pose, nullptr, xform(), scratch, local, global);
            // Twist distribution changes the local pose, so the global one is rebuilt before the
            // solver reads both. The solver changes the local pose again, hence the second rebuild
            // before the checks.
            DistributeLimbTwists(human, local, work);
            PoseLocalToGlobal(rig.GetSkeleton(), local, global);
            SolveHumanIK(human, pose, local, global, work);
            PoseLocalToGlobal(rig.GetSkeleton(), local, global);
            for (uint32_t i = 0; i < local.m_Count; ++i)
            {
                for (const SkeletonPose* p : {&local, &global})
                {
                    const xform& x = p->m_X[i];
                    ASSERT_TRUE(Finite(x.t) && Finite(x.q) && Finite(x.s)) << "node " << i << " of request " << n;
                    // Global rotations are products along the chain, so a small error in length
                    // would build up towards the fingers and show here.
                    ASSERT_NEAR(std::sqrt(math::reference::Dot4(x.q, x.q)), 1.0f, 1e-5f) << "node " << i;
                }
            }
        }
    }
}
