/*
 * Turns a recipe into the members of a navigation mesh asset. BuildNavMeshData creates and names
 * the object and hands it to FillNavMeshData, which describes the layout's tiles, writes each one
 * to a blob and places the blobs among the requested empty entries. Links, the optional flat
 * height mesh and the heightmap records follow, each list cleared before it is filled, so an asset
 * can be filled again from another recipe.
 */
#include "tools/databuilder/NavMeshDataBuilder.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <algorithm>
#include <cmath>

using namespace VorlaNav;

HeightMeshData MakeFlatHeightMesh(float minX, float minZ, float maxX, float maxZ, float y, float side, bool nodes)
{
    HeightMeshData mesh;
    // A side that does not divide the rectangle gives one more, narrower column: 10 units at side
    // 4 make 3 columns, and the clamp to maxX below cuts the last to 2 units. An empty rectangle
    // still gets one square.
    const int columns = std::max(1, int(std::ceil((maxX - minX) / side)));
    const int rows = std::max(1, int(std::ceil((maxZ - minZ) / side)));
    if (nodes)
    {
        HeightMeshBVNode root;
        root.min = Vector3f(minX, y, minZ);
        root.max = Vector3f(maxX, y, maxZ);
        // The root stores the negated node count of the whole tree, itself included: 2 columns by
        // 2 rows give -5. Leaves hold a triangle index of zero or more, so the sign tells the two
        // kinds apart.
        root.i = -(1 + columns * rows);
        mesh.m_Nodes.push_back(root);
    }
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const float x0 = minX + float(column) * side;
            const float z0 = minZ + float(row) * side;
            const float x1 = std::min(maxX, x0 + side);
            const float z1 = std::min(maxZ, z0 + side);
            // Taken before the four corners are appended. Squares share no vertices, so each one's
            // indices run from its own base.
            const int32_t base = int32_t(mesh.m_Vertices.size());
            mesh.m_Vertices.push_back(Vector3f(x0, y, z0));
            mesh.m_Vertices.push_back(Vector3f(x0, y, z1));
            mesh.m_Vertices.push_back(Vector3f(x1, y, z1));
            mesh.m_Vertices.push_back(Vector3f(x1, y, z0));
            // The first of this square's two triangles, counted before its six indices go in; the
            // leaf covers this one and the next.
            const int32_t triangle = int32_t(mesh.m_Indices.size() / 3);
            for (int32_t corner : {0, 1, 2, 0, 2, 3})
            {
                mesh.m_Indices.push_back(base + corner);
            }
            if (nodes)
            {
                HeightMeshBVNode leaf;
                leaf.min = Vector3f(x0, y, z0);
                leaf.max = Vector3f(x1, y, z1);
                leaf.i = triangle;
                leaf.n = 2;
                mesh.m_Nodes.push_back(leaf);
            }
        }
    }
    mesh.m_Bounds.m_Center = Vector3f((minX + maxX) * 0.5f, y, (minZ + maxZ) * 0.5f);
    mesh.m_Bounds.m_Extent = Vector3f((maxX - minX) * 0.5f, 0.0f, (maxZ - minZ) * 0.5f);
    return mesh;
}

void FillNavMeshData(NavMeshData& data, const NavMeshDataRecipe& recipe)
{
    const NavWalkableLayout& layout = recipe.layout;
    data.m_NavMeshParams.tileSize = layout.tileSize;
    data.m_NavMeshParams.walkableHeight = recipe.walkableHeight;
    data.m_NavMeshParams.walkableRadius = recipe.walkableRadius;
    data.m_NavMeshParams.walkableClimb = recipe.walkableClimb;
    data.m_NavMeshParams.cellSize = recipe.cellSize;

    const NavLayoutTiles described = describeWalkableLayout(layout);
    data.m_NavMeshTiles.clear();
    // Position in the finished list, while `written` counts real tiles. Two tiles with
    // emptyEntries {0, 2} give: empty, tile 0, empty, tile 1.
    size_t next = 0;
    auto emptyAt = [&](size_t index)
    {
        return std::find(recipe.emptyEntries.begin(), recipe.emptyEntries.end(), index) != recipe.emptyEntries.end();
    };
    const size_t tileCount = recipe.withTiles ? described.tiles.size() : 0;
    for (size_t written = 0; written < tileCount;)
    {
        NavMeshTileData entry;
        if (!emptyAt(next))
        {
            const std::vector<uint8_t> blob = writeNavTile(described.tiles[written++], recipe.order);
            entry.m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        data.m_NavMeshTiles.push_back(std::move(entry));
        ++next;
    }
    // Empty entries after the last tile count only while they follow on without a gap: after one
    // tile, {1, 2} adds two and {3} adds none.
    while (emptyAt(next))
    {
        data.m_NavMeshTiles.emplace_back();
        ++next;
    }

    data.m_OffMeshLinks.clear();
    for (const NavLayoutLink& link : layout.links)
    {
        AutoOffMeshLinkData record;
        record.m_Start = Vector3f(link.start[0], link.start[1], link.start[2]);
        record.m_End = Vector3f(link.end[0], link.end[1], link.end[2]);
        record.m_Radius = recipe.walkableRadius;
        record.m_Area = recipe.linkArea;
        record.m_LinkDirection = link.bidirectional ? 1 : 0;
        data.m_OffMeshLinks.push_back(record);
    }

    data.m_HeightMeshes.clear();
    // The height mesh spans the whole rectangle at the layout's base height; holes and per-tile
    // height offsets do not show in it.
    if (recipe.heightMesh)
    {
        const float minX = float(layout.cellX) * layout.tileSize;
        const float minZ = float(layout.cellY) * layout.tileSize;
        data.m_HeightMeshes.push_back(MakeFlatHeightMesh(minX, minZ, minX + float(layout.tilesX) * layout.tileSize,
                                                         minZ + float(layout.tilesY) * layout.tileSize, layout.height,
                                                         layout.tileSize, recipe.heightMeshNodes));
    }
    data.m_Heightmaps.clear();
    for (const HeightmapData& record : recipe.heightmaps)
    {
        data.m_Heightmaps.push_back(record);
    }
}

NavMeshData* BuildNavMeshData(const NavMeshDataRecipe& recipe, const char* name)
{
    auto* data = static_cast<NavMeshData*>(CreateObjectByClassID(NavMeshData::kClassID, 0, kMemBaseObject));
    data->SetName(name);
    FillNavMeshData(*data, recipe);
    return data;
}
