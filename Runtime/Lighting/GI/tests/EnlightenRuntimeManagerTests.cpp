// The runtime manager's synchronisation with the kit, over the GI sample's precomputed room: what
// it adds, what it leaves alone, what it reports, and that an unchanged frame costs the kit nothing.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/GIInputConversion.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/GISampleFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kDataFolder = "mem:/gi-sync/Data";

// One report as the hook saw it. The mode is kept beside the text because CountReports tells an
// error from a log line by it.
struct Report
{
    std::string message;
    int32_t mode;
};

// A global, since the hook is a plain function and cannot carry the fixture. It points at the
// running fixture's list between SetUp and TearDown and is null otherwise.
std::vector<Report>* g_Reports = nullptr;

// Keeps the message and the mode and ignores the other arguments. A report that arrives while no
// list is set is dropped, so messages from building or tearing down the fixture do not count
// against a test.
void RecordReport(const char* message, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                  LabelledString<kMemString>&, int32_t&, int32_t mode)
{
    // Adding a system renders its albedo, which the recording device cannot: the albedo tests check
    // that report on their own.
    if (g_Reports != nullptr &&
        std::strcmp(message, "Error: Global Illumination requires a graphics device to render albedo.") != 0)
    {
        g_Reports->push_back({message, mode});
    }
}

// A system's Guid is its input system hash.
VorlaGI::Guid GuidOf(const Hash128& hash)
{
    return VorlaGI::Guid::FromWords(hash.hashData.u64[0], hash.hashData.u64[1]);
}

// Makes a hash for things outside the sample: the argument is the first word and the second is
// fixed, so OtherHash(7) is the words 7 and 0x5eed. The fixed word also keeps it from ever
// equalling the zero hash, which the environment tests use for "none".
Hash128 OtherHash(uint8_t first)
{
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = 0x5eed;
    return hash;
}

// Sets up the sample room in memory files, with lightmap settings, a probe asset and a manager
// that has loaded nothing yet. A test first loads, through LoadSample or LoadSceneData, and then
// runs frames; settings and probes can be edited in between to see what the manager makes of the
// difference.
class EnlightenSyncTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::Get().MountMemoryFileSystem();
        std::string error;
        // The build installs an allocator of its own while it runs.
        ASSERT_TRUE(BuildGISampleFiles(kDataFolder, sample, error)) << error;
        // Installed before the manager exists, so the kit blocks made for it are counted here and
        // TearDown can demand that none are left.
        VorlaGI::SetAllocator(&m_Allocator);
        folder = GISampleGIFolder(kDataFolder);

        settings = static_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
        EnlightenSceneMapping mapping;
        for (const GISampleSystem& system : sample.systems)
        {
            EnlightenSystemInformation record;
            record.radiositySystemHash.hash = system.radiositySystemHash;
            record.inputSystemHash.hash = system.inputSystemHash;
            mapping.m_Systems.push_back(record);
        }
        // The mapping links each system's radiosity hash, which names its data, with its input
        // hash, which the kit uses as the Guid. No atlas is given here; EnlightenAtlasTest adds
        // one.
        settings->SetEnlightenSceneMapping(mapping);
        SetManagerBySlot(kLightmapSettingsSlot, settings);

        probes = static_cast<LightProbes*>(CreateObjectByClassID(LightProbes::kClassID, 0, kMemBaseObject));
        for (const Vector3f& position : sample.probeSets[0].positions)
        {
            probes->GetData().m_Positions.push_back(position);
        }
        // One set that starts at probe 0 and spans all positions, so it fills the probe output
        // exactly.
        probes->GetData().m_ProbeSets.push_back(
            ProbeSetIndex{sample.probeSets[0].hash, 0, int32_t(sample.probeSets[0].positions.size())});
        // Run after a change to m_ProbeSets. The tests that alter the set's hash or offset repeat
        // this call before they ask the manager for anything.
        probes->RebuildProbeSetLookup();
        settings->SetLightProbes(probes->GetInstanceID());

        manager = std::make_unique<EnlightenRuntimeManager>();
        SetPreFormatHook(&RecordReport);
        // Recording starts last, so a test begins with an empty list whatever the steps above had
        // to say.
        g_Reports = &reports;
    }

    void TearDown() override
    {
        g_Reports = nullptr;
        SetPreFormatHook(nullptr);
        // The manager goes while the settings are still in their slot and the probe asset still
        // exists, because it takes its output buffer back from the asset on the way out. A test
        // that has already reset it loses nothing: resetting an empty pointer does nothing.
        manager.reset();
        SetManagerBySlot(kLightmapSettingsSlot, nullptr);
        DeleteObjectNow(settings);
        DeleteObjectNow(probes);
        // Counted after the manager is gone and before the allocator is taken out: any block still
        // alive now was leaked by the manager or by the test itself.
        EXPECT_EQ(m_Allocator.GetLiveCount(), 0) << "kit blocks left allocated";
        VorlaGI::SetAllocator(nullptr);
        FileSystem::Get().DeletePath("mem:/gi-sync", true);
    }

    // The scene's data as a scene load reads it.
    void LoadSample()
    {
        std::vector<Hash128> hashes;
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
        manager->LoadSystemData(folder.c_str(), hashes);
        manager->LoadProbeSetData(folder.c_str(), probes);
        // Probe sets that were just read count as new. The commit moves them to the loaded ones,
        // which the repair tests pass in as the wanted sets.
        manager->GetRadiosityDataManager().CommitProbeSets();
    }

    // The synchronising half of a frame: each update compares what is loaded with what was added
    // and queues commands, and the flush has them carried out before the test looks. Nothing is
    // solved here; SolveFrame adds that.
    void Frame()
    {
        manager->UpdateSystems();
        manager->UpdateProbeSets(probes);
        manager->UpdateCubeMaps();
        manager->GetUpdateManager()->Flush();
    }

    // Counts commands carried out, not queued, so a comparison means something only after a flush.
    // Equal numbers before and after a step show that the step sent the kit nothing.
    int64_t KitCommands() { return manager->GetUpdateManager()->GetStatistics().commandsCarriedOut; }

    // Matches the whole text and the mode, so a message logged in another mode, or with one
    // character more, is not counted. Errors are the default.
    size_t CountReports(const std::string& message, int32_t mode = kReportError) const
    {
        size_t count = 0;
        for (const Report& report : reports)
        {
            count += report.message == message && report.mode == mode ? 1 : 0;
        }
        return count;
    }

    GISample sample;
    std::string folder;
    LightmapSettings* settings = nullptr;
    LightProbes* probes = nullptr;
    std::unique_ptr<EnlightenRuntimeManager> manager;
    std::vector<Report> reports;

private:
    TestSetup::FileSystem m_FileSystem;
    VorlaGI::CountingAllocator m_Allocator;
    // The engine's cube-map textures upload to it.
    ScopedCurrentTestDevice m_Device;
};
} // namespace

// The first frame adds two systems and one probe set; the second finds no difference. The later
// steps then check which events cause albedo renders and which objects the realtime switch takes
// out.
TEST_F(EnlightenSyncTest, BothSystemsAndTheProbeSetGoInOneFrameAndTheNextFrameCostsTheKitNothing)
{
    LoadSample();
    // The streamed message is evaluated only when the expectation fails, and then the list has at
    // least one entry, so reports[0] is not touched on an empty list. The same form is used
    // further down.
    EXPECT_TRUE(reports.empty()) << reports[0].message;
    // 8 probes of 48 bytes, zeroed.
    ASSERT_EQ(manager->GetLightProbeOutput().size(), 8u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(manager->GetLightProbeOutput().data());
    EXPECT_EQ(std::count(bytes, bytes + 384, 0), 384);

    Frame();
    EXPECT_TRUE(reports.empty()) << reports[0].message;
    VorlaGI::UpdateManager& kit = *manager->GetUpdateManager();
    EXPECT_EQ(manager->GetAddedSystems().size(), 2u);
    EXPECT_EQ(manager->GetGuidToSystem().size(), 2u);
    for (const GISampleSystem& system : sample.systems)
    {
        const VorlaGI::Guid guid = GuidOf(system.inputSystemHash);
        EXPECT_TRUE(kit.HasSystem(guid));
        ASSERT_NE(kit.FindSystem(guid), nullptr);
        EXPECT_EQ(kit.FindSystem(guid)->GetEnvironmentGuid(), manager->GetEnvironmentGuid());
        // The Guid comes from the input hash while the data store is keyed by the radiosity hash.
        // This map leads from the one to the other.
        EXPECT_EQ(manager->GetGuidToDataHash().at(guid), system.radiositySystemHash);
    }
    // One render for each system as it is added. The unchanged frame below must leave the number
    // at 2.
    EXPECT_EQ(manager->GetRenderSystemAlbedoCalls(), 2);
    ASSERT_EQ(manager->GetAddedProbeSets().size(), 1u);
    EXPECT_TRUE(kit.HasProbeSet(manager->GetAddedProbeSets().Sorted()[0].guid));
    EXPECT_EQ(manager->GetGuidToProbeSet().size(), 1u);

    // Taken after the first frame, which had additions to send, so that the second frame is
    // measured alone.
    const int64_t commands = KitCommands();
    Frame();
    EXPECT_EQ(KitCommands(), commands);
    EXPECT_EQ(manager->GetRenderSystemAlbedoCalls(), 2);
    // A lost device or the end of play renders every system's albedo again.
    manager->OnGlobalNotification();
    manager->OnExitPlayMode();
    // Two events times two systems on top of the first two renders: 2 + 2 + 2 = 6.
    EXPECT_EQ(manager->GetRenderSystemAlbedoCalls(), 6);

    // Realtime lightmaps off: every system goes in the next frame, the probe set stays.
    GISettings gi = settings->GetGISettings();
    gi.m_EnableRealtimeLightmaps = false;
    settings->SetGISettings(gi);
    Frame();
    EXPECT_TRUE(manager->GetAddedSystems().empty());
    EXPECT_TRUE(manager->GetGuidToSystem().empty());
    for (const GISampleSystem& system : sample.systems)
    {
        const VorlaGI::Guid guid = GuidOf(system.inputSystemHash);
        EXPECT_FALSE(kit.HasSystem(guid));
    }
    EXPECT_EQ(manager->GetAddedProbeSets().size(), 1u);
}

// A hash with no record in the store cannot be added. As the failure is not entered among the
// added systems, each later call finds the same difference and tries again, so three frames give
// three of each error.
TEST_F(EnlightenSyncTest, AWantedSystemWithoutDataIsReportedEveryFrameAndNeverRecorded)
{
    LoadSample();
    HashedSortedArray<Hash128> wanted;
    wanted.Add(OtherHash(7));
    for (int frame = 0; frame < 3; ++frame)
    {
        // Starts from 0 in each round, so the 1 belongs to this call alone. Nothing was added
        // before, so it counts the one attempted addition, even though that fails.
        int32_t changes = 0;
        manager->RepairSystemState(wanted, changes);
        EXPECT_EQ(changes, 1);
    }
    EXPECT_EQ(CountReports("Error adding system: No precomputed data present."), 3u);
    EXPECT_EQ(CountReports("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems."), 3u);
    EXPECT_TRUE(manager->GetAddedSystems().empty());
}

// Both systems' data is loaded under the full mapping, and then the second system is dropped from
// the mapping before the first frame. The manager must record its hash without having a Guid, and
// so a kit system, for it.
TEST_F(EnlightenSyncTest, DataTheMappingDoesNotPlaceIsRecordedWithoutTheKitAndLeavesOnlyTheArray)
{
    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    // Read before pop_back takes the entry away; it is the only handle left on the unplaced data.
    const Hash128 unplaced = mapping.m_Systems[1].radiositySystemHash.hash;
    LoadSample();
    mapping.m_Systems.pop_back();
    settings->SetEnlightenSceneMapping(mapping);
    Frame();
    // Two hashes are recorded but only one has a kit system behind it, and only that one had its
    // albedo rendered.
    EXPECT_EQ(manager->GetAddedSystems().size(), 2u);
    EXPECT_TRUE(manager->GetAddedSystems().Contains(unplaced));
    EXPECT_EQ(manager->GetGuidToSystem().size(), 1u);
    EXPECT_EQ(manager->GetRenderSystemAlbedoCalls(), 1);

    const int64_t commands = KitCommands();
    HashedSortedArray<Hash128> placedOnly;
    // Wanting only the placed system makes the other one the single removal. It was never given to
    // the kit, so the command count must stay where it was.
    placedOnly.Add(mapping.m_Systems[0].radiositySystemHash.hash);
    int32_t changes = 0;
    manager->RepairSystemState(placedOnly, changes);
    manager->GetUpdateManager()->Flush();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(manager->GetAddedSystems().Contains(unplaced));
    EXPECT_EQ(manager->GetGuidToSystem().size(), 1u);
    EXPECT_EQ(KitCommands(), commands);
}

// Shows that the change is held back silently: no additions, no count and no report, both when the
// asset does not name the loaded set and when there is no asset. Putting the right hash back lets
// the same call go through.
TEST_F(EnlightenSyncTest, AProbeSetMissingFromTheProbeAssetHoldsBackEveryProbeSetChange)
{
    LoadSample();
    // The asset names another set: nothing of the frame's probe-set changes goes.
    probes->GetData().m_ProbeSets[0].m_Hash = OtherHash(3);
    probes->RebuildProbeSetLookup();
    // Starts at -1 so that the 0 expected below proves the call wrote the count.
    int32_t changes = -1;
    manager->RepairProbeSetState(manager->GetRadiosityDataManager().GetLoadedProbeSets(), changes, probes);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(manager->GetAddedProbeSets().empty());
    manager->RepairProbeSetState(manager->GetRadiosityDataManager().GetLoadedProbeSets(), changes, nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(reports.empty());

    probes->GetData().m_ProbeSets[0].m_Hash = sample.probeSets[0].hash;
    probes->RebuildProbeSetLookup();
    manager->RepairProbeSetState(manager->GetRadiosityDataManager().GetLoadedProbeSets(), changes, probes);
    // The earlier calls left no trace, so the set is still an open addition and counts as the one
    // change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manager->GetAddedProbeSets().size(), 1u);
}

// The probe output has 8 entries. A set of 8 probes that starts at 4 would end at 12, so it must
// be turned down with an error and stay out of the added sets.
TEST_F(EnlightenSyncTest, AProbeSetPastTheEndOfTheProbeOutputIsRefused)
{
    LoadSample();
    // An asset whose set starts past the output: the kit would write beyond the buffer.
    probes->GetData().m_ProbeSets[0].m_Offset = 4;
    probes->RebuildProbeSetLookup();
    int32_t changes = 0;
    manager->RepairProbeSetState(manager->GetRadiosityDataManager().GetLoadedProbeSets(), changes, probes);
    EXPECT_EQ(CountReports("Error adding probe set: Failed to allocate probe set."), 1u);
    EXPECT_TRUE(manager->GetAddedProbeSets().empty());
}

// Takes one cube map through its life: added from the store, added a second time while the kit has
// it, and removed once the store is empty. The data hash and the Guid differ on purpose, so a
// mix-up of the two keys would show.
TEST_F(EnlightenSyncTest, ACubeMapAlreadyInTheKitIsRemovedFirstWithALogLine)
{
    LoadSample();
    Frame();
    RadiosityDataManager& store = manager->GetRadiosityDataManager();
    // The cube map's core is computed from the cores of both systems, so they must be loaded
    // before it is made.
    const VorlaGI::RadSystemCore* cores[2] = {store.FindSystem(sample.systems[0].radiositySystemHash)->radiosityCore,
                                              store.FindSystem(sample.systems[1].radiositySystemHash)->radiosityCore};
    const VorlaGI::Guid guid = VorlaGI::Guid::FromWords(0xC0BE, 1);
    const Hash128 hash = OtherHash(0xC0);
    // The store owns the core from here on, so the test does not release it.
    store.SetCubeMapCore(hash, VorlaGI::CreateRadCubeMapCore(guid, 4, Vector3f(2, 1.5f, 2), cores, 2, 8));
    manager->UpdateCubeMaps();
    manager->GetUpdateManager()->Flush();
    ASSERT_EQ(manager->GetAddedCubeMaps().size(), 1u);
    EXPECT_TRUE(manager->GetUpdateManager()->HasCubeMap(guid));
    ASSERT_EQ(manager->GetCubeMapPlacements().count(hash), 1u);
    EXPECT_TRUE(reports.empty()) << reports[0].message;
    // The kit writes into an engine cube map.
    const int32_t texture = manager->GetCubeMapPlacements().at(hash).textureInstanceID;
    ASSERT_NE(dynamic_cast<Cubemap*>(FindLoadedObject(texture)), nullptr);

    // Asked to add it again while the kit has it.
    CubeMapDiff diff;
    // The addition is handed in directly, for a cube map that the kit and the manager both hold
    // already.
    diff.additions.push_back(WantedCubeMapRecord{hash, 0});
    EXPECT_TRUE(manager->ApplyCubeMapChanges(diff));
    manager->GetUpdateManager()->Flush();
    const std::string line =
        "EnlightenRuntimeManager: Cube map already present, removing Guid: " + VorlaGI::GuidToString(guid) + "\n";
    EXPECT_EQ(CountReports(line, kReportLog), 1u);
    // The log line is the only report: finding the cube map present is not an error. The kit still
    // has it afterwards, so the removal was followed by a new addition.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(manager->GetUpdateManager()->HasCubeMap(guid));

    // Gone from the store: removed from the kit and every map but the Guid's data hash.
    store.ClearCubeMaps();
    // With the store empty nothing is wanted any more, and the update takes the cube map out.
    manager->UpdateCubeMaps();
    manager->GetUpdateManager()->Flush();
    EXPECT_FALSE(manager->GetUpdateManager()->HasCubeMap(guid));
    EXPECT_TRUE(manager->GetAddedCubeMaps().empty());
    EXPECT_TRUE(manager->GetGuidToCubeMap().empty());
    EXPECT_TRUE(manager->GetCubeMapPlacements().empty());
    EXPECT_EQ(manager->GetGuidToDataHash().count(guid), 1u);
    // Releasing the kit's texture releases its updater, whose destructor deletes the cube map
    // object, so the id finds nothing.
    EXPECT_EQ(FindLoadedObject(texture), nullptr) << "the kit released its cube map texture";
}

// The kit runs an update with the probe set in place before the reset, so the set is in real use
// when it is taken out.
TEST_F(EnlightenSyncTest, ResettingTheProbeOutputTakesTheProbeSetsOutOfTheKitAndZeroesIt)
{
    LoadSample();
    Frame();
    const VorlaGI::Guid guid = manager->GetAddedProbeSets().Sorted()[0].guid;
    manager->GetUpdateManager()->Update();
    manager->ResetProbeOutput(8);
    // No flush stands between the reset and this check. The removal must be done when
    // ResetProbeOutput returns, since the kit writes into the buffer being replaced.
    EXPECT_FALSE(manager->GetUpdateManager()->HasProbeSet(guid));
    EXPECT_TRUE(manager->GetGuidToProbeSet().empty());
    const auto* bytes = reinterpret_cast<const uint8_t*>(manager->GetLightProbeOutput().data());
    EXPECT_EQ(std::count(bytes, bytes + 384, 0), 384);
}

// The share is rounded down and then held between 1 and the processor count. Of 4 processors, 74
// percent is 2.96 and gives 2; 0 percent is raised to 1; 250 percent would be 10 and is held to 4.
TEST(EnlightenRuntimeManager, TheWorkersAreTheLightmapSettingsShareOfTheProcessors)
{
    struct Case
    {
        int32_t usage;
        int32_t expected;
    };

    // Four processors: none below one, none beyond the processors.
    const Case cases[] = {{25, 1}, {50, 2}, {100, 4}, {0, 1}, {-20, 1}, {250, 4}, {74, 2}};
    EXPECT_EQ(EnlightenRuntimeManager::CalculateWorkerThreadCount(4), 1) << "no lightmap settings";
    auto* settings =
        static_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage);
        settings->SetRuntimeCPUUsage(c.usage);
        EXPECT_EQ(EnlightenRuntimeManager::CalculateWorkerThreadCount(4), c.expected);
    }
    // The slot is emptied before the object is deleted, so a lookup of the settings cannot reach a
    // dead object.
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    DeleteObjectNow(settings);
}

// The update mask follows the realtime switch alone: 120 with it, 0 without. The bake mask is 7
// whenever baked lightmaps are off; with them on it is 4 beside realtime lightmaps and 0 without
// them.
TEST(EnlightenRuntimeManager, TheClientAnswersFollowTheGISettings)
{
    struct Case
    {
        bool baked;
        bool realtime;
        uint32_t mask;
        int32_t bakeMask;
    };

    // The player is always playing: 120, not 124.
    const Case cases[] = {{true, true, 120, 4}, {false, true, 120, 7}, {true, false, 0, 0}, {false, false, 0, 7}};
    EnlightenRuntimeManager manager;
    EXPECT_EQ(manager.GetUpdateOrder(), 3);
    EXPECT_EQ(manager.GetClientKind(), 1);
    EXPECT_FALSE(manager.NeedsBakedInput());
    EXPECT_TRUE(manager.HasRealtimeRuntime());
    EXPECT_EQ(manager.GetUpdateMask(), 0u) << "no lightmap settings";
    // A Guid nobody added gives the zero hash instead of failing.
    EXPECT_EQ(manager.GetDataHashForGUID(VorlaGI::Guid::FromWords(1, 2)), Hash128());
    auto* settings =
        static_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.baked << " " << c.realtime);
        GISettings gi;
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        settings->SetGISettings(gi);
        EXPECT_EQ(manager.GetUpdateMask(), c.mask);
        EXPECT_EQ(manager.GetLightBakeMask(), c.bakeMask);
    }
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    DeleteObjectNow(settings);
}

namespace
{
// The sync fixture with both systems placed in an atlas. Placement is what gives a system output
// memory, so the tests of textures, debug views and lighting results build on this one.
class EnlightenAtlasTest : public EnlightenSyncTest
{
protected:
    void SetUp() override
    {
        // Must run first: the loop below reads the sample and the settings that it makes.
        EnlightenSyncTest::SetUp();
        // Both systems of the room in the sample's one atlas, side by side.
        EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
        for (size_t s = 0; s < sample.systems.size(); ++s)
        {
            mapping.m_Systems[s].atlasIndex = 0;
            mapping.m_Systems[s].atlasOffsetX = sample.systems[s].atlasOffsetX;
        }
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = GISample::kAtlasSize;
        atlas.atlasHash.hash = sample.atlasHash;
        mapping.m_SystemAtlases = {atlas};
        settings->SetEnlightenSceneMapping(mapping);
    }

    // One frame of the kit with the atlas textures around it.
    void SolveFrame()
    {
        // The order matters. Frame adds the systems, PrepareSystemTextures gives them memory in
        // the atlas, Update lets the kit write there, and UpdateAtlasTextures sends what was
        // written to the device. With the preparation after the update, the kit would have nowhere
        // to write in the first frame.
        Frame();
        manager->PrepareSystemTextures();
        manager->GetUpdateManager()->Update();
        manager->UpdateAtlasTextures();
    }

    // Needs a frame to have run: at() throws for a system that has not been added. The index is
    // the system's place in the sample.
    AtlasedSystem& SystemOf(size_t index)
    {
        return static_cast<AtlasedSystem&>(
            *manager->GetGuidToSystem().at(GuidOf(sample.systems[index].inputSystemHash)));
    }
};
} // namespace

// Two systems with the same atlas must end up in one record, each writing at its own corner of the
// shared pixels. The texel checks rely on both sitting in the first rows, since the fixture sets
// only their x offsets.
TEST_F(EnlightenAtlasTest, TheSystemsOfOneAtlasShareARecordAndWriteIntoItsTexturesAtTheirOffsets)
{
    LoadSample();
    SolveFrame();
    ASSERT_EQ(manager->GetAtlasRecords().size(), 1u);
    const AtlasTextureRecord& record = *manager->GetAtlasRecords()[0];
    // Outputs 0 and 1 of both systems.
    EXPECT_EQ(record.referenceCount.load(), 4);
    for (size_t s = 0; s < 2; ++s)
    {
        AtlasedSystem& system = SystemOf(s);
        EXPECT_EQ(system.GetAtlasRecord(), &record);
        // Four bytes per texel: the second system starts 32 texels along, so its memory begins 128
        // bytes after the first's in the same row.
        EXPECT_EQ(static_cast<uint8_t*>(system.GetOutputMemory(0)) - record.pixels[0],
                  ptrdiff_t(sample.systems[s].atlasOffsetX) * 4);
        EXPECT_EQ(static_cast<uint8_t*>(system.GetOutputMemory(1)) - record.pixels[1],
                  ptrdiff_t(sample.systems[s].atlasOffsetX) * 4);
        // The pitch is that of a whole atlas row, not of the system's rectangle, so that stepping
        // down a row skips the neighbour's texels.
        EXPECT_EQ(system.GetOutputPitch(0), GISample::kAtlasSize * 4);
    }
    Texture2D* irradiance = manager->GetAtlasTexture(GuidOf(sample.systems[0].inputSystemHash), 0);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_STREQ(irradiance->GetName(), "Vorla GI SystemTex RGBM");
    EXPECT_EQ(irradiance->GetDataWidth(), GISample::kAtlasSize);
    Texture2D* directionality = manager->GetAtlasTexture(GuidOf(sample.systems[1].inputSystemHash), 2);
    ASSERT_NE(directionality, nullptr);
    EXPECT_STREQ(directionality->GetName(), "Vorla GI SystemTex Directionality");
    // The second system's normals at its offset: the first texel of its floor-facing quads' normal.
    const uint32_t* normals = reinterpret_cast<const uint32_t*>(record.pixels[2]);
    EXPECT_NE(normals[sample.systems[1].atlasOffsetX], 0u);
    // The record has three textures, yet the counter stands at 1: it moves once for an updating
    // call, not once for a texture.
    EXPECT_EQ(manager->GetTextureUploadCounter(), 1);

    // A frame that changes nothing uploads nothing.
    manager->UpdateAtlasTextures();
    EXPECT_EQ(manager->GetTextureUploadCounter(), 1);
}

// Follows the triples in the settings from the load, where they are still black, through the first
// frame, and then with a second atlas that has no system to draw from.
TEST_F(EnlightenAtlasTest, EachFrameHandsTheLightmapSettingsOneTriplePerAtlasInAtlasOrder)
{
    manager->LoadSceneData((std::string(kDataFolder) + "/mainData").c_str());
    ASSERT_EQ(settings->GetDynamicLightmapTextureIDs().size(), 1u) << "handed over after the load";
    EXPECT_EQ(settings->GetDynamicLightmapTextureIDs()[0].lightmap, GetBuiltinBlackTextureID())
        << "no texture before the first frame";

    manager->UpdateGI();
    const VorlaGI::Guid first = GuidOf(sample.systems[0].inputSystemHash);
    ASSERT_EQ(settings->GetDynamicLightmapTextureIDs().size(), 1u);
    // A copy, not a reference: the list is handed over again further down, and the first atlas
    // must still show the same ids then.
    const LightmapSettings::TextureIDTriple triple = settings->GetDynamicLightmapTextureIDs()[0];
    ASSERT_NE(manager->GetAtlasTexture(first, 0), nullptr);
    EXPECT_EQ(triple.lightmap, manager->GetAtlasTexture(first, 0)->GetTextureID());
    EXPECT_EQ(triple.directionality, manager->GetAtlasTexture(first, 1)->GetTextureID());
    EXPECT_EQ(triple.normal, manager->GetAtlasTexture(first, 2)->GetTextureID());
    // A renderer with dynamic index 0 binds the atlas.
    EXPECT_EQ(GetLightmapSettings().GetDynamicLightmap(0).lightmap, manager->GetAtlasTexture(first, 0));

    // A second atlas whose first system is not in the mapping comes after it, black.
    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    EnlightenSystemAtlasInformation stray;
    // One past the last index, 2 with the room's two systems, so the atlas names a first system
    // that does not exist.
    stray.firstSystemId = int32_t(mapping.m_Systems.size());
    mapping.m_SystemAtlases.push_back(stray);
    settings->SetEnlightenSceneMapping(mapping);
    // Called directly, without a frame, so only the hand-over can be the cause of the second
    // entry. The list must have one entry per atlas even without textures, because renderers find
    // their atlas by index.
    manager->HandTexturesToLightmapSettings();
    ASSERT_EQ(settings->GetDynamicLightmapTextureIDs().size(), 2u);
    EXPECT_EQ(settings->GetDynamicLightmapTextureIDs()[0].lightmap, triple.lightmap);
    EXPECT_EQ(settings->GetDynamicLightmapTextureIDs()[1].lightmap, GetBuiltinBlackTextureID());
    EXPECT_EQ(settings->GetDynamicLightmapTextureIDs()[1].normal, GetBuiltinBlackTextureID());
}

// Checks size and name for each type that exists, and null for the rest. Types 3 and 4 have the
// system's full size, 1 and 2 half of it, and 7 is laid out from the number of input points.
TEST_F(EnlightenAtlasTest, DebugTexturesShowEachKindOfASystemsDataAndATerrainsWholeGrid)
{
    LoadSample();
    SolveFrame();
    const VorlaGI::Guid first = GuidOf(sample.systems[0].inputSystemHash);
    const auto expectTexture = [&](int32_t type, int32_t width, int32_t height)
    {
        SCOPED_TRACE(type);
        Texture2D* texture = manager->CreateDebugTexture(first, type);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), width);
        EXPECT_EQ(texture->GetDataHeight(), height);
        char name[64];
        std::snprintf(name, sizeof(name), "Vorla GI textype:%d (%dx%d)", type, width, height);
        EXPECT_STREQ(texture->GetName(), name);
        // The debug texture belongs to the caller, so each one is deleted as soon as it has been
        // checked.
        DeleteObjectNow(texture);
    };
    for (const int32_t type : {0, 5, 6, 8})
    {
        EXPECT_EQ(manager->CreateDebugTexture(first, type), nullptr) << type << ": no such texture";
    }
    expectTexture(3, GISample::kSystemSize, GISample::kSystemSize);
    expectTexture(4, GISample::kSystemSize, GISample::kSystemSize);
    RadiosityData* data = manager->GetRadiosityDataManager().FindSystem(sample.systems[0].radiositySystemHash);
    // Asking for the albedo buffer makes the emission buffer along with it when neither exists, so
    // both half-size types have pixels to show.
    ASSERT_NE(manager->GetRadiosityDataManager().GetAlbedoBuffer(*data), nullptr);
    expectTexture(1, GISample::kSystemSize / 2, GISample::kSystemSize / 2);
    expectTexture(2, GISample::kSystemSize / 2, GISample::kSystemSize / 2);
    const int32_t points = VorlaGI::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    ASSERT_GT(points, 0);
    // The points fill a nearly square image with a spare row: 10 points give a width of 3 and a
    // height of 10 / 3 + 1 = 4, which is 12 texels. The lower bound of 1 keeps the division below
    // from having a zero divisor.
    const int32_t pointWidth = std::max(1, int32_t(std::sqrt(double(points))));
    expectTexture(7, pointWidth, points / pointWidth + 1);
    EXPECT_EQ(manager->CreateDebugTexture(GuidOf(OtherHash(9)), 3), nullptr) << "not in the mapping";

    // The room's first system heading a terrain: 2 x 2 chunks of 32 share their edges in the atlas,
    // and sit side by side for the albedo. A grid past the atlas, or of no chunks, gives none.
    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSceneMapping plain = mapping;
    mapping.m_TerrainChunks = {{0, 2, 2}};
    settings->SetEnlightenSceneMapping(mapping);
    // Neighbouring chunks share one row or column of texels, so two chunks of 32 take 2 x 31 + 1 =
    // 63 texels, not 64.
    expectTexture(3, 2 * (GISample::kSystemSize - 1) + 1, 2 * (GISample::kSystemSize - 1) + 1);
    // The albedo comes from each chunk's own record, so all four systems would be needed, while
    // the mapping has two. Type 3 passes because it reads the atlas rectangle.
    EXPECT_EQ(manager->CreateDebugTexture(first, 1), nullptr) << "chunks 2 and 3 are not in the mapping";
    mapping.m_TerrainChunks = {{0, 2, 1}};
    settings->SetEnlightenSceneMapping(mapping);
    // The 2 x 1 grid also takes in the second system, whose buffers have not been made yet. After
    // that, two images 16 wide sit side by side, 32 x 16 in all.
    ASSERT_NE(manager->GetRadiosityDataManager().GetAlbedoBuffer(
                  *manager->GetRadiosityDataManager().FindSystem(sample.systems[1].radiositySystemHash)),
              nullptr);
    expectTexture(1, GISample::kSystemSize, GISample::kSystemSize / 2);
    // The cases are no columns, a negative row count, one chunk too many, a row far wider than the
    // atlas, and a grid of 2^40 chunks, a number that no longer fits 32 bits and would wrap in a
    // careless size calculation.
    for (const EnlightenTerrainChunksInformation& grid : std::vector<EnlightenTerrainChunksInformation>{
             {0, 0, 2}, {0, 2, -1}, {0, 3, 1}, {0, 600, 1}, {0, 1 << 20, 1 << 20}})
    {
        mapping.m_TerrainChunks = {grid};
        settings->SetEnlightenSceneMapping(mapping);
        EXPECT_EQ(manager->CreateDebugTexture(first, 3), nullptr) << grid.numChunksInX << " x " << grid.numChunksInY;
        EXPECT_EQ(manager->CreateDebugTexture(first, 1), nullptr) << grid.numChunksInX << " x " << grid.numChunksInY;
    }
    // A rectangle moved past the atlas gives none.
    mapping = plain;
    // Only 8 rows remain below this offset and the system needs 32, so its rectangle leaves the
    // atlas by 24 rows. The mapping is first put back to the state before the terrain grids.
    mapping.m_Systems[0].atlasOffsetY = GISample::kAtlasSize - 8;
    settings->SetEnlightenSceneMapping(mapping);
    EXPECT_EQ(manager->CreateDebugTexture(first, 3), nullptr);
}

// The hash stands for what a debug view would show: it differs between types and between systems,
// and it stays equal until the data behind its type changes. A caller can therefore keep a view
// while the hash is the same.
TEST_F(EnlightenAtlasTest, TheDebugChangeHashFollowsTheCounterOfItsType)
{
    LoadSample();
    SolveFrame();
    const VorlaGI::Guid first = GuidOf(sample.systems[0].inputSystemHash);
    const Hash128 irradiance = manager->GetDebugTextureChangeHash(first, 3);
    const Hash128 albedo = manager->GetDebugTextureChangeHash(first, 1);
    EXPECT_NE(irradiance, albedo);
    EXPECT_NE(irradiance, manager->GetDebugTextureChangeHash(GuidOf(sample.systems[1].inputSystemHash), 3));
    EXPECT_EQ(manager->GetDebugTextureChangeHash(first, 3), irradiance) << "nothing changed";

    // A frame whose outputs change uploads them: the irradiance view changes, the albedo view not.
    manager->MarkSystemTextureChanged(first, 0);
    manager->UpdateAtlasTextures();
    ASSERT_EQ(manager->GetTextureUploadCounter(), 2);
    EXPECT_NE(manager->GetDebugTextureChangeHash(first, 3), irradiance);
    EXPECT_EQ(manager->GetDebugTextureChangeHash(first, 1), albedo);
}

// The reference count drops with each system that leaves, and at zero the record goes too,
// together with its textures.
TEST_F(EnlightenAtlasTest, RemovedSystemsGiveBackTheirOutputsAndTheLastTakesTheRecordAlong)
{
    LoadSample();
    SolveFrame();
    // The ids are copied out now, because the record they come from will be gone when they are
    // looked up at the end.
    const int32_t textures[3] = {manager->GetAtlasRecords()[0]->textures[0], manager->GetAtlasRecords()[0]->textures[1],
                                 manager->GetAtlasRecords()[0]->textures[2]};
    HashedSortedArray<Hash128> firstOnly;
    firstOnly.Add(sample.systems[0].radiositySystemHash);
    int32_t changes = 0;
    manager->RepairSystemState(firstOnly, changes);
    // The removed system returned its two outputs, 4 - 2, and the remaining system keeps the
    // record alive.
    EXPECT_EQ(manager->GetAtlasRecords()[0]->referenceCount.load(), 2);

    // Real-time lightmaps off: the last system goes, and its record with it in the same frame.
    GISettings gi = settings->GetGISettings();
    gi.m_EnableRealtimeLightmaps = false;
    settings->SetGISettings(gi);
    // Turning realtime lightmaps off leaves no wanted system, so one frame must both remove the
    // last one and free the record.
    SolveFrame();
    EXPECT_TRUE(manager->GetAtlasRecords().empty());
    EXPECT_TRUE(manager->GetAtlasHashToRecord().empty());
    for (const int32_t texture : textures)
    {
        EXPECT_EQ(FindLoadedObject(texture), nullptr);
    }
}

// The record finds its textures by instance id, so one that was deleted behind the manager's back
// shows up as null. Preparing the textures then makes a new one and must redirect the kit's output
// pointer to it as well.
TEST_F(EnlightenAtlasTest, ATextureDestroyedElsewhereIsMadeAgainAndTheKitWritesIntoTheNewOne)
{
    LoadSample();
    SolveFrame();
    const VorlaGI::Guid guid = GuidOf(sample.systems[0].inputSystemHash);
    Texture2D* old = manager->GetAtlasTexture(guid, 0);
    ASSERT_NE(old, nullptr);
    // Read before the delete, since the object cannot be asked afterwards.
    const int32_t oldID = old->GetInstanceID();
    DeleteObjectNow(old);
    EXPECT_EQ(manager->GetAtlasTexture(guid, 0), nullptr);
    manager->PrepareSystemTextures();
    Texture2D* made = manager->GetAtlasTexture(guid, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetInstanceID(), oldID);
    // The pointer the kit writes through must lead to the new texture's pixels; with the old one,
    // the next update would write into freed memory.
    EXPECT_EQ(SystemOf(0).GetOutputMemory(0), made->GetPixelStore()->GetData());
    // The kit's next writes land in the new texture (the sanitizer sees any write into the old one).
    manager->GetUpdateManager()->EnqueueMarkAllForUpdate();
    manager->GetUpdateManager()->Update();
    manager->UpdateAtlasTextures();
}

// Releasing while the systems still hold outputs must not free memory the kit may write to. The
// manager reports it and drops the record from its list, which leaves the record and its textures
// to whoever holds them, here the test.
TEST_F(EnlightenAtlasTest, ARecordInUseIsReportedOnceAndKeptWithItsTextures)
{
    LoadSample();
    SolveFrame();
    const VorlaGI::Guid guid = GuidOf(sample.systems[0].inputSystemHash);
    const int32_t texture = manager->GetAtlasTexture(guid, 0)->GetInstanceID();
    // Kept because the manager's list is empty after the release and there is no other way back to
    // the record.
    AtlasTextureRecord* record = manager->GetAtlasRecords()[0];
    manager->ReleaseAllAtlasRecords();
    EXPECT_EQ(CountReports("Attempting to release atlas texture that is in use. Cannot release texture."), 1u);
    EXPECT_NE(FindLoadedObject(texture), nullptr);
    EXPECT_TRUE(manager->GetAtlasRecords().empty());
    // The systems still hold it: they give it back as they go, and then it is freed here.
    manager.reset();
    // Destroying the manager destroys its systems, each of which gives back two references.
    // Reading the record is still valid, since nothing but this test frees it.
    EXPECT_EQ(record->referenceCount.load(), 0);
    // The textures go before the record, because two of their ids are read from it.
    DeleteObjectNow(FindLoadedObject(texture));
    DeleteObjectNow(FindLoadedObject(record->textures[1]));
    DeleteObjectNow(FindLoadedObject(record->textures[2]));
    delete record;
}

TEST_F(EnlightenAtlasTest, ASystemWhoseRectangleLeavesTheAtlasGetsNoMemory)
{
    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    // One texel too far: the last offset that fits is the atlas size less the system size, and
    // this is that plus 1.
    mapping.m_Systems[1].atlasOffsetX = GISample::kAtlasSize - GISample::kSystemSize + 1;
    settings->SetEnlightenSceneMapping(mapping);
    LoadSample();
    SolveFrame();
    // The system is still added and can be solved; it just has no memory, no record and a pitch of
    // 0. The first system, which fits, is not affected and holds the only 2 references.
    EXPECT_EQ(SystemOf(1).GetOutputMemory(0), nullptr);
    EXPECT_EQ(SystemOf(1).GetAtlasRecord(), nullptr);
    EXPECT_EQ(SystemOf(1).GetOutputPitch(0), 0);
    ASSERT_EQ(manager->GetAtlasRecords().size(), 1u);
    EXPECT_EQ(manager->GetAtlasRecords()[0]->referenceCount.load(), 2) << "only the first system's outputs";
}

// Loads through the scene path as the engine would, then loads the same scene again, then runs
// frames, and checks at each stage that no work is repeated beyond the albedo renders.
TEST_F(EnlightenSyncTest, ASceneLoadReadsItsDataOnceAndAFrameWithoutChangesSendsTheKitNothing)
{
    const std::string scene = std::string(kDataFolder) + "/mainData";
    EXPECT_EQ(std::string(EnlightenRuntimeManager::GetSceneDataFolder(scene.c_str()).c_str()), folder);
    manager->LoadSceneData(scene.c_str());
    EXPECT_TRUE(reports.empty()) << reports[0].message;
    EXPECT_EQ(manager->GetAddedSystems().size(), 2u);
    EXPECT_EQ(manager->GetAddedProbeSets().size(), 1u);
    // The asset holds a pointer to the manager's own buffer and not a copy, so the two addresses
    // are compared.
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &manager->GetLightProbeOutput());
    // Two systems, rendered once each on being added and once more at the end of the load: 4. The
    // second load adds only the closing pair, hence 6 below.
    EXPECT_EQ(manager->GetRenderSystemAlbedoCalls(), 4) << "on adding, and again after the load";

    // The same data again: nothing is reset or read, the albedo is rendered again.
    const RadiosityData* record = manager->GetRadiosityDataManager().FindSystem(sample.systems[0].radiositySystemHash);
    manager->LoadSceneData(scene.c_str());
    // The same address shows that the record was neither removed nor read again.
    EXPECT_EQ(manager->GetRadiosityDataManager().FindSystem(sample.systems[0].radiositySystemHash), record);
    EXPECT_EQ(manager->GetAddedSystems().size(), 2u);
    EXPECT_EQ(manager->GetRenderSystemAlbedoCalls(), 6);

    // The first frames after a load may still have settings and inputs to send, so two of them
    // pass before the count is taken.
    manager->UpdateGI();
    manager->UpdateGI();
    const int64_t commands = KitCommands();
    manager->UpdateGI();
    EXPECT_EQ(KitCommands(), commands) << "unchanged settings and objects";
    EXPECT_TRUE(reports.empty()) << reports[0].message;
}

// A first frame settles the worker properties, so that the changed bounce scale is the one thing
// that is new. The kit refuses 5.0, the manager keeps the value anyway, and the second frame then
// sees no difference, so two frames give one error.
TEST_F(EnlightenSyncTest, ARefusedWorkerSettingIsReportedInTheFrameItIsSent)
{
    manager->LoadSceneData((std::string(kDataFolder) + "/mainData").c_str());
    manager->UpdateGI();
    GISettings gi = settings->GetGISettings();
    gi.m_BounceScale = 5.0f;
    settings->SetGISettings(gi);
    manager->UpdateGI();
    manager->UpdateGI();
    EXPECT_EQ(CountReports("EnlightenRuntimeManager: Failed to set worker properties.\n"), 1u);
    EXPECT_EQ(manager->GetWorkerProperties().bounceScale, 5.0f) << "kept, so it is not sent again";
    EXPECT_EQ(manager->GetWorkerProperties().reservedB, 0.2f);
}

// Another number of workers means a new update manager, which starts empty. The same frame must
// fill it again, since the recorded systems and probe sets would otherwise describe a kit that no
// longer exists.
TEST_F(EnlightenSyncTest, ANewProcessorShareRemakesTheKitAndAddsEverythingAgainInTheSameFrame)
{
    manager->LoadSceneData((std::string(kDataFolder) + "/mainData").c_str());
    manager->UpdateGI();
    const int32_t workers = manager->GetWorkerThreadCount();
    // Picks a share that must change the worker count: 1 percent if there is more than one worker
    // now, and 100 percent if there is just one. With a single processor no share can make a
    // difference, and the assertion below ends the test.
    settings->SetRuntimeCPUUsage(
        workers == EnlightenRuntimeManager::CalculateWorkerThreadCount(GetProcessorCount())
            ? (EnlightenRuntimeManager::CalculateWorkerThreadCount(GetProcessorCount()) > 1 ? 1 : 100)
            : 25);
    ASSERT_NE(EnlightenRuntimeManager::CalculateWorkerThreadCount(GetProcessorCount()), workers)
        << "needs a machine of more than one processor";
    manager->UpdateGI();
    EXPECT_NE(manager->GetWorkerThreadCount(), workers);
    EXPECT_EQ(manager->GetAddedSystems().size(), 2u);
    EXPECT_EQ(manager->GetAddedProbeSets().size(), 1u);
    for (const GISampleSystem& system : sample.systems)
    {
        EXPECT_TRUE(manager->GetUpdateManager()->HasSystem(GuidOf(system.inputSystemHash)));
    }
}

// With the update mask at 0 the load reads no GI data at all. The second half loads the same scene
// with realtime lightmaps on, to show that the switch alone made the difference.
TEST_F(EnlightenSyncTest, WithRealtimeLightmapsOffALoadOnlyHandsTheProbeOutputToTheAsset)
{
    GISettings gi = settings->GetGISettings();
    gi.m_EnableRealtimeLightmaps = false;
    settings->SetGISettings(gi);
    EXPECT_EQ(manager->GetUpdateMask(), 0u);
    manager->LoadSceneData((std::string(kDataFolder) + "/mainData").c_str());
    EXPECT_TRUE(manager->GetRadiosityDataManager().GetSystems().empty());
    EXPECT_TRUE(manager->GetAddedSystems().empty());
    // Never sized for the asset's probes, the buffer is not one the asset takes.
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);

    // Loaded with them on, the asset holds the buffer until the manager goes.
    gi.m_EnableRealtimeLightmaps = true;
    settings->SetGISettings(gi);
    manager->LoadSceneData((std::string(kDataFolder) + "/mainData").c_str());
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &manager->GetLightProbeOutput());
    // Resets the manager ahead of TearDown to see the asset afterwards: it must not keep a pointer
    // into a destroyed manager's buffer.
    manager.reset();
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr) << "taken back with the manager";
}

// Walks through the global runtime's life: made once, reachable through both accessors, with the
// kit's allocator and the scene manager beside it, and all of them gone after the shutdown.
TEST(EnlightenRuntime, StartUpMakesTheRuntimeAndShutdownTakesItAllDown)
{
    // Creating does nothing when a runtime is there already, so a runtime left over from start-up
    // would make the checks below look at the wrong object.
    ASSERT_FALSE(HasEnlightenRuntime()) << "the executable's set-up took the start-up runtime down";
    CreateEnlightenRuntime();
    ASSERT_TRUE(HasEnlightenRuntime());
    EnlightenRuntimeManager* runtime = GetEnlightenRuntime();
    EXPECT_EQ(GetIEnlighten(), static_cast<IEnlighten*>(runtime));
    EXPECT_TRUE(GISceneManager::Exists());
    const auto* allocator = dynamic_cast<const VorlaGI::CountingAllocator*>(VorlaGI::GetAllocator());
    ASSERT_NE(allocator, nullptr) << "the kit's allocator is installed";
    // A frame makes the update manager and its workers from that allocator.
    runtime->UpdateGI();
    EXPECT_NE(runtime->GetUpdateManager(), nullptr);
    // Live blocks show that the update manager really allocates through the installed allocator.
    EXPECT_GT(allocator->GetLiveCount(), 0);
    CreateEnlightenRuntime();
    EXPECT_EQ(GetEnlightenRuntime(), runtime) << "made once";

    DestroyEnlightenRuntime();
    EXPECT_FALSE(HasEnlightenRuntime());
    EXPECT_EQ(GetEnlightenRuntime(), nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_FALSE(GISceneManager::Exists());
    EXPECT_EQ(VorlaGI::GetAllocator(), nullptr);
    // A second shutdown finds nothing to destroy and must simply return.
    DestroyEnlightenRuntime();
}

// The inputs: lights, the environment, and the pending renders and uploads of albedo and emission.
TEST_F(EnlightenSyncTest, ALightTheKitNeverGotStillHasItsRemovalSentAndKeepsEverythingUpdating)
{
    LoadSample();
    Frame();
    VorlaGI::UpdateManager* kit = manager->GetUpdateManager();
    // Sets the remaining updates of both systems to 0, a settled state, so that any later change
    // in the numbers can be traced to the light commands.
    kit->EnqueueSetAllRemainingUpdates(0);
    kit->Flush();
    const auto remaining = [&]
    {
        std::vector<int32_t> counts;
        for (const auto& [guid, system] : manager->GetGuidToSystem())
        {
            counts.push_back(system->GetRemainingUpdates());
        }
        return counts;
    };
    ASSERT_EQ(remaining(), (std::vector<int32_t>{0, 0}));

    GILightChanges changes;
    // No loaded object has this instance id, so there is no light to convert: the record joins the
    // manager's set, but nothing goes to the kit.
    changes.added.push_back(GILightRecord{OtherHash(7), 987654});
    manager->UpdateLights(changes);
    kit->Flush();
    EXPECT_EQ(manager->GetLightSet().size(), 1u) << "kept in the set";
    EXPECT_EQ(remaining(), (std::vector<int32_t>{0, 0})) << "nothing was sent";

    GILightChanges removal;
    removal.removed.push_back(GILightRecord{OtherHash(7), 987654});
    manager->UpdateLights(removal);
    kit->Flush();
    EXPECT_EQ(manager->GetLightSet().size(), 0u);
    // Nothing else was queued since the zeros, so the -1 can come only from the removal, which the
    // kit takes although it never held the light.
    EXPECT_EQ(remaining(), (std::vector<int32_t>{-1, -1}));
}

// The buffer is made on demand and then kept, so a changed environment reuses the same memory. The
// zero hash is accepted like any other and becomes the last hash.
TEST_F(EnlightenSyncTest, TheEnvironmentBufferIsMadeAtTheFirstUpdateAndReused)
{
    EXPECT_EQ(manager->GetEnvironmentBuffer(), nullptr);
    manager->UpdateEnvironment(OtherHash(1));
    const float* buffer = manager->GetEnvironmentBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(manager->GetEnvironmentBufferSize(), 6144u);
    manager->UpdateEnvironment(OtherHash(2));
    EXPECT_EQ(manager->GetEnvironmentBuffer(), buffer);
    EXPECT_EQ(manager->GetLastEnvironmentHash(), OtherHash(2));
    manager->UpdateEnvironment(Hash128());
    EXPECT_EQ(manager->GetLastEnvironmentHash(), Hash128());
    manager->ResetGI();
    EXPECT_EQ(manager->GetEnvironmentBuffer(), nullptr) << "a reset frees it";
}

// In the table, realtime lightmaps are needed for a non-zero hash. Mode 1 gives way when baked
// lightmaps are on as well, while mode 0 applies beside them.
TEST_F(EnlightenSyncTest, TheEnvironmentHashIsZeroUnlessRealtimeEnvironmentLightingApplies)
{
    struct Case
    {
        uint32_t mode;
        bool baked;
        bool realtime;
        bool applies;
    };

    const Case cases[] = {
        {0, true, true, true},   {1, true, true, false},  {1, false, true, true},
        {0, true, false, false}, {2, false, false, true},
    };
    RenderSettings* renderSettings =
        static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    renderSettings->Reset();
    SetManagerBySlot(kRenderSettingsSlot, renderSettings);
    // The qualified call skips the manager's override and returns the scene's hash without looking
    // at the GI settings, as the value to compare with.
    const Hash128 scene = manager->GISceneManagerClient::GetEnvironmentHash();
    // If the scene's hash were zero, the cases that apply and those that do not could not be told
    // apart.
    ASSERT_NE(scene, Hash128());
    for (const Case& c : cases)
    {
        GISettings gi = settings->GetGISettings();
        gi.m_EnvironmentLightingMode = c.mode;
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        settings->SetGISettings(gi);
        EXPECT_EQ(manager->GetEnvironmentHash(), c.applies ? scene : Hash128())
            << c.mode << " " << c.baked << " " << c.realtime;
    }
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    DeleteObjectNow(renderSettings);
}

// The first half checks that a render is queued per system and not per renderer; the second
// follows one renderer's emission into the buffer and from there through the frame's upload.
TEST_F(EnlightenSyncTest, RenderersOfOneSystemQueueOneRenderAndAnEmissionReachesItsBuffer)
{
    LoadSample();
    Frame();
    Renderer* renderer = static_cast<Renderer*>(CreateObjectByClassID(MeshRenderer::kClassID, 0, kMemBaseObject));
    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    // The red wall's material in the room's precompute names its instance here.
    EnlightenRendererInformation red;
    red.renderer = PPtr<Object>(renderer->GetInstanceID());
    red.systemId = 0;
    // The instance hash must equal the one stored in the system's precomputed material data, or
    // the emission below would find no texels to colour.
    red.instanceHash.hash.hashData.u64[0] = 2;
    red.instanceHash.hash.hashData.u64[1] = 0x4d41544552494131ull;
    // A second entry with another instance id. No object has to exist for it, because marking a
    // system dirty goes by the id in the mapping.
    EnlightenRendererInformation other = red;
    other.renderer = PPtr<Object>(renderer->GetInstanceID() + 1000);
    mapping.m_Renderers = {red, other};
    // The system's range covers both renderer entries, index 0 and a length of 2.
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 2;
    settings->SetEnlightenSceneMapping(mapping);

    EXPECT_TRUE(manager->MarkRendererSystemDirty(renderer->GetInstanceID()));
    EXPECT_TRUE(manager->MarkRendererSystemDirty(renderer->GetInstanceID() + 1000));
    EXPECT_FALSE(manager->MarkRendererSystemDirty(renderer->GetInstanceID() + 2000));
    // Two renderers were marked, but they share system 0, so a single Guid is pending. The third
    // id is not in the mapping and queued nothing.
    EXPECT_EQ(manager->GetPendingRenders().size(), 1u);
    EXPECT_EQ(*manager->GetPendingRenders().begin(), GuidOf(sample.systems[0].inputSystemHash));

    RadiosityData* record = manager->GetRadiosityDataManager().FindSystem(sample.systems[0].radiositySystemHash);
    ASSERT_NE(record, nullptr);
    uint32_t* emission = manager->GetRadiosityDataManager().GetEmissionBuffer(*record);
    ASSERT_NE(emission, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(RadiosityDataManager::GetAlbedoSize(*record, &width, &height));
    // A copy of the texels from before, since the emission is written into the same buffer.
    const std::vector<uint32_t> before(emission, emission + width * height);
    EXPECT_TRUE(manager->UpdateRendererEmission(*renderer, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f)));
    EXPECT_NE(std::vector<uint32_t>(emission, emission + width * height), before);
    EXPECT_EQ(manager->GetPendingUploads().size(), 1u);
    const int32_t uploads = manager->GetAlbedoUploadCounter();
    manager->UpdateGI();
    // The frame uploads the changed system once and empties both queues, so the next frame has
    // nothing to do.
    EXPECT_EQ(manager->GetAlbedoUploadCounter(), uploads + 1);
    EXPECT_TRUE(manager->GetPendingUploads().empty());
    EXPECT_TRUE(manager->GetPendingRenders().empty());

    manager->ReleaseInputBuffers();
    // Only the two buffers are released; the record stays in the store, and asking for a buffer
    // makes both again.
    EXPECT_EQ(record->albedoBuffer, nullptr);
    EXPECT_EQ(record->emissionBuffer, nullptr);
    DeleteObjectNow(renderer);
}

namespace
{
// The room lit by the sample's sun for 20 frames: the atlas's irradiance bytes and the probes.
struct LitRoom
{
    std::vector<uint8_t> irradiance;
    std::vector<SphericalHarmonicsL1> probes;
    // The worker count the manager really used, which can be lower than the one asked for on a
    // machine with few processors.
    int32_t workers = 0;
};

// The mean decoded irradiance of an atlas rectangle of RGBM texels.
float MeanIrradiance(const std::vector<uint8_t>& atlas, int32_t x0, int32_t width, int32_t height)
{
    double sum = 0.0;
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = x0; x < x0 + width; ++x)
        {
            const uint8_t* texel = &atlas[(size_t(y) * GISample::kAtlasSize + size_t(x)) * 4];
            // The mean of the three colours, scaled by alpha and the range. A texel of 255, 0, 0
            // with alpha 51 adds 1/3 x 0.2, which is 1/15 of the range.
            sum += (texel[0] + texel[1] + texel[2]) / 3.0 / 255.0 * (texel[3] / 255.0) * VorlaGI::kOutputRgbmRange;
        }
    }
    return float(sum / (double(width) * height));
}
} // namespace

// Solves the same room twice with a new manager each time, and compares the bytes. The worker
// count must change only how the work is divided, not a single result.
TEST_F(EnlightenAtlasTest, TheSunLightsTheWallItStrikesAndTheProbesTheSameOnOneAndFourWorkers)
{
    Vorla::GameObject& sun = CreateGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
    GetTransformOf(sun)->SetLocalEulerAngles(Vector3f(35.0f, 25.0f, 0.0f));
    auto* light = static_cast<Light*>(sun.FindComponentOfExactClass(Light::kClassID));
    ASSERT_NE(light, nullptr);
    light->SetType(Light::kTypeDirectional);

    const int32_t processors = GetProcessorCount();
    const auto run = [&](int32_t workers)
    {
        // A usage of 0 gives one worker. Otherwise the percentage is rounded up, because the
        // manager rounds down: 4 workers of 6 processors need 67, giving 4.02 and so 4, while 66
        // would give 3.96 and so 3.
        settings->SetRuntimeCPUUsage(workers == 1 ? 0 : (workers * 100 + processors - 1) / processors);
        // Set after the CPU usage, so this manager starts with the intended number of workers.
        // Assigning it also destroys the one from the run before.
        manager = std::make_unique<EnlightenRuntimeManager>();
        LoadSample();
        GILightChanges changes;
        changes.added.push_back(GILightRecord{OtherHash(9), light->GetInstanceID()});
        manager->UpdateLights(changes);
        for (int frame = 0; frame < 20; ++frame)
        {
            manager->UpdateGI();
        }
        LitRoom room;
        room.workers = manager->GetWorkerThreadCount();
        const AtlasTextureRecord& record = *manager->GetAtlasRecords().at(0);
        // The pixels and the probes are copied out, because the next run destroys the manager and
        // its atlas with them.
        room.irradiance.assign(record.pixels[0],
                               record.pixels[0] + size_t(GISample::kAtlasSize) * GISample::kAtlasSize * 4);
        room.probes.assign(manager->GetLightProbeOutput().begin(), manager->GetLightProbeOutput().end());
        return room;
    };
    const LitRoom one = run(1);
    const LitRoom four = run(4);
    EXPECT_EQ(one.workers, 1);
    EXPECT_EQ(four.workers, std::min(4, processors));

    // System 0 holds the floor and the red wall (facing +x, away from the sun); system 1, 32
    // texels on, the back wall, the ceiling and the green wall the sun shines on.
    const float green = MeanIrradiance(one.irradiance, 56, 8, GISample::kSystemSize);
    const float red = MeanIrradiance(one.irradiance, 16, 16, GISample::kSystemSize);
    EXPECT_GT(green, 0.0f);
    EXPECT_GT(green, red);
    ASSERT_FALSE(one.probes.empty());
    for (const SphericalHarmonicsL1& probe : one.probes)
    {
        EXPECT_GT(probe.sh[0][0], 0.0f) << "a positive constant term";
    }
    // Exact equality, with no tolerance: adding up in an order that depends on the threads would
    // already show here in the last bits.
    EXPECT_EQ(one.irradiance, four.irradiance);
    ASSERT_EQ(one.probes.size(), four.probes.size());
    EXPECT_EQ(std::memcmp(one.probes.data(), four.probes.data(), one.probes.size() * sizeof(SphericalHarmonicsL1)), 0);
    DestroyGameObject(sun);
}

// Compares the kit's solution with a separate reference solver, cluster by cluster on the floor,
// in the 8-bit steps a viewer would see. It then checks that the walls tint the floor next to
// them.
TEST_F(EnlightenAtlasTest, AfterThirtyFramesTheFloorByTheRedWallMatchesTheDenseReference)
{
    Vorla::GameObject& sun = CreateGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
    GetTransformOf(sun)->SetLocalEulerAngles(Vector3f(35.0f, 25.0f, 0.0f));
    auto* light = static_cast<Light*>(sun.FindComponentOfExactClass(Light::kClassID));
    ASSERT_NE(light, nullptr);
    light->SetType(Light::kTypeDirectional);
    GISettings gi = settings->GetGISettings();
    // Both scales are set to 1, as the reference solver is given no such factors to match.
    gi.m_BounceScale = 1.0f;
    gi.m_IndirectOutputScale = 1.0f;
    settings->SetGISettings(gi);

    LoadSample();
    GILightChanges changes;
    changes.added.push_back(GILightRecord{OtherHash(9), light->GetInstanceID()});
    manager->UpdateLights(changes);
    for (int frame = 0; frame < 30; ++frame)
    {
        manager->UpdateGI();
    }

    VorlaGI::InputLight input;
    // The reference gets the same light through the same conversion the runtime uses, so a
    // difference cannot come from the light itself.
    ASSERT_TRUE(ConvertLightForGI(*light, input));
    VorlaGI::ReferenceSolution reference;
    ASSERT_TRUE(VorlaGI::SolveReference(MakeGISampleScene(), VorlaGI::PrecomputeSettings(), {input}, 30, reference));

    // What the forward pass shows of an irradiance: RGBM-encoded into the atlas, decoded, times the
    // floor's albedo, in 8-bit steps.
    const auto shown = [](const float* rgb)
    {
        // Both sides pass through the same encoding, so its rounding does not count as an error of
        // the solver.
        const uint32_t texel = VorlaGI::EncodeRGBM(rgb[0], rgb[1], rgb[2], VorlaGI::kOutputRgbmRange);
        Vector3f value;
        for (int c = 0; c < 3; ++c)
        {
            // With the floor's albedo of 0.8, a decoded 0.5 becomes 0.4 and then 102 of 255, while
            // 2.0 would be 1.6 and is capped at 255.
            value[c] = std::min(VorlaGI::DecodeRGBM(texel, c, VorlaGI::kOutputRgbmRange) * 0.8f, 1.0f) * 255.0f;
        }
        return value;
    };
    // The floor (system 0, quad 0: 4 x 4 clusters, rows along x): its first row lies along the red
    // wall, its last along the green one.
    float redOverGreen[2] = {0.0f, 0.0f};
    for (int32_t cluster = 0; cluster < 16; ++cluster)
    {
        SCOPED_TRACE(cluster);
        float kit[3];
        ASSERT_TRUE(SystemOf(0).GetClusterIrradiance(cluster, kit));
        const Vector3f& solved = reference.irradiance.at(0).at(size_t(cluster));
        const float expected[3] = {solved.x, solved.y, solved.z};
        const Vector3f got = shown(kit);
        const Vector3f want = shown(expected);
        for (int c = 0; c < 3; ++c)
        {
            // At most 6 steps of 255 apart in each channel, a little over 2 percent of the full
            // range.
            EXPECT_NEAR(got[c], want[c], 6.0f) << "channel " << c;
        }
        if (cluster < 4 || cluster >= 12)
        {
            // Clusters 0 to 3 are the row by the red wall and 12 to 15 the one by the green wall.
            // Each adds a quarter, so an entry ends as the row's mean of red minus green.
            redOverGreen[cluster < 4 ? 0 : 1] += (got.x - got.y) / 4.0f;
        }
    }
    // The row by the red wall must be redder than the row by the green wall by at least 10 steps,
    // which shows that the light bounced from the walls carries their colour.
    EXPECT_GE(redOverGreen[0] - redOverGreen[1], 10.0f) << "each wall's colour on the floor beside it";
    DestroyGameObject(sun);
}

// Swaps a chart map of the wrong size into a loaded record and refreshes the albedo twice. The
// second refresh must add no report, so the complaint does not come back each time the system is
// rendered.
TEST_F(EnlightenSyncTest, AChartMapUnlikeTheAlbedoImageIsReportedOncePerSystemAndNotUsed)
{
    LoadSample();
    Frame();
    RadiosityData* record = manager->GetRadiosityDataManager().FindSystem(sample.systems[0].radiositySystemHash);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->chartMap, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(RadiosityDataManager::GetAlbedoSize(*record, &width, &height));
    // The chart map, like the albedo image it is compared with, has twice the buffer's width,
    // which is where the factor 2 in the expected message comes from.
    EXPECT_EQ(record->chartMap->width, 2 * width) << "the sample's own chart map fits";
    // The record's pointer is set aside, not destroyed, so that it can go back at the end.
    GIImage* stored = record->chartMap;
    record->chartMap = GIImage::Create(3, 5);
    const VorlaGI::Guid system = GuidOf(sample.systems[0].inputSystemHash);
    manager->RefreshSystemAlbedo(system, true, false);
    manager->RefreshSystemAlbedo(system, true, false);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "GI chart map 3x5 does not match albedo image %dx%d", 2 * width,
                  2 * height);
    EXPECT_EQ(CountReports(expected), 1u);
    GIImage::Destroy(record->chartMap);
    record->chartMap = stored;
}
