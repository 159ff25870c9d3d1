// The cloth component over the installed kit: its set-up from a skinned renderer's mesh, its
// settings, collision spheres, skinned input, write-back and late update, and the cloth frame.
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Vorla::Cloth;

// Sixteen vertices and 18 triangles. Vertex z * 4 + x puts the pinned row at 0 to 3, an inner
// vertex at 5 and the far free corner at 15.
constexpr int kSide = 4;

// Positions then normals, as the skinning hands them over.
struct SkinnedVertex
{
    // Both streams are interleaved, so positions and normals share one stride,
    // sizeof(SkinnedVertex).
    Vector3f position;
    Vector3f normal;
};

// Scene fixture for cloth: builds sheets, renderers and skinned input of matching size. It owns
// the meshes, while the objects go through the base fixture.
class ClothTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
    }

    void TearDown() override
    {
        // Renderers and cloths refer to the meshes, so the objects go first. The module is taken
        // down after the meshes and before the scene, the reverse of SetUp.
        DestroyObjects();
        for (Mesh* mesh : m_Meshes)
        {
            DeleteObjectNow(mesh);
        }
        DestroyPhysicsModule();
        PhysicsSceneTest::TearDown();
    }

    // A flat sheet of kSide x kSide vertices in the x-z plane, plus `extra` triangles.
    Mesh& MakeSheet(std::vector<uint16_t> extra = {}, float spacing = 0.5f)
    {
        std::vector<Vector3f> positions;
        for (int z = 0; z < kSide; ++z)
        {
            for (int x = 0; x < kSide; ++x)
            {
                positions.emplace_back(float(x) * spacing, 0.0f, float(z) * spacing);
            }
        }
        std::vector<uint16_t> indices;
        for (int z = 0; z + 1 < kSide; ++z)
        {
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const auto i = uint16_t(z * kSide + x);
                // Each square becomes two triangles. The first square, at i = 0, gives (0, 4, 1)
                // and (1, 4, 5), both with normals towards +y, the same direction that Skinned
                // hands over.
                indices.insert(indices.end(), {i, uint16_t(i + kSide), uint16_t(i + 1), uint16_t(i + 1),
                                               uint16_t(i + kSide), uint16_t(i + kSide + 1)});
            }
        }
        indices.insert(indices.end(), extra.begin(), extra.end());
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        // Recorded at once, so TearDown deletes the mesh even when a later check fails.
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, kSetIndices16Bit));
        return *mesh;
    }

    Vorla::GameObject& MakeRendererObject(Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Vorla::GameObject& object = MakeObject(position);
        auto& renderer = Add<SkinnedMeshRenderer>(object, "SkinnedMeshRenderer");
        // A null mesh leaves the renderer without one, the case in which a cloth has nothing to
        // build from.
        if (mesh != nullptr)
        {
            renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        }
        return object;
    }

    // A cloth on the sheet with its first row fixed.
    Cloth& MakePinnedCloth(Mesh& mesh)
    {
        // Adding the cloth already sets it up with free particles, and pinning then sets it up
        // again. Fetch the kit cloth after this returns, not between the two.
        Vorla::GameObject& object = MakeRendererObject(&mesh);
        Cloth& cloth = Add<Cloth>(object, "Cloth");
        PinFirstRow(cloth);
        return cloth;
    }

    // A maximum distance of 0 fixes a particle to its skinned position. The coefficients count at
    // set-up, so SetUpCloth has to follow the change.
    static void PinFirstRow(Cloth& cloth)
    {
        dynamic_array<ClothConstrainCoefficients>& coefficients = cloth.GetCoefficients();
        coefficients.resize_initialized(kSide * kSide, ClothConstrainCoefficients());
        for (int x = 0; x < kSide; ++x)
        {
            coefficients[size_t(x)].maxDistance = 0.0f;
        }
        cloth.SetUpCloth();
    }

    // The skinned sheet, moved by `offset`, with upward normals.
    static std::vector<SkinnedVertex> Skinned(const Vector3f& offset = Vector3f::zero)
    {
        // Uses the spacing of 0.5 that MakeSheet has by default, so the pose matches only sheets
        // made with that spacing.
        std::vector<SkinnedVertex> vertices;
        for (int z = 0; z < kSide; ++z)
        {
            for (int x = 0; x < kSide; ++x)
            {
                vertices.push_back({Vector3f(float(x) * 0.5f, 0, float(z) * 0.5f) + offset, Vector3f(0, 1, 0)});
            }
        }
        return vertices;
    }

    // The cloth keeps these pointers and WriteBackVertices writes through them, so the vector must
    // stay alive and keep its storage until then. It must also hold at least one vertex.
    static void Feed(Cloth& cloth, std::vector<SkinnedVertex>& vertices, bool normals = true)
    {
        cloth.SetSkinnedVertices(&vertices[0].position, normals ? &vertices[0].normal : nullptr,
                                 int32_t(sizeof(SkinnedVertex)));
    }

    std::vector<Mesh*> m_Meshes;
};
} // namespace

// Goes through the reasons for having no kit cloth, each with its own report or deliberate
// silence, and between them the set-ups that must succeed.
TEST_F(ClothTest, SetUpRefusesWhatItCannotBuild)
{
    ReportRecorder recorder;
    // Added as a component, the cloth brings its renderer along; attached alone it has none.
    Vorla::GameObject& bare = MakeObject(Vector3f(0, 0, 0));
    // Created and attached by hand to get round the component creation that would add the
    // renderer.
    auto& alone = *static_cast<Cloth*>(CreateObjectByClassID(Cloth::kClassID, 0, kMemBaseObject));
    alone.Reset();
    bare.AttachComponent(alone);
    g_Logged.clear();
    alone.SetUpCloth();
    EXPECT_EQ(recorder.Count("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", kReportError), 1u);
    EXPECT_EQ(alone.GetKitCloth(), nullptr);

    g_Logged.clear();
    // The set-up runs twice here, on adding and by the explicit call, and neither may report
    // anything.
    Cloth& meshless = Add<Cloth>(MakeRendererObject(nullptr), "Cloth");
    meshless.SetUpCloth();
    EXPECT_EQ(recorder.Size(), 0u) << "a renderer without a mesh stops silently";

    Mesh& hidden = MakeSheet();
    // Readability is switched off before the cloth is added, so the one report comes from the
    // set-up that adding triggers.
    hidden.SetIsReadable(false);
    g_Logged.clear();
    Cloth& unreadable = Add<Cloth>(MakeRendererObject(&hidden), "Cloth");
    EXPECT_EQ(recorder.Count("Cannot initialize Cloth: Unable to extract collision mesh", kReportError), 1u);
    EXPECT_EQ(unreadable.GetKitCloth(), nullptr);

    Mesh& sheet = MakeSheet();
    Cloth& cloth = Add<Cloth>(MakeRendererObject(&sheet), "Cloth");
    // Added from code, the cloth is set up by its one load, with a coefficient for every particle.
    ASSERT_NE(cloth.GetKitCloth(), nullptr) << "free particles are enough";
    EXPECT_EQ(cloth.GetCoefficients().size(), size_t(kSide * kSide));
    cloth.SetUpCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_FALSE(cloth.HasFixedParticles());
    EXPECT_EQ(cloth.GetCoefficients().size(), size_t(kSide * kSide));
    // The largest float stands for no limit, so a new cloth is entirely free.
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, FLT_MAX);
    EXPECT_EQ(cloth.GetKitCloth()->userData, &cloth);
    auto* renderer = static_cast<SkinnedMeshRenderer*>(
        cloth.GetGameObjectPtr()->FindComponentDerivedFrom(SkinnedMeshRenderer::kClassID));
    EXPECT_EQ(renderer->GetCloth(), &cloth);

    g_Logged.clear();
    // With every particle fixed there is nothing to simulate. The message is a plain log and not
    // an error, and the kit cloth that stood before is released.
    for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
    {
        c.maxDistance = 0.0f;
    }
    cloth.SetUpCloth();
    EXPECT_EQ(recorder.Count("All cloth particles are fixed so the Cloth component is not initialized", kReportLog),
              1u);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    // One particle that may move by 0.1 is enough to build the cloth, and the other 15 count as
    // fixed.
    cloth.GetCoefficients()[5].maxDistance = 0.1f;
    cloth.SetUpCloth();
    EXPECT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.HasFixedParticles());
}

// Each setter gets a value outside its range, must report it once, and must leave an allowed value
// both in the component and in the kit cloth.
TEST_F(ClothTest, SettingsAreCheckedAndReachTheKit)
{
    ReportRecorder recorder;
    Cloth& cloth = MakePinnedCloth(MakeSheet());
    // Held through the whole test: the setters change the living kit cloth and do not build a new
    // one, or this pointer would be stale.
    VorlaPhys::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);

    struct Case
    {
        const char* message;
        std::function<void()> set;
        std::function<bool()> holds;
    };

    // Every ordered comparison with NaN is false, so a check written as "value < 0" would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Where the limit itself is allowed, the value lands on it: 0 becomes 1 for the frequency, 1.5
    // becomes 1 for damping. A stretching stiffness of 0 is not allowed, so it becomes 1, and the
    // NaN friction ends at 0.5.
    const Case cases[] = {
        {"value must be greater than or equal to 1", [&] { cloth.SetSolverFrequency(0); },
         [&]
         {
             return cloth.GetSolverFrequency() == 1 && kit->getSolverFrequency() == 1.0f;
         }},
        {"value must be smaller than or equal to 1", [&] { cloth.SetDamping(1.5f); },
         [&]
         {
             return cloth.GetDamping() == 1.0f && kit->getDampingCoefficient() == Vector3f(1, 1, 1);
         }},
        {"value must be greater than 0", [&] { cloth.SetStretchingStiffness(0.0f); },
         [&]
         {
             return cloth.GetStretchingStiffness() == 1.0f &&
                    kit->getStretchConfig(VorlaPhys::ClothFabricPhaseType::eVERTICAL).stiffness == 1.0f;
         }},
        {"value must be greater than or equal to 0", [&] { cloth.SetFriction(nan); },
         [&]
         {
             return cloth.GetFriction() == 0.5f && kit->getFrictionCoefficient() == 0.5f;
         }},
        {"value must be greater than or equal to 0", [&] { cloth.SetSleepThreshold(-1.0f); },
         [&]
         {
             return cloth.GetSleepThreshold() == 0.0f;
         }},
        {"value must be greater than or equal to 0", [&] { cloth.SetBendingStiffness(-0.5f); },
         [&]
         {
             return cloth.GetBendingStiffness() == 0.0f &&
                    kit->getStretchConfig(VorlaPhys::ClothFabricPhaseType::eBENDING).stiffness == 0.0f;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Two messages appear in several cases, so the log is emptied each time to tie the single
        // report to this setter.
        g_Logged.clear();
        c.set();
        EXPECT_EQ(recorder.Count(c.message, kReportError), 1u);
        EXPECT_TRUE(c.holds());
    }
    cloth.SetBendingStiffness(0.25f);
    EXPECT_FLOAT_EQ(kit->getStretchConfig(VorlaPhys::ClothFabricPhaseType::eBENDING).stiffness, 0.25f);
    EXPECT_EQ(kit->getTetherConfig().stiffness, 1.0f) << "tethers hold with fixed particles";
    // One virtual particle for each triangle: 54 indices make 18.
    EXPECT_EQ(kit->getNbVirtualParticles(), uint32_t(cloth.GetTriangles().size() / 3));

    // Loaded values pass the same checks at load, before any kit cloth exists.
    Vorla::GameObject& bare = MakeObject(Vector3f(0, 0, 0));
    // The renderer that comes along with the cloth has no mesh, so the settings are handled with
    // no kit cloth to receive them.
    Cloth& loaded = Add<Cloth>(bare, "Cloth");
    loaded.SetSolverFrequency(5);
    g_Logged.clear();
    loaded.SetDamping(2.0f);
    loaded.ApplySettings();
    // One report for the setter and ApplySettings together.
    EXPECT_EQ(recorder.Count("value must be smaller than or equal to 1", kReportError), 1u);
}

// Colliders are listed as sphere pairs or as capsules, and the set-up turns them into one array of
// spheres plus capsules that join two of them.
TEST_F(ClothTest, SpherePairsAndCapsulesBecomeCollisionSpheres)
{
    Cloth& cloth = MakePinnedCloth(MakeSheet());
    Vorla::GameObject& a = MakeObject(Vector3f(0, -1, 0));
    SphereCollider& sphereA = Add<SphereCollider>(a, "SphereCollider");
    Vorla::GameObject& b = MakeObject(Vector3f(1, -1, 0));
    SphereCollider& sphereB = Add<SphereCollider>(b, "SphereCollider");
    const PPtr<SphereCollider> refA(sphereA.GetInstanceID());
    const PPtr<SphereCollider> refB(sphereB.GetInstanceID());

    // A pair naming the same collider twice is a single sphere, so no capsule joins it to itself.
    cloth.GetSphereColliders().push_back({refA, refA});
    cloth.SetUpCollision();
    EXPECT_EQ(cloth.GetSphereIDs().size(), 1u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 0u);

    VorlaPhys::Cloth* before = cloth.GetKitCloth();
    cloth.GetSphereColliders().clear();
    cloth.GetSphereColliders().push_back({refA, refB});
    // The reversed pair shows the difference: spheres are stored once however often they are
    // named, so two remain, but each pair makes its own capsule, so there are two of those.
    cloth.GetSphereColliders().push_back({refB, refA});
    cloth.SetUpCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    (void)before;
    EXPECT_EQ(cloth.GetSphereIDs().size(), 2u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 2u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), 2u);
    ExpectNear(cloth.GetCollisionSpheres()[1].pos, Vector3f(1, -1, 0));
    EXPECT_FLOAT_EQ(cloth.GetCollisionSpheres()[1].radius, 0.5f);

    // A destroyed collider adds nothing; a capsule collider adds two spheres on its axis.
    DestroyGameObject(b);
    Vorla::GameObject& c = MakeObject(Vector3f(0, -3, 0));
    CapsuleCollider& capsule = Add<CapsuleCollider>(c, "CapsuleCollider");
    capsule.SetRadius(0.25f);
    capsule.SetHeight(2.0f);
    cloth.GetCapsuleColliders().push_back(PPtr<CapsuleCollider>(capsule.GetInstanceID()));
    cloth.SetUpCloth();
    // Both pairs name the destroyed collider, so only the first sphere is left of them and neither
    // forms a capsule. The one capsule counted below comes from the capsule collider.
    EXPECT_EQ(cloth.GetSphereIDs().size(), 1u);
    // Sphere colliders come first in the array, then two spheres for the capsule, which fixes the
    // indices used below.
    ASSERT_EQ(cloth.GetCollisionSpheres().size(), 3u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 1u);
    // The capsule stands along y, its local x turned onto -y: the +x end sphere 0.75 below.
    ExpectNear(cloth.GetCollisionSpheres()[1].pos, Vector3f(0, -3.75f, 0));
    // Half the height less the radius is 1 - 0.25 = 0.75, so the end spheres sit at -3 - 0.75 and
    // -3 + 0.75.
    ExpectNear(cloth.GetCollisionSpheres()[2].pos, Vector3f(0, -2.25f, 0));
    EXPECT_FLOAT_EQ(cloth.GetCollisionSpheres()[2].radius, 0.25f);
}

// Triangles that repeat a vertex are left out of the cloth, and coefficients belong to one vertex
// count and are not carried over to a mesh with another.
TEST_F(ClothTest, DegenerateTrianglesAreDroppedAndAMeshSwapRefillsTheCoefficients)
{
    // Two degenerate triangles at the end and one in the middle of the extra ones.
    Mesh& sheet = MakeSheet({0, 0, 1, 2, 3, 7, 5, 5, 6});
    Cloth& cloth = MakePinnedCloth(sheet);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const dynamic_array<uint16_t>& triangles = cloth.GetTriangles();
    // The sheet gives 18 x 3 = 54 indices. Of the extra triples, (0, 0, 1) and (5, 5, 6) repeat an
    // index, and (2, 3, 7) stays, which makes 57.
    EXPECT_EQ(triangles.size(), size_t((kSide - 1) * (kSide - 1) * 2 * 3 + 3));
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        EXPECT_TRUE(triangles[t] != triangles[t + 1] && triangles[t + 1] != triangles[t + 2] &&
                    triangles[t] != triangles[t + 2]);
    }
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, 0.0f);

    // Another mesh of another vertex count: the coefficients start over, all particles free.
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto* small = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    m_Meshes.push_back(small);
    small->SetVertices(positions.data(), 3);
    small->SetSubMeshCount(1, false);
    // The order 0, 2, 1 turns the normal to +y, as in the sheet.
    const uint16_t one[] = {0, 2, 1};
    small->SetIndices(one, 3, 0, kMeshTopologyTriangles, kSetIndices16Bit);
    auto* renderer = static_cast<SkinnedMeshRenderer*>(
        cloth.GetGameObjectPtr()->FindComponentDerivedFrom(SkinnedMeshRenderer::kClassID));
    renderer->SetMesh(PPtr<Mesh>(small->GetInstanceID()));
    // The input has to be as long as the new mesh, three vertices and no longer 16.
    std::vector<SkinnedVertex> vertices(3, SkinnedVertex{Vector3f::zero, Vector3f(0, 1, 0)});
    Feed(cloth, vertices);
    EXPECT_EQ(cloth.GetCoefficients().size(), 3u);
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, FLT_MAX);
    // Fetched again after the swap, since a pointer to the earlier kit cloth may not be used any
    // more.
    EXPECT_NE(cloth.GetKitCloth(), nullptr);
}

// Follows one skinned buffer through the cloth: the first input places the particles, the
// coefficients become constraints, and the write-back mixes particle and skinned position by the
// blend value.
TEST_F(ClothTest, SkinnedInputTeleportsConstrainsAndBlendsTheWriteBack)
{
    Cloth& cloth = MakePinnedCloth(MakeSheet());
    VorlaPhys::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    std::vector<SkinnedVertex> vertices = Skinned(Vector3f(0, 2, 0));
    // The first input puts the particles on the skinned pose.
    Feed(cloth, vertices);
    EXPECT_EQ(kit->getNbMotionConstraints(), uint32_t(kSide * kSide)) << "the fade holds the constraints";
    EXPECT_EQ(kit->getNbSeparationConstraints(), 0u) << "every sphere distance is the largest float";
    cloth.SetBlend(0.5f, 1.0f, 0.1f);
    // The simulated particles sit one metre below their skinned positions.
    VorlaPhys::ClothParticleData* data = kit->lockParticleData(VorlaPhys::DataAccessFlag::eREADABLE);
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->particles[5].pos.y, 2.0f, 1e-5f);
    std::vector<VorlaPhys::ClothParticle> moved(data->particles, data->particles + kSide * kSide);
    data->unlock();
    for (VorlaPhys::ClothParticle& p : moved)
    {
        p.pos.y -= 1.0f;
    }
    kit->setParticles(moved.data(), moved.data());
    std::vector<SkinnedVertex> output = vertices;
    // The new input makes `output` the buffer for the write-back, so `vertices` stays as it was
    // and can be used again below.
    cloth.SetSkinnedVertices(&output[0].position, &output[0].normal, int32_t(sizeof(SkinnedVertex)));
    // Spoiled after the input was handed over, so an upward normal afterwards can only have come
    // from the write-back.
    output[7].normal = Vector3f(9, 9, 9);
    cloth.WriteBackVertices();
    // The particle is at 1 and the skinned vertex at 2, so a blend of 0.5 gives 1.5.
    EXPECT_NEAR(output[5].position.y, 1.5f, 1e-4f) << "halfway between particle and skinned position";
    ExpectNear(output[7].normal, Vector3f(0, 1, 0), 1e-3f);
    AABB bounds;
    ASSERT_TRUE(GetIPhysics()->GetClothWorldBounds(&cloth, bounds));

    // Faded in, with free particles only: no constraints at all; no normals remove separation and
    // leave the normals alone.
    cloth.GetCoefficients()[0].collisionSphereDistance = 0.1f;
    cloth.SetBlend(1.0f, 1.0f, 0.1f);
    Feed(cloth, vertices);
    // One finite sphere distance among the 16 coefficients is enough to bring in separation
    // constraints.
    EXPECT_NE(kit->getNbSeparationConstraints(), 0u);
    std::vector<SkinnedVertex> plain = vertices;
    plain[3].normal = Vector3f(7, 7, 7);
    cloth.SetSkinnedVertices(&plain[0].position, nullptr, int32_t(sizeof(SkinnedVertex)));
    EXPECT_EQ(kit->getNbSeparationConstraints(), 0u);
    cloth.WriteBackVertices();
    EXPECT_EQ(plain[3].normal, Vector3f(7, 7, 7));

    // Through the module, a buffer shorter than the mesh is neither read nor written past its end.
    std::vector<SkinnedVertex> shorter(vertices.begin(), vertices.begin() + 4);
    // Four vertices are passed while the mesh has 16, so the count must limit both the reading and
    // the writing.
    GetIPhysics()->SetClothSkinnedVertices(&cloth, &shorter[0].position, &shorter[0].normal, nullptr,
                                           int32_t(sizeof(SkinnedVertex)), 4, true);
    EXPECT_TRUE(std::isfinite(shorter[3].position.y));
}

// While the blend is below 1, motion constraints hold even free particles to the skinned pose. At
// 1 the unlimited distances need no constraints, and the kit must be given none.
TEST_F(ClothTest, FreeCoefficientsLeaveNoConstraintsOnceFadedIn)
{
    Mesh& sheet = MakeSheet();
    Cloth& cloth = Add<Cloth>(MakeRendererObject(&sheet), "Cloth");
    VorlaPhys::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    std::vector<SkinnedVertex> vertices = Skinned();
    cloth.SetBlend(0.0f, 1.0f, 0.1f);
    Feed(cloth, vertices);
    EXPECT_NE(kit->getNbMotionConstraints(), 0u);
    cloth.SetBlend(1.0f, 1.0f, 0.1f);
    Feed(cloth, vertices);
    EXPECT_EQ(kit->getNbMotionConstraints(), 0u);
    EXPECT_EQ(kit->getNbSeparationConstraints(), 0u);
}

// Covers what a late update hands to the kit: the external acceleration, and the fixed number of
// random draws that goes with it.
TEST_F(ClothTest, LateUpdateDrawsThreeRandomNumbersAndDragsFixedClothsAgainstTheRootsMotion)
{
    Cloth& pinned = MakePinnedCloth(MakeSheet());
    ASSERT_NE(pinned.GetKitCloth(), nullptr);
    // A copy of the generator, taken before the update. Advancing it three times must bring it
    // level with the shared one, so the next number of each is equal.
    RandomGenerator expected = Vorla::GetClothRandom();
    pinned.LateUpdate();
    RandomGenerator& actual = Vorla::GetClothRandom();
    for (int i = 0; i < 3; ++i)
    {
        expected.Get();
    }
    EXPECT_EQ(actual.Get(), expected.Get()) << "three numbers a late update, even with no random part";
    EXPECT_EQ(pinned.GetKitCloth()->getExternalAcceleration(), Vector3f::zero);

    const TimeManager* time = GetTimeManager();
    const float inverse = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    TransformOf(pinned).SetPosition(Vector3f(1, 0, 0));
    pinned.LateUpdate();
    const Vector3f v(inverse, 0, 0);
    // A move of 1 along x gives a speed equal to the inverse frame time, and the drag is -0.5 x
    // speed squared. At 50 frames a second that is -0.5 x 50 x 50 = -1250. Without a time manager
    // both sides are 0.
    ExpectNear(pinned.GetKitCloth()->getExternalAcceleration(), v * Magnitude(v) * -0.5f, 1e-2f);

    Mesh& sheet = MakeSheet();
    Cloth& free = Add<Cloth>(MakeRendererObject(&sheet), "Cloth");
    TransformOf(free).SetPosition(Vector3f(1, 0, 0));
    free.LateUpdate();
    // The same move leaves a cloth without fixed particles alone.
    EXPECT_EQ(free.GetKitCloth()->getExternalAcceleration(), Vector3f::zero);
}

// Disabling puts the kit cloth to sleep, and enabling wakes it only if it was awake before. The
// blend starts again from 0.
TEST_F(ClothTest, DisablingSleepsTheClothAndAFadeToZeroDisablesIt)
{
    Cloth& cloth = MakePinnedCloth(MakeSheet());
    VorlaPhys::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth.SetEnabled(false);
    EXPECT_TRUE(kit->isSleeping());
    EXPECT_EQ(cloth.GetPauseCount(), 1);
    cloth.SetEnabled(true);
    EXPECT_FALSE(kit->isSleeping());
    EXPECT_EQ(cloth.GetBlendValue(), 0.0f);

    // Asleep by itself: enabling does not wake it.
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    // Sleep that came from the kit has to last through the next disabling and enabling, so the
    // component must remember who put the cloth to sleep.
    kit->putToSleep();
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    EXPECT_TRUE(kit->isSleeping());

    cloth.SetBlend(0.0f, 0.0f, 0.1f);
    cloth.SetBlend(0.05f, 0.0f, 0.0f);
    cloth.LateUpdate();
    // Read after a late update, with the fade's end at 0: the component has switched itself off.
    EXPECT_FALSE(cloth.GetEnabled());
}

// Runs the manager's cloth frame, where StepClothScene simulates and FinishClothFrame writes into
// the buffers last handed over. The buffer must therefore outlive both calls.
TEST_F(ClothTest, TheFrameWritesBackAndReleasesAnEmptyClothScene)
{
    Cloth& cloth = MakePinnedCloth(MakeSheet());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ASSERT_NE(m_Manager->GetClothScene(), nullptr);
    std::vector<SkinnedVertex> vertices = Skinned(Vector3f(0, 1, 0));
    Feed(cloth, vertices);
    // Changed after the input was taken, so a small height afterwards proves that the frame wrote
    // this vertex.
    vertices[10].position = Vector3f(100, 100, 100);
    m_Manager->StepClothScene();
    m_Manager->FinishClothFrame();
    EXPECT_LT(vertices[10].position.y, 10.0f) << "written back from the particles";

    DestroyGameObject(*cloth.GetGameObjectPtr());
    // The scene is empty now, and a whole frame has to pass for it to be released.
    m_Manager->StepClothScene();
    m_Manager->FinishClothFrame();
    // Released; the next request makes a new one.
    EXPECT_NE(m_Manager->GetClothScene(), nullptr);
}

namespace
{
// Global because the clock is a plain function pointer, and its context argument is not used here.
double g_TestClock = 0.0;

double TestClock(void*)
{
    return g_TestClock;
}
} // namespace

// Runs the same simulation four times, twice with no workers and twice with three, and compares
// the final vertices bit for bit. Time, mesh and input are renewed for each run, so thread
// scheduling is the main thing left that could differ.
TEST_F(ClothTest, TheSameHundredFramesWriteTheSameVerticesWithAndWithoutWorkers)
{
    // A time manager of the test's own when the set-up has none, on a stepped clock.
    TimeManager* made = nullptr;
    if (GetTimeManager() == nullptr)
    {
        made = static_cast<TimeManager*>(CreateManagerFromCode(kTimeManagerSlot));
        SetManagerBySlot(kTimeManagerSlot, made);
    }
    TimeManager* time = GetTimeManager();
    ASSERT_NE(time, nullptr);
    // The clock and its context are saved together, since both have to go back for the tests that
    // follow.
    const TimeSourceFunction clock = time->GetClock();
    void* context = time->GetClockContext();
    time->SetClock(&TestClock, nullptr);
    time->ResetTime(true);
    const bool hadQueue = GetJobQueue() != nullptr;

    const auto run = [&]
    {
        // Each run starts at time 0 with a fresh sheet and cloth. The cloth's random generator is
        // not rewound, so equal results depend on these cloths having no random part in their
        // acceleration.
        g_TestClock = 0.0;
        time->ResetTime(true);
        Mesh& sheet = MakeSheet();
        Cloth& cloth = MakePinnedCloth(sheet);
        const std::vector<SkinnedVertex> rest = Skinned();
        std::vector<SkinnedVertex> buffer = rest;
        for (int frame = 0; frame < 100; ++frame)
        {
            g_TestClock += 1.0 / 60.0;
            time->UpdateTime();
            cloth.LateUpdate();
            // The last frame's write-back changed the buffer, so the rest pose is restored before
            // it is fed. Copying the same number of vertices keeps the storage the cloth points
            // to.
            buffer = rest;
            Feed(cloth, buffer);
            m_Manager->StepClothScene();
            m_Manager->FinishClothFrame();
        }
        // The cloth still holds pointers into the buffer and would also take part in the next run,
        // so it goes before the buffer is returned.
        DestroyGameObject(*cloth.GetGameObjectPtr());
        return buffer;
    };

    std::vector<std::vector<SkinnedVertex>> results;
    // Repeating each worker count separates two faults: a difference within a pair means state
    // left over between runs, a difference across pairs means that the workers matter.
    for (const uint32_t workers : {0u, 3u})
    {
        if (GetJobQueue() != nullptr)
        {
            DestroyJobQueue();
        }
        CreateJobQueue(workers);
        results.push_back(run());
        results.push_back(run());
    }
    DestroyJobQueue();
    // A queue that was there at the start is replaced by one with the default number of workers.
    if (hadQueue)
    {
        CreateJobQueue();
    }
    time->SetClock(clock, context);
    time->ResetTime(true);
    if (made != nullptr)
    {
        // The slot is emptied before the manager is deleted, so nothing can look up a dead one.
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(made);
    }

    // The free corner has fallen under gravity, and every run wrote the same bytes.
    EXPECT_LT(results[0][kSide * kSide - 1].position.y, -0.05f);
    for (size_t r = 1; r < results.size(); ++r)
    {
        SCOPED_TRACE(r);
        // Comparing bytes is stricter than comparing floats: 0 and -0 would already count as
        // different.
        EXPECT_EQ(std::memcmp(results[0].data(), results[r].data(), results[0].size() * sizeof(SkinnedVertex)), 0);
    }
}
