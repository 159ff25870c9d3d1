#pragma once

#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Serialize/PPtr.h"

class Mesh;

// The triangles of a mesh as a triangle-mesh or convex-hull shape. A positive axis-aligned scale
// uses the mesh's own cached kit meshes with the scale on the geometry; any other scale cooks a
// private kit mesh with the scale baked in. A triangle mesh is neither a trigger nor on a
// non-kinematic body: such a collider has no shape and says so at the next fixed step.
class MeshCollider final : public Collider
{
public:
    static constexpr int32_t kClassID = 64;

    explicit MeshCollider(MemLabelIdentifier label);

    static void InitializeClass();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int32_t flags) override;

    // A trigger stays convex: switching it to a triangle mesh is refused with an error.
    void SetConvex(bool convex);

    bool GetConvex() const { return m_Convex; }

    // The mesh the shape was built from again changes nothing.
    void SetMesh(PPtr<Mesh> mesh);

    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    // Whether the shape holds the mesh's own cached kit mesh rather than one cooked for this collider.
    bool UsesSharedKitMesh() const { return m_SharedKitMesh; }

protected:
    ~MeshCollider() override;

private:
    Mesh* ResolveMesh() const;
    // The kit mesh for the current mesh and scale with the scale the geometry carries; null for no
    // usable mesh or a failed cooking.
    void* GetKitMesh(Vector3f& scale);
    void CreateShapeForMesh(void* kitMesh, const Rigidbody* ignore, const Vector3f& scale);
    void ReleaseKitMesh(void* kitMesh) const;
    void UnlinkLinks();

    bool m_Convex = false;
    bool m_SharedKitMesh = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_MeshAtCreation = 0;
    ObjectUserListNode m_MeshUser;
};
