/*
 * Checks the entries that connect two points of the mesh off its surface: how their ends attach to
 * polygons, come loose and attach again as tiles are inserted and erased, and how their cost,
 * flags and revision counter change. Most tests start from two neighbouring tiles and two
 * described connections, insert what they need and compare link targets with the connected state
 * kept in the entry. At least one tile has to be in the mesh before an entry can be inserted. An
 * entry is held by its reference and looked up again after the mesh changes.
 */
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// Two tiles of 4 x 4 squares side by side, cells (0, 0) and (1, 0), at height 0; the mesh's
// walkable radius is 0.5 and its climb 0.4.
NavLayoutTiles TwoTiles()
{
    NavWalkableLayout layout;
    layout.tilesX = 2;
    layout.tileSize = 4.0f;
    layout.squaresPerSide = 4;
    // Both links run from the first tile to the second and hover 0.1 above the floor, within the
    // climb of 0.4. They differ in the last flag alone: the first is one-way, the second works in
    // both directions.
    layout.links = {{{1.5f, 0.1f, 1.5f}, {6.5f, 0.1f, 2.5f}, false}, {{1.5f, 0.1f, 1.5f}, {6.5f, 0.1f, 2.5f}, true}};
    return describeWalkableLayout(layout);
}

// Looks in one direction only, so a test of a two-way join has to ask twice with the references
// swapped.
bool Links(const dtNavMesh& mesh, NavRef from, NavRef to)
{
    const std::vector<NavRef> targets = LinkTargets(mesh, from);
    return std::find(targets.begin(), targets.end(), to) != targets.end();
}

NavRef PolyAt(const dtNavMesh& mesh, float x, float z)
{
    // The box reaches 0.1 to each side. Around the middle of a 1 x 1 square it touches no
    // neighbour, so the answer is that square.
    const float centre[3] = {x, 0, z}, half[3] = {0.1f, 0.5f, 0.1f};
    return findNearestPoly(mesh, centre, half, nullptr);
}
} // namespace

TEST(NavMeshConnections, EndpointsAttachAsTilesComeAndGo)
{
    const NavLayoutTiles tiles = TwoTiles();
    MeshHolder holder;
    EXPECT_EQ(insertConnection(*holder.mesh, tiles.connections[0]), 0u) << "no tile yet";
    const NavRef left = holder.Insert(tiles.tiles[0]);
    // The refused insertion left nothing behind that the arriving tile could attach.
    EXPECT_EQ(holder.mesh->activeConnectionHead, -1) << "a later tile does not create it";

    const int32_t revision = holder.mesh->offMeshRevision;
    const NavRef oneWay = insertConnection(*holder.mesh, tiles.connections[0]);
    ASSERT_NE(oneWay, 0u);
    EXPECT_TRUE(refIsConnection(oneWay));
    EXPECT_EQ(holder.mesh->offMeshRevision, revision + 1);
    const OffMeshEntry* entry = connectionFromRef(*holder.mesh, oneWay);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->endpoints[0].connected);
    EXPECT_FALSE(entry->endpoints[1].connected) << "no tile under the end yet";
    // The cell follows from the end's own position, 6.5 / 4 cut to 1, and is recorded although
    // nothing is attached there.
    EXPECT_EQ(entry->endpoints[1].cellX, 1);
    // The start was given at height 0.1; the stored point is the one on the polygon.
    EXPECT_EQ(entry->endpoints[0].snapped[1], 0.0f);

    const NavRef startPoly = PolyAt(*holder.mesh, 1.5f, 1.5f);
    ASSERT_EQ(tileFromRef(*holder.mesh, startPoly), tileFromRef(*holder.mesh, left));
    // An attached start is joined by two links, polygon to entry and entry to polygon, and a path
    // needs the first one to enter.
    EXPECT_TRUE(Links(*holder.mesh, startPoly, oneWay));
    EXPECT_TRUE(Links(*holder.mesh, oneWay, startPoly));

    const NavRef right = holder.Insert(tiles.tiles[1]);
    const NavRef endPoly = PolyAt(*holder.mesh, 6.5f, 2.5f);
    entry = connectionFromRef(*holder.mesh, oneWay);
    EXPECT_TRUE(entry->endpoints[1].connected) << "attached when its tile arrived";
    EXPECT_TRUE(Links(*holder.mesh, oneWay, endPoly));
    EXPECT_FALSE(Links(*holder.mesh, endPoly, oneWay)) << "a one-way entry is entered from its start only";

    float start[3], end[3];
    EXPECT_EQ(connectionEndpoints(*holder.mesh, startPoly, oneWay, start, end), StatusSucceeded);
    EXPECT_EQ(start[0], 1.5f);
    EXPECT_EQ(end[0], 6.5f);
    // The end polygon has no link into the one-way entry, yet the call succeeds, so the direction
    // of the points cannot depend on such a link.
    EXPECT_EQ(connectionEndpoints(*holder.mesh, endPoly, oneWay, start, end), StatusSucceeded);
    EXPECT_EQ(start[0], 6.5f) << "from the end polygon the traversal runs backwards";
    // A polygon at neither end of the entry gets a failure instead of a guessed direction.
    EXPECT_EQ(connectionEndpoints(*holder.mesh, PolyAt(*holder.mesh, 0.5f, 0.5f), oneWay, start, end), StatusFailed);

    const NavRef both = insertConnection(*holder.mesh, tiles.connections[1]);
    EXPECT_TRUE(Links(*holder.mesh, startPoly, both));
    EXPECT_TRUE(Links(*holder.mesh, endPoly, both));
    EXPECT_EQ(flagsOf(*holder.mesh, both), 1u);
    // Starting at -1 makes sure that the 1 read below was written by the call.
    int32_t userId = -1;
    EXPECT_EQ(connectionUserId(*holder.mesh, both, &userId), StatusSucceeded);
    EXPECT_EQ(userId, 1);

    // The end's tile goes: the one-way entry keeps its start, and comes back with the tile.
    ASSERT_EQ(eraseTile(*holder.mesh, right, nullptr, nullptr), StatusSucceeded);
    entry = connectionFromRef(*holder.mesh, oneWay);
    EXPECT_TRUE(entry->endpoints[0].connected);
    EXPECT_FALSE(entry->endpoints[1].connected);
    // Comparing the whole list shows that the link to the erased end polygon is gone, not just
    // marked.
    EXPECT_EQ(LinkTargets(*holder.mesh, oneWay), std::vector<NavRef>{startPoly});
    EXPECT_FALSE(connectionFromRef(*holder.mesh, both)->endpoints[1].connected);
    const NavRef again = holder.Insert(tiles.tiles[1]);
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(connectionFromRef(*holder.mesh, oneWay)->endpoints[1].connected);
    // One target for the start and one for the end: attaching again did not add a second link to
    // the start.
    EXPECT_EQ(LinkTargets(*holder.mesh, oneWay).size(), 2u);

    // Erased, the entry's reference is dead and its polygons' links to it are gone.
    EXPECT_EQ(eraseConnection(*holder.mesh, both), StatusSucceeded);
    EXPECT_EQ(connectionFromRef(*holder.mesh, both), nullptr);
    EXPECT_FALSE(refIsLive(*holder.mesh, both));
    EXPECT_FALSE(Links(*holder.mesh, startPoly, both));
    // Erasing twice is refused, as is changing the cost of an erased entry, because the old
    // reference no longer resolves.
    EXPECT_EQ(eraseConnection(*holder.mesh, both), StatusFailed | DetailBadArgument);
    EXPECT_EQ(setConnectionCost(*holder.mesh, both, 1), StatusFailed | DetailBadArgument);
    EXPECT_TRUE(refIsLive(*holder.mesh, oneWay));
}

TEST(NavMeshConnections, EndpointsAttachOnlyWithinRadiusAndClimb)
{
    struct Case
    {
        const char* what;
        float start[3];
        bool connected;
        float snapped[3];
    };

    // The radius is 0.5 and the climb 0.4. A start 0.3 beside the mesh is moved to the border at x
    // 0, and one 0.6 away stays loose; a height of 0.2 attaches and 0.6 does not. The snapped
    // values of the loose cases are not compared.
    const Case cases[] = {
        {"just above", {1.5f, 0.2f, 1.5f}, true, {1.5f, 0, 1.5f}},
        {"1.5 climbs above", {1.5f, 0.6f, 1.5f}, false, {0, 0, 0}},
        {"just beside the mesh", {-0.3f, 0, 1.5f}, true, {0, 0, 1.5f}},
        {"beyond the radius", {-0.6f, 0, 1.5f}, false, {0, 0, 0}},
    };
    const NavLayoutTiles tiles = TwoTiles();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshHolder holder;
        holder.Insert(tiles.tiles[0]);
        // Only the start is replaced. The end at x 6.5 is 2.5 past this single tile and cannot
        // attach, so one link target is the most an entry can have here.
        OffMeshEntryParams params = tiles.connections[0];
        std::copy(c.start, c.start + 3, params.start);
        const NavRef ref = insertConnection(*holder.mesh, params);
        ASSERT_NE(ref, 0u) << "an entry stays in the mesh unattached";
        const OffMeshEntry* entry = connectionFromRef(*holder.mesh, ref);
        EXPECT_EQ(bool(entry->endpoints[0].connected), c.connected);
        EXPECT_EQ(LinkTargets(*holder.mesh, ref).size(), c.connected ? 1u : 0u);
        if (c.connected)
        {
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(entry->endpoints[0].snapped[k], c.snapped[k], 1e-6f);
            }
        }
    }
}

TEST(NavMeshConnections, AnEndAttachedAcrossACellBorderComesLooseWithItsTile)
{
    // The end lies in cell (1, 0), which has no tile, 0.2 beside the polygons of cell (0, 0).
    const NavLayoutTiles tiles = TwoTiles();
    MeshHolder holder;
    const NavRef left = holder.Insert(tiles.tiles[0]);
    OffMeshEntryParams params = tiles.connections[0];
    // The distance of 0.2 is within the radius, so the end attaches to a polygon of the
    // neighbouring cell.
    params.end[0] = 4.2f;
    const NavRef ref = insertConnection(*holder.mesh, params);
    const OffMeshEntry* entry = connectionFromRef(*holder.mesh, ref);
    ASSERT_TRUE(entry->endpoints[1].connected);
    // The recorded cell stays that of the given point, not that of the polygon it is attached to.
    // Detaching therefore cannot go by the cell alone: erasing tile (0, 0) has to find this end as
    // well, or its link would point into an erased tile.
    EXPECT_EQ(entry->endpoints[1].cellX, 1);

    ASSERT_EQ(eraseTile(*holder.mesh, left, nullptr, nullptr), StatusSucceeded);
    entry = connectionFromRef(*holder.mesh, ref);
    EXPECT_FALSE(entry->endpoints[0].connected);
    EXPECT_FALSE(entry->endpoints[1].connected);
    EXPECT_TRUE(LinkTargets(*holder.mesh, ref).empty());
}

TEST(NavMeshConnections, CostFlagsRevisionAndRefusals)
{
    const NavLayoutTiles tiles = TwoTiles();
    MeshHolder holder;
    holder.Insert(tiles.tiles[0]);
    OffMeshEntryParams params = tiles.connections[0];
    params.area = 32;
    EXPECT_EQ(insertConnection(*holder.mesh, params), 0u) << "area past the 32 the queries cost";
    params.area = 31;
    const NavRef ref = insertConnection(*holder.mesh, params);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(areaOf(*holder.mesh, ref), 31);

    // Set by hand to reach the wrap. The counter skips 0 here, then the second cost, the flags and
    // the erase bring it to 2, 3 and 4.
    holder.mesh->offMeshRevision = -1;
    EXPECT_EQ(setConnectionCost(*holder.mesh, ref, -5), StatusSucceeded);
    // A negative cost is stored as exactly -1, whatever its size.
    EXPECT_EQ(connectionFromRef(*holder.mesh, ref)->costOverride, -1.0f);
    EXPECT_EQ(holder.mesh->offMeshRevision, 1) << "-1 advances to 1";
    EXPECT_EQ(setConnectionCost(*holder.mesh, ref, 2.5f), StatusSucceeded);
    EXPECT_EQ(connectionFromRef(*holder.mesh, ref)->costOverride, 2.5f);
    EXPECT_EQ(setConnectionFlags(*holder.mesh, ref, 0x30), StatusSucceeded);
    EXPECT_EQ(flagsOf(*holder.mesh, ref), 0x30u);
    EXPECT_EQ(holder.mesh->offMeshRevision, 3);
    EXPECT_EQ(eraseConnection(*holder.mesh, ref), StatusSucceeded);
    EXPECT_EQ(holder.mesh->offMeshRevision, 4);

    // A polygon reference is not an entry.
    const NavRef poly = PolyAt(*holder.mesh, 1.5f, 1.5f);
    EXPECT_EQ(setConnectionFlags(*holder.mesh, poly, 1), StatusFailed | DetailBadArgument);
    EXPECT_EQ(connectionFromRef(*holder.mesh, poly), nullptr);

    int32_t x = 0, y = 0;
    // A float of -1e30 does not fit an int32_t, and converting it directly would be undefined, so
    // the cell is held at a limit first. The other axis is ordinary: 9 / 4 = 2.25 gives cell 2.
    const float far[3] = {-1e30f, 0, 9.0f};
    cellOf(*holder.mesh, far, x, y);
    EXPECT_EQ(x, -16777216);
    EXPECT_EQ(y, 2);
}

TEST(NavMeshConnections, EntryPoolStopsAtTheReferenceReach)
{
    const NavLayoutTiles tiles = TwoTiles();
    MeshHolder holder;
    holder.Insert(tiles.tiles[0]);
    // Endpoints far from the tile, so that each insertion stays cheap.
    OffMeshEntryParams params = tiles.connections[0];
    // With both ends loose the insertion still succeeds, because a tile is present in the mesh.
    params.start[0] = params.end[0] = 100.0f;
    for (int i = 0; i < 65536; ++i)
    {
        // Entry indices 0 to 65535 are used up here, which is the full range of 16 bits.
        ASSERT_NE(insertConnection(*holder.mesh, params), 0u) << i;
    }
    EXPECT_EQ(insertConnection(*holder.mesh, params), 0u) << "entry index 65536 cannot be referenced";
    // The refused insertion must not have enlarged the pool.
    EXPECT_EQ(holder.mesh->connections.capacity, 65536);
}
