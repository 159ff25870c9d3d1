// The terrain manager: its list of enabled terrains, the per-camera pass's visiting and rebuilding,
// and the height query navigation asks.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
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
    void SetUp() override
    {
        m_PreviousManager = GetITerrainManager();
        SetITerrainManager(&m_Manager);
        m_PreviousTime = GetManagerBySlot(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        m_Data = MakeTerrainData(SmallTerrainRecipe());
        for (Terrain*& terrain : m_Terrains)
        {
            CaptureReports(
                [&]
                {
                    Vorla::GameObject& object =
                        CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
                    m_Objects.push_back(&object);
                    terrain = static_cast<Terrain*>(object.FindComponentOfExactClass(Terrain::kClassID));
                    terrain->SetTerrainData(PPtr<TerrainData>(m_Data->GetInstanceID()));
                    // Drawing needs a device; these tests look at what is visited and kept.
                    terrain->renderFlags = 0;
                });
        }
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_PreviousCamera = GetRenderManager().GetCurrentCameraID();
        GetRenderManager().SetCurrentCameraID(m_Camera->GetInstanceID());
    }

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
    std::vector<Vorla::GameObject*> m_Objects;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    InstanceID m_PreviousCamera = 0;
};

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

TEST_F(TerrainManagerTest, CullVisitsTerrainsOnMaskedLayersAndRebuildsMovedOnes)
{
    Cull(~0u);
    EXPECT_EQ(m_Manager.GetVisibleTerrains(), (std::list<Terrain*>{m_Terrains[0], m_Terrains[1]}));
    ASSERT_EQ(m_Terrains[0]->cameraRenderers.size(), 1u);
    const HeightmapRenderer* first = m_Terrains[0]->cameraRenderers[0].heightmapRenderer;
    const HeightmapRenderer* second = m_Terrains[1]->cameraRenderers[0].heightmapRenderer;

    m_Objects[0]->SetLayer(5);
    Cull(~(1u << 5));
    EXPECT_EQ(m_Manager.GetVisibleTerrains(), std::list<Terrain*>{m_Terrains[1]});

    m_Objects[0]->SetLayer(0);
    GetTransformOf(*m_Objects[1])->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Cull(~0u);
    ASSERT_EQ(m_Terrains[1]->cameraRenderers.size(), 1u);
    EXPECT_EQ(m_Terrains[0]->cameraRenderers[0].heightmapRenderer, first);
    EXPECT_NE(m_Terrains[1]->cameraRenderers[0].heightmapRenderer, second);
    EXPECT_EQ(m_Terrains[1]->cachedPosition.x, 3.0f);
}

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
    EXPECT_EQ(m_Terrains[1]->m_LightmapIndex, Terrain::kNoLightmap) << "none stays none";
}

TEST_F(TerrainManagerTest, CreatedTerrainObjectsTakeTheDataAndJoinTheList)
{
    Vorla::GameObject* object = nullptr;
    CaptureReports([&] { object = CreateTerrainGameObject(m_Data); });
    ASSERT_NE(object, nullptr);
    m_Objects.push_back(object);
    EXPECT_STREQ(object->GetName(), "Terrain");
    auto* terrain = static_cast<Terrain*>(object->FindComponentOfExactClass(Terrain::kClassID));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetTerrainData(), m_Data);
    EXPECT_EQ(m_Manager.GetActiveTerrains().back(), terrain);
}

TEST_F(TerrainManagerTest, SamplesHeightOnlyOverTheTerrain)
{
    const Vector3f p(10.0f, 2.0f, -4.0f);
    const Vector3f size = m_Data->GetHeightmap().GetSize();
    ASSERT_GT(size.x, 0.0f);
    TerrainData* empty = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));

    struct Case
    {
        const char* what;
        const Object* data;
        float x, z;
        bool found;
    };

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
        float height = -123.0f;
        EXPECT_EQ(m_Manager.SampleTerrainHeight(c.data, p, c.x, c.z, height), c.found);
        if (c.found)
        {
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
} // namespace
