// The terrain collider: its height-field shape in a real physics scene against the manager's height
// query, and what it does with the trigger flag, change messages and a rebuilt height field.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A bowl-and-slope terrain data 32 x 10 x 48 and a game object with a terrain collider over it.
class TerrainColliderTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
        TerrainRecipe recipe;
        recipe.levels = 0;
        recipe.scale = Vector3f(2.0f, 10.0f, 3.0f);
        recipe.height = [](float u, float v)
        {
            return 0.2f + 0.5f * (u - 0.4f) * (u - 0.4f) + 0.3f * v * v;
        };
        m_Data = MakeTerrainData(recipe);
        Vorla::GameObject& object = MakeObject(kPosition);
        ReportRecorder quiet;
        m_Collider = static_cast<TerrainCollider*>(AddComponentByName(object, "TerrainCollider", nullptr));
        ASSERT_NE(m_Collider, nullptr);
        m_Collider->SetTerrainData(PPtr<TerrainData>(m_Data->GetInstanceID()));
    }

    void TearDown() override
    {
        DestroyObjects();
        DeleteObjectNow(m_Data);
        DestroyPhysicsModule();
        PhysicsSceneTest::TearDown();
    }

    // The height a ray straight down meets at (x, z), NaN when it meets nothing.
    float HitHeight(float x, float z, const Object** collider = nullptr)
    {
        RaycastHit hit;
        if (!m_Manager->Raycast(Vector3f(x, 100.0f, z), Vector3f(0.0f, -1.0f, 0.0f), hit, 0xFFFFFFFFu, 500.0f))
        {
            return std::nanf("");
        }
        if (collider != nullptr)
        {
            *collider = hit.collider;
        }
        return hit.point.y;
    }

    static constexpr Vector3f kPosition{5.0f, -2.0f, 7.0f};
    TerrainData* m_Data = nullptr;
    TerrainCollider* m_Collider = nullptr;
};

TEST_F(TerrainColliderTest, ARayDownMeetsTheShapeAtTheSampledHeight)
{
    ASSERT_NE(m_Collider->GetShape(), nullptr);
    EXPECT_TRUE(m_Data->GetHeightmap().GetColliders().IsLinked());
    const TerrainManager terrains;
    const float points[][2] = {{0.1f, 0.1f}, {16.3f, 20.7f}, {31.9f, 47.5f}, {8.25f, 40.0f}, {25.0f, 3.3f}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        float expected = 0.0f;
        ASSERT_TRUE(terrains.SampleTerrainHeight(m_Data, kPosition, kPosition + Vector3f(p[0], 0.0f, p[1]), expected));
        const Object* hit = nullptr;
        EXPECT_NEAR(HitHeight(kPosition.x + p[0], kPosition.z + p[1], &hit), expected, 1e-3f);
        EXPECT_EQ(hit, m_Collider);
    }
    EXPECT_TRUE(std::isnan(HitHeight(kPosition.x - 1.0f, kPosition.z + 1.0f))) << "nothing beside the terrain";

    // Moving the terrain moves the shape with it, without its rotation.
    Transform& transform = *m_Collider->GetTransform();
    transform.SetPositionAndRotation(kPosition + Vector3f(0.0f, 3.0f, 0.0f),
                                     Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    float moved = 0.0f;
    ASSERT_TRUE(terrains.SampleTerrainHeight(m_Data, kPosition + Vector3f(0.0f, 3.0f, 0.0f),
                                             kPosition + Vector3f(16.3f, 0.0f, 20.7f), moved));
    EXPECT_NEAR(HitHeight(kPosition.x + 16.3f, kPosition.z + 20.7f), moved, 1e-3f);
}

TEST_F(TerrainColliderTest, TriggerFlagOnlyWarnsAndOnlyDeletionDropsTheShape)
{
    {
        ReportRecorder reports;
        for (bool value : {true, false})
        {
            m_Collider->SetIsTrigger(value);
        }
        EXPECT_EQ(reports.Count("TerrainColliders can no longer act as triggers since Vorla 5.0", kReportWarning), 2u);
        EXPECT_EQ(reports.Size(), 2u);
    }
    EXPECT_FALSE(m_Collider->GetIsTrigger());

    MessageData data;
    data.SetInt(TerrainChangedFlags::DataBeingDeleted | 1);
    m_Collider->GetGameObjectPtr()->SendMessageToComponents(kTerrainChanged, data);
    EXPECT_NE(m_Collider->GetShape(), nullptr) << "257 is not the deletion";

    // A rebuilt height field builds the listed colliders again.
    m_Data->GetHeightmap().RecreatePhysicsHeightField();
    ASSERT_NE(m_Collider->GetShape(), nullptr);
    EXPECT_FALSE(std::isnan(HitHeight(kPosition.x + 4.0f, kPosition.z + 4.0f)));

    data.SetInt(TerrainChangedFlags::DataBeingDeleted);
    m_Collider->GetGameObjectPtr()->SendMessageToComponents(kTerrainChanged, data);
    EXPECT_EQ(m_Collider->GetShape(), nullptr);
    EXPECT_FALSE(m_Data->GetHeightmap().GetColliders().IsLinked());
    EXPECT_TRUE(std::isnan(HitHeight(kPosition.x + 4.0f, kPosition.z + 4.0f)));
}

TEST_F(TerrainColliderTest, TreesGetShapesFromTheirPrefabsCollidersInAGridOfCells)
{
    // The prefab lies far off the terrain, so its own shapes never meet the rays below.
    Vorla::GameObject& prefab = MakeObject(Vector3f(1000.0f, 0.0f, 1000.0f));
    {
        ReportRecorder quiet;
        auto* capsule = static_cast<CapsuleCollider*>(AddComponentByName(prefab, "CapsuleCollider", nullptr));
        ASSERT_NE(capsule, nullptr);
        capsule->SetRadius(0.5f);
        capsule->SetHeight(2.0f);
        capsule->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
        ASSERT_NE(AddComponentByName(prefab, "MeshCollider", nullptr), nullptr);
    }
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    TreePrototype prototype;
    prototype.prefab = PPtr<Vorla::GameObject>(prefab.GetInstanceID());
    trees.m_TreePrototypes = {prototype};

    const float groundFraction = m_Data->GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f) / 10.0f;
    const auto plant = [&](size_t count)
    {
        trees.m_Instances.clear();
        TreeInstance tree;
        tree.position = Vector3f(0.5f, groundFraction, 0.5f);
        tree.widthScale = 1.0f;
        tree.heightScale = 1.0f;
        trees.m_Instances.push_back(tree);
        // The rest sit at x = 1 (the clamped last column), name no prototype or hold no finite place.
        for (size_t i = 1; i < count; ++i)
        {
            tree.position = Vector3f(1.0f, groundFraction, i % 2 == 0 ? std::nanf("") : 1.0f);
            tree.index = i % 3 == 0 ? 7 : 0;
            trees.m_Instances.push_back(tree);
        }
        ReportRecorder reports;
        m_Collider->Create(nullptr);
        EXPECT_EQ(
            reports.Count("TerrainCollider: MeshCollider is not supported on terrain at the moment.", kReportWarning),
            1u);
    };

    plant(64);
    EXPECT_EQ(m_Collider->treeActors.size(), 1u);
    plant(65);
    ASSERT_EQ(m_Collider->treeActors.size(), 4u);
    EXPECT_NE(m_Collider->treeActors[3], nullptr) << "x = 1 and z = 1 clamp into the last cell";

    // A ray down on the tree stops on the capsule's top, two units above the ground.
    const float x = kPosition.x + 16.0f;
    const float z = kPosition.z + 24.0f;
    float ground = 0.0f;
    ASSERT_TRUE(TerrainManager().SampleTerrainHeight(m_Data, kPosition, Vector3f(x, 0.0f, z), ground));
    const Object* hit = nullptr;
    EXPECT_NEAR(HitHeight(x, z, &hit), ground + 2.0f, 1e-2f);
    EXPECT_EQ(hit, m_Collider) << "tree shapes report the terrain collider";

    m_Collider->Cleanup();
    EXPECT_TRUE(m_Collider->treeActors.empty());
    EXPECT_TRUE(std::isnan(HitHeight(x, z))) << "clean-up takes the tree actors with the height field";

    // A scene freed under the collider takes the tree actors with it; the collider only forgets them.
    plant(65);
    ASSERT_FALSE(m_Collider->treeActors.empty());
    PhysicsManager::DestroyScene();
    EXPECT_EQ(m_Collider->GetShape(), nullptr);
    EXPECT_TRUE(m_Collider->treeActors.empty());
    PhysicsManager::CreateScene(false);
}
} // namespace
