// The binary, byte-swapped and type-tree-checked reads of the cloth record from arbitrary bytes,
// then its after-load step on a game object with a small skinned sheet, one skinned input and one
// cloth frame.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-4: the object's scale; bit 5: the input without
// normals), then the record's bytes.
// Every setting lies inside its range, and no non-finite value reaches the kit cloth.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Both the mesh and the skinned input are sized from this, so they agree at 3 * 3 = 9 vertices,
// with 2 * 2 = 4 quads between them.
constexpr int kSide = 3;

void RequireAt(bool holds, int line)
{
    if (!holds)
    {
        fprintf(stderr, "failed at %d\n", line);
        // Aborting makes libFuzzer report the input as a crash and keep it.
        std::abort();
    }
}

// With the failing line on the error stream, so that a kept input says which rule it broke.
#define Require(holds) RequireAt((holds), __LINE__)

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Both ends are inclusive. A NaN fails either comparison, so it counts as outside without a
// separate test.
bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}

// Built once at start-up and shared by every input; each input's renderer refers to it by instance
// ID.
Mesh* g_Sheet = nullptr;

void CheckKit(const Vorla::Cloth& cloth)
{
    const VorlaPhys::Cloth* kit = cloth.GetKitCloth();
    if (kit == nullptr)
    {
        // A cloth that holds no kit cloth is accepted, as there are no kit values to check.
        return;
    }
    Require(Finite(kit->getExternalAcceleration()) && Finite(kit->getDampingCoefficient()));
    Require(std::isfinite(kit->getFrictionCoefficient()) && std::isfinite(kit->getSolverFrequency()));
    Require(std::isfinite(kit->getSleepLinearVelocity()) && Finite(kit->getLinearInertiaScale()));
    std::vector<VorlaPhys::ClothParticleMotionConstraint> motion(kit->getNbMotionConstraints());
    // The buffer is sized from the kit's own count before the kit fills it. With no constraints,
    // or when the copy reports failure, the entries are not checked.
    if (!motion.empty() && kit->getMotionConstraints(motion.data()))
    {
        for (const auto& m : motion)
        {
            Require(Finite(m.pos) && std::isfinite(m.radius));
        }
    }
    std::vector<VorlaPhys::ClothParticleSeparationConstraint> separation(kit->getNbSeparationConstraints());
    if (!separation.empty() && kit->getSeparationConstraints(separation.data()))
    {
        for (const auto& c : separation)
        {
            Require(Finite(c.pos) && std::isfinite(c.radius));
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The kit is installed before the engine starts, so that start-up finds it.
    VorlaPhys::InstallVorlaPhys();
    StartFuzzRecordEngine();
    auto* manager = NewFuzzRecordObject<PhysicsManager>(kMemBaseObject);
    manager->Reset();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AfterLoad(0);
    GenerateFuzzRecordTree<Vorla::Cloth>("Cloth", kMemBaseObject);
    std::vector<Vector3f> positions;
    for (int z = 0; z < kSide; ++z)
    {
        for (int x = 0; x < kSide; ++x)
        {
            // x runs fastest, so the vertex at (x, z) has index z * kSide + x, which the triangles
            // below rely on.
            positions.emplace_back(float(x), 0.0f, float(z));
        }
    }
    std::vector<uint16_t> indices;
    for (int z = 0; z + 1 < kSide; ++z)
    {
        for (int x = 0; x + 1 < kSide; ++x)
        {
            const auto i = uint16_t(z * kSide + x);
            // Two triangles a quad, both facing +y. The first quad (i = 0) gives 0, 3, 1 and 1, 3,
            // 4; the last (i = 4) gives 4, 7, 5 and 5, 7, 8, so the highest index is the last
            // vertex.
            indices.insert(indices.end(), {i, uint16_t(i + kSide), uint16_t(i + 1), uint16_t(i + 1),
                                           uint16_t(i + kSide), uint16_t(i + kSide + 1)});
        }
    }
    g_Sheet = NewFuzzRecordObject<Mesh>(kMemBaseObject);
    g_Sheet->SetVertices(positions.data(), uint32_t(positions.size()));
    g_Sheet->SetSubMeshCount(1, false);
    g_Sheet->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, kSetIndices16Bit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    auto* cloth = NewFuzzRecordObject<Vorla::Cloth>(kMemBaseObject);
    cloth->Reset();
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<Vorla::Cloth>(), FuzzCheckedReadFlags(mode), stream);
        cloth->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*cloth, mode, FuzzRecordTree<Vorla::Cloth>(), "Cloth", stream);
    }
    // The reference read from the record can name anything, so it is cleared before the cloth is
    // attached to a real object.
    cloth->SetGameObjectInternal(nullptr);
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    // Ranges from 0 to 7. A mode of 12 gives 3 and a scale of (1.5, 4, 1); 0 flattens the object
    // along x.
    const int scale = (mode >> 2) & 7;
    static_cast<Transform*>(owner.GetTransform())
        ->SetLocalScale(Vector3f(float(scale) * 0.5f, 1.0f + float(scale), 1.0f));
    // The renderer and its mesh are in place before the cloth is attached and its after-load step
    // runs.
    auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByName(owner, "SkinnedMeshRenderer", nullptr));
    renderer->SetMesh(PPtr<Mesh>(g_Sheet->GetInstanceID()));
    owner.AttachComponent(*cloth);
    cloth->AfterLoad(0);

    // Stretching stiffness must be above zero, while bending stiffness may be zero.
    Require(cloth->GetStretchingStiffness() > 0.0f && cloth->GetStretchingStiffness() <= 1.0f &&
            Within(cloth->GetBendingStiffness(), 0.0f, 1.0f));
    Require(Within(cloth->GetDamping(), 0.0f, 1.0f) && Within(cloth->GetFriction(), 0.0f, 1.0f));
    Require(cloth->GetCollisionMassScale() >= 0.0f && cloth->GetSleepThreshold() >= 0.0f);
    Require(cloth->GetSolverFrequency() >= 1);

    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
    };

    std::vector<Vertex> vertices;
    for (int i = 0; i < kSide * kSide; ++i)
    {
        // Same vertex order as the mesh, half a unit higher: i = 5 gives (2, 0.5, 1).
        vertices.push_back({Vector3f(float(i % kSide), 0.5f, float(i / kSide)), Vector3f(0, 1, 0)});
    }
    // Positions and normals are interleaved, hence the stride of one Vertex. The cloth gets
    // pointers into the vector, so it must not grow or go away before the frame is finished.
    cloth->SetSkinnedVertices(&vertices[0].position, (mode & 32) != 0 ? nullptr : &vertices[0].normal,
                              int32_t(sizeof(Vertex)));
    cloth->LateUpdate();
    // Checked before the step, so the values are those handed to the kit and not yet simulated.
    CheckKit(*cloth);
    GetPhysicsManager().StepClothScene();
    GetPhysicsManager().FinishClothFrame();
    // The same array the cloth was given, looked at once the frame is finished.
    for (const Vertex& v : vertices)
    {
        Require(Finite(v.position));
    }
    // The sheet is not part of this object and stays for the next input.
    DestroyGameObject(owner);
    return 0;
}
