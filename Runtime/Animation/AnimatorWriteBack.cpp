/*
 * Copies evaluated animation values from a ValueArray or a SkeletonPose into the scene objects
 * that an animator's bindings point to. Generic transform values pass through WritePosition,
 * WriteRotation and WriteScale, which pick between a change-tested setter and a plain store;
 * skeleton poses use the plain stores directly. Stored changes stay pending until
 * NotifyPendingChanges is called on the root, through WriteRootTransform or
 * SendAnimatedTransformChanges, so one of these has to follow the stores. Floats and object
 * references go through the setter of their own binding record, and AfterLoadRuns joins the
 * after-load steps they cause.
 */
#include "Runtime/Animation/AnimatorWriteBack.h"

#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToUnitQuaternion(const float4& q)
{
    // The value is normalized here so that a quaternion whose length is not exactly one does not
    // reach the transform as it stands.
    const float4 unit = kinovo::math::Normalize4(q);
    return Quaternionf(unit.x, unit.y, unit.z, unit.w);
}

void WritePosition(Transform& transform, const float4& value, bool changeTested)
{
    if (changeTested)
    {
        transform.SetLocalPositionIfChanged(ToVector3(value));
    }
    else
    {
        transform.StoreAnimatedPosition(ToVector3(value));
    }
}

void WriteRotation(Transform& transform, const float4& value, bool changeTested)
{
    if (changeTested)
    {
        transform.SetLocalRotationIfChanged(ToUnitQuaternion(value));
    }
    else
    {
        transform.StoreAnimatedRotation(ToUnitQuaternion(value));
    }
}

void WriteScale(Transform& transform, const float4& value, bool changeTested)
{
    if (changeTested)
    {
        transform.SetLocalScaleIfChanged(ToVector3(value));
    }
    else
    {
        transform.StoreAnimatedScale(ToVector3(value));
    }
}

// Calls the after-load step once per run of changes on one target.
class AfterLoadRuns
{
public:
    // Changes on targets A, A, B, A give three after-load steps, for A, B and A again, because a
    // run ends as soon as the target differs. A null target ends the current run and starts none.
    void Changed(Object* target)
    {
        if (target != m_Last)
        {
            Flush();
            m_Last = target;
        }
    }

    // The last run has no following target to end it, and there is no destructor that does, so the
    // caller must call this after its loop. Clearing m_Last makes a second call do nothing.
    void Flush()
    {
        if (m_Last != nullptr)
        {
            m_Last->AfterLoad(kAfterLoadAnimated);
            m_Last = nullptr;
        }
    }

private:
    Object* m_Last = nullptr;
};
} // namespace

void WriteTransformBindings(const AnimatorGenericBindings& bindings, const ValueArray& values, const Transform* skip)
{
    // The flag belongs to the whole binding set, so the choice of setter does not vary from record
    // to record.
    const bool changeTested = bindings.hasRectTransforms;
    uint32_t position = 0;
    uint32_t rotation = 0;
    uint32_t scale = 0;
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        const BoundProperty& record = bindings.transformBindings[i];
        // The cast is unchecked: a record of a position, rotation or scale kind must have a
        // Transform as its target.
        auto* target = static_cast<Transform*>(record.target);
        switch (record.kind)
        {
            case kBoundPosition:
                if (target != nullptr && target != skip && position < values.m_PositionCount)
                {
                    WritePosition(*target, values.m_PositionValues[position], changeTested);
                }
                // The counter advances even when the write was left out, because the value still
                // takes up its slot. With two position records, the first on a null target, the
                // second must read m_PositionValues[1], not [0].
                ++position;
                break;
            case kBoundRotation:
                if (target != nullptr && target != skip && rotation < values.m_QuaternionCount)
                {
                    WriteRotation(*target, values.m_QuaternionValues[rotation], changeTested);
                }
                ++rotation;
                break;
            case kBoundScale:
                if (target != nullptr && target != skip && scale < values.m_ScaleCount)
                {
                    WriteScale(*target, values.m_ScaleValues[scale], changeTested);
                }
                ++scale;
                break;
            default:
                break;
        }
    }
}

bool NeedsRootTransformWrite(const AnimatorGenericBindings& bindings, bool rootMotionApplied)
{
    // With root motion applied, position index 0, rotation index 0 and scale index -1 give false,
    // while scale index 2 gives true. Without root motion, a position index of 0 is enough for
    // true.
    if (rootMotionApplied || (bindings.rootPositionIndex == -1 && bindings.rootRotationIndex == -1))
    {
        return bindings.rootScaleIndex != -1;
    }
    return true;
}

void WriteRootTransform(const AnimatorGenericBindings& bindings, const ValueArray& values, Transform& root,
                        bool rootMotionApplied)
{
    const bool changeTested = bindings.hasRectTransforms;
    if (!rootMotionApplied)
    {
        // An index of -1 means the root has no such value. The sign is tested apart from the
        // bound, since the cast would turn -1 into 4294967295.
        if (bindings.rootPositionIndex >= 0 && uint32_t(bindings.rootPositionIndex) < values.m_PositionCount)
        {
            WritePosition(root, values.m_PositionValues[bindings.rootPositionIndex], changeTested);
        }
        if (bindings.rootRotationIndex >= 0 && uint32_t(bindings.rootRotationIndex) < values.m_QuaternionCount)
        {
            WriteRotation(root, values.m_QuaternionValues[bindings.rootRotationIndex], changeTested);
        }
    }
    if (bindings.rootScaleIndex >= 0 && uint32_t(bindings.rootScaleIndex) < values.m_ScaleCount)
    {
        WriteScale(root, values.m_ScaleValues[bindings.rootScaleIndex], changeTested);
    }
    // This runs even if no root value was written, so changes left pending by earlier stores still
    // go out.
    root.NotifyPendingChanges();
}

void WriteSkeletonPose(const SkeletonTransformBindings& bindings, const kinovo::SkeletonPose& localPose)
{
    // The smaller count bounds both arrays. The loop starts at 1 to leave the root node out, so a
    // count of 0 or 1 writes nothing.
    const uint64_t count = bindings.nodeCount < localPose.m_Count ? bindings.nodeCount : localPose.m_Count;
    for (uint64_t node = 1; node < count; ++node)
    {
        Transform* transform = bindings.nodeTransforms[node];
        if (transform == nullptr)
        {
            continue;
        }
        const xform& x = localPose.m_X[node];
        transform->StoreAnimatedPosition(ToVector3(x.t));
        transform->StoreAnimatedRotation(ToUnitQuaternion(x.q));
    }
}

void WriteExposedTransforms(const SkeletonTransformBindings& bindings, const kinovo::SkeletonPose& globalPose)
{
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
    {
        const ExposedTransform& exposed = bindings.exposedTransforms[i];
        if (exposed.transform == nullptr || exposed.skeletonNode < 0 ||
            uint32_t(exposed.skeletonNode) >= globalPose.m_Count)
        {
            continue;
        }
        const xform& x = globalPose.m_X[exposed.skeletonNode];
        // The pose passed in must already be in world space, as these values are set without any
        // conversion.
        exposed.transform->SetPositionAndRotation(ToVector3(x.t), ToUnitQuaternion(x.q));
    }
}

void WriteBoundFloats(const AnimatorGenericBindings& bindings, const ValueArray& values)
{
    AfterLoadRuns runs;
    // With 10 floats and an unbound tail of 3, the loop covers the first 7 records. The tail must
    // not be larger than floatCount, because the difference is held unsigned.
    const uint64_t count = bindings.floatCount - bindings.floatUnboundTail;
    for (uint64_t i = 0; i < count && i < values.m_FloatCount; ++i)
    {
        const BoundProperty& record = bindings.floatBindings[i];
        // Value i belongs to record i, so an unbound record ahead of the tail is passed over
        // without shifting the values after it. A false result from SetFloat skips both the
        // pending bit and the after-load step.
        if (record.kind == kUnboundProperty || !record.SetFloat(values.m_FloatValues[i]))
        {
            continue;
        }
        if (record.target != nullptr && record.target->IsDerivedFrom(kAnimatedRectTransformClassID))
        {
            // The float was written through the record and not through a transform setter, so the
            // position change has to be marked by hand for the next notification to carry it.
            static_cast<Transform*>(record.target)->AddPendingChanges(kPositionChanged);
        }
        runs.Changed(record.target);
    }
    runs.Flush();
}

void WriteBoundObjectReferences(const AnimatorGenericBindings& bindings, const ValueArray& values)
{
    AfterLoadRuns runs;
    for (uint64_t i = 0; i < bindings.objectReferenceCount && i < values.m_IntCount; ++i)
    {
        const BoundProperty& record = bindings.objectReferenceBindings[i];
        // References are read from the integer values, again with value i for record i. No tail is
        // subtracted here, so the kind test alone filters out unbound records.
        if (record.kind != kUnboundProperty && record.SetObjectReference(values.m_IntValues[i]))
        {
            runs.Changed(record.target);
        }
    }
    runs.Flush();
}

void SendAnimatedTransformChanges(Transform& root)
{
    // Sends pending changes without writing root values, for a frame in which WriteRootTransform
    // is not run.
    root.NotifyPendingChanges();
}
