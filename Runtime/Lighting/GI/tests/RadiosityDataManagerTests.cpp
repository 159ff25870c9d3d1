/*
 * Exercises the store that reads precomputed GI files and owns the kit objects made from them. The
 * fixture precomputes a small scene, the tests write its parts to the memory file system,
 * sometimes leaving one out, and load them back through the store. Lookups by hash and the sets of
 * loaded keys show what the store holds, while the count of live kit blocks shows what it has
 * released. The precomputed scene holds counted blocks as well, so it has to be emptied before a
 * check for zero.
 */
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"
#include "Runtime/Testing/TestReports.h"

using namespace VorlaGI;

namespace
{
class RadiosityDataManagerTest : public GIDataTest
{
protected:
    // The base set-up runs first, so its counting allocator is installed before the precompute
    // asks for memory.
    void SetUp() override
    {
        GIDataTest::SetUp();
        m_Scene = PrecomputeSmallScene();
        ASSERT_EQ(m_Scene.systems.size(), 1u);
    }

    void TearDown() override
    {
        // The scene gives its kit blocks back before the base class checks that none are left.
        m_Scene = PrecomputeOutput();
        GIDataTest::TearDown();
    }

    // The runtime's order for one system.
    static void LoadSystem(RadiosityDataManager& store, const Hash128& hash)
    {
        // The core must follow the workspace and visibility data: when its companion textures fail
        // to load, it drops the record with whatever was read before. Albedo data comes last and
        // survives such a drop in a new record.
        store.LoadInputWorkspace(kBase, hash);
        store.LoadVisibilityData(kBase, hash);
        store.LoadSystemCore(kBase, hash);
        store.LoadAlbedoMaterialData(kBase, hash);
    }

    // Serves both as the source of the files and as the reference for what the store read back.
    PrecomputeOutput m_Scene;
    const Hash128 m_System = MakeHash(0x21);
    const Hash128 m_ProbeSet = MakeHash(0x3f);
};
} // namespace

TEST_F(RadiosityDataManagerTest, LoadsASystemAndAProbeSet)
{
    WriteSystemFiles(kBase, m_System, m_Scene.systems[0]);
    WriteProbeSetFile(kBase, m_ProbeSet, m_Scene.probeSets[0]);
    RadiosityDataManager store;
    const std::string reports = CaptureReports(
        [&]
        {
            LoadSystem(store, m_System);
            EXPECT_TRUE(store.LoadProbeSet(kBase, m_ProbeSet));
        });
    // Loading a complete set of files must report nothing.
    EXPECT_EQ(reports, "");
    const RadiosityData* record = store.FindSystem(m_System);
    ASSERT_NE(record, nullptr);
    // Four load calls fill six members: the normal texture and the chart map come in with the
    // system core.
    EXPECT_TRUE(record->inputWorkspace && record->visibilityData && record->radiosityCore &&
                record->albedoMaterialData && record->normalTexture && record->chartMap);
    EXPECT_TRUE(ValidateRadSystemCore(record->radiosityCore));
    EXPECT_EQ(GetSystemGuid(record->radiosityCore), m_Scene.systems[0].guid);
    EXPECT_EQ(record->chartMap->width, 8);
    EXPECT_EQ(store.GetLoadedSystems().Sorted().size(), 1u);
    EXPECT_TRUE(store.GetLoadedSystems().Contains(m_System));

    ASSERT_NE(store.FindProbeSetCore(m_ProbeSet), nullptr);
    EXPECT_EQ(GetProbeSetGuid(*store.FindProbeSetCore(m_ProbeSet)), m_Scene.probeSets[0].guid);
    // A loaded probe set can be found at once, but its key waits in the new set until
    // CommitProbeSets moves it to the loaded set.
    EXPECT_TRUE(store.GetNewProbeSets().Contains(m_ProbeSet));
    EXPECT_TRUE(store.GetLoadedProbeSets().empty());
    store.CommitProbeSets();
    EXPECT_TRUE(store.GetNewProbeSets().empty());
    EXPECT_TRUE(store.GetLoadedProbeSets().Contains(m_ProbeSet));
}

TEST_F(RadiosityDataManagerTest, AMissingNormalTextureDropsTheWholeRecord)
{
    WriteSystemFiles(kBase, m_System, m_Scene.systems[0], kGINormalTextureKind);
    RadiosityDataManager store;
    const std::string reports = CaptureReports(
        [&]
        {
            EXPECT_TRUE(store.LoadInputWorkspace(kBase, m_System));
            EXPECT_TRUE(store.LoadVisibilityData(kBase, m_System));
            // Taken after two successful loads, so a lower count afterwards means blocks from
            // those loads were released, not just those of the failed one.
            const int64_t before = Live();
            EXPECT_FALSE(store.LoadSystemCore(kBase, m_System));
            EXPECT_LT(Live(), before) << "the workspace and visibility read before went with the record";
            EXPECT_EQ(store.FindSystem(m_System), nullptr);
            // Loading continues after the drop and creates a fresh record, which is why the one
            // found below has albedo data and nothing else.
            EXPECT_TRUE(store.LoadAlbedoMaterialData(kBase, m_System));
        });
    EXPECT_NE(reports.find("Failed opening GI file: '" +
                           std::string(GetGIFileName(m_System, kGINormalTextureKind).c_str()) + "'."),
              std::string::npos);
    const RadiosityData* record = store.FindSystem(m_System);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->albedoMaterialData, nullptr);
    EXPECT_TRUE(!record->inputWorkspace && !record->visibilityData && !record->radiosityCore &&
                !record->normalTexture && !record->chartMap);
    // Having a record is not enough to count as loaded; the key is missing here because the core
    // is.
    EXPECT_FALSE(store.GetLoadedSystems().Contains(m_System));
}

// Unlike a missing normal texture, a missing core leaves the record and its earlier parts in
// place. The two textures stay null although their files exist, since they are read only along
// with a core.
TEST_F(RadiosityDataManagerTest, AMissingCoreKeepsWhatWasReadBefore)
{
    WriteSystemFiles(kBase, m_System, m_Scene.systems[0], kGISystemCoreKind);
    RadiosityDataManager store;
    CaptureReports([&] { LoadSystem(store, m_System); });
    const RadiosityData* record = store.FindSystem(m_System);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->inputWorkspace && record->visibilityData && record->albedoMaterialData);
    EXPECT_TRUE(!record->radiosityCore && !record->normalTexture && !record->chartMap);
    EXPECT_TRUE(store.GetLoadedSystems().empty());
}

TEST_F(RadiosityDataManagerTest, AlbedoAndEmissionBuffersComeTogether)
{
    WriteSystemFiles(kBase, m_System, m_Scene.systems[0]);
    RadiosityDataManager store;
    // A record without a core has no albedo size, so there is nothing to base a buffer on.
    RadiosityData orphan;
    EXPECT_EQ(store.GetAlbedoBuffer(orphan), nullptr) << "no core, no size";
    LoadSystem(store, m_System);
    RadiosityData& record = *store.FindSystem(m_System);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(RadiosityDataManager::GetAlbedoSize(record, &width, &height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);

    const int64_t allocations = Allocator().GetAllocationCount();
    uint32_t* albedo = store.GetAlbedoBuffer(record);
    ASSERT_NE(albedo, nullptr);
    // The first request allocates both buffers, albedo and emission. The emission request further
    // down must find its block ready and leave the count at two.
    EXPECT_EQ(Allocator().GetAllocationCount(), allocations + 2);
    EXPECT_EQ(store.GetAlbedoBuffer(record), albedo);
    uint32_t* emission = store.GetEmissionBuffer(record);
    ASSERT_NE(emission, nullptr);
    EXPECT_EQ(Allocator().GetAllocationCount(), allocations + 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(emission) % 16, 0u);
    for (int32_t i = 0; i < width * height; ++i)
    {
        // Both buffers start zeroed; OR-ing the two texels checks the pair at once, over 4 x 4 =
        // 16 texels.
        ASSERT_EQ(albedo[i] | emission[i], 0u);
    }

    // Frees both blocks, so the albedo and emission pointers taken above must not be used from
    // here on.
    store.ReleaseAlbedoAndEmissionBuffers();
    EXPECT_EQ(record.albedoBuffer, nullptr);
    EXPECT_EQ(record.emissionBuffer, nullptr);

    // A refused second block keeps the first; asking again makes both anew.
    Allocator().RefuseAfter(1);
    EXPECT_EQ(store.GetEmissionBuffer(record), nullptr);
    // One allocation was allowed and the albedo buffer has it, so albedo is made before emission.
    EXPECT_NE(record.albedoBuffer, nullptr);
    Allocator().RefuseAfter(-1);
    EXPECT_NE(store.GetEmissionBuffer(record), nullptr);
    EXPECT_NE(record.albedoBuffer, nullptr);
}

TEST_F(RadiosityDataManagerTest, CommitRemoveAndClear)
{
    WriteSystemFiles(kBase, m_System, m_Scene.systems[0]);
    WriteProbeSetFile(kBase, m_ProbeSet, m_Scene.probeSets[0]);
    RadiosityDataManager store;
    LoadSystem(store, m_System);
    store.LoadProbeSet(kBase, m_ProbeSet);
    store.CommitProbeSets();
    // GetHash sorts and hashes the set, which clears both flags. If they are set after the next
    // commit, that commit set them.
    const Hash128 loadedHash = store.GetLoadedProbeSets().GetHash();

    // A commit with nothing new changes only the flags.
    store.CommitProbeSets();
    EXPECT_TRUE(store.GetLoadedProbeSets().NeedsSort());
    EXPECT_TRUE(store.GetLoadedProbeSets().IsHashStale());
    // Has to come after the two flag checks, because it brings the set up to date again.
    EXPECT_EQ(store.GetLoadedProbeSets().GetHash(), loadedHash);
    EXPECT_EQ(store.GetLoadedProbeSets().size(), 1u);

    // Removing what is absent changes nothing.
    const int64_t live = Live();
    store.RemoveSystem(MakeHash(0x99));
    store.RemoveCubeMap(MakeHash(0x99));
    EXPECT_EQ(Live(), live);
    EXPECT_NE(store.FindSystem(m_System), nullptr);

    // Cube-map cores come from the runtime; the store owns them from then on.
    const RadSystemCore* cores[] = {store.FindSystem(m_System)->radiosityCore};
    const Hash128 cube = MakeHash(0x0c);
    store.SetCubeMapCore(cube, CreateRadCubeMapCore(Guid::FromWords(3, 4), 2, Vector3f(0.5f, 0.5f, 0.5f), cores, 1, 8));
    ASSERT_NE(store.FindCubeMapCore(cube), nullptr);
    EXPECT_TRUE(store.GetLoadedCubeMaps().Contains(cube));
    store.RemoveCubeMap(cube);
    EXPECT_EQ(store.FindCubeMapCore(cube), nullptr);
    EXPECT_TRUE(store.GetLoadedCubeMaps().empty());
    // Puts a cube map back so that ClearAll has one to release. It must happen before RemoveSystem
    // below, since cores points at the core owned by that system's record.
    store.SetCubeMapCore(cube, CreateRadCubeMapCore(Guid::FromWords(3, 4), 2, Vector3f(0.5f, 0.5f, 0.5f), cores, 1, 8));

    store.RemoveSystem(m_System);
    EXPECT_EQ(store.FindSystem(m_System), nullptr);
    EXPECT_TRUE(store.GetLoadedSystems().empty());
    // Reloads the system and makes its buffers, so ClearAll meets a full record, a committed probe
    // set and a cube map.
    LoadSystem(store, m_System);
    store.GetAlbedoBuffer(*store.FindSystem(m_System));

    store.ClearAll();
    EXPECT_TRUE(store.GetSystems().empty() && store.GetProbeSets().empty() && store.GetCubeMaps().empty());
    EXPECT_TRUE(store.GetLoadedSystems().empty() && store.GetLoadedProbeSets().empty() &&
                store.GetLoadedCubeMaps().empty());
    m_Scene = PrecomputeOutput();
    // The store is still alive here, so zero shows that ClearAll itself released everything,
    // without help from the destructor.
    EXPECT_EQ(Live(), 0);
}

TEST_F(RadiosityDataManagerTest, DestroyingAFilledStoreReleasesEverything)
{
    WriteSystemFiles(kBase, m_System, m_Scene.systems[0]);
    // The inner block ends the store's life before the live count is read.
    WriteProbeSetFile(kBase, m_ProbeSet, m_Scene.probeSets[0]);
    {
        RadiosityDataManager store;
        LoadSystem(store, m_System);
        store.LoadProbeSet(kBase, m_ProbeSet);
        store.GetAlbedoBuffer(*store.FindSystem(m_System));
        // A second load of the same files replaces what was there.
        LoadSystem(store, m_System);
        // Loads the probe set again before any commit, so the replaced core is one whose key is
        // still in the new set.
        store.LoadProbeSet(kBase, m_ProbeSet);
        store.CommitProbeSets();
    }
    m_Scene = PrecomputeOutput();
    // A block leaked by either the replacement or the destructor would show up here as a count
    // above zero.
    EXPECT_EQ(Live(), 0);
}
