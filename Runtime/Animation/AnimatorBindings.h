#pragma once

#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Modules/AnimationBinding.h"

#include <cstdint>

class Transform;
struct AvatarConstant;
struct ControllerBindingSet;
struct ControllerConstant;
struct TransformBinding;
struct ValueArray;
struct ValueArrayConstant;

namespace kinovo
{
struct AnimationSet;
} // namespace kinovo

namespace Vorla
{
class Component;
} // namespace Vorla

// How an animator's hierarchy meets its avatar and its controller's clips: which transform stands
// for which skeleton node, and one bound property per transform, float and object-reference value
// of the controller's binding set, with the value layout and default values the evaluation starts
// from. Everything comes from the animator's allocator and goes back to it. Targets are guarded by
// a destruction callback that unbinds their records. Binding and destruction run on the main thread.

// One transform of the hierarchy: the hash of its path below the root (0 for the root), and its
// skeleton node (hierarchy form) or its entry in the avatar's name ids (optimized form), -1 for none.
struct TransformPathRecord
{
    uint32_t pathHash;
    Transform* transform;
    int32_t nodeIndex;
};

// An exposed transform of an optimized hierarchy and the skeleton node it shows.
struct ExposedTransform
{
    Transform* transform;
    int32_t nameIndex;
    int32_t skeletonNode;
};

static_assert(sizeof(ExposedTransform) == 16);

struct SkeletonTransformBindings
{
    uint64_t nodeCount;
    // Null where no transform is bound.
    Transform** nodeTransforms;
    // 3 when a node transform is bound, else 0.
    uint32_t flags;
    // The instance id of the root's game object (hierarchy form), else 0.
    int32_t owner;
    uint64_t exposedCount;
    ExposedTransform* exposedTransforms;
};

struct AnimatorGenericBindings
{
    uint64_t transformCount;
    // Kind 1 position, 2 rotation, 3 scale; target the transform or null.
    BoundProperty* transformBindings;
    uint64_t floatCount;
    BoundProperty* floatBindings;
    // How many float records at the end were unbound when the bindings were made, which the writers
    // pass over: a record only ever loses its binding afterwards. 0 when unknown.
    uint64_t floatUnboundTail;
    uint64_t objectReferenceCount;
    BoundProperty* objectReferenceBindings;
    // The transform-changed bits the bound transforms can raise: 3 for position or rotation, 11
    // with scale.
    int32_t changeMask;
    // A bound transform is a rect transform (class 224).
    bool hasRectTransforms;
    ControllerInputBindings* inputBindings;
    // The constant transform bindings were all dropped.
    bool constantPoseDropped;
    // Among the transform bindings of each kind, the position of the one on the root; -1 for none.
    int32_t rootPositionIndex;
    int32_t rootRotationIndex;
    int32_t rootScaleIndex;
};

// The rect transform's class id, which the writers test for.
constexpr int32_t kAnimatedRectTransformClassID = 224;

// 3 floats for a position or scale, 4 for a rotation, 1 otherwise.
uint32_t TransformValueSize(uint32_t kind);

// The root's path register starts at the CRC-32 initial state; the walk is pre-order, children in
// child order. The list grows from "TempAlloc" memory.
void CollectTransformPaths(Transform& root, uint32_t pathRegister, dynamic_array<TransformPathRecord>& list,
                           const AvatarConstant* avatar, bool hasTransformHierarchy);

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const AvatarConstant* avatar,
                                                  kinovo::memory::Allocator& allocator);
SkeletonTransformBindings* BindSkeletonTransformsOptimized(Transform& root, const AvatarConstant* avatar,
                                                           kinovo::memory::Allocator& allocator);

AnimatorGenericBindings* BindGenericAnimation(const ControllerBindingSet& set, Transform& root,
                                              const AvatarConstant* avatar, const ControllerConstant* controller,
                                              bool allowConstantClipSamplingOptimization,
                                              kinovo::memory::Allocator& allocator);
AnimatorGenericBindings* BindGenericAnimationOptimized(const ControllerBindingSet& set, Transform& root,
                                                       const AvatarConstant* avatar,
                                                       const ControllerConstant* controller,
                                                       bool allowConstantClipSamplingOptimization,
                                                       kinovo::memory::Allocator& allocator);

// The number of leading transform bindings to write: the animated ones, and the constant ones up
// to the last whose constant differs from the default pose by more than 0.00001. `matches` gives
// per transform binding its path record or -1 (hierarchy form; unused in the optimized form).
uint64_t CountTransformBindingsToKeep(const ControllerBindingSet& set, const TransformPathRecord* records,
                                      const int32_t* matches, const AvatarConstant* avatar, bool hasTransformHierarchy);

// The value layout of the first `count` entries of `valueConstant`, its default values, the
// node value indices (all -1) and the layer root-motion flags.
ControllerInputBindings* CreateControllerInputBindings(const ControllerConstant* controller,
                                                       const kinovo::AnimationSet* animationSet,
                                                       const ValueArrayConstant* valueConstant, uint32_t count,
                                                       const AvatarConstant* avatar,
                                                       kinovo::memory::Allocator& allocator);
void DestroyControllerInputBindings(ControllerInputBindings* bindings, kinovo::memory::Allocator& allocator);

// Points each animated skeleton node at the value elements of the first `keptCount` transform
// bindings; `matches` and `records` only in the hierarchy form.
void MapSkeletonNodesToValues(const ControllerBindingSet& set, const AvatarConstant* avatar, uint64_t keptCount,
                              const int32_t* matches, const TransformPathRecord* records, bool hasTransformHierarchy,
                              ControllerInputBindings& input);

// Fills the default values from the bound targets (hierarchy form) or from the avatar's skeleton
// pose through the node value indices (optimized form), then from the bound floats and references.
void InitDefaultValues(const AnimatorGenericBindings& bindings, const AvatarConstant* avatar,
                       bool hasTransformHierarchy, ControllerInputBindings& input);

// Null is ignored.
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, kinovo::memory::Allocator& allocator);
void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, kinovo::memory::Allocator& allocator);
// Only the destruction callbacks, for an allocator about to be reset wholesale.
void UnregisterSkeletonTransformCallbacks(SkeletonTransformBindings* bindings);
void UnregisterAnimatorGenericBindingCallbacks(AnimatorGenericBindings* bindings);

// The root-bone name hash of a skinned mesh renderer's mesh, 0 without one. The skinning module
// installs it; without it an optimized hierarchy matches its exposed transforms by name alone.
using SkinnedRootBoneHashQuery = uint32_t (*)(Vorla::Component& renderer);
void SetSkinnedRootBoneHashQuery(SkinnedRootBoneHashQuery query);
