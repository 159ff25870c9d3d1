#pragma once

// Navigation mesh data assets from a walkable layout, for tests, fuzz targets and the sample
// scenes: the layout's tiles (optionally with empty entries among them), its links as automatic
// links, flat height meshes and heightmap records.
#include "Runtime/Navigation/NavMeshData.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <vector>

struct NavMeshDataRecipe
{
    VorlaNav::NavWalkableLayout layout;
    // Walkable height, radius, climb and cell size; the tile size is the layout's.
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.4f;
    float cellSize = 0.3f;
    bool withTiles = true;
    // Entry indices, in the finished list, that hold no bytes.
    std::vector<size_t> emptyEntries;
    // One flat height mesh over the layout at its height, two triangles a tile.
    bool heightMesh = false;
    bool heightMeshNodes = true;
    std::vector<HeightmapData> heightmaps;
    uint8_t linkArea = 2;
    VorlaNav::NavByteOrder order = VorlaNav::NavByteOrder::Native;
};

// Fills the asset's members (its name is left alone).
void FillNavMeshData(NavMeshData& data, const NavMeshDataRecipe& recipe);

// A new asset (registered under a fresh instance id) made from the recipe.
NavMeshData* BuildNavMeshData(const NavMeshDataRecipe& recipe, const char* name = "NavMesh");

// A flat rectangle at height y as a height mesh: two triangles per square of `side`, with a node
// tree (one inner root, one leaf a square) when asked.
HeightMeshData MakeFlatHeightMesh(float minX, float minZ, float maxX, float maxZ, float y, float side, bool nodes);
