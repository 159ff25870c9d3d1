#pragma once

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/StateMachineBehaviourSender.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class AnimationClip;
class Avatar;
class Renderer;
class RuntimeAnimatorController;
class Transform;
struct AnimatorGenericBindings;
struct ControllerBindingSet;
struct SkeletonTransformBindings;

// Plays a runtime animator controller on the hierarchy below its game object, through an avatar
// when it has one. Binding builds one set of evaluation records from the avatar's and the
// controller's constants (the animator is "bound" once the controller part exists); the records go
// on any change of the controller, a clip or the avatar and are rebuilt on next use. The animator
// also tracks whether a renderer below it is visible, keeps its own copies of the controller's
// state-machine behaviours, and sits in one of the animator manager's lists while enabled, active
// and given a controller. Main thread, except the per-animator jobs of the frame update.
class Animator final : public Behaviour, public IStateMachineBehaviourSender
{
public:
    static constexpr int32_t kClassID = 95;
    static constexpr int32_t kLayoutVersion = 3;

    enum CullingMode : int32_t
    {
        kCullingAlwaysAnimate = 0,
        kCullingUpdateTransforms = 1,
        kCullingCompletely = 2,
    };

    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    // Results of SetTriggerValue.
    enum TriggerResult : int32_t
    {
        kTriggerDone = 0,
        kTriggerWrongType = 1,
        kTriggerMissing = 2,
        kTriggerUnbound = 3,
        kTriggerCurveDriven = 4,
    };

    // Which state GetAnimatorStateInfo reads.
    enum StateInfoKind : int32_t
    {
        kCurrentState = 0,
        kNextState = 1,
        kExitState = 2,
    };

    explicit Animator(MemLabelIdentifier label);

    // Class hooks: the message handlers, the animator manager and the human name tables.
    // The class's hooks; the animation module's registration calls it, and so does the class's own
    // start-up, so that a program linking the class without the module gets the same hooks.
    static void RegisterImplementation();
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    void CheckConsistency() override {}

    void Reset() override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // The state-machine behaviour sender.
    bool IsBound() const override;

    const dynamic_array<InstanceID>& GetBehaviourInstances() const override { return m_BehaviourInstances; }

    const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override;

    Object* GetAnimatorObject() const override { return const_cast<Animator*>(this); }

    // Builds the records; nothing unless the game object is active in the hierarchy.
    void Bind();
    // Releases them, after waiting for the job fence; also drops the behaviour clones.
    void Unbind();
    // Binds when not bound; answers IsBound.
    bool EnsureBound();

    Avatar* GetAvatar() const;
    RuntimeAnimatorController* GetController() const;
    // Binds first when the avatar records are missing; null when binding made none.
    const AvatarConstant* GetAvatarConstant();
    // The transform the avatar skeleton binds at: the best match below the game object for the
    // avatar's skeleton, else the animator's own transform.
    Transform* ResolveAvatarRoot() const;

    // Culling input.
    void CollectRenderers();
    void SetVisible(bool visible);
    void OnRendererEvent(Renderer& renderer, int32_t kind);

    // Feeds outside moves of the game object's transform into the root (bits 1 position, 2 rotation,
    // 8 scale).
    void OnTransformChanged(int32_t mask);

    // The batch update: the state-machine pass (transitions, events, behaviour messages, root
    // motion) and the evaluation pass (poses and values written into the hierarchy).
    static void UpdateAnimators(Animator* const* animators, size_t count, bool doStateMachines, bool doEvaluation,
                                float deltaTime, float unscaledDeltaTime);

    // CRC-32 of the name's bytes up to the first zero byte; 0 for null and "".
    static uint32_t StringToHash(const char* name);

    int32_t SetTrigger(uint32_t id) { return SetTriggerValue(id, true); }

    int32_t ResetTrigger(uint32_t id) { return SetTriggerValue(id, false); }

    // A TriggerResult; also sets and clears bool parameters.
    int32_t SetTriggerValue(uint32_t id, bool value);
    // Layer -1 finds the layer; normalized time negative infinity keeps a playing state playing.
    void GotoState(int32_t layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                   float transitionTime);
    // Fills `info` only when it answers true.
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    // An animator without a controller records the state each layer was last sent to (its hash as
    // name, path and full path, with the normalized time given), so scripts that ask which state
    // plays read it back until clips exist.
    bool GetRecordedStateInfo(int32_t layer, AnimatorStateInfo& info) const;
    // The current, next or exit state of the layer, the first whose full-path hash is the given one.
    bool FindStateInfo(int32_t layer, uint32_t fullPathHash, AnimatorStateInfo& info) const;

    void SetSpeed(float speed) { m_Speed = speed; }

    float GetSpeed() const { return m_Speed; }

    PPtr<Avatar> GetAvatarReference() const { return m_Avatar; }

    void SetAvatarReference(PPtr<Avatar> avatar) { m_Avatar = avatar; }

    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }

    void SetControllerReference(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }

    int32_t GetCullingMode() const { return m_CullingMode; }

    void SetCullingMode(int32_t mode) { m_CullingMode = mode; }

    int32_t GetUpdateMode() const { return m_UpdateMode; }

    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }

    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }

    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }

    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }

    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }

    void SetHasTransformHierarchy(bool keep) { m_HasTransformHierarchy = keep; }

    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }

    bool IsVisible() const { return m_Visible; }

    bool IsMultiThreadedStateMachine() const { return m_MultiThreadedStateMachine; }

    int32_t GetUpdateListIndex() const { return m_UpdateListIndex; }

    int32_t GetFixedUpdateListIndex() const { return m_FixedUpdateListIndex; }

    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }

    const dynamic_array<AnimationClip*>& GetAnimationClipCache() const { return m_AnimationClipCache; }

    // The records of the evaluation; all null while unbound.
    const kinovo::EvaluationRecords& GetRecords() const { return m_Records; }

    const ControllerConstant* GetControllerConstant() const { return m_ControllerConstant; }

    const AnimatorGenericBindings* GetControllerBindings() const { return m_ControllerBindings; }

    const SkeletonTransformBindings* GetSkeletonBindings() const { return m_SkeletonBindings; }

    // The skeleton pose in global form: the output's own when it is ready (or there is none), else
    // one built from the default pose with the root at the animator and `built` set; the caller
    // releases a built pose with ReleaseGlobalSkeletonPose. Null without an output pose.
    kinovo::SkeletonPose* GetGlobalSkeletonPose(bool& built);
    void ReleaseGlobalSkeletonPose(kinovo::SkeletonPose* pose, bool built);

    // Another subsystem's jobs that read the pose; waited for before the records change.
    JobBatchHandle& GetJobFence() { return m_JobFence; }

    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }

protected:
    ~Animator() override;

private:
    friend class AnimatorManager;

    static void OnRendererEventCallback(void* userData, Object* sender, int32_t kind);
    // The frame update's pieces; the jobs touch this animator's records and hierarchy only.
    static void StateMachineJob(void* userData);
    static void HumanPrePassJob(void* userData);
    static void HumanIKPassJob(void* userData);
    static void WriteJob(void* userData);
    static void RunStateMachinePass(dynamic_array<Animator*>& selected, float deltaTime, float unscaledDeltaTime,
                                    bool evaluationFollows);
    static void RunEvaluationPass(dynamic_array<Animator*>& selected, float deltaTime);
    // The state-machine pass's time step and first-evaluation mark for one animator.
    static void PrepareStateMachineStep(Animator* animator, float deltaTime, float unscaledDeltaTime);
    // The write group's fence wait and write mark for an animator that is not humanoid.
    static void PrepareWriteStep(Animator* animator, float, float);
    float AnimatorDeltaTime(float deltaTime, float unscaledDeltaTime) const;
    void ComputeRootMotionResults();
    void PoseOptimizedSkeleton();
    void FireAnimationEvents();
    // Answers whether a behaviour took a message (one without the method takes none).
    bool SendStateMachineMessages(uint32_t mask);
    void SendIKMessages(int32_t layer);
    void ApplyRootMotion();
    void ApplyBuiltinRootMotion();
    void ClearRenderers();
    void InstantiateBehaviours(const RuntimeAnimatorController& controller);
    void DestroyBehaviourClones();
    void CacheAnimationClips();
    void WaitForJobFence();
    // The bindings, the evaluation records and a built avatar constant, after the job fence.
    void ReleaseRecords();
    // The error of an invalid layer; false unless bound and the layer is one of the controller's.
    bool CheckLayer(int32_t layer) const;
    kinovo::StateMachineMemory* GetStateMachineMemory(uint32_t stateMachine) const;

    // Serialized.
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullingAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    int32_t m_UpdateListIndex = -1;
    int32_t m_FixedUpdateListIndex = -1;
    bool m_Visible = false;
    kinovo::memory::KinovoAllocator m_Allocator;
    // The avatar constant, the avatar and controller memories, inputs, workspaces and outputs, and
    // the clip memories.
    kinovo::EvaluationRecords m_Records;
    const ControllerConstant* m_ControllerConstant = nullptr;
    AnimatorGenericBindings* m_ControllerBindings = nullptr;
    SkeletonTransformBindings* m_SkeletonBindings = nullptr;
    const ControllerBindingSet* m_BindingSet = nullptr;
    // The avatar constant was built for this animator (the records do not own it).
    bool m_OwnsAvatarConstant = false;
    JobBatchHandle m_JobFence;
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Set for the last write group when no other animator of the pass writes inside this one's
    // hierarchy: its job then sends the transform changes nobody hears.
    bool m_NotifiesInWriteJob = false;
    float m_Speed = 1.0f;
    dynamic_array<Renderer*> m_Renderers;
    dynamic_array<InstanceID> m_BehaviourInstances;
    bool m_MultiThreadedStateMachine = true;
    ObjectUserListNode m_AvatarLink;
    ObjectUserListNode m_ControllerLink;
    dynamic_array<AnimationClip*> m_AnimationClipCache;
    dynamic_array<AnimatorStateInfo> m_RecordedStates;
};

VORLA_PPTR_TYPE_STRING(Animator, "Animator")
