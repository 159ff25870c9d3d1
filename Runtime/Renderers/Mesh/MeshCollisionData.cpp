/*
 * Builds the physics module's collision meshes for a mesh and owns the resulting handles.
 * On-demand requests and the after-read step go through one creation helper, which yields null
 * when there is no physics module. A handle goes back to the module, through the release call for
 * its kind, when it is replaced, cleared or destroyed with its owner.
 */
#include "Runtime/Renderers/Mesh/MeshCollisionData.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

namespace
{
void* CreateMeshCollision(Mesh& mesh, int kind)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
    {
        return nullptr;
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    return physics->CreateCollisionMesh(mesh, kind, identity, 0);
}
} // namespace

MeshCollisionData::~MeshCollisionData()
{
    Clear();
}

void* MeshCollisionData::GetTriangleMesh(Mesh& mesh)
{
    if (m_TriangleMesh == nullptr)
    {
        m_TriangleMesh = CreateMeshCollision(mesh, kTriangleMeshKind);
    }
    return m_TriangleMesh;
}

void* MeshCollisionData::GetConvexMesh(Mesh& mesh)
{
    if (m_ConvexMesh == nullptr)
    {
        m_ConvexMesh = CreateMeshCollision(mesh, kConvexMeshKind);
    }
    return m_ConvexMesh;
}

void MeshCollisionData::AfterRead(Mesh& mesh)
{
    const int32_t flags = mesh.GetMeshUsageFlags();
    // The null tests keep a mesh that is already there, such as a baked one, from being
    // overwritten. Flags of 6 build both kinds, flags of 4 only the triangle mesh.
    if ((flags & 4) != 0 && m_TriangleMesh == nullptr)
    {
        m_TriangleMesh = CreateMeshCollision(mesh, kTriangleMeshKind);
    }
    if ((flags & 2) != 0 && m_ConvexMesh == nullptr)
    {
        m_ConvexMesh = CreateMeshCollision(mesh, kConvexMeshKind);
    }
}

void MeshCollisionData::MarkChanged()
{
    // With neither mesh built there is nothing to go stale: a later request cooks from the
    // geometry of that moment, so the flag stays unset.
    if (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr)
    {
        m_Changed = true;
    }
}

void MeshCollisionData::Clear()
{
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh != nullptr && physics != nullptr)
    {
        physics->ReleaseTriangleMesh(m_TriangleMesh);
    }
    if (m_ConvexMesh != nullptr && physics != nullptr)
    {
        physics->ReleaseConvexMesh(m_ConvexMesh);
    }
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
}

void MeshCollisionData::SetBakedMeshes(void* triangleMesh, void* convexMesh)
{
    IPhysics* physics = GetIPhysics();
    if (triangleMesh != nullptr)
    {
        if (m_TriangleMesh != nullptr && physics != nullptr)
        {
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        }
        m_TriangleMesh = triangleMesh;
    }
    if (convexMesh != nullptr)
    {
        if (m_ConvexMesh != nullptr && physics != nullptr)
        {
            physics->ReleaseConvexMesh(m_ConvexMesh);
        }
        m_ConvexMesh = convexMesh;
    }
}
