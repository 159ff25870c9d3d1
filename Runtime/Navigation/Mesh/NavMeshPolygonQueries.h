#pragma once

// The spatial search over a mesh: every polygon whose bounds overlap an axis-aligned box, tile by
// tile, handed to a callback in batches of at most 32. Nothing here allocates.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMesh;

constexpr int kPolygonBatch = 32;

class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    // The batch in the order found; refs[i] names polygons[i] of tile.
    virtual void process(const dtMeshTile& tile, const NavRef* refs, const TilePolygon* const* polygons, int count) = 0;
};

// The cells the box's x and z ends cover, cut to the mesh's occupied extent, row by row; its height
// plays no part in choosing cells. Always succeeds.
NavStatus collectPolygonsInBox(const dtNavMesh& mesh, const float* centre, const float* halfExtents,
                               dtQueryCallback& callback);
// Through the tile's quantised bounds tree, or every polygon of a tile without one.
void collectTilePolygonsInBox(const dtNavMesh& mesh, const dtMeshTile& tile, const float* centre,
                              const float* halfExtents, dtQueryCallback& callback);

// Unfiltered: the polygon in the box whose detail surface lies nearest to centre, 0 when none; the
// first found wins a tie. outNearest (optional) gets the point, (0, 0, 0) when none.
NavRef findNearestPoly(const dtNavMesh& mesh, const float* centre, const float* halfExtents, float* outNearest);

// The nearest point of the polygon's detail triangles; false, out untouched, when it has none.
bool closestPointOnDetail(const dtMeshTile& tile, const TilePolygon& polygon, const float* point, float* out);

// Position of detail triangle corner k of the polygon (a polygon vertex or one of its detail
// vertices).
inline const float* detailCorner(const dtMeshTile& tile, const TilePolygon& polygon, const TileDetailMesh& detail,
                                 int k)
{
    return k < polygon.vertCount ? &tile.vertices[polygon.verts[k] * 3]
                                 : &tile.detailVertices[(detail.vertBase + uint32_t(k - polygon.vertCount)) * 3];
}
} // namespace VorlaNav
