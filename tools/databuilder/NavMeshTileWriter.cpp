/*
 * Writes navigation tiles as byte blobs and makes the tile descriptions for simple square layouts.
 * describeWalkableLayout calls DescribeTile for each cell, which lays a shared vertex grid,
 * numbers the squares outside holes and links them through neighbour words. writeNavTile then
 * flattens such a description into arrays, adds a bounds tree when asked, and appends everything
 * behind a header that holds the counts. Polygon order ties these steps together: neighbour words,
 * detail mesh records and tree leaves all refer to a polygon by its index in the description.
 */
#include "tools/databuilder/NavMeshTileWriter.h"

#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace VorlaNav
{
namespace
{
// One polygon's box in quantised steps from the tile's lower bounds. Subdivide reorders these
// items, so each carries its polygon's index along.
struct BoundsItem
{
    uint16_t qmin[3];
    uint16_t qmax[3];
    int32_t poly;
};

// Lower corners round down and upper corners up, so rounding does not shrink a box: 4.4 becomes 4
// as a minimum and 5 as a maximum. Values outside the 16-bit range are clamped to its ends.
uint16_t Quantise(float value, bool roundUp)
{
    const float q = roundUp ? std::ceil(value) : std::floor(value);
    return uint16_t(std::clamp(q, 0.0f, 65535.0f));
}

// Appends the subtree for items [lo, hi) to `nodes`, parent first, then the left half, then the
// right. The range must not be empty, since an empty one would never reach the single-item case
// that ends the recursion; BuildBoundsTree checks for that.
void Subdivide(std::vector<BoundsItem>& items, size_t lo, size_t hi, std::vector<TileBoundsNode>& nodes)
{
    // The slot is kept as an index, because the recursive calls grow the vector and may move its
    // storage. The node is written there once its subtree is complete.
    const size_t at = nodes.size();
    nodes.push_back({});
    TileBoundsNode node{};
    for (int k = 0; k < 3; ++k)
    {
        // Starts as an inverted box, so the first item sets both ends.
        node.qmin[k] = 0xFFFF;
        node.qmax[k] = 0;
    }
    for (size_t i = lo; i < hi; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            node.qmin[k] = std::min(node.qmin[k], items[i].qmin[k]);
            node.qmax[k] = std::max(node.qmax[k], items[i].qmax[k]);
        }
    }
    if (hi - lo == 1)
    {
        node.index = items[lo].poly;
        nodes[at] = node;
        return;
    }
    // Splits along the longest side of the box; on a tie the lower axis stays.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
    {
        if (node.qmax[k] - node.qmin[k] > node.qmax[axis] - node.qmin[axis])
        {
            axis = k;
        }
    }
    // Minimum plus maximum is twice the centre, which orders the items without a division. The
    // stable sort keeps equal centres in their incoming order, so the same tile gives the same
    // tree on every run.
    std::stable_sort(items.begin() + lo, items.begin() + hi,
                     [axis](const BoundsItem& a, const BoundsItem& b)
                     { return a.qmin[axis] + a.qmax[axis] < b.qmin[axis] + b.qmax[axis]; });
    // At least two items remain here, so both halves get one or more: five split into 2 and 3.
    const size_t mid = lo + (hi - lo) / 2;
    Subdivide(items, lo, mid, nodes);
    Subdivide(items, mid, hi, nodes);
    // An inner node holds its subtree's node count, negated. Three polygons give five nodes: the
    // root at 0 holds -5, its left leaf sits at 1, and the inner node at 2 holds -3.
    node.index = -int32_t(nodes.size() - at);
    nodes[at] = node;
}

std::vector<TileBoundsNode> BuildBoundsTree(const NavTileDescription& tile)
{
    std::vector<BoundsItem> items;
    for (size_t p = 0; p < tile.polygons.size(); ++p)
    {
        const NavTilePolygonDescription& poly = tile.polygons[p];
        float lo[3] = {INFINITY, INFINITY, INFINITY};
        float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        auto grow = [&](const float* v)
        {
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        };
        // The box covers the polygon's corners and its detail vertices, so a raised edge point
        // also lies within it.
        for (uint16_t v : poly.verts)
        {
            grow(&tile.vertices[size_t(v) * 3]);
        }
        for (size_t d = 0; d + 2 < poly.detailVerts.size(); d += 3)
        {
            grow(&poly.detailVerts[d]);
        }
        BoundsItem item{};
        for (int k = 0; k < 3; ++k)
        {
            // With a lower bound of 8 and a factor of 4, an x of 9.1 becomes 4.4, stored as 4 for
            // a minimum or 5 for a maximum.
            item.qmin[k] = Quantise((lo[k] - tile.boundsMin[k]) * tile.quantFactor, false);
            item.qmax[k] = Quantise((hi[k] - tile.boundsMin[k]) * tile.quantFactor, true);
        }
        item.poly = int32_t(p);
        items.push_back(item);
    }
    std::vector<TileBoundsNode> nodes;
    if (!items.empty())
    {
        Subdivide(items, 0, items.size(), nodes);
    }
    return nodes;
}

// Copies the values' raw bytes, so T must be trivially copyable. Nothing pads between the arrays,
// and a zero count skips the copy, as an empty vector's pointer may be null.
template <typename T>
void Append(std::vector<uint8_t>& out, const T* values, size_t count)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T) * count);
    if (count > 0)
    {
        memcpy(out.data() + at, values, sizeof(T) * count);
    }
}
} // namespace

std::vector<uint8_t> writeNavTile(const NavTileDescription& tile, NavByteOrder order)
{
    std::vector<TilePolygon> polygons;
    std::vector<TileDetailMesh> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<TileDetailTriangle> detailTris;
    for (const NavTilePolygonDescription& desc : tile.polygons)
    {
        TilePolygon poly{};
        // Vertices beyond kMaxPolyVerts are dropped. A neighbour list shorter than the vertex list
        // is filled up with 0, the word for no neighbour.
        poly.vertCount = uint8_t(std::min<size_t>(desc.verts.size(), kMaxPolyVerts));
        for (size_t k = 0; k < poly.vertCount; ++k)
        {
            poly.verts[k] = desc.verts[k];
            poly.neighbours[k] = k < desc.neighbours.size() ? desc.neighbours[k] : 0;
        }
        poly.area = desc.area;
        // One flag bit per area: area 3 gives 8. Areas from 32 up get no flag, since shifting a
        // 32-bit value that far is undefined.
        poly.flags = desc.area < 32 ? 1u << desc.area : 0u;
        polygons.push_back(poly);

        TileDetailMesh detail{};
        // Bases count whole vertices and triangles, and are read before this polygon's own are
        // appended. If the first polygon has 5 detail vertices, the second one's base is 5.
        detail.vertBase = uint32_t(detailVerts.size() / 3);
        detail.triBase = uint32_t(detailTris.size());
        detail.vertCount = uint16_t(desc.detailVerts.size() / 3);
        detail.triCount = uint16_t(desc.detailTris.size());
        detailMeshes.push_back(detail);
        detailVerts.insert(detailVerts.end(), desc.detailVerts.begin(), desc.detailVerts.end());
        detailTris.insert(detailTris.end(), desc.detailTris.begin(), desc.detailTris.end());
    }
    const std::vector<TileBoundsNode> nodes = tile.boundsTree ? BuildBoundsTree(tile) : std::vector<TileBoundsNode>{};

    TileBlobHeader header{};
    header.magic = kTileMagic;
    header.version = kTileVersion;
    header.x = tile.x;
    header.y = tile.y;
    header.polyCount = int32_t(polygons.size());
    header.vertCount = int32_t(tile.vertices.size() / 3);
    header.detailMeshCount = int32_t(detailMeshes.size());
    header.detailVertCount = int32_t(detailVerts.size() / 3);
    header.detailTriCount = int32_t(detailTris.size());
    header.boundsNodeCount = int32_t(nodes.size());
    memcpy(header.boundsMin, tile.boundsMin, sizeof(header.boundsMin));
    memcpy(header.boundsMax, tile.boundsMax, sizeof(header.boundsMax));
    header.boundsQuantFactor = tile.quantFactor;

    std::vector<uint8_t> blob;
    blob.reserve(size_t(tileBlobSize(header)));
    // The array order is part of the blob format: header, vertices, polygons, detail meshes,
    // detail vertices, detail triangles, bounds nodes.
    Append(blob, &header, 1);
    Append(blob, tile.vertices.data(), size_t(header.vertCount) * 3);
    Append(blob, polygons.data(), polygons.size());
    Append(blob, detailMeshes.data(), detailMeshes.size());
    Append(blob, detailVerts.data(), size_t(header.detailVertCount) * 3);
    Append(blob, detailTris.data(), detailTris.size());
    Append(blob, nodes.data(), nodes.size());

    if (order == NavByteOrder::Other)
    {
        // The header goes last: as in Detour, swapping the data relies on the header's counts
        // still being in native order.
        dtNavMeshDataSwapEndian(blob.data(), int32_t(blob.size()));
        dtNavMeshHeaderSwapEndian(blob.data(), int32_t(blob.size()));
    }
    return blob;
}

// Returns null when the allocation fails. Until a mesh takes the copy over, the caller owns it.
uint8_t* copyTileForMesh(const std::vector<uint8_t>& blob)
{
    uint8_t* copy = static_cast<uint8_t*>(navAlloc(blob.size()));
    if (copy != nullptr && !blob.empty())
    {
        memcpy(copy, blob.data(), blob.size());
    }
    return copy;
}

namespace
{
bool InHole(const NavWalkableLayout& layout, float x, float z)
{
    for (const NavLayoutBox& box : layout.holes)
    {
        // Strict comparisons leave out the border: for a box from 0 to 1 a centre at 0.5 is
        // inside, one at exactly 1 is not.
        if (x > box.minX && x < box.maxX && z > box.minZ && z < box.maxZ)
        {
            return true;
        }
    }
    return false;
}

float TileHeight(const NavWalkableLayout& layout, int32_t x, int32_t y)
{
    float height = layout.height;
    for (const NavLayoutTileHeight& entry : layout.tileHeights)
    {
        if (entry.x == x && entry.y == y)
        {
            // Entries for the same cell add up: offsets 1 and 2 raise the tile by 3.
            height += entry.offset;
        }
    }
    return height;
}

NavTileDescription DescribeTile(const NavWalkableLayout& layout, int32_t cellX, int32_t cellY)
{
    // At least one square per side, which also keeps the division below from dividing by zero.
    const int n = std::max(layout.squaresPerSide, 1);
    const float size = layout.tileSize / float(n);
    const float x0 = float(cellX) * layout.tileSize;
    const float z0 = float(cellY) * layout.tileSize;
    const float height = TileHeight(layout, cellX, cellY);

    NavTileDescription tile;
    tile.x = cellX;
    tile.y = cellY;
    tile.quantFactor = layout.quantFactor;
    tile.boundsTree = layout.boundsTrees;
    // Lays (n + 1) x (n + 1) vertices row by row along z. Corners of hole squares are kept too, so
    // vertex (i, j) can be found as j * (n + 1) + i.
    for (int j = 0; j <= n; ++j)
    {
        for (int i = 0; i <= n; ++i)
        {
            tile.vertices.insert(tile.vertices.end(), {x0 + float(i) * size, height, z0 + float(j) * size});
        }
    }
    // Polygon index of each square, -1 for a hole.
    std::vector<int> index(size_t(n) * size_t(n), -1);
    // Numbers squares in the order the polygon loop below visits them. Both loops must keep the
    // same order and skip the same squares, or neighbour words would name the wrong polygons.
    int count = 0;
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            if (!InHole(layout, x0 + (float(i) + 0.5f) * size, z0 + (float(j) + 0.5f) * size))
            {
                index[size_t(j * n + i)] = count++;
            }
        }
    }
    auto word = [&](int i, int j, int side) -> uint16_t
    {
        // Tested before the lookup, since such a square has no slot in `index`. Inside the tile a
        // hole gives 0 and polygon 0 gives 1, hence the added one.
        if (i < 0 || i >= n || j < 0 || j >= n)
        {
            return uint16_t(kBorderEdge | side);
        }
        const int other = index[size_t(j * n + i)];
        return other < 0 ? 0 : uint16_t(other + 1);
    };
    const float bump = layout.edgeBump;
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            if (index[size_t(j * n + i)] < 0)
            {
                continue;
            }
            NavTilePolygonDescription poly;
            // With n = 8, the square at i = 2, j = 1 has v00 = 11, v10 = 12, v01 = 20 and v11 =
            // 21.
            const uint16_t v00 = uint16_t(j * (n + 1) + i);
            const uint16_t v10 = uint16_t(v00 + 1);
            const uint16_t v01 = uint16_t(v00 + n + 1);
            const uint16_t v11 = uint16_t(v01 + 1);
            // (x0, z0), (x0, z1), (x1, z1), (x1, z0): edges on the -x, +z, +x and -z sides.
            poly.verts = {v00, v01, v11, v10};
            // Word k belongs to the edge from verts[k] to the next vertex, so this order must
            // change together with the vertex order above.
            poly.neighbours = {word(i - 1, j, 4), word(i, j + 1, 2), word(i + 1, j, 0), word(i, j - 1, 6)};
            poly.area = layout.area;
            const int extra = layout.edgeDetailPoints;
            if (extra <= 0)
            {
                poly.detailTris = {{{0, 1, 2}, 0x05}, {{0, 2, 3}, 0x14}};
            }
            else
            {
                // Outline points in order: each polygon vertex followed by its edge's extra points,
                // then a fan from a centre point.
                std::vector<uint16_t> outline;
                // Indices 0 to 3 are the polygon's corners and detail vertices count on from 4.
                // One extra point per edge gives the outline 0, 4, 1, 5, 2, 6, 3, 7, centre 8 and
                // eight triangles.
                for (int e = 0; e < 4; ++e)
                {
                    outline.push_back(uint16_t(e));
                    const float* a = &tile.vertices[size_t(poly.verts[size_t(e)]) * 3];
                    const float* b = &tile.vertices[size_t(poly.verts[size_t((e + 1) % 4)]) * 3];
                    for (int k = 1; k <= extra; ++k)
                    {
                        // t stays strictly between the corners: three extra points fall at 0.25,
                        // 0.5 and 0.75. The half sine is symmetric, so the square across the edge,
                        // walking it the other way, puts its points in the same places up to
                        // rounding.
                        const float t = float(k) / float(extra + 1);
                        const float lift = bump * std::sin(std::numbers::pi_v<float> * t);
                        outline.push_back(uint16_t(4 + poly.detailVerts.size() / 3));
                        poly.detailVerts.insert(poly.detailVerts.end(),
                                                {a[0] + (b[0] - a[0]) * t, a[1] + lift, a[2] + (b[2] - a[2]) * t});
                    }
                }
                const uint16_t centre = uint16_t(4 + poly.detailVerts.size() / 3);
                poly.detailVerts.insert(poly.detailVerts.end(),
                                        {x0 + (float(i) + 0.5f) * size, height, z0 + (float(j) + 0.5f) * size});
                for (size_t k = 0; k < outline.size(); ++k)
                {
                    poly.detailTris.push_back({{centre, outline[k], outline[(k + 1) % outline.size()]}, 0x04});
                }
            }
            tile.polygons.push_back(std::move(poly));
        }
    }
    tile.boundsMin[0] = x0;
    tile.boundsMin[1] = height;
    tile.boundsMin[2] = z0;
    tile.boundsMax[0] = x0 + layout.tileSize;
    // The top takes in the full bump, so the raised edge points lie within the tile's bounds.
    tile.boundsMax[1] = height + std::max(bump, 0.0f);
    tile.boundsMax[2] = z0 + layout.tileSize;
    return tile;
}
} // namespace

NavLayoutTiles describeWalkableLayout(const NavWalkableLayout& layout)
{
    NavLayoutTiles out;
    for (int ty = 0; ty < layout.tilesY; ++ty)
    {
        for (int tx = 0; tx < layout.tilesX; ++tx)
        {
            out.tiles.push_back(DescribeTile(layout, layout.cellX + tx, layout.cellY + ty));
        }
    }
    // User ids follow the link order. FillNavMeshData does not use these connections; it makes its
    // own records from the layout's links.
    for (size_t i = 0; i < layout.links.size(); ++i)
    {
        const NavLayoutLink& link = layout.links[i];
        OffMeshEntryParams params{};
        memcpy(params.start, link.start, sizeof(params.start));
        memcpy(params.end, link.end, sizeof(params.end));
        params.radius = 0.5f;
        params.costOverride = -1.0f;
        params.direction = link.bidirectional ? kConnectionBidirectional : 0;
        params.area = layout.area;
        params.flags = 1u << (layout.area & 31);
        params.userId = int32_t(i);
        out.connections.push_back(params);
    }
    return out;
}
} // namespace VorlaNav
