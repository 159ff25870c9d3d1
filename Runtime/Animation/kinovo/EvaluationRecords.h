#pragma once

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>

struct AvatarConstant;
struct BehaviourMessageContext;
struct ControllerInputBindings;
struct ControllerConstant;
struct HumanPose;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// The per-animator records of an evaluation: what it is given (input), what persists between
// frames (memory), the scratch rebuilt each frame (workspace) and what it produces (output). Every
// create operation takes all its parts from the allocator it is given and, when one allocation
// fails, gives back what it took and returns null; every destroy operation accepts null and parts
// left null (no human, no root motion).
namespace kinovo
{
struct AnimationSet;
struct ClipMemory;
struct ClipOutput;
struct PlayRequest;
struct SkeletonPose;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;

// The root motion and goal transforms of one clip, source, layer or animator.
struct MotionOutput
{
    // Clip seconds elapsed this frame.
    float m_DeltaTime = 0.0f;
    float4 m_Velocity;
    // Rotation axis times angle, per second.
    float4 m_AngularVelocity;
    xform m_PrevMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0.0f;
    float m_PivotXZWeight = 0.0f;
};

// Zeroes the time, velocities and weights and makes every transform but m_PrevMotionX identity.
void ResetMotionOutput(MotionOutput& output);

struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    // Null unless root motion is possible.
    OffsetPtr<MotionOutput> m_MotionBlending;
    // Null unless the avatar is humanoid.
    OffsetPtr<HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0.0f;
};

// One clip played this frame, for the animation events fired between its two times.
struct ClipPlaybackRecord
{
    int32_t m_ClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0f;
    // Seconds on the clip's own time line.
    float m_FromTime = 0.0f;
    float m_ToTime = 0.0f;
    float m_Speed = 1.0f;
    int32_t m_StateID = 0;
    uint8_t m_FirstEvaluation = 0;
};

// The per-source records one layer's states blend, made once and reused every frame.
struct BlendSources
{
    ValueArray** m_Values = nullptr;
    // Null unless root motion is possible.
    MotionOutput** m_MotionOutputs = nullptr;
    // Null unless the avatar is humanoid.
    HumanPose** m_HumanPoses = nullptr;
    float* m_Weights = nullptr;
    uint32_t m_Capacity = 0;
};

struct AvatarInput
{
    // One per layer, attached at bind time.
    PlayRequest* m_PlayRequests = nullptr;
    // Seconds, already scaled by the animator's speed.
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1;
    // Normalized; exactly 1 means no target.
    float m_TargetTime = 1.0f;
    float m_FeetPivotWeight = 1.0f;
    uint8_t m_StabilizeFeet = 0;
    uint8_t m_AllLayersMoveBody = 0;
    uint8_t m_LinearVelocityBlending = 0;
    BehaviourMessageContext* m_BehaviourContext = nullptr;
};

struct ControllerMemory;

struct AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    // 0 at the left foot, 1 at the right.
    float m_PivotWeight = 0.5f;
    uint8_t m_FirstEval = 1;
    uint8_t m_SkeletonPoseOutputReady = 0;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<BlendingState> m_BlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    // 0 until the first update with a time step, 1 during it, then 2.
    int32_t m_FirstEval = 0;
};

constexpr int32_t kNoMachineLayer = -1;
constexpr int32_t kMachineLayersSynced = -2;

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeights = nullptr;
    uint32_t m_MotionSetCount = 0;
    BlendSources* m_BlendSources = nullptr;
    // Where one layer is gathered before it is blended into the output; it has no mask.
    BlendingState m_LayerOutput;
    uint32_t m_ClipPlaybackCount = 0;
    uint32_t m_ClipPlaybackCapacity = 0;
    ClipPlaybackRecord* m_ClipPlaybacks = nullptr;
    ValueArray* m_ReferenceValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_ClipMask = nullptr;
    ValueArrayMask* m_LayerMask = nullptr;
    ValueArrayMask* m_UntouchedMask = nullptr;
    // One byte per controller parameter.
    uint8_t* m_TriggerFlags = nullptr;
    // Per state machine, found from the layers of `m_MachineLayersOf` (its first `m_MachineLayerCount`
    // layers) when a frame first steps them: the last layer of motion set 0 that plays the machine
    // (whose play request it takes), kNoMachineLayer for none, or kMachineLayersSynced when a layer
    // plays another of its motion sets, whose weights are then found every frame.
    int32_t* m_MachineLayers = nullptr;
    const ControllerConstant* m_MachineLayersOf = nullptr;
    uint32_t m_MachineLayerCount = 0;
    uint8_t m_FirstIKPass = 0;
    uint8_t m_IKNeeded = 0;
    uint8_t m_WriteNeeded = 0;
};

struct AvatarWorkspace
{
    // Over the human's skeleton, for humanoid avatars that have an avatar skeleton.
    SkeletonPose* m_HumanSkeletonLocalPose = nullptr;
    SkeletonPose* m_HumanSkeletonGlobalPose = nullptr;
    SkeletonPose* m_HumanSkeletonScratchPose = nullptr;
    // Over the root-motion skeleton, for avatars that are not humanoid and name a root-motion bone.
    SkeletonPose* m_RootMotionLocalPose = nullptr;
    SkeletonPose* m_RootMotionGlobalPose = nullptr;
    // The reference pose of additive humanoid clips.
    HumanPose* m_ReferenceHumanPose = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_BodyX;
    float m_LeftFootSpeed = 0.0f;
    float m_LeftFootAngularSpeed = 0.0f;
    float m_RightFootSpeed = 0.0f;
    float m_RightFootAngularSpeed = 0.0f;
    uint8_t m_IKOnFeet = 0;
};

struct AvatarOutput
{
    ValueArray* m_Values = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    // Only the layers whose body mask holds the root.
    HumanPose* m_BaseHumanPose = nullptr;
    HumanPose* m_HumanPose = nullptr;
};

// Where one clip's values of each kind read its sampled curves, when every kind reads a run: value i
// of a kind from the curves `first + width * i` on. Made from the set's curve maps for the value
// counts it names.
struct ClipCurveRuns
{
    bool m_Runs = false;
    uint16_t m_FirstPosition = 0;
    uint16_t m_FirstRotation = 0;
    uint16_t m_FirstScale = 0;
    uint16_t m_FirstFloat = 0;
};

// The sampling memories of a set's clips and one output sized for the largest of them.
struct ClipMemories
{
    uint32_t m_Count = 0;
    ClipMemory** m_Memories = nullptr;
    ClipOutput* m_Output = nullptr;
    // Per clip its curve runs, made on the first frame that sums the clips of `m_RunsSet` into
    // values of the counts of `m_RunsValues` (the binding's defaults), and made again for another
    // set or defaults, or after NoteClipCurvesChanged. A change to a clip's curve maps after that
    // frame is followed once noted.
    ClipCurveRuns* m_CurveRuns = nullptr;
    const AnimationSet* m_RunsSet = nullptr;
    const ValueArray* m_RunsValues = nullptr;
    // Whether any clip reads runs.
    bool m_AnyRuns = false;
};

// The set's curve maps changed since the clips were last evaluated: the next frame reads them anew.
void NoteClipCurvesChanged(ClipMemories& clips);

// What binding an animator's evaluation records starts from. The avatar constant and the
// controller parts belong to the caller; a null avatar gets a run-time constant of its own.
struct EvaluationBindingInput
{
    AvatarConstant* avatar = nullptr;
    bool hasTransformHierarchy = true;
    // The animator's world position, rotation and lossy scale.
    xform avatarX;
    // The animator's controller bindings; when given they supply the controller, the set, the
    // values and the defaults below.
    const ControllerInputBindings* bindings = nullptr;
    // The controller parts; without a controller constant no controller record is made.
    const ControllerConstant* controller = nullptr;
    const AnimationSet* set = nullptr;
    const ValueArrayConstant* values = nullptr;
    const ValueArray* defaults = nullptr;
    // Clip curve counts from the set rather than counted from each clip.
    bool curveCountFromSet = false;
};

// The records of one bound animator.
struct EvaluationRecords
{
    AvatarConstant* m_AvatarConstant = nullptr;
    bool m_OwnsAvatarConstant = false;
    bool m_RootMotion = false;
    AvatarMemory* m_AvatarMemory = nullptr;
    AvatarInput* m_AvatarInput = nullptr;
    AvatarWorkspace* m_AvatarWorkspace = nullptr;
    AvatarOutput* m_AvatarOutput = nullptr;
    ClipMemories* m_ClipMemories = nullptr;
};

// Makes the records in binding order: avatar constant, memory, input, workspace, output and the
// avatar X; then, with a controller, the root-motion decision, the controller memory, the clip
// memories, the controller workspace, the motion output and values, the play requests and the
// defaults copied into the output and every layer's blending state. False, with `records` empty
// and nothing left allocated, when an allocation fails.
bool BindEvaluationRecords(const EvaluationBindingInput& input, EvaluationRecords& records,
                           memory::Allocator& allocator);
// Destroys every record made by BindEvaluationRecords (the avatar constant only when owned).
void UnbindEvaluationRecords(EvaluationRecords& records, memory::Allocator& allocator);

// A human whose skeleton has a node.
bool IsHumanoid(const AvatarConstant& avatar);
// The avatar has a human, names a root-motion bone, or some clip of the set has motion curves.
bool IsRootMotionPossible(const AvatarConstant& avatar, const AnimationSet* set);

MotionOutput* CreateMotionOutput(memory::Allocator& allocator);
void DestroyMotionOutput(MotionOutput* output, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
// Frees the play requests and the record.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
// One zeroed play request per layer; false when the array cannot be had.
bool CreatePlayRequests(AvatarInput& input, uint32_t layerCount, memory::Allocator& allocator);

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
// Frees the record only: the controller memory is destroyed on its own.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator);
// Frees the poses and the record; the controller workspace is destroyed on its own.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);

AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                 memory::Allocator& allocator);
// Frees the values, the pose, the motion output, the human poses and the record.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

BlendSources* CreateBlendSources(const ValueArrayConstant& values, uint32_t capacity, bool humanoid, bool rootMotion,
                                 memory::Allocator& allocator);
void DestroyBlendSources(BlendSources* sources, memory::Allocator& allocator);

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const AnimationSet& set, const ValueArrayConstant& values, bool rootMotion,
                                         memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const AnimationSet& set, const ValueArrayConstant& values,
                                               bool rootMotion, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// With `curveCountFromSet` each clip's curve count is the set's, else it is counted from the clip.
ClipMemories* CreateClipMemories(const AnimationSet& set, bool curveCountFromSet, memory::Allocator& allocator);
void DestroyClipMemories(ClipMemories* memories, memory::Allocator& allocator);
} // namespace kinovo
