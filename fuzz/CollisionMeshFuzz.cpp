// A mesh built from arbitrary bytes through collision-data extraction, welding and cooking of both
// kinds, the cooked bytes read back into kit meshes, and arbitrary bytes read as cooked data.
//
// Input: a flags byte (bit 0: the mesh is readable; bit 1: the matrix mirrors x; bits 2-7: the
// vertex count), three floats a vertex, a submesh count byte (at most 4), then per submesh a
// topology byte, an index count byte and that many 16-bit indices; then a mode byte (bits 0-1 the
// record read as ColliderRecordFuzz takes them, bit 2 a Rigidbody, bit 3 the mesh deleted before the
// collider, bits 4-5 the scale) and the rest, read as a MeshCollider record created on the mesh and
// as cooked bytes of either kind. Every extracted index names an extracted vertex.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/CollisionMeshCooking.h"
#include "Runtime/Physics3D/Components/MeshCollider.h"
#include "Runtime/Physics3D/MemoryStream.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

float ReadFloat(FuzzInput& input)
{
    const uint32_t bits = input.Read(4);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

Mesh* BuildMesh(FuzzInput& input, uint8_t flags)
{
    auto* mesh = NewFuzzRecordObject<Mesh>(kMemBaseObject);
    const uint32_t vertexCount = flags >> 2;
    std::vector<Vector3f> positions(vertexCount);
    for (Vector3f& position : positions)
    {
        position.x = ReadFloat(input);
        position.y = ReadFloat(input);
        position.z = ReadFloat(input);
    }
    mesh->SetVertices(positions.data(), vertexCount);
    const uint32_t submeshes = input.Read(1) % 5;
    mesh->SetSubMeshCount(submeshes, false);
    for (uint32_t s = 0; s < submeshes; ++s)
    {
        const int32_t topology = int32_t(input.Read(1) % 7);
        std::vector<uint16_t> indices(input.Read(1));
        for (uint16_t& index : indices)
        {
            index = uint16_t(input.Read(2));
        }
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), s, topology, kSetIndices16Bit);
    }
    mesh->SetIsReadable((flags & 1) != 0);
    return mesh;
}

// A mesh collider read from the bytes on its own game object, on the mesh; the mesh may go first.
void FuzzMeshCollider(Mesh*& mesh, uint8_t mode, const uint8_t* bytes, size_t count)
{
    FuzzRecordStream stream(bytes, count);
    auto* collider = NewFuzzRecordObject<MeshCollider>(kMemBaseObject);
    collider->Reset();
    ReadFuzzRecordEitherOrder(*collider, mode, FuzzRecordTree<MeshCollider>(), "MeshCollider", stream);
    collider->SetGameObjectInternal(nullptr);
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    const float scale = float((mode >> 4) & 3) - 1.0f;
    static_cast<Transform*>(owner.GetTransform())->SetLocalScale(Vector3f(scale, 1.0f, 2.0f));
    if ((mode & 4) != 0)
    {
        AddComponentByName(owner, "Rigidbody", nullptr);
    }
    owner.AttachComponent(*collider);
    collider->SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    collider->AfterLoad(0);
    if ((mode & 8) != 0)
    {
        DeleteObjectNow(mesh);
        mesh = nullptr;
        Require(collider->GetShape() == nullptr);
    }
    GetPhysicsManager().FixedStep(0.02f);
    DestroyGameObject(owner);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The kit goes in before the classes start, so the module's start-up finds it.
    VorlaPhys::InstallVorlaPhys();
    StartFuzzRecordEngine();
    auto* manager = NewFuzzRecordObject<PhysicsManager>(kMemBaseObject);
    manager->Reset();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AfterLoad(0);
    CreatePhysicsModule();
    GenerateFuzzRecordTree<MeshCollider>("MeshCollider", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t flags = uint8_t(input.Read(1));
    Mesh* mesh = BuildMesh(input, flags);

    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (ExtractCollisionMeshData(*mesh, vertices, indices, remap))
    {
        Require(indices.size() % 3 == 0);
        for (uint16_t index : indices)
        {
            Require(index < vertices.size());
        }
    }

    PhysicsModule& module = *GetPhysicsModule();
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if ((flags & 2) != 0)
    {
        matrix.Get(0, 0) = -1.0f;
    }
    for (bool convex : {false, true})
    {
        if (void* kitMesh = module.CreateKitMesh(*mesh, convex, matrix, (flags & 2) != 0 ? 6u : 0u))
        {
            convex ? module.ReleaseConvexMesh(kitMesh) : module.ReleaseTriangleMesh(kitMesh);
        }
        dynamic_array<uint8_t> cooked(kMemTempAlloc);
        module.CookMeshForPlatform(*mesh, convex, 1, cooked);
        if (void* kitMesh = module.CreateKitMeshFromCookedData(convex, cooked.data(), cooked.size()))
        {
            convex ? module.ReleaseConvexMesh(kitMesh) : module.ReleaseTriangleMesh(kitMesh);
        }
    }
    const uint8_t mode = uint8_t(input.Read(1));
    size_t restSize = 0;
    const uint8_t* rest = input.Rest(restSize);
    FuzzMeshCollider(mesh, mode, rest, restSize);
    if (mesh != nullptr)
    {
        DeleteObjectNow(mesh);
    }

    // The rest as cooked bytes of either kind.
    for (bool convex : {false, true})
    {
        if (void* kitMesh = module.CreateKitMeshFromCookedData(convex, rest, restSize))
        {
            convex ? module.ReleaseConvexMesh(kitMesh) : module.ReleaseTriangleMesh(kitMesh);
        }
    }
    return 0;
}
