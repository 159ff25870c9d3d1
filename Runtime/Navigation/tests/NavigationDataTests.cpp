/*
 * Exercises the stored forms of navigation assets, their loading into the one NavigationManager,
 * height sampling, area tables and scene settings. Most cases build an asset from a recipe, damage
 * or reload it, then read back the returned surface id, the captured reports and the number of
 * live tiles. The manager is shared by the whole process, so the fixtures delete what a test made
 * and check that no surface or mesh is left. Loaded tiles point into the bytes of their asset,
 * which is why deleting or rereading an asset has to take its surfaces out first. Allocation
 * limits and the terrain module are global too and are put back within the test that changes them.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

using namespace VorlaNav;

namespace
{
using Bytes = std::vector<uint8_t>;

// Callers name T explicitly when they pass plain integer literals: for a uint8_t array, {1, 2, 3}
// would otherwise deduce int from the list and uint8_t from the array, and the call would not
// compile.
template <class T, size_t Align>
void Fill(dynamic_array<T, Align>& array, std::initializer_list<T> values)
{
    // Replaces the old contents, so an array that a recipe already filled ends up holding just
    // these values.
    array.assign(values.begin(), values.end());
}

// The cast relies on the class id creating exactly a T. Nothing records the new object, so the
// caller has to delete it with DeleteObjectNow, unlike assets from the fixture's Build.
template <class T>
T* Make()
{
    return static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
}

// One tile a cell, 2 x 1 cells of 4 units, four squares a tile.
NavMeshDataRecipe TwoTileRecipe()
{
    // The tiles cover x 0 to 4 and 4 to 8. Tests that need a second asset elsewhere change only
    // cellY, which moves the whole row to another cell.
    NavMeshDataRecipe recipe;
    recipe.layout.tilesX = 2;
    recipe.layout.tileSize = 4.0f;
    recipe.layout.squaresPerSide = 2;
    return recipe;
}

// Counts over all surfaces, and gives 0 when there is no mesh, so a test can compare the count
// after a teardown without asking first whether a mesh exists.
int32_t LiveTiles()
{
    const dtNavMesh* mesh = GetNavigationManager()->GetNavMesh();
    return mesh != nullptr ? mesh->liveTileCount : 0;
}

// Assets made by a test are deleted after it, which must leave the manager empty.
class NavigationDataTest : public testing::Test
{
protected:
    // Deleting a loaded asset removes its surfaces, and the last surface takes the mesh with it,
    // so the two checks hold even for a test that never calls Cleanup. They must come after the
    // loop for that reason.
    void TearDown() override
    {
        for (InstanceID id : m_Owned)
        {
            // A test may already have deleted the asset itself; its id then finds nothing and is
            // passed over.
            if (Object* object = FindLoadedObject(id))
            {
                DeleteObjectNow(object);
            }
        }
        EXPECT_TRUE(Manager().GetSurfaces().empty());
        EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    }

    static NavigationManager& Manager() { return *GetNavigationManager(); }

    // The returned pointer is valid until the test deletes the asset or TearDown does. An asset
    // that is built but never loaded is cleaned up in the same way.
    NavMeshData* Build(const NavMeshDataRecipe& recipe)
    {
        NavMeshData* data = BuildNavMeshData(recipe);
        m_Owned.push_back(data->GetInstanceID());
        return data;
    }

    NavMeshData* Build() { return Build(TwoTileRecipe()); }

    // Ids and not pointers, because a pointer to an asset deleted in the middle of a test would
    // dangle while an id can still be looked up.
    std::vector<InstanceID> m_Owned;
};

// --- Areas ---

TEST(NavMeshAreasTable, ResetGivesTheDefaultsAndKeepsTheOtherNames)
{
    NavMeshAreas* areas = Make<NavMeshAreas>();
    // Entry 0 has a fixed default name and entry 7 does not. Both get a custom name and cost, so
    // that Reset has something to undo in each.
    areas->SetArea(0, "Ground", 5.0f);
    areas->SetArea(7, "Water", 9.0f);
    areas->Reset();
    EXPECT_STREQ(areas->GetArea(0).name.c_str(), "Walkable");
    EXPECT_STREQ(areas->GetArea(1).name.c_str(), "Not Walkable");
    EXPECT_STREQ(areas->GetArea(2).name.c_str(), "Jump");
    EXPECT_STREQ(areas->GetArea(7).name.c_str(), "Water");
    EXPECT_EQ(areas->GetAreaCost(2), 2.0f);
    // The name of entry 7 survives the reset but its cost does not: 9 goes back to 1.
    EXPECT_EQ(areas->GetAreaCost(7), 1.0f);

    // 31 is the last valid index and 32 the first invalid one. Starting cost at -1 shows that the
    // 0 came from the call and was not simply left in place.
    areas->SetArea(31, "Last", 4.5f);
    EXPECT_EQ(areas->GetAreaCost(31), 4.5f);
    float cost = -1.0f;
    const std::string reports = CaptureReports([&] { cost = areas->GetAreaCost(32); });
    EXPECT_NE(reports.find("Index out of bounds"), std::string::npos) << reports;
    EXPECT_EQ(cost, 0.0f);
    DeleteObjectNow(areas);
}

TEST(NavMeshAreasTable, StoredListsLoadIntoTheFixedTable)
{
    struct Case
    {
        const char* what;
        size_t stored;
        const char* firstName;
        const char* expectedFirst;
    };

    // Only the exact spelling "Default" in entry 0 is replaced on loading; "default" stays. The
    // lengths lie on both sides of the table's fixed 32 entries.
    const Case cases[] = {
        {"old walkable name", 32, "Default", "Walkable"},
        {"other case kept", 32, "default", "default"},
        {"longer list", 40, "Ground", "Ground"},
        {"shorter list", 10, "Ground", "Ground"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<NavMeshAreaData> stored(c.stored);
        // Every stored entry gets its own cost, 10 plus its index, so a value that lands in the
        // wrong entry shows up.
        for (size_t i = 0; i < c.stored; ++i)
        {
            stored[i].name = ("stored " + std::to_string(i)).c_str();
            stored[i].cost = 10.0f + float(i);
        }
        stored[0].name = c.firstName;
        // A bare vector is written where the asset would write its table. This works because the
        // areas are the first thing in the asset's stored form, and it is the way to get a list
        // whose length is not 32.
        const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { t.Transfer(stored, "areas"); });

        NavMeshAreas* areas = Make<NavMeshAreas>();
        // Gives the table known values before the read, so that entries the stored list does not
        // reach can be recognised afterwards by their default cost of 1.
        areas->Reset();
        TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { areas->Transfer_BinaryRead(t); });
        EXPECT_STREQ(areas->GetArea(0).name.c_str(), c.expectedFirst);
        EXPECT_EQ(areas->GetAreaCost(0), 10.0f);
        // With 40 stored entries the last one kept is index 31 with cost 41, and the other 8 are
        // dropped. With 10 stored the last is index 9 with cost 19.
        const size_t loaded = std::min<size_t>(c.stored, 32);
        EXPECT_EQ(areas->GetAreaCost(uint32_t(loaded - 1)), 10.0f + float(loaded - 1));
        if (c.stored < 32)
        {
            // Entries past the stored list keep what they had.
            EXPECT_STREQ(areas->GetArea(int(c.stored)).name.c_str(), "");
            EXPECT_EQ(areas->GetAreaCost(31), 1.0f);
        }
        DeleteObjectNow(areas);
    }
}

TEST(NavMeshAreasTable, WritesAllEntriesAndKeepsTheOldNameOnlyInTheFile)
{
    NavMeshAreas* areas = Make<NavMeshAreas>();
    areas->Reset();
    // The old name is put in on purpose. After the write the table in memory says "Walkable",
    // while the bytes just written still say "Default".
    areas->SetArea(0, "Default", 3.0f);
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { areas->Transfer_BinaryWrite(t); });
    EXPECT_STREQ(areas->GetArea(0).name.c_str(), "Walkable");
    // The bytes begin with the entry count at offset 0, then the first entry's name length at 4
    // and its characters from 8, so those three can be read without a transfer.
    int32_t count = 0;
    int32_t nameLength = 0;
    std::memcpy(&count, bytes.data(), 4);
    std::memcpy(&nameLength, bytes.data() + 4, 4);
    EXPECT_EQ(count, 32);
    // Has to stop the test on a mismatch, since the next check reads as many characters as this
    // length promises.
    ASSERT_EQ(nameLength, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8), 7), "Default");

    // The tree is what files describe themselves with, so a change of the field name, the element
    // type, the flags or the version here changes how stored files are matched.
    TypeTree tree;
    GenerateTypeTree(*areas, "NavMeshAreas", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find(" areas vector -1 0x8800\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("data NavMeshAreaData"), std::string::npos) << dump;
    EXPECT_EQ(tree.Root().GetNode().version, 2);
    DeleteObjectNow(areas);
}

// --- The data asset's stored forms ---

// The bytes of an asset with no name, as a file of the other byte order holds them.
Bytes OtherOrderAsset(const std::vector<Bytes>& tiles, const NavMeshParams& params)
{
    // Built by hand and not with a writer, so the reads under test are compared with bytes that do
    // not come from the same transfer code. The field order has to match the asset's own.
    Bytes out;
    // Emits the most significant byte first: 0x01020304 becomes 01 02 03 04, the reverse of what a
    // little-endian machine keeps in memory.
    auto word = [&](uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            out.push_back(uint8_t(value >> shift));
        }
    };
    // Copies the bit pattern through memcpy, because a numeric cast would turn 0.5 into 0 and
    // reading the float through an integer pointer is undefined.
    auto real = [&](float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        word(bits);
    };
    word(0); // name
    word(uint32_t(tiles.size()));
    for (const Bytes& tile : tiles)
    {
        // Only the length goes through word. The tile's bytes are copied as they are, since the
        // builder has already produced them in the other byte order and a second swap would undo
        // that.
        word(uint32_t(tile.size()));
        out.insert(out.end(), tile.begin(), tile.end());
        // Rounds up to the next multiple of 4 with zeros, so 5 bytes take 8 and 8 stay 8.
        // Everything before the tile is whole words, so aligning the total size also aligns the
        // tile.
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    for (float value :
         {params.tileSize, params.walkableHeight, params.walkableRadius, params.walkableClimb, params.cellSize})
    {
        real(value);
    }
    // The element counts of the three lists that follow the parameters: heightmaps, height meshes
    // and off-mesh links, all empty.
    word(0);
    word(0);
    word(0);
    return out;
}

// Gives an asset whose tile list the test fills itself or lets a read fill.
NavMeshDataRecipe NoTiles()
{
    NavMeshDataRecipe recipe;
    recipe.withTiles = false;
    return recipe;
}

TEST_F(NavigationDataTest, BinaryFormPadsTileBytesAndWritesEmptyEntriesBare)
{
    NavMeshData* data = Build(NoTiles());
    // Entry 0 stays empty and entry 1 gets 5 bytes, a length that is not a multiple of 4, so that
    // padding is needed.
    data->m_NavMeshTiles.resize(2);
    Fill<uint8_t>(data->m_NavMeshTiles[1].m_MeshData, {1, 2, 3, 4, 5});
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { data->Transfer_BinaryWrite(t); });
    // Name "NavMesh" (4 + 8), tile count, empty entry, 5-byte entry padded to 8, 5 floats, 3 counts.
    ASSERT_EQ(bytes.size(), 12u + 4 + 4 + 4 + 8 + 20 + 12);
    // Skips the 12 bytes of the name and takes the 20 of the tile list: count 2, length 0 with
    // nothing after it, length 5, then the five bytes and three zeros.
    const Bytes tiles(bytes.begin() + 12, bytes.begin() + 32);
    EXPECT_EQ(tiles, (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));

    NavMeshData* read = Build(NoTiles());
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer_BinaryRead(t); });
    ASSERT_EQ(read->m_NavMeshTiles.size(), 2u);
    EXPECT_TRUE(read->m_NavMeshTiles[0].m_MeshData.empty());
    // The length read back is 5 and not 8: the padding belongs to the file and does not become
    // tile data.
    EXPECT_EQ(read->m_NavMeshTiles[1].m_MeshData.size(), 5u);
    EXPECT_EQ(read->m_NavMeshParams.walkableRadius, 0.5f);
}

TEST_F(NavigationDataTest, OtherByteOrderTilesBecomeNativeOrReportTheirSwapError)
{
    NavMeshDataRecipe recipe = TwoTileRecipe();
    recipe.order = NavByteOrder::Other;
    NavMeshData* foreign = Build(recipe);
    // A copy, since these values are written into the hand-made bytes and later compared with what
    // each read produced.
    const NavMeshParams params = foreign->m_NavMeshParams;
    std::vector<Bytes> tiles;
    for (const NavMeshTileData& tile : foreign->m_NavMeshTiles)
    {
        tiles.emplace_back(tile.m_MeshData.begin(), tile.m_MeshData.end());
    }

    struct Case
    {
        const char* what;
        std::vector<Bytes> tiles;
        const char* error; // null: none
        bool loads;
    };

    // Four extra bytes make the size disagree with the counts in the tile's header, while the
    // header itself remains complete. The 40-byte tile below it is cut inside the header, so there
    // are no counts to check and a different error is due.
    Bytes longer = tiles[0];
    longer.insert(longer.end(), 4, 0);
    Bytes header40(tiles[0].begin(), tiles[0].begin() + 40);
    const Case cases[] = {
        {"valid tiles", tiles, nullptr, true},
        {"longer than its counts", {longer}, kNavMeshDataSwapError, false},
        {"shorter than a header", {header40}, kNavMeshHeaderSwapError, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bytes = OtherOrderAsset(c.tiles, params);
        // The same bytes go through both ways of reading a file of the other byte order: the
        // direct swapped read, and the read that matches fields against a type tree. Both must
        // convert the tiles and report alike.
        for (int kind = 0; kind < 2; ++kind)
        {
            SCOPED_TRACE(kind == 0 ? "swapped read" : "checked read");
            NavMeshData* data = Build(NoTiles());
            std::string reports;
            if (kind == 0)
            {
                reports = CaptureReports(
                    [&] {
                        TransferTest::Read<SwappedReadTransfer>(bytes, kSwapEndianess,
                                                                [&](auto& t) { data->Transfer_SwappedRead(t); });
                    });
            }
            else
            {
                // Describes the current layout of the asset, which is the one OtherOrderAsset
                // writes, so the checked read finds every field where the tree says it is.
                TypeTree tree;
                GenerateTypeTree(*data, "NavMeshData", tree, 0);
                reports = CaptureReports(
                    [&] {
                        TransferTest::SafeRead(tree, bytes, kSwapEndianess,
                                               [&](SafeReadTransfer& t) { data->Transfer_SafeRead(t); });
                    });
            }
            // The list keeps its length even when a tile could not be swapped. A bad tile is
            // reported but not removed, and the parameters after it are still read correctly.
            ASSERT_EQ(data->m_NavMeshTiles.size(), c.tiles.size());
            EXPECT_EQ(data->m_NavMeshParams.walkableRadius, params.walkableRadius);
            if (c.error != nullptr)
            {
                EXPECT_EQ(CountOccurrences(reports, c.error), 1u) << reports;
            }
            else
            {
                EXPECT_EQ(reports, "");
            }
            // Picks out the tile that is shorter than a header. Its bytes must be exactly those of
            // the file, not partly swapped.
            if (c.tiles[0].size() == 40)
            {
                EXPECT_EQ(Bytes(data->m_NavMeshTiles[0].m_MeshData.begin(), data->m_NavMeshTiles[0].m_MeshData.end()),
                          c.tiles[0]);
            }
            // A swap error does not stop the read; it is the load into the manager that refuses
            // the tile and returns 0.
            int32_t id = 0;
            const std::string loadReports = CaptureReports([&] { id = Manager().LoadNavMeshData(*data); });
            EXPECT_EQ(id != 0, c.loads) << loadReports;
            // Takes out the surface of the valid case, so the next round starts without a mesh and
            // its load result does not depend on this one.
            Manager().Cleanup();
        }
    }
}

TEST_F(NavigationDataTest, TypeTreeListsEveryStoredField)
{
    NavMeshData* data = Build(NoTiles());
    TypeTree tree;
    GenerateTypeTree(*data, "NavMeshData", tree, 0);
    std::vector<std::string> nodes;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        // Each node becomes one line, indented by one space per level, as in " m_Name string" for
        // a direct child of the root. A field that moves to another depth therefore fails the
        // comparison as well as one that is renamed.
        std::string line = std::string(size_t(node.GetNode().level), ' ') + node.FieldName() + " " + node.TypeName();
        if ((node.GetNode().metaFlags & kMathRecordMetaFlag) != 0)
        {
            line += " math";
        }
        if ((node.GetNode().metaFlags & kAlignBytesFlag) != 0)
        {
            line += " align";
        }
        nodes.push_back(line);
    }
    const std::vector<std::string> vector3 = {"x float", "y float", "z float"};
    // The order matters as much as the names, since OtherOrderAsset and the binary form follow it.
    // The align mark on m_MeshData is what pads tile bytes to 4, and on the name it sits on the
    // inner Array node.
    std::vector<std::string> expected = {"Base NavMeshData",
                                         " m_Name string",
                                         "  Array Array align",
                                         "   size int",
                                         "   data char",
                                         " m_NavMeshTiles vector",
                                         "  Array Array",
                                         "   size int",
                                         "   data NavMeshTileData",
                                         "    m_MeshData vector align",
                                         "     Array Array",
                                         "      size int",
                                         "      data UInt8",
                                         " m_NavMeshParams NavMeshParams",
                                         "  tileSize float",
                                         "  walkableHeight float",
                                         "  walkableRadius float",
                                         "  walkableClimb float",
                                         "  cellSize float",
                                         " m_Heightmaps vector",
                                         "  Array Array",
                                         "   size int",
                                         "   data HeightmapData",
                                         "    position Vector3f math",
                                         "     x float math",
                                         "     y float math",
                                         "     z float math",
                                         "    terrainData PPtr<Object>",
                                         "     m_FileID int",
                                         "     m_PathID SInt64",
                                         " m_HeightMeshes vector",
                                         "  Array Array",
                                         "   size int",
                                         "   data HeightMeshData",
                                         "    m_Vertices vector",
                                         "     Array Array",
                                         "      size int",
                                         "      data Vector3f math",
                                         "       x float math",
                                         "       y float math",
                                         "       z float math",
                                         "    m_Indices vector",
                                         "     Array Array",
                                         "      size int",
                                         "      data int",
                                         "    m_Bounds AABB",
                                         "     m_Center Vector3f math",
                                         "      x float math",
                                         "      y float math",
                                         "      z float math",
                                         "     m_Extent Vector3f math",
                                         "      x float math",
                                         "      y float math",
                                         "      z float math",
                                         "    m_Nodes vector",
                                         "     Array Array",
                                         "      size int",
                                         "      data HeightMeshBVNode",
                                         "       min Vector3f math",
                                         "        x float math",
                                         "        y float math",
                                         "        z float math",
                                         "       max Vector3f math",
                                         "        x float math",
                                         "        y float math",
                                         "        z float math",
                                         "       i int",
                                         "       n int",
                                         " m_OffMeshLinks vector",
                                         "  Array Array",
                                         "   size int",
                                         "   data AutoOffMeshLinkData",
                                         "    m_Start Vector3f math",
                                         "     x float math",
                                         "     y float math",
                                         "     z float math",
                                         "    m_End Vector3f math",
                                         "     x float math",
                                         "     y float math",
                                         "     z float math",
                                         "    m_Radius float",
                                         "    m_LinkType UInt16",
                                         "    m_Area UInt8",
                                         "    m_LinkDirection UInt8"};
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(tree.Root().GetNode().version, 1);
}

TEST_F(NavigationDataTest, RemapRewritesEveryTerrainReference)
{
    NavMeshDataRecipe recipe;
    recipe.heightmaps.resize(2);
    recipe.heightmaps[0].terrainData.SetInstanceID(10);
    recipe.heightmaps[1].terrainData.SetInstanceID(20);
    NavMeshData* data = Build(recipe);

    // Records each id it is asked about and answers with the next number, so 10 becomes 11 and 20
    // becomes 21. The list shows that every reference was offered once and in order, the fields
    // that the answers were stored.
    struct Shift final : GenerateIDFunctor
    {
        std::vector<int32_t> offered;

        int32_t MapInstanceID(int32_t id, int32_t) override
        {
            offered.push_back(id);
            return id + 1;
        }
    } shift;

    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&shift);
    data->Transfer_Remap(remap);
    EXPECT_EQ(shift.offered, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(data->m_Heightmaps[0].terrainData.GetInstanceID(), 11);
    EXPECT_EQ(data->m_Heightmaps[1].terrainData.GetInstanceID(), 21);
}

// --- Loading into the manager ---

TEST(NavigationTileErrors, StatusesMapToTheirMessages)
{
    struct Case
    {
        NavStatus status;
        const char* message;
    };

    // The statuses share the high failure bit. Detail values 1, 2 and 5 give the wrong-format text
    // and 4 the out-of-memory text; any other failure names the tile's index and prints the whole
    // status as hexadecimal.
    const Case cases[] = {
        {0x80000001u, kNavMeshWrongFormatError},
        {0x80000002u, kNavMeshWrongFormatError},
        {0x80000005u, kNavMeshWrongFormatError},
        {0x80000004u, kNavMeshOutOfMemoryError},
        {0x80000000u, "Loading NavMesh tile #3 failed. Error code: 80000000"},
        {0x80000008u, "Loading NavMesh tile #3 failed. Error code: 80000008"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(TileInsertionError(c.status, 3).c_str(), c.message) << std::hex << c.status;
    }
}

TEST_F(NavigationDataTest, RefusedTilesLeaveNoTileOfTheirAsset)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*damage)(NavMeshData&);
        const char* message;
    };

    const Case cases[] = {
        {"swapped magic",
         [](NavMeshData& data)
         {
             // Damages the second tile only. The first one is good and comes before it, so a live
             // tile count of 0 afterwards means that the first was taken out again.
             const uint32_t magic = kTileMagicSwapped;
             std::memcpy(data.m_NavMeshTiles[1].m_MeshData.data(), &magic, 4);
         },
         kNavMeshWrongFormatError},
        {"one byte after an empty entry",
         [](NavMeshData& data)
         {
             // The empty entry moves the real tiles up by one. The message must then say #1,
             // because the number is the index in the stored list and not a count of the tiles
             // tried.
             data.m_NavMeshTiles.insert(data.m_NavMeshTiles.begin(), NavMeshTileData());
             Fill<uint8_t>(data.m_NavMeshTiles[1].m_MeshData, {1});
         },
         "Loading NavMesh tile #1 failed. Error code: 80000000"},
        {"vertex index out of range",
         [](NavMeshData& data)
         {
             data.m_NavMeshTiles.insert(data.m_NavMeshTiles.begin(), NavMeshTileData());
             auto& bytes = data.m_NavMeshTiles[1].m_MeshData;
             TileBlobHeader header;
             std::memcpy(&header, bytes.data(), sizeof(header));
             const uint16_t index = 0xFFFF;
             // The vertices follow the header at 12 bytes each, three floats, so this offset is
             // the first 16-bit index of the polygon data. The header stays valid and the tile
             // gets as far as the check of its contents.
             std::memcpy(bytes.data() + sizeof(header) + size_t(header.vertCount) * 12, &index, 2);
         },
         "Loading NavMesh tile #1 failed. Error code: 80000008"},
    };
    // Alone, a refused asset must leave no mesh at all. Beside another surface the mesh has to
    // stay, with that surface's two tiles untouched.
    for (bool withOther : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (withOther ? ", beside another surface" : ""));
            NavMeshDataRecipe otherRecipe = TwoTileRecipe();
            otherRecipe.layout.cellY = 5;
            NavMeshData* other = withOther ? Build(otherRecipe) : nullptr;
            if (other != nullptr)
            {
                ASSERT_NE(Manager().LoadNavMeshData(*other), 0);
            }
            NavMeshData* data = Build();
            c.damage(*data);
            // Starts at -1 so that the 0 checked below must have come from the call.
            int32_t id = -1;
            const std::string reports = CaptureReports([&] { id = Manager().LoadNavMeshData(*data); });
            EXPECT_EQ(id, 0);
            EXPECT_EQ(CountOccurrences(reports, c.message), 1u) << reports;
            EXPECT_EQ(LiveTiles(), withOther ? 2 : 0);
            EXPECT_EQ(Manager().GetNavMesh() != nullptr, withOther);
            Manager().Cleanup();
        }
    }
}

// Every allocation of at least `limit` bytes fails.
size_t g_AllocationLimit = 0;
// Works beside the limit: the limit refuses large blocks as a group, while this picks out one kind
// of block by its exact size.
size_t g_RefusedSize = 0; // and every allocation of exactly this size
// The two counters are compared with each other: equal means that every block handed out since the
// last reset has been given back.
int g_Allocations = 0;
int g_Frees = 0;

// Refuses before counting, so a refused request does not upset the balance with g_Frees. The null
// return is what the navigation code sees as being out of memory.
void* LimitedAlloc(size_t size)
{
    if (size >= g_AllocationLimit || size == g_RefusedSize)
    {
        return nullptr;
    }
    ++g_Allocations;
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                       __LINE__);
}

// Freeing null is allowed and is not counted, since no allocation stands against it.
void CountedFree(void* ptr)
{
    if (ptr != nullptr)
    {
        ++g_Frees;
    }
    MemFreeLabelled(ptr, kMemAI);
}

// Growing an existing block is no new allocation, as it will be freed once; only a call with null
// counts. A refusal returns before the block is touched, so the caller still owns the old one.
// Only the limit applies here, not the refused size.
void* LimitedRealloc(void* ptr, size_t size)
{
    if (size >= g_AllocationLimit)
    {
        return nullptr;
    }
    if (ptr == nullptr)
    {
        ++g_Allocations;
    }
    return MemReallocLabelled(ptr, size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                              __LINE__);
}

// The manager's hooks for the scope of a test, with a size limit; the defaults behave as the
// manager's own afterwards.
struct LimitedAllocations
{
    // Sets the limits and clears the counters before the hooks go in, so the first allocation
    // through them already meets the right state. A limit of SIZE_MAX leaves ordinary requests
    // alone and is used where only counting or one refused size is wanted.
    explicit LimitedAllocations(size_t limit, size_t refused = 0)
    {
        g_AllocationLimit = limit;
        g_RefusedSize = refused;
        g_Allocations = 0;
        g_Frees = 0;
        setNavAllocationHooks(&LimitedAlloc, &CountedFree, nullptr, nullptr, &LimitedRealloc);
    }

    // Blocks obtained under the limit may be freed after this point, as when a mesh outlives the
    // scope. That frees them through the default hooks, so the counters have to be compared while
    // the object still exists.
    ~LimitedAllocations()
    {
        g_RefusedSize = 0;
        setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(NavigationDataTest, MeshCreationFailuresReportAndLeaveNoMesh)
{
    {
        NavMeshDataRecipe recipe = TwoTileRecipe();
        NavMeshData* data = Build(recipe);
        // A tile size of 0 is refused by the mesh's initialization, the first of the creation
        // steps tested here. The tiles themselves are good, so the report can only concern the
        // parameters.
        data->m_NavMeshParams.tileSize = 0.0f;
        const std::string reports = CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*data), 0); });
        EXPECT_NE(reports.find("Creating NavMesh failed: 'Initialization'"), std::string::npos) << reports;
        EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    }
    {
        NavMeshData* data = Build();
        // The mesh's own blocks stay below 64 KiB, so creation gets as far as the query and has to
        // undo what was already made. Neither the mesh nor either of the two queries may remain.
        LimitedAllocations limit(64 * 1024); // the query's 4096 nodes need more
        const std::string reports = CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*data), 0); });
        EXPECT_NE(reports.find("Creating NavMesh failed: 'Query allocation'"), std::string::npos) << reports;
        EXPECT_EQ(Manager().GetNavMesh(), nullptr);
        EXPECT_EQ(Manager().GetNavMeshQuery(), nullptr);
        EXPECT_EQ(Manager().GetHeightMeshQuery(), nullptr);
        // Read while the hooks are still counting; equal numbers show that the half-finished
        // creation gave every block back.
        EXPECT_EQ(g_Allocations, g_Frees);
    }
    {
        NavMeshData* first = Build();
        ASSERT_NE(Manager().LoadNavMeshData(*first), 0);
        NavMeshDataRecipe recipe = TwoTileRecipe();
        recipe.layout.cellY = 3;
        NavMeshData* second = Build(recipe);
        // Every request of one byte or more fails from here. The mesh already exists, so it is the
        // insertion of tiles that runs out of memory, and the surface loaded before must keep its
        // two tiles.
        LimitedAllocations limit(1);
        const std::string reports = CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*second), 0); });
        EXPECT_EQ(CountOccurrences(reports, kNavMeshOutOfMemoryError), 1u) << reports;
        EXPECT_EQ(LiveTiles(), 2);
    }
    // Runs after the block has ended, so the limit no longer applies while the mesh is taken down.
    Manager().Cleanup();
}

TEST_F(NavigationDataTest, MeshCreationSetsUpOneCrowdThatOutlivesTeardowns)
{
    NavMeshData* data = Build();
    {
        // The crowd's slice queries are the only blocks of this size.
        LimitedAllocations refuse(SIZE_MAX, sizeof(SearchNode) * size_t(kSliceQueryNodes));
        const std::string reports = CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*data), 0); });
        EXPECT_NE(reports.find("Creating NavMesh failed: 'Crowd initialization'"), std::string::npos) << reports;
        EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    }
    // The same asset loads now, so the failed crowd set-up left nothing behind that would block
    // another try.
    ASSERT_NE(Manager().LoadNavMeshData(*data), 0);
    CrowdManager* crowd = Manager().GetCrowdManager();
    ASSERT_NE(crowd, nullptr);
    // One row for each of the five avoidance settings, in the order divisions, rings, depth.
    const uint8_t shapes[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        const AvoidanceSettings& settings = crowd->GetAvoidanceSettings(i);
        EXPECT_EQ(settings.divisions, shapes[i][0]) << i;
        EXPECT_EQ(settings.rings, shapes[i][1]) << i;
        EXPECT_EQ(settings.depth, shapes[i][2]) << i;
        EXPECT_EQ(settings.velocityBias, 0.7f) << i;
    }
    EXPECT_EQ(crowd->GetPredictionTime(), Manager().GetPredictionTime());
    // With the recipe's radius of 0.5 the extent is 5, and the search box is then 10, 7.5 and 10.
    const float extent = Manager().GetBakeSettings().walkableRadius * 10.0f;
    EXPECT_EQ(crowd->SearchExtents(), Vector3f(2.0f, 1.5f, 2.0f) * extent);

    // An agent left over from the old mesh is neither updated nor moved until the next set-up.
    const dtNavMesh& mesh = *Manager().GetNavMesh();
    const auto& [surfaceId, surface] = *Manager().GetSurfaces().begin();
    const dtMeshTile* tile = tileAtCell(mesh, surfaceId, surface.tileCells[0].x, surface.tileCells[0].y);
    ASSERT_NE(tile, nullptr);
    // Averages the corners of the tile's first polygon. Walkable polygons are convex, so the
    // average lies inside, and the agent starts on the mesh rather than on an edge.
    Vector3f onMesh;
    const TilePolygon& polygon = tile->polygons[0];
    for (int v = 0; v < polygon.vertCount; ++v)
    {
        // Vertices are stored as a flat run of floats, so a vertex index has to be multiplied by
        // three.
        const float* vertex = &tile->vertices[polygon.verts[v] * 3];
        onMesh += Vector3f(vertex[0], vertex[1], vertex[2]) / float(polygon.vertCount);
    }
    int agent = -1;
    ASSERT_TRUE(crowd->AddAgent(&agent, onMesh, CrowdAgentParams()));
    ASSERT_TRUE(crowd->RequestMoveTarget(agent, onMesh + Vector3f(1.0f, 0.0f, 0.0f)));
    // The mesh goes while an agent with a pending target still exists, and the crowd object stays
    // at the same address. The calls that follow must all cope with a crowd that has no mesh: the
    // move request is refused, and the agent can still be removed.
    Manager().Cleanup();
    EXPECT_EQ(Manager().GetCrowdManager(), crowd);
    crowd->Update(1.0f / 60.0f);
    crowd->WarpAgent(&agent, onMesh);
    EXPECT_FALSE(crowd->RequestMoveTarget(agent, onMesh));
    crowd->RemoveAgent(&agent);
    // The next load has to attach the existing crowd to the new mesh and not create a second one,
    // hence the comparison of pointers.
    ASSERT_NE(Manager().LoadNavMeshData(*data), 0);
    EXPECT_EQ(Manager().GetCrowdManager(), crowd);
    EXPECT_EQ(crowd->AgentCapacity(), 4);
    EXPECT_EQ(crowd->ObstacleCapacity(), 4);
    Manager().Cleanup();
}

TEST_F(NavigationDataTest, OnlyAssetsOfTheSameBakeShareTheMesh)
{
    NavMeshData* first = Build();
    ASSERT_EQ(Manager().LoadNavMeshData(*first), 1);
    // A copy of the values, so that the comparison at the end is against the state before the
    // other assets were tried.
    const NavMeshParams bake = Manager().GetBakeSettings();

    NavMeshDataRecipe cells = TwoTileRecipe();
    cells.layout.cellY = 2;
    // A different cell size alone does not keep an asset out. It loads without a report, and the
    // manager goes on using the cell size of the first asset.
    cells.cellSize = 0.7f;
    NavMeshData* otherCells = Build(cells);
    EXPECT_EQ(CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*otherCells), 2); }), "");

    NavMeshDataRecipe wider = TwoTileRecipe();
    wider.layout.cellY = 4;
    // A radius that differs by 0.00002 already counts as another bake. The difference is far above
    // float rounding near 0.5, about 0.00000006, so it survives the addition.
    wider.walkableRadius = 0.5f + 2e-5f;
    NavMeshData* otherBake = Build(wider);
    const std::string reports = CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*otherBake), 0); });
    EXPECT_EQ(CountOccurrences(reports, kNavMeshBakeSettingsMismatchError), 1u) << reports;
    // The refused asset adds neither a surface nor tiles: two surfaces of two tiles each remain.
    EXPECT_EQ(Manager().GetSurfaces().size(), 2u);
    EXPECT_EQ(LiveTiles(), 4);
    EXPECT_EQ(Manager().GetBakeSettings().cellSize, bake.cellSize);
    Manager().Cleanup();
}

TEST_F(NavigationDataTest, AssetsWithoutTilesLoadOnlyBesideAMesh)
{
    NavMeshDataRecipe empty = TwoTileRecipe();
    empty.withTiles = false;
    empty.layout.links.push_back(NavLayoutLink{{1, 0, 1}, {5, 0, 1}, true});
    NavMeshData* linksOnly = Build(empty);
    // Having no tiles is not an error. The load gives 0, creates no mesh and reports nothing, and
    // the next asset still receives id 1.
    EXPECT_EQ(CaptureReports([&] { EXPECT_EQ(Manager().LoadNavMeshData(*linksOnly), 0); }), "");
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);

    NavMeshData* tiles = Build();
    ASSERT_EQ(Manager().LoadNavMeshData(*tiles), 1);
    const int32_t id = Manager().LoadNavMeshData(*linksOnly);
    ASSERT_EQ(id, 2);
    const NavigationSurface& surface = Manager().GetSurfaces().at(id);
    // The surface exists for its link alone, so code that walks surfaces cannot assume that
    // tileCells has an entry.
    EXPECT_TRUE(surface.tileCells.empty());
    ASSERT_EQ(surface.connections.size(), 1u);
    Vector3f start, end;
    float radius = 0.0f;
    EXPECT_TRUE(Manager().GetOffMeshConnectionEnds(surface.connections[0], start, end, radius));
    EXPECT_EQ(end.x, 5.0f);
    EXPECT_EQ(radius, 0.5f);
    uint32_t flags = 0;
    uint8_t area = 0;
    // Fills both outputs in one call; only the flags are checked here.
    flagsAndAreaOf(*Manager().GetNavMesh(), surface.connections[0], &flags, &area);
    EXPECT_EQ(flags, 1u << 2);
    Manager().Cleanup();
}

TEST_F(NavigationDataTest, SurfacesComeAndGoWithTheirAssets)
{
    NavMeshData* shared = Build();
    // Built but not loaded, to show further down that deleting such an asset disturbs no surface.
    NavMeshData* never = Build();
    NavMeshDataRecipe elsewhere = TwoTileRecipe();
    elsewhere.layout.cellY = 3;
    NavMeshData* other = Build(elsewhere);
    EXPECT_EQ(Manager().LoadNavMeshData(*shared), 1);
    // Loading the same asset twice gives two surfaces with their own ids and tiles, so three loads
    // of two tiles make 6. The set of loaded assets still names the shared one once.
    EXPECT_EQ(Manager().LoadNavMeshData(*shared), 2);
    EXPECT_EQ(Manager().LoadNavMeshData(*other), 3);
    EXPECT_EQ(LiveTiles(), 6);
    std::set<int32_t> loaded;
    Manager().CollectLoadedData(loaded);
    EXPECT_EQ(loaded, (std::set<int32_t>{shared->GetInstanceID(), other->GetInstanceID()}));

    DeleteObjectNow(never);
    EXPECT_EQ(Manager().GetSurfaces().size(), 3u);
    // Both surfaces of the shared asset go; the other's tiles stay.
    DeleteObjectNow(shared);
    ASSERT_EQ(Manager().GetSurfaces().size(), 1u);
    EXPECT_EQ(Manager().GetSurfaces().begin()->first, 3);
    EXPECT_EQ(LiveTiles(), 2);
    // Surface 1 went with its asset, so this removal finds nothing and has to leave surface 3
    // alone.
    Manager().RemoveSurface(1);
    EXPECT_EQ(Manager().GetSurfaces().size(), 1u);

    DeleteObjectNow(other);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    // The manager's own settings can still be read after the mesh is gone, and keep these values.
    EXPECT_EQ(Manager().GetPredictionTime(), 2.0f);
    EXPECT_EQ(Manager().GetPathIterationsPerFrame(), 100);

    // Ids start again at 1 after the teardown.
    NavMeshData* next = Build();
    EXPECT_EQ(Manager().LoadNavMeshData(*next), 1);
    // Unloads the asset without deleting it, so the same object can be loaded again right after.
    Manager().RemoveData(next);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);

    // Reading a loaded asset again first takes its surfaces out: their tiles point into its bytes.
    EXPECT_EQ(Manager().LoadNavMeshData(*next), 1);
    // The bytes come from the asset itself, so the read changes no content. It does refill the
    // tile arrays that the live tiles point into, and the surfaces must be gone by then. The asset
    // is loadable again afterwards.
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { next->Transfer_BinaryWrite(t); });
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { next->Transfer_BinaryRead(t); });
    EXPECT_TRUE(Manager().GetSurfaces().empty());
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    EXPECT_EQ(Manager().LoadNavMeshData(*next), 1);
    Manager().Cleanup();
}

TEST_F(NavigationDataTest, OffMeshEntriesNeedAMeshAndALiveReference)
{
    const Vector3f start(1, 0, 1);
    const Vector3f end(5, 0, 1);
    Vector3f a, b;
    float radius = 0.0f;
    // Without a mesh the three calls have nothing to work on: adding gives reference 0, the lookup
    // fails, and switching a connection is ignored.
    EXPECT_EQ(Manager().AddOffMeshConnection(start, end, 7, 1, 3), 0u);
    EXPECT_FALSE(Manager().GetOffMeshConnectionEnds(NavRef(0x10001) | (NavRef(1) << 48), a, b, radius));
    Manager().SetOffMeshConnectionActive(0x10001, 1);

    NavMeshData* data = Build();
    ASSERT_NE(Manager().LoadNavMeshData(*data), 0);
    dtNavMesh& mesh = *Manager().GetNavMesh();

    struct Case
    {
        uint32_t flagsBefore;
        int32_t active;
        uint32_t flagsAfter;
    };

    // Each row is flags before, requested state, flags after. Switching on sets bit 3, the area
    // number passed in, but only if no flag was set: 0 becomes 8, while 0x10 stays 0x10. Switching
    // 8 off gives 0, and a state of 2 leaves 0 as it is.
    const Case cases[] = {
        {0, 1, 1u << 3}, {1u << 3, 0, 0}, {1u << 3, 1, 1u << 3}, {0, 0, 0}, {0, 2, 0}, {0x10, 1, 0x10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flagsBefore << " " << c.active);
        // A fresh connection for every row, so no flags carry over from the row before.
        const NavRef ref = Manager().AddOffMeshConnection(start, end, 7, 1, 3);
        ASSERT_NE(ref, 0u);
        // Overwrites the flags the connection was created with, so that the row's starting value
        // applies.
        setConnectionFlags(mesh, ref, c.flagsBefore);
        Manager().SetOffMeshConnectionActive(ref, c.active);
        EXPECT_EQ(flagsOf(mesh, ref), c.flagsAfter);
        Manager().RemoveOffMeshConnection(ref);
    }
    const NavRef ref = Manager().AddOffMeshConnection(start, end, 7, 1, 3);
    ASSERT_TRUE(Manager().GetOffMeshConnectionEnds(ref, a, b, radius));
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(b.x, 5.0f);
    EXPECT_EQ(radius, 0.5f);
    // The reference itself is kept, and the lookup with it must now fail even though the mesh is
    // still there.
    Manager().RemoveOffMeshConnection(ref);
    EXPECT_FALSE(Manager().GetOffMeshConnectionEnds(ref, a, b, radius));
    Manager().Cleanup();
}

TEST_F(NavigationDataTest, CarvingSeesAndSwapsTheBakedTiles)
{
    NavMeshDataRecipe recipe = TwoTileRecipe();
    // Puts an empty entry in front, so the stored tiles sit at indices 1 and 2. Cell x = 1 is
    // therefore entry 2, which catches any mix-up of cell and index.
    recipe.emptyEntries = {0};
    NavMeshData* data = Build(recipe);
    const int32_t id = Manager().LoadNavMeshData(*data);
    ASSERT_NE(id, 0);

    dynamic_array<NavTileBounds> bounds(kMemTempAlloc);
    Manager().CollectTileBounds(bounds);
    // The empty entry contributes no bounds, so the list is shorter than the asset's tile list.
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[1].x, 1);
    EXPECT_EQ(bounds[1].surfaceId, id);
    EXPECT_EQ(bounds[1].min.x, 4.0f);
    EXPECT_EQ(Manager().FindBakedTile(id, 1, 0), &data->m_NavMeshTiles[2]);
    // A cell without a tile and a surface id that does not exist both give null.
    EXPECT_EQ(Manager().FindBakedTile(id, 2, 0), nullptr);
    EXPECT_EQ(Manager().FindBakedTile(id + 1, 1, 0), nullptr);

    dtNavMesh& mesh = *Manager().GetNavMesh();
    const NavRef baked = tileRefAtCell(mesh, id, 1, 0);
    // The baked tile is still in place, so restoring must do nothing. An unchanged reference shows
    // that it was not taken out and inserted anew, which could invalidate references others hold.
    Manager().RestoreBakedTile(id, 1, 0);
    EXPECT_EQ(tileRefAtCell(mesh, id, 1, 0), baked);

    Manager().RemoveTileAt(id, 1, 0);
    EXPECT_EQ(tileRefAtCell(mesh, id, 1, 0), 0u);
    Manager().RestoreBakedTile(id, 1, 0);
    ASSERT_NE(tileAtCell(mesh, id, 1, 0), nullptr);
    // Compares addresses, not contents: a baked tile lives in the asset's bytes and is not copied
    // into the mesh.
    EXPECT_EQ(tileAtCell(mesh, id, 1, 0)->data, data->m_NavMeshTiles[2].m_MeshData.data());

    {
        // Refuses nothing of ordinary size; it is here to count. It has to be in place before
        // navAlloc, so that the copy's allocation and its release go through the same pair of
        // hooks.
        LimitedAllocations counted(SIZE_MAX);
        // A carved tile whose cell is taken is refused, and its bytes go back to the hooks.
        const auto& baked0 = data->m_NavMeshTiles[1].m_MeshData;
        uint8_t* copy = static_cast<uint8_t*>(navAlloc(baked0.size()));
        std::memcpy(copy, baked0.data(), baked0.size());
        copy[0] ^= 0xFF;
        // The bytes belong to AddCarvedTile from the call on, even when it fails, so the test must
        // not free the copy itself. One allocation and one free are expected.
        EXPECT_TRUE(statusFailed(Manager().AddCarvedTile(copy, int32_t(baked0.size()), id)));
        EXPECT_EQ(g_Allocations, g_Frees);
    }
    Manager().Cleanup();
}

// --- Height query ---

class FlatTerrains final : public ITerrainManager
{
public:
    // Answers with the height of the position it is given, so a heightmap placed at y 0.25 is flat
    // ground at 0.25. The second vector is ignored, and a reference that finds no object counts as
    // no ground.
    bool SampleTerrainHeight(const Object* terrainData, const Vector3f& position, const Vector3f&,
                             float& height) const override
    {
        if (terrainData == nullptr)
        {
            return false;
        }
        height = position.y;
        return true;
    }
};

TEST(HeightMeshQuerySampling, FindsTheHighestGroundBelowTheTop)
{
    const HeightmapList noHeightmaps;
    HeightMeshList floor;
    floor.push_back(MakeFlatHeightMesh(-4, -4, 4, 4, 0.0f, 2.0f, true));
    HeightMeshList ceiling;
    // At 1.6 this lies just out of reach: the query starts at 0.5 with a range of 1.05 and looks
    // no higher than 1.55.
    ceiling.push_back(MakeFlatHeightMesh(-4, -4, 4, 4, 1.6f, 2.0f, false));
    HeightMeshList slope;
    // Height rises with x as y = x + 4, from 0 at x = -4 to 8 at x = 4, so at x = 0 it is 4. With
    // a slope of 1, moving by one cell of 0.001 raises the ground by 0.001, which is the small
    // addition the case expects.
    HeightMeshData sloped;
    sloped.m_Vertices.push_back(Vector3f(-4, 0, -4));
    sloped.m_Vertices.push_back(Vector3f(4, 8, -4));
    sloped.m_Vertices.push_back(Vector3f(-4, 0, 4));
    Fill<int32_t>(sloped.m_Indices, {0, 1, 2});
    sloped.m_Bounds.m_Center = Vector3f(0, 4, 0);
    sloped.m_Bounds.m_Extent = Vector3f(4, 4, 4);
    slope.push_back(sloped);

    // A terrain object to sample: any live object stands for its data here.
    Object* terrainObject = CreateObjectByClassID(NavMeshObsolete::kClassID, 0, kMemBaseObject);
    HeightmapList terrainAtFloor;
    terrainAtFloor.push_back(HeightmapData{Vector3f(0, 0.0f, 0), PPtr<Object>(terrainObject->GetInstanceID())});
    HeightmapList terrainAbove;
    terrainAbove.push_back(HeightmapData{Vector3f(0, 0.25f, 0), PPtr<Object>(terrainObject->GetInstanceID())});
    HeightmapList missingTerrain;
    // An id that is meant to find no object, so the terrain is passed over even though a heightmap
    // is registered for it.
    missingTerrain.push_back(HeightmapData{Vector3f(0, 0.3f, 0), PPtr<Object>(123456)});

    // The data sets are held by pointer, so the lists above must outlive the table. Where nothing
    // is found, expected repeats the starting height, because the position must then stay
    // unchanged.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const HeightMeshList*, const HeightmapList*>> dataSets;
        float y;
        bool found;
        float expected;
    };

    const Case cases[] = {
        {"half above the floor", {{&floor, &noHeightmaps}}, 0.5f, true, 0.0f},
        {"far above the floor", {{&floor, &noHeightmaps}}, 50.0f, true, 0.0f},
        {"ceiling above the top", {{&floor, &noHeightmaps}, {&ceiling, &noHeightmaps}}, 0.5f, true, 0.0f},
        // Under (0, 0) the slope is at 4; its highest point in the cell lies a little higher.
        {"sloped triangle", {{&slope, &noHeightmaps}}, 4.0f, true, 4.0f + 0.001f},
        {"terrain above the mesh", {{&floor, &terrainAbove}}, 0.5f, true, 0.25f},
        {"terrain on a tie", {{&floor, &terrainAtFloor}}, 0.5f, true, 0.0f},
        {"missing terrain object", {{&ceiling, &missingTerrain}}, 0.5f, false, 0.5f},
        {"nothing registered", {}, 0.5f, false, 0.5f},
    };
    // Lives on the stack, so the previous module has to be put back before this function ends, or
    // the global pointer would dangle.
    FlatTerrains terrains;
    ITerrainManager* previous = GetITerrainManager();
    SetITerrainManager(&terrains);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeightMeshQuery query;
        query.setup(1.05f, 0.0f);
        // A requested cell size of 0 is raised to 0.001, which keeps later divisions by the cell
        // size finite.
        EXPECT_EQ(query.GetCellSize(), 0.001f);
        int32_t id = 1;
        for (const auto& [meshes, heightmaps] : c.dataSets)
        {
            query.registerData(id++, *meshes, *heightmaps);
        }
        Vector3f position(0.0f, c.y, 0.0f);
        EXPECT_EQ(query.sampleHeight(position), c.found);
        // The tolerance of 0.0001 is ten times smaller than the cell's addition of 0.001, so the
        // sloped case can tell the two apart.
        EXPECT_NEAR(position.y, c.expected, 1e-4f);
        EXPECT_EQ(position.x, 0.0f);
    }
    SetITerrainManager(previous);

    // Without a terrain module only the meshes answer.
    HeightMeshQuery query;
    query.setup(1.05f, 0.1f);
    // The registered terrain at 0.25 would win over the floor if it were asked, so the answer 0
    // shows that it was left out.
    query.registerData(1, floor, terrainAbove);
    Vector3f position(0.0f, 0.5f, 0.0f);
    EXPECT_TRUE(query.sampleHeight(position));
    EXPECT_EQ(position.y, 0.0f);
    // After this the query has no data at all and must report failure where it has just found
    // ground.
    query.unregisterData(1);
    EXPECT_FALSE(query.sampleHeight(position));
    DeleteObjectNow(terrainObject);
}

TEST(HeightMeshQuerySampling, DamagedHeightMeshesAreLeftOutOnce)
{
    struct Case
    {
        const char* what;
        void (*damage)(HeightMeshData&);
    };

    // Each entry breaks one thing in an otherwise good mesh: an index list that no longer divides
    // into triangles, indices outside the vertices, a leaf that covers too many triangles, or a
    // negative link that leads outside the node list.
    const Case cases[] = {
        {"index count",
         [](HeightMeshData& mesh)
         {
             mesh.m_Indices.pop_back();
         }},
        {"index past the vertices",
         [](HeightMeshData& mesh)
         {
             mesh.m_Indices[4] = 1000;
         }},
        {"negative index",
         [](HeightMeshData& mesh)
         {
             mesh.m_Indices[0] = -1;
         }},
        {"leaf past the triangles",
         [](HeightMeshData& mesh)
         {
             mesh.m_Nodes[1].n = 1000;
         }},
        {"skip past the nodes",
         [](HeightMeshData& mesh)
         {
             mesh.m_Nodes[0].i = -1000;
         }},
        {"smallest skip",
         [](HeightMeshData& mesh)
         {
             // The smallest int32 has no positive counterpart, so turning it into a distance by
             // negation overflows. It has to be caught before that, which the case with -1000
             // would not show.
             mesh.m_Nodes[0].i = INT32_MIN;
         }},
    };
    const HeightmapList noHeightmaps;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeightMeshList meshes;
        // Height 2 for the mesh to be damaged and 0 for the good one. From 2.5 an intact first
        // mesh would answer 2, so the answer 0 shows both that it was left out and that its
        // neighbour was still registered.
        meshes.push_back(MakeFlatHeightMesh(-4, -4, 4, 4, 2.0f, 2.0f, true));
        meshes.push_back(MakeFlatHeightMesh(-4, -4, 4, 4, 0.0f, 2.0f, true));
        c.damage(meshes[0]);
        HeightMeshQuery query;
        query.setup(3.0f, 0.1f);
        // The report comes at registration, names the asset and the index of the mesh in its list,
        // and appears once per damaged mesh.
        const std::string reports = CaptureReports([&] { query.registerData(1, meshes, noHeightmaps, "Level"); });
        EXPECT_EQ(CountOccurrences(reports, "'Level': height mesh 0 is damaged"), 1u) << reports;
        Vector3f position(0.0f, 2.5f, 0.0f);
        EXPECT_TRUE(query.sampleHeight(position));
        EXPECT_EQ(position.y, 0.0f);
    }
}

TEST_F(NavigationDataTest, LoadedHeightMeshesPlacePositions)
{
    NavMeshDataRecipe recipe = TwoTileRecipe();
    recipe.layout.height = 1.0f;
    recipe.heightMesh = true;
    NavMeshData* data = Build(recipe);
    const int32_t id = Manager().LoadNavMeshData(*data);
    ASSERT_NE(id, 0);
    HeightMeshQuery* query = Manager().GetHeightMeshQuery();
    // The range here is 0.42. The position at 1.2 lies above the ground at 1, so that height is
    // found below it.
    EXPECT_FLOAT_EQ(query->GetRange(), 0.4f * 1.05f);
    Vector3f position(6.0f, 1.2f, 2.0f);
    EXPECT_TRUE(query->sampleHeight(position));
    EXPECT_EQ(position.y, 1.0f);
    Manager().RemoveSurface(id);
    // The only surface is gone, and the height query goes with the mesh. The pointer fetched
    // earlier must not be used after the removal.
    EXPECT_EQ(Manager().GetHeightMeshQuery(), nullptr);
}

// --- Settings ---

class NavMeshSettingsTest : public NavigationDataTest
{
protected:
    // Puts one settings object in the manager slot. Its id is noted now, because a test may delete
    // the object and the pointer alone could not tell.
    void SetUp() override
    {
        m_Settings = Make<NavMeshSettings>();
        m_ID = m_Settings->GetInstanceID();
        SetManagerBySlot(kNavMeshSettingsSlot, m_Settings);
    }

    // The settings go first, because deleting them removes the surfaces they loaded. The base
    // class then deletes the assets and checks that the manager is empty, so its call must come
    // last.
    void TearDown() override
    {
        if (FindLoadedObject(m_ID) != nullptr)
        {
            DeleteObjectNow(m_Settings);
        }
        NavigationDataTest::TearDown();
    }

    NavMeshSettings* m_Settings = nullptr;
    InstanceID m_ID = 0;
};

TEST_F(NavMeshSettingsTest, TheOnlySettingsLoadTheirSceneOrUnloadEverything)
{
    // AfterLoad treats the only live settings differently from one of several, so a settings
    // object left over from elsewhere would change what the rest of this test sees.
    ASSERT_EQ(NavMeshSettings::GetLiveCount(), 1);
    NavMeshData* data = Build();
    m_Settings->SetNavMeshDataID(data->GetInstanceID());
    EXPECT_TRUE(m_Settings->HasNavMeshData());
    m_Settings->AfterLoad(0);
    m_Settings->AfterLoad(0); // the same scene name loads once
    EXPECT_EQ(m_Settings->GetLoadedSceneData().size(), 1u);
    EXPECT_EQ(Manager().GetSurfaces().size(), 1u);

    // While an added scene's settings exist, their load does nothing by itself.
    NavMeshSettings* added = Make<NavMeshSettings>();
    added->SetNavMeshDataID(data->GetInstanceID());
    added->AfterLoad(1);
    EXPECT_EQ(Manager().GetSurfaces().size(), 1u);
    // Moves the reference over: the added settings end with id 0, and the scene's own settings
    // load the asset under the given scene name. It is the same asset as before, so it now has two
    // surfaces.
    m_Settings->AdoptSceneNavMeshData("Assets/Added.scene", *added);
    EXPECT_EQ(added->GetNavMeshDataID(), 0);
    EXPECT_EQ(Manager().GetSurfaces().size(), 2u);
    // The second surface belongs to the settings that adopted it, so deleting the added ones
    // changes nothing.
    DeleteObjectNow(added);
    EXPECT_EQ(Manager().GetSurfaces().size(), 2u);

    // Leaving the scene removes every surface the settings loaded.
    DeleteObjectNow(m_Settings);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    EXPECT_EQ(NavMeshSettings::GetLiveCount(), 0);

    // A scene loaded alone without data unloads what another left.
    NavMeshSettings* empty = Make<NavMeshSettings>();
    // Loaded straight into the manager, so no settings object knows of this surface. AfterLoad
    // still clears it, which shows that the unload covers everything and not just what settings
    // loaded.
    ASSERT_NE(Manager().LoadNavMeshData(*data), 0);
    EXPECT_FALSE(empty->HasNavMeshData());
    empty->AfterLoad(0);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    DeleteObjectNow(empty);
}

// The stored form of an older settings version.
struct OldSettingsRecord
{
    // The two references are separate stored fields; the asset under m_NavMesh is of the obsolete
    // class and cannot be used as m_NavMeshData.
    PPtr<NavMeshData> data;
    PPtr<NavMeshObsolete> old;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The version and both field names must stay as written here, since the checked read
        // matches them against the tree generated from this record.
        transfer.DeclareVersion(1);
        transfer.Transfer(data, "m_NavMeshData");
        transfer.Transfer(old, "m_NavMesh");
    }
};

TEST_F(NavMeshSettingsTest, OldFilesNamingOldDataAskForARebake)
{
    NavMeshObsolete* obsolete = Make<NavMeshObsolete>();
    // Runs once with no old reference and once with a live one. Only the second may ask for a
    // rebake, so files that never had a mesh stay silent.
    for (InstanceID oldID : {InstanceID(0), obsolete->GetInstanceID()})
    {
        SCOPED_TRACE(oldID);
        OldSettingsRecord record{PPtr<NavMeshData>(0), PPtr<NavMeshObsolete>(oldID)};
        TypeTree tree;
        GenerateTypeTree(record, "NavMeshSettings", tree, 0);
        const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
        NavMeshSettings* read = Make<NavMeshSettings>();
        const std::string reports = CaptureReports(
            [&] { TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); }); });
        EXPECT_EQ(CountOccurrences(reports, kNavMeshRebakeError), oldID != 0 ? 1u : 0u) << reports;
        DeleteObjectNow(read);
    }
    DeleteObjectNow(obsolete);
}

TEST_F(NavMeshSettingsTest, TheUnusedAssetWalkReachesEveryLoadedAsset)
{
    NavMeshData* first = Build();
    NavMeshData* second = Build();
    // Loaded in the opposite order to their creation, so that the ordering by id checked below
    // cannot be mistaken for the order of loading.
    ASSERT_NE(Manager().LoadNavMeshData(*second), 0);
    ASSERT_NE(Manager().LoadNavMeshData(*first), 0);
    // The number is only written and read back here; no asset with this id is needed.
    m_Settings->SetNavMeshDataID(7);
    const Bytes bytes = TransferTest::Write(kCollectUnusedAssetReferences,
                                            [&](BinaryWriteTransfer& t) { m_Settings->Transfer_BinaryWrite(t); });
    // Three references of 12 bytes each, a 4-byte id followed by 8 more bytes. They are the
    // settings' own reference and one for each asset loaded in the manager.
    ASSERT_EQ(bytes.size(), 36u);
    std::vector<int32_t> ids;
    // Steps over whole references and takes the first 4 bytes of each.
    for (size_t at = 0; at < bytes.size(); at += 12)
    {
        int32_t id = 0;
        std::memcpy(&id, bytes.data() + at, 4);
        ids.push_back(id);
    }
    const int32_t low = std::min(first->GetInstanceID(), second->GetInstanceID());
    const int32_t high = std::max(first->GetInstanceID(), second->GetInstanceID());
    // The settings' own reference comes first, then the loaded assets by rising id, which makes
    // the written bytes independent of the order of loading.
    EXPECT_EQ(ids, (std::vector<int32_t>{7, low, high}));

    // Reads take the extra references and keep none.
    TransferTest::Read<BinaryReadTransfer>(bytes, kCollectUnusedAssetReferences,
                                           [&](auto& t) { m_Settings->Transfer_BinaryRead(t); });
    // The first reference is taken as the settings' data, and the two after it are read past
    // without replacing it.
    EXPECT_EQ(m_Settings->GetNavMeshDataID(), 7);
    TypeTree tree;
    GenerateTypeTree(*m_Settings, "NavMeshSettings", tree, kCollectUnusedAssetReferences);
    // The tree has to contain the two extra references as well, or it would not describe the bytes
    // written with the same flag.
    EXPECT_EQ(CountOccurrences(TransferTest::DumpTree(tree), " PPtr<Object> "), 2u);
    Manager().Cleanup();
}
} // namespace
