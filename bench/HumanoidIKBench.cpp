// One humanoid's retargeting on the T-pose test rig (HumanPoseToSkeletonPose, DistributeLimbTwists,
// then SolveHumanIK with four position and rotation goals, hints and a look-at) against a plain loop
// of the kernel work the retargeting cannot avoid on the same rig: SetBoneDoF of the 24 body and 30
// finger bones and two PoseLocalToGlobal passes. Neither allocates.

#include "Runtime/Animation/kinovo/HumanIK.h"
#include "Runtime/Animation/kinovo/HumanRetarget.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"
#include "Runtime/Animation/tests/HumanRig.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace kinovo;

// Prepares one rig with a bent body pose, limb goals placed near the neutral pose, and the list of
// nodes that have axes. Each benchmark builds its own scene outside the timed loop and then reuses
// its pose buffers, so the loops measure computation on existing storage. The retargeting
// benchmark uses the pose and goals; the plain loop uses only the skeleton, the node list and the
// buffers.
struct HumanoidScene
{
    HumanoidScene()
        : local(rig.MakePose())
        , global(rig.MakePose())
        , work(rig.MakePose())
    {
        for (uint32_t k = 0; k < HumanPose::kDoFCount; ++k)
        {
            // Spreads the values over -0.15 to about 0.12 without a random source: k = 0 gives
            // -0.15, k = 1 gives 0.3 x 7 / 11 - 0.15 = 0.041.
            pose.m_DoFArray[k] = 0.3f * float((k * 7) % 11) / 11.0f - 0.15f;
        }
        for (uint32_t k = 0; k < HandPose::kDoFCount; ++k)
        {
            // The hands get opposite signs, growing by 0.02 with each degree of freedom.
            pose.m_LeftHandPose.m_DoFArray[k] = 0.02f * float(k);
            pose.m_RightHandPose.m_DoFArray[k] = -0.02f * float(k);
        }
        HumanPose neutral;
        // The goals are derived from a neutral pose, not from the bent one above. The global pass
        // must follow, since the positions below are read from global.
        HumanPoseToSkeletonPose(rig.GetHuman(), neutral, nullptr, xform(), scratch, local, global);
        PoseLocalToGlobal(rig.GetSkeleton(), local, global);
        // One row for each goal, so the table must have at least kGoalCount rows.
        const float4 offsets[] = {
            {0.05f, 0.2f, 0.15f, 0}, {-0.05f, 0.1f, -0.1f, 0}, {-0.2f, 0.1f, 0.3f, 0}, {0.2f, 0.25f, 0.2f, 0}};
        for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
        {
            const HumanLimb limb = GetGoalLimb(i);
            const float4 end = global.m_X[rig.BoneNode(limb.end)].t;
            const float4 middle = global.m_X[rig.BoneNode(limb.middle)].t;
            HumanGoal& goal = pose.m_GoalArray[i];
            // Moves the goal off the limb's neutral end, which gives the solver a distance to
            // close.
            goal.m_X.t = {end.x + offsets[i].x, end.y + offsets[i].y, end.z + offsets[i].z, 0};
            goal.m_X.q = math::reference::Normalize4({0.1f, 0.2f * float(i), -0.1f, 1});
            goal.m_WeightT = 1.0f;
            goal.m_WeightR = 0.8f;
            // Half a unit along +z from the middle joint.
            goal.m_HintT = {middle.x, middle.y, middle.z + 0.5f, 0};
            goal.m_HintWeightT = 0.5f;
        }
        const float4 head = global.m_X[rig.BoneNode(kHead)].t;
        pose.m_LookAtPosition = {head.x + 1.0f, head.y + 0.2f, head.z + 2.0f, 0};
        pose.m_LookAtWeight = {0.5f, 0.3f, 0.8f, 1.0f};
        const Skeleton& skeleton = rig.GetSkeleton();
        for (uint32_t node = 0; node < skeleton.m_Count; ++node)
        {
            // A negative axes id marks a node without axes, which the plain loop has to leave out.
            if (skeleton.m_Node[node].m_AxesId >= 0)
            {
                nodes.push_back(int32_t(node));
            }
        }
    }

    // Must stay declared before the pose references: members initialise in declaration order, and
    // those references come from rig.MakePose().
    fixtures::HumanRig rig;
    SkeletonPose& local;
    SkeletonPose& global;
    SkeletonPose& work;
    HumanPose pose;
    HumanPose scratch;
    std::vector<int32_t> nodes;
};

void BM_HumanoidRetargetAndIK(benchmark::State& state)
{
    HumanoidScene scene;
    const Human& human = scene.rig.GetHuman();
    for (auto _ : state)
    {
        // Rewrites local from the pose on every pass, so the solver does not start from its own
        // previous result.
        HumanPoseToSkeletonPose(human, scene.pose, nullptr, xform(), scene.scratch, scene.local, scene.global);
        DistributeLimbTwists(human, scene.local, scene.work);
        // The twist step works on local, so global has to be brought up to date before the solver
        // reads it.
        PoseLocalToGlobal(scene.rig.GetSkeleton(), scene.local, scene.global);
        SolveHumanIK(human, scene.pose, scene.local, scene.global, scene.work);
        benchmark::ClobberMemory();
    }
}

void BM_HumanoidPlainLoop(benchmark::State& state)
{
    HumanoidScene scene;
    const Skeleton& skeleton = scene.rig.GetSkeleton();
    const float4 dof{0.1f, -0.2f, 0.3f, 0};
    for (auto _ : state)
    {
        for (int32_t node : scene.nodes)
        {
            SetBoneDoF(skeleton, scene.local, dof, node);
        }
        PoseLocalToGlobal(skeleton, scene.local, scene.global);
        // local has not changed since the call above; the repeat is there for its cost, not its
        // result.
        PoseLocalToGlobal(skeleton, scene.local, scene.global);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_HumanoidRetargetAndIK);
BENCHMARK(BM_HumanoidPlainLoop);

BENCHMARK_MAIN();
