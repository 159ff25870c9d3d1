#pragma once

#include "Runtime/Animation/AnimatorBindings.h"

class Transform;
struct ValueArray;

namespace kinovo
{
struct SkeletonPose;
} // namespace kinovo

// Writing an evaluated frame back into the scene through an animator's bindings. The transform
// values are stored without messages and flushed once per animator through the pending-change bits.
// WriteSkeletonPose and WriteTransformBindings run inside the animator's job and touch only its own
// hierarchy; the rest runs on the main thread, where notifications and after-load steps go out.
// Transform values are read by the per-kind counter of their binding; unbound records are skipped.

// Every transform binding except those on `skip` (the animator's own transform).
void WriteTransformBindings(const AnimatorGenericBindings& bindings, const ValueArray& values, const Transform* skip);
bool NeedsRootTransformWrite(const AnimatorGenericBindings& bindings, bool rootMotionApplied);
// The root's position and rotation unless root motion is applied, its scale always; then the
// pending changes are sent.
void WriteRootTransform(const AnimatorGenericBindings& bindings, const ValueArray& values, Transform& root,
                        bool rootMotionApplied);
// Local position and rotation of every bound node but the root node; no scale, no change test.
void WriteSkeletonPose(const SkeletonTransformBindings& bindings, const kinovo::SkeletonPose& localPose);
// World position and rotation of every exposed transform, notified.
void WriteExposedTransforms(const SkeletonTransformBindings& bindings, const kinovo::SkeletonPose& globalPose);
// A target whose values changed gets one after-load step (mode 16) per run of changes on it.
void WriteBoundFloats(const AnimatorGenericBindings& bindings, const ValueArray& values);
void WriteBoundObjectReferences(const AnimatorGenericBindings& bindings, const ValueArray& values);
void SendAnimatedTransformChanges(Transform& root);

// The after-load mode of an object whose fields the animation wrote.
constexpr int32_t kAfterLoadAnimated = 16;
