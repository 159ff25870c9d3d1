#pragma once

#include <cstddef>
#include <cstdint>

class Mesh;
struct Matrix4x4f;

// The 3D physics module's interface as meshes use it: collision meshes cooked from a mesh or read
// from pre-cooked bytes, and their release. The objects are opaque to the callers.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // Kind 0 a triangle mesh, 1 a convex mesh; null when the mesh cannot be cooked.
    virtual void* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) = 0;
    virtual void* CreateCollisionMeshFromBakedData(bool convex, const void* bytes, size_t byteCount) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;
};
