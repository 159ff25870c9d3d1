// The terrain component: its class, defaults and reset, its stored form in the three read kinds,
// the manager and user registration while enabled, lightmap placement, change flags and the
// renderers it keeps per camera.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks the terrain component on bare objects made by class ID, in a running game object, and as
// serialized bytes. The component fixture swaps in a counting terrain manager and its own time
// manager, creates the terrain without data, and makes its camera the current one. From there
// UseData gives the terrain its data and Record asks for the renderers of the current camera,
// which disabling, new data, a rebuild or age take away again. The record tests write one terrain
// and read it back through each reader, with a type tree describing the bytes. The two helpers up
// front are shared by the defaults and reset checks.
void ExpectIdentity(const Vector4f& v)
{
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 0.0f);
}

// Leaves out m_TerrainData and m_MaterialTemplate, since a reset keeps them and the caller checks
// them itself. FindGIQuadMesh is used because it looks without making a mesh, which GetGIQuadMesh
// would do.
void ExpectDefaults(const Terrain& terrain)
{
    EXPECT_EQ(terrain.m_TreeDistance, 5000.0f);
    EXPECT_EQ(terrain.m_TreeBillboardDistance, 50.0f);
    EXPECT_EQ(terrain.m_TreeCrossFadeLength, 5.0f);
    EXPECT_EQ(terrain.m_TreeMaximumFullLODCount, 50);
    EXPECT_EQ(terrain.m_DetailObjectDistance, 80.0f);
    EXPECT_EQ(terrain.m_DetailObjectDensity, 1.0f);
    EXPECT_EQ(terrain.m_HeightmapPixelError, 5.0f);
    EXPECT_EQ(terrain.m_SplatMapDistance, 1000.0f);
    EXPECT_EQ(terrain.m_HeightmapMaximumLOD, 0);
    EXPECT_TRUE(terrain.m_CastShadows);
    EXPECT_TRUE(terrain.m_DrawHeightmap);
    EXPECT_TRUE(terrain.m_DrawTreesAndFoliage);
    EXPECT_EQ(terrain.m_ReflectionProbeUsage, 1);
    EXPECT_EQ(terrain.m_MaterialType, 0);
    EXPECT_EQ(terrain.m_LegacySpecular, ColorRGBA32(127, 127, 127, 255));
    // 0.078125 is 10 / 128 and exact in binary, so plain equality holds.
    EXPECT_EQ(terrain.m_LegacyShininess, 0.078125f);
    // 0xFFFF stands for no lightmap, here and in the setters tested below.
    EXPECT_EQ(terrain.m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(terrain.m_LightmapIndexDynamic, 0xFFFF);
    ExpectIdentity(terrain.m_LightmapTilingOffset);
    ExpectIdentity(terrain.m_LightmapTilingOffsetDynamic);
    EXPECT_TRUE(terrain.m_BakeLightProbesForTrees);
    ExpectIdentity(terrain.m_DynamicUVST);
    ExpectIdentity(terrain.m_ChunkDynamicUVST);
    EXPECT_TRUE(terrain.detailRenderFlag);
    EXPECT_EQ(terrain.renderFlags, 7);
    EXPECT_EQ(terrain.neighbourMinusX.GetInstanceID(), 0);
    EXPECT_EQ(terrain.neighbourPlusX.GetInstanceID(), 0);
    EXPECT_EQ(terrain.neighbourMinusZ.GetInstanceID(), 0);
    EXPECT_EQ(terrain.neighbourPlusZ.GetInstanceID(), 0);
    EXPECT_EQ(terrain.FindGIQuadMesh(), nullptr);
}

TEST(TerrainComponent, ANewTerrainHoldsTheDefaultsAndAResetRestoresThemButKeepsItsAssets)
{
    auto* terrain = dynamic_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
    ASSERT_NE(terrain, nullptr);
    // The object has to start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(terrain) % 16, 0u);
    EXPECT_TRUE(terrain->GetEnabled());
    EXPECT_EQ(terrain->m_TerrainData.GetInstanceID(), 0);
    EXPECT_EQ(terrain->m_MaterialTemplate.GetInstanceID(), 0);
    EXPECT_TRUE(terrain->cameraRenderers.empty());
    ExpectDefaults(*terrain);

    // Three ways into a reset that must end in the same state. The plus signs turn the lambdas
    // into function pointers, so the list has a single element type.
    for (void (*reset)(Terrain&) : {+[](Terrain& t) { t.ResetToDefaults(); }, +[](Terrain& t) { t.Reset(); },
                                    +[](Terrain& t)
                                    {
                                        t.ResetWithContext();
                                    }})
    {
        // 41 and 42 are mere IDs. The test reads back the number and never follows the reference,
        // so no such object has to exist.
        terrain->m_TerrainData = PPtr<TerrainData>(41);
        terrain->m_MaterialTemplate = PPtr<Material>(42);
        // Each value from here on differs from its default, so a field that a reset forgets fails
        // in ExpectDefaults. A new field with a default belongs both here and there.
        terrain->m_TreeDistance = 1.0f;
        terrain->m_TreeBillboardDistance = 2.0f;
        terrain->m_TreeCrossFadeLength = 3.0f;
        terrain->m_TreeMaximumFullLODCount = 4;
        terrain->m_DetailObjectDistance = 5.0f;
        terrain->m_DetailObjectDensity = 0.5f;
        terrain->m_HeightmapPixelError = 9.0f;
        terrain->m_SplatMapDistance = 10.0f;
        terrain->m_HeightmapMaximumLOD = 3;
        terrain->m_CastShadows = false;
        terrain->m_DrawHeightmap = false;
        terrain->m_DrawTreesAndFoliage = false;
        terrain->m_ReflectionProbeUsage = 3;
        terrain->m_MaterialType = 2;
        terrain->m_LegacySpecular = ColorRGBA32(1, 2, 3, 4);
        terrain->m_LegacyShininess = 0.5f;
        terrain->m_LightmapIndex = 2;
        terrain->m_LightmapIndexDynamic = 3;
        terrain->m_LightmapTilingOffset = Vector4f(2, 2, 1, 1);
        terrain->m_LightmapTilingOffsetDynamic = Vector4f(3, 3, 1, 1);
        terrain->m_BakeLightProbesForTrees = false;
        terrain->m_DynamicUVST = Vector4f(4, 4, 1, 1);
        terrain->m_ChunkDynamicUVST = Vector4f(5, 5, 1, 1);
        terrain->detailRenderFlag = false;
        terrain->renderFlags = 2;
        terrain->neighbourMinusX = PPtr<Terrain>(51);
        terrain->neighbourPlusX = PPtr<Terrain>(52);
        terrain->neighbourMinusZ = PPtr<Terrain>(53);
        terrain->neighbourPlusZ = PPtr<Terrain>(54);
        // Made anew in each round, because the reset at the end of the round deletes it.
        auto* quad = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        ASSERT_NE(quad, nullptr);
        // The ID is noted while the mesh is alive. After the reset the pointer is dangling, and a
        // lookup by ID can still tell that the mesh is gone.
        const int32_t quadID = quad->GetInstanceID();
        terrain->SetGIQuadMesh(quad);

        reset(*terrain);
        ExpectDefaults(*terrain);
        EXPECT_EQ(terrain->m_TerrainData.GetInstanceID(), 41);
        EXPECT_EQ(terrain->m_MaterialTemplate.GetInstanceID(), 42);
        EXPECT_EQ(FindLoadedObject(quadID), nullptr) << "the quad mesh is deleted";
    }

    // Deletion takes a quad mesh it still owns with it.
    auto* quad = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const int32_t quadID = quad->GetInstanceID();
    terrain->SetGIQuadMesh(quad);
    DeleteObjectNow(terrain);
    EXPECT_EQ(FindLoadedObject(quadID), nullptr);
}

// Counts what the terrains ask of the manager.
class CountingTerrainManager final : public ITerrainManager
{
public:
    // Adds without looking for duplicates, so a terrain that registers twice shows up as a list of
    // two.
    void AddTerrain(Terrain& terrain) override { terrains.push_back(&terrain); }

    // Expects a terrain that was added before, since the search result goes straight to erase. One
    // entry is removed for each call.
    void RemoveTerrain(Terrain& terrain) override
    {
        terrains.erase(std::find(terrains.begin(), terrains.end(), &terrain));
    }

    std::vector<Terrain*> terrains;
};

// A terrain in an active game object over a small terrain data, a camera that is the render
// manager's current one, and a counting manager.
class TerrainComponentTest : public testing::Test
{
protected:
    // The counting manager and the time manager are in place before the game object is created,
    // because the terrain registers as soon as it is enabled and camera records read the frame
    // count.
    void SetUp() override
    {
        m_PreviousManager = GetITerrainManager();
        SetITerrainManager(&m_Manager);
        m_PreviousTime = GetManagerBySlot(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        // The data is made but not handed over. The terrain starts without any, and a test that
        // needs it calls UseData.
        m_Data = NewData();
        CaptureReports([&] { m_Object = &CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr); });
        m_Terrain = static_cast<Terrain*>(m_Object->FindComponentOfExactClass(Terrain::kClassID));
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_PreviousCamera = GetRenderManager().GetCurrentCameraID();
        // Camera records belong to the current camera, so without this Record would not ask for
        // m_Camera.
        GetRenderManager().SetCurrentCameraID(m_Camera->GetInstanceID());
    }

    // The game objects go before the terrain data they use. The counting manager stays installed
    // until they are gone, so the terrain's removal reaches the list it was added to.
    void TearDown() override
    {
        GetRenderManager().SetCurrentCameraID(m_PreviousCamera);
        CaptureReports(
            [&]
            {
                if (m_Object != nullptr)
                {
                    DestroyObjectChecked(m_Object, true);
                }
                // Null when a test has destroyed the camera itself.
                if (m_CameraObject != nullptr)
                {
                    DestroyObjectChecked(m_CameraObject, true);
                }
                // A test that deletes a data object must first take it out of this list, or it
                // would be deleted twice.
                for (TerrainData* data : m_AllData)
                {
                    DeleteObjectNow(data);
                }
            });
        SetITerrainManager(m_PreviousManager);
        // The slot is switched back before the time manager is deleted.
        SetManagerBySlot(kTimeManagerSlot, m_PreviousTime);
        DeleteObjectNow(m_Time);
    }

    TerrainData* NewData()
    {
        TerrainData* data = MakeTerrainData(SmallTerrainRecipe());
        m_AllData.push_back(data);
        return data;
    }

    // Null gives the terrain an empty reference. Reports made on the way are swallowed.
    void UseData(TerrainData* data)
    {
        CaptureReports([&]
                       { m_Terrain->SetTerrainData(PPtr<TerrainData>(data != nullptr ? data->GetInstanceID() : 0)); });
    }

    // Returns the record of the current camera, made if needed, or null when the terrain has no
    // data or the camera does not render its layer. The terrain owns the record, so the pointer is
    // dead once the record is dropped.
    TerrainCameraRenderers* Record()
    {
        TerrainCameraRenderers* record = nullptr;
        CaptureReports([&] { record = m_Terrain->GetOrCreateCameraRenderers(); });
        return record;
    }

    // Advances the frame count, by which the age of a record is measured.
    static void NextFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GetTimeManager()->UpdateTime();
        }
    }

    CountingTerrainManager m_Manager;
    ITerrainManager* m_PreviousManager = nullptr;
    TimeManager* m_Time = nullptr;
    GameManager* m_PreviousTime = nullptr;
    // Every data made by NewData, for TearDown to delete.
    std::vector<TerrainData*> m_AllData;
    TerrainData* m_Data = nullptr;
    Vorla::GameObject* m_Object = nullptr;
    Terrain* m_Terrain = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    InstanceID m_PreviousCamera = 0;
};

TEST_F(TerrainComponentTest, EnablingRegistersTheTerrainAndDisablingUndoesIt)
{
    // Creating the game object enabled the terrain, so it is listed before the test has done
    // anything.
    ASSERT_EQ(m_Manager.terrains, std::vector<Terrain*>{m_Terrain});
    EXPECT_TRUE(m_Terrain->registered);
    EXPECT_NE(m_Terrain->splatMaterials, nullptr);
    // Data set while registered makes the game object its user.
    UseData(m_Data);
    EXPECT_TRUE(m_Data->HasUser(m_Object));
    ASSERT_NE(Record(), nullptr);

    // Disabling has to undo all of it: manager entry, splat materials, user entry and camera
    // records. The reference to the data stays.
    CaptureReports([&] { m_Terrain->SetEnabled(false); });
    EXPECT_TRUE(m_Manager.terrains.empty());
    EXPECT_FALSE(m_Terrain->registered);
    EXPECT_EQ(m_Terrain->splatMaterials, nullptr);
    EXPECT_FALSE(m_Data->HasUser(m_Object));
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());

    CaptureReports([&] { m_Terrain->SetEnabled(true); });
    EXPECT_EQ(m_Manager.terrains.size(), 1u);
    // The terrain becomes a user again without a new SetTerrainData call, from the reference it
    // kept.
    EXPECT_TRUE(m_Data->HasUser(m_Object));

    // Another data moves the user registration.
    TerrainData* other = NewData();
    UseData(other);
    EXPECT_FALSE(m_Data->HasUser(m_Object));
    EXPECT_TRUE(other->HasUser(m_Object));
}

TEST_F(TerrainComponentTest, LightmapIndicesAndScaleOffsetsReachTheRecordsRenderers)
{
    // Data comes first, since there is no record to pass the values to without it.
    UseData(m_Data);
    TerrainCameraRenderers* record = Record();
    ASSERT_NE(record, nullptr);

    struct Case
    {
        // The index passed in, the 16-bit value expected in the field, and the number of errors
        // expected.
        int32_t value;
        uint16_t stored;
        size_t errors;
    };

    // -1 and 65535 both mean none and are accepted quietly. Other values outside the range report
    // an error and also store none. Plain truncation to 16 bits would instead turn 70000 into 4464
    // and -5 into 65531, which look like real indices.
    const Case cases[] = {{3, 3, 0},          {-1, 0xFFFF, 0}, {65535, 0xFFFF, 0},
                          {70000, 0xFFFF, 1}, {-5, 0xFFFF, 1}, {0, 0, 0}};
    for (int32_t which : {0, 1})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(which) + " " + std::to_string(c.value));
            // 7 is not the expected result of any case, so a call that leaves the old value in
            // place fails.
            m_Terrain->SetLightmapIndex(7, which);
            const std::string log = CaptureReports([&] { m_Terrain->SetLightmapIndex(c.value, which); });
            EXPECT_EQ(CountOccurrences(log, "Lightmap index must be less than 65535"), c.errors);
            EXPECT_EQ(which == 0 ? m_Terrain->m_LightmapIndex : m_Terrain->m_LightmapIndexDynamic, c.stored);
            // The renderers hold their own copy, which the setter has to refresh in records that
            // already exist.
            EXPECT_EQ(record->heightmapRenderer->GetLightmapIndex(which), c.stored);
        }
    }

    // A shift moves an index and leaves none as none.
    m_Terrain->SetLightmapIndex(2, 0);
    m_Terrain->ShiftLightmapIndex(3);
    EXPECT_EQ(m_Terrain->m_LightmapIndex, 5);
    m_Terrain->SetLightmapIndex(-1, 0);
    // Adding 3 to 0xFFFF would wrap to 2 in 16 bits and give an unlit terrain a lightmap, so a
    // shift has to skip this value.
    m_Terrain->ShiftLightmapIndex(3);
    EXPECT_EQ(m_Terrain->m_LightmapIndex, 0xFFFF);

    m_Terrain->m_DynamicUVST = Vector4f(2.0f, 4.0f, 0.5f, 0.25f);
    m_Terrain->SetLightmapScaleOffset(1, Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    // The field keeps the value as given. The dynamic UV transform is applied when the value is
    // read or passed to the renderers.
    EXPECT_EQ(m_Terrain->m_LightmapTilingOffsetDynamic, Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    // The transform is applied inside the lightmap rectangle. Scale: 0.5 x 2 = 1 and 0.25 x 4 = 1.
    // Offset: 0.1 + 0.5 x 0.5 = 0.35 and 0.2 + 0.25 x 0.25 = 0.2625.
    const Vector4f dynamic(1.0f, 1.0f, 0.1f + 0.25f, 0.2f + 0.0625f);
    EXPECT_EQ(m_Terrain->GetLightmapScaleOffset(1), dynamic);
    EXPECT_EQ(record->heightmapRenderer->GetLightmapScaleOffset(1), dynamic);
    // m_DynamicUVST is still set, but index 0 must come back unchanged, because the transform
    // belongs to the dynamic lightmap.
    m_Terrain->SetLightmapScaleOffset(0, Vector4f(3.0f, 3.0f, 1.0f, 1.0f));
    EXPECT_EQ(record->heightmapRenderer->GetLightmapScaleOffset(0), Vector4f(3.0f, 3.0f, 1.0f, 1.0f));
    EXPECT_EQ(m_Terrain->GetLightmapScaleOffset(0), Vector4f(3.0f, 3.0f, 1.0f, 1.0f));
}

TEST_F(TerrainComponentTest, CameraRecordsAreMadeOnDemandAndExpireAfterAHundredUnusedFrames)
{
    // No data: nothing to draw.
    EXPECT_EQ(Record(), nullptr);
    UseData(m_Data);
    // Clears bit 5 and leaves the other layers visible, so the terrain on layer 5 is hidden and on
    // layer 0 is seen.
    m_Camera->SetCullingMask(~(1u << 5));
    m_Object->SetLayer(5);
    EXPECT_EQ(Record(), nullptr) << "the camera does not render the terrain's layer";
    // This lookup never makes a record, and the refused request above must not have left one
    // behind.
    EXPECT_EQ(m_Terrain->FindCameraHeightmapRenderer(), nullptr);
    m_Object->SetLayer(0);

    TerrainCameraRenderers* record = Record();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->heightmapRenderer, nullptr);
    EXPECT_NE(record->detailRenderer, nullptr);
    ASSERT_NE(record->treeRenderer, nullptr);
    EXPECT_FALSE(record->treeRenderer->IsActive()) << "a terrain without tree prototypes draws no trees";
    EXPECT_EQ(m_Terrain->FindCameraHeightmapRenderer(), record->heightmapRenderer);
    // The second call has to find the first record instead of adding one, which the size below
    // confirms.
    EXPECT_EQ(Record(), record) << "the same camera keeps its record";
    EXPECT_EQ(m_Terrain->cameraRenderers.size(), 1u);

    // Ages are unsigned differences, so a last use just before the count wrapped is still close.
    const uint32_t now = uint32_t(GetTimeManager()->GetFrameCount());

    struct Case
    {
        uint32_t age;
        bool kept;
    };

    // An age of 100 is the last one kept. Read as a signed number, 0x80000010 would be negative
    // and pass for recent, while unsigned it is far beyond 100 and the record goes.
    for (const Case& c : {Case{100, true}, Case{101, false}, Case{0x80000010u, false}})
    {
        SCOPED_TRACE(c.age);
        // The case before may have dropped the record, so it is made again.
        ASSERT_NE(Record(), nullptr);
        // The subtraction may wrap: with now = 1 and age 100 the field becomes -99, and 1 minus
        // that is 100 again.
        m_Terrain->cameraRenderers[0].lastUsedFrame = int32_t(now - c.age);
        m_Terrain->ReleaseExpiredCameraRenderers();
        EXPECT_EQ(m_Terrain->cameraRenderers.size(), c.kept ? 1u : 0u);
    }
    ASSERT_NE(Record(), nullptr);
    // The same limit reached by real frames instead of a written field: 101 updates without use.
    NextFrames(101);
    m_Terrain->ReleaseExpiredCameraRenderers();
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());

    // A record whose camera was destroyed goes on the next cull.
    ASSERT_NE(Record(), nullptr);
    CaptureReports([&] { DestroyObjectChecked(m_CameraObject, true); });
    // Keeps TearDown from destroying the camera a second time.
    m_CameraObject = nullptr;
    m_Terrain->ReleaseExpiredCameraRenderers();
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());
}

TEST_F(TerrainComponentTest, DataChangesAndChangeFlagsDropOrKeepTheRecords)
{
    UseData(m_Data);
    ASSERT_NE(Record(), nullptr);
    // Setting the reference it already has must not throw away renderers that are costly to build.
    UseData(m_Data);
    EXPECT_EQ(m_Terrain->cameraRenderers.size(), 1u) << "the same data again keeps the records";
    UseData(NewData());
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());
    // Back to the first data, which also makes the game object its user again. The NotifyUsers
    // call below relies on that.
    UseData(m_Data);

    ASSERT_NE(Record(), nullptr);
    // Dirty detail patches are dropped at once; the flag also waits, where nothing reads it.
    m_Terrain->OnTerrainChanged(TerrainChangedFlags::DirtyDetailPatches);
    EXPECT_EQ(m_Terrain->cameraRenderers.size(), 1u);
    EXPECT_EQ(m_Terrain->pendingChanges, 16);
    // Cleared by hand so that the next check sees the flags of the next call alone, since new
    // flags are added to the waiting ones.
    m_Terrain->pendingChanges = 0;
    m_Terrain->OnTerrainChanged(TerrainChangedFlags::Heights | TerrainChangedFlags::PatchErrors);
    // Heights and PatchErrors together make 5. They wait for ApplyPendingChanges, and the record
    // stays meanwhile.
    EXPECT_EQ(m_Terrain->pendingChanges, 5);
    EXPECT_EQ(m_Terrain->cameraRenderers.size(), 1u);
    m_Terrain->OnTerrainChanged(TerrainChangedFlags::RebuildAll);
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());
    EXPECT_EQ(m_Terrain->pendingChanges, 5) << "a rebuild leaves the waiting flags alone";

    // The data's notices reach the terrain of a user.
    ASSERT_NE(Record(), nullptr);
    // Goes through the user list to the game object and from there to the terrain, where the calls
    // above went to the terrain directly.
    m_Data->NotifyUsers(TerrainChangedFlags::RebuildAll);
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());

    ASSERT_NE(Record(), nullptr);
    // Takes up the waiting 5 and clears it. The record is updated in place and not rebuilt.
    CaptureReports([&] { m_Terrain->ApplyPendingChanges(); });
    EXPECT_EQ(m_Terrain->pendingChanges, 0);
    EXPECT_EQ(m_Terrain->cameraRenderers.size(), 1u);

    // Data that no longer resolves drops everything at the next pass.
    TerrainData* data = m_Data;
    // Taken out of the list first, so that TearDown does not delete it again.
    m_AllData.erase(std::find(m_AllData.begin(), m_AllData.end(), data));
    CaptureReports([&] { DeleteObjectNow(data); });
    // Deleting the data does not reach the records by itself. They stay until the next
    // ApplyPendingChanges finds that the reference resolves to nothing.
    EXPECT_EQ(m_Terrain->cameraRenderers.size(), 1u);
    m_Terrain->ApplyPendingChanges();
    EXPECT_TRUE(m_Terrain->cameraRenderers.empty());
    EXPECT_EQ(Record(), nullptr);
}

TEST_F(TerrainComponentTest, TheGIQuadIsMadeOnceAndAResetDeletesIt)
{
    // The first call makes the mesh and the terrain keeps it, so the second call has to return the
    // same pointer.
    Mesh* quad = m_Terrain->GetGIQuadMesh();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(m_Terrain->GetGIQuadMesh(), quad);
    EXPECT_EQ(quad->GetHideFlags(), 61u);
    EXPECT_EQ(quad->GetVertexCount(), 4u);
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    quad->GetTriangles(triangles);
    // Two triangles over the four corners that share the edge from 1 to 2, both wound the same
    // way.
    EXPECT_EQ(std::vector<int32_t>(triangles.begin(), triangles.end()), (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
    // Noted before the reset, which leaves the pointer dangling.
    const int32_t id = quad->GetInstanceID();
    m_Terrain->Reset();
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    EXPECT_EQ(m_Terrain->FindGIQuadMesh(), nullptr);

    AABB bounds = m_Terrain->GetWorldBounds();
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0)) << "no data";
    UseData(m_Data);
    // A plain move: the world box has to shift its centre by the position and keep its extent.
    GetTransformOf(*m_Object)->SetPosition(Vector3f(10, 2, -3));
    bounds = m_Terrain->GetWorldBounds();
    const AABB local = m_Data->GetHeightmap().GetBounds();
    EXPECT_EQ(bounds.m_Center, local.m_Center + Vector3f(10, 2, -3));
    EXPECT_EQ(bounds.m_Extent, local.m_Extent);
}

// Changes the version a safe read finds in the tree, so current bytes can pass for data of an
// older version.
void SetRootVersion(TypeTree& tree, int16_t version)
{
    tree.GetNode(0).version = version;
}

// Records the ids the remap sees and answers others, which must not be stored.
class RecordingIDs final : public GenerateIDFunctor
{
public:
    // 41 is answered with 1041. If the remap stored the answers, the source would no longer hold
    // 41 and 42 afterwards.
    int32_t MapInstanceID(int32_t instanceID, int32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }

    std::vector<int32_t> seen;
};

TEST(TerrainRecord, EveryReadKindGivesTheWrittenFieldsBack)
{
    auto* source = static_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
    // The fields set from here on all differ from their defaults, so a reader that skips one fails
    // the comparison.
    source->m_TerrainData = PPtr<TerrainData>(41);
    source->m_MaterialTemplate = PPtr<Material>(42);
    source->m_TreeDistance = 123.0f;
    source->m_HeightmapMaximumLOD = 2;
    source->m_DrawTreesAndFoliage = false;
    source->m_MaterialType = 2;
    // Four different bytes, so a swapped order shows.
    source->m_LegacySpecular = ColorRGBA32(1, 2, 3, 4);
    source->m_LightmapIndex = 9;
    source->m_LightmapTilingOffsetDynamic = Vector4f(2, 3, 4, 5);
    source->m_BakeLightProbesForTrees = false;
    source->m_ChunkDynamicUVST = Vector4f(6, 7, 8, 9);
    TypeTree tree;
    GenerateTypeTree(*source, "Terrain", tree, 0);
    EXPECT_EQ(TypeNodeCursor(&tree, 0).GetNode().version, 3);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer_BinaryWrite(t); });
    // The size computed from the tree must match the bytes written. A field missing from either
    // side would put the safe reader off for all that follows it.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());

    // A big-endian file keeps the colour's bytes in order.
    std::vector<uint8_t> swapped = bytes;
    // Swaps the bytes of each value by its type in the tree. The colour is treated as one 4-byte
    // number, so 1, 2, 3, 4 becomes 4, 3, 2, 1 and is turned back below.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
    const uint8_t reversed[] = {4, 3, 2, 1};
    auto colour = std::search(swapped.begin(), swapped.end(), std::begin(reversed), std::end(reversed));
    // The reversal writes through this iterator, so the colour has to be found first.
    ASSERT_NE(colour, swapped.end());
    std::reverse(colour, colour + 4);

    // 0 is the plain reader, 1 the byte-swapping reader on the swapped copy, 2 the safe reader,
    // which goes by the tree.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        auto* read = static_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer_BinaryRead(t); });
        }
        else if (kind == 1)
        {
            TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                    [&](auto& t) { read->Transfer_SwappedRead(t); });
        }
        else
        {
            TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); });
        }
        EXPECT_EQ(read->m_TerrainData.GetInstanceID(), 41);
        EXPECT_EQ(read->m_MaterialTemplate.GetInstanceID(), 42);
        EXPECT_EQ(read->m_TreeDistance, 123.0f);
        EXPECT_EQ(read->m_HeightmapMaximumLOD, 2);
        EXPECT_FALSE(read->m_DrawTreesAndFoliage);
        EXPECT_EQ(read->m_MaterialType, 2);
        EXPECT_EQ(read->m_LegacySpecular, ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(read->m_LightmapIndex, 9);
        EXPECT_EQ(read->m_LightmapTilingOffsetDynamic, Vector4f(2, 3, 4, 5));
        EXPECT_FALSE(read->m_BakeLightProbesForTrees);
        EXPECT_EQ(read->m_ChunkDynamicUVST, Vector4f(6, 7, 8, 9));
        DeleteObjectNow(read);
    }

    RecordingIDs ids;
    RemapTransfer remap(0, true);
    // The remap asks this functor about each reference it meets.
    remap.SetGenerateIDFunctor(&ids);
    source->Transfer_Remap(remap);
    EXPECT_NE(std::find(ids.seen.begin(), ids.seen.end(), 41), ids.seen.end());
    EXPECT_NE(std::find(ids.seen.begin(), ids.seen.end(), 42), ids.seen.end());
    // The references were visited but must be unchanged.
    EXPECT_EQ(source->m_TerrainData.GetInstanceID(), 41);
    EXPECT_EQ(source->m_MaterialTemplate.GetInstanceID(), 42);
    DeleteObjectNow(source);
}

TEST(TerrainRecord, OldDataChoosesTheMaterialTypeFromItsTemplate)
{
    struct Case
    {
        int16_t version;
        int32_t materialTemplate;
        int32_t expected;
    };

    // Below version 3 the type comes from the template: 3 when one is set, 1 when none is. From
    // version 3 on the stored type stands, so the last case keeps 2 in spite of its template.
    for (const Case& c : {Case{2, 42, 3}, Case{2, 0, 1}, Case{1, 42, 3}, Case{3, 42, 2}})
    {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.materialTemplate));
        auto* source = static_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
        source->m_MaterialTemplate = PPtr<Material>(c.materialTemplate);
        // Written in all four cases, so a 1 or 3 read back was chosen by the reader and did not
        // come from the bytes.
        source->m_MaterialType = 2;
        TypeTree tree;
        GenerateTypeTree(*source, "Terrain", tree, 0);
        // Only the tree is made older. The bytes below are written in the current layout.
        SetRootVersion(tree, c.version);
        const std::vector<uint8_t> bytes =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer_BinaryWrite(t); });
        auto* read = static_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); });
        EXPECT_EQ(read->m_MaterialType, c.expected);
        DeleteObjectNow(read);
        DeleteObjectNow(source);
    }
    // Types past the table draw with the diffuse set.
    EXPECT_EQ(Terrain::GetShaderSet(7), Terrain::GetShaderSet(1));
    // A set lists its shader names in the order first pass, add pass, base map, so index 0 is the
    // first pass and index 2 the base map.
    EXPECT_STREQ(Terrain::GetShaderSet(7)[0], "Nature/Terrain/Diffuse");
    EXPECT_STREQ(Terrain::GetShaderSet(2)[2], "Hidden/TerrainEngine/Splatmap/Specular-Base");
}
} // namespace
