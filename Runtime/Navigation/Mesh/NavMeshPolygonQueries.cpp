/*
 * Finds the polygons of a mesh that overlap a box, and the nearest surface point among them. A
 * search goes from the cells under the box to the tiles in those cells, then to the polygons of
 * each tile, which are gathered in a Batch and passed to the caller's callback. The
 * nearest-polygon search is one such callback: it measures polygons through their detail triangles
 * and keeps its best result from batch to batch. The mesh is read but not changed.
 */
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <cfloat>
#include <cmath>

namespace VorlaNav
{
namespace
{
// Quantised box ends within the 16 bits of the nodes, whatever the tile's factor.
int32_t QuantisedInt(float q)
{
    // The negated test also catches NaN, which fails the comparison. Both limits apply before the
    // cast, since converting a float outside the int range is undefined.
    if (!(q >= 0.0f))
    {
        return 0;
    }
    return q > 65535.0f ? 65535 : int32_t(q);
}

// Gathers polygons of one tile in fixed arrays and hands them over when full. The destructor does
// not flush, so the user must call Flush after the last Add or the remainder is lost: 70 polygons
// arrive as 32, 32 and then 6 from that final call.
class Batch
{
public:
    Batch(const dtNavMesh& mesh, const dtMeshTile& tile, dtQueryCallback& callback)
        : m_Tile(tile)
        , m_Callback(callback)
        , m_Base(tileRefOf(mesh, &tile))
    {
    }

    void Add(int32_t polyIndex)
    {
        if (m_Count == kPolygonBatch)
        {
            Flush();
        }
        // A tile reference has zeros in its index bits, so OR puts the polygon index in without
        // disturbing tile or salt. An index of 65536 or more would spill into the kind bits.
        m_Refs[m_Count] = m_Base | NavRef(polyIndex);
        m_Polygons[m_Count] = &m_Tile.polygons[polyIndex];
        ++m_Count;
    }

    void Flush()
    {
        // An empty batch makes no call, so the final flush of a tile without matches does not
        // reach the callback.
        if (m_Count > 0)
        {
            m_Callback.process(m_Tile, m_Refs, m_Polygons, m_Count);
            m_Count = 0;
        }
    }

private:
    const dtMeshTile& m_Tile;
    dtQueryCallback& m_Callback;
    NavRef m_Base;
    NavRef m_Refs[kPolygonBatch];
    const TilePolygon* m_Polygons[kPolygonBatch];
    int m_Count = 0;
};
} // namespace

void collectTilePolygonsInBox(const dtNavMesh& mesh, const dtMeshTile& tile, const float* centre,
                              const float* halfExtents, dtQueryCallback& callback)
{
    const float boxMin[3] = {centre[0] - halfExtents[0], centre[1] - halfExtents[1], centre[2] - halfExtents[2]};
    const float boxMax[3] = {centre[0] + halfExtents[0], centre[1] + halfExtents[1], centre[2] + halfExtents[2]};
    const TileBlobHeader& header = *tile.header;
    Batch batch(mesh, tile, callback);

    if (tile.boundsNodes != nullptr)
    {
        const float* tileMin = header.boundsMin;
        const float* tileMax = header.boundsMax;
        const float factor = header.boundsQuantFactor;
        int32_t qmin[3];
        int32_t qmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // Both ends are cut to the tile's bounds and made relative to boundsMin, the origin
            // the quantised node boxes are compared in.
            const float lo = std::fmin(std::fmax(boxMin[k], tileMin[k]), tileMax[k]) - tileMin[k];
            const float hi = std::fmin(std::fmax(boxMax[k], tileMin[k]), tileMax[k]) - tileMin[k];
            // Rounding goes outwards, lower ends down to an even number and upper ends up to an
            // odd one, so truncation does not shrink the box. With factor 4, an offset of 3.25
            // becomes 13 and then 12 as a lower end, but 14 and then 15 as an upper end.
            qmin[k] = QuantisedInt(lo * factor) & 0xFFFE;
            qmax[k] = QuantisedInt(hi * factor + 1.0f) | 1;
        }
        const int32_t count = header.boundsNodeCount;
        int32_t i = 0;
        while (i < count)
        {
            const TileBoundsNode& node = tile.boundsNodes[i];
            const bool overlap = qmin[0] <= node.qmax[0] && qmax[0] >= node.qmin[0] && qmin[1] <= node.qmax[1] &&
                                 qmax[1] >= node.qmin[1] && qmin[2] <= node.qmax[2] && qmax[2] >= node.qmin[2];
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
            {
                batch.Add(node.index);
            }
            if (overlap || leaf)
            {
                ++i;
            }
            else
            {
                // A miss on an inner node rules out its whole subtree. Nodes lie depth first, so a
                // missed node at 4 with index -5 jumps to 9. The other cases step by one, which
                // after an overlapping inner node leads to its first child.
                i += -node.index;
            }
        }
    }
    else
    {
        // Without a tree the test runs in world units, with no rounding margin. The bounds come
        // from the polygon's own vertices; detail vertices take no part.
        for (int32_t i = 0; i < header.polyCount; ++i)
        {
            const TilePolygon& poly = tile.polygons[i];
            const float* first = &tile.vertices[poly.verts[0] * 3];
            float polyMin[3] = {first[0], first[1], first[2]};
            float polyMax[3] = {first[0], first[1], first[2]};
            for (int v = 1; v < poly.vertCount; ++v)
            {
                const float* p = &tile.vertices[poly.verts[v] * 3];
                for (int k = 0; k < 3; ++k)
                {
                    polyMin[k] = p[k] < polyMin[k] ? p[k] : polyMin[k];
                    polyMax[k] = p[k] > polyMax[k] ? p[k] : polyMax[k];
                }
            }
            // Equality counts, so a polygon that merely touches the box is reported.
            if (boxMin[0] <= polyMax[0] && boxMax[0] >= polyMin[0] && boxMin[1] <= polyMax[1] &&
                boxMax[1] >= polyMin[1] && boxMin[2] <= polyMax[2] && boxMax[2] >= polyMin[2])
            {
                batch.Add(i);
            }
        }
    }
    batch.Flush();
}

NavStatus collectPolygonsInBox(const dtNavMesh& mesh, const float* centre, const float* halfExtents,
                               dtQueryCallback& callback)
{
    const float tileSize = mesh.params.tileSize;
    // Cell y runs along world z, hence component 2 for y0 and y1.
    int64_t x0 = cellCoordinate(centre[0] - halfExtents[0], tileSize);
    int64_t x1 = cellCoordinate(centre[0] + halfExtents[0], tileSize);
    int64_t y0 = cellCoordinate(centre[2] - halfExtents[2], tileSize);
    int64_t y1 = cellCoordinate(centre[2] + halfExtents[2], tileSize);
    // Cutting to the occupied extent keeps a huge box from walking empty cells. A box beside the
    // extent gets a lower end above its upper end and the loops do nothing: x0 = 9 with
    // occupiedMaxX = 5 leaves no cell.
    x0 = x0 > mesh.occupiedMinX ? x0 : mesh.occupiedMinX;
    y0 = y0 > mesh.occupiedMinY ? y0 : mesh.occupiedMinY;
    x1 = x1 < mesh.occupiedMaxX ? x1 : mesh.occupiedMaxX;
    y1 = y1 < mesh.occupiedMaxY ? y1 : mesh.occupiedMaxY;
    for (int64_t y = y0; y <= y1; ++y)
    {
        for (int64_t x = x0; x <= x1; ++x)
        {
            const dtMeshTile* tiles[32];
            const int count = tilesInCell(mesh, int32_t(x), int32_t(y), tiles, 32);
            for (int k = 0; k < count; ++k)
            {
                collectTilePolygonsInBox(mesh, *tiles[k], centre, halfExtents, callback);
            }
        }
    }
    return StatusSucceeded;
}

bool closestPointOnDetail(const dtMeshTile& tile, const TilePolygon& polygon, const float* point, float* out)
{
    // Detail records run parallel to the polygons, so the index comes from the polygon's address.
    // The argument must therefore be an element of tile.polygons, not a copy.
    const TileDetailMesh& detail = tile.detailMeshes[&polygon - tile.polygons];
    float best = FLT_MAX;
    bool found = false;
    for (int k = 0; k < detail.triCount; ++k)
    {
        const TileDetailTriangle& tri = tile.detailTriangles[detail.triBase + uint32_t(k)];
        float candidate[3];
        nearestPointOnTriangle(point, detailCorner(tile, polygon, detail, tri.verts[0]),
                               detailCorner(tile, polygon, detail, tri.verts[1]),
                               detailCorner(tile, polygon, detail, tri.verts[2]), candidate);
        const float d = distanceSq3D(candidate, point);
        // The strict comparison lets the first of equally near triangles win.
        if (d < best)
        {
            best = d;
            out[0] = candidate[0];
            out[1] = candidate[1];
            out[2] = candidate[2];
            found = true;
        }
    }
    return found;
}

namespace
{
// Carries the best polygon across batches and tiles, so one instance must serve the whole search.
// It keeps the centre pointer, which has to stay valid until the search ends.
class NearestQuery final : public dtQueryCallback
{
public:
    explicit NearestQuery(const float* centre)
        : m_Centre(centre)
    {
    }

    void process(const dtMeshTile& tile, const NavRef* refs, const TilePolygon* const* polygons, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float p[3];
            // Without detail triangles p stays unset, so the polygon is passed over.
            if (!closestPointOnDetail(tile, *polygons[i], m_Centre, p))
            {
                continue;
            }
            const float d = distanceSq3D(p, m_Centre);
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                m_Nearest[0] = p[0];
                m_Nearest[1] = p[1];
                m_Nearest[2] = p[2];
            }
        }
    }

    NavRef BestRef() const { return m_BestRef; }

    const float* Nearest() const { return m_Nearest; }

private:
    const float* m_Centre;
    NavRef m_BestRef = 0;
    float m_BestDistance = FLT_MAX;
    float m_Nearest[3] = {0.0f, 0.0f, 0.0f};
};
} // namespace

NavRef findNearestPoly(const dtNavMesh& mesh, const float* centre, const float* halfExtents, float* outNearest)
{
    NearestQuery query(centre);
    // The status can be ignored because this call succeeds in every case; finding nothing shows as
    // a reference of 0.
    collectPolygonsInBox(mesh, centre, halfExtents, query);
    if (outNearest != nullptr)
    {
        outNearest[0] = query.Nearest()[0];
        outNearest[1] = query.Nearest()[1];
        outNearest[2] = query.Nearest()[2];
    }
    return query.BestRef();
}
} // namespace VorlaNav
