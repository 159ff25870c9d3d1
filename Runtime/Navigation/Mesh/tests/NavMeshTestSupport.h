#pragma once

// A mesh made and destroyed around a test, with tiles from the tile writer kept alive beside it.
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace VorlaNav::Testing
{
inline NavMeshParams DefaultParams(float tileSize = 4.0f)
{
    NavMeshParams params;
    params.tileSize = tileSize;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.3f;
    return params;
}

class MeshHolder
{
public:
    explicit MeshHolder(const NavMeshParams& params = DefaultParams())
        : mesh(createNavMesh())
    {
        EXPECT_EQ(initialize(*mesh, params), StatusSucceeded);
    }

    ~MeshHolder() { destroyNavMesh(mesh); }

    MeshHolder(const MeshHolder&) = delete;
    MeshHolder& operator=(const MeshHolder&) = delete;

    // Inserted without handing ownership; the blob lives as long as the holder. 0 on failure.
    NavRef Insert(const NavTileDescription& tile, int32_t setId = 0)
    {
        blobs.push_back(writeNavTile(tile));
        NavRef ref = 0;
        const NavStatus status = insertTile(*mesh, blobs.back().data(), int32_t(blobs.back().size()), 0, setId, &ref);
        return status == StatusSucceeded ? ref : 0;
    }

    std::vector<NavRef> InsertLayout(const NavWalkableLayout& layout, int32_t setId = 0)
    {
        std::vector<NavRef> refs;
        for (const NavTileDescription& tile : describeWalkableLayout(layout).tiles)
        {
            refs.push_back(Insert(tile, setId));
        }
        return refs;
    }

    dtNavMesh* mesh;
    std::deque<std::vector<uint8_t>> blobs;
};

// Targets of a polygon's or entry's links, in list order.
inline std::vector<NavRef> LinkTargets(const dtNavMesh& mesh, NavRef ref)
{
    std::vector<NavRef> targets;
    for (const PolygonLink* link = firstLinkOf(mesh, ref); link != nullptr; link = linkAt(mesh, link->next))
    {
        targets.push_back(link->target);
    }
    return targets;
}

// One square per entry, each with its own four vertices: (x0, z0), (x0, z1), (x1, z1), (x1, z0), so
// edge 0 faces -x, 1 +z, 2 +x and 3 -z. y0 is the height at z0, y1 at z1.
struct Square
{
    float x0, x1, z0, z1;
    float y0 = 0.0f, y1 = 0.0f;
    uint16_t words[4] = {0, 0, 0, 0};
};

inline NavTileDescription SquaresTile(int32_t cellX, int32_t cellY, const std::vector<Square>& squares,
                                      bool boundsTree = true, float quantFactor = 4.0f)
{
    NavTileDescription tile;
    tile.x = cellX;
    tile.y = cellY;
    tile.boundsTree = boundsTree;
    tile.quantFactor = quantFactor;
    for (int k = 0; k < 3; ++k)
    {
        tile.boundsMin[k] = 1e30f;
        tile.boundsMax[k] = -1e30f;
    }
    for (const Square& s : squares)
    {
        const uint16_t base = uint16_t(tile.vertices.size() / 3);
        const float corners[12] = {s.x0, s.y0, s.z0, s.x0, s.y1, s.z1, s.x1, s.y1, s.z1, s.x1, s.y0, s.z0};
        tile.vertices.insert(tile.vertices.end(), corners, corners + 12);
        for (int c = 0; c < 4; ++c)
        {
            for (int k = 0; k < 3; ++k)
            {
                tile.boundsMin[k] = std::min(tile.boundsMin[k], corners[c * 3 + k]);
                tile.boundsMax[k] = std::max(tile.boundsMax[k], corners[c * 3 + k]);
            }
        }
        NavTilePolygonDescription poly;
        poly.verts = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
        poly.neighbours = {s.words[0], s.words[1], s.words[2], s.words[3]};
        poly.detailTris = {{{0, 1, 2}, 0x05}, {{0, 2, 3}, 0x14}};
        tile.polygons.push_back(poly);
    }
    return tile;
}
} // namespace VorlaNav::Testing
