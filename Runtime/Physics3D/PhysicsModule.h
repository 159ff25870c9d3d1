#pragma once

#include "Runtime/Modules/IPhysics.h"

// The 3D physics module as the rest of the engine reaches it: kit meshes cooked from meshes or read
// from cooked bytes, rigid-body state, gravity and a few collider settings. It has no state of its
// own; without the kit every mesh answer is null.
class PhysicsModule final : public IPhysics
{
public:
    // The kit mesh cooked from the mesh; a non-zero `flags` (the scale kind) bakes the matrix's
    // upper 3x3 into it. Null when the mesh cannot be cooked.
    static void* CreateKitMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags);
    static void* CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t byteCount);

    void* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) override;
    void* CreateCollisionMeshFromBakedData(bool convex, const void* bytes, size_t byteCount) override;
    void ReleaseTriangleMesh(void* mesh) override;
    void ReleaseConvexMesh(void* mesh) override;

    Vector3f GetGravity() const override;
    void SetGravity(const Vector3f& gravity) override;
    Vector3f GetRigidbodyVelocity(const void* rigidbody) const override;
    void SetRigidbodyState(void* rigidbody, const RigidbodyState& state) override;
    void GetRigidbodyState(const void* rigidbody, RigidbodyState& state) const override;
    void SetCapsuleHeight(void* capsule, float height) override;
    int32_t GetColliderMaterial(const void* collider) const override;
    int32_t GetMeshColliderMesh(const void* meshCollider) const override;
    // The cooking parameters are as before afterwards.
    void CookMeshForPlatform(Mesh& mesh, bool convex, int32_t platform, dynamic_array<uint8_t>& bytes) override;
    void FreeCookedData(void* data) override;
    ScriptingObject* ConvertCollisionReport(const void* report) override;
    // The cloth takes the skinned vertices; with `firstTime` it writes back at once.
    void SetClothSkinnedVertices(void* cloth, const void* vertices, const void* normals, const void* tangents,
                                 int32_t stride, int32_t vertexCount, bool firstTime) override;
    bool GetClothWorldBounds(void* cloth, AABB& bounds) override;
    // Meshes and height fields alike, through their common kit base.
    void ReleaseKitObject(void* object) override;
    void* CreateHeightField(const void* description) override;
};

struct PhysicsCollision;

// Turns a collision report into the script-side collision; the scripting layer installs it.
using CollisionReportConverter = ScriptingObject* (*)(const PhysicsCollision& report);
void SetCollisionReportConverter(CollisionReportConverter converter);

// Created at engine initialisation and installed as the engine's IPhysics; freed at shutdown.
PhysicsModule* GetPhysicsModule();
void CreatePhysicsModule();
void DestroyPhysicsModule();
