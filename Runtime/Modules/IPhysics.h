#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class Mesh;
struct AABB;
struct ScriptingObject;
struct Matrix4x4f;

// A rigid body's pose and motion in the world.
struct RigidbodyState
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation = Quaternionf::identity();
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    Vector3f angularVelocity{0.0f, 0.0f, 0.0f};
};

// The 3D physics module's interface as meshes use it: collision meshes cooked from a mesh or read
// from pre-cooked bytes, and their release; and the hand-over of skinned vertices to a cloth. The
// objects are opaque to the callers. Particles read the world's gravity.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // Kind 0 a triangle mesh, 1 a convex mesh; null when the mesh cannot be cooked.
    virtual void* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) = 0;
    virtual void* CreateCollisionMeshFromBakedData(bool convex, const void* bytes, size_t byteCount) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;

    // Hands a cloth the skinned vertices of the renderer it drives (normals and tangents null when
    // the vertices lack them), with `firstTime` set for the first hand-over after a mesh change.
    virtual void SetClothSkinnedVertices(void* cloth, const void* vertices, const void* normals, const void* tangents,
                                         int32_t stride, int32_t vertexCount, bool firstTime)
    {
        (void)cloth, (void)vertices, (void)normals, (void)tangents, (void)stride, (void)vertexCount, (void)firstTime;
    }

    // The 3D physics world's gravity, metres per second squared.
    virtual Vector3f GetGravity() const { return Vector3f(0.0f, 0.0f, 0.0f); }

    virtual void SetGravity(const Vector3f& gravity) { (void)gravity; }

    // A `Rigidbody` component's (class 54) pose and motion: set position, rotation, velocity and
    // angular velocity in that order, or read them back.
    virtual void SetRigidbodyState(void* rigidbody, const RigidbodyState& state) { (void)rigidbody, (void)state; }

    virtual void GetRigidbodyState(const void* rigidbody, RigidbodyState& state) const
    {
        (void)rigidbody;
        state = RigidbodyState();
    }

    // A `CapsuleCollider`'s (class 136) total height, its shape following.
    virtual void SetCapsuleHeight(void* capsule, float height) { (void)capsule, (void)height; }

    // The instance id of a collider's (class 56) physic material; 0 for none.
    virtual int32_t GetColliderMaterial(const void* collider) const
    {
        (void)collider;
        return 0;
    }

    // The instance id of a mesh collider's (class 64) mesh; 0 for none.
    virtual int32_t GetMeshColliderMesh(const void* meshCollider) const
    {
        (void)meshCollider;
        return 0;
    }

    // The mesh's collision mesh cooked into bytes for a target platform, as
    // CreateCollisionMeshFromBakedData reads them; `bytes` is emptied when it cannot be cooked.
    virtual void CookMeshForPlatform(Mesh& mesh, bool convex, int32_t platform, dynamic_array<uint8_t>& bytes)
    {
        (void)mesh, (void)convex, (void)platform;
        bytes.clear();
    }

    // Frees bytes the module handed out; nothing for null.
    virtual void FreeCookedData(void* data) { (void)data; }

    // The velocity of a `Rigidbody` component (class 54), metres per second; zero while no 3D
    // physics module answers.
    virtual Vector3f GetRigidbodyVelocity(const void* rigidbody) const
    {
        (void)rigidbody;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }

    // The world bounds of a cloth's simulated vertices; false when it has none.
    virtual bool GetClothWorldBounds(void* cloth, AABB& bounds)
    {
        (void)cloth, (void)bounds;
        return false;
    }

    // A collision message's native report as the script-side collision; null without scripts.
    virtual ScriptingObject* ConvertCollisionReport(const void* report)
    {
        (void)report;
        return nullptr;
    }

    // Releases any kit mesh or height field this interface handed out; nothing for null.
    virtual void ReleaseKitObject(void* object) { (void)object; }

    // A kit height field from the kit's height-field description; null when it cannot be made.
    virtual void* CreateHeightField(const void* description)
    {
        (void)description;
        return nullptr;
    }
};
