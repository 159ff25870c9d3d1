// The module interface over the installed kit: the memory stream, collision data extracted from
// meshes, cooking and the kit meshes made from it, and the rigid-body and collider entries.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Physics3D/CollisionMeshCooking.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/MemoryStream.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Fixture that keeps a physics module alive on top of the scene fixture for the length of one
// test. Tests get their meshes from MakeMesh or MakeCube, which return references the fixture
// owns, so a test must not delete them itself.
class PhysicsModuleTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        // The base scene is set up before the module, and TearDown undoes the two in the opposite
        // order.
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
    }

    void TearDown() override
    {
        // Meshes are deleted while the module still exists, because a mesh can hold cached
        // collision meshes that came from the kit.
        for (Mesh* mesh : m_Meshes)
        {
            DeleteObjectNow(mesh);
        }
        DestroyPhysicsModule();
        PhysicsSceneTest::TearDown();
    }

    // A named mesh of the positions with one submesh per index list.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions,
                   const std::vector<std::pair<int32_t, std::vector<uint16_t>>>& submeshes)
    {
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        // Recorded before anything is checked, so TearDown deletes the mesh even when a later step
        // fails. The vector holds pointers, so its growth never invalidates a reference already
        // returned.
        m_Meshes.push_back(mesh);
        // The name is part of the error texts the tests compare against; it has to match
        // kRockDescription.
        mesh->SetName("Rock");
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(uint32_t(submeshes.size()), false);
        for (size_t s = 0; s < submeshes.size(); ++s)
        {
            const auto& [topology, indices] = submeshes[s];
            // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot
            // be used in a function that returns a reference.
            EXPECT_TRUE(
                mesh->SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(s), topology, kSetIndices16Bit));
        }
        return *mesh;
    }

    Mesh& MakeCube()
    {
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
        {
            // The bits of the index choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner
            // 5 (binary 101) is therefore (0.5, -0.5, 0.5).
            corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        }
        // Two triangles for each of the six faces, 36 indices in all. The cooking test counts on
        // exactly 12 triangles.
        return MakeMesh(corners, {{kMeshTopologyTriangles, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                            2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}}});
    }

    static Matrix4x4f Identity()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }

    // Every mesh handed out by MakeMesh during the test, deleted in TearDown.
    std::vector<Mesh*> m_Meshes;
};

// The tail that extraction errors carry after their own sentence, hence the leading space. It
// identifies the mesh by the name MakeMesh gives it.
const std::string kRockDescription = " Mesh asset path \"\" Mesh name \"Rock\"";
} // namespace

TEST(MemoryStream, GrowsByTwiceALargeWriteOrByAPageAndReadsWhatIsThere)
{
    std::vector<uint8_t> large(5000, 7);
    MemoryStream big(0u);
    EXPECT_EQ(big.write(large.data(), 5000), 5000u);
    // The first write into an empty stream is larger than a page, so the capacity becomes twice
    // the write: 2 * 5000.
    EXPECT_EQ(big.GetCapacity(), 10000u);
    MemoryStream small(0u);
    EXPECT_EQ(small.write(large.data(), 10), 10u);
    EXPECT_EQ(small.GetCapacity(), 4096u);
    // 10 + 4085 = 4095 bytes, one short of the page.
    EXPECT_EQ(small.write(large.data(), 4085), 4085u);
    EXPECT_EQ(small.GetCapacity(), 4096u) << "4095 bytes still fit";
    // This byte brings the total to exactly 4096, and the buffer grows by another page. Growth
    // thus happens when the contents would reach the capacity, not only when they would pass it.
    EXPECT_EQ(small.write(large.data(), 1), 1u);
    EXPECT_EQ(small.GetCapacity(), 8192u);

    uint8_t out[16] = {};
    MemoryStream owned(0u);
    const uint8_t bytes[] = {1, 2, 3};
    owned.write(bytes, 3);
    // Asking for more than is left is not an error: the return value tells how many bytes were
    // copied, and callers have to look at it.
    EXPECT_EQ(owned.read(out, 16), 3u) << "an own buffer reads up to what was written";
    EXPECT_EQ(owned.read(out, 16), 0u);

    const uint8_t caller[] = {9, 8, 7, 6};
    MemoryStream over(caller, 4);
    EXPECT_EQ(over.read(out, 3), 3u);
    // The first read took 9, 8 and 7, so one byte remains. It lands at the start of out, which is
    // why out[0] is 6 below.
    EXPECT_EQ(over.read(out, 3), 1u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(over.write(bytes, 3), 3u) << "a write moves into an own buffer";
    EXPECT_EQ(caller[0], 9) << "the caller's memory stays as it was";
}

TEST_F(PhysicsModuleTest, ExtractionListsTrianglesThenStripTrianglesWeldedAcrossSubmeshes)
{
    // The recorder is created before the mesh, so a report raised while the mesh is built would
    // also fail the check for zero reports.
    ReportRecorder reports;
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                             {2, 0, 0}, {2, 1, 0}, {1, 0, 0}}; // the last repeats vertex 1
    Mesh& mesh =
        MakeMesh(positions, {{kMeshTopologyTriangles, {0, 1, 2}}, {kMeshTopologyTriangleStrip, {6, 3, 4, 5, 2}}});
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    ASSERT_TRUE(ExtractCollisionMeshData(mesh, vertices, indices, remap));
    EXPECT_EQ(reports.Size(), 0u);
    EXPECT_EQ(vertices.size(), 6u) << "the two equal positions weld";
    ASSERT_EQ(indices.size(), 12u) << "one triangle, then three of the strip";
    // The strip starts 6, 3, 4; vertex 6 has become 1, so its first triangle reads 1, 3, 4. The
    // other numbers are unchanged because the repeated position is the last one.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 1, 3, 4}));
    // The remap is indexed by the original vertex and yields the welded one.
    EXPECT_EQ(remap[6], 1u);
}

TEST_F(PhysicsModuleTest, ExtractionRefusesMeshesItCannotRead)
{
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

    // One mesh that extraction must refuse, with the complete text of the one error it must
    // report.
    struct Case
    {
        const char* name;
        int32_t topology;
        std::vector<uint16_t> indices;
        bool readable;
        std::string message;
    };

    // Quads and points are refused by the same rule, but only the quads message adds the hint
    // about the import setting. The last two cases use a supported topology, so that they fail for
    // readability and for the empty index list instead.
    const Case cases[] = {
        {"quads",
         kMeshTopologyQuads,
         {0, 1, 2, 3},
         true,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either "
         "\"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on your model's "
         "Import Settings." +
             kRockDescription},
        {"points",
         kMeshTopologyPoints,
         {0, 1, 2, 3},
         true,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Points\". Please use either "
         "\"TriangleStrip\" or \"Triangles\"." +
             kRockDescription},
        {"not readable",
         kMeshTopologyTriangles,
         {0, 1, 2},
         false,
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible." +
             kRockDescription},
        {"no indices",
         kMeshTopologyTriangles,
         {},
         true,
         "Failed getting triangles. Submesh 0 has no indices." + kRockDescription},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh(square, {{c.topology, c.indices}});
        // Readability is changed only after MakeMesh has filled the mesh.
        mesh.SetIsReadable(c.readable);
        // A new recorder for each case, created after the mesh, so that the counts below cover the
        // extraction alone.
        ReportRecorder reports;
        dynamic_array<Vector3f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        dynamic_array<uint16_t> remap(kMemTempAlloc);
        EXPECT_FALSE(ExtractCollisionMeshData(mesh, vertices, indices, remap));
        EXPECT_EQ(reports.Count(c.message, kReportError), 1u);
        // Together with the line above: the expected error came once and nothing else was
        // reported.
        EXPECT_EQ(reports.Size(), 1u);
        // Making a kit mesh from the same mesh fails too, with null. It comes after the counts so
        // that its own reports cannot disturb them.
        EXPECT_EQ(GetPhysicsModule()->CreateKitMesh(mesh, false, Identity(), 0), nullptr);
    }
}

TEST_F(PhysicsModuleTest, CookedBytesMakeTheSameKitMeshAsDirectCooking)
{
    Mesh& cube = MakeCube();
    PhysicsModule& module = *GetPhysicsModule();
    EXPECT_EQ(GetIPhysics(), &module);
    VorlaPhys::Cooking* cooking = GetPhysicsCooking();
    ASSERT_NE(cooking, nullptr);
    // Remembered because cooking for a given platform goes through this same cooking object, whose
    // parameters must come back unchanged.
    const VorlaPhys::CookingPlatform::Enum platform = cooking->getParams().targetPlatform;

    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        module.CookMeshForPlatform(cube, convex, VorlaPhys::CookingPlatform::eARM, bytes);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(cooking->getParams().targetPlatform, platform) << "the parameters are restored";
        // Identity and flags 0 keep any transform out of the direct mesh, which makes it
        // comparable with the one made from the cooked bytes.
        void* direct = module.CreateKitMesh(cube, convex, Identity(), 0);
        void* fromBytes = module.CreateKitMeshFromCookedData(convex, bytes.data(), bytes.size());
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(fromBytes, nullptr);
        // Both results are void pointers, so the convex flag is all that tells which kit type to
        // cast to and which release call fits.
        if (convex)
        {
            auto* a = static_cast<VorlaPhys::ConvexMesh*>(direct);
            auto* b = static_cast<VorlaPhys::ConvexMesh*>(fromBytes);
            // Fatal, because the loop below indexes both vertex arrays with one count.
            ASSERT_EQ(a->getNbVertices(), b->getNbVertices());
            for (uint32_t i = 0; i < a->getNbVertices(); ++i)
            {
                EXPECT_EQ(a->getVertices()[i], b->getVertices()[i]);
            }
            module.ReleaseConvexMesh(direct);
            module.ReleaseConvexMesh(fromBytes);
        }
        else
        {
            auto* a = static_cast<VorlaPhys::TriangleMesh*>(direct);
            auto* b = static_cast<VorlaPhys::TriangleMesh*>(fromBytes);
            EXPECT_EQ(a->getNbTriangles(), 12u);
            ASSERT_EQ(a->getNbTriangles(), b->getNbTriangles());
            // 36 is 12 triangles times 3 indices. The comparison is element by element, so the
            // triangle order has to agree as well.
            EXPECT_EQ(std::vector<uint32_t>(a->getTriangles(), a->getTriangles() + 36),
                      std::vector<uint32_t>(b->getTriangles(), b->getTriangles() + 36));
            module.ReleaseTriangleMesh(direct);
            module.ReleaseTriangleMesh(fromBytes);
        }
    }

    // A mesh that cannot be cooked empties the bytes; truncated bytes make no mesh.
    Mesh& quads = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{kMeshTopologyQuads, {0, 1, 2, 3}}});
    ReportRecorder reports;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The array starts non-empty so that finding it empty afterwards proves the failed cooking
    // cleared it.
    bytes.push_back(1);
    module.CookMeshForPlatform(quads, false, 0, bytes);
    EXPECT_TRUE(bytes.empty());
    // The emptied array is reused for a mesh that does cook; half of these bytes must then be
    // rejected.
    module.CookMeshForPlatform(cube, false, 0, bytes);
    EXPECT_EQ(module.CreateKitMeshFromCookedData(false, bytes.data(), bytes.size() / 2), nullptr);
    // A null pointer with a non-zero size yields null rather than being read.
    EXPECT_EQ(module.CreateKitMeshFromCookedData(false, nullptr, 10), nullptr);
    module.FreeCookedData(nullptr);

    // The mesh's own cached collision meshes now come from the kit.
    EXPECT_NE(cube.GetCollisionTriangleMesh(), nullptr);
    EXPECT_NE(cube.GetCollisionConvexMesh(), nullptr);
}

TEST_F(PhysicsModuleTest, EveryReleaseEntryFreesMeshesAndHeightFieldsAlike)
{
    Mesh& cube = MakeCube();
    IPhysics& physics = *GetIPhysics();
    // Taken after the cube exists, so the mesh's own setup stays out of the balance. The count
    // must return to exactly this number once the four kit objects are released.
    const int64_t before = NovodexAllocator::GetLiveAllocationCount();
    void* triangles = GetPhysicsModule()->CreateKitMesh(cube, false, Identity(), 0);
    void* convex = GetPhysicsModule()->CreateKitMesh(cube, true, Identity(), 0);
    void* other = GetPhysicsModule()->CreateKitMesh(cube, false, Identity(), 0);
    VorlaPhys::HeightFieldSample samples[9] = {};
    // In a 3 by 3 field stored row by row, index 4 is row 1, column 1 (1 * 3 + 1), the sample read
    // back below.
    samples[4].height = 100;
    VorlaPhys::HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples.data = samples;
    // The stride is the distance in bytes from one sample to the next; the samples lie packed in
    // the array.
    desc.samples.stride = sizeof(VorlaPhys::HeightFieldSample);
    void* field = physics.CreateHeightField(&desc);
    ASSERT_NE(triangles, nullptr);
    ASSERT_NE(convex, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(static_cast<VorlaPhys::HeightField*>(field)->getNbRows(), 3u);
    EXPECT_EQ(static_cast<VorlaPhys::HeightField*>(field)->getSample(1, 1).height, 100);
    EXPECT_GT(NovodexAllocator::GetLiveAllocationCount(), before);

    physics.ReleaseTriangleMesh(triangles);
    physics.ReleaseConvexMesh(convex);
    // The general entry receives a triangle mesh here and a height field next, and it accepts
    // null.
    physics.ReleaseKitObject(other);
    physics.ReleaseKitObject(field);
    physics.ReleaseKitObject(nullptr);
    EXPECT_EQ(NovodexAllocator::GetLiveAllocationCount(), before);

    // The description is otherwise still valid, so the single row alone causes the refusal.
    desc.nbRows = 1;
    EXPECT_EQ(physics.CreateHeightField(&desc), nullptr);
    EXPECT_EQ(physics.CreateHeightField(nullptr), nullptr);
    // Without the scripting layer there is no script collision to make.
    PhysicsCollision collision{};
    EXPECT_EQ(physics.ConvertCollisionReport(&collision), nullptr);
}

TEST_F(PhysicsModuleTest, AMirroringScaleIsBakedInWithTheWindingFlipped)
{
    Mesh& cube = MakeCube();
    Matrix4x4f mirror = Identity();
    // Scales x by -2, which mirrors the cube: its half extent of 0.5 becomes 1, giving bounds from
    // -1 to 1.
    mirror.Get(0, 0) = -2.0f;
    auto* mesh = static_cast<VorlaPhys::TriangleMesh*>(GetPhysicsModule()->CreateKitMesh(cube, false, mirror, 6));
    ASSERT_NE(mesh, nullptr);
    const VorlaPhys::Bounds3 bounds = mesh->getLocalBounds();
    EXPECT_FLOAT_EQ(bounds.minimum.x, -1.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.x, 1.0f);
    mesh->release();
    // The same mirroring matrix again, so only the flags differ. The maximum stays at the cube's
    // own 0.5.
    auto* plain = static_cast<VorlaPhys::TriangleMesh*>(GetPhysicsModule()->CreateKitMesh(cube, false, mirror, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getLocalBounds().maximum.x, 0.5f) << "flags 0 leave the matrix out";
    plain->release();
}

TEST_F(PhysicsModuleTest, RigidbodyStateGravityAndColliderEntriesReachTheComponents)
{
    IPhysics& physics = *GetIPhysics();
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    auto& body = Add<Rigidbody>(object, "Rigidbody");
    auto& capsule = Add<CapsuleCollider>(object, "CapsuleCollider");

    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    // A quarter turn about y: sine and cosine of 45 degrees, which keeps the quaternion at unit
    // length.
    state.rotation = Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    state.velocity = Vector3f(4, 0, 0);
    state.angularVelocity = Vector3f(0, 0, 1);
    physics.SetRigidbodyState(&body, state);
    // Read into a separate state, so the values compared must have passed through the body.
    RigidbodyState read;
    physics.GetRigidbodyState(&body, read);
    ExpectNear(read.position, state.position);
    EXPECT_NEAR(read.rotation.y, state.rotation.y, 1e-5f);
    EXPECT_NEAR(read.rotation.w, state.rotation.w, 1e-5f);
    ExpectNear(read.velocity, state.velocity);
    ExpectNear(read.angularVelocity, state.angularVelocity);
    ExpectNear(physics.GetRigidbodyVelocity(&body), state.velocity);

    VorlaPhys::CapsuleGeometry before;
    // Taken from the kit shape, not the component, to show that the new height reaches both.
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(before));
    physics.SetCapsuleHeight(&capsule, 5.0f);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 5.0f);
    VorlaPhys::CapsuleGeometry after;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(after));
    // Compared with the earlier shape rather than with a fixed number; the component's height is
    // checked exactly above.
    EXPECT_GT(after.halfHeight, before.halfHeight);
    // The module hands out the material as an instance ID, not as a pointer.
    EXPECT_EQ(physics.GetColliderMaterial(&capsule), capsule.GetMaterial().GetInstanceID());

    physics.SetGravity(Vector3f(0, -3, 1));
    // Read back through the module and then from the manager: both must see the one gravity.
    ExpectNear(physics.GetGravity(), Vector3f(0, -3, 1));
    ExpectNear(m_Manager->GetGravity(), Vector3f(0, -3, 1));
}
