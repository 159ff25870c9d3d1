#pragma once

class Mesh;

// The physics-ready forms of a mesh, cooked by the 3D physics module on first demand or right
// after the mesh is read, and released with it. Without a physics module nothing is built and both
// stay null.
class MeshCollisionData
{
public:
    // Collision mesh kinds of the physics module.
    static constexpr int kTriangleMeshKind = 0;
    static constexpr int kConvexMeshKind = 1;

    MeshCollisionData() = default;
    ~MeshCollisionData();
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    // Built when missing; a null answer is not kept, so the next request asks again.
    void* GetTriangleMesh(Mesh& mesh);
    void* GetConvexMesh(Mesh& mesh);

    // Builds what the mesh's usage flags ask for: bit value 4 a triangle mesh, 2 a convex one.
    void AfterRead(Mesh& mesh);

    void AfterLoad() {}

    // Remembers that the geometry changed under an existing collision mesh.
    void MarkChanged();
    // Releases the triangle mesh, then the convex mesh.
    void Clear();

    // Pre-cooked objects read with the mesh; the collision data owns them from now on. Each replaces
    // (and releases) the mesh of its kind; a null one leaves that kind as it is.
    void SetBakedMeshes(void* triangleMesh, void* convexMesh);

    void* GetExistingTriangleMesh() const { return m_TriangleMesh; }

    void* GetExistingConvexMesh() const { return m_ConvexMesh; }

    bool HasChanged() const { return m_Changed; }

private:
    void* m_ConvexMesh = nullptr;
    void* m_TriangleMesh = nullptr;
    bool m_Changed = false;
};
