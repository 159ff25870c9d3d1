#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

TEST(NavMeshTileWriter, LayoutsLeaveHolesOutAndMarkBorders)
{
    NavWalkableLayout layout;
    layout.cellX = -1;
    layout.tilesX = 2;
    layout.tileSize = 4.0f;
    layout.squaresPerSide = 4;
    layout.holes = {{-2.9f, 1.1f, -2.1f, 1.9f}}; // the square (1, 1) of the first tile
    layout.tileHeights = {{0, 0, 1.5f}};
    layout.edgeDetailPoints = 2;
    layout.edgeBump = 0.3f;
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    ASSERT_EQ(tiles.tiles.size(), 2u);
    const NavTileDescription& first = tiles.tiles[0];
    EXPECT_EQ(first.x, -1);
    ASSERT_EQ(first.polygons.size(), 15u);
    EXPECT_EQ(tiles.tiles[1].polygons.size(), 16u);
    EXPECT_EQ(tiles.tiles[1].vertices[1], 1.5f) << "the second tile's height offset";
    EXPECT_EQ(tiles.tiles[1].boundsMin[1], 1.5f);

    // Square (0, 1) is polygon 4: its +x neighbour is the hole, its -x side the tile border, its
    // +z neighbour square (0, 2), which is polygon 7 once the hole is left out.
    const NavTilePolygonDescription& beside = first.polygons[4];
    EXPECT_EQ(beside.neighbours, (std::vector<uint16_t>{kBorderEdge | 4, 8, 0, 1}));
    // Two extra points on each edge and a centre: 9 detail vertices; the outline's 12 points fan
    // into 12 triangles.
    EXPECT_EQ(beside.detailVerts.size(), 9u * 3);
    EXPECT_EQ(beside.detailTris.size(), 12u);
    EXPECT_NEAR(beside.detailVerts[1], 0.3f * 0.8660254f, 1e-6f) << "the bump at a third of edge 0";

    // The blob holds a depth-first tree with one leaf per polygon, and the mesh takes it.
    std::vector<uint8_t> blob = writeNavTile(first);
    const TileBlobHeader& header = *reinterpret_cast<const TileBlobHeader*>(blob.data());
    ASSERT_EQ(header.boundsNodeCount, 2 * 15 - 1);
    const TileBoundsNode* nodes = reinterpret_cast<const TileBoundsNode*>(blob.data() + blob.size()) - 29;
    EXPECT_EQ(nodes[0].index, -29) << "the root spans the whole tree";
    std::vector<int> leaves(15, 0);
    for (int i = 0; i < 29; ++i)
    {
        if (nodes[i].index >= 0)
        {
            ++leaves[size_t(nodes[i].index)];
        }
    }
    EXPECT_EQ(leaves, std::vector<int>(15, 1));
    MeshHolder holder;
    EXPECT_NE(holder.Insert(first), 0u);

    NavTileDescription plain = first;
    plain.boundsTree = false;
    const std::vector<uint8_t> withoutTree = writeNavTile(plain);
    EXPECT_EQ(withoutTree.size(), blob.size() - 29 * sizeof(TileBoundsNode));
}
