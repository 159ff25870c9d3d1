/*
 * Checks how LightmapSettings holds lightmaps, real-time atlas ids and light probes, how it resets
 * and serializes, and how an additive scene load merges lightmaps into it. MakeSettings builds the
 * object under test, and tests that call GetLightmapSettings() first put that object in
 * kLightmapSettingsSlot, because the accessor answers from whatever the slot holds. Objects are
 * created and deleted by hand with DeleteObjectNow, apart from the added scene's settings, which
 * go during the load. The slot and the loader hooks are global, so a test that changes them has to
 * put them back for the next one.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/LightProbeCells.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace
{
// Builds settings with lightmapCount entries whose texture ids run upward from firstTextureID, so
// a count of 3 gives 100, 101 and 102. The ids are only numbers here; no textures are created for
// them. The caller owns the result and must delete it.
LightmapSettings* MakeSettings(int32_t lightmapCount, int32_t firstTextureID = 100)
{
    auto* settings =
        static_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
    std::vector<LightmapData> lightmaps(static_cast<size_t>(lightmapCount));
    for (int32_t i = 0; i < lightmapCount; ++i)
    {
        lightmaps[size_t(i)].m_Lightmap.SetInstanceID(firstTextureID + i);
    }
    settings->SetLightmaps(std::move(lightmaps));
    return settings;
}

TEST(LightmapSettings, AppendingStopsAtTheLimitAndSaysHowManyItTook)
{
    struct Case
    {
        int32_t current;
        int32_t offered;
        int32_t after;
        const char* report; // none: nothing reported
    };

    // The report depends on the sum of both counts passing 254, not on whether anything was
    // offered. 250 + 4 is exactly 254 and stays quiet, while 250 + 5 takes 254 - 250 = 4 and
    // reports. 255 + 0 already exceeds the limit, so it reports too, with the room clamped to 0
    // instead of -1. That row also shows that SetLightmaps accepts a list longer than the append
    // limit.
    const Case cases[] = {
        {250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4"},
        {250, 4, 254, nullptr},
        {250, 5, 254, "Can't append 5 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4"},
        {255, 0, 255, "Can't append 0 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0"},
        {3, 0, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " + " << c.offered);
        LightmapSettings* settings = MakeSettings(c.current);
        const std::vector<LightmapData> offered(static_cast<size_t>(c.offered));
        // The capture starts after MakeSettings, so only reports from the append count.
        ScopedReportCapture reports;
        settings->AppendLightmaps(offered);
        EXPECT_EQ(settings->GetLightmapCount(), c.after);
        // The texture id list is kept beside the lightmap list and has to grow by the same number,
        // or an index valid in one would be out of range in the other.
        EXPECT_EQ(int32_t(settings->GetLightmapTextureIDs().size()), c.after) << "the ids follow the list";
        if (c.report != nullptr)
        {
            EXPECT_TRUE(reports.HasReport(c.report));
        }
        else
        {
            EXPECT_TRUE(reports.GetReports().empty());
        }
        DeleteObjectNow(settings);
    }
}

TEST(LightmapSettings, UnresolvedTexturesBindTheBlackTexture)
{
    LightmapSettings* settings = MakeSettings(0);
    std::vector<LightmapData> lightmaps(1);
    // An id that belongs to no loaded texture. The entry must still yield something that can be
    // bound, both as an id and as a texture pointer.
    lightmaps[0].m_Lightmap.SetInstanceID(987654);
    settings->SetLightmaps(lightmaps);
    ASSERT_EQ(settings->GetLightmapTextureIDs().size(), 1u);
    EXPECT_EQ(settings->GetLightmapTextureIDs()[0].lightmap, GetBuiltinBlackTextureID());
    EXPECT_EQ(settings->GetLightmapTextureIDs()[0].indirect, GetBuiltinBlackTextureID());
    EXPECT_EQ(settings->GetLightmap(0).color, GetBuiltinBlackTexture());
    // One entry makes index 1 the first invalid one. Out of range gives null, unlike an unresolved
    // entry, which gives the black texture.
    EXPECT_EQ(settings->GetLightmap(1).color, nullptr) << "past the list";
    DeleteObjectNow(settings);
}

TEST(LightmapSettings, DecodeValuesModesAndTheDefaultsTheRenderersRead)
{
    // Only the second component depends on the color space: 0.45454547 in gamma and 1 in linear.
    EXPECT_EQ(LightmapSettings::GetDynamicLightmapDecodeValues(kGammaColorSpace), Vector4f(5.0f, 0.45454547f, 0, 0));
    EXPECT_EQ(LightmapSettings::GetDynamicLightmapDecodeValues(kLinearColorSpace), Vector4f(5.0f, 1.0f, 0, 0));
    EXPECT_EQ(LightmapSettings::GetTextureIDOrBlack(PPtr<Texture2D>()), GetBuiltinBlackTextureID());

    // Directional lightmaps: the keyword follows the stored mode, the lightmaps are drawn single.
    LightmapSettings* settings = MakeSettings(1);
    // The default ids are 0, not the black texture's id, so having no lightmap stays distinct from
    // having one whose texture can't be found.
    EXPECT_EQ(settings->GetDefaultLightmapTextureIDs().lightmap, 0u);
    EXPECT_EQ(settings->GetDefaultLightmapTextureIDs().indirect, 0u);
    settings->SetLightmapsMode(2);
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    EXPECT_EQ(GetLightmapSettings().GetDirectionalMode(), 2);
    EXPECT_EQ(GetLightmapSettings().GetLightmapsModeForRendering(), 0);
    EXPECT_EQ(settings->GetCameraLightmapsFlag(), 0);
    // The slot is emptied before the object is deleted, so the global accessor isn't left with a
    // dead object.
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    DeleteObjectNow(settings);
}

TEST(LightmapSettings, TheRealtimeAtlasTriplesAreCopiedAndAnsweredThroughTheCurrentSettings)
{
    // Declared first so that a device is current while the textures are created, and so that it
    // outlives every use of their ids.
    ScopedCurrentTestDevice device;
    Texture2D* irradiance = CreateGITexture2D(4, 4, int32_t(TextureFormat::RGBA32), 2, "irradiance");
    Texture2D* normals = CreateGITexture2D(4, 4, int32_t(TextureFormat::RGBA32), 0, "normals");
    ASSERT_NE(irradiance, nullptr);
    ASSERT_NE(normals, nullptr);
    ASSERT_NE(irradiance->GetTextureID(), 0);
    LightmapSettings* settings = MakeSettings(0);
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    const TextureID unknown = 987654;
    // Each triple is lightmap, directionality, normal. The first has an id no texture holds in the
    // middle and the second has 0 at the end, and the textures swap roles between them, so a
    // mixed-up order would show.
    std::vector<LightmapSettings::TextureIDTriple> triples = {
        {irradiance->GetTextureID(), unknown, normals->GetTextureID()},
        {normals->GetTextureID(), irradiance->GetTextureID(), 0}};
    settings->SetDynamicLightmapTextureIDs(triples.data(), int32_t(triples.size()));
    // The caller's array is changed after the call; the stored triple must still have the
    // irradiance id.
    triples[0].lightmap = unknown;
    ASSERT_EQ(settings->GetDynamicLightmapTextureIDs().size(), 2u);
    EXPECT_EQ(settings->GetDynamicLightmapTextureIDs()[0].lightmap, irradiance->GetTextureID())
        << "the settings keep a copy";

    const ILightmapSettings& current = GetLightmapSettings();
    EXPECT_EQ(current.GetDynamicLightmapCount(), 2);
    const DynamicLightmapSet first = current.GetDynamicLightmap(0);
    EXPECT_EQ(first.lightmap, irradiance);
    EXPECT_EQ(first.directionality, nullptr) << "an id no texture holds binds nothing";
    EXPECT_EQ(first.normal, normals);
    EXPECT_EQ(current.GetDynamicLightmap(1).lightmap, normals);
    EXPECT_EQ(current.GetDynamicLightmap(1).directionality, irradiance);
    // Past the triples (or before them) the default triple: no textures.
    for (const int32_t index : {2, -1})
    {
        const DynamicLightmapSet none = current.GetDynamicLightmap(index);
        EXPECT_EQ(none.lightmap, nullptr);
        EXPECT_EQ(none.directionality, nullptr);
        EXPECT_EQ(none.normal, nullptr);
    }
    EXPECT_EQ(current.GetDefaultDynamicLightmap().lightmap, nullptr);
    EXPECT_EQ(settings->GetDefaultDynamicLightmapTextureIDs().lightmap, 0);

    // A texture gone leaves its id unresolved.
    const TextureID normalsID = normals->GetTextureID();
    DeleteObjectNow(normals);
    // The texture is looked up from its id on each query, so deleting it turns the answer to null
    // while the stored id stays as it was.
    EXPECT_EQ(current.GetDynamicLightmap(0).normal, nullptr);
    EXPECT_EQ(settings->GetDynamicLightmapTextureIDs()[0].normal, normalsID);

    settings->SetDynamicLightmapTextureIDs(triples.data(), 0);
    EXPECT_EQ(current.GetDynamicLightmapCount(), 0) << "count 0 empties them";
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    EXPECT_EQ(current.GetDynamicLightmapCount(), 0) << "no settings, no atlases";
    DeleteObjectNow(settings);
    DeleteObjectNow(irradiance);
}

TEST(LightmapSettings, LightProbesAreAnsweredFromTheAssetWithTheIndirectScaleOnItsRealtimeShare)
{
    LightmapSettings* settings = MakeSettings(0);
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    float coefficients[kLightProbeCoefficientCount];
    // Passed by reference as both input and output: the cell where the search starts, then the
    // cell found, or -1 when there is nothing to search. The starting 5 shows that a stale value
    // gets replaced.
    int32_t tetrahedron = 5;
    const auto allZero = [&]
    {
        return std::all_of(std::begin(coefficients), std::end(coefficients), [](float v) { return v == 0.0f; });
    };

    // No asset: nothing, and the walk's start goes.
    EXPECT_FALSE(settings->HasLightProbes());
    EXPECT_FALSE(settings->HasLightProbeTetrahedra());
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    // Filled with 7 so that the zero check proves the failing call cleared the output and did not
    // merely leave it alone.
    std::fill(std::begin(coefficients), std::end(coefficients), 7.0f);
    EXPECT_FALSE(GetLightmapSettings().InterpolateLightProbes(Vector3f(0.5f, 0.5f, 0.5f), tetrahedron, coefficients));
    EXPECT_EQ(tetrahedron, -1);
    EXPECT_TRUE(allZero());

    // Probes without cells: listed, but nothing to walk.
    auto* probes = static_cast<LightProbes*>(CreateObjectByClassID(LightProbes::kClassID, 0, kMemBaseObject));
    LightProbeData& data = probes->GetData();
    std::vector<std::array<int32_t, 4>> cells;
    // Fills the positions and a separate cell list. The cells stay outside the asset for now,
    // which gives the state with probes but no tetrahedra.
    MakeProbeGrid(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2, 2, 2, data.m_Positions, cells);
    for (size_t i = 0; i < data.m_Positions.size(); ++i)
    {
        SphericalHarmonicsL2 sh;
        sh.Clear();
        sh.sh[0] = 0.5f;
        // One baked record per position, all identical, so the interpolated result doesn't depend
        // on the blend weights or on which cell is found.
        probes->GetBakedCoefficients().push_back(sh);
    }
    settings->SetLightProbes(probes->GetInstanceID());
    EXPECT_TRUE(GetLightmapSettings().HasLightProbes());
    EXPECT_FALSE(settings->HasLightProbeTetrahedra());
    tetrahedron = 0;
    std::fill(std::begin(coefficients), std::end(coefficients), 7.0f);
    settings->GetInterpolatedLightProbe(Vector3f(0.5f, 0.5f, 0.5f), tetrahedron, coefficients);
    EXPECT_EQ(tetrahedron, -1);
    EXPECT_TRUE(allZero());

    // With cells: the blend of equal probes is that probe; one real-time record per position adds
    // its share times the indirect output scale.
    ASSERT_TRUE(BuildProbeCells(data.m_Positions, cells, data.m_Tetrahedralization));
    EXPECT_TRUE(settings->HasLightProbeTetrahedra());
    dynamic_array<SphericalHarmonicsL1> realtime(kMemBaseObject);
    for (size_t i = 0; i < data.m_Positions.size(); ++i)
    {
        SphericalHarmonicsL1& record = realtime.emplace_back();
        // Everything but the one coefficient set next must be zero, or the expected value would
        // pick up garbage.
        std::memset(&record, 0, sizeof(record));
        record.sh[0][0] = 0.25f;
    }
    // Points at an array local to this test, so it is detached with null before the probes are
    // deleted.
    probes->SetRealtimeCoefficients(&realtime);
    GISettings gi = settings->GetGISettings();
    gi.m_IndirectOutputScale = 2.0f;
    settings->SetGISettings(gi);
    SphericalHarmonicsL2 expected;
    // The expected value comes from the probe itself with the same scale of 2, so the test needn't
    // repeat how the baked 0.5 and the real-time 0.25 are combined.
    ASSERT_TRUE(probes->GetProbeSHForRendering(0, expected, 2.0f));
    tetrahedron = 0;
    EXPECT_TRUE(GetLightmapSettings().InterpolateLightProbes(Vector3f(0.5f, 0.5f, 0.5f), tetrahedron, coefficients));
    EXPECT_GE(tetrahedron, 0);
    EXPECT_NEAR(coefficients[0], expected.sh[0], 1e-5f);
    // Without this check, both sides could leave out the real-time share and still agree.
    EXPECT_NE(coefficients[0], 0.5f) << "the real-time share is in";
    EXPECT_TRUE(GetLightmapSettings().GetProbeCoefficients(3, coefficients));
    EXPECT_NEAR(coefficients[0], expected.sh[0], 1e-5f);
    // The position count is one past the last valid probe index, and -1 is one before the first.
    EXPECT_FALSE(GetLightmapSettings().GetProbeCoefficients(int32_t(data.m_Positions.size()), coefficients));
    EXPECT_FALSE(GetLightmapSettings().GetProbeCoefficients(-1, coefficients));

    probes->SetRealtimeCoefficients(nullptr);
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    DeleteObjectNow(settings);
    DeleteObjectNow(probes);
}

TEST(LightmapSettings, ResetKeepsTheLightmapsAndRestoresTheSettings)
{
    LightmapSettings* settings = MakeSettings(2);
    settings->SetLightmapsMode(2);
    settings->Reset();
    EXPECT_EQ(settings->GetLightmapCount(), 2);
    // The stored mode goes from 2 back to its default of 1, while the two lightmaps survive the
    // reset.
    EXPECT_EQ(settings->GetStoredLightmapsMode(), 1);
    EXPECT_EQ(settings->GetRuntimeCPUUsage(), 25);
    EXPECT_TRUE(settings->GetGISettings().m_EnableRealtimeLightmaps);
    // The directional keyword follows the stored mode; the mode lightmaps are drawn with stays 0.
    settings->SetLightmapsMode(2);
    EXPECT_EQ(settings->GetDirectionalMode(), 2);
    EXPECT_EQ(settings->GetLightmapsModeForRendering(), 0);
    DeleteObjectNow(settings);
}

TEST(LightmapSettings, StoredLayoutReadsBack)
{
    LightmapSettings* settings = MakeSettings(2);
    settings->SetLightmapsMode(2);
    // The parts add up to 16 + 12 + 4 + 48 + 4 + 24 + 4 = 112 bytes. A field added to the stored
    // layout changes this sum and also moves the cut made further down.
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { settings->Transfer_BinaryWrite(transfer); });
    // Four empty mapping arrays, the probes, two lightmaps, the mode, the settings and the share.
    EXPECT_EQ(bytes.size(), 16u + 12u + 4u + 2u * 24u + 4u + 24u + 4u);
    LightmapSettings* read = MakeSettings(0);
    TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                           [&](BinaryReadTransfer& transfer) { read->Transfer_BinaryRead(transfer); });
    EXPECT_EQ(read->GetLightmapCount(), 2);
    // The second entry had id 100 + 1, so this checks both the order and the contents of the list.
    EXPECT_EQ(read->GetLightmaps()[1].m_Lightmap.GetInstanceID(), 101);
    EXPECT_EQ(read->GetStoredLightmapsMode(), 2);
    EXPECT_EQ(read->GetRuntimeCPUUsage(), 25);

    // A checked read cut short leaves what the settings held.
    TypeTree tree;
    GenerateTypeTree(*settings, "LightmapSettings", tree, 0);
    // The first 32 bytes hold the mapping arrays, the probes and the lightmap count. Cutting at 40
    // ends the data 8 bytes into the first 24-byte lightmap, after a count of 2 has been promised.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    bool corrupt = false;
    {
        ScopedReportCapture reports;
        TransferTest::SafeRead(tree, cut, 0,
                               [&](SafeReadTransfer& transfer)
                               {
                                   read->Transfer_SafeRead(transfer);
                                   // Copied out because the transfer is only at hand inside the
                                   // callback.
                                   corrupt = transfer.IsCorrupt();
                               });
    }
    EXPECT_TRUE(corrupt);
    // These are the values from the complete read above; the failed read must not empty or shorten
    // them.
    EXPECT_EQ(read->GetLightmapCount(), 2);
    EXPECT_EQ(read->GetStoredLightmapsMode(), 2);
    DeleteObjectNow(read);
    DeleteObjectNow(settings);
}

// Packed renderer indices by object, standing in for the renderers' own hooks.
std::map<Object*, uint32_t>& FakeRendererIndices()
{
    static std::map<Object*, uint32_t> indices;
    return indices;
}

// An object as the loading thread leaves it: an id, but not yet in the instance-id map.
Object* MakeUnregisteredObject(int32_t classID, InstanceID id)
{
    return CreateObjectByClassID(classID, id, kMemBaseObject, kCreateWithoutRegistering);
}

TEST(LightmapSettings, AnAddedSceneIsRenumberedAndItsLightmapsAppended)
{
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    // A copy of the whole table, while hooks refers to the live one. The asserts run before any
    // hook is replaced, so an early exit there leaves the table unchanged.
    const LevelLoaderHooks saved = hooks;
    ASSERT_NE(hooks.lightmapCountOf, nullptr);
    ASSERT_NE(hooks.appendLightmaps, nullptr);
    ASSERT_NE(hooks.currentLightmapCount, nullptr);
    hooks.getRendererLightmapIndices = [](Object& renderer, uint32_t& packed)
    {
        auto found = FakeRendererIndices().find(&renderer);
        if (found == FakeRendererIndices().end())
        {
            return false;
        }
        packed = found->second;
        return true;
    };
    hooks.setRendererLightmapIndices = [](Object& renderer, int32_t staticIndex, int32_t realtimeIndex)
    {
        // Static index 4 with real-time index 0xFFFE packs to 0xFFFE0004.
        FakeRendererIndices()[&renderer] = uint32_t(staticIndex) | (uint32_t(realtimeIndex) << 16);
    };

    LightmapSettings* current = MakeSettings(3);
    SetManagerBySlot(kLightmapSettingsSlot, current);
    EXPECT_EQ(GetLightmapSettings().GetLightmapCount(), 3) << "the renderers read the scene's settings";

    // Static index in the low half, real-time in the high half; 0xFFFE and up mean none.
    struct Case
    {
        int32_t added;
        uint32_t expected;
        int32_t lightmapsAfter;
    };

    // The renderer starts with static index 1. In the first case the scene holds 3 lightmaps and
    // brings 2, so the index becomes 1 + 3 = 4 and the count 5. The second case runs on the same
    // current settings and brings none, so the index stays 1 and the count stays 5. The real-time
    // half means none and must not be shifted. The order of the cases matters.
    const Case cases[] = {{2, (0xFFFEu << 16) | 4u, 5}, {0, (0xFFFEu << 16) | 1u, 5}};
    InstanceID nextID = -910000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.added);
        // Each object takes a fresh negative id, since nextID drops by 2 at every use across both
        // cases.
        auto* added = static_cast<LightmapSettings*>(MakeUnregisteredObject(LightmapSettings::kClassID, nextID -= 2));
        std::vector<LightmapData> lightmaps(static_cast<size_t>(c.added));
        for (LightmapData& data : lightmaps)
        {
            // 555 differs from the 100 to 102 of the current settings, so the last entry shows
            // where it came from. In the second case it is still the one appended by the first.
            data.m_Lightmap.SetInstanceID(555);
        }
        added->SetLightmaps(std::move(lightmaps));
        // A Skybox object can play the renderer because the replaced hooks look it up by address
        // alone.
        Object* renderer = MakeUnregisteredObject(Skybox::kClassID, nextID -= 2);
        // The previous case deleted its renderer, and a new object could land on the same address,
        // so old entries are dropped first.
        FakeRendererIndices().clear();
        FakeRendererIndices()[renderer] = (0xFFFEu << 16) | 1u;
        // Kept because the added settings no longer exist after the load, and the pointer can't be
        // used to ask for the id.
        const InstanceID addedID = added->GetInstanceID();

        LoadedObjectQueue loaded(kMemBaseObject);
        loaded.Add(added);
        loaded.Add(renderer);
        {
            // The loader reports the added scene's second settings object before it goes.
            ScopedReportCapture reports;
            PlayerLoadLevelAdditive("added", loaded, kLoadLevelAdditive);
        }

        EXPECT_EQ(FakeRendererIndices()[renderer], c.expected);
        EXPECT_EQ(current->GetLightmapCount(), c.lightmapsAfter);
        EXPECT_EQ(current->GetLightmaps().back().m_Lightmap.GetInstanceID(), 555);
        EXPECT_EQ(FindLoadedObject(addedID), nullptr) << "only the lightmaps are taken over";
        // The renderer outlives the load, unlike the added settings, so it is deleted here.
        DeleteObjectNow(renderer);
    }
    DeleteObjectNow(current);
    // The slot was not emptied by hand this time: deleting the current settings must by itself
    // leave the accessor with no lightmaps.
    EXPECT_EQ(GetLightmapSettings().GetLightmapCount(), 0);
    FakeRendererIndices().clear();
    // Puts the real hooks back, so later tests don't run with the map-based ones.
    hooks = saved;
}
} // namespace
