// The animator evaluation records: what each create makes for generic and humanoid avatars with
// and without root motion, their starting values, and their creation under an allocator that fails
// at every request in turn.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace kinovo;
using Description = ControllerDescription;

// Counts live blocks and refuses the request numbered `failAt`.
class FailingAllocator final : public memory::Allocator
{
public:
    // The requested alignment is ignored: blocks come 16-byte aligned, so this allocator suits
    // records that need no stricter alignment than that.
    void* Allocate(size_t size, size_t /*alignment*/) override
    {
        // The number of a request is the count before it, starting at zero, so failAt = 0 refuses
        // the first one. A refused request is counted too, which means the requests after it are
        // granted again: one allocator gives at most one failure.
        if (requests++ == failAt)
        {
            return nullptr;
        }
        ++live;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up to whole 16-byte units; 20 bytes become (20 + 15) / 16 = 2 units, or 32
        // bytes.
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }

    void Deallocate(void* pointer) override
    {
        // Null must leave the count alone, since no granted block stands behind it.
        if (pointer != nullptr)
        {
            --live;
            std::free(pointer);
        }
    }

    // The largest size_t, a number the request count does not reach, so an allocator left as
    // constructed refuses nothing and just counts.
    size_t failAt = ~size_t(0);
    // Counts refused requests as well as granted ones. The failure tests read it after a full run
    // to learn how many positions there are to fail at.
    size_t requests = 0;
    // Signed, so a block returned here that was never granted here, or one returned twice, shows
    // as a negative number instead of passing for zero.
    int live = 0;
};

// Two layers over one machine whose state plays a 1D blend of five clips, with a float and a bool
// parameter; the second layer weighs 0.25 by default.
class EvaluationRecordsTest : public ::testing::Test
{
protected:
    EvaluationRecordsTest()
    {
        Description d;
        // The defaults 0.75 and true differ from zeroed memory, so a test that finds them in the
        // controller memory knows they were copied from the description.
        d.parameters = {{"Speed", kValueTypeFloat, 0.75f}, {"Jump", kValueTypeBool, 0, 0, true}};
        d.layers.resize(2);
        // Layer 0 is left with the weight the description gives it by itself, which the tests
        // expect to be 1.
        d.layers[1].defaultWeight = 0.25f;
        Description::Motion blend;
        std::vector<Description::BlendChild> children;
        // Five children, clips 101 to 105 at 0 to 4. The tests that pass 5 to CreateAnimationSet
        // rely on this number.
        for (uint32_t i = 0; i < 5; ++i)
        {
            children.push_back({Description::Motion::Clip(101 + i), float(i), {}, {}});
        }
        Description::StateMachine machine;
        Description::State state;
        state.name = "Move";
        state.motions = {Description::Motion::Blend(kBlendTreeSimple1D, "Speed", "", children)};
        machine.states = {state};
        d.stateMachines = {machine};
        builder = std::make_unique<ControllerConstantBuilder>(d);
        controller = builder->Build(blob);
        // An ASSERT_ macro returns from its function and cannot be used in a constructor, so a
        // failed build is reported here but does not stop the test.
        EXPECT_NE(controller, nullptr) << builder->GetError();
        // Both avatars come from the fixture's own allocator and so stay out of the live counts
        // that the tests compare with zero.
        generic = CreateAvatarConstant(blob);
        humanoid = CreateAvatarConstant(blob);
        // These two pointers are the whole difference between the avatars. They refer to objects
        // inside the rig, which must stay alive as long as the avatar is used.
        humanoid->m_Human.Set(&rig.GetHuman());
        humanoid->m_AvatarSkeleton.Set(&rig.GetSkeleton());
        // Two float values, so the arrays made from this constant have m_FloatValues[0] and [1],
        // which the binding test fills.
        values = fixtures::MakeConstant({{1, kValueTypeFloat, 0}, {2, kValueTypeFloat, 1}}, blob);
    }

    // Everything one bind makes for `avatar`, destroyed again; false when a create failed.
    bool MakeAll(const AvatarConstant& avatar, bool rootMotion, memory::Allocator& allocator)
    {
        // Each create below runs only when the one before it gave a record. After a refusal the
        // null passes down the chain and nothing more is requested, so a later success cannot hide
        // the failure.
        AnimationSet* set = CreateAnimationSet(*controller, 5, allocator);
        AvatarMemory* avatarMemory = set != nullptr ? CreateAvatarMemory(allocator) : nullptr;
        AvatarInput* input = avatarMemory != nullptr ? CreateAvatarInput(allocator) : nullptr;
        AvatarWorkspace* workspace = input != nullptr ? CreateAvatarWorkspace(avatar, allocator) : nullptr;
        AvatarOutput* output = workspace != nullptr ? CreateAvatarOutput(avatar, true, allocator) : nullptr;
        ControllerMemory* memory =
            output != nullptr ? CreateControllerMemory(*controller, avatar, *set, *values, rootMotion, allocator)
                              : nullptr;
        // No clip has been put into the set, so the entries for the single clips stay null here;
        // the clip memory tests fill them.
        ClipMemories* clips = memory != nullptr ? CreateClipMemories(*set, false, allocator) : nullptr;
        ControllerWorkspace* controllerWorkspace =
            clips != nullptr ? CreateControllerWorkspace(*controller, avatar, *set, *values, rootMotion, allocator)
                             : nullptr;
        // True only when each step before it worked too, so this one flag answers for the whole
        // chain. The requests are stored in the input and have no destroy call of their own.
        const bool played = controllerWorkspace != nullptr && CreatePlayRequests(*input, 2, allocator);
        // Destroyed in the reverse order of creation, the set last because the records above were
        // made from it. After an early refusal some of these pointers are null, so each destroy
        // has to accept null.
        DestroyControllerWorkspace(controllerWorkspace, allocator);
        DestroyClipMemories(clips, allocator);
        DestroyControllerMemory(memory, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarInput(input, allocator);
        DestroyAvatarMemory(avatarMemory, allocator);
        DestroyAnimationSet(set, allocator);
        return played;
    }

    // Members are destroyed in reverse order, so the allocator, declared first, outlives the rest
    // of the fixture. The controller, avatars and values live in it and are not destroyed one by
    // one.
    memory::ChainedAllocator blob{1 << 16};
    fixtures::HumanRig rig;
    std::unique_ptr<ControllerConstantBuilder> builder;
    ControllerConstant* controller = nullptr;
    AvatarConstant* generic = nullptr;
    AvatarConstant* humanoid = nullptr;
    ValueArrayConstant* values = nullptr;
};
} // namespace

TEST_F(EvaluationRecordsTest, GenericRecordsWithoutRootMotionLeaveThosePartsNull)
{
    FailingAllocator allocator;
    AnimationSet* set = CreateAnimationSet(*controller, 5, allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_MaxBlendSources, 4u) << "a 1D tree weights two leaves at once";
    EXPECT_FALSE(IsRootMotionPossible(*generic, set)) << "no human, no bone and no motion curves";
    // The flag stays set for the rest of the test, yet the creates below are passed false for root
    // motion. The null motion parts therefore show that the argument decides, not the set.
    set->m_HasRootMotion = true;
    EXPECT_TRUE(IsRootMotionPossible(*generic, set));
    // A human is enough by itself, so the set may be null here.
    EXPECT_TRUE(IsRootMotionPossible(*humanoid, nullptr));
    EXPECT_TRUE(IsHumanoid(*humanoid));
    EXPECT_FALSE(IsHumanoid(*generic));

    ControllerMemory* memory = CreateControllerMemory(*controller, *generic, *set, *values, false, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_LayerCount, 2u);
    // Both layers run the same machine, so there is one state machine memory for two layers.
    EXPECT_EQ(memory->m_StateMachineCount, 1u);
    EXPECT_NE(memory->m_StateMachineMemory.Get()[0].Get(), nullptr);
    EXPECT_EQ(memory->m_LayerWeights.Get()[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights.Get()[1], 0.25f) << "from the layer's default weight";
    EXPECT_EQ(memory->m_Values->m_FloatValues[0], 0.75f) << "parameters start at their defaults";
    EXPECT_TRUE(memory->m_Values->m_BoolValues[0]);
    for (const BlendingState* states :
         {memory->m_BlendingStateArray.Get(), memory->m_InteruptedTransitionsBlendingStateArray.Get()})
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            // The value blending and its mask exist whatever the avatar is. The motion part below
            // depends on root motion and the pose part on a human, and this case has neither.
            EXPECT_NE(states[i].m_DynamicValuesBlending.Get(), nullptr);
            EXPECT_NE(states[i].m_DynamicValuesBlendingMask.Get(), nullptr);
            EXPECT_EQ(states[i].m_MotionBlending.Get(), nullptr);
            EXPECT_EQ(states[i].m_HumanPoseBlending.Get(), nullptr);
        }
    }

    ControllerWorkspace* workspace = CreateControllerWorkspace(*controller, *generic, *set, *values, false, allocator);
    ASSERT_NE(workspace, nullptr);
    // Two layers times four sources give eight records.
    ASSERT_EQ(workspace->m_ClipPlaybackCapacity, 2u * 4u) << "layers times sources";
    for (uint32_t i = 0; i < workspace->m_ClipPlaybackCapacity; ++i)
    {
        const ClipPlaybackRecord& r = workspace->m_ClipPlaybacks[i];
        // An index of -1 means that no clip or layer has been entered yet; zero would name the
        // first one.
        EXPECT_EQ(r.m_ClipIndex, -1);
        EXPECT_EQ(r.m_LayerIndex, -1);
        EXPECT_EQ(r.m_Weight + r.m_FromTime + r.m_ToTime, 0.0f);
        // Speed is the one factor among these that starts at 1 rather than at zero or -1.
        EXPECT_EQ(r.m_Speed, 1.0f);
        EXPECT_EQ(r.m_StateID, 0);
        EXPECT_EQ(r.m_FirstEvaluation, 0);
    }
    ASSERT_NE(workspace->m_BlendSources, nullptr);
    EXPECT_EQ(workspace->m_BlendSources->m_Capacity, 4u);
    // The sources record itself is made, but its arrays of motions and poses are left out for a
    // generic avatar without root motion.
    EXPECT_EQ(workspace->m_BlendSources->m_MotionOutputs, nullptr);
    EXPECT_EQ(workspace->m_BlendSources->m_HumanPoses, nullptr);
    // Unlike the blending states in the controller memory, the layer output carries no mask of its
    // own here.
    EXPECT_EQ(workspace->m_LayerOutput.m_DynamicValuesBlendingMask.Get(), nullptr);
    EXPECT_EQ(workspace->m_LayerOutput.m_MotionBlending.Get(), nullptr);
    EXPECT_EQ(workspace->m_MotionSetCount, 1u);
    EXPECT_NE(workspace->m_TriggerFlags, nullptr);

    AvatarWorkspace* avatarWorkspace = CreateAvatarWorkspace(*generic, allocator);
    AvatarOutput* output = CreateAvatarOutput(*generic, false, allocator);
    AvatarInput* input = CreateAvatarInput(allocator);
    AvatarMemory* avatarMemory = CreateAvatarMemory(allocator);
    // One check covers the four pointers before any of them is read below.
    ASSERT_TRUE(avatarWorkspace && output && input && avatarMemory);
    EXPECT_EQ(avatarWorkspace->m_HumanSkeletonLocalPose, nullptr);
    EXPECT_EQ(avatarWorkspace->m_RootMotionLocalPose, nullptr);
    EXPECT_EQ(avatarWorkspace->m_ReferenceHumanPose, nullptr);
    EXPECT_EQ(output->m_SkeletonPose, nullptr) << "the avatar has no skeleton";
    EXPECT_EQ(output->m_HumanPose, nullptr);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_FeetPivotWeight, 1.0f);
    EXPECT_EQ(avatarMemory->m_PivotWeight, 0.5f);
    // The avatar memory starts with this flag set, while a clip playback record starts with its
    // m_FirstEvaluation at 0.
    EXPECT_EQ(avatarMemory->m_FirstEval, 1);
    ASSERT_TRUE(CreatePlayRequests(*input, 2, allocator));
    // Index 1 is the last of the two requests, so the starting values are shown to reach the end
    // of the array.
    EXPECT_EQ(input->m_PlayRequests[1].m_StateID, 0u);

    DestroyAvatarMemory(avatarMemory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(avatarWorkspace, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyAnimationSet(set, allocator);
    // Zero shows that the destroy calls also released what hangs from the records, such as the
    // play requests held by the input.
    EXPECT_EQ(allocator.live, 0);
}

TEST_F(EvaluationRecordsTest, HumanoidRecordsWithRootMotionHaveTheirPoses)
{
    FailingAllocator allocator;
    AnimationSet* set = CreateAnimationSet(*controller, 5, allocator);
    ControllerMemory* memory = CreateControllerMemory(*controller, *humanoid, *set, *values, true, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*controller, *humanoid, *set, *values, true, allocator);
    AvatarWorkspace* avatarWorkspace = CreateAvatarWorkspace(*humanoid, allocator);
    AvatarOutput* output = CreateAvatarOutput(*humanoid, true, allocator);
    ASSERT_TRUE(set && memory && workspace && avatarWorkspace && output);
    // Index 1 is the last layer, and index 3 below the last of four sources, so these checks look
    // at the far end of each array, where an incomplete fill would show.
    EXPECT_NE(memory->m_BlendingStateArray.Get()[1].m_MotionBlending.Get(), nullptr);
    EXPECT_NE(memory->m_BlendingStateArray.Get()[1].m_HumanPoseBlending.Get(), nullptr);
    EXPECT_NE(workspace->m_BlendSources->m_MotionOutputs[3], nullptr);
    EXPECT_NE(workspace->m_BlendSources->m_HumanPoses[3], nullptr);
    // The generic case expects no motion in the layer output; with a human and root motion the
    // output has its own pose as well.
    EXPECT_NE(workspace->m_LayerOutput.m_HumanPoseBlending.Get(), nullptr);
    EXPECT_NE(avatarWorkspace->m_HumanSkeletonScratchPose, nullptr);
    EXPECT_EQ(avatarWorkspace->m_RootMotionLocalPose, nullptr) << "a humanoid uses no root-motion skeleton";
    EXPECT_NE(avatarWorkspace->m_ReferenceHumanPose, nullptr);
    EXPECT_NE(output->m_SkeletonPose, nullptr) << "a human's avatar pose even with a hierarchy";
    EXPECT_NE(output->m_BaseHumanPose, nullptr);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(avatarWorkspace, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST_F(EvaluationRecordsTest, AFailureAtAnyRequestLeavesNothingAllocated)
{
    // Two avatars with root motion off and on make four combinations, each with its own sequence
    // of requests and therefore its own count.
    for (const AvatarConstant* avatar : {generic, humanoid})
    {
        for (bool rootMotion : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (avatar == humanoid ? "humanoid" : "generic") << " " << rootMotion);
            // The first run refuses nothing and measures how many requests the sequence makes. The
            // loop then repeats it once for each number, which relies on the same inputs leading
            // to the same requests in the same order.
            FailingAllocator counting;
            ASSERT_TRUE(MakeAll(*avatar, rootMotion, counting));
            EXPECT_EQ(counting.live, 0);
            for (size_t n = 0; n < counting.requests; ++n)
            {
                FailingAllocator failing;
                failing.failAt = n;
                // Since n is below the count, the refusal is certain to happen, so a true result
                // would mean that some create ignored a null.
                EXPECT_FALSE(MakeAll(*avatar, rootMotion, failing)) << n;
                // A create that fails halfway must release its own parts, because its caller gets
                // null and has nothing to destroy.
                EXPECT_EQ(failing.live, 0) << n;
            }
        }
    }
}

TEST_F(EvaluationRecordsTest, ClipMemoriesTakeEachClipsCountAndOneOutputForTheLargest)
{
    FailingAllocator allocator;
    AnimationSet* set = CreateAnimationSet(*controller, 3, allocator);
    ASSERT_NE(set, nullptr);
    // The clip belongs to the fixture's allocator. If destroying the set or the memories released
    // it, the live count at the end would go below zero.
    ClipMuscleConstant* muscle = CreateClipMuscleConstant(blob);
    Clip* clip = CreateBlobRecord<Clip>(blob);
    muscle->m_Clip.Set(clip);
    // Six constant curves here against a count of 2 in the set: the two differ so that the result
    // tells which one was used.
    ASSERT_TRUE(OffsetPtrArray::Resize(blob, clip->m_ConstantClip.data, 6));
    // Slots 0 and 2 are left without a clip, and the memory for slot 0 must then stay null.
    set->m_Clips[1].m_Clip = muscle;
    set->m_Clips[1].m_CurveCount = 2;
    // With false the count is taken from the clip itself and is 6; with true it is taken from the
    // set and is 2.
    for (bool fromSet : {false, true})
    {
        SCOPED_TRACE(fromSet);
        ClipMemories* memories = CreateClipMemories(*set, fromSet, allocator);
        ASSERT_NE(memories, nullptr);
        ASSERT_EQ(memories->m_Count, 3u);
        EXPECT_EQ(memories->m_Memories[0], nullptr) << "a missing clip";
        ASSERT_NE(memories->m_Memories[1], nullptr);
        EXPECT_EQ(memories->m_Memories[1]->m_ConstantCount, fromSet ? 2u : 6u);
        // There is one output for the whole set, not one for each clip.
        EXPECT_NE(memories->m_Output->m_Values, nullptr);
        DestroyClipMemories(memories, allocator);
    }
    // Null is accepted, which MakeAll depends on after an early refusal.
    DestroyClipMemories(nullptr, allocator);
    DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST_F(EvaluationRecordsTest, TheSharedOutputHoldsEveryAnimatedCurveWhateverTheSetCounts)
{
    // A set count from a file that falls short of the clip's streamed and dense curves.
    FailingAllocator allocator;
    AnimationSet* set = CreateAnimationSet(*controller, 1, allocator);
    ASSERT_NE(set, nullptr);
    ClipMuscleConstant* muscle = CreateClipMuscleConstant(blob);
    Clip* clip = CreateBlobRecord<Clip>(blob);
    muscle->m_Clip.Set(clip);
    // Three streamed and two dense curves make five animated ones, against a count of 1 in the
    // set. Just the counts are filled in, as nothing is sampled here.
    clip->m_StreamedClip.curveCount = 3;
    clip->m_DenseClip.m_CurveCount = 2;
    set->m_Clips[0].m_Clip = muscle;
    set->m_Clips[0].m_CurveCount = 1;
    // True asks for the counts of the set, the case in which an output sized by that count would
    // hold one value instead of five.
    ClipMemories* memories = CreateClipMemories(*set, true, allocator);
    ASSERT_NE(memories, nullptr);
    ASSERT_NE(memories->m_Output->m_Values, nullptr);
    // A value past the output's block is caught by the address sanitizer.
    for (uint32_t i = 0; i < 5; ++i)
    {
        // Writes all five values, 3 + 2, at indices 0 to 4.
        memories->m_Output->m_Values[i] = float(i);
    }
    DestroyClipMemories(memories, allocator);
    DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST(MotionOutputs, ResetKeepsThePreviousMotionAndClearsTheRest)
{
    MotionOutput output;
    EXPECT_EQ(output.m_PrevMotionX, xform());
    // Each field gets a value other than its starting one, so a field the reset forgets shows up
    // below.
    output.m_DeltaTime = 0.5f;
    output.m_Velocity = float4(1, 2, 3, 0);
    output.m_AngularVelocity = float4(0, 1, 0, 0);
    output.m_GravityWeight = 1.0f;
    output.m_PivotXZWeight = 1.0f;
    xform moved;
    moved.t = float4(1, 0, 0, 0);
    output.m_PrevMotionX = moved;
    output.m_MotionX = moved;
    output.m_TargetX = moved;
    output.m_PrevRightFootX = moved;
    ResetMotionOutput(output);
    // The previous motion is the exception. The previous right foot transform, although it is a
    // previous value too, is cleared with the rest.
    EXPECT_EQ(output.m_PrevMotionX, moved);
    EXPECT_EQ(output.m_MotionX, xform());
    EXPECT_EQ(output.m_TargetX, xform());
    EXPECT_EQ(output.m_PrevRightFootX, xform());
    EXPECT_EQ(output.m_DeltaTime + output.m_GravityWeight + output.m_PivotXZWeight, 0.0f);
    EXPECT_EQ(output.m_Velocity.x + output.m_AngularVelocity.y, 0.0f);
}

TEST_F(EvaluationRecordsTest, AvatarConstantsOfNoAvatarAndOfARealOneWithTheirMaps)
{
    FailingAllocator allocator;
    AvatarConstant* none = CreateAvatarConstant(allocator);
    ASSERT_NE(none, nullptr);
    // Without parts the record is still made, with null pointers and a bone index of -1, so code
    // that reads it need not handle a missing record.
    EXPECT_EQ(none->m_Human.Get(), nullptr);
    EXPECT_EQ(none->m_AvatarSkeleton.Get(), nullptr);
    EXPECT_EQ(none->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(none->m_RootMotionBoneX, xform());
    DestroyAvatarConstant(none, allocator);
    DestroyAvatarConstant(nullptr, allocator);

    // The avatar skeleton is the rig's with two extra nodes in front, so the maps are not the
    // identity.
    Skeleton& human = rig.GetSkeleton();
    Skeleton* avatar = CreateBlobRecord<Skeleton>(blob);
    // Resize is handed m_Count together with m_ID, so the count used to size the inverse map below
    // matches the array.
    ASSERT_TRUE(OffsetPtrArray::Resize(blob, avatar->m_Count, avatar->m_ID, human.m_Count + 2));
    // The two extra ids must not occur among the rig's ids, or the shift by two that the checks
    // below expect would not hold.
    avatar->m_ID.Get()[0] = 0xAAAA;
    avatar->m_ID.Get()[1] = 0xBBBB;
    // Rig node i ends up at avatar node i + 2.
    std::copy(human.m_ID.Get(), human.m_ID.Get() + human.m_Count, avatar->m_ID.Get() + 2);
    AvatarConstantParts parts;
    parts.skeleton = avatar;
    parts.human = &rig.GetHuman();
    parts.rootMotionBoneIndex = 3;
    // Requests made for the empty constant above are subtracted, so the count covers the one
    // create that follows.
    const size_t before = allocator.requests;
    AvatarConstant* real = CreateAvatarConstant(parts, allocator);
    ASSERT_NE(real, nullptr);
    std::vector<int32_t> map(human.m_Count);
    std::vector<int32_t> inverse(avatar->m_Count);
    // The expected maps come from the same kind of map functions on plain vectors. The check on
    // map[0] adds a number worked out by hand: rig node 0 sits behind the two extra nodes, at 2.
    BuildSkeletonIndexMap(human, *avatar, map);
    InvertSkeletonIndexMap(map, human, *avatar, inverse);
    EXPECT_EQ(std::vector<int32_t>(real->m_HumanSkeletonIndexArray.begin(), real->m_HumanSkeletonIndexArray.end()),
              map);
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(std::vector<int32_t>(real->m_HumanSkeletonReverseIndexArray.begin(),
                                   real->m_HumanSkeletonReverseIndexArray.end()),
              inverse);
    EXPECT_EQ(real->m_RootMotionSkeletonIndexArray.size, 0u) << "a human needs no root-motion map";
    EXPECT_EQ(real->m_RootMotionBoneIndex, 3);
    const size_t requests = allocator.requests - before;
    // This number is also the bound of the failure loop at the end of the test.
    EXPECT_EQ(requests, 3u) << "the record and two maps";
    DestroyAvatarConstant(real, allocator);

    // Without a human, the root-motion skeleton is mapped onto the avatar's.
    parts.human = nullptr;
    parts.rootMotionSkeleton = &human;
    AvatarConstant* generic = CreateAvatarConstant(parts, allocator);
    ASSERT_NE(generic, nullptr);
    // The map has one entry for each node of the root-motion skeleton, not of the avatar's.
    ASSERT_EQ(generic->m_RootMotionSkeletonIndexArray.size, human.m_Count);
    // Rig node 1 is avatar node 1 + 2 = 3.
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[1], 3);
    EXPECT_EQ(generic->m_HumanSkeletonIndexArray.size, 0u);
    DestroyAvatarConstant(generic, allocator);
    EXPECT_EQ(allocator.live, 0);

    // With the human back in the parts, the record and the two human maps are needed again, so a
    // refusal at 0, 1 or 2 must make the create fail.
    parts.human = &rig.GetHuman();
    for (size_t n = 0; n < requests; ++n)
    {
        FailingAllocator failing;
        failing.failAt = n;
        EXPECT_EQ(CreateAvatarConstant(parts, failing), nullptr) << n;
        EXPECT_EQ(failing.live, 0) << n;
    }
}

TEST_F(EvaluationRecordsTest, BindingCopiesTheDefaultsAndFailsCleanlyAtAnyRequest)
{
    // The defaults and the set belong to the caller and come from another allocator than the one
    // under test, so an unbind that released them would push the live count below zero.
    ValueArray* defaults = CreateValueArray(*values, blob);
    ASSERT_NE(defaults, nullptr);
    // Neither 4 nor -1 is the zero that fresh values start at, so a copied array can be told from
    // a new one.
    defaults->m_FloatValues[0] = 4.0f;
    defaults->m_FloatValues[1] = -1.0f;
    AnimationSet* set = CreateAnimationSet(*controller, 5, blob);
    ASSERT_NE(set, nullptr);

    struct Case
    {
        const char* what;
        // Null stands for no avatar; the bind then has to make an avatar constant of its own.
        AvatarConstant* avatar;
        bool withController;
    };

    const Case cases[] = {
        {"generic", generic, true},
        {"humanoid with root motion", humanoid, true},
        {"no avatar", nullptr, true},
        {"no controller", generic, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EvaluationBindingInput input;
        input.avatar = c.avatar;
        input.avatarX.t = float4(1, 2, 3, 0);
        input.avatarX.s = float4(2, 2, 2, 0);
        // In the case without a controller the four fields keep the defaults of the input record.
        if (c.withController)
        {
            input.controller = controller;
            input.set = set;
            input.values = values;
            input.defaults = defaults;
        }
        FailingAllocator counting;
        EvaluationRecords records;
        ASSERT_TRUE(BindEvaluationRecords(input, records, counting));
        // Ownership is recorded because unbinding must destroy an avatar constant the bind made,
        // but leave one the caller passed in.
        EXPECT_EQ(records.m_OwnsAvatarConstant, c.avatar == nullptr);
        EXPECT_EQ(records.m_AvatarMemory->m_AvatarX.t, input.avatarX.t);
        // The input holds 0 in this component and the bound record 1, so the bind sets it rather
        // than copying it.
        EXPECT_EQ(records.m_AvatarMemory->m_AvatarX.s.w, 1.0f);
        // Only the humanoid case has root motion: the generic avatar has no human and no bone, and
        // the set's flag was not raised in this test.
        EXPECT_EQ(records.m_RootMotion, c.avatar == humanoid);
        if (c.avatar == nullptr)
        {
            EXPECT_EQ(records.m_AvatarConstant->m_Human.Get(), nullptr);
            EXPECT_EQ(records.m_AvatarConstant->m_RootMotionBoneIndex, -1);
        }
        const ControllerMemory* memory = records.m_AvatarMemory->m_ControllerMemory.Get();
        if (c.withController)
        {
            ASSERT_NE(memory, nullptr);
            // The output starts from the caller's defaults, not from fresh values.
            EXPECT_EQ(records.m_AvatarOutput->m_Values->m_FloatValues[0], 4.0f);
            for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
            {
                // The blending state of each layer takes the defaults too, here the -1 at index 1.
                EXPECT_EQ(memory->m_BlendingStateArray.Get()[i].m_DynamicValuesBlending->m_FloatValues[1], -1.0f);
                EXPECT_EQ(memory->m_InteruptedTransitionsBlendingStateArray.Get()[i]
                              .m_DynamicValuesBlending->m_FloatValues[1],
                          0.0f)
                    << "the interrupted-transition states keep fresh values";
            }
            EXPECT_NE(records.m_AvatarInput->m_PlayRequests, nullptr);
            // The motion output exists exactly when the records have root motion, so code must
            // check for it in the generic case.
            EXPECT_EQ(records.m_AvatarOutput->m_MotionOutput != nullptr, records.m_RootMotion);
            EXPECT_NE(records.m_AvatarWorkspace->m_ControllerWorkspace, nullptr);
            EXPECT_NE(records.m_ClipMemories, nullptr);
        }
        else
        {
            EXPECT_EQ(memory, nullptr);
            EXPECT_EQ(records.m_AvatarOutput->m_Values, nullptr);
        }
        UnbindEvaluationRecords(records, counting);
        // Unbinding also clears the pointers, so the records do not keep addresses of released
        // blocks.
        EXPECT_EQ(records.m_AvatarMemory, nullptr);
        EXPECT_EQ(counting.live, 0);
        for (size_t n = 0; n < counting.requests; ++n)
        {
            FailingAllocator failing;
            failing.failAt = n;
            EvaluationRecords failed;
            EXPECT_FALSE(BindEvaluationRecords(input, failed, failing)) << n;
            // A failed bind leaves the records as if nothing had been bound, and the caller needs
            // no unbind after it.
            EXPECT_EQ(failed.m_AvatarMemory, nullptr);
            EXPECT_EQ(failing.live, 0) << n;
        }
    }
}
