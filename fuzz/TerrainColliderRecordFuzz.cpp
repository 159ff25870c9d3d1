// The terrain collider from arbitrary bytes through the binary, byte-swapped and type-tree-checked
// reads (the checked read against a tree the input bends, or against the tree of the old field
// name), then, while playing, its shapes over terrain data read from the rest of the input whose
// tree prototypes are pointed at fixed prefabs (a sphere, a capsule with a box child, a mesh
// collider), and its clean-up. After the clean-up the collider holds no shape and no tree actor,
// and once the terrain data is gone every kit block made since the record was read is freed.
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked of bytes in the other
// order; bit 2: the checked tree names the old field; bit 3: the terrain data is read swapped),
// then for the checked reads the tree patches of FuzzTreePatch.h, a length byte, that many bytes of
// the collider's record, and the terrain data's record.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "TerrainColliderRecordFuzz: %s\n", what);
    std::abort();
}

// Prefabs far off every terrain, kept for the whole run.
int32_t g_Prefabs[3] = {};

Vorla::GameObject& MakePrefab(const char* name, float x)
{
    Vorla::GameObject& prefab = CreateGameObjectWithComponents(name, "Transform", nullptr);
    static_cast<Transform*>(prefab.GetTransform())->SetPosition(Vector3f(x, -5000.0f, 0.0f));
    return prefab;
}

void MakePrefabs()
{
    Vorla::GameObject& sphere = MakePrefab("sphere tree", 5000.0f);
    static_cast<SphereCollider*>(AddComponentByName(sphere, "SphereCollider", nullptr))->SetRadius(0.75f);

    Vorla::GameObject& capsule = MakePrefab("capsule tree", 6000.0f);
    auto* trunk = static_cast<CapsuleCollider*>(AddComponentByName(capsule, "CapsuleCollider", nullptr));
    trunk->SetRadius(0.4f);
    trunk->SetHeight(3.0f);
    Vorla::GameObject& crown = CreateGameObjectWithComponents("crown", "Transform", nullptr);
    auto* crownTransform = static_cast<Transform*>(crown.GetTransform());
    crownTransform->SetParent(static_cast<Transform*>(capsule.GetTransform()), false);
    crownTransform->SetLocalPosition(Vector3f(0.0f, 3.0f, 0.0f));
    AddComponentByName(crown, "BoxCollider", nullptr);

    Vorla::GameObject& mesh = MakePrefab("mesh tree", 7000.0f);
    AddComponentByName(mesh, "MeshCollider", nullptr);

    g_Prefabs[0] = sphere.GetInstanceID();
    g_Prefabs[1] = capsule.GetInstanceID();
    g_Prefabs[2] = mesh.GetInstanceID();
}

// A collider over a small made terrain with trees, made and cleaned up once: the kit keeps a block
// made for a scene's first height field, which is no collider's.
void WarmUpScene()
{
    TerrainData* data = MakeTerrainData(SmallTerrainRecipe());
    Vorla::GameObject& owner = CreateGameObjectWithComponents("warm-up terrain", "Transform", nullptr);
    auto* collider = static_cast<TerrainCollider*>(AddComponentByName(owner, "TerrainCollider", nullptr));
    collider->SetTerrainData(PPtr<TerrainData>(data->GetInstanceID()));
    DestroyGameObject(owner);
    DeleteObjectNow(data);
}

// The collider's stored tree with "m_EnableTreeColliders" under its old name.
TypeTree OldNameTree()
{
    TypeTree tree = FuzzRecordTree<TerrainCollider>();
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeNodeCursor node(&tree, i);
        if (std::strcmp(node.FieldName(), "m_EnableTreeColliders") == 0)
        {
            tree.SetFieldName(node, "m_CreateTreeColliders");
        }
    }
    return tree;
}

void ReadCollider(TerrainCollider& collider, uint8_t mode, const uint8_t* data, size_t size, size_t& at)
{
    TypeTree tree = (mode & 4) != 0 ? OldNameTree() : FuzzRecordTree<TerrainCollider>();
    if ((mode & 3) >= 2)
    {
        ApplyFuzzTreePatches(tree, data, size, at);
    }
    size_t length = 0;
    if (at < size)
    {
        const size_t wanted = data[at++];
        length = std::min(wanted, size - at);
    }
    FuzzRecordStream stream(data + at, length);
    at += length;
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
        collider.Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(collider, mode, tree, "TerrainCollider", stream);
    }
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
    // The module's interface builds the heightmaps' fields.
    CreatePhysicsModule();
    GenerateFuzzRecordTree<TerrainCollider>("TerrainCollider", kMemBaseObject);
    GenerateFuzzRecordTree<TerrainData>("TerrainData", kMemDefault);
    MakePrefabs();
    WarmUpScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t at = 1;
    const int64_t before = NovodexAllocator::GetLiveAllocationCount();
    auto* collider = NewFuzzRecordObject<TerrainCollider>(kMemBaseObject);
    collider->Reset();
    ReadCollider(*collider, mode, data, size, at);

    FuzzRecordStream rest(data + at, size - at);
    TerrainData* terrain = NewFuzzRecordObject<TerrainData>(kMemDefault);
    ReadFuzzRecordEitherOrder(*terrain, (mode & 8) != 0 ? 1 : 0, FuzzRecordTree<TerrainData>(), "TerrainData", rest);
    terrain->CheckConsistency();
    TreeDatabase& trees = terrain->GetTreeDatabase();
    for (size_t i = 0; i < trees.m_TreePrototypes.size(); ++i)
    {
        trees.m_TreePrototypes[i].prefab = PPtr<Vorla::GameObject>(g_Prefabs[i % 3]);
    }

    // The record's references name whatever the bytes say; the collider goes onto a game object of
    // its own over the read terrain data.
    collider->SetGameObjectInternal(nullptr);
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed terrain", "Transform", nullptr);
    owner.AttachComponent(*collider);
    collider->AfterLoad(0);
    collider->SetTerrainData(PPtr<TerrainData>(terrain->GetInstanceID()));
    const size_t cells = collider->treeActors.size();
    if (cells != 0)
    {
        size_t n = 1;
        while (n * n < cells)
        {
            ++n;
        }
        if (n * n != cells)
        {
            Fail("the tree actors do not form a square grid");
        }
    }
    collider->Cleanup();
    if (collider->GetShape() != nullptr || !collider->treeActors.empty() ||
        terrain->GetHeightmap().GetColliders().IsLinked())
    {
        Fail("the clean-up left a shape, a tree actor or the heightmap's list");
    }
    DestroyGameObject(owner);
    DeleteObjectNow(terrain);
    if (NovodexAllocator::GetLiveAllocationCount() != before)
    {
        Fail("kit blocks outlive the collider and its terrain data");
    }
    return 0;
}
