/*
 * Tracks when an obstacle's world shape has changed enough to matter and supplies that shape for
 * carving. Transform messages only set change bits; UpdateChangeTracking later measures the real
 * change against the last snapshot and raises m_ShapeVersion when the shape should be taken again.
 * Loading, resetting and registering set kForceRefresh, which makes the next update raise the
 * version without measuring. With m_CarveOnlyStationary on, the version rises when movement starts
 * and again after enough rest, while the movement between does not raise it. GetCarveShape works
 * from the current transform, not from the snapshot.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Navigation/Carving/ObstacleFootprint.h"
#include "Runtime/Navigation/NavComponentValues.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace VorlaNav;

namespace
{
// Serves as the floor for extents and for the change thresholds, so with a m_MoveThreshold of 0 a
// shift must still exceed 1e-5 to count.
constexpr float kMinimumSize = 1e-5f;
constexpr float kFitStep = 0.001f;

// Rounds to the nearest thousandth: 0.4996 is 499.6 steps, plus 0.5 gives 500.1, floored to 500,
// so 0.5.
float RoundToFitStep(float value)
{
    return std::floor(value / kFitStep + 0.5f) * kFitStep;
}

Vector3f RoundToFitStep(const Vector3f& v)
{
    return Vector3f(RoundToFitStep(v.x), RoundToFitStep(v.y), RoundToFitStep(v.z));
}

// A mirrored object has negative scale; dropping the sign keeps the scaled extents from turning
// negative.
Vector3f AbsoluteScale(const Vector3f& scale)
{
    return Vector3f(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label)
    : Behaviour(label)
{
}

void NavMeshObstacle::InitializeClass()
{
    RegisterMessageHandler(
        kClassID, kTransformChanged,
        [](Object* receiver, int32_t, MessageData& data)
        { static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt()); },
        kMessageParamInt);
    RegisterMessageHandler(
        kClassID, kDidVelocityChange,
        [](Object* receiver, int32_t, MessageData& data)
        {
            // A message without a velocity is ignored.
            if (const Vector3f* velocity = data.GetPointer<Vector3f>())
            {
                static_cast<NavMeshObstacle*>(receiver)->OnVelocityChanged(*velocity);
            }
        },
        kMessageParamVelocityChange);
}

template <class TransferT>
void NavMeshObstacle::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // The fields below hold no object references, so a remap is done once the base class has run.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        return;
    }
    else
    {
        transfer.DeclareVersion(kLayoutVersion);
        transfer.Transfer(m_Shape, "m_Shape");
        transfer.Transfer(m_Extents, "m_Extents", kMathRecordMetaFlag);
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        transfer.Transfer(m_Carve, "m_Carve");
        transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
        transfer.Align();
        transfer.Transfer(m_Center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            if (transfer.FileVersionAtMost(1))
            {
                // Version 1 stored a capsule by radius and full height, standing on its origin.
                // The values here apply if a field is absent: height 2 gives a half height of 1
                // and a centre at y = 1, so the capsule spans y 0 to 2.
                float radius = 0.5f;
                float height = 2.0f;
                transfer.Transfer(radius, "m_Radius");
                transfer.Transfer(height, "m_Height");
                m_Shape = kShapeCapsule;
                m_Extents = Vector3f(radius, height * 0.5f, radius);
                m_Center.y = height * 0.5f;
                m_CarveOnlyStationary = false;
            }
            else if (transfer.FileVersionEquals(2))
            {
                Vector3f size(1.0f, 2.0f, 1.0f);
                transfer.Transfer(size, "m_Size", kMathRecordMetaFlag);
                // Version 2 stored one size for both shapes. A box halves all three parts and
                // keeps the centre read above; a capsule takes x and z as radii unhalved and
                // halves only the height, so (1, 2, 1) becomes box extents (0.5, 1, 0.5) but
                // capsule extents (1, 1, 1).
                if (m_Shape == kShapeBox)
                {
                    m_Extents = size * 0.5f;
                }
                else
                {
                    m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
                    m_Center.y = size.y * 0.5f;
                }
                m_CarveOnlyStationary = false;
            }
        }
    }
}

template void NavMeshObstacle::Transfer(TypeTreeTransfer&);

void NavMeshObstacle::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void NavMeshObstacle::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void NavMeshObstacle::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void NavMeshObstacle::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "NavMeshObstacle", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void NavMeshObstacle::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the obstacle as it was.
void NavMeshObstacle::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The read writes into the members directly, so all it can touch, the base class's game object
    // and enabled byte included, is copied first. A serialized field added later needs a copy and
    // a restore here too.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const int32_t shape = m_Shape;
    const Vector3f center = m_Center;
    const Vector3f extents = m_Extents;
    const bool carve = m_Carve;
    const bool onlyStationary = m_CarveOnlyStationary;
    const float threshold = m_MoveThreshold;
    const float timeToStationary = m_TimeToStationary;
    transfer.TransferRoot(*this, "NavMeshObstacle");
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Shape = shape;
        m_Center = center;
        m_Extents = extents;
        m_Carve = carve;
        m_CarveOnlyStationary = onlyStationary;
        m_MoveThreshold = threshold;
        m_TimeToStationary = timeToStationary;
    }
}

void NavMeshObstacle::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // Loaded fields can alter the shape without any transform message, so the refresh has to be
    // forced.
    m_ChangeFlags |= kForceRefresh;
}

void NavMeshObstacle::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_Shape != kShapeBox)
    {
        m_Shape = kShapeCapsule;
    }
    // An infinite extent is no size either: it would reach every agent and every tile.
    m_Extents = Vector3f(FiniteAtLeast(m_Extents.x, kMinimumSize), FiniteAtLeast(m_Extents.y, kMinimumSize),
                         FiniteAtLeast(m_Extents.z, kMinimumSize));
    // Zero is legal for both: the threshold is raised to kMinimumSize where it is used, and a zero
    // wait ends movement at the first still update with a positive time step.
    m_MoveThreshold = AtLeast(m_MoveThreshold, 0.0f);
    m_TimeToStationary = AtLeast(m_TimeToStationary, 0.0f);
    // Not range-checked, but a centre that is not finite would place the shape nowhere.
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y) || !std::isfinite(m_Center.z))
    {
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
}

void NavMeshObstacle::Reset()
{
    Behaviour::Reset();
    m_Shape = kShapeBox;
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
    m_ChangeFlags |= kForceRefresh;
}

// Fits the shape to the renderer's local bounds, or uses a default size when there is no game
// object or no bounds. An unknown shape is reported and leaves everything unchanged.
void NavMeshObstacle::ResetWithContext()
{
    if (m_Shape != kShapeBox && m_Shape != kShapeCapsule)
    {
        ErrorStringObject(kUnknownObstacleShapeError, GetInstanceID());
        return;
    }
    AABB box;
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const bool fitted = gameObject != nullptr && GetRendererLocalAABB(*gameObject, box);
    if (!fitted)
    {
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = m_Shape == kShapeBox ? Vector3f(0.5f, 0.5f, 0.5f) : Vector3f(0.5f, 1.0f, 0.5f);
    }
    else if (m_Shape == kShapeBox)
    {
        m_Center = RoundToFitStep(box.m_Center);
        m_Extents = RoundToFitStep(box.m_Extent);
    }
    else
    {
        m_Center = RoundToFitStep(box.m_Center);
        const Vector3f extents = RoundToFitStep(box.m_Extent);
        // The round cross-section takes the wider horizontal side: extents (0.3, 1, 0.5) give
        // radius 0.5. The corners of the bounds can still lie outside it.
        const float radius = RoundToFitStep(std::max(extents.x, extents.z));
        m_Extents = Vector3f(radius, extents.y, radius);
    }
    m_ChangeFlags |= kForceRefresh;
}

void NavMeshObstacle::AddToUpdateLists()
{
    // An index of -1 means unregistered, so a repeated call does not register twice. The refresh
    // below is forced even when there is no manager.
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex == -1)
    {
        manager->RegisterObstacle(*this, m_ManagerIndex);
    }
    m_ChangeFlags |= kForceRefresh;
}

void NavMeshObstacle::RemoveFromUpdateLists()
{
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
    {
        manager->UnregisterObstacle(m_ManagerIndex);
    }
}

// Only notes what kind of change occurred. The bits add up over several messages until
// TakeSnapshot clears them.
void NavMeshObstacle::OnTransformChanged(int32_t mask)
{
    if ((mask & ::kPositionChanged) != 0)
    {
        m_ChangeFlags |= kMovedFlag;
    }
    if ((mask & ::kRotationChanged) != 0)
    {
        m_ChangeFlags |= kTurnedFlag;
    }
    if ((mask & ::kScaleChanged) != 0)
    {
        m_ChangeFlags |= kScaledFlag;
    }
}

Transform* NavMeshObstacle::GetTransform() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
}

// Compares squared values against the snapshot, and only for the kinds of change flagged. A false
// result leaves flags and snapshot alone, so slow drift adds up: with threshold 0.1, three moves
// of 0.04 in one direction pass at the third, at 0.12.
bool NavMeshObstacle::HasChanged(float threshold) const
{
    if (m_ChangeFlags == 0)
    {
        return false;
    }
    if ((m_ChangeFlags & kForceRefresh) != 0)
    {
        return true;
    }
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        return false;
    }
    const float limit = threshold * threshold;
    if ((m_ChangeFlags & kMovedFlag) != 0 && SqrMagnitude(transform->GetPosition() - m_SnapshotPosition) > limit)
    {
        return true;
    }
    if ((m_ChangeFlags & kTurnedFlag) != 0)
    {
        // A quaternion and its negation are the same rotation, hence the absolute value. The cap
        // at 1 matters because rounding can push the dot product above it, where acos gives NaN
        // and the test below would fail.
        const float cosine = std::min(std::fabs(Dot(m_SnapshotRotation, transform->GetRotation())), 1.0f);
        const float angle = 2.0f * std::acos(cosine);
        // Weighs the turn by size, as a large obstacle sweeps further for the same angle. With
        // scale (1, 1, 1), extents (0.5, 1, 0.5) and threshold 0.1, the factors are 3 and 1.5, so
        // angle squared times 4.5 must exceed 0.01: about 2.7 degrees.
        if (angle * angle * SqrMagnitude(m_SnapshotScale) * m_SnapshotSize > limit)
        {
            return true;
        }
    }
    if ((m_ChangeFlags & kScaledFlag) != 0 &&
        SqrMagnitude(m_SnapshotScale - transform->GetLossyScale()) * m_SnapshotSize > limit)
    {
        return true;
    }
    return false;
}

void NavMeshObstacle::TakeSnapshot()
{
    if (const Transform* transform = GetTransform())
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetLossyScale();
    }
    // Kept as a squared length, to match the squared limit in HasChanged. Size and flags are
    // updated even without a transform, while the old pose then stays.
    m_SnapshotSize = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

void NavMeshObstacle::UpdateChangeTracking(float deltaTime)
{
    const float threshold = std::max(m_MoveThreshold, kMinimumSize);
    // The snapshot clears the flags, so the HasChanged calls further down return false in this
    // update and the version rises only once for the refresh, unless a running rest period also
    // ends now.
    if ((m_ChangeFlags & kForceRefresh) != 0)
    {
        ++m_ShapeVersion;
        TakeSnapshot();
    }
    if (!m_CarveOnlyStationary)
    {
        if (HasChanged(threshold))
        {
            ++m_ShapeVersion;
            TakeSnapshot();
        }
        // Cleared so that switching m_CarveOnlyStationary on later starts from rest.
        m_Moving = 0;
        m_StationaryTimer = 0.0f;
        return;
    }
    if (m_Moving != 0)
    {
        // While moving, a tenth of the threshold already counts as motion, 0.01 for 0.1, so a slow
        // creep keeps restarting the wait. The new snapshot makes the next update measure from
        // here.
        if (HasChanged(std::max(0.1f * m_MoveThreshold, kMinimumSize)))
        {
            m_StationaryTimer = 0.0f;
            TakeSnapshot();
            return;
        }
        m_StationaryTimer += deltaTime;
        // The wait must be exceeded, not just met: with 0.5 and steps of 0.25, the third still
        // update ends the movement.
        if (m_StationaryTimer > m_TimeToStationary)
        {
            m_Moving = 0;
            ++m_ShapeVersion;
        }
        return;
    }
    if (HasChanged(threshold))
    {
        m_Moving = 1;
        m_StationaryTimer = 0.0f;
        ++m_ShapeVersion;
        TakeSnapshot();
    }
}

Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* transform = GetTransform();
    const Vector3f s = AbsoluteScale(transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f));
    if (m_Shape == kShapeCapsule)
    {
        // A capsule stays round under uneven scale by using the larger horizontal factor, and its
        // z extent is not used: extents (0.5, 1, 0.5) at scale (2, 1, -3) give radius 1.5 and half
        // height 1.
        const float radius = m_Extents.x * std::max(s.x, s.z);
        return Vector3f(radius, m_Extents.y * s.y, radius);
    }
    return Vector3f(m_Extents.x * s.x, m_Extents.y * s.y, m_Extents.z * s.z);
}

void NavMeshObstacle::GetWorldShape(Vector3f& centre, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        centre = m_Center;
        xAxis = Vector3f(1.0f, 0.0f, 0.0f);
        yAxis = Vector3f(0.0f, 1.0f, 0.0f);
        zAxis = Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    // The centre goes through the full transform, scale included, but the axes are only rotated
    // and keep unit length. The scale is already in GetScaledExtents, so scaled axes would count
    // it twice.
    centre = transform->TransformPoint(m_Center);
    const Quaternionf rotation = transform->GetRotation();
    xAxis = RotateVectorByQuaternion(rotation, Vector3f(1.0f, 0.0f, 0.0f));
    yAxis = RotateVectorByQuaternion(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    zAxis = RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, 1.0f));
}

void NavMeshObstacle::GetCarveShape(CarveShape& shape) const
{
    shape.kind = m_Shape;
    shape.extents = GetScaledExtents();
    GetWorldShape(shape.position, shape.xAxis, shape.yAxis, shape.zAxis);
    // Needs the extents and axes filled in above, since the world box around a turned shape
    // depends on both.
    const Vector3f half = m_Shape == kShapeBox
                              ? BoxHalfExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis)
                              : CapsuleHalfExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
    shape.bounds = MinMaxAABB(shape.position - half, shape.position + half);
}
