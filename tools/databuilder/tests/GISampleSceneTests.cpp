// The GI sample the data builder's command writes, loaded back through the persistent manager: the
// scene's lightmap settings name the systems and the probe asset names the probe set whose data
// files the radiosity data store then loads, and the room's renderers sit where the mapping says.
#include "Platform/GIKit/GIAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/TestReports.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GISampleFiles.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every file below the folder by its path inside it, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles(const std::filesystem::path& folder)
{
    // Keys are paths relative to the folder and the map is sorted, so two builds in different
    // places compare equal whatever order the directory walk returns. Only regular files are
    // recorded, so an extra empty directory would not show up as a difference.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
        {
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path());
        }
    }
    return files;
}
} // namespace

// Builds the sample twice with the command-line tool and compares the two folders, then loads only
// the first. The loaded scene supplies the hashes that a separate RadiosityDataManager is asked
// for, so the test follows the chain from scene file to GI data file. The objects and managers
// that loading creates are global, which is why the test ends by taking them down step by step.
TEST(GISampleScene, TheWrittenMappingAndProbeAssetNameDataTheStoreLoadsAndTheSameBuildGivesTheSameBytes)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vorla-gi-sample-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart; a folder left behind under a reused id would
    // otherwise mix its files into the comparison.
    std::filesystem::remove_all(root);
    const std::filesystem::path folder = root / "one" / "Data";
    for (const std::filesystem::path& data : {folder, root / "two" / "Data"})
    {
        const CommandResult built = RunTool("VORLA_BUILD_DATA", "--gi-sample '" + data.string() + "'");
        ASSERT_EQ(built.status, 0) << built.output;
        EXPECT_EQ(NoisyLines(built.output), "");
    }
    const auto files = FolderFiles(folder);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the byte contents of both
    // maps.
    EXPECT_TRUE(files == FolderFiles(root / "two" / "Data"));
    EXPECT_EQ(files.count("mainData"), 1u);
    EXPECT_EQ(files.count(kFirstSharedAssetsFileName), 1u);

    LoadBuiltFirstScene(folder);

    LightmapSettings* settings = GetLightmapSettingsManager();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetGISettings().m_EnableRealtimeLightmaps);
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // These counts are asserted, not just expected, because later lines index element 0 of the
    // atlases and of the probe sets.
    ASSERT_EQ(mapping.m_Systems.size(), 2u);
    ASSERT_EQ(mapping.m_SystemAtlases.size(), 1u);
    EXPECT_EQ(mapping.m_SystemAtlases[0].atlasSize, GISample::kAtlasSize);
    ASSERT_EQ(mapping.m_Renderers.size(), 5u);
    LightProbes* probes = settings->GetLightProbes();
    ASSERT_NE(probes, nullptr);
    EXPECT_FALSE(probes->WasRefused());
    ASSERT_EQ(probes->GetData().m_ProbeSets.size(), 1u);
    EXPECT_EQ(probes->GetData().GetNumProbes(), 8);
    EXPECT_FALSE(probes->GetData().m_Tetrahedralization.m_Tetrahedra.empty());

    // Each system's renderers follow one another and their texels fill its output side by side.
    for (size_t s = 0; s < mapping.m_Systems.size(); ++s)
    {
        SCOPED_TRACE(s);
        const EnlightenSystemInformation& system = mapping.m_Systems[s];
        // Running sum of the widths (x) seen so far, which must equal the next renderer's offset
        // (z). Widths of 0.5, 0.25 and 0.25, for example, need offsets 0, 0.5 and 0.75 and end at
        // 1. A gap or an overlap breaks the match at the renderer where it occurs.
        float covered = 0.0f;
        for (uint32_t r = system.rendererIndex; r < system.rendererIndex + system.rendererSize; ++r)
        {
            // The range comes from the loaded data, so it is checked before it is used as an
            // index.
            ASSERT_LT(r, mapping.m_Renderers.size());
            const EnlightenRendererInformation& information = mapping.m_Renderers[r];
            EXPECT_EQ(information.systemId, int32_t(s));
            EXPECT_FLOAT_EQ(information.dynamicLightmapSTInSystem.z, covered);
            covered += information.dynamicLightmapSTInSystem.x;
            // The cast yields null both when the reference resolves to no object and when it
            // resolves to something other than a MeshRenderer, so the one assertion covers both.
            auto* renderer = dynamic_cast<MeshRenderer*>(DereferenceInstanceID(information.renderer.GetInstanceID()));
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(renderer->GetLightmapIndex(1), system.atlasIndex);
            const float atlas = float(GISample::kAtlasSize);
            const Vector4f& st = renderer->GetLightmapST(1);
            // Offsets inside a system become atlas offsets by going through texels. If the atlas
            // were 64 wide and a 32-texel system sat at 32, an offset of 0.5 would give (32 + 0.5
            // * 32) / 64 = 0.75.
            EXPECT_FLOAT_EQ(st.z, (float(system.atlasOffsetX) +
                                   information.dynamicLightmapSTInSystem.z * float(GISample::kSystemSize)) /
                                      atlas);
            // Compares widths in texels: the renderer must cover as many in the atlas as it does
            // in its system's output.
            EXPECT_FLOAT_EQ(st.x * atlas, information.dynamicLightmapSTInSystem.x * float(GISample::kSystemSize));
        }
        EXPECT_FLOAT_EQ(covered, 1.0f);
    }
    std::vector<Object*> lights;
    FindObjectsOfClass(Light::kClassID, &lights, false);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(static_cast<Light*>(lights[0])->GetType(), Light::kTypeDirectional);

    // Declared outside the block so that it outlives the store and can still be asked for its
    // count afterwards.
    VorlaGI::CountingAllocator allocator;
    {
        // Must come before the store: locals are destroyed in reverse order, so the store releases
        // its data while this allocator is still in place.
        VorlaGI::ScopedAllocator scoped(allocator);
        RadiosityDataManager store;
        const std::string gi = GISampleGIFolder(folder.c_str());
        const std::string reports = CaptureReports(
            [&]
            {
                for (const EnlightenSystemInformation& system : mapping.m_Systems)
                {
                    const Hash128& hash = system.radiositySystemHash.hash;
                    EXPECT_TRUE(store.LoadInputWorkspace(gi.c_str(), hash));
                    EXPECT_TRUE(store.LoadVisibilityData(gi.c_str(), hash));
                    EXPECT_TRUE(store.LoadSystemCore(gi.c_str(), hash));
                    EXPECT_TRUE(store.LoadAlbedoMaterialData(gi.c_str(), hash));
                }
                for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
                {
                    EXPECT_TRUE(store.LoadProbeSet(gi.c_str(), set.m_Hash));
                }
                // Committed once, after the last probe set is loaded and before the loaded sets
                // are read below.
                store.CommitProbeSets();
            });
        EXPECT_EQ(reports, "");
        // The expected set is built from the scene's own hashes and compared by one hash over the
        // whole set, so a system too many is noticed as well as one missing.
        HashedSortedArray<Hash128> systems;
        for (const EnlightenSystemInformation& system : mapping.m_Systems)
        {
            systems.Add(system.radiositySystemHash.hash);
        }
        HashedSortedArray<Hash128> probeSets;
        probeSets.Add(probes->GetData().m_ProbeSets[0].m_Hash);
        EXPECT_EQ(store.GetLoadedSystems().GetHash(), systems.GetHash());
        EXPECT_EQ(store.GetLoadedProbeSets().GetHash(), probeSets.GetHash());
    }
    // Read only after the block has destroyed the store, so whatever still counts as live was not
    // released.
    EXPECT_EQ(allocator.GetLiveCount(), 0);

    // Teardown starts with the scene's objects, while the managers still exist. The list is filled
    // before the loop, so destroying objects does not disturb the iteration.
    std::vector<Object*> objects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &objects, false);
    for (Object* object : objects)
    {
        DestroyObjectChecked(object, false);
    }
    RemovePersistentLoadingBackend();
    // From here on settings, mapping and probes must not be used: they point into a manager that
    // this loop deletes, or were reached through it.
    std::vector<Object*> managers;
    FindObjectsOfClass(GameManager::kClassID, &managers, false);
    for (Object* manager : managers)
    {
        DeleteObjectNow(manager);
    }
    // Objects from these files that are neither game objects nor managers are still loaded at this
    // point. They go before the persistent manager, which is cleaned up next.
    DeleteObjectsLoadedFrom({kMainDataFileName, kFirstSharedAssetsFileName, kDefaultResourcesPath});
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(root);
}
