#pragma once

// Navigation tiles in the mesh's blob layout, for tests, benchmarks, fuzz seeds and later the data
// builder's sample (nothing bakes a mesh). Two levels: a tile described polygon by polygon, and a
// walkable layout (a flat rectangle cut into tiles of square polygons) that makes the descriptions.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

#include <cstdint>
#include <vector>

namespace VorlaNav
{
struct NavTilePolygonDescription
{
    std::vector<uint16_t> verts;      // 3 to 6 indices into the tile's vertices, wound as the mesh expects
    std::vector<uint16_t> neighbours; // one word per edge: 0, polygon + 1, or kBorderEdge | side
    uint8_t area = 0;
    std::vector<float> detailVerts;             // x, y, z each
    std::vector<TileDetailTriangle> detailTris; // corners index the polygon's vertices, then its detail vertices
};

struct NavTileDescription
{
    int32_t x = 0;
    int32_t y = 0;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    float quantFactor = 1.0f; // bounds units per world unit
    bool boundsTree = true;
    std::vector<float> vertices; // x, y, z each
    std::vector<NavTilePolygonDescription> polygons;
};

enum class NavByteOrder
{
    Native,
    Other
};

// One blob; the bounds tree (when asked) is built depth first over the polygons' quantised boxes.
std::vector<uint8_t> writeNavTile(const NavTileDescription& tile, NavByteOrder order = NavByteOrder::Native);

// A copy of the blob in navAlloc memory, for a mesh that is handed ownership of it.
uint8_t* copyTileForMesh(const std::vector<uint8_t>& blob);

struct NavLayoutBox
{
    float minX, minZ, maxX, maxZ;
};

struct NavLayoutTileHeight
{
    int32_t x, y; // the tile's cell
    float offset; // added to the layout's height
};

struct NavLayoutLink
{
    float start[3];
    float end[3];
    bool bidirectional = false;
};

struct NavWalkableLayout
{
    int32_t cellX = 0; // the first tile's cell
    int32_t cellY = 0;
    int tilesX = 1;
    int tilesY = 1;
    float tileSize = 8.0f;
    float height = 0.0f;
    int squaresPerSide = 8;                       // polygons per tile side
    std::vector<NavLayoutBox> holes;              // squares whose centre lies inside are left out
    std::vector<NavLayoutTileHeight> tileHeights; // stacked floors, bridges
    int edgeDetailPoints = 0;                     // extra detail vertices along every polygon edge
    float edgeBump = 0.0f;                        // their height above the edge, a half sine along it
    float quantFactor = 4.0f;
    bool boundsTrees = true;
    uint8_t area = 0;
    std::vector<NavLayoutLink> links;
};

struct NavLayoutTiles
{
    std::vector<NavTileDescription> tiles;
    std::vector<OffMeshEntryParams> connections; // user id = the link's index
};

// Neighbour words join squares inside a tile; edges on a tile's sides carry kBorderEdge | side.
NavLayoutTiles describeWalkableLayout(const NavWalkableLayout& layout);
} // namespace VorlaNav
