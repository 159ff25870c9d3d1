/*
 * Keeps a kit box shape in step with a serialized size and centre. The two reach the kit by
 * different routes: the size becomes scaled half extents in the shape's geometry, the centre
 * becomes part of a pose. The setters store their value even without a shape, so a later Create
 * builds from the current size. Loading writes the fields directly, and AfterLoad then brings the
 * size of an existing shape up to date.
 */
#include "Runtime/Physics3D/Components/BoxCollider.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <type_traits>

namespace
{
constexpr float kSmallestHalfExtent = 1.1920929e-7f;
} // namespace

BoxCollider::BoxCollider(MemLabelIdentifier label)
    : Collider(label)
{
}

template <class TransferT>
void BoxCollider::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.DeclareVersion(2);
        transfer.Align();
        bool readSize = true;
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            // Older records stored half the size.
            if (!transfer.FileVersionEquals(2))
            {
                // Halving the current size first means that extents the read leaves untouched
                // convert back to the same size. A stored half size of 0.5 becomes a size of 1.
                Vector3f extents = m_Size * 0.5f;
                transfer.Transfer(extents, "m_Extents");
                m_Size = extents * 2.0f;
                readSize = false;
            }
        }
        if (readSize)
        {
            transfer.Transfer(m_Size, "m_Size", 0x800);
        }
        transfer.Transfer(m_Center, "m_Center");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(BoxCollider)

template void BoxCollider::Transfer(BinaryWriteTransfer&);
template void BoxCollider::Transfer(BinaryReadTransfer&);
template void BoxCollider::Transfer(SwappedReadTransfer&);
template void BoxCollider::Transfer(SafeReadTransfer&);
template void BoxCollider::Transfer(TypeTreeTransfer&);

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f::zero;
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ResetWithContext()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds))
    {
        // Bounds hold half sizes, hence the doubling: an extent of 0.5 gives a size of 1. Going
        // through the setters lets an existing shape follow.
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        SetCenter(Vector3f::zero);
    }
}

void BoxCollider::AfterLoad(int32_t mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::AfterLoad(mode);
}

Vector3f BoxCollider::GetHalfExtents(const Vector3f& multiplier) const
{
    const Vector3f scale = LossyScaleOf(GetTransform());
    const auto axis = [](float s, float k, float size)
    {
        // The absolute value lets a mirroring scale give a valid box: scale -3 and size 2 give a
        // half extent of 3. A zero scale falls back to the smallest extent.
        return AtLeastKitDimension(std::fabs(s * k * size * 0.5f), kSmallestHalfExtent);
    };
    return Vector3f(axis(scale.x, multiplier.x, m_Size.x), axis(scale.y, multiplier.y, m_Size.y),
                    axis(scale.z, multiplier.z, m_Size.z));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // Stored before the shape is looked at, because GetHalfExtents reads m_Size.
    m_Size = size;
    if (m_Shape == nullptr)
    {
        return;
    }
    VorlaPhys::BoxGeometry geometry;
    // The kit rebuilds the actor's collision for every new geometry; an unchanged one is kept.
    if (m_Shape->getBoxGeometry(geometry) && !(geometry.halfExtents == GetHalfExtents()))
    {
        geometry.halfExtents = GetHalfExtents();
        m_Shape->setGeometry(geometry);
    }
    UpdateRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    const bool changed = !(center == m_Center);
    m_Center = center;
    if (changed && m_Shape != nullptr)
    {
        TransformChanged(kChangedByCollider | 3);
    }
}

void BoxCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
    {
        Cleanup();
    }
    CreateActorWithShape(VorlaPhys::BoxGeometry(GetHalfExtents()), ignore);
}

// Recomputes the extents from the Transform's present scale. Unlike SetSize it sets them without
// comparing and does not call for a mass update.
void BoxCollider::ScaleChanged()
{
    VorlaPhys::BoxGeometry geometry;
    if (m_Shape != nullptr && m_Shape->getBoxGeometry(geometry))
    {
        geometry.halfExtents = GetHalfExtents();
        m_Shape->setGeometry(geometry);
    }
}

Matrix4x4f BoxCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    // A box about its object's own origin is where the object is: one walk up the hierarchy gives both.
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    if (!(m_Center == Vector3f::zero))
    {
        // The centre is in scaled local space, so it needs the full transform: centre (1, 0, 0)
        // under scale 2 lies 2 units from the object's origin.
        position = transform.TransformPoint(m_Center);
    }
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

void BoxCollider::TransformChanged(int32_t flags)
{
    TransformChangedWithShape(flags);
}

// A pose holds no scale, so scale shows up here just in where the centre lands. The rotation is
// normalized because a pose needs a unit quaternion.
void BoxCollider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransform();
    if (m_Shape != nullptr && transform != nullptr && m_Shape->getActor() != nullptr)
    {
        m_Shape->getActor()->setGlobalPose(
            VorlaPhys::Transform(transform->TransformPoint(m_Center), NormalizeSafe(transform->GetRotation())), true);
    }
}
