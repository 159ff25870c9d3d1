/*
 * Adapts the engine's untyped physics interface to the kit and the physics components: handles
 * arrive as void pointers and are cast to the expected type just before the call is forwarded.
 * Mesh creation goes through memory, with cooking writing into one stream and the kit building the
 * mesh from a second stream over those bytes. The module instance and the collision converter are
 * kept in file-level pointers, so CreatePhysicsModule has to run before GetPhysicsModule gives
 * anything but null. A null handle, or an absent kit or manager, leads to a null, zero or default
 * answer or to no action.
 */
#include "Runtime/Physics3D/PhysicsModule.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Physics3D/CollisionMeshCooking.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/MeshCollider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/MemoryStream.h"
#include "Runtime/Physics3D/PhysicsManager.h"

#include <new>

namespace
{
// Owned by this file: CreatePhysicsModule allocates it, and DestroyPhysicsModule frees it and sets
// it back to null, so the module can be created again afterwards.
PhysicsModule* g_PhysicsModule = nullptr;
CollisionReportConverter g_CollisionConverter = nullptr;

// The one kind that asks for a convex mesh. CreateCollisionMesh turns 1 into convex and any other
// value, such as 0 or 2, into a triangle mesh.
constexpr int32_t kConvexKind = 1;
} // namespace

void* PhysicsModule::CreateKitMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags)
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    if (physics == nullptr)
    {
        return nullptr;
    }
    // Cooking fills this stream first, so a mesh that fails to cook never reaches the kit's create
    // calls.
    MemoryStream stream(0u);
    if (!CookCollisionMesh(mesh, convex, matrix, flags, stream))
    {
        return nullptr;
    }
    MemoryStream input(stream.GetData(), stream.GetSize());
    if (convex)
    {
        return physics->createConvexMesh(static_cast<VorlaPhys::InputStream&>(input));
    }
    return physics->createTriangleMesh(static_cast<VorlaPhys::InputStream&>(input));
}

void* PhysicsModule::CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t byteCount)
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    // The stream takes a 32-bit size, so larger counts are refused before the cast below;
    // 4294967296 bytes would otherwise wrap to 0.
    if (physics == nullptr || bytes == nullptr || byteCount > UINT32_MAX)
    {
        return nullptr;
    }
    MemoryStream input(bytes, uint32_t(byteCount));
    if (convex)
    {
        return physics->createConvexMesh(static_cast<VorlaPhys::InputStream&>(input));
    }
    return physics->createTriangleMesh(static_cast<VorlaPhys::InputStream&>(input));
}

void* PhysicsModule::CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags)
{
    return CreateKitMesh(mesh, kind == kConvexKind, transform, flags);
}

void* PhysicsModule::CreateCollisionMeshFromBakedData(bool convex, const void* bytes, size_t byteCount)
{
    return CreateKitMeshFromCookedData(convex, bytes, byteCount);
}

void PhysicsModule::ReleaseTriangleMesh(void* mesh)
{
    ReleaseKitObject(mesh);
}

void PhysicsModule::ReleaseConvexMesh(void* mesh)
{
    ReleaseKitObject(mesh);
}

void PhysicsModule::ReleaseKitObject(void* object)
{
    if (object != nullptr)
    {
        // A cast from void* adjusts no address, so the handle must point at an object whose kit
        // base lies at its very start.
        static_cast<VorlaPhys::Base*>(object)->release();
    }
}

// The description must be a VorlaPhys::HeightFieldDesc; the cast cannot check this. The caller
// gives the result back through ReleaseKitObject.
void* PhysicsModule::CreateHeightField(const void* description)
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    if (physics == nullptr || description == nullptr)
    {
        return nullptr;
    }
    return physics->createHeightField(*static_cast<const VorlaPhys::HeightFieldDesc*>(description));
}

ScriptingObject* PhysicsModule::ConvertCollisionReport(const void* report)
{
    if (report == nullptr || g_CollisionConverter == nullptr)
    {
        return nullptr;
    }
    return g_CollisionConverter(*static_cast<const PhysicsCollision*>(report));
}

// The unnamed pointer is the tangents, which the interface passes but the cloth is not given. The
// vertices are set before the write-back, so a first call writes back from the new input.
void PhysicsModule::SetClothSkinnedVertices(void* cloth, const void* vertices, const void* normals, const void*,
                                            int32_t stride, int32_t vertexCount, bool firstTime)
{
    if (cloth == nullptr)
    {
        return;
    }
    auto& component = *static_cast<Vorla::Cloth*>(cloth);
    component.SetSkinnedVertices(vertices, normals, stride, vertexCount);
    if (firstTime)
    {
        component.WriteBackVertices();
    }
}

bool PhysicsModule::GetClothWorldBounds(void* cloth, AABB& bounds)
{
    // The null test short-circuits, so `bounds` keeps its old contents when there is no cloth.
    return cloth != nullptr && static_cast<Vorla::Cloth*>(cloth)->GetWorldBounds(bounds);
}

void SetCollisionReportConverter(CollisionReportConverter converter)
{
    g_CollisionConverter = converter;
}

Vector3f PhysicsModule::GetGravity() const
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the answer is a downward pull of 9.81 along y. SetGravity drops its value
    // in that state, so a later read still gives this default.
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsModule::SetGravity(const Vector3f& gravity)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->SetGravity(gravity);
    }
}

Vector3f PhysicsModule::GetRigidbodyVelocity(const void* rigidbody) const
{
    return rigidbody != nullptr ? static_cast<const Rigidbody*>(rigidbody)->GetVelocity() : Vector3f(0, 0, 0);
}

// All four fields are applied each time. To change just one, fill the state with GetRigidbodyState
// first and alter that field.
void PhysicsModule::SetRigidbodyState(void* rigidbody, const RigidbodyState& state)
{
    if (rigidbody == nullptr)
    {
        return;
    }
    auto& body = *static_cast<Rigidbody*>(rigidbody);
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(const void* rigidbody, RigidbodyState& state) const
{
    // Reset before the null test, so a null body yields a default state and not the caller's stale
    // values.
    state = RigidbodyState();
    if (rigidbody == nullptr)
    {
        return;
    }
    const auto& body = *static_cast<const Rigidbody*>(rigidbody);
    state.position = body.GetPosition();
    state.rotation = body.GetRotation();
    state.velocity = body.GetVelocity();
    state.angularVelocity = body.GetAngularVelocity();
}

void PhysicsModule::SetCapsuleHeight(void* capsule, float height)
{
    if (capsule != nullptr)
    {
        static_cast<CapsuleCollider*>(capsule)->SetHeight(height);
    }
}

int32_t PhysicsModule::GetColliderMaterial(const void* collider) const
{
    // An instance ID of 0 stands for no collider here, as it does for the mesh below.
    return collider != nullptr ? static_cast<const Collider*>(collider)->GetMaterial().GetInstanceID() : 0;
}

int32_t PhysicsModule::GetMeshColliderMesh(const void* meshCollider) const
{
    return meshCollider != nullptr ? static_cast<const MeshCollider*>(meshCollider)->GetMesh().GetInstanceID() : 0;
}

void PhysicsModule::CookMeshForPlatform(Mesh& mesh, bool convex, int32_t platform, dynamic_array<uint8_t>& bytes)
{
    // Emptied first, so a missing cooking object or a failed cook leaves an empty array, which is
    // the only sign of failure.
    bytes.clear();
    VorlaPhys::Cooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
    {
        return;
    }
    // Held by value, so the setParams call below cannot alter what is restored at the end.
    const VorlaPhys::CookingParams saved = cooking->getParams();
    VorlaPhys::CookingParams params = saved;
    params.targetPlatform = VorlaPhys::CookingPlatform::Enum(platform);
    // CookCollisionMesh has no platform argument; the target is chosen through the parameters of
    // the kit's cooking object.
    cooking->setParams(params);
    MemoryStream stream(0u);
    Matrix4x4f identity;
    identity.SetIdentity();
    // An identity matrix with zero flags bakes no scale into the bytes.
    if (CookCollisionMesh(mesh, convex, identity, 0, stream))
    {
        bytes.assign(stream.GetData(), stream.GetData() + stream.GetSize());
    }
    // Reached whether cooking succeeded or not; a return added above this line would leave the
    // other platform's settings in force.
    cooking->setParams(saved);
}

void PhysicsModule::FreeCookedData(void* data)
{
    if (data != nullptr)
    {
        // The label has to match the allocation, so only memory from kMemDefault may be passed in.
        VORLA_FREE(kMemDefault, data);
    }
}

PhysicsModule* GetPhysicsModule()
{
    return g_PhysicsModule;
}

void CreatePhysicsModule()
{
    if (g_PhysicsModule == nullptr)
    {
        // Placement new over labelled memory, which is why DestroyPhysicsModule calls the
        // destructor by hand and frees with the same label instead of using delete.
        g_PhysicsModule = new (VORLA_MALLOC(kMemPhysics, sizeof(PhysicsModule))) PhysicsModule();
    }
    // Outside the null test, so a repeated call allocates nothing but installs the existing module
    // again.
    SetIPhysics(g_PhysicsModule);
}

void DestroyPhysicsModule()
{
    // Uninstalled before it is destroyed, so the engine keeps no pointer to freed memory. If
    // another IPhysics has been installed meanwhile, it stays in place.
    if (GetIPhysics() == g_PhysicsModule)
    {
        SetIPhysics(nullptr);
    }
    if (g_PhysicsModule != nullptr)
    {
        g_PhysicsModule->~PhysicsModule();
        VORLA_FREE(kMemPhysics, g_PhysicsModule);
        g_PhysicsModule = nullptr;
    }
}
