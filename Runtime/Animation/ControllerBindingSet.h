#pragma once

#include "Runtime/Animation/AnimationClassIDs.h"
#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <span>

class AnimationClip;
struct ControllerConstant;

namespace kinovo
{
struct AnimationSet;
} // namespace kinovo

// A transform value of the set: the path hash and 1 position, 2 rotation or 3 scale.
struct TransformBinding
{
    uint32_t path;
    uint32_t kind;
};

// The common value layout of a controller's clips: the distinct float, object-reference and
// transform bindings across all clips (transforms animated in some clip first, then those constant
// with one value in every clip that has them, with that value), and the animation set that maps
// each clip's curves onto them. Arrays are null when empty.
struct ControllerBindingSet
{
    uint64_t floatCount;
    GenericBinding* floatBindings;
    uint64_t objectReferenceCount;
    GenericBinding* objectReferenceBindings;
    uint64_t animatedTransformCount;
    uint64_t transformCount;
    TransformBinding* transformBindings;
    uint64_t constantValueCount;
    // 3 or 4 floats per constant transform binding, in transform-binding order.
    float* constantValues;
    kinovo::AnimationSet* animationSet;
};

// Null without a controller constant. Clips that are missing or have no muscle clip take no part
// (their entries keep no muscle clip); a clip with more curves than 16-bit maps can index takes no
// part either, reported by name.
ControllerBindingSet* BuildControllerBindingSet(const ControllerConstant* constant,
                                                std::span<const PPtr<AnimationClip>> clips,
                                                kinovo::memory::Allocator& allocator);
// Null is ignored.
void DestroyControllerBindingSet(ControllerBindingSet* set, kinovo::memory::Allocator& allocator);

// A binding of the animator's own motion (class 95, custom type 8), which takes no value.
inline bool IsAnimatorMotionBinding(const GenericBinding& binding)
{
    return binding.classID == AnimationClassID::kAnimator && binding.customType == 8;
}
