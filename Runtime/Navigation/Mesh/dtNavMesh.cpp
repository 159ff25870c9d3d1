/*
 * Holds the navigation mesh's tiles and answers what a reference names. Tiles live in a pool and
 * are found by cell through hashed chains; each polygon heads a list of links drawn from a shared
 * pool. Inserting checks the blob, then links the tile inside, across its borders and to off-mesh
 * connections; erasing undoes these steps before the blob is released. A reference carries its
 * record's salt, which changes on erase, so old references stop resolving. A mesh must be created
 * and then initialized before it accepts tiles.
 */
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshBorderLinks.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavSlotPool.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace VorlaNav
{
// Floors instead of truncating, so that cells continue evenly below zero: -1 with tile size 32
// gives cell -1, where a plain cast would give 0. The clamp keeps the quotient within what an
// int32 can hold.
int32_t cellCoordinate(float value, float tileSize)
{
    float q = value / tileSize;
    // Written as a negation so that NaN, which fails every comparison, also takes this branch and
    // never reaches the cast.
    if (!(q >= -16777216.0f))
    {
        q = -16777216.0f;
    }
    else if (q > 16777216.0f)
    {
        q = 16777216.0f;
    }
    return int32_t(std::floor(q));
}

// Unsigned arithmetic lets negative coordinates wrap in a defined way. The mask works as a modulo
// just while the bucket count is a power of two. The set id stays out of the hash, so tiles of
// different sets in one cell share a chain, which tilesInCell relies on.
int lookupBucketOf(int32_t x, int32_t y)
{
    const uint32_t h = uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u;
    return int(h & uint32_t(kLookupBucketCount - 1));
}

// Returns null when memory runs out. The mesh has no lookup buckets yet, and insertTile and the
// cell lookups test for that.
dtNavMesh* createNavMesh()
{
    void* memory = navAlloc(sizeof(dtNavMesh));
    if (memory == nullptr)
    {
        return nullptr;
    }
    dtNavMesh* mesh = new (memory) dtNavMesh{};
    mesh->lookupBucketCount = kLookupBucketCount;
    mesh->lookupMask = kLookupBucketCount - 1;
    mesh->lookupBuckets = nullptr;
    mesh->liveTileCount = 0;
    mesh->activeConnectionHead = -1;
    mesh->offMeshRevision = 1;
    // The extent starts inverted, so the first tile inserted replaces all four values without a
    // special case.
    mesh->occupiedMinX = INT_MAX;
    mesh->occupiedMinY = INT_MAX;
    mesh->occupiedMaxX = INT_MIN;
    mesh->occupiedMaxY = INT_MIN;
    return mesh;
}

// Also fails on a mesh that already has its buckets, so it succeeds once per mesh. The parameters
// are stored after the allocation, which leaves the mesh unchanged on failure.
NavStatus initialize(dtNavMesh& mesh, const NavMeshParams& params)
{
    // A tile size of 0 would divide every cell computation by zero.
    if (!std::isfinite(params.tileSize) || params.tileSize <= 0.0f || !isFiniteNonNegative(params.walkableHeight) ||
        !isFiniteNonNegative(params.walkableRadius) || !isFiniteNonNegative(params.walkableClimb) ||
        !isFiniteNonNegative(params.cellSize) || mesh.lookupBuckets != nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    int32_t* buckets = static_cast<int32_t*>(navAlloc(sizeof(int32_t) * kLookupBucketCount));
    if (buckets == nullptr)
    {
        return StatusFailed | DetailNoMemory;
    }
    for (int i = 0; i < kLookupBucketCount; ++i)
    {
        buckets[i] = -1;
    }
    mesh.params = params;
    mesh.lookupBuckets = buckets;
    return StatusSucceeded;
}

// Accepts null. References and pointers into the mesh are dead afterwards, but blobs inserted
// without kTileOwnsData stay with whoever supplied them.
void destroyNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < mesh->tiles.capacity; ++i)
    {
        dtMeshTile& tile = mesh->tiles.records[i];
        // Erased slots have a null header and hold no memory of their own.
        if (tile.header == nullptr)
        {
            continue;
        }
        if (tile.flags & kTileOwnsData)
        {
            navFree(tile.data);
        }
        navFree(tile.linkHeads);
    }
    navFree(mesh->tiles.records);
    navFree(mesh->links.records);
    navFree(mesh->connections.records);
    navFree(mesh->lookupBuckets);
    // The object was built by placement new in navAlloc memory, so its destructor is run by hand
    // before the memory goes back.
    mesh->~dtNavMesh();
    navFree(mesh);
}

namespace
{
// Adds one link for each inner edge, in one direction; the way back comes from the neighbour's own
// edge word. The tile must already sit in the pool with its link heads at -1, since the references
// are built from its slot and salt.
void linkInternalEdges(dtNavMesh& mesh, dtMeshTile& tile)
{
    const NavRef base = tileRefOf(mesh, &tile);
    for (int32_t i = 0; i < tile.header->polyCount; ++i)
    {
        const TilePolygon& poly = tile.polygons[i];
        // Links are pushed at the head, so walking the edges backwards leaves the list in
        // ascending order: edges 3, 2, 1, 0 are pushed and read back as 0, 1, 2, 3.
        for (int e = poly.vertCount - 1; e >= 0; --e)
        {
            const uint16_t word = poly.neighbours[e];
            if (word == 0 || (word & kBorderEdge))
            {
                continue;
            }
            const int32_t index = takeLink(mesh);
            // When no link can be had the edge is left unconnected and the insertion goes on.
            if (index < 0)
            {
                continue;
            }
            PolygonLink& link = mesh.links.records[index];
            // The edge word is the polygon index plus one, so word 6 becomes the base reference
            // with index 5 in its low bits.
            link.target = base | NavRef(word - 1);
            link.edge = uint8_t(e);
            link.side = kLinkInternal;
            link.portalMin = 0;
            link.portalMax = 0;
            link.next = tile.linkHeads[i];
            tile.linkHeads[i] = index;
        }
    }
}

// The live record the reference names, whatever its polygon index; null otherwise.
dtMeshTile* LiveTileOf(const dtNavMesh& mesh, NavRef ref)
{
    if (ref == 0 || refKind(ref) != 0)
    {
        return nullptr;
    }
    const uint32_t index = refTileIndex(ref);
    if (index >= uint32_t(mesh.tiles.capacity))
    {
        return nullptr;
    }
    dtMeshTile& tile = mesh.tiles.records[index];
    // The salt rejects references from before an erase that reused this slot; the header test
    // rejects a slot that is free now.
    if (tile.salt != refSalt(ref) || tile.header == nullptr)
    {
        return nullptr;
    }
    return &tile;
}

} // namespace

// A negative result means no link could be taken, and callers must test for it before indexing the
// pool.
int32_t takeLink(dtNavMesh& mesh)
{
    return takeRecord(mesh.links, kMaxLinkRecords);
}

void giveLink(dtNavMesh& mesh, int32_t index)
{
    giveRecord(mesh.links, index);
}

// The checks run from cheap to costly, and none of them changes the mesh. On failure the data
// still belongs to the caller, whatever the flags say; on success it must stay in place until the
// tile is erased, because the record points into it.
NavStatus insertTile(dtNavMesh& mesh, uint8_t* data, int32_t size, int32_t flags, int32_t setId, NavRef* outRef)
{
    if (data == nullptr || size < int32_t(sizeof(TileBlobHeader)) || mesh.lookupBuckets == nullptr)
    {
        return StatusFailed;
    }
    TileBlobHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.magic != kTileMagic)
    {
        return StatusFailed | DetailBadMagic;
    }
    if (header.version != kTileVersion)
    {
        return StatusFailed | DetailBadVersion;
    }
    // One set may hold one tile per cell, while other sets may share the cell.
    if (tileAtCell(mesh, setId, header.x, header.y) != nullptr)
    {
        return StatusFailed;
    }
    if (tileBlobSize(header) != size)
    {
        return StatusFailed;
    }
    // The records are read in place.
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0)
    {
        return StatusFailed | DetailBadArgument;
    }
    // A temporary record lets the contents be checked before a slot is taken.
    dtMeshTile probe{};
    pointTileIntoBlob(probe, data);
    if (!validTileBlob(probe))
    {
        return StatusFailed | DetailBadArgument;
    }

    // The heads first, so that no failure after taking the record has to undo it.
    const int32_t polyCount = header.polyCount;
    // At least one element is requested, so a tile without polygons does not depend on what a
    // zero-sized allocation returns.
    int32_t* heads = static_cast<int32_t*>(navAlloc(sizeof(int32_t) * size_t(polyCount > 0 ? polyCount : 1)));
    if (heads == nullptr)
    {
        return StatusFailed | DetailNoMemory;
    }
    const int32_t index = takeRecord(mesh.tiles, kRefMaxTiles);
    if (index < 0)
    {
        navFree(heads);
        return StatusFailed | DetailNoMemory;
    }
    for (int32_t i = 0; i < polyCount; ++i)
    {
        heads[i] = -1;
    }

    dtMeshTile& tile = mesh.tiles.records[index];
    const int bucket = lookupBucketOf(header.x, header.y);
    // The new tile goes to the front of its bucket's chain, so lookups meet the latest insertion
    // first.
    tile.next = mesh.lookupBuckets[bucket];
    mesh.lookupBuckets[bucket] = index;
    pointTileIntoBlob(tile, data);
    tile.setId = setId;
    tile.data = data;
    tile.dataSize = size;
    tile.flags = flags;
    tile.linkHeads = heads;

    linkInternalEdges(mesh, tile);

    // Each neighbour is linked in both directions, with the side turned round for the second call.
    // Tiles of other sets in the neighbouring cells are handed over too, up to 32 per cell.
    for (int side = 0; side < 8; ++side)
    {
        const dtMeshTile* beside[32];
        const int count = tilesBesideCell(mesh, header.x, header.y, side, beside, 32);
        for (int k = 0; k < count; ++k)
        {
            dtMeshTile* other = const_cast<dtMeshTile*>(beside[k]);
            linkTileBorder(mesh, &mesh.tiles.records[index], other, side);
            linkTileBorder(mesh, other, &mesh.tiles.records[index], oppositeSide(side));
        }
    }

    // The extent widens before off-mesh entries look for polygons here: the searches are cut to it.
    mesh.occupiedMinX = header.x < mesh.occupiedMinX ? header.x : mesh.occupiedMinX;
    mesh.occupiedMinY = header.y < mesh.occupiedMinY ? header.y : mesh.occupiedMinY;
    mesh.occupiedMaxX = header.x > mesh.occupiedMaxX ? header.x : mesh.occupiedMaxX;
    mesh.occupiedMaxY = header.y > mesh.occupiedMaxY ? header.y : mesh.occupiedMaxY;
    reconnectInTile(mesh, mesh.tiles.records[index]);

    if (outRef != nullptr)
    {
        *outRef = tileRefOf(mesh, &mesh.tiles.records[index]);
    }
    ++mesh.liveTileCount;
    return StatusSucceeded;
}

// The links go while the tile is still live, because the calls below resolve references into it
// and read its header, which lies inside the blob. Only then may the data be freed and the salt
// changed.
NavStatus eraseTile(dtNavMesh& mesh, NavRef tileRef, uint8_t** outData, int32_t* outSize)
{
    dtMeshTile* tile = LiveTileOf(mesh, tileRef);
    if (tile == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    const int32_t index = tileIndexOf(mesh, tile);
    // Walks with a pointer to the index that leads to the tile, so removing the chain's first
    // entry and a later one is the same assignment.
    int32_t* link = &mesh.lookupBuckets[lookupBucketOf(tile->header->x, tile->header->y)];
    while (*link != -1 && *link != index)
    {
        link = &mesh.tiles.records[*link].next;
    }
    if (*link == index)
    {
        *link = tile->next;
    }

    // First the tile's own links go, with the links that answer them; then the neighbours' links
    // that had no counterpart here.
    unlinkTile(mesh, *tile);
    dropLinksIntoTile(mesh, *tile);
    detachConnectionsInTile(mesh, *tile);

    // Data the mesh owns is freed and reported as null and 0; otherwise the block and its size are
    // handed back, and releasing it is up to the caller.
    if (tile->flags & kTileOwnsData)
    {
        navFree(tile->data);
        if (outData != nullptr)
        {
            *outData = nullptr;
        }
        if (outSize != nullptr)
        {
            *outSize = 0;
        }
    }
    else
    {
        if (outData != nullptr)
        {
            *outData = tile->data;
        }
        if (outSize != nullptr)
        {
            *outSize = tile->dataSize;
        }
    }

    navFree(tile->linkHeads);
    // Salt and set id are saved because the reset below clears the whole record. The new salt must
    // survive it, or references to the erased tile could match the slot's next tenant.
    const uint32_t salt = nextSalt(tile->salt);
    const int32_t setId = tile->setId;
    *tile = dtMeshTile{};
    tile->setId = setId;
    tile->salt = salt;
    giveRecord(mesh.tiles, index);
    --mesh.liveTileCount;
    return StatusSucceeded;
}

const dtMeshTile* tileAtCell(const dtNavMesh& mesh, int32_t setId, int32_t x, int32_t y)
{
    if (mesh.lookupBuckets == nullptr)
    {
        return nullptr;
    }
    for (int32_t i = mesh.lookupBuckets[lookupBucketOf(x, y)]; i != -1; i = mesh.tiles.records[i].next)
    {
        const dtMeshTile& tile = mesh.tiles.records[i];
        // Different cells can fall into the same bucket, so the coordinates are compared as well
        // as the set.
        if (tile.header != nullptr && tile.header->x == x && tile.header->y == y && tile.setId == setId)
        {
            return &tile;
        }
    }
    return nullptr;
}

NavRef tileRefAtCell(const dtNavMesh& mesh, int32_t setId, int32_t x, int32_t y)
{
    return tileRefOf(mesh, tileAtCell(mesh, setId, x, y));
}

// Lists the tiles of all sets in the cell. It stops silently at max, so a result equal to max may
// be incomplete.
int tilesInCell(const dtNavMesh& mesh, int32_t x, int32_t y, const dtMeshTile** outTiles, int max)
{
    if (mesh.lookupBuckets == nullptr)
    {
        return 0;
    }
    int count = 0;
    for (int32_t i = mesh.lookupBuckets[lookupBucketOf(x, y)]; i != -1 && count < max; i = mesh.tiles.records[i].next)
    {
        const dtMeshTile& tile = mesh.tiles.records[i];
        if (tile.header != nullptr && tile.header->x == x && tile.header->y == y)
        {
            outTiles[count++] = &tile;
        }
    }
    return count;
}

// Sides count round the cell from +x, with even numbers for the axes and odd ones for the
// diagonals: side 3 of cell (5, 5) is (4, 6). Higher side numbers wrap through the mask.
int tilesBesideCell(const dtNavMesh& mesh, int32_t x, int32_t y, int side, const dtMeshTile** outTiles, int max)
{
    static const int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Wrapping steps: a cell at the end of the int range has no neighbour past it.
    const int64_t nx = int64_t(x) + kStepX[side & 7];
    const int64_t ny = int64_t(y) + kStepY[side & 7];
    if (nx < INT_MIN || nx > INT_MAX || ny < INT_MIN || ny > INT_MAX)
    {
        return 0;
    }
    return tilesInCell(mesh, int32_t(nx), int32_t(ny), outTiles, max);
}

// Checks the slot and salt but not the polygon index, so a non-null answer does not prove that the
// polygon exists.
const dtMeshTile* tileFromRef(const dtNavMesh& mesh, NavRef ref)
{
    return LiveTileOf(mesh, ref);
}

NavRef tileRefOf(const dtNavMesh& mesh, const dtMeshTile* tile)
{
    if (tile == nullptr)
    {
        return 0;
    }
    return makeTileRef(tile->salt, uint32_t(tileIndexOf(mesh, tile)));
}

// A live connection succeeds with null tile and polygon, so callers must test for that before
// following them. On failure the outputs are not written. A zero reference fails without
// DetailBadArgument, a dead one with it.
NavStatus resolveRef(const dtNavMesh& mesh, NavRef ref, const dtMeshTile** outTile, const TilePolygon** outPoly)
{
    if (ref == 0)
    {
        return StatusFailed;
    }
    if (refIsConnection(ref))
    {
        if (connectionFromRef(mesh, ref) == nullptr)
        {
            return StatusFailed | DetailBadArgument;
        }
        *outTile = nullptr;
        *outPoly = nullptr;
        return StatusSucceeded;
    }
    const dtMeshTile* tile = LiveTileOf(mesh, ref);
    if (tile == nullptr || refIndex(ref) >= uint32_t(tile->header->polyCount))
    {
        return StatusFailed | DetailBadArgument;
    }
    *outTile = tile;
    *outPoly = &tile->polygons[refIndex(ref)];
    return StatusSucceeded;
}

// Skips the salt and range tests, so the reference must be known to be live; a stale one would
// read whatever the slot holds now.
void resolveRefUnchecked(const dtNavMesh& mesh, NavRef ref, const dtMeshTile** outTile, const TilePolygon** outPoly)
{
    if (refIsConnection(ref))
    {
        *outTile = nullptr;
        *outPoly = nullptr;
        return;
    }
    const dtMeshTile* tile = &mesh.tiles.records[refTileIndex(ref)];
    *outTile = tile;
    *outPoly = &tile->polygons[refIndex(ref)];
}

bool refIsLive(const dtNavMesh& mesh, NavRef ref)
{
    if (ref == 0)
    {
        return false;
    }
    if (refIsConnection(ref))
    {
        return connectionFromRef(mesh, ref) != nullptr;
    }
    const dtMeshTile* tile = LiveTileOf(mesh, ref);
    return tile != nullptr && refIndex(ref) < uint32_t(tile->header->polyCount);
}

// Null stands both for a dead reference and for one without links.
const PolygonLink* firstLinkOf(const dtNavMesh& mesh, NavRef ref)
{
    if (refIsConnection(ref))
    {
        const OffMeshEntry* entry = connectionFromRef(mesh, ref);
        return entry != nullptr ? linkAt(mesh, entry->firstLink) : nullptr;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(mesh, ref, &tile, &poly)))
    {
        return nullptr;
    }
    return linkAt(mesh, tile->linkHeads[refIndex(ref)]);
}

// Either output may be null. A dead reference gives flags 0 and area 0, which a live polygon can
// have as well, so this is no test of whether it exists.
void flagsAndAreaOf(const dtNavMesh& mesh, NavRef ref, uint32_t* outFlags, uint8_t* outArea)
{
    uint32_t flags = 0;
    uint8_t area = 0;
    if (refIsConnection(ref))
    {
        if (const OffMeshEntry* entry = connectionFromRef(mesh, ref))
        {
            flags = entry->flags;
            area = entry->area;
        }
    }
    else
    {
        const dtMeshTile* tile = nullptr;
        const TilePolygon* poly = nullptr;
        if (!statusFailed(resolveRef(mesh, ref, &tile, &poly)))
        {
            flags = poly->flags;
            area = poly->area;
        }
    }
    if (outFlags != nullptr)
    {
        *outFlags = flags;
    }
    if (outArea != nullptr)
    {
        *outArea = area;
    }
}

uint32_t flagsOf(const dtNavMesh& mesh, NavRef ref)
{
    uint32_t flags = 0;
    flagsAndAreaOf(mesh, ref, &flags, nullptr);
    return flags;
}

uint8_t areaOf(const dtNavMesh& mesh, NavRef ref)
{
    uint8_t area = 0;
    flagsAndAreaOf(mesh, ref, nullptr, &area);
    return area;
}

// Returns the vertex count, or 0 for a connection or dead reference. The buffers need three floats
// per vertex and perEdge references per edge.
int polygonOutline(const dtNavMesh& mesh, NavRef ref, float* outVerts, NavRef* outNeighbours, int perEdge)
{
    if (refIsConnection(ref))
    {
        return 0;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(mesh, ref, &tile, &poly)))
    {
        return 0;
    }
    const int count = poly->vertCount;
    if (outVerts != nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            memcpy(&outVerts[i * 3], &tile->vertices[poly->verts[i] * 3], sizeof(float) * 3);
        }
    }
    if (outNeighbours != nullptr && perEdge > 0)
    {
        for (int i = 0; i < count * perEdge; ++i)
        {
            outNeighbours[i] = 0;
        }
        for (const PolygonLink* link = linkAt(mesh, tile->linkHeads[refIndex(ref)]); link != nullptr;
             link = linkAt(mesh, link->next))
        {
            if (refKind(link->target) != 0 || link->edge >= count)
            {
                continue;
            }
            // Each edge has its own run of slots, filled from the front: with perEdge 2, edge 3
            // uses slots 6 and 7. Zero marks a free slot, and links beyond the run are dropped.
            NavRef* slots = &outNeighbours[link->edge * perEdge];
            for (int s = 0; s < perEdge; ++s)
            {
                if (slots[s] == 0)
                {
                    slots[s] = link->target;
                    break;
                }
            }
        }
    }
    return count;
}

namespace
{
// Removes the first link to target from the list at head; answers the removed link's edge, or -1.
int RemoveFirstLinkTo(dtNavMesh& mesh, int32_t& head, NavRef target)
{
    for (int32_t* at = &head; *at != -1; at = &mesh.links.records[*at].next)
    {
        const int32_t index = *at;
        PolygonLink& link = mesh.links.records[index];
        if (link.target == target)
        {
            // The edge is read before the record returns to the pool, where its contents can no
            // longer be relied on.
            const int edge = link.edge;
            *at = link.next;
            giveLink(mesh, index);
            return edge;
        }
    }
    return -1;
}
} // namespace

// Removes one link per call, so two polygons joined by several links need one call for each. A
// dead owner or an absent link is ignored.
void dropLinkTo(dtNavMesh& mesh, NavRef owner, NavRef target)
{
    if (refIsConnection(owner))
    {
        OffMeshEntry* entry = const_cast<OffMeshEntry*>(connectionFromRef(mesh, owner));
        if (entry == nullptr)
        {
            return;
        }
        const int edge = RemoveFirstLinkTo(mesh, entry->firstLink, target);
        // A connection's link stores its endpoint number as the edge, so losing the link also
        // marks that end as unconnected. The -1 for no match falls outside the test.
        if (edge == 0 || edge == 1)
        {
            entry->endpoints[edge].connected = 0;
        }
        return;
    }
    const dtMeshTile* tile = nullptr;
    const TilePolygon* poly = nullptr;
    if (statusFailed(resolveRef(mesh, owner, &tile, &poly)))
    {
        return;
    }
    RemoveFirstLinkTo(mesh, tile->linkHeads[refIndex(owner)], target);
}

// Frees the whole list and, for each link, one link leading back from its target.
void unlinkList(dtNavMesh& mesh, int32_t& head, NavRef owner)
{
    int32_t index = head;
    // The list is detached before the walk, so a target that is the owner itself finds an empty
    // list and cannot free the records still being walked.
    head = -1;
    while (index != -1)
    {
        const NavRef target = mesh.links.records[index].target;
        const int32_t next = mesh.links.records[index].next;
        dropLinkTo(mesh, target, owner);
        giveLink(mesh, index);
        index = next;
    }
}

// The tile must still resolve here: links between two of its own polygons are dropped through the
// same reference lookup.
void unlinkTile(dtNavMesh& mesh, dtMeshTile& tile)
{
    const NavRef base = tileRefOf(mesh, &tile);
    for (int32_t i = 0; i < tile.header->polyCount; ++i)
    {
        unlinkList(mesh, tile.linkHeads[i], base | NavRef(i));
    }
}

// Sweeps up links from neighbouring tiles that unlinkTile could not reach, as when a link was made
// in one direction but none could be taken for the other.
void dropLinksIntoTile(dtNavMesh& mesh, const dtMeshTile& tile)
{
    const NavRef base = tileRefOf(mesh, &tile);
    for (int side = 0; side < 8; ++side)
    {
        const dtMeshTile* beside[32];
        const int count = tilesBesideCell(mesh, tile.header->x, tile.header->y, side, beside, 32);
        for (int k = 0; k < count; ++k)
        {
            const dtMeshTile& other = *beside[k];
            for (int32_t p = 0; p < other.header->polyCount; ++p)
            {
                for (int32_t* at = &other.linkHeads[p]; *at != -1;)
                {
                    const int32_t index = *at;
                    // Masking off the low 16 bits removes the polygon index, so links to polygon 5
                    // and polygon 9 of the tile both equal base.
                    if ((mesh.links.records[index].target & ~NavRef(0xFFFF)) == base)
                    {
                        *at = mesh.links.records[index].next;
                        // The cursor stays put after a removal, as it already leads to the
                        // following link; moving it on would skip that one.
                        giveLink(mesh, index);
                    }
                    else
                    {
                        at = &mesh.links.records[index].next;
                    }
                }
            }
        }
    }
}

} // namespace VorlaNav
