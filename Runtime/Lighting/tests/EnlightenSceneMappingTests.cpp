// The real-time GI scene mapping's lookups on a hand-built mapping: two renderer systems in one
// atlas, a terrain of 3 x 2 chunk systems, and records whose stored indices lie past their arrays.
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds a recognisable hash from two 64-bit halves. Leaving out the second gives the half the
// input system hashes use, so a different second half makes a hash that shares its name but must
// not match.
Hash128 Named(uint64_t first, uint64_t second = 0xABCD)
{
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}

EnlightenRendererInformation RendererRecord(int32_t instanceID, int32_t systemId)
{
    EnlightenRendererInformation renderer;
    renderer.renderer = PPtr<Object>(instanceID);
    renderer.systemId = systemId;
    renderer.instanceHash.hash = Named(uint64_t(instanceID), 7);
    return renderer;
}

// Both hashes of a system share the first half and differ in the second, so a lookup that compares
// the wrong one of the two finds nothing instead of passing by luck.
EnlightenSystemInformation SystemRecord(uint32_t rendererIndex, uint32_t rendererSize, int32_t atlasIndex,
                                        uint64_t name)
{
    EnlightenSystemInformation system;
    system.rendererIndex = rendererIndex;
    system.rendererSize = rendererSize;
    system.atlasIndex = atlasIndex;
    system.inputSystemHash.hash = Named(name);
    system.radiositySystemHash.hash = Named(name, 0x5157);
    return system;
}

// Renderers 10 and 11 in system 0, 12 in system 1, the terrain (20) heading systems 2..7, then
// broken records: renderer 30 names system 99, system 8 names renderer 99 and atlas 5.
EnlightenSceneMapping MakeMapping()
{
    EnlightenSceneMapping mapping;
    // The last entry repeats instance id 10 with another system, so a lookup that kept the later
    // of two entries would give a different pointer and system.
    mapping.m_Renderers = {RendererRecord(10, 0), RendererRecord(11, 0),  RendererRecord(12, 1),
                           RendererRecord(20, 2), RendererRecord(30, 99), RendererRecord(10, 1)};
    mapping.m_Systems = {SystemRecord(0, 2, 0, 100), SystemRecord(2, 1, 0, 101)};
    // The six chunk systems are named 200 to 205 and all point at renderer index 3, the terrain's
    // record. Chunk j is therefore system 2 + j.
    for (uint64_t chunk = 0; chunk < 6; ++chunk)
    {
        mapping.m_Systems.push_back(SystemRecord(3, 1, 0, 200 + chunk));
    }
    mapping.m_Systems.push_back(SystemRecord(99, 4, 5, 300));
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 64;
    mapping.m_SystemAtlases = {atlas};
    // The entry holds the first system's index, then columns and rows: 3 x 2 chunks from system 2
    // fill systems 2 to 7.
    mapping.m_TerrainChunks = {{2, 3, 2}};
    // Has to come after the renderers are filled in: searches by instance id go through this table
    // and find nothing while it is empty.
    mapping.BuildRendererLookup();
    return mapping;
}
} // namespace

TEST(EnlightenSceneMapping, SystemsAndRenderersAreFoundByHashIndexAndInstanceID)
{
    const EnlightenSceneMapping mapping = MakeMapping();
    EXPECT_EQ(mapping.FindSystemIndex(Named(101)), 1);
    EXPECT_EQ(mapping.FindSystemIndex(Named(101, 0)), -1) << "both halves must match";
    EXPECT_EQ(mapping.FindSystemInformation(Named(100)), &mapping.m_Systems[0]);
    EXPECT_EQ(mapping.FindSystemInformation(Named(555)), nullptr);
    EXPECT_EQ(mapping.GetSystemAtlasInformation(&mapping.m_Systems[1]), &mapping.m_SystemAtlases[0]);
    EXPECT_EQ(mapping.GetSystemAtlasInformation(nullptr), nullptr);
    EXPECT_EQ(mapping.GetSystemAtlasInformation(&mapping.m_Systems[8]), nullptr) << "atlas index past the atlases";
    EXPECT_TRUE(mapping.HasRadiositySystem(Named(101, 0x5157)));
    // The input hash of the same system is no radiosity hash, although the first halves are equal.
    EXPECT_FALSE(mapping.HasRadiositySystem(Named(101)));

    // A renderer listed twice resolves to its first entry.
    EXPECT_EQ(mapping.FindRendererInformation(10), &mapping.m_Renderers[0]);
    EXPECT_EQ(mapping.FindRendererInformation(12), &mapping.m_Renderers[2]);
    EXPECT_EQ(mapping.FindRendererInformation(99), nullptr);
    // Two steps: renderer 12 names system 1, and that system's input hash is Named(101). When
    // either step fails the result is the default hash, as the next two checks show.
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(12), Named(101));
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(99), Hash128());
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(30), Hash128()) << "system id past the systems";

    struct Case
    {
        int32_t system;
        const EnlightenRendererInformation* first;
        uint32_t size;
    };

    // The indices just outside the nine systems, -1 and 9, must give null and 0. System 8 is
    // inside the range, but what it stores is not.
    const Case cases[] = {
        {0, &mapping.m_Renderers[0], 2},
        {1, &mapping.m_Renderers[2], 1},
        {-1, nullptr, 0},
        {int32_t(mapping.m_Systems.size()), nullptr, 0},
        // Its renderer index lies past the renderers; its stored size still answers.
        {8, nullptr, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(mapping.GetRendererInformationForSystem(c.system), c.first);
        EXPECT_EQ(mapping.GetSystemRendererSize(c.system), c.size);
    }

    // Starts with a leftover entry to show that the call replaces the vector's contents, even when
    // the mapping has no systems to put there.
    std::vector<Hash128> hashes{Named(1)};
    EnlightenSceneMapping().GetRadiositySystemHashes(hashes);
    EXPECT_TRUE(hashes.empty());
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), mapping.m_Systems.size());
    EXPECT_EQ(hashes[1], Named(101, 0x5157));
}

TEST(EnlightenSceneMapping, TerrainChunksAreFoundThroughTheTerrainsFirstSystem)
{
    EnlightenSceneMapping mapping = MakeMapping();
    int32_t first = -1;
    int32_t columns = 0;
    int32_t rows = 0;
    // The terrain's renderer record names system 2, and the chunk entry that starts at system 2
    // supplies the counts. Renderer 10 names system 0, where no entry starts, so it is refused
    // below.
    ASSERT_TRUE(mapping.FindTerrainChunks(20, first, &columns, &rows));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(mapping.FindTerrainChunks(20, first, nullptr, nullptr));
    EXPECT_FALSE(mapping.FindTerrainChunks(10, first, nullptr, nullptr));
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(Named(200), columns, rows));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(Named(201), columns, rows)) << "only the terrain's first system";

    // The fifth chunk (j = 4) lies in column 1 of row 1.
    Vector4f scaleOffset(9, 9, 9, 9);
    // Named(204) is system 6, chunk 4 of the terrain. With 3 columns, 4 % 3 = 1 gives the column
    // and 4 / 3 = 1 the row. The scale is (1/3, 1/2) and the offset is column / 3 and row / 2,
    // again (1/3, 1/2).
    ASSERT_TRUE(mapping.GetTerrainChunkUVScaleOffset(20, Named(204), scaleOffset));
    EXPECT_FLOAT_EQ(scaleOffset.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(scaleOffset.y, 0.5f);
    EXPECT_FLOAT_EQ(scaleOffset.z, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(scaleOffset.w, 0.5f);
    scaleOffset = Vector4f(9, 9, 9, 9);
    // The hash belongs to a real system, but one outside the terrain's range. In the next check
    // the hash is right and the renderer is no terrain. Either way the output must keep its 9s.
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(20, Named(100), scaleOffset));
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(12, Named(204), scaleOffset));
    EXPECT_EQ(scaleOffset.x, 9.0f) << "left untouched";

    // Counts below 1 are skipped; the 4 x 2 chunks from system 2 run past the systems, and the
    // search stops at their end.
    mapping.m_TerrainChunks = {{2, 0, 5}, {2, 4, 2}};
    // Eight chunks from system 2 would reach index 9, while the last system is 8. A hash that
    // matches nothing forces the search to walk to that end.
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(20, Named(555), scaleOffset));
    // Named(203) is chunk 3, now in column 3 of row 0 because there are 4 columns: the scale is
    // 1/4 across, the offset 3/4 across and 0 down.
    ASSERT_TRUE(mapping.GetTerrainChunkUVScaleOffset(20, Named(203), scaleOffset));
    EXPECT_FLOAT_EQ(scaleOffset.x, 0.25f);
    EXPECT_FLOAT_EQ(scaleOffset.z, 0.75f);
    EXPECT_FLOAT_EQ(scaleOffset.w, 0.0f);
    // A first system past the systems names no terrain.
    mapping.m_TerrainChunks = {{int32_t(mapping.m_Systems.size()), 1, 1}};
    EXPECT_FALSE(mapping.FindTerrainChunks(20, first, nullptr, nullptr));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(Named(200), columns, rows));
}

TEST(EnlightenSceneMapping, TheRendererLookupKeepsTheFirstEntryOfEachIdAndFollowsEachRead)
{
    EnlightenSceneMapping mapping = MakeMapping();
    // Ids 10, 11, 12, 20, 30 once each, ascending; 10 at its first index.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{10, 0}, {11, 1}, {12, 2}, {20, 3}, {30, 4}};
    EXPECT_EQ(mapping.m_RendererLookup, expected);
    EXPECT_EQ(mapping.FindRendererInformation(10), &mapping.m_Renderers[0]) << "the lower of two indices";
    // One id below the smallest and one between 20 and 30: a search in the sorted table stops next
    // to an entry in both cases and must not return that neighbour.
    EXPECT_EQ(mapping.FindRendererInformation(-5), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(25), nullptr);
    EXPECT_EQ(mapping.FindSystemAtlasInformation(Named(101)), &mapping.m_SystemAtlases[0]);
    EXPECT_EQ(mapping.FindSystemAtlasInformation(Named(300)), nullptr) << "atlas index past the atlases";
    EXPECT_EQ(mapping.FindSystemAtlasInformation(Named(555)), nullptr);

    // A lookup older than its array finds nothing past the array's end.
    EnlightenSceneMapping shortened = mapping;
    // The copied lookup still sends id 12 to index 2, which is now past the two remaining
    // renderers.
    shortened.m_Renderers.resize(2);
    EXPECT_EQ(shortened.FindRendererInformation(12), nullptr);

    // Read twice into one mapping: only the second read's renderers are found.
    EnlightenSceneMapping second;
    // The negative id checks that the order is signed, and its repeat that duplicates collapse.
    // BuildRendererLookup isn't called here, so this mapping is written with an empty lookup.
    second.m_Renderers = {RendererRecord(-7, 0), RendererRecord(40, 0), RendererRecord(-7, 0)};
    const auto bytesOf = [](EnlightenSceneMapping& source)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& transfer) { source.Transfer(transfer); });
    };
    const std::vector<uint8_t> firstBytes = bytesOf(mapping);
    const std::vector<uint8_t> secondBytes = bytesOf(second);
    EnlightenSceneMapping read;
    // Both reads go into the same object, so renderers or lookup entries left over from the first
    // would show up in the checks below.
    for (const std::vector<uint8_t>* bytes : {&firstBytes, &secondBytes})
    {
        TransferTest::Read<BinaryReadTransfer>(*bytes, 0,
                                               [&](BinaryReadTransfer& transfer) { read.Transfer(transfer); });
    }
    ASSERT_EQ(read.m_Renderers.size(), 3u);
    EXPECT_EQ(read.FindRendererInformation(10), nullptr);
    EXPECT_EQ(read.FindRendererInformation(-7), &read.m_Renderers[0]);
    EXPECT_EQ(read.FindRendererInformation(40), &read.m_Renderers[1]);
    EXPECT_EQ(read.m_RendererLookup.size(), 2u);
    // `read` has a lookup of two entries and `second` has none, yet both give the same bytes, so
    // the table can't be part of the stored data.
    EXPECT_EQ(bytesOf(read), secondBytes) << "the lookup is not stored";
}

TEST(EnlightenSceneMapping, InstanceHashesComeThroughTheTerrainEntryFirst)
{
    EnlightenSceneMapping mapping = MakeMapping();
    EXPECT_EQ(mapping.GetInstanceHash(12), Named(12, 7));
    EXPECT_EQ(mapping.GetInstanceHash(99), Hash128());
    // Without the renderer lookup the terrain is still found through its chunk entry.
    mapping.m_RendererLookup.clear();
    EXPECT_EQ(mapping.FindRendererInformation(20), nullptr);
    // The path here avoids the lookup: the chunk entry gives system 2, that system gives renderer
    // index 3, and the record there has id 20. Renderer 12 has no chunk entry, so without the
    // lookup it gets the default hash.
    EXPECT_EQ(mapping.GetInstanceHash(20), Named(20, 7));
    EXPECT_EQ(mapping.GetInstanceHash(12), Hash128());
}

namespace
{
// A renderer whose lightmap UVs may already carry its own real-time tiling.
class TiledRenderer final : public BaseRenderer
{
public:
    TiledRenderer(bool carries, const Vector4f& tiling)
        : BaseRenderer(kRendererMesh)
        , m_Carries(carries)
    {
        // Slot 1 holds the real-time tiling, the one the calculation has to undo.
        m_LightmapTilingOffset[1] = tiling;
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 0; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}

    bool LightmapUVsCarryDynamicTiling() const override { return m_Carries; }

private:
    bool m_Carries;
};
} // namespace

TEST(EnlightenSceneMapping, TheDynamicScaleOffsetIsTakenBackThroughTheRenderersOwnTiling)
{
    EnlightenRendererInformation record = RendererRecord(10, 0);
    record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    const Vector4f tiling(2.0f, 4.0f, 0.5f, 0.25f);
    // With no renderer there is no tiling to undo, so the record's value comes back unchanged. The
    // same holds for a renderer whose UVs don't carry the tiling, even though one is stored.
    EXPECT_EQ(CalculateDynamicLightmapST(nullptr, record), record.dynamicLightmapSTInSystem);
    const TiledRenderer untiled(false, tiling);
    EXPECT_EQ(CalculateDynamicLightmapST(&untiled, record), record.dynamicLightmapSTInSystem)
        << "whatever its tiling holds";

    // Applied after the renderer's tiling, the result places every UV where the record places the
    // untiled one.
    const TiledRenderer tiled(true, tiling);
    // Undoing the tiling divides the scale and corrects the offset: across, 0.5 / 2 = 0.25 and
    // 0.125 - 0.5 * 0.25 = 0; down, 0.25 / 4 = 0.0625 and 0.75 - 0.25 * 0.0625 = 0.734375.
    const Vector4f st = CalculateDynamicLightmapST(&tiled, record);
    // At 0 the offset is tested alone, and at 1 scale and offset together. For u = 1 across, the
    // tiled value 2.5 times 0.25 gives 0.625, the same as 0.5 + 0.125 from the record.
    for (const float u : {0.0f, 0.3f, 1.0f})
    {
        const float tiledU = u * tiling.x + tiling.z;
        EXPECT_FLOAT_EQ(tiledU * st.x + st.z,
                        u * record.dynamicLightmapSTInSystem.x + record.dynamicLightmapSTInSystem.z);
        const float tiledV = u * tiling.y + tiling.w;
        EXPECT_FLOAT_EQ(tiledV * st.y + st.w,
                        u * record.dynamicLightmapSTInSystem.y + record.dynamicLightmapSTInSystem.w);
    }
}
