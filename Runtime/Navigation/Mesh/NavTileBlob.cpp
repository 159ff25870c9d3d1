/*
 * Sizes, checks, addresses and byte-swaps a navigation tile held as one contiguous block: a
 * header, then vertices, polygons, detail meshes, detail vertices, detail triangles and bounds
 * nodes. The header's counts alone place the sections, so the size sum, the pointer setup and the
 * body swap must keep the same order. The size is compared with the counts first, then a record is
 * pointed into the block, and the contents are checked through that record.
 */
#include "Runtime/Navigation/Mesh/NavTileBlob.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

#include <cmath>
#include <cstring>

namespace VorlaNav
{
// A vertex takes 12 bytes, so 100 vertices add 1200. A negative count is refused before the sum,
// where it could cancel a large one and leave a plausible size.
int64_t tileBlobSize(const TileBlobHeader& h)
{
    if (h.polyCount < 0 || h.vertCount < 0 || h.detailMeshCount < 0 || h.detailVertCount < 0 || h.detailTriCount < 0 ||
        h.boundsNodeCount < 0)
    {
        return -1;
    }
    return int64_t(sizeof(TileBlobHeader)) + 12 * int64_t(h.vertCount) + int64_t(sizeof(TilePolygon)) * h.polyCount +
           int64_t(sizeof(TileDetailMesh)) * h.detailMeshCount + 12 * int64_t(h.detailVertCount) +
           int64_t(sizeof(TileDetailTriangle)) * h.detailTriCount + int64_t(sizeof(TileBoundsNode)) * h.boundsNodeCount;
}

namespace
{
// Returns where the section begins and moves offset past it, so the order of the calls is the
// layout. No limit is checked here: the counts must already fit the block.
template <typename T>
T* Section(uint8_t* data, int64_t& offset, int64_t count, int64_t elementSize)
{
    T* at = reinterpret_cast<T*>(data + offset);
    offset += count * elementSize;
    return at;
}

// An inner edge stores the neighbour's polygon index plus one, which leaves 0 for an edge without
// a neighbour. With 10 polygons, word 10 names index 9 and passes, while 11 names index 10 and
// fails. A border edge passes with direction 0, 2, 4 or 6, the sides without the diagonals.
bool ValidNeighbourWord(uint16_t word, int32_t polyCount)
{
    if (word == 0)
    {
        return true;
    }
    if (word & kBorderEdge)
    {
        return word == (kBorderEdge | 0) || word == (kBorderEdge | 2) || word == (kBorderEdge | 4) ||
               word == (kBorderEdge | 6);
    }
    return int32_t(word) - 1 < polyCount;
}
} // namespace

// Every count, index and range the mesh and its queries follow, so that no damaged blob makes them
// read outside it. The size already matches the counts.
bool validTileBlob(const dtMeshTile& t)
{
    const TileBlobHeader& h = *t.header;
    // Detail meshes are looked up by polygon index below, so both counts must agree.
    if (h.polyCount > int32_t(kRefMaxPolygons) || h.detailMeshCount != h.polyCount)
    {
        return false;
    }
    for (int k = 0; k < 3; ++k)
    {
        // The finite tests come first because NaN makes the min > max comparison false and would
        // pass it.
        if (!std::isfinite(h.boundsMin[k]) || !std::isfinite(h.boundsMax[k]) || h.boundsMin[k] > h.boundsMax[k])
        {
            return false;
        }
    }
    if (!isFiniteNonNegative(h.boundsQuantFactor))
    {
        return false;
    }
    for (int32_t i = 0; i < h.polyCount; ++i)
    {
        const TilePolygon& poly = t.polygons[i];
        if (poly.vertCount < 3 || poly.vertCount > kMaxPolyVerts || poly.area > 31)
        {
            return false;
        }
        for (int e = 0; e < poly.vertCount; ++e)
        {
            if (poly.verts[e] >= h.vertCount || !ValidNeighbourWord(poly.neighbours[e], h.polyCount))
            {
                return false;
            }
        }
        const TileDetailMesh& detail = t.detailMeshes[i];
        // Summed in 64 bits so that a base near the end of its range cannot wrap. With 100 detail
        // vertices, base 90 and count 10 pass, base 91 and count 10 fail.
        if (int64_t(detail.vertBase) + detail.vertCount > h.detailVertCount ||
            int64_t(detail.triBase) + detail.triCount > h.detailTriCount)
        {
            return false;
        }
        // Triangle corners index the polygon's own and its detail vertices as one range: with 5
        // and 3 of them, corners 0 to 7 pass and 8 fails.
        const int limit = poly.vertCount + detail.vertCount;
        for (int k = 0; k < detail.triCount; ++k)
        {
            const TileDetailTriangle& tri = t.detailTriangles[detail.triBase + k];
            if (tri.verts[0] >= limit || tri.verts[1] >= limit || tri.verts[2] >= limit)
            {
                return false;
            }
        }
    }
    for (int32_t i = 0; i < h.boundsNodeCount; ++i)
    {
        const int64_t index = t.boundsNodes[i].index;
        // A non-negative index names a polygon, a negative one a distance ahead in the node array.
        // Landing exactly on the count is allowed as the end: with 10 nodes, node 7 may hold -3
        // but not -4.
        if (index >= 0 ? index >= h.polyCount : i - index > h.boundsNodeCount)
        {
            return false;
        }
    }
    return true;
}

void pointTileIntoBlob(dtMeshTile& t, uint8_t* data)
{
    const TileBlobHeader& h = *reinterpret_cast<TileBlobHeader*>(data);
    int64_t offset = sizeof(TileBlobHeader);
    t.header = reinterpret_cast<TileBlobHeader*>(data);
    t.vertices = Section<float>(data, offset, h.vertCount, 12);
    t.polygons = Section<TilePolygon>(data, offset, h.polyCount, sizeof(TilePolygon));
    t.detailMeshes = Section<TileDetailMesh>(data, offset, h.detailMeshCount, sizeof(TileDetailMesh));
    t.detailVertices = Section<float>(data, offset, h.detailVertCount, 12);
    t.detailTriangles = Section<TileDetailTriangle>(data, offset, h.detailTriCount, sizeof(TileDetailTriangle));
    t.boundsNodes = h.boundsNodeCount > 0
                        ? Section<TileBoundsNode>(data, offset, h.boundsNodeCount, sizeof(TileBoundsNode))
                        : nullptr;
}

namespace
{
void Swap16(uint8_t* at)
{
    const uint8_t b = at[0];
    at[0] = at[1];
    at[1] = b;
}

void Swap32(uint8_t* at)
{
    uint8_t b = at[0];
    at[0] = at[3];
    at[3] = b;
    b = at[1];
    at[1] = at[2];
    at[2] = b;
}

void SwapWords32(uint8_t*& at, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, at += 4)
    {
        Swap32(at);
    }
}

bool NativeHeader(const uint8_t* data, TileBlobHeader& header)
{
    memcpy(&header, data, sizeof(header));
    return header.magic == kTileMagic && header.version == kTileVersion;
}
} // namespace

// Magic and version must agree on one byte order, or the data stays untouched. Swapping is its own
// inverse, so the same pass serves both directions.
bool dtNavMeshHeaderSwapEndian(uint8_t* data, int32_t size)
{
    if (data == nullptr || size < int32_t(sizeof(TileBlobHeader)))
    {
        return false;
    }
    uint32_t magic = 0;
    int32_t version = 0;
    memcpy(&magic, data, 4);
    memcpy(&version, data + 4, 4);
    const bool foreign = magic == kTileMagicSwapped && version == kTileVersionSwapped;
    const bool native = magic == kTileMagic && version == kTileVersion;
    if (!foreign && !native)
    {
        return false;
    }
    uint8_t* at = data;
    SwapWords32(at, sizeof(TileBlobHeader) / 4);
    return true;
}

bool dtNavMeshDataSwapEndian(uint8_t* data, int32_t size)
{
    TileBlobHeader h;
    if (data == nullptr || size < int32_t(sizeof(TileBlobHeader)) || !NativeHeader(data, h))
    {
        return false;
    }
    // The counts must be read in native order, since they decide how far the loops below run. A
    // blob longer than expected is still converted up to the expected end, but the answer is then
    // false.
    const int64_t expected = tileBlobSize(h);
    if (expected < 0 || expected > size)
    {
        return false;
    }
    uint8_t* at = data + sizeof(TileBlobHeader);
    SwapWords32(at, 3 * int64_t(h.vertCount));
    for (int32_t i = 0; i < h.polyCount; ++i, at += sizeof(TilePolygon))
    {
        // Fields are swapped by byte offset, so a change to a record's layout must be repeated
        // here.
        for (int k = 0; k < 12; ++k)
        {
            Swap16(at + 2 * k);
        }
        Swap32(at + 24);
    }
    for (int32_t i = 0; i < h.detailMeshCount; ++i, at += sizeof(TileDetailMesh))
    {
        Swap32(at);
        Swap32(at + 4);
        Swap16(at + 8);
        Swap16(at + 10);
    }
    SwapWords32(at, 3 * int64_t(h.detailVertCount));
    for (int32_t i = 0; i < h.detailTriCount; ++i, at += sizeof(TileDetailTriangle))
    {
        for (int k = 0; k < 4; ++k)
        {
            Swap16(at + 2 * k);
        }
    }
    for (int32_t i = 0; i < h.boundsNodeCount; ++i, at += sizeof(TileBoundsNode))
    {
        for (int k = 0; k < 6; ++k)
        {
            Swap16(at + 2 * k);
        }
        Swap32(at + 12);
    }
    return expected == size;
}
} // namespace VorlaNav
