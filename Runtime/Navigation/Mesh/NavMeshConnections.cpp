/*
 * Keeps the off-mesh connections of a mesh: pooled records on an active list, each joined to
 * polygons at its two endpoints. insertConnection fills a record and lets connectEndpoints attach
 * what it can; an endpoint that finds no polygon stays loose until reconnectInTile tries it again.
 * Links are stored in both the connection's list and the polygon's list, with the endpoint number
 * as their edge, and removal has to deal with both. References carry a salt, which eraseConnection
 * changes so that old ones stop resolving.
 */
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"

#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/NavSlotPool.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <cmath>
#include <cstring>

namespace VorlaNav
{
namespace
{
OffMeshEntry* LiveConnection(const dtNavMesh& mesh, NavRef ref)
{
    // The cast only serves callers that already hold the mesh as mutable; the lookup itself is
    // shared with the const functions.
    return const_cast<OffMeshEntry*>(connectionFromRef(mesh, ref));
}

NavRef RefOfEntry(const dtNavMesh& mesh, int32_t index)
{
    return makeConnectionRef(mesh.connections.records[index].salt, uint32_t(index));
}

// Clearing the low 16 bits of a link's target removes the polygon index and leaves the tile's base
// reference to compare.
bool LinksInto(const dtNavMesh& mesh, int32_t entryIndex, int endpoint, const dtMeshTile& tile)
{
    const NavRef base = tileRefOf(mesh, &tile);
    for (const PolygonLink* link = linkAt(mesh, mesh.connections.records[entryIndex].firstLink); link != nullptr;
         link = linkAt(mesh, link->next))
    {
        if (link->edge == endpoint && (link->target & ~NavRef(0xFFFF)) == base)
        {
            return true;
        }
    }
    return false;
}

// Puts a link at the front of the list that head refers to, which may belong to a connection or to
// a polygon. When no record is to be had the list stays as it was.
void PushLink(dtNavMesh& mesh, int32_t& head, NavRef target, int edge)
{
    const int32_t index = takeLink(mesh);
    if (index < 0)
    {
        return;
    }
    PolygonLink& link = mesh.links.records[index];
    link.target = target;
    link.edge = uint8_t(edge);
    link.side = kLinkInternal;
    link.portalMin = 0;
    link.portalMax = 0;
    link.next = head;
    head = index;
}
} // namespace

void advanceOffMeshRevision(dtNavMesh& mesh)
{
    // Counting on from -1 would give 0, so that step goes to 1 instead. The sum is done unsigned
    // because signed overflow is undefined.
    mesh.offMeshRevision = mesh.offMeshRevision == -1 ? 1 : int32_t(uint32_t(mesh.offMeshRevision) + 1u);
}

void cellOf(const dtNavMesh& mesh, const float* position, int32_t& outX, int32_t& outY)
{
    outX = cellCoordinate(position[0], mesh.params.tileSize);
    outY = cellCoordinate(position[2], mesh.params.tileSize);
}

const OffMeshEntry* connectionFromRef(const dtNavMesh& mesh, NavRef ref)
{
    // The index is checked before the record is read; the salt then tells a current reference from
    // one to an earlier use of the same slot.
    if (!refIsConnection(ref) || refIndex(ref) >= uint32_t(mesh.connections.capacity))
    {
        return nullptr;
    }
    const OffMeshEntry& entry = mesh.connections.records[refIndex(ref)];
    return entry.salt == refSalt(ref) ? &entry : nullptr;
}

// Attaches each endpoint that is still loose and leaves connected ones alone, so it can be called
// repeatedly without doubling links.
void connectEndpoints(dtNavMesh& mesh, int32_t entryIndex)
{
    const NavMeshParams& params = mesh.params;
    const float half[3] = {params.walkableRadius, params.walkableClimb, params.walkableRadius};
    const NavRef entryRef = RefOfEntry(mesh, entryIndex);
    for (int e = 0; e < 2; ++e)
    {
        OffMeshEntry& entry = mesh.connections.records[entryIndex];
        OffMeshEndpoint& endpoint = entry.endpoints[e];
        if (endpoint.connected)
        {
            continue;
        }
        float nearest[3];
        const NavRef polyRef = findNearestPoly(mesh, endpoint.position, half, nearest);
        if (polyRef == 0)
        {
            continue;
        }
        const float dx = nearest[0] - endpoint.position[0];
        const float dy = nearest[1] - endpoint.position[1];
        const float dz = nearest[2] - endpoint.position[2];
        // The search covers a box, but the reach is a circle: with a radius of 0.5, an offset of
        // 0.4 in both x and z fits the box, yet 0.32 exceeds 0.25 and is refused.
        if (dx * dx + dz * dz > params.walkableRadius * params.walkableRadius || std::fabs(dy) > params.walkableClimb)
        {
            continue;
        }
        const dtMeshTile* tile = nullptr;
        const TilePolygon* poly = nullptr;
        if (statusFailed(resolveRef(mesh, polyRef, &tile, &poly)) || tile == nullptr)
        {
            continue;
        }
        memcpy(endpoint.snapped, nearest, sizeof(nearest));
        PushLink(mesh, entry.firstLink, polyRef, e);
        // The polygon's link is what leads onto the connection. The start always gets one, the end
        // only when the connection is bidirectional, which keeps a one-way connection from being
        // entered at its end.
        if (e == 0 || (entry.direction & kConnectionBidirectional))
        {
            PushLink(mesh, tile->linkHeads[refIndex(polyRef)], entryRef, e);
        }
        endpoint.connected = 1;
    }
}

// Returns 0 on refusal. A valid reference does not mean that either endpoint is attached, since
// connectEndpoints may find no polygon near them.
NavRef insertConnection(dtNavMesh& mesh, const OffMeshEntryParams& params)
{
    // The queries index their 32 area costs with it.
    if (mesh.liveTileCount == 0 || params.area > 31)
    {
        return 0;
    }
    const int32_t index = takeRecord(mesh.connections, kRefMaxEntries);
    if (index < 0)
    {
        return 0;
    }
    OffMeshEntry& entry = mesh.connections.records[index];
    // The salt has to survive the reset: it belongs to the slot, and starting it over could make
    // references to an erased connection match again.
    const uint32_t salt = entry.salt;
    entry = OffMeshEntry{};
    entry.salt = salt;
    entry.next = mesh.activeConnectionHead;
    mesh.activeConnectionHead = index;

    memcpy(entry.endpoints[0].position, params.start, sizeof(params.start));
    memcpy(entry.endpoints[1].position, params.end, sizeof(params.end));
    entry.radius = params.radius;
    entry.costOverride = params.costOverride;
    entry.direction = params.direction;
    entry.flags = params.flags;
    entry.area = params.area;
    entry.linkType = params.linkType;
    entry.userId = params.userId;
    entry.firstLink = -1;
    // The cells are kept so that reconnectInTile and detachConnectionsInTile can pick endpoints by
    // tile without a spatial search.
    for (OffMeshEndpoint& endpoint : entry.endpoints)
    {
        cellOf(mesh, endpoint.position, endpoint.cellX, endpoint.cellY);
    }

    connectEndpoints(mesh, index);
    advanceOffMeshRevision(mesh);
    return RefOfEntry(mesh, index);
}

// Leaves the record on the active list with both endpoints marked loose, so a later
// connectEndpoints may attach them again.
void unlinkConnection(dtNavMesh& mesh, int32_t entryIndex)
{
    unlinkList(mesh, mesh.connections.records[entryIndex].firstLink, RefOfEntry(mesh, entryIndex));
    for (OffMeshEndpoint& endpoint : mesh.connections.records[entryIndex].endpoints)
    {
        endpoint.connected = 0;
    }
}

NavStatus eraseConnection(dtNavMesh& mesh, NavRef ref)
{
    OffMeshEntry* entry = LiveConnection(mesh, ref);
    if (entry == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    const int32_t index = int32_t(refIndex(ref));
    // Has to run before the salt changes, because the links are found by the connection's current
    // reference.
    unlinkConnection(mesh, index);
    // Walks the addresses of the next fields, so removing the head needs no special case. This
    // must be done before giveRecord takes the record back.
    for (int32_t* at = &mesh.activeConnectionHead; *at != -1; at = &mesh.connections.records[*at].next)
    {
        if (*at == index)
        {
            *at = mesh.connections.records[index].next;
            break;
        }
    }
    // From here on, references handed out for this connection fail in connectionFromRef.
    entry->salt = nextSalt(entry->salt);
    giveRecord(mesh.connections, index);
    advanceOffMeshRevision(mesh);
    return StatusSucceeded;
}

// Gives the endpoints in the direction of travel for someone arriving from polyRef. A stale
// entryRef adds DetailBadArgument, while a live connection with no link to that polygon gives a
// bare StatusFailed; both leave the outputs untouched.
NavStatus connectionEndpoints(const dtNavMesh& mesh, NavRef polyRef, NavRef entryRef, float* outStart, float* outEnd)
{
    const OffMeshEntry* entry = connectionFromRef(mesh, entryRef);
    if (entry == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    for (const PolygonLink* link = linkAt(mesh, entry->firstLink); link != nullptr; link = linkAt(mesh, link->next))
    {
        if (link->target != polyRef)
        {
            continue;
        }
        // Edge 0 means polyRef is at the start, so the order stays; from the other end it is
        // swapped. The positions are those given at insertion, not the snapped ones.
        const int from = link->edge == 0 ? 0 : 1;
        memcpy(outStart, entry->endpoints[from].position, sizeof(float) * 3);
        memcpy(outEnd, entry->endpoints[1 - from].position, sizeof(float) * 3);
        return StatusSucceeded;
    }
    return StatusFailed;
}

NavStatus setConnectionCost(dtNavMesh& mesh, NavRef ref, float cost)
{
    OffMeshEntry* entry = LiveConnection(mesh, ref);
    if (entry == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    // All negative values, and NaN, are stored as the single value -1: a cost of -3 becomes -1,
    // while 0 is kept as a real cost.
    entry->costOverride = cost >= 0.0f ? cost : -1.0f;
    advanceOffMeshRevision(mesh);
    return StatusSucceeded;
}

NavStatus setConnectionFlags(dtNavMesh& mesh, NavRef ref, uint32_t flags)
{
    OffMeshEntry* entry = LiveConnection(mesh, ref);
    if (entry == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    entry->flags = flags;
    advanceOffMeshRevision(mesh);
    return StatusSucceeded;
}

NavStatus connectionUserId(const dtNavMesh& mesh, NavRef ref, int32_t* outId)
{
    const OffMeshEntry* entry = connectionFromRef(mesh, ref);
    if (entry == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    // With a null outId the call only tells whether the reference is live.
    if (outId != nullptr)
    {
        *outId = entry->userId;
    }
    return StatusSucceeded;
}

// Tries again the loose endpoints whose own cell is that of the tile. The tile needs its header,
// and its polygons must already be findable through the mesh.
void reconnectInTile(dtNavMesh& mesh, const dtMeshTile& tile)
{
    const int32_t x = tile.header->x;
    const int32_t y = tile.header->y;
    for (int32_t i = mesh.activeConnectionHead; i != -1; i = mesh.connections.records[i].next)
    {
        for (const OffMeshEndpoint& endpoint : mesh.connections.records[i].endpoints)
        {
            if (!endpoint.connected && endpoint.cellX == x && endpoint.cellY == y)
            {
                // One call handles both endpoints, so the second need not be looked at.
                connectEndpoints(mesh, i);
                break;
            }
        }
    }
}

// Cuts the links of endpoints that lie in the tile's cell or are attached to one of its polygons.
// It reads the header and the tile's reference, so it has to run while both are still valid.
void detachConnectionsInTile(dtNavMesh& mesh, const dtMeshTile& tile)
{
    const int32_t x = tile.header->x;
    const int32_t y = tile.header->y;
    for (int32_t i = mesh.activeConnectionHead; i != -1; i = mesh.connections.records[i].next)
    {
        const NavRef entryRef = RefOfEntry(mesh, i);
        for (int e = 0; e < 2; ++e)
        {
            const OffMeshEndpoint& endpoint = mesh.connections.records[i].endpoints[e];
            // An endpoint may have attached to a polygon of a tile beside its own cell.
            if (!endpoint.connected || ((endpoint.cellX != x || endpoint.cellY != y) && !LinksInto(mesh, i, e, tile)))
            {
                continue;
            }
            // Looks for one link of this endpoint, drops it and starts again from the head, since
            // a removal changes the list being walked. The target is copied out first for the same
            // reason.
            for (;;)
            {
                NavRef target = 0;
                for (const PolygonLink* link = linkAt(mesh, mesh.connections.records[i].firstLink); link != nullptr;
                     link = linkAt(mesh, link->next))
                {
                    if (link->edge == e)
                    {
                        target = link->target;
                        break;
                    }
                }
                if (target == 0)
                {
                    break;
                }
                // Both directions go: the connection's link to the polygon, and the polygon's link
                // back, which exists only where the endpoint can be entered.
                dropLinkTo(mesh, entryRef, target);
                dropLinkTo(mesh, target, entryRef);
            }
        }
    }
}
} // namespace VorlaNav
