#pragma once

// A query over a test mesh, layouts of 1 x 1 squares, polygon look-up by position, and allocation
// hooks that count every block and can refuse one.
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace VorlaNav::Testing
{
class QueryHolder
{
public:
    explicit QueryHolder(int maxNodes = 2048, const NavMeshParams& params = DefaultParams(8.0f))
        : holder(params)
        , query(createNavMeshQuery(*holder.mesh, maxNodes))
    {
        EXPECT_NE(query, nullptr);
    }

    ~QueryHolder() { destroyNavMeshQuery(query); }

    QueryHolder(const QueryHolder&) = delete;
    QueryHolder& operator=(const QueryHolder&) = delete;

    const dtNavMesh& mesh() const { return *holder.mesh; }

    MeshHolder holder;
    dtNavMeshQuery* query;
};

// One tile per 8 x 8 cell of 1 x 1 squares from (0, 0), with the given holes.
inline NavWalkableLayout SquareLayout(int tilesX = 1, int tilesY = 1, std::vector<NavLayoutBox> holes = {})
{
    NavWalkableLayout layout;
    layout.tilesX = tilesX;
    layout.tilesY = tilesY;
    layout.tileSize = 8.0f;
    layout.squaresPerSide = 8;
    layout.holes = std::move(holes);
    return layout;
}

// Gives the area to every polygon of the tile whose centre (x, z) the test accepts.
inline void SetAreaWhere(NavTileDescription& tile, uint8_t area, const std::function<bool(float, float)>& where)
{
    for (NavTilePolygonDescription& poly : tile.polygons)
    {
        float x = 0.0f, z = 0.0f;
        for (uint16_t v : poly.verts)
        {
            x += tile.vertices[v * 3u] / float(poly.verts.size());
            z += tile.vertices[v * 3u + 2] / float(poly.verts.size());
        }
        if (where(x, z))
        {
            poly.area = area;
        }
    }
}

inline NavRef PolygonAt(const dtNavMesh& mesh, float x, float z, float y = 0.0f)
{
    const float centre[3] = {x, y, z}, half[3] = {0.05f, 0.5f, 0.05f};
    return findNearestPoly(mesh, centre, half, nullptr);
}

// Installed before the mesh is made and removed after it is gone, so every block it frees is its own.
class CountingNavHooks
{
public:
    CountingNavHooks()
    {
        allocations = 0;
        live = 0;
        failSize = 0;
        setNavAllocationHooks(Alloc, Free, Alloc, Free, Realloc);
    }

    ~CountingNavHooks() { setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr); }

    CountingNavHooks(const CountingNavHooks&) = delete;
    CountingNavHooks& operator=(const CountingNavHooks&) = delete;

    static inline int allocations = 0;
    static inline int live = 0;
    static inline size_t failSize = 0; // a block of exactly this size is refused; 0 none

private:
    static void* Alloc(size_t size)
    {
        if (failSize != 0 && size == failSize)
        {
            return nullptr;
        }
        ++allocations;
        ++live;
        return malloc(size != 0 ? size : 1);
    }

    static void Free(void* ptr)
    {
        if (ptr != nullptr)
        {
            --live;
        }
        free(ptr);
    }

    static void* Realloc(void* ptr, size_t size)
    {
        if (failSize != 0 && size == failSize)
        {
            return nullptr;
        }
        ++allocations;
        live += ptr == nullptr;
        return realloc(ptr, size != 0 ? size : 1);
    }
};
} // namespace VorlaNav::Testing
