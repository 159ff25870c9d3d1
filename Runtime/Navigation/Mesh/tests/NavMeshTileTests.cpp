/*
 * Checks how a navigation mesh takes in, links, erases and byte-swaps tile blobs, comparing exact
 * status codes and the mesh's own bookkeeping. Blobs come from the tile writer; helpers reach into
 * their bytes to damage one field at a time, and a snapshot of the mesh's counters shows whether a
 * refused insertion left a trace. The allocation test swaps in counting hooks, whose counters are
 * globals of this file, and these must be in place before the mesh is made and until it is
 * destroyed. Tiles inserted without ownership are used in place, so their blobs have to stay alive
 * while the mesh refers to them.
 */
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// Two squares per side give four polygons, so polygon indices 0 to 3 exist and 4 is the first bad
// one. The tests below rely on that count.
NavWalkableLayout SmallLayout()
{
    NavWalkableLayout layout;
    layout.tileSize = 4.0f;
    layout.squaresPerSide = 2;
    return layout;
}

// The reference points into the vector's storage, so resizing the blob can leave it dangling.
// Callers fetch it anew for each access.
TileBlobHeader& HeaderOf(std::vector<uint8_t>& blob)
{
    return *reinterpret_cast<TileBlobHeader*>(blob.data());
}

// Finds a section by adding up the sizes of those before it, using the counts in the blob's own
// header. The counts must therefore still be intact when this is called. For four polygons,
// section 2 starts at the header size + 12 * vertCount + 32 * 4.
uint8_t* Section(std::vector<uint8_t>& blob, int which)
{
    const TileBlobHeader& h = HeaderOf(blob);
    // Bytes per record, in the order the sections are stored and in step with the counts below: 1
    // is the polygons, 2 the detail meshes, 4 the detail triangles and 5 the bounds nodes.
    const int64_t sizes[6] = {12, 32, 12, 12, 8, 16};
    const int64_t counts[6] = {h.vertCount,       h.polyCount,      h.detailMeshCount,
                               h.detailVertCount, h.detailTriCount, h.boundsNodeCount};
    int64_t offset = sizeof(TileBlobHeader);
    for (int i = 0; i < which; ++i)
    {
        offset += sizes[i] * counts[i];
    }
    return blob.data() + offset;
}

// The index is not checked, so it has to be below the header's polyCount.
TilePolygon& PolygonOf(std::vector<uint8_t>& blob, int index)
{
    return reinterpret_cast<TilePolygon*>(Section(blob, 1))[index];
}

// The parts of the mesh that an insertion changes. The free list heads are included because a tile
// record or link taken and not put back would move them, even when the live count is right.
struct MeshState
{
    int32_t live, minX, minY, maxX, maxY;
    int32_t tileCapacity, tileFree, linkCapacity, linkFree;

    bool operator==(const MeshState&) const = default;
};

// The values must stay in the order the members are declared: they are all integers, so a swapped
// pair would still compile.
MeshState StateOf(const dtNavMesh& mesh)
{
    return {mesh.liveTileCount,  mesh.occupiedMinX,   mesh.occupiedMinY,   mesh.occupiedMaxX,  mesh.occupiedMaxY,
            mesh.tiles.capacity, mesh.tiles.freeHead, mesh.links.capacity, mesh.links.freeHead};
}
} // namespace

// Each case damages a fresh copy of the second tile's blob, and the insertion must fail with
// exactly the listed status. One intact tile is already in the mesh, so links made to it too early
// would show up in the snapshot.
TEST(NavMeshTiles, RefusesDamagedBlobsAndLeavesMeshAndBlobUnchanged)
{
    struct Case
    {
        const char* what;
        NavStatus status;
        std::function<void(std::vector<uint8_t>&)> damage;
    };

    // Sizes that disagree with the counts give the bare failure, while contents that break a rule
    // add this detail bit. The comparison is exact, so the two kinds cannot stand in for each
    // other.
    const NavStatus bad = StatusFailed | DetailBadArgument;
    const Case cases[] = {
        {"one byte short", StatusFailed,
         [](std::vector<uint8_t>& b)
         {
             b.pop_back();
         }},
        {"one byte long", StatusFailed,
         [](std::vector<uint8_t>& b)
         {
             b.push_back(0);
         }},
        {"71 bytes", StatusFailed,
         [](std::vector<uint8_t>& b)
         {
             // One byte less than the header, so the counts cannot even be read.
             b.resize(71);
         }},
        {"foreign magic", StatusFailed | DetailBadMagic,
         [](std::vector<uint8_t>& b)
         {
             // A blob in the other byte order is reported through the magic, before its counts are
             // put to use.
             HeaderOf(b).magic = kTileMagicSwapped;
         }},
        {"version 15", StatusFailed | DetailBadVersion,
         [](std::vector<uint8_t>& b)
         {
             HeaderOf(b).version = 15;
         }},
        {"negative count", StatusFailed,
         [](std::vector<uint8_t>& b)
         {
             HeaderOf(b).detailVertCount = -1;
         }},
        // 2^28 more bounds nodes add exactly 2^32 bytes: a 32-bit size would match.
        {"size past 32 bits", StatusFailed,
         [](std::vector<uint8_t>& b)
         {
             HeaderOf(b).boundsNodeCount += 0x10000000;
         }},
        {"vertex index out of range", bad,
         [](std::vector<uint8_t>& b)
         {
             // Vertex indices count from 0, so the vertex count itself is the first index out of
             // range.
             PolygonOf(b, 1).verts[2] = uint16_t(HeaderOf(b).vertCount);
         }},
        {"vertex count 2", bad,
         [](std::vector<uint8_t>& b)
         {
             PolygonOf(b, 0).vertCount = 2;
         }},
        {"vertex count 7", bad,
         [](std::vector<uint8_t>& b)
         {
             PolygonOf(b, 0).vertCount = 7;
         }},
        {"area 32", bad,
         [](std::vector<uint8_t>& b)
         {
             PolygonOf(b, 3).area = 32;
         }},
        {"neighbour past the polygons", bad,
         [](std::vector<uint8_t>& b)
         {
             // Neighbour words count from 1, as 0 means no neighbour. With four polygons, word 4
             // names polygon 3 and word 5 is the first to name nothing.
             PolygonOf(b, 0).neighbours[1] = uint16_t(HeaderOf(b).polyCount + 1);
         }},
        {"border word 0x8001", bad,
         [](std::vector<uint8_t>& b)
         {
             PolygonOf(b, 2).neighbours[0] = 0x8001;
         }},
        {"detail triangles past their section", bad,
         [](std::vector<uint8_t>& b)
         {
             // The base alone is valid, as it names the last triangle. A square needs at least
             // two, so base plus count runs past the section, which a check of the base alone
             // would miss.
             reinterpret_cast<TileDetailMesh*>(Section(b, 2))[3].triBase = uint32_t(HeaderOf(b).detailTriCount - 1);
         }},
        {"detail corner past the polygon's vertices", bad,
         [](std::vector<uint8_t>& b)
         {
             // A square's own corners are 0 to 3; 4 would be its first extra detail vertex, and
             // this layout adds none.
             reinterpret_cast<TileDetailTriangle*>(Section(b, 4))[0].verts[1] = 4;
         }},
        {"bounds skip past the array", bad,
         [](std::vector<uint8_t>& b)
         {
             // A negative index tells how many nodes to skip to pass a subtree. Four polygons make
             // 2 * 4 - 1 = 7 nodes, so the root may skip 7 at most and -8 lands beyond the array.
             reinterpret_cast<TileBoundsNode*>(Section(b, 5))[0].index = -(HeaderOf(b).boundsNodeCount + 1);
         }},
        {"bounds leaf past the polygons", bad,
         [](std::vector<uint8_t>& b)
         {
             TileBoundsNode* nodes = reinterpret_cast<TileBoundsNode*>(Section(b, 5));
             // In depth-first order the last node is a leaf. Leaves hold polygon indices from 0,
             // so polyCount is one too far.
             nodes[HeaderOf(b).boundsNodeCount - 1].index = HeaderOf(b).polyCount;
         }},
    };

    NavWalkableLayout layout = SmallLayout();
    layout.tilesX = 2;
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    MeshHolder holder;
    ASSERT_NE(holder.Insert(tiles.tiles[0]), 0u);
    const MeshState before = StateOf(*holder.mesh);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> blob = writeNavTile(tiles.tiles[1]);
        c.damage(blob);
        // Copied after the damage, so the later comparison shows whether the insertion itself
        // wrote to the blob.
        const std::vector<uint8_t> copy = blob;
        // A marker value: a refused insertion must leave the caller's reference alone, not set it
        // to 0.
        NavRef ref = 12345;
        EXPECT_EQ(insertTile(*holder.mesh, blob.data(), int32_t(blob.size()), 0, 0, &ref), c.status);
        EXPECT_EQ(ref, 12345u);
        EXPECT_TRUE(StateOf(*holder.mesh) == before);
        EXPECT_EQ(blob, copy);
        EXPECT_EQ(tileAtCell(*holder.mesh, 0, 1, 0), nullptr);
    }
    // The undamaged blob goes in and links to the first tile.
    EXPECT_NE(holder.Insert(tiles.tiles[1]), 0u);
    EXPECT_EQ(holder.mesh->liveTileCount, 2);
}

// Two tiles side by side are inserted under set ids 1 and 2, in mixed order, so that tiles of the
// other set are already there when links are made.
TEST(NavMeshTiles, SetIdsShareCellsButNeverLink)
{
    NavWalkableLayout layout = SmallLayout();
    layout.tilesX = 2;
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    MeshHolder holder;
    ASSERT_NE(holder.Insert(tiles.tiles[0], 1), 0u);
    std::vector<uint8_t> again = writeNavTile(tiles.tiles[0]);
    EXPECT_EQ(insertTile(*holder.mesh, again.data(), int32_t(again.size()), 0, 1, nullptr), StatusFailed)
        << "same cell and set id";
    // At this point the only neighbour belongs to set 1, so this tile has nothing to link to until
    // its own set's neighbour arrives.
    ASSERT_NE(holder.Insert(tiles.tiles[1], 2), 0u);
    ASSERT_NE(holder.Insert(tiles.tiles[0], 2), 0u) << "another set id at that cell";
    ASSERT_NE(holder.Insert(tiles.tiles[1], 1), 0u);

    const dtMeshTile* cell[4];
    ASSERT_EQ(tilesInCell(*holder.mesh, 0, 0, cell, 4), 2);
    // Two tiles are in the cell, but the result counts those written to the array, not those
    // found.
    EXPECT_EQ(tilesInCell(*holder.mesh, 0, 0, cell, 1), 1) << "the maximum";
    for (int32_t setId : {1, 2})
    {
        for (int32_t x : {0, 1})
        {
            const dtMeshTile* tile = tileAtCell(*holder.mesh, setId, x, 0);
            ASSERT_NE(tile, nullptr);
            int borderLinks = 0;
            for (int32_t p = 0; p < tile->header->polyCount; ++p)
            {
                // A tile's reference has polygon index 0 in its low bits, so OR-ing in p gives the
                // reference of polygon p.
                for (NavRef target : LinkTargets(*holder.mesh, tileRefOf(*holder.mesh, tile) | NavRef(p)))
                {
                    const dtMeshTile* other = tileFromRef(*holder.mesh, target);
                    ASSERT_NE(other, nullptr);
                    EXPECT_EQ(other->setId, setId);
                    // Adds 1 when the target lies in the other tile. Links between squares of the
                    // same tile add nothing.
                    borderLinks += other != tile;
                }
            }
            // Each tile has two squares along the shared border, with one link each. Links across
            // set ids would raise this to 4.
            EXPECT_EQ(borderLinks, 2) << "two squares face the other tile";
        }
    }
}

// A reference combines a record's index, its salt and a polygon index. Reusing a record changes
// the salt, which is what makes old references fail although index and polygon still match.
TEST(NavMeshTiles, ErasedRecordsRefuseOldReferencesAndSaltsWrapToOne)
{
    const NavTileDescription tile = describeWalkableLayout(SmallLayout()).tiles[0];
    // Declared before the holder and so destroyed after it, because the mesh refers to these bytes
    // without owning them.
    std::vector<uint8_t> blob = writeNavTile(tile);
    MeshHolder holder;
    NavRef first = 0;
    ASSERT_EQ(insertTile(*holder.mesh, blob.data(), int32_t(blob.size()), 0, 0, &first), StatusSucceeded);
    const NavRef poly = first | 3;
    const dtMeshTile* resolvedTile = nullptr;
    const TilePolygon* resolvedPoly = nullptr;
    ASSERT_EQ(resolveRef(*holder.mesh, poly, &resolvedTile, &resolvedPoly), StatusSucceeded);
    EXPECT_EQ(resolvedPoly, &resolvedTile->polygons[3]);
    // The record and salt are right here; only the polygon index, 4 of 0 to 3, is refused.
    EXPECT_EQ(resolveRef(*holder.mesh, first | 4, &resolvedTile, &resolvedPoly), StatusFailed | DetailBadArgument);
    EXPECT_EQ(resolveRef(*holder.mesh, 0, &resolvedTile, &resolvedPoly), StatusFailed);

    uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(eraseTile(*holder.mesh, first, &data, &size), StatusSucceeded);
    EXPECT_EQ(data, blob.data()) << "a tile that does not own its data gives it back";
    EXPECT_EQ(size, int32_t(blob.size()));
    EXPECT_EQ(eraseTile(*holder.mesh, first, nullptr, nullptr), StatusFailed | DetailBadArgument);

    NavRef second = 0;
    ASSERT_EQ(insertTile(*holder.mesh, blob.data(), int32_t(blob.size()), 0, 0, &second), StatusSucceeded);
    // The erased record is the one handed out again; without that the refusal below would not show
    // the salt at work.
    EXPECT_EQ(refTileIndex(second), refTileIndex(first));
    EXPECT_EQ(resolveRef(*holder.mesh, poly, &resolvedTile, &resolvedPoly), StatusFailed | DetailBadArgument);
    EXPECT_FALSE(refIsLive(*holder.mesh, poly));
    EXPECT_TRUE(refIsLive(*holder.mesh, second | 3));
    EXPECT_EQ(tileFromRef(*holder.mesh, poly), nullptr);

    uint32_t salts = 0;
    NavRef current = second;
    // Salts run from 1 to 65535 and skip 0. Starting at 2, 65533 reuses reach 65535, the next
    // gives 1 and the last gives 2 again, so salt 1 is seen once.
    for (int i = 0; i < 65535; ++i)
    {
        ASSERT_EQ(eraseTile(*holder.mesh, current, nullptr, nullptr), StatusSucceeded);
        ASSERT_EQ(insertTile(*holder.mesh, blob.data(), int32_t(blob.size()), 0, 0, &current), StatusSucceeded);
        ASSERT_NE(refSalt(current), 0u);
        salts += refSalt(current) == 1;
    }
    EXPECT_EQ(refSalt(current), 2u) << "salt 2 after 65535 more reuses: 65535 wrapped to 1, never 0";
    EXPECT_EQ(salts, 1u);
}

namespace
{
int g_Allocations = 0;
int g_Frees = 0;
int g_FailAfter = -1; // allocations left before one fails; -1 never

// Counts down the allocations still allowed. At 0 it stays there, so with 2 left two calls pass
// and the third and all later ones fail until the counter is reset.
bool Fails()
{
    if (g_FailAfter == 0)
    {
        return true;
    }
    if (g_FailAfter > 0)
    {
        --g_FailAfter;
    }
    return false;
}

void* CountingAlloc(size_t size)
{
    if (Fails())
    {
        return nullptr;
    }
    ++g_Allocations;
    return malloc(size);
}

// Counts calls, so a null pointer passed here would count as a free as well.
void CountingFree(void* ptr)
{
    ++g_Frees;
    free(ptr);
}

// Growing a block replaces it, so only a call with a null pointer counts as a new allocation. That
// keeps allocations minus frees equal to the number of live blocks. On a forced failure the old
// block is untouched.
void* CountingRealloc(void* ptr, size_t size)
{
    if (Fails())
    {
        return nullptr;
    }
    g_Allocations += ptr == nullptr;
    return realloc(ptr, size);
}

// Resets the counters and installs the counting functions for its lifetime. Blocks counted on
// allocation must also be freed within it, or the totals will not match.
struct CountingHooks
{
    CountingHooks()
    {
        g_Allocations = g_Frees = 0;
        g_FailAfter = -1;
        // Both allocate and free pairs get the same functions, so one pair of counters covers
        // them.
        setNavAllocationHooks(CountingAlloc, CountingFree, CountingAlloc, CountingFree, CountingRealloc);
    }

    ~CountingHooks() { setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr); }
};
} // namespace

TEST(NavMeshTiles, OwnedDataIsFreedAndFailedAllocationsChangeNothing)
{
    // Declared first so that it is destroyed last, after the meshes below have freed their memory
    // through the hooks.
    CountingHooks hooks;
    NavWalkableLayout layout = SmallLayout();
    layout.tilesX = 2;
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    {
        MeshHolder holder;
        const std::vector<uint8_t> blob = writeNavTile(tiles.tiles[0]);
        uint8_t* owned = copyTileForMesh(blob);
        NavRef ref = 0;
        ASSERT_EQ(insertTile(*holder.mesh, owned, int32_t(blob.size()), kTileOwnsData, 0, &ref), StatusSucceeded);
        // Both outputs start with values that erasing must overwrite: an owned tile is freed by
        // the mesh, so the caller gets null and 0 rather than a pointer to freed memory.
        uint8_t* data = owned;
        int32_t size = -1;
        ASSERT_EQ(eraseTile(*holder.mesh, ref, &data, &size), StatusSucceeded);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        // A second owned tile stays for the mesh's destruction to free.
        ASSERT_EQ(insertTile(*holder.mesh, copyTileForMesh(blob), int32_t(blob.size()), kTileOwnsData, 0, nullptr),
                  StatusSucceeded);
    }
    // Checked after the inner scope ends, since the second tile and the mesh are freed by the
    // holder's destructor.
    EXPECT_EQ(g_Allocations, g_Frees);

    // Every allocation of an insertion in turn fails: the link heads and the tile pool's growth (four
    // tiles fill it) refuse the tile and leave the mesh as it was; a link that cannot be had is left
    // out.
    layout.tilesX = 5;
    const NavLayoutTiles five = describeWalkableLayout(layout);
    MeshHolder holder;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(holder.Insert(five.tiles[size_t(i)]), 0u);
    }
    // An empty free list makes sure that the fifth tile forces the pool to grow.
    ASSERT_EQ(holder.mesh->tiles.freeHead, -1);
    std::vector<uint8_t> blob = writeNavTile(five.tiles[4]);
    bool inserted = false;
    int refusals = 0;
    // Each round allows one more allocation than the last and stops at the first success. The
    // limit of 64 ends the loop if no round succeeds.
    for (int failAt = 0; !inserted && failAt < 64; ++failAt)
    {
        SCOPED_TRACE(failAt);
        const MeshState before = StateOf(*holder.mesh);
        const int32_t linksBefore = holder.mesh->links.freeHead;
        // The number of live blocks, which a refused insertion has to bring back to the same
        // value.
        const int allocatedBefore = g_Allocations - g_Frees;
        g_FailAfter = failAt;
        NavRef ref = 0;
        const NavStatus status = insertTile(*holder.mesh, blob.data(), int32_t(blob.size()), 0, 0, &ref);
        // Lifted right away so that the limit applies to the insertion alone.
        g_FailAfter = -1;
        if (status == StatusSucceeded)
        {
            inserted = true;
            continue;
        }
        ++refusals;
        EXPECT_EQ(status, StatusFailed | DetailNoMemory);
        EXPECT_TRUE(StateOf(*holder.mesh) == before);
        EXPECT_EQ(holder.mesh->links.freeHead, linksBefore);
        EXPECT_EQ(tileAtCell(*holder.mesh, 0, 4, 0), nullptr);
        EXPECT_EQ(g_Allocations - g_Frees, allocatedBefore) << "nothing kept from a refused insertion";
    }
    EXPECT_TRUE(inserted);
    // Allowing 0 or 1 allocations is refused and allowing 2 succeeds, because a failure to get
    // more links does not refuse the tile.
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(holder.mesh->liveTileCount, 5);
}

TEST(NavMeshTiles, InitializeRefusesUnusableParameters)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        NavMeshParams params;
    };

    // The values are tile size, height, radius, climb and cell size. NaN has its own cases because
    // it compares false with everything, so a test such as "size <= 0" would let it through.
    const Case cases[] = {
        {"tile size 0", {0.0f, 2, 0.5f, 0.4f, 0.3f}},      {"negative tile size", {-4.0f, 2, 0.5f, 0.4f, 0.3f}},
        {"tile size NaN", {nan, 2, 0.5f, 0.4f, 0.3f}},     {"tile size infinite", {inf, 2, 0.5f, 0.4f, 0.3f}},
        {"negative height", {4.0f, -2, 0.5f, 0.4f, 0.3f}}, {"radius NaN", {4.0f, 2, nan, 0.4f, 0.3f}},
        {"climb infinite", {4.0f, 2, 0.5f, inf, 0.3f}},    {"negative cell size", {4.0f, 2, 0.5f, 0.4f, -0.3f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dtNavMesh* mesh = createNavMesh();
        EXPECT_EQ(initialize(*mesh, c.params), StatusFailed | DetailBadArgument);
        // Refusal comes before the bucket table is allocated, and a mesh in that state can still
        // be destroyed.
        EXPECT_EQ(mesh->lookupBuckets, nullptr);
        destroyNavMesh(mesh);
    }
    dtNavMesh* mesh = createNavMesh();
    EXPECT_EQ(initialize(*mesh, {4.0f, 0, 0, 0, 0}), StatusSucceeded) << "zero walkable sizes are usable";
    // An empty bucket holds -1, as 0 is a valid tile index. The first and last of the 1024 buckets
    // are checked.
    EXPECT_EQ(mesh->lookupBuckets[0], -1);
    EXPECT_EQ(mesh->lookupBuckets[1023], -1);
    destroyNavMesh(mesh);
    destroyNavMesh(nullptr);
}

TEST(NavMeshTiles, InternalLinksFollowNeighbourWordsInEdgeOrder)
{
    // Polygon 0's words 3, 0, 1 name polygon 2 on edge 0 and polygon 0 itself on edge 2.
    NavTileDescription tile = SquaresTile(0, 0, {{0, 1, 0, 1}, {1, 2, 0, 1}, {2, 3, 0, 1}});
    // Removing the last corner turns the square into a triangle, whose edge 2 runs from vertex 2
    // back to vertex 0.
    tile.polygons[0].verts.pop_back();
    tile.polygons[0].neighbours = {3, 0, 1};
    // The second detail triangle uses corner 3, which no longer exists, and would get the tile
    // refused.
    tile.polygons[0].detailTris.pop_back();
    MeshHolder holder;
    const NavRef base = holder.Insert(tile);
    ASSERT_NE(base, 0u);
    EXPECT_EQ(LinkTargets(*holder.mesh, base), (std::vector<NavRef>{base | 2, base | 0}));
    const PolygonLink* link = firstLinkOf(*holder.mesh, base);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->edge, 0);
    EXPECT_EQ(link->side, kLinkInternal);
    EXPECT_EQ(linkAt(*holder.mesh, link->next)->edge, 2);
    // Links follow each polygon's own words: polygon 0 naming others gives polygon 1 nothing,
    // though the two squares share an edge.
    EXPECT_TRUE(LinkTargets(*holder.mesh, base | 1).empty());

    float verts[18];
    NavRef neighbours[6];
    // A stride of 2 puts the neighbour of edge i at neighbours[2 * i], so the three edges fill
    // slots 0, 2 and 4.
    ASSERT_EQ(polygonOutline(*holder.mesh, base, verts, neighbours, 2), 3);
    EXPECT_EQ(neighbours[0], base | 2);
    EXPECT_EQ(neighbours[2], 0u);
    EXPECT_EQ(neighbours[4], base | 0);
    EXPECT_EQ(verts[3], 0.0f);
    EXPECT_EQ(verts[5], 1.0f) << "vertex 1 is (0, 0, 1)";
    EXPECT_EQ(flagsOf(*holder.mesh, base), 1u);
    EXPECT_EQ(polygonOutline(*holder.mesh, base | 9, verts, nullptr, 0), 0);
}

TEST(NavMeshTiles, LookupBucketsAndByteSwaps)
{
    const std::pair<int32_t, int32_t> cells[] = {{0, 0}, {1, 0}, {0, 1}, {-1, -1}, {-7, 12}, {INT_MIN, INT_MAX}};
    for (auto [x, y] : cells)
    {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // Unsigned arithmetic wraps, so negative and extreme cells are well defined, and the mask
        // keeps the result within 0 to 1023. Cell (1, 0) gives 0x343 = 835.
        EXPECT_EQ(lookupBucketOf(x, y), int((uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u) & 1023u));
    }
    // Negating 835 modulo 1024 gives bucket 189.
    EXPECT_EQ(lookupBucketOf(-1, 0), int((0u - 0x8DA6B343u) & 1023u));

    NavWalkableLayout layout = SmallLayout();
    // Extra edge points give the blob detail vertices, so that section is covered by the swaps
    // too.
    layout.edgeDetailPoints = 2;
    layout.edgeBump = 0.25f;
    const NavTileDescription tile = describeWalkableLayout(layout).tiles[0];
    const std::vector<uint8_t> native = writeNavTile(tile);
    const std::vector<uint8_t> other = writeNavTile(tile, NavByteOrder::Other);
    ASSERT_EQ(native.size(), other.size());
    EXPECT_NE(native, other);
    EXPECT_EQ(other[0], 0x44) << "the magic's bytes reversed";

    std::vector<uint8_t> twice = native;
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(twice.data(), int32_t(twice.size())));
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(twice.data(), int32_t(twice.size())));
    EXPECT_EQ(twice, native);

    std::vector<uint8_t> foreign = other;
    // The data swap reads the section counts from the header, so the header has to be swapped to
    // native order first.
    EXPECT_FALSE(dtNavMeshDataSwapEndian(foreign.data(), int32_t(foreign.size()))) << "header in foreign order";
    EXPECT_EQ(foreign, other);
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(foreign.data(), int32_t(foreign.size())));
    EXPECT_TRUE(dtNavMeshDataSwapEndian(foreign.data(), int32_t(foreign.size())));
    EXPECT_EQ(foreign, native);

    std::vector<uint8_t> shortBlob(native.begin(), native.end() - 1);
    const std::vector<uint8_t> shortCopy = shortBlob;
    EXPECT_FALSE(dtNavMeshDataSwapEndian(shortBlob.data(), int32_t(shortBlob.size())));
    EXPECT_EQ(shortBlob, shortCopy) << "shorter than its counts: untouched";
    std::vector<uint8_t> header(native.begin(), native.begin() + 71);
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(header.data(), int32_t(header.size())));
    EXPECT_FALSE(dtNavMeshDataSwapEndian(header.data(), int32_t(header.size())));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), native.begin()));

    std::vector<uint8_t> longBlob = native;
    // Unlike the short blob, this one is swapped although the result is false, so false does not
    // mean that the bytes are unchanged.
    longBlob.push_back(0);
    EXPECT_FALSE(dtNavMeshDataSwapEndian(longBlob.data(), int32_t(longBlob.size()))) << "longer: swapped, false";
    // Compares only the sections, leaving out the 72-byte header and the added byte.
    EXPECT_NE(std::vector<uint8_t>(longBlob.begin() + 72, longBlob.end() - 1),
              std::vector<uint8_t>(native.begin() + 72, native.end()));
}
