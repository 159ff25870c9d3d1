/*
 * Turns a serialized radius, total height, axis and centre into a kit capsule, which is described
 * by a radius and half the length of its cylinder. GetScaledDimensions does that conversion for
 * creation, the setters, scale changes and bounds, so they agree on the size. The axis never
 * enters the geometry: GetAxisRotation adds it to the rotation wherever a frame or pose is built.
 * A change of axis therefore needs both new dimensions and a new pose.
 */
#include "Runtime/Physics3D/Components/CapsuleCollider.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr float kSmallestLength = 0.00001f;

float Axis(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Directions outside 0..2 lie along x, as the axis rotation treats them.
int DirectionAxis(int32_t direction)
{
    return direction == 1 || direction == 2 ? int(direction) : 0;
}
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelIdentifier label)
    : Collider(label)
{
}

template <class TransferT>
void CapsuleCollider::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    // The fields below are plain numbers and hold no object references, so a remap has nothing to
    // visit in them.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Align();
        transfer.Transfer(m_Radius, "m_Radius", 0x800);
        transfer.Transfer(m_Height, "m_Height", 0x800);
        transfer.Transfer(m_Direction, "m_Direction");
        transfer.Transfer(m_Center, "m_Center");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(CapsuleCollider)

template void CapsuleCollider::Transfer(BinaryWriteTransfer&);
template void CapsuleCollider::Transfer(BinaryReadTransfer&);
template void CapsuleCollider::Transfer(SwappedReadTransfer&);
template void CapsuleCollider::Transfer(SafeReadTransfer&);
template void CapsuleCollider::Transfer(TypeTreeTransfer&);

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

void CapsuleCollider::ResetWithContext()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds))
    {
        // The capsule is to stand along y, so the wider of the two horizontal extents becomes the
        // radius and the full y size the height.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f::zero);
    }
    m_Direction = 1;
    TransformChanged(kChangedByCollider);
}

void CapsuleCollider::AfterLoad(int32_t mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        // SetCenter was handed the stored centre, which compares equal and sends no notice, so the
        // shape's frame is refreshed explicitly.
        TransformChanged(kChangedByCollider);
    }
    Collider::AfterLoad(mode);
}

// The scale along the axis stretches the height, the larger of the other two scales the radius.
// The caps are then taken off the height to leave the cylinder. Radius 0.5 and height 2 along y
// under scale (1, 3, 2) give a radius of 1, a scaled height of 6 and a length of 4. When the caps
// use up the whole height, as with radius 0.5 and height 1 at unit scale, the length is the
// smallest one and the shape is nearly a sphere.
void CapsuleCollider::GetScaledDimensions(float& radius, float& length, const Vector3f& multiplier) const
{
    const Vector3f s = LossyScaleOf(GetTransform());
    const Vector3f scaled(s.x * multiplier.x, s.y * multiplier.y, s.z * multiplier.z);
    const int d = DirectionAxis(m_Direction);
    const int a = (d + 1) % 3;
    const int b = (d + 2) % 3;
    const float r0 = m_Radius * std::max(std::fabs(Axis(scaled, a)), std::fabs(Axis(scaled, b)));
    radius = AtLeastKitDimension(r0, kSmallestLength);
    const float height = AtLeastKitDimension(std::fabs(m_Height * Axis(scaled, d)), kSmallestLength);
    // A non-finite radius leaves the cylinder at its smallest length too.
    length = std::isfinite(r0) ? AtLeastKitDimension(height - 2.0f * r0, kSmallestLength) : kSmallestLength;
}

// Quarter turns that lay the kit's x axis along y (about z) or along z (about y). They point it
// down the negative axis, which makes no difference to a capsule since both ends are alike. Any
// other direction gets no turn, in agreement with DirectionAxis.
Quaternionf CapsuleCollider::GetAxisRotation() const
{
    if (m_Direction == 1)
    {
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    }
    if (m_Direction == 2)
    {
        return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    }
    return Quaternionf::identity();
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    VorlaPhys::CapsuleGeometry geometry;
    // Without a capsule shape the new radius is just stored, and no mass update is asked for.
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(geometry))
    {
        return;
    }
    float scaledRadius = 0.0f;
    float length = 0.0f;
    GetScaledDimensions(scaledRadius, length);
    if (scaledRadius != geometry.radius)
    {
        geometry.radius = scaledRadius;
        m_Shape->setGeometry(geometry);
    }
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    VorlaPhys::CapsuleGeometry geometry;
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(geometry))
    {
        return;
    }
    float radius = 0.0f;
    float length = 0.0f;
    GetScaledDimensions(radius, length);
    // The kit stores half the cylinder's length, so a length of 4 is compared as 2. The radius in
    // the geometry is left as it was read.
    if (length * 0.5f != geometry.halfHeight)
    {
        geometry.halfHeight = length * 0.5f;
        m_Shape->setGeometry(geometry);
    }
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    const bool changed = !(center == m_Center);
    m_Center = center;
    if (changed && m_Shape != nullptr)
    {
        TransformChanged(kChangedByCollider | 3);
    }
}

void CapsuleCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
    {
        Cleanup();
    }
    float radius = 0.0f;
    float length = 0.0f;
    GetScaledDimensions(radius, length);
    CreateActorWithShape(VorlaPhys::CapsuleGeometry(radius, length * 0.5f), ignore);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
    {
        return;
    }
    float radius = 0.0f;
    float length = 0.0f;
    GetScaledDimensions(radius, length);
    m_Shape->setGeometry(VorlaPhys::CapsuleGeometry(radius, length * 0.5f));
}

Matrix4x4f CapsuleCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    // The right-hand rotation applies first: the capsule is turned onto its local axis, then
    // carried along by the object's rotation.
    matrix.SetTR(transform.TransformPoint(m_Center), NormalizeSafe(transform.GetRotation() * GetAxisRotation()));
    return matrix;
}

Matrix4x4f CapsuleCollider::GetWorldMatrix() const
{
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        Matrix4x4f identity;
        return identity.SetIdentity();
    }
    return GetShapeWorldMatrix(*transform);
}

void CapsuleCollider::TransformChanged(int32_t flags)
{
    TransformChangedWithShape(flags);
}

void CapsuleCollider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransform();
    if (m_Shape != nullptr && transform != nullptr && m_Shape->getActor() != nullptr)
    {
        m_Shape->getActor()->setGlobalPose(
            VorlaPhys::Transform(transform->TransformPoint(m_Center),
                                 NormalizeSafe(transform->GetRotation() * GetAxisRotation())),
            true);
    }
}

// Computed from the Transform and the fields, not asked of the kit. The half cylinder is rotated
// into the world, its absolute components give the reach of the cap centres, and the radius is
// added on each axis. Radius 1 and length 4 along y, with the object turned 90 degrees about z,
// give extents (3, 1, 1).
AABB CapsuleCollider::GetBounds()
{
    const Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr)
    {
        return Collider::GetBounds();
    }
    float radius = 0.0f;
    float length = 0.0f;
    GetScaledDimensions(radius, length);
    const int d = DirectionAxis(m_Direction);
    const Vector3f along(d == 0 ? length * 0.5f : 0.0f, d == 1 ? length * 0.5f : 0.0f, d == 2 ? length * 0.5f : 0.0f);
    const Vector3f u = Abs(RotateVectorByQuaternion(transform->GetRotation(), along));
    return AABB(transform->TransformPoint(m_Center), Vector3f(radius + u.x, radius + u.y, radius + u.z));
}
