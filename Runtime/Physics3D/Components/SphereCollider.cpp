/*
 * Keeps a kit sphere shape in step with a radius and a local centre. Create builds the shape from
 * GetScaledRadius, which folds the transform's lossy scale into one factor, since a sphere cannot
 * stretch per axis. SetRadius and ScaleChanged then replace the geometry on the existing shape,
 * while a changed centre goes through TransformChanged. A null m_Shape is a normal state: the
 * setters then only store their values, and the next Create picks them up.
 */
#include "Runtime/Physics3D/Components/SphereCollider.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr float kSmallestRadius = 0.00001f;
} // namespace

SphereCollider::SphereCollider(MemLabelIdentifier label)
    : Collider(label)
{
}

template <class TransferT>
void SphereCollider::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    // The remap pass gets only what the base class transfers, as radius and centre refer to no
    // other object.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.DeclareVersion(2);
        transfer.Align();
        transfer.Transfer(m_Radius, "m_Radius", 0x800);
        transfer.Transfer(m_Center, "m_Center");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(SphereCollider)

template void SphereCollider::Transfer(BinaryWriteTransfer&);
template void SphereCollider::Transfer(BinaryReadTransfer&);
template void SphereCollider::Transfer(SwappedReadTransfer&);
template void SphereCollider::Transfer(SafeReadTransfer&);
template void SphereCollider::Transfer(TypeTreeTransfer&);

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::ResetWithContext()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds))
    {
        // AABB extents are half sizes, so extents (1, 2, 0.5) give a radius of 2. The sphere
        // reaches the farthest faces, but the corners of the box may stick out.
        SetRadius(std::max({bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z}));
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetCenter(Vector3f::zero);
    }
}

void SphereCollider::AfterLoad(int32_t mode)
{
    if (m_Shape != nullptr)
    {
        // SetRadius compares with the shape's geometry and not with the old field, so passing the
        // field to itself still updates the shape after a load.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::AfterLoad(mode);
}

float SphereCollider::GetScaledRadius(const Vector3f& multiplier) const
{
    const Vector3f s = LossyScaleOf(GetTransform());
    // Absolute values let a mirrored axis count by its size: radius 0.5 under scale (2, -3, 1)
    // gives 0.5 * 3 = 1.5.
    const float largest =
        std::max({std::fabs(s.x * multiplier.x), std::fabs(s.y * multiplier.y), std::fabs(s.z * multiplier.z)});
    return AtLeastKitDimension(std::fabs(m_Radius * largest), kSmallestRadius);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
    {
        return;
    }
    VorlaPhys::SphereGeometry geometry;
    // The kit rebuilds the actor's collision for every new geometry; an unchanged one is kept.
    if (m_Shape->getSphereGeometry(geometry) && geometry.radius != GetScaledRadius())
    {
        m_Shape->setGeometry(VorlaPhys::SphereGeometry(GetScaledRadius()));
    }
    // Runs even when the geometry was kept, but not without a shape.
    UpdateRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    // Compare before storing: `center` may be a reference to m_Center itself, and after the store
    // the two would match in any case.
    const bool changed = !(center == m_Center);
    m_Center = center;
    if (changed && m_Shape != nullptr)
    {
        TransformChanged(kChangedByCollider | 3);
    }
}

void SphereCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
    {
        Cleanup();
    }
    CreateActorWithShape(VorlaPhys::SphereGeometry(GetScaledRadius()), ignore);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
    {
        m_Shape->setGeometry(VorlaPhys::SphereGeometry(GetScaledRadius()));
    }
}

Matrix4x4f SphereCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    // Scale is left out of the matrix because the radius already contains it; the centre gets its
    // share through TransformPoint.
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation());
    return matrix;
}

void SphereCollider::TransformChanged(int32_t flags)
{
    TransformChangedWithShape(flags);
}

void SphereCollider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransform();
    if (m_Shape != nullptr && transform != nullptr && m_Shape->getActor() != nullptr)
    {
        // The actor is placed at the sphere's centre, not at the transform's origin, and the
        // rotation is normalised for the pose.
        m_Shape->getActor()->setGlobalPose(
            VorlaPhys::Transform(transform->TransformPoint(m_Center), NormalizeSafe(transform->GetRotation())), true);
    }
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
    {
        return Collider::GetBounds();
    }
    const float r = GetScaledRadius();
    return AABB(GetWorldCenter(), Vector3f(r, r, r));
}
