// The terrain manager: its list of enabled terrains, the per-camera pass's visiting and rebuilding,
// and the height query navigation asks.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

namespace
{
// Two terrains over one small data, each in its own game object, a camera that is the render
// manager's current one and a real manager installed.
class TerrainManagerTest : public testing::Test
{
protected:
    // Order matters here. The manager is installed before the terrains are created, because
    // enabling a terrain adds it to the installed manager. What was installed before is saved
    // first, so that TearDown can put it back.
    void SetUp() override
    {
        m_PreviousManager = GetITerrainManager();
        SetITerrainManager(&m_Manager);
        m_PreviousTime = GetManagerBySlot(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        m_Data = MakeTerrainData(SmallTerrainRecipe());
        // Iterates by reference to the pointer, so the assignment below fills the array itself.
        for (Terrain*& terrain : m_Terrains)
        {
            // Captures the reports made during creation and drops them, as the tests do not look
            // at them.
            CaptureReports(
                [&]
                {
                    Vorla::GameObject& object =
                        CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
                    m_Objects.push_back(&object);
                    terrain = static_cast<Terrain*>(object.FindComponentOfExactClass(Terrain::kClassID));
                    // The terrain takes its data as a reference by instance id. Both terrains
                    // share one data object, so the fixture deletes it and not a terrain.
                    terrain->SetTerrainData(PPtr<TerrainData>(m_Data->GetInstanceID()));
                    // Drawing needs a device; these tests look at what is visited and kept.
                    terrain->renderFlags = 0;
                });
        }
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_PreviousCamera = GetRenderManager().GetCurrentCameraID();
        // The camera pass works for the render manager's current camera, so the test camera has to
        // be that one.
        GetRenderManager().SetCurrentCameraID(m_Camera->GetInstanceID());
    }

    // Undoes SetUp in dependency order: the camera id is put back before the camera object goes,
    // the terrains go while their manager is still installed, and the data follows its terrains.
    // The time manager is deleted only after its slot holds the previous one again.
    void TearDown() override
    {
        GetRenderManager().SetCurrentCameraID(m_PreviousCamera);
        CaptureReports(
            [&]
            {
                for (Vorla::GameObject* object : m_Objects)
                {
                    DestroyObjectChecked(object, true);
                }
                DestroyObjectChecked(m_CameraObject, true);
                DeleteObjectNow(m_Data);
            });
        SetITerrainManager(m_PreviousManager);
        SetManagerBySlot(kTimeManagerSlot, m_PreviousTime);
        DeleteObjectNow(m_Time);
    }

    // Runs the pass for the current camera. Bit n of the mask admits terrains on layer n, so ~0u
    // admits every layer.
    void Cull(uint32_t mask)
    {
        CaptureReports([&] { m_Manager.CullAllTerrains(mask); });
    }

    TerrainManager m_Manager;
    ITerrainManager* m_PreviousManager = nullptr;
    TimeManager* m_Time = nullptr;
    GameManager* m_PreviousTime = nullptr;
    TerrainData* m_Data = nullptr;
    Terrain* m_Terrains[2] = {};
    // Objects destroyed in TearDown. A test that creates a further terrain object adds it here.
    std::vector<Vorla::GameObject*> m_Objects;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    InstanceID m_PreviousCamera = 0;
};

// The list holds a terrain once, in the order of enabling. Adding one again changes nothing, while
// disabling and enabling moves it to the end: {0, 1} becomes {1} and then {1, 0}.
TEST_F(TerrainManagerTest, KeepsTerrainsInEnablingOrderOnce)
{
    EXPECT_EQ(m_Manager.GetActiveTerrains(), (std::list<Terrain*>{m_Terrains[0], m_Terrains[1]}));
    m_Manager.AddTerrain(*m_Terrains[0]);
    EXPECT_EQ(m_Manager.GetActiveTerrains().size(), 2u);
    CaptureReports([&] { m_Terrains[0]->SetEnabled(false); });
    EXPECT_EQ(m_Manager.GetActiveTerrain(), m_Terrains[1]);
    CaptureReports([&] { m_Terrains[0]->SetEnabled(true); });
    EXPECT_EQ(m_Manager.GetActiveTerrains(), (std::list<Terrain*>{m_Terrains[1], m_Terrains[0]}));
}

// Uses renderer addresses to tell whether a terrain's camera record was kept or rebuilt between
// passes.
TEST_F(TerrainManagerTest, CullVisitsTerrainsOnMaskedLayersAndRebuildsMovedOnes)
{
    Cull(~0u);
    EXPECT_EQ(m_Manager.GetVisibleTerrains(), (std::list<Terrain*>{m_Terrains[0], m_Terrains[1]}));
    // One camera has culled so far, so each terrain has one record.
    ASSERT_EQ(m_Terrains[0]->cameraRenderers.size(), 1u);
    const HeightmapRenderer* first = m_Terrains[0]->cameraRenderers[0].heightmapRenderer;
    const HeightmapRenderer* second = m_Terrains[1]->cameraRenderers[0].heightmapRenderer;

    m_Objects[0]->SetLayer(5);
    // Clears only bit 5, so the first terrain, now on layer 5, is left out and the second stays
    // visible.
    Cull(~(1u << 5));
    EXPECT_EQ(m_Manager.GetVisibleTerrains(), std::list<Terrain*>{m_Terrains[1]});

    m_Objects[0]->SetLayer(0);
    // Moves only the second terrain. The data is shared, so a rebuild of just this one has to come
    // from its position.
    GetTransformOf(*m_Objects[1])->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Cull(~0u);
    ASSERT_EQ(m_Terrains[1]->cameraRenderers.size(), 1u);
    // The first terrain was skipped in one pass and changed layer twice, but did not move, so its
    // renderer is the same object.
    EXPECT_EQ(m_Terrains[0]->cameraRenderers[0].heightmapRenderer, first);
    EXPECT_NE(m_Terrains[1]->cameraRenderers[0].heightmapRenderer, second);
    EXPECT_EQ(m_Terrains[1]->cachedPosition.x, 3.0f);
}

// The queue plays the part of a finished load, and the second argument is the number of lightmaps
// already present. An index of 0 with three present becomes 3.
TEST_F(TerrainManagerTest, AnAdditiveLoadShiftsItsTerrainsBakedIndicesPastThePresentLightmaps)
{
    LoadedObjectQueue queue(kMemBaseObject);
    queue.Add(m_Terrains[0]);
    queue.Add(m_Terrains[1]);
    m_Terrains[0]->SetLightmapIndex(0, 0);
    m_Terrains[1]->SetLightmapIndex(-1, 0);
    OffsetAddedTerrainLightmapIndices(queue, 0);
    EXPECT_EQ(m_Terrains[0]->m_LightmapIndex, 0) << "no lightmaps present, nothing moves";
    OffsetAddedTerrainLightmapIndices(queue, 3);
    EXPECT_EQ(m_Terrains[0]->m_LightmapIndex, 3);
    // Adding the offset blindly would turn -1 into 2, an index that belongs to another lightmap.
    EXPECT_EQ(m_Terrains[1]->m_LightmapIndex, Terrain::kNoLightmap) << "none stays none";
}

TEST_F(TerrainManagerTest, CreatedTerrainObjectsTakeTheDataAndJoinTheList)
{
    Vorla::GameObject* object = nullptr;
    CaptureReports([&] { object = m_Manager.CreateTerrainGameObject(m_Data); });
    ASSERT_NE(object, nullptr);
    // Handed to the fixture before the remaining checks, so the object is destroyed even if one of
    // the later ASSERTs stops the test.
    m_Objects.push_back(object);
    EXPECT_STREQ(object->GetName(), "Terrain");
    auto* terrain = static_cast<Terrain*>(object->FindComponentOfExactClass(Terrain::kClassID));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetTerrainData(), m_Data);
    EXPECT_EQ(m_Manager.GetActiveTerrains().back(), terrain);
}

// The query takes the terrain position from its caller, so no Terrain component is involved. Its
// edges are inclusive: both corners count as over the terrain.
TEST_F(TerrainManagerTest, SamplesHeightOnlyOverTheTerrain)
{
    // No component is zero, so forgetting to subtract the position, or to add its height of 2 to
    // the result, would show.
    const Vector3f p(10.0f, 2.0f, -4.0f);
    const Vector3f size = m_Data->GetHeightmap().GetSize();
    ASSERT_GT(size.x, 0.0f);
    TerrainData* empty = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));

    struct Case
    {
        const char* what;
        // Held as a plain Object, because the query accepts one and must reject an object of
        // another class, such as the Terrain component used below.
        const Object* data;
        float x, z;
        bool found;
    };

    // The outside points lie one float step plus 0.0001 past the edge, close enough to test the
    // border yet clear of rounding in the subtraction.
    const Case cases[] = {
        {"origin corner", m_Data, p.x, p.z, true},
        {"far corner", m_Data, p.x + size.x, p.z + size.z, true},
        {"just past x", m_Data, std::nextafter(p.x + size.x, 1e9f) + 1e-4f, p.z, false},
        {"just before z", m_Data, p.x, std::nextafter(p.z, -1e9f) - 1e-4f, false},
        {"null", nullptr, p.x, p.z, false},
        {"not terrain data", m_Terrains[0], p.x, p.z, false},
        {"heightmap without samples", empty, p.x, p.z, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A marker value: a query that finds nothing must return false and leave the output as it
        // was.
        float height = -123.0f;
        EXPECT_EQ(m_Manager.SampleTerrainHeight(c.data, p, Vector3f(c.x, 0.0f, c.z), height), c.found);
        if (c.found)
        {
            // The world position becomes a fraction of the terrain's size, 0 at the origin corner
            // and about 1 at the far one.
            const float u = (c.x - p.x) / size.x;
            const float v = (c.z - p.z) / size.z;
            EXPECT_FLOAT_EQ(height, p.y + m_Data->GetHeightmap().GetInterpolatedHeight(u, v));
        }
        else
        {
            EXPECT_EQ(height, -123.0f);
        }
    }
    DeleteObjectNow(empty);
}

// Follows tree culling in the order a frame needs: collect the nodes, publish the LOD group
// managers, then let the culling hook mark which nodes were visible.
TEST_F(TerrainManagerTest, TreeCullingTakesDrawingTerrainsAndTheHookMarksVisibleNodesOnce)
{
    for (Terrain* terrain : m_Terrains)
    {
        terrain->renderFlags = Terrain::kDrawTrees;
        terrain->m_DrawTreesAndFoliage = true;
        terrain->m_TreeDistance = 0.001f; // as a double just above 0.001
    }
    // The next float below 0.001f lies under the limit, so this terrain must be skipped although
    // it draws trees too.
    m_Terrains[1]->m_TreeDistance = std::nextafter(0.001f, 0.0f);

    // Nodes already in the arrays stand for trees collected before; the flags cover them all.
    SceneNodeArray nodes(3, SceneNode(), kMemTempAlloc);
    dynamic_array<AABB> bounds(3, AABB(), kMemTempAlloc);
    CaptureReports([&] { m_Manager.CollectTreeCullingNodes(nodes, bounds); });
    EXPECT_EQ(m_Terrains[0]->cameraRenderers.size(), 1u) << "the record is made on demand";
    EXPECT_TRUE(m_Terrains[1]->cameraRenderers.empty()) << "tree distance not above 0.001";
    // The flags are indexed like the whole node array, so they must cover the three earlier
    // entries and not just those added by this call.
    ASSERT_EQ(m_Manager.GetTreeNodeDone().size(), nodes.size());

    // The manager id doubles as the index into the table that is filled below.
    const int32_t id = m_Terrains[0]->cameraRenderers[0].treeRenderer->GetLODGroupManager().GetManagerID();
    const size_t count = size_t(GetLODGroupManagerIdCount());
    ASSERT_LT(size_t(id), count);
    std::vector<LODGroupManager*> table(count, nullptr);
    // With a size equal to the id, the valid slots end at id - 1, so the manager must not be
    // written.
    m_Manager.CollectTreeLODGroupManagers(table.data(), size_t(id));
    EXPECT_EQ(std::count(table.begin(), table.end(), nullptr), std::ptrdiff_t(count)) << "id outside the table";
    m_Manager.CollectTreeLODGroupManagers(table.data(), count);
    EXPECT_EQ(table[size_t(id)], &m_Terrains[0]->cameraRenderers[0].treeRenderer->GetLODGroupManager());
    // Exactly one slot is filled; the skipped terrain adds none.
    EXPECT_EQ(std::count(table.begin(), table.end(), nullptr), std::ptrdiff_t(count) - 1);

    // The camera's culling, then a shadow light's casters through the same hook list.
    SceneCullingParameters parameters;
    // Points at the collected arrays without owning them. The hook tells its own nodes from those
    // of another culling by this node pointer.
    parameters.renderers[kTerrainRenderers] = CullingList{bounds.data(), nodes.data(), nodes.size()};
    int32_t cameraVisible[] = {0, 2};
    int32_t casterVisible[] = {2};
    CullResults camera;
    camera.sceneCullingOutput.visible[kTerrainRenderers] = IndexList{cameraVisible, 2, 2};
    CullResults casters;
    casters.sceneCullingOutput.visible[kTerrainRenderers] = IndexList{casterVisible, 1, 1};
    // The two results add up: the camera sees 0 and 2, the caster pass sees 2 again, and the flags
    // become 1, 0, 1.
    GetGlobalCallbacks().cullingDone.Invoke(&parameters, &camera);
    GetGlobalCallbacks().cullingDone.Invoke(&parameters, &casters);
    EXPECT_EQ(std::vector<uint8_t>(m_Manager.GetTreeNodeDone().begin(), m_Manager.GetTreeNodeDone().end()),
              (std::vector<uint8_t>{1, 0, 1}));

    // Another culling's nodes are not this manager's; a new collection starts every flag clear.
    SceneNode other[3];
    // The same count at a different address. All three indices are reported visible, yet flag 1
    // must stay clear.
    parameters.renderers[kTerrainRenderers].nodes = other;
    int32_t all[] = {0, 1, 2};
    camera.sceneCullingOutput.visible[kTerrainRenderers] = IndexList{all, 3, 3};
    GetGlobalCallbacks().cullingDone.Invoke(&parameters, &camera);
    EXPECT_EQ(m_Manager.GetTreeNodeDone()[1], 0);
    CaptureReports([&] { m_Manager.CollectTreeCullingNodes(nodes, bounds); });
    EXPECT_EQ(std::count(m_Manager.GetTreeNodeDone().begin(), m_Manager.GetTreeNodeDone().end(), 0), 3);
}

// Counts the registered callbacks around the lifetime of a second manager. Starting from n, they
// go to n + 1 and then to n - 1, because the fixture's own registration goes with the second one.
TEST_F(TerrainManagerTest, TheCullingHookLivesAsLongAsTheManager)
{
    const int before = GetGlobalCallbacks().cullingDone.CountRegistered();
    {
        TerrainManager second;
        EXPECT_EQ(GetGlobalCallbacks().cullingDone.CountRegistered(), before + 1);
    }
    // Both managers share one function: the one that went clears every slot holding it.
    EXPECT_EQ(GetGlobalCallbacks().cullingDone.CountRegistered(), before - 1);
    // The list must still be callable after the removal, with no slot left that leads to the
    // terrain function.
    GetGlobalCallbacks().cullingDone.Invoke(nullptr, nullptr);
}

// These slots take a general component. The transform serves as one that is not a terrain, for
// which the answers must be false or null.
TEST_F(TerrainManagerTest, GIAndProbeSlotsAnswerForTerrainsOnly)
{
    Terrain& terrain = *m_Terrains[0];
    auto* transform = static_cast<Vorla::Component*>(GetTransformOf(*m_Objects[0]));
    AABB bounds;
    EXPECT_FALSE(m_Manager.GetWorldBoundsForGI(*transform, bounds));
    EXPECT_FALSE(m_Manager.GetWorldBoundsForProbes(*transform, bounds));
    EXPECT_EQ(m_Manager.GetBaseMapMaterial(*transform), nullptr);
    EXPECT_EQ(m_Manager.GetGIQuadMesh(*transform), nullptr);

    // Moves the terrain first, so the bounds are compared away from the origin.
    GetTransformOf(*m_Objects[0])->SetPosition(Vector3f(5.0f, 1.0f, -2.0f));
    ASSERT_TRUE(m_Manager.GetWorldBoundsForProbes(terrain, bounds));
    EXPECT_EQ(bounds.m_Center, terrain.GetWorldBounds().m_Center);
    ASSERT_TRUE(m_Manager.GetWorldBoundsForGI(terrain, bounds));
    EXPECT_EQ(bounds.m_Extent, terrain.GetWorldBounds().m_Extent);
    // ASSERT, because the next line reads the base map material through this pointer.
    ASSERT_NE(terrain.splatMaterials, nullptr);
    EXPECT_EQ(m_Manager.GetBaseMapMaterial(terrain), terrain.splatMaterials->GetBasemapMaterial());
    Mesh* quad = nullptr;
    CaptureReports([&] { quad = m_Manager.GetGIQuadMesh(terrain); });
    EXPECT_NE(quad, nullptr);
    EXPECT_EQ(m_Manager.GetMainTexturePropertyName(), FastPropertyName("_MainTex").index);
}
} // namespace
