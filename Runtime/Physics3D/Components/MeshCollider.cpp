/*
 * Gives a mesh a kit shape, convex or made of triangles, and rebuilds it when the mesh, the convex
 * switch or the transform calls for it. Create removes the old shape, GetKitMesh finds or cooks
 * the kit mesh, and CreateShapeForMesh builds the shape or defers a message saying why it cannot.
 * m_SharedKitMesh carries ownership between these steps: a shared kit mesh belongs to the Mesh,
 * while a private one is released by this collider. Since GetKitMesh rewrites that flag, code that
 * still has an old kit mesh to release must do so, or read the flag, beforehand.
 */
#include "Runtime/Physics3D/Components/MeshCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <type_traits>

namespace
{
constexpr const char* kConcaveTriggerRefused = "Triggers on concave MeshColliders are not supported";
constexpr const char* kConcaveTriggerMessage =
    "Non-convex MeshCollider cannot be used as a trigger in Vorla 5.\nIf you want to use this mesh as a trigger you "
    "have to make the MeshCollider convex.";
constexpr const char* kConcaveDynamicMessage =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Vorla 5.\nIf you want to use a "
    "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
// Off-diagonal entries of the world scale matrix up to this size count as no shear: 0.005 still
// uses the shared kit mesh, 0.02 has a private one cooked.
constexpr float kLargestShear = 0.01f;
// Geometry scales this small or smaller make no kit geometry.
constexpr float kSmallestGeometryScale = 1e-6f;

// The shape may hold a kit mesh owned by the Mesh being deleted, so the shape has to go.
void OnMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

bool IsActiveAndEnabled(const Collider& collider)
{
    Vorla::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider.GetEnabled();
}

// Leaves out the enabled switch, so the setters rebuild the shape of a disabled collider too.
bool IsActive(const Collider& collider)
{
    Vorla::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

MeshCollider::MeshCollider(MemLabelIdentifier label)
    : Collider(label)
    , m_MeshUser(this)
{
}

MeshCollider::~MeshCollider()
{
    Cleanup();
}

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyMeshDelete, &OnMeshDeleted);
}

template <class TransferT>
void MeshCollider::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(m_Convex, "m_Convex");
        transfer.Align();
    }
    // Outside the condition above because this is a reference, which remapping has to see.
    transfer.Transfer(m_Mesh, "m_Mesh");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(MeshCollider)

template void MeshCollider::Transfer(BinaryWriteTransfer&);
template void MeshCollider::Transfer(BinaryReadTransfer&);
template void MeshCollider::Transfer(SwappedReadTransfer&);
template void MeshCollider::Transfer(SafeReadTransfer&);
template void MeshCollider::Transfer(TypeTreeTransfer&);

void MeshCollider::CleanupBeforeDelete()
{
    // The whole clean-up here: the base's destructor would release the shape but not a private
    // kit mesh.
    Cleanup();
    Collider::CleanupBeforeDelete();
}

void MeshCollider::Reset()
{
    Collider::Reset();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // Adopts the mesh of the object's filter just when none is set, so a chosen mesh survives a
    // reset.
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        if (auto* filter = static_cast<MeshFilter*>(gameObject->FindComponentDerivedFrom(MeshFilter::kClassID)))
        {
            const PPtr<Mesh> shared = filter->GetSharedMeshRef();
            if (!(shared == m_Mesh))
            {
                m_Mesh = shared;
                if (IsActive(*this))
                {
                    Create(nullptr);
                }
            }
        }
    }
    m_Convex = false;
}

void MeshCollider::AfterLoad(int32_t mode)
{
    // A shape at this point means the fields were loaded over a live collider, so the shape may no
    // longer match them. The type of its geometry shows which convex setting it was built with.
    if (m_Shape != nullptr)
    {
        const bool shapeIsConvex = m_Shape->getGeometryType() == VorlaPhys::GeometryType::eCONVEXMESH;
        if (m_Convex != shapeIsConvex)
        {
            SetConvex(m_Convex);
        }
        if (m_Shape != nullptr)
        {
            // If SetConvex has just rebuilt the shape, m_MeshAtCreation already names the loaded
            // mesh and this returns without a second build.
            SetMesh(m_Mesh);
        }
    }
    Collider::AfterLoad(mode);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    // A refusal leaves the state as it was. To make a concave collider a trigger, convex has to be
    // switched on first.
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    // The counterpart of the check in SetIsTrigger: the trigger has to be switched off before
    // convex is.
    if (GetIsTrigger() && !convex)
    {
        ErrorStringObject(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (IsActive(*this))
    {
        Create(nullptr);
    }
}

void MeshCollider::SetMesh(PPtr<Mesh> mesh)
{
    // Compares with the mesh of the last creation, not with m_Mesh, because AfterLoad passes
    // m_Mesh itself and would otherwise never cause a rebuild.
    if (mesh.GetInstanceID() == m_MeshAtCreation)
    {
        return;
    }
    m_Mesh = mesh;
    if (IsActive(*this))
    {
        Create(nullptr);
    }
}

Mesh* MeshCollider::ResolveMesh() const
{
    return dynamic_cast<Mesh*>(DereferenceInstanceID(m_Mesh.GetInstanceID()));
}

// The result is a ConvexMesh or a TriangleMesh according to m_Convex, and callers cast by that
// same switch. The scale has meaning just for a non-null result, and a null result leaves
// m_SharedKitMesh unchanged.
void* MeshCollider::GetKitMesh(Vector3f& scale)
{
    Mesh* mesh = ResolveMesh();
    const Transform* transform = GetTransform();
    if (mesh == nullptr || transform == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
    {
        return nullptr;
    }
    Matrix4x4f localToWorld;
    const uint8_t kind = transform->CalculateLocalToWorldMatrix(localToWorld);
    const Matrix4x4f matrix = transform->GetWorldScaleMatrix();
    bool plain = (kind & kNonUniformScaleKind) == 0;
    // Even a transform marked as non-uniform can use the shared kit mesh if its matrix comes down
    // to three non-negative axis scales. Diagonal (2,1,1) without shear does; (-1,1,1) mirrors and
    // does not.
    if (!plain)
    {
        plain = true;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                const float value = matrix.Get(row, column);
                // Written as a negated comparison, so a NaN on the diagonal passes here and is
                // turned away by the finite check further down.
                plain = plain && (row == column ? !(value < 0.0f) : std::fabs(value) <= kLargestShear);
            }
        }
    }
    if (!plain)
    {
        void* cooked = PhysicsModule::CreateKitMesh(*mesh, m_Convex, matrix, kind);
        if (cooked == nullptr)
        {
            return nullptr;
        }
        // The matrix went into the cooking, so a further scale would apply it twice.
        scale = Vector3f(1.0f, 1.0f, 1.0f);
        m_SharedKitMesh = false;
        return cooked;
    }
    // An infinite or NaN axis makes the sum of the three non-finite, so one test covers them;
    // (1,0,1) fails on its y axis.
    scale = Vector3f(matrix.Get(0, 0), matrix.Get(1, 1), matrix.Get(2, 2));
    // A zero or broken axis makes no geometry the kit takes.
    if (!(scale.x > kSmallestGeometryScale && scale.y > kSmallestGeometryScale && scale.z > kSmallestGeometryScale) ||
        !std::isfinite(scale.x + scale.y + scale.z))
    {
        return nullptr;
    }
    void* shared = m_Convex ? mesh->GetCollisionConvexMesh() : mesh->GetCollisionTriangleMesh();
    if (shared != nullptr)
    {
        m_SharedKitMesh = true;
    }
    return shared;
}

void MeshCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
    {
        // Has to come before GetKitMesh, since Cleanup reads m_SharedKitMesh to decide whether the
        // old kit mesh is released.
        Cleanup();
    }
    m_MeshAtCreation = m_Mesh.GetInstanceID();
    Vector3f scale;
    void* kitMesh = GetKitMesh(scale);
    if (kitMesh == nullptr)
    {
        return;
    }
    // An earlier creation that was refused a shape leaves the collider registered with its mesh,
    // and Cleanup was skipped because there was no shape. The old link is therefore cut here.
    m_MeshUser.Clear();
    if (Mesh* mesh = ResolveMesh())
    {
        mesh->GetUsers().AddUser(m_MeshUser);
    }
    CreateShapeForMesh(kitMesh, ignore, scale);
}

void MeshCollider::CreateShapeForMesh(void* kitMesh, const Rigidbody* ignore, const Vector3f& scale)
{
    if (kitMesh == nullptr)
    {
        return;
    }
    // Withdraws the message of an earlier attempt, which this one may make untrue.
    GetDeferredMessage().node.Unlink();
    if (m_Convex)
    {
        CreateActorWithShape(VorlaPhys::ConvexMeshGeometry(static_cast<VorlaPhys::ConvexMesh*>(kitMesh), scale),
                             ignore);
    }
    else
    {
        const Rigidbody* body = FindRigidbody(ignore);
        // No body at all means a static collider, which may use triangles just as a kinematic one
        // may.
        const bool staticOrKinematic = body == nullptr || body->GetIsKinematic();
        if (staticOrKinematic && !GetIsTrigger())
        {
            CreateActorWithShape(VorlaPhys::TriangleMeshGeometry(static_cast<VorlaPhys::TriangleMesh*>(kitMesh), scale),
                                 ignore);
        }
        else
        {
            // A non-kinematic body gets the message about the body even if the collider is a
            // trigger as well.
            DeferMessage(staticOrKinematic ? kConcaveTriggerMessage : kConcaveDynamicMessage);
        }
    }
    // Cleanup finds a private kit mesh through the shape. With no shape to hold it, it has to be
    // released here or it would leak.
    if (m_Shape == nullptr && !m_SharedKitMesh)
    {
        if (m_Convex)
        {
            static_cast<VorlaPhys::ConvexMesh*>(kitMesh)->release();
        }
        else
        {
            static_cast<VorlaPhys::TriangleMesh*>(kitMesh)->release();
        }
    }
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
    {
        return;
    }
    // Describes the kit mesh in use now; GetKitMesh overwrites the flag for the new one.
    const bool wasShared = m_SharedKitMesh;
    Vector3f scale;
    void* kitMesh = GetKitMesh(scale);
    // The shape keeps its old geometry, and the ownership flag still fits it.
    if (kitMesh == nullptr)
    {
        WarningStringObject("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                            GetInstanceID());
        return;
    }
    VorlaPhys::ConvexMeshGeometry convex;
    VorlaPhys::TriangleMeshGeometry triangles;
    // The geometry is read from the shape and altered, so its other settings are kept.
    if (m_Convex && m_Shape->getConvexMeshGeometry(convex))
    {
        VorlaPhys::ConvexMesh* replaced = convex.convexMesh;
        convex.convexMesh = static_cast<VorlaPhys::ConvexMesh*>(kitMesh);
        convex.scale = scale;
        m_Shape->setGeometry(convex);
        // Released after the shape has switched to the new geometry, and not when the Mesh owns it
        // or the same kit mesh was handed back.
        if (!wasShared && replaced != nullptr && replaced != kitMesh)
        {
            replaced->release();
        }
    }
    else if (!m_Convex && m_Shape->getTriangleMeshGeometry(triangles))
    {
        VorlaPhys::TriangleMesh* replaced = triangles.triangleMesh;
        triangles.triangleMesh = static_cast<VorlaPhys::TriangleMesh*>(kitMesh);
        triangles.scale = scale;
        m_Shape->setGeometry(triangles);
        if (!wasShared && replaced != nullptr && replaced != kitMesh)
        {
            replaced->release();
        }
    }
}

// Cleanup calls this before looking for a shape, because the mesh link and a deferred message can
// both exist without one.
void MeshCollider::UnlinkLinks()
{
    m_MeshUser.Clear();
    GetDeferredMessage().node.Unlink();
}

void MeshCollider::Cleanup()
{
    UnlinkLinks();
    if (m_Shape == nullptr)
    {
        return;
    }
    VorlaPhys::Shape& shape = *m_Shape;
    if (m_SharedKitMesh)
    {
        Collider::Cleanup();
        return;
    }
    // The kit mesh outlives the shape that holds it.
    VorlaPhys::ConvexMeshGeometry convex;
    VorlaPhys::TriangleMeshGeometry triangles;
    // Taken before the base cleanup, after which the shape can no longer be asked. The shape is
    // asked instead of m_Convex because SetConvex changes that switch before the old shape is
    // removed.
    VorlaPhys::ConvexMesh* convexMesh = shape.getConvexMeshGeometry(convex) ? convex.convexMesh : nullptr;
    VorlaPhys::TriangleMesh* triangleMesh = shape.getTriangleMeshGeometry(triangles) ? triangles.triangleMesh : nullptr;
    Collider::Cleanup();
    if (convexMesh != nullptr)
    {
        convexMesh->release();
    }
    if (triangleMesh != nullptr)
    {
        triangleMesh->release();
    }
}

void MeshCollider::TransformChanged(int32_t flags)
{
    if (m_Shape == nullptr)
    {
        // Tries again, as the new transform may cure what prevented the shape, such as a scale of
        // (0,1,1) becoming (1,1,1).
        if (IsActiveAndEnabled(*this))
        {
            Create(nullptr);
        }
        return;
    }
    TransformChangedWithShape(flags);
}
