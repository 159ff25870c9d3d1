// The animators' frame update and root motion: the state-machine pass and the evaluation pass, each
// fanned out to the job queue in groups over the animators, with everything that reaches script
// code (events, behaviour messages, the move and IK messages) on the main thread between the groups.
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorWriteBack.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/HumanPasses.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Animation/kinovo/MotionBlend.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

namespace
{
// The animators of a group are split into one lane per thread of the job queue, the calling
// thread's and each worker's, and every lane goes to the thread of its seat each frame, so an
// animator's records and transforms stay in one processor's cache from frame to frame (taken in
// turn from one stack, jobs moved every animator to another processor each frame, and the writes
// of the pass waited for the previous owner's cache). A thread takes the animators of its own lane
// one at a time, then those left in the other lanes, so a worker that starts late or not at all
// only slows the group; which thread runs an animator changes no result.
constexpr unsigned kMaxLanes = 129;

struct alignas(64) AnimatorLane
{
    std::atomic<uint32_t> next{0};
    uint32_t end = 0;
};

struct AnimatorLaneRun
{
    JobFunc* function;
    // When set, called for each animator before `function`, with the frame's two time steps.
    void (*prepare)(Animator*, float, float);
    float deltaTime;
    float unscaledDeltaTime;
    Animator* const* animators;
    unsigned laneCount;
    AnimatorLane* lanes;
    // When set, one byte per animator: whether it has work for the main thread after the group.
    uint8_t* mainThreadWork;
    // Workers wanted by the group that follows this one, announced by the first thread to find
    // the lanes empty, so that the workers wait for it through the serial work between the groups
    // rather than fall asleep and wake late.
    unsigned nextGroupWorkers;
    std::atomic<bool>* nextGroupAnnounced;
};

// Whether the events and behaviour messages after the state-machine group may do anything for the
// animator: its clips were never looked at, one of them has events, or its states have behaviours.
bool MayFireEventsOrMessages(const Animator& animator)
{
    const dynamic_array<AnimationClip*>& clips = animator.GetAnimationClipCache();
    return clips.empty() || !animator.GetBehaviourInstances().empty() ||
           std::any_of(clips.begin(), clips.end(),
                       [](const AnimationClip* clip) { return clip != nullptr && clip->HasAnimationEvents(); });
}

void RunAnimatorLanes(const AnimatorLaneRun& run, unsigned seat)
{
    const unsigned home = seat % run.laneCount;
    for (unsigned k = 0; k < run.laneCount; ++k)
    {
        AnimatorLane& lane = run.lanes[(home + k) % run.laneCount];
        while (lane.next.load(std::memory_order_relaxed) < lane.end)
        {
            const uint32_t index = lane.next.fetch_add(1, std::memory_order_relaxed);
            if (index >= lane.end)
            {
                break;
            }
            if (run.prepare != nullptr)
            {
                run.prepare(run.animators[index], run.deltaTime, run.unscaledDeltaTime);
            }
            run.function(run.animators[index]);
            if (run.mainThreadWork != nullptr)
            {
                run.mainThreadWork[index] = MayFireEventsOrMessages(*run.animators[index]) ? 1 : 0;
            }
        }
    }
    if (run.nextGroupWorkers != 0 && !run.nextGroupAnnounced->exchange(true, std::memory_order_relaxed))
    {
        ExpectJobWork(run.nextGroupWorkers);
    }
}

void RunAnimatorLaneJob(void* userData, unsigned)
{
    RunAnimatorLanes(*static_cast<const AnimatorLaneRun*>(userData), GetJobQueueThreadSeat());
}

// The workers a group over `count` animators runs on.
unsigned GroupWorkers(size_t count)
{
    const unsigned workers = GetJobQueue() != nullptr ? GetJobQueueThreadCount() : 0;
    return unsigned(std::min<size_t>({size_t(workers) + 1, count, kMaxLanes})) - (count != 0 ? 1 : 0);
}

struct GroupOptions
{
    // One byte per animator, filled from MayFireEventsOrMessages.
    uint8_t* mainThreadWork = nullptr;
    // The number of animators of the group that follows soon, if one does.
    size_t nextGroupCount = 0;
    void (*prepare)(Animator*, float, float) = nullptr;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
};

// One group of jobs over the animators, waited for before it returns.
void RunJobGroup(JobFunc* function, Animator* const* animators, size_t count, const GroupOptions& options = {})
{
    if (count == 0)
    {
        return;
    }
    const unsigned laneCount = GroupWorkers(count) + 1;
    AnimatorLane lanes[kMaxLanes];
    for (unsigned k = 0; k < laneCount; ++k)
    {
        lanes[k].next.store(uint32_t(count * k / laneCount), std::memory_order_relaxed);
        lanes[k].end = uint32_t(count * (k + 1) / laneCount);
    }
    std::atomic<bool> nextGroupAnnounced{false};
    const AnimatorLaneRun run{function,
                              options.prepare,
                              options.deltaTime,
                              options.unscaledDeltaTime,
                              animators,
                              laneCount,
                              lanes,
                              options.mainThreadWork,
                              GroupWorkers(options.nextGroupCount),
                              &nextGroupAnnounced};
    JobBatchHandle handle;
    if (laneCount > 1)
    {
        // Scheduling publishes the lanes to the workers; awaiting publishes their work back.
        ScheduleJobForEach(handle, &RunAnimatorLaneJob, const_cast<AnimatorLaneRun*>(&run), laneCount - 1);
    }
    RunAnimatorLanes(run, GetJobQueueThreadSeat());
    AwaitJobBatch(handle);
}

// Immediate destruction stays forbidden while script code runs between the groups.
class ForbidImmediateDestroy
{
public:
    ForbidImmediateDestroy()
        : m_Previous(IsImmediateDestroyDisallowed())
    {
        SetDisallowImmediateDestroy(true);
    }

    ~ForbidImmediateDestroy() { SetDisallowImmediateDestroy(m_Previous); }

    ForbidImmediateDestroy(const ForbidImmediateDestroy&) = delete;
    ForbidImmediateDestroy& operator=(const ForbidImmediateDestroy&) = delete;

private:
    bool m_Previous;
};

Vector3f ToVector(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const float4& q)
{
    return NormalizeSafe(Quaternionf{q.x, q.y, q.z, q.w});
}

// Keeps the order of those left.
void DropUnbound(dynamic_array<Animator*>& animators)
{
    size_t kept = 0;
    for (Animator* animator : animators)
    {
        if (animator->IsBound())
        {
            animators[kept++] = animator;
        }
    }
    animators.resize_uninitialized(kept);
}

// The clip's remaining events are skipped once a receiver has unbound the animator.
bool FireWhileBound(const AnimationEvent& event, Vorla::Component& component, const AnimatorStateInfo* stateInfo,
                    const AnimatorClipInfo* clipInfo, void*)
{
    if (!static_cast<Animator&>(component).IsBound())
    {
        return false;
    }
    return FireAnimationEvent(event, component, nullptr, stateInfo, clipInfo);
}

Transform* TransformOf(const Animator& animator)
{
    Vorla::GameObject* gameObject = animator.GetGameObjectPtr();
    return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
}

// The main thread's float and reference writes may leave transform changes pending (a rect
// transform's animated fields, a transform's after-load step).
bool MainThreadWritesReachTransforms(const AnimatorGenericBindings& bindings)
{
    for (const auto& [records, count] :
         {std::pair{bindings.floatBindings, bindings.floatCount - bindings.floatUnboundTail},
          std::pair{bindings.objectReferenceBindings, bindings.objectReferenceCount}})
    {
        for (uint64_t i = 0; i < count; ++i)
        {
            const Object* target = records[i].target;
            if (records[i].kind != kUnboundProperty && target != nullptr && target->IsDerivedFrom(Transform::kClassID))
            {
                return true;
            }
        }
    }
    return false;
}

// Which animators' hierarchies no other animator of the list writes into: an animator below
// another (or two on one game object) share transforms, and so leave their notifications to the
// main thread. `alone` gets one flag per animator.
void FindSeparateHierarchies(const dynamic_array<Animator*>& animators, dynamic_array<uint8_t>& alone)
{
    struct Root
    {
        const Transform* transform;
        size_t index;

        bool operator<(const Root& other) const { return transform < other.transform; }
    };

    alone.resize_initialized(animators.size(), 1);
    dynamic_array<Root> roots(kMemTempAlloc);
    roots.reserve(animators.size());
    for (size_t i = 0; i < animators.size(); ++i)
    {
        if (const Transform* root = TransformOf(*animators[i]))
        {
            roots.push_back(Root{root, i});
        }
        else
        {
            alone[i] = 0;
        }
    }
    std::sort(roots.begin(), roots.end());
    for (size_t i = 0; i < roots.size(); ++i)
    {
        if (i + 1 < roots.size() && roots[i].transform == roots[i + 1].transform)
        {
            alone[roots[i].index] = 0;
            alone[roots[i + 1].index] = 0;
        }
        for (const Transform* above = roots[i].transform->GetParent(); above != nullptr; above = above->GetParent())
        {
            const Root key{above, 0};
            for (auto found = std::lower_bound(roots.begin(), roots.end(), key);
                 found != roots.end() && found->transform == above; ++found)
            {
                alone[found->index] = 0;
                alone[roots[i].index] = 0;
            }
        }
    }
}
} // namespace

float Animator::AnimatorDeltaTime(float deltaTime, float unscaledDeltaTime) const
{
    return m_UpdateMode == kUpdateUnscaledTime && IsApplicationPlaying() ? unscaledDeltaTime : deltaTime;
}

void Animator::StateMachineJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    kinovo::EvaluationRecords& records = animator.m_Records;
    // Written only when it changes: the main thread reads the animator right after the group, and
    // a line this thread dirtied would have to come back from this processor's cache.
    const Vector3f& delta = animator.m_DeltaPosition;
    if ((std::bit_cast<uint32_t>(delta.x) | std::bit_cast<uint32_t>(delta.y) | std::bit_cast<uint32_t>(delta.z)) != 0)
    {
        animator.m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    }
    const AvatarConstant& avatar = *records.m_AvatarConstant;
    const kinovo::AnimationSet& set = *animator.m_BindingSet->animationSet;
    if (animator.m_MultiThreadedStateMachine)
    {
        kinovo::EvaluateStateMachines(avatar, *records.m_AvatarInput, *records.m_AvatarOutput, *records.m_AvatarMemory,
                                      *records.m_AvatarWorkspace, animator.m_ControllerConstant, set);
    }
    kinovo::EvaluateController(*animator.m_ControllerBindings->inputBindings, *records.m_AvatarInput,
                               *records.m_AvatarOutput, *records.m_AvatarMemory, *records.m_AvatarWorkspace,
                               *records.m_ClipMemories);
    animator.ComputeRootMotionResults();
}

void Animator::ComputeRootMotionResults()
{
    const AvatarConstant& avatar = *m_Records.m_AvatarConstant;
    const kinovo::MotionOutput* motion = m_Records.m_AvatarOutput->m_MotionOutput;
    const bool humanoid = kinovo::IsHumanoid(avatar);
    const bool generic =
        !humanoid && (avatar.m_RootMotionBoneIndex != -1 ||
                      (m_BindingSet->animationSet != nullptr && m_BindingSet->animationSet->m_HasRootMotion));
    if ((!humanoid && !generic) || motion == nullptr)
    {
        return;
    }
    const xform& root = m_Records.m_AvatarMemory->m_AvatarX;
    const float humanScale = humanoid ? avatar.m_Human->m_Scale : 1.0f;
    const Vector3f d(motion->m_Velocity.x * motion->m_DeltaTime * root.s.x * humanScale,
                     motion->m_Velocity.y * motion->m_DeltaTime * root.s.y * humanScale,
                     motion->m_Velocity.z * motion->m_DeltaTime * root.s.z * humanScale);
    m_DeltaPosition = RotateVectorByQuaternion(ToQuaternion(root.q), d);
    kinovo::ApplyRootMotionToAvatarX(avatar, *m_Records.m_AvatarOutput, *m_Records.m_AvatarMemory);
}

void Animator::HumanPrePassJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    kinovo::EvaluationRecords& records = animator.m_Records;
    kinovo::EvaluateHumanPrePass(*records.m_AvatarConstant, *records.m_AvatarInput, *records.m_AvatarOutput,
                                 *records.m_AvatarMemory, *records.m_AvatarWorkspace, animator.m_ControllerConstant);
}

void Animator::HumanIKPassJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    kinovo::EvaluationRecords& records = animator.m_Records;
    kinovo::ControllerWorkspace& workspace = *records.m_AvatarWorkspace->m_ControllerWorkspace;
    if (workspace.m_IKNeeded == 0)
    {
        return;
    }
    kinovo::EvaluateHumanIKPass(*records.m_AvatarConstant, *records.m_AvatarOutput, *records.m_AvatarMemory,
                                *records.m_AvatarWorkspace, animator.m_ControllerConstant,
                                workspace.m_FirstIKPass != 0);
    kinovo::WriteHumanSkeletonPose(*records.m_AvatarConstant, *records.m_AvatarOutput, *records.m_AvatarMemory,
                                   *records.m_AvatarWorkspace);
}

void Animator::WriteJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    kinovo::EvaluationRecords& records = animator.m_Records;
    kinovo::ControllerWorkspace& workspace = *records.m_AvatarWorkspace->m_ControllerWorkspace;
    if (workspace.m_WriteNeeded == 0)
    {
        return;
    }
    workspace.m_WriteNeeded = 0;
    const kinovo::AvatarOutput& output = *records.m_AvatarOutput;
    if (!animator.m_HasTransformHierarchy)
    {
        animator.PoseOptimizedSkeleton();
        return;
    }
    if (kinovo::IsHumanoid(*records.m_AvatarConstant) && output.m_SkeletonPose != nullptr &&
        animator.m_SkeletonBindings != nullptr)
    {
        WriteSkeletonPose(*animator.m_SkeletonBindings, *output.m_SkeletonPose);
    }
    Transform* root = TransformOf(animator);
    if (output.m_Values != nullptr)
    {
        WriteTransformBindings(*animator.m_ControllerBindings, *output.m_Values, root);
    }
    // Done here, the walk finds the transforms still in this thread's cache. The flag stays set only
    // when nothing is left for the main thread to send.
    if (animator.m_NotifiesInWriteJob &&
        !(root != nullptr && animator.GetGameObjectPtr()->IsActiveInHierarchy() &&
          root->NotifyUnheardPendingChanges() && !MainThreadWritesReachTransforms(*animator.m_ControllerBindings)))
    {
        animator.m_NotifiesInWriteJob = false;
    }
}

// Without bone transforms the pose stays in the output, in global form, for the exposed transforms
// and the skinned meshes.
void Animator::PoseOptimizedSkeleton()
{
    const AvatarConstant& avatar = *m_Records.m_AvatarConstant;
    const kinovo::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const kinovo::SkeletonPose* defaults = avatar.m_AvatarSkeletonPose.Get();
    kinovo::AvatarOutput& output = *m_Records.m_AvatarOutput;
    if (skeleton == nullptr || skeleton->m_Count == 0 || defaults == nullptr || output.m_SkeletonPose == nullptr ||
        output.m_Values == nullptr)
    {
        return;
    }
    kinovo::SkeletonPose& pose = *output.m_SkeletonPose;
    const bool humanoid = kinovo::IsHumanoid(avatar);
    const int32_t* humanNodes = humanoid && avatar.m_HumanSkeletonReverseIndexArray.size >= skeleton->m_Count
                                    ? avatar.m_HumanSkeletonReverseIndexArray.begin()
                                    : nullptr;
    const uint32_t count = std::min({skeleton->m_Count, pose.m_Count, defaults->m_Count});
    kinovo::ValuesToSkeletonPose(count, *defaults, *output.m_Values,
                                 m_ControllerBindings->inputBindings->nodeValueIndices, pose, humanNodes, 0);
    if (!humanoid)
    {
        pose.m_X[0] = m_Records.m_AvatarMemory->m_AvatarX;
    }
    // Parents come before their children, so the pass may convert in place.
    kinovo::PoseLocalToGlobal(*skeleton, pose, pose);
    m_Records.m_AvatarMemory->m_SkeletonPoseOutputReady = 1;
}

void Animator::UpdateAnimators(Animator* const* animators, size_t count, bool doStateMachines, bool doEvaluation,
                               float deltaTime, float unscaledDeltaTime)
{
    // The workers are woken now so that they are up when the first group comes after the serial
    // preparation: a sleeping worker takes longer to wake than that preparation lasts.
    if (doStateMachines || doEvaluation)
    {
        ExpectJobWork(GroupWorkers(count));
    }
    dynamic_array<Animator*> selected(kMemTempAlloc);
    if (doStateMachines)
    {
        for (size_t i = 0; i < count; ++i)
        {
            Animator& animator = *animators[i];
            if (animator.EnsureBound() && (animator.m_CullingMode != kCullingCompletely ||
                                           animator.m_Records.m_AvatarMemory->m_FirstEval != 0 || animator.m_Visible))
            {
                selected.push_back(&animator);
            }
        }
        RunStateMachinePass(selected, deltaTime, unscaledDeltaTime, doEvaluation);
    }
    if (doEvaluation)
    {
        selected.clear();
        for (size_t i = 0; i < count; ++i)
        {
            Animator& animator = *animators[i];
            if (animator.EnsureBound() && animator.m_Visible)
            {
                selected.push_back(&animator);
            }
        }
        RunEvaluationPass(selected, deltaTime);
    }
}

void Animator::PrepareStateMachineStep(Animator* animator, float deltaTime, float unscaledDeltaTime)
{
    kinovo::AvatarInput& input = *animator->m_Records.m_AvatarInput;
    input.m_DeltaTime = animator->m_Speed * animator->AnimatorDeltaTime(deltaTime, unscaledDeltaTime);
    kinovo::ControllerMemory& controllerMemory = *animator->m_Records.m_AvatarMemory->m_ControllerMemory;
    if (controllerMemory.m_FirstEval == 0 && input.m_DeltaTime != 0.0f)
    {
        controllerMemory.m_FirstEval = 1;
    }
    input.m_LinearVelocityBlending = animator->m_LinearVelocityBlending ? 1 : 0;
    input.m_BehaviourContext = nullptr;
    animator->WaitForJobFence();
    animator->m_Records.m_AvatarMemory->m_SkeletonPoseOutputReady = 0;
}

void Animator::PrepareWriteStep(Animator* animator, float, float)
{
    animator->WaitForJobFence();
    animator->m_Records.m_AvatarWorkspace->m_ControllerWorkspace->m_WriteNeeded = 1;
}

void Animator::RunStateMachinePass(dynamic_array<Animator*>& selected, float deltaTime, float unscaledDeltaTime,
                                   bool evaluationFollows)
{
    // Without state machines on this thread no script runs between the preparation and the jobs,
    // so each job prepares its own animator, and this thread need not touch records a worker wrote.
    const bool mainThreadMachines =
        std::any_of(selected.begin(), selected.end(),
                    [](const Animator* animator) { return !animator->m_MultiThreadedStateMachine; });
    GroupOptions options;
    if (mainThreadMachines)
    {
        for (Animator* animator : selected)
        {
            PrepareStateMachineStep(animator, deltaTime, unscaledDeltaTime);
        }
    }
    else
    {
        options.prepare = &Animator::PrepareStateMachineStep;
        options.deltaTime = deltaTime;
        options.unscaledDeltaTime = unscaledDeltaTime;
    }
    for (size_t i = 0; mainThreadMachines && i < selected.size(); ++i)
    {
        Animator* animator = selected[i];
        if (animator->m_MultiThreadedStateMachine || !animator->IsBound())
        {
            continue;
        }
        // Behaviour messages raised by transitions reach the scripts on this thread.
        BehaviourMessageContext context;
        context.Init(*animator);
        kinovo::EvaluationRecords& records = animator->m_Records;
        records.m_AvatarInput->m_BehaviourContext = &context;
        kinovo::EvaluateStateMachines(*records.m_AvatarConstant, *records.m_AvatarInput, *records.m_AvatarOutput,
                                      *records.m_AvatarMemory, *records.m_AvatarWorkspace,
                                      animator->m_ControllerConstant, *animator->m_BindingSet->animationSet);
        if (animator->IsBound())
        {
            animator->m_Records.m_AvatarInput->m_BehaviourContext = nullptr;
        }
    }
    DropUnbound(selected);
    // The jobs tell which animators have events or behaviours, so that this thread need not read
    // every animator the jobs just wrote. That holds until the first event or message has run: its
    // script may change any animator, so every one after it is looked at here.
    dynamic_array<uint8_t> mainThreadWork(selected.size(), kMemTempAlloc);
    options.mainThreadWork = mainThreadWork.data();
    options.nextGroupCount = evaluationFollows ? selected.size() : 0;
    RunJobGroup(&Animator::StateMachineJob, selected.data(), selected.size(), options);
    {
        ForbidImmediateDestroy forbid;
        bool scriptsMayHaveRun = false;
        for (size_t i = 0; i < selected.size(); ++i)
        {
            Animator* animator = selected[i];
            if ((!scriptsMayHaveRun && mainThreadWork[i] == 0) || !animator->IsBound())
            {
                continue;
            }
            scriptsMayHaveRun = true;
            animator->FireAnimationEvents();
            if (animator->IsBound())
            {
                animator->SendStateMachineMessages(kStateMessageEnter | kStateMessageExit | kStateMessageUpdate);
            }
        }
    }
    for (Animator* animator : selected)
    {
        if (!animator->IsBound())
        {
            continue;
        }
        animator->ApplyRootMotion();
        if (animator->IsBound())
        {
            kinovo::ControllerMemory& memory = *animator->m_Records.m_AvatarMemory->m_ControllerMemory;
            if (memory.m_FirstEval == 1)
            {
                memory.m_FirstEval = 2;
            }
        }
    }
}

void Animator::RunEvaluationPass(dynamic_array<Animator*>& selected, float deltaTime)
{
    uint32_t largestLayerCount = 0;
    dynamic_array<Animator*> humans(kMemTempAlloc);
    // Without humanoids nothing runs between the preparation and the write group (no IK messages),
    // so each write job prepares its own animator.
    const bool anyHumans =
        std::any_of(selected.begin(), selected.end(),
                    [](const Animator* animator) { return kinovo::IsHumanoid(*animator->m_Records.m_AvatarConstant); });
    GroupOptions writeOptions;
    if (!anyHumans)
    {
        writeOptions.prepare = &Animator::PrepareWriteStep;
    }
    for (size_t i = 0; anyHumans && i < selected.size(); ++i)
    {
        Animator* animator = selected[i];
        // The write jobs change the pose that another subsystem's jobs may still be reading when
        // this pass runs without the state-machine pass before it.
        animator->WaitForJobFence();
        largestLayerCount = std::max(largestLayerCount, animator->m_ControllerConstant->m_LayerArray.size);
        kinovo::ControllerWorkspace& workspace = *animator->m_Records.m_AvatarWorkspace->m_ControllerWorkspace;
        if (kinovo::IsHumanoid(*animator->m_Records.m_AvatarConstant))
        {
            humans.push_back(animator);
            workspace.m_FirstIKPass = 1;
            workspace.m_IKNeeded = 1;
        }
        workspace.m_WriteNeeded = 1;
    }
    if (!humans.empty())
    {
        RunJobGroup(&Animator::HumanPrePassJob, humans.data(), humans.size(), {nullptr, humans.size()});
        RunJobGroup(&Animator::HumanIKPassJob, humans.data(), humans.size(), {nullptr, humans.size()});
        RunJobGroup(&Animator::WriteJob, humans.data(), humans.size(), {nullptr, humans.size()});
        for (uint32_t layer = 0; layer < largestLayerCount; ++layer)
        {
            for (Animator* animator : humans)
            {
                if (!animator->IsBound())
                {
                    continue;
                }
                kinovo::ControllerWorkspace& workspace = *animator->m_Records.m_AvatarWorkspace->m_ControllerWorkspace;
                const ControllerConstant& controller = *animator->m_ControllerConstant;
                const bool ikLayer = layer < controller.m_LayerArray.size && controller.m_LayerArray[layer]->m_IKPass;
                if (ikLayer)
                {
                    animator->SendIKMessages(int32_t(layer));
                }
                if (!animator->IsBound())
                {
                    continue;
                }
                workspace.m_IKNeeded = ikLayer ? 1 : 0;
                workspace.m_WriteNeeded = ikLayer ? 1 : 0;
                workspace.m_FirstIKPass = 0;
            }
            DropUnbound(humans);
            RunJobGroup(&Animator::HumanIKPassJob, humans.data(), humans.size(), {nullptr, humans.size()});
            RunJobGroup(&Animator::WriteJob, humans.data(), humans.size(), {nullptr, selected.size()});
        }
    }
    DropUnbound(selected);
    dynamic_array<uint8_t> alone(kMemTempAlloc);
    FindSeparateHierarchies(selected, alone);
    for (size_t i = 0; i < selected.size(); ++i)
    {
        selected[i]->m_NotifiesInWriteJob = alone[i] != 0;
    }
    RunJobGroup(&Animator::WriteJob, selected.data(), selected.size(), writeOptions);
    ForbidImmediateDestroy forbid;
    for (Animator* animator : selected)
    {
        const bool sentInJob = animator->m_NotifiesInWriteJob;
        animator->m_NotifiesInWriteJob = false;
        Vorla::GameObject* gameObject = animator->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !animator->IsBound())
        {
            continue;
        }
        const kinovo::AvatarOutput& output = *animator->m_Records.m_AvatarOutput;
        if (output.m_Values != nullptr)
        {
            WriteBoundFloats(*animator->m_ControllerBindings, *output.m_Values);
            WriteBoundObjectReferences(*animator->m_ControllerBindings, *output.m_Values);
        }
        if (animator->m_HasTransformHierarchy)
        {
            Transform* root = TransformOf(*animator);
            if (root != nullptr && !sentInJob)
            {
                SendAnimatedTransformChanges(*root);
            }
        }
        else
        {
            bool built = false;
            kinovo::SkeletonPose* pose = animator->GetGlobalSkeletonPose(built);
            if (pose != nullptr && animator->m_SkeletonBindings != nullptr)
            {
                WriteExposedTransforms(*animator->m_SkeletonBindings, *pose);
            }
            animator->ReleaseGlobalSkeletonPose(pose, built);
        }
        if (deltaTime != 0.0f && animator->IsBound())
        {
            animator->m_Records.m_AvatarMemory->m_FirstEval = 0;
        }
    }
}

void Animator::FireAnimationEvents()
{
    if (m_AnimationClipCache.empty())
    {
        CacheAnimationClips();
    }
    // The controller's few clips are shared by its animators and stay in this thread's cache, while
    // the playback records were just written by the jobs: most animators' clips have no events, and
    // asking the clips first spares reading every playback record.
    if (std::none_of(m_AnimationClipCache.begin(), m_AnimationClipCache.end(),
                     [](const AnimationClip* clip) { return clip != nullptr && clip->HasAnimationEvents(); }))
    {
        return;
    }
    // A receiver may unbind the animator, which frees the workspace: it is read again only while
    // the animator is bound.
    for (uint32_t i = 0; IsBound() && i < m_Records.m_AvatarWorkspace->m_ControllerWorkspace->m_ClipPlaybackCount; ++i)
    {
        const kinovo::ControllerWorkspace* workspace = m_Records.m_AvatarWorkspace->m_ControllerWorkspace;
        const kinovo::ClipPlaybackRecord record = workspace->m_ClipPlaybacks[i];
        if (record.m_ClipIndex < 0 || size_t(record.m_ClipIndex) >= m_AnimationClipCache.size())
        {
            continue;
        }
        AnimationClip* clip = m_AnimationClipCache[size_t(record.m_ClipIndex)];
        if (clip == nullptr || !clip->HasAnimationEvents())
        {
            continue;
        }
        AnimatorStateInfo state;
        FindStateInfo(record.m_LayerIndex, uint32_t(record.m_StateID), state);
        AnimatorClipInfo info;
        info.m_ClipInstanceID = clip->GetInstanceID();
        info.m_Weight = record.m_Weight;
        clip->FireAnimationEventsWith(&FireWhileBound, nullptr, *this, &state, &info, record.m_FirstEvaluation != 0,
                                      record.m_Speed < 0.0f, record.m_FromTime, record.m_ToTime);
    }
}

bool Animator::SendStateMachineMessages(uint32_t mask)
{
    if (m_BehaviourInstances.empty() || !IsBound() || m_Records.m_AvatarMemory->m_ControllerMemory->m_FirstEval == 0)
    {
        return false;
    }
    bool sent = false;
    BehaviourMessageContext context;
    context.Init(*this);
    const ControllerConstant& controller = *m_ControllerConstant;
    const kinovo::ControllerWorkspace& workspace = *m_Records.m_AvatarWorkspace->m_ControllerWorkspace;
    for (uint32_t machine = 0; machine < workspace.m_StateMachineCount; ++machine)
    {
        const kinovo::StateMachineOutput& output = *workspace.m_StateMachineOutputs[machine];
        for (uint32_t layer = 0; layer < controller.m_LayerArray.size; ++layer)
        {
            if (controller.m_LayerArray[layer]->m_StateMachineIndex != machine)
            {
                continue;
            }
            for (const kinovo::StateOutput* state : {&output.m_CurrentState, &output.m_NextState})
            {
                const uint32_t bits = state->m_MessageMask & mask;
                AnimatorStateInfo info;
                if (bits == 0 || !FindStateInfo(int32_t(layer), state->m_FullPathID, info))
                {
                    continue;
                }
                for (uint32_t bit = kStateMessageEnter; bit <= kStateMessageIK && IsBound(); bit <<= 1)
                {
                    // Only a behaviour that took the message counts: one without the method
                    // must not take the move over from the animator.
                    if ((bits & bit) != 0 && SendStateMessage(context, info, int32_t(layer), bit))
                    {
                        sent = true;
                    }
                }
                if (!IsBound())
                {
                    return sent;
                }
            }
        }
    }
    return sent;
}

void Animator::SendIKMessages(int32_t layer)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->WillHandleMessage(kAnimatorIK))
    {
        MessageData data;
        data.SetInt(layer);
        SendMessageToGameObject(kAnimatorIK, data);
    }
    ForbidImmediateDestroy forbid;
    SendStateMachineMessages(kStateMessageIK);
}

void Animator::ApplyRootMotion()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = TransformOf(*this);
    if (gameObject == nullptr || transform == nullptr)
    {
        return;
    }
    bool handled = false;
    if (gameObject->WillHandleMessage(kAnimatorMove))
    {
        MessageData data;
        SendMessageToGameObject(kAnimatorMove, data);
        handled = true;
    }
    {
        ForbidImmediateDestroy forbid;
        handled = SendStateMachineMessages(kStateMessageMove) || handled;
    }
    if (!IsBound())
    {
        return;
    }
    if (!handled)
    {
        if (m_ApplyRootMotion)
        {
            ApplyBuiltinRootMotion();
        }
        const kinovo::AvatarOutput& output = *m_Records.m_AvatarOutput;
        if (m_ControllerBindings != nullptr && output.m_Values != nullptr &&
            NeedsRootTransformWrite(*m_ControllerBindings, m_ApplyRootMotion))
        {
            WriteRootTransform(*m_ControllerBindings, *output.m_Values, *transform, m_ApplyRootMotion);
        }
    }
    if (kinovo::AvatarMemory* memory = m_Records.m_AvatarMemory)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        memory->m_AvatarX.t = float4(position.x, position.y, position.z, 0.0f);
        memory->m_AvatarX.q = float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
}

void Animator::ApplyBuiltinRootMotion()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = TransformOf(*this);
    if (gameObject == nullptr || transform == nullptr)
    {
        return;
    }
    const kinovo::AvatarMemory* memory = m_Records.m_AvatarMemory;
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = memory != nullptr ? ToQuaternion(memory->m_AvatarX.q) : Quaternionf::identity();
    const kinovo::MotionOutput* output =
        m_Records.m_AvatarOutput != nullptr ? m_Records.m_AvatarOutput->m_MotionOutput : nullptr;
    motion.gravityWeight = output != nullptr ? output->m_GravityWeight : 0.0f;
    MessageData data;
    data.SetPointer(&motion, kMessageParamRootMotion);
    SendMessageToGameObject(kAnimatorMoveBuiltin, data);
    if (!motion.handled && memory != nullptr)
    {
        transform->SetPositionAndRotation(ToVector(memory->m_AvatarX.t), motion.targetRotation);
    }
}

kinovo::SkeletonPose* Animator::GetGlobalSkeletonPose(bool& built)
{
    built = false;
    const kinovo::AvatarOutput* output = m_Records.m_AvatarOutput;
    if (output == nullptr || output->m_SkeletonPose == nullptr)
    {
        return nullptr;
    }
    if (m_Records.m_AvatarMemory->m_SkeletonPoseOutputReady != 0)
    {
        return output->m_SkeletonPose;
    }
    const AvatarConstant& avatar = *m_Records.m_AvatarConstant;
    const kinovo::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const kinovo::SkeletonPose* defaults = avatar.m_AvatarSkeletonPose.Get();
    if (skeleton == nullptr || defaults == nullptr || skeleton->m_Count == 0)
    {
        return output->m_SkeletonPose;
    }
    kinovo::memory::KinovoAllocator temporary(kMemTempAlloc);
    kinovo::SkeletonPose* local = kinovo::CreateSkeletonPose(*skeleton, temporary);
    kinovo::SkeletonPose* global = kinovo::CreateSkeletonPose(*skeleton, temporary);
    if (local == nullptr || global == nullptr)
    {
        kinovo::DestroySkeletonPose(local, temporary);
        kinovo::DestroySkeletonPose(global, temporary);
        return nullptr;
    }
    kinovo::CopySkeletonPose(*defaults, *local);
    local->m_X[0] = m_Records.m_AvatarMemory->m_AvatarX;
    kinovo::PoseLocalToGlobal(*skeleton, *local, *global);
    kinovo::DestroySkeletonPose(local, temporary);
    built = true;
    return global;
}

void Animator::ReleaseGlobalSkeletonPose(kinovo::SkeletonPose* pose, bool built)
{
    if (built)
    {
        kinovo::memory::KinovoAllocator temporary(kMemTempAlloc);
        kinovo::DestroySkeletonPose(pose, temporary);
    }
}
