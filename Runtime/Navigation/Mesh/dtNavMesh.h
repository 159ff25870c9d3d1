#pragma once

// The in-memory navigation mesh: tiles on a square grid of cells in the xz plane, the links that
// join their polygons, and the off-mesh entries. Polygons and entries are addressed by NavRef;
// every record lives in a pool addressed by index, and references carry the record's salt so a
// stale one is refused in constant time. No operation locks: readers may share a mesh while
// nothing changes it.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"

namespace VorlaNav
{
constexpr int32_t kLookupBucketCount = 1024;

struct dtNavMesh
{
    int32_t lookupBucketCount;
    int32_t lookupMask;
    int32_t* lookupBuckets; // tile index heads, -1 empty
    SlotPool<dtMeshTile> tiles;
    int32_t liveTileCount;
    SlotPool<PolygonLink> links;
    SlotPool<OffMeshEntry> connections;
    int32_t activeConnectionHead; // -1 none
    int32_t offMeshRevision;
    // Widened by every inserted tile, never narrowed.
    int32_t occupiedMinX;
    int32_t occupiedMinY;
    int32_t occupiedMaxX;
    int32_t occupiedMaxY;
    NavMeshParams params;
};

// Sides of a cell: 0 (+x), 1 (+x +y), 2 (+y), 3 (-x +y), 4 (-x), 5 (-x -y), 6 (-y), 7 (+x -y); a
// cell's y is the world z direction.
inline int oppositeSide(int side)
{
    return (side + 4) & 7;
}

int lookupBucketOf(int32_t x, int32_t y);
// Floor of value / tileSize, the quotient clamped to +-16777216 first (NaN to the low end).
int32_t cellCoordinate(float value, float tileSize);

dtNavMesh* createNavMesh();
// Refuses a tile size that is not a positive finite number, and negative or non-finite walkable
// height, radius, climb or cell size.
NavStatus initialize(dtNavMesh& mesh, const NavMeshParams& params);
void destroyNavMesh(dtNavMesh* mesh);

// Flags kTileOwnsData hands the data to the mesh. The whole blob is checked before anything is
// stored; a refused blob stays the caller's and the mesh is unchanged.
NavStatus insertTile(dtNavMesh& mesh, uint8_t* data, int32_t size, int32_t flags, int32_t setId, NavRef* outRef);
// A tile that owns its data frees it and reports null and 0; otherwise the inserted data and size.
NavStatus eraseTile(dtNavMesh& mesh, NavRef tileRef, uint8_t** outData, int32_t* outSize);

const dtMeshTile* tileAtCell(const dtNavMesh& mesh, int32_t setId, int32_t x, int32_t y);
NavRef tileRefAtCell(const dtNavMesh& mesh, int32_t setId, int32_t x, int32_t y);
// Every live tile at the cell whatever its set id, in chain order, at most max.
int tilesInCell(const dtNavMesh& mesh, int32_t x, int32_t y, const dtMeshTile** outTiles, int max);
int tilesBesideCell(const dtNavMesh& mesh, int32_t x, int32_t y, int side, const dtMeshTile** outTiles, int max);
const dtMeshTile* tileFromRef(const dtNavMesh& mesh, NavRef ref);
NavRef tileRefOf(const dtNavMesh& mesh, const dtMeshTile* tile);

inline int32_t tileIndexOf(const dtNavMesh& mesh, const dtMeshTile* tile)
{
    return int32_t(tile - mesh.tiles.records);
}

// An off-mesh entry resolves with both outputs null.
NavStatus resolveRef(const dtNavMesh& mesh, NavRef ref, const dtMeshTile** outTile, const TilePolygon** outPoly);
// Only for references known to be live.
void resolveRefUnchecked(const dtNavMesh& mesh, NavRef ref, const dtMeshTile** outTile, const TilePolygon** outPoly);
bool refIsLive(const dtNavMesh& mesh, NavRef ref);
const PolygonLink* firstLinkOf(const dtNavMesh& mesh, NavRef ref);

inline const PolygonLink* linkAt(const dtNavMesh& mesh, int32_t index)
{
    return index >= 0 && index < mesh.links.capacity ? &mesh.links.records[index] : nullptr;
}

uint32_t flagsOf(const dtNavMesh& mesh, NavRef ref);
uint8_t areaOf(const dtNavMesh& mesh, NavRef ref);
void flagsAndAreaOf(const dtNavMesh& mesh, NavRef ref, uint32_t* outFlags, uint8_t* outArea);
// Copies the polygon's vertices (3 floats each) when outVerts is given; with outNeighbours
// (vertex count x perEdge slots) fills each edge's slots with its linked polygons in list order.
int polygonOutline(const dtNavMesh& mesh, NavRef ref, float* outVerts, NavRef* outNeighbours, int perEdge);

// Removes the owner's first link to target and gives it back to the pool; an off-mesh owner's
// endpoint named by that link becomes unconnected.
void dropLinkTo(dtNavMesh& mesh, NavRef owner, NavRef target);
// Gives back every link of the list that starts at head, each with its back link in the target.
void unlinkList(dtNavMesh& mesh, int32_t& head, NavRef owner);
// Removes every link of the tile's polygons with its back link.
void unlinkTile(dtNavMesh& mesh, dtMeshTile& tile);
// Removes the links of neighbouring tiles into the tile, back links or not: border matching is not
// symmetric (an edge keeps at most four matches), so some have no partner for unlinkTile to find.
void dropLinksIntoTile(dtNavMesh& mesh, const dtMeshTile& tile);

// Link pool records; -1 when none can be taken.
int32_t takeLink(dtNavMesh& mesh);
void giveLink(dtNavMesh& mesh, int32_t index);

} // namespace VorlaNav
