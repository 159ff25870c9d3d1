/*
 * Runs an A* search over polygons and off-mesh entries that can be spread over several calls.
 * beginPathSearch seeds the node pool and open list with the start, stepPathSearch expands the
 * cheapest open nodes through their links, one of the two end functions turns the parent chain
 * round, and takePathSearchResult copies the references out and clears the search. These calls
 * share query.search, the main pool and the open list, so a query holds one search at a time. The
 * filter is kept by pointer and must outlive the stepping.
 */
#include "Runtime/Navigation/Mesh/NavPathSearch.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <cmath>

namespace VorlaNav
{
namespace
{
// Detail bits that survive when the state part of the status is rewritten, for example from
// running to succeeded.
constexpr NavStatus kCarriedDetails = DetailNodesExhausted | DetailGoalNotReached | DetailOutputFull;

void ClearSearch(dtNavMeshQuery& query)
{
    query.search = PathSearchState{};
}

// With equal ends the search finishes in beginPathSearch without creating a node. The end and take
// functions must test this before they touch bestNode or pathHead.
bool SameEnds(const PathSearchState& search)
{
    return search.startRef == search.endRef;
}

// Reverses the parent links in place, so that nodeParent afterwards leads from pathHead towards
// the given end node. The parents no longer describe a search in progress, which is why callers
// first replace the running status.
int EndChainAt(dtNavMeshQuery& query, SearchNode* end)
{
    int count = 0;
    query.search.pathHead = reverseNodeChain(*query.mainPool, end, &count);
    return count;
}
} // namespace

NavStatus beginPathSearch(dtNavMeshQuery& query, NavRef startRef, NavRef endRef, const float* startPosition,
                          const float* endPosition, const dtQueryFilter& filter)
{
    ClearSearch(query);
    PathSearchState& search = query.search;
    // Failure is stored first, so an early return below leaves a search that later calls recognise
    // as failed.
    search.status = StatusFailed;
    search.startRef = startRef;
    search.endRef = endRef;
    for (int k = 0; k < 3; ++k)
    {
        search.startPosition[k] = startPosition[k];
        search.endPosition[k] = endPosition[k];
    }
    search.filter = &filter;
    const dtNavMesh& mesh = *query.mesh;
    if (startRef == 0 || endRef == 0 || !refIsLive(mesh, startRef) || !refIsLive(mesh, endRef) ||
        query.mainPool == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    // The start is tested here because Relax applies the filter to link targets alone. The end is
    // tested there, when a link reaches it.
    if (!filter.passes(flagsOf(mesh, startRef)))
    {
        return StatusFailed;
    }
    if (startRef == endRef)
    {
        search.status = StatusSucceeded;
        return search.status;
    }
    resetPool(*query.mainPool);
    openListClear(*query.openList);

    // The start's heuristic is measured from the point of its polygon nearest the goal, not from
    // the start position.
    float nearest[3];
    if (statusFailed(nearestPointOnPolygon(query, startRef, endPosition, nearest)))
    {
        return StatusFailed;
    }
    const float h = kHeuristicScale * distance3D(endPosition, nearest);
    SearchNode* start = acquireNode(*query.mainPool, startRef);
    for (int k = 0; k < 3; ++k)
    {
        start->position[k] = startPosition[k];
    }
    start->cost = 0.0f;
    start->total = h;
    start->state = kNodeOpen;
    openListPush(*query.openList, start);

    search.status = StatusRunning;
    // With the start as first best node, endPathSearch has a chain to return even if no step ever
    // runs.
    search.bestNode = start;
    search.bestHeuristic = h;
    return StatusRunning;
}

namespace
{
// What the relaxation needs of a live polygon or entry, resolved once.
struct Resolved
{
    NavRef ref = 0;
    const dtMeshTile* tile = nullptr; // null for an entry
    const TilePolygon* poly = nullptr;
    const OffMeshEntry* entry = nullptr;

    uint32_t flags() const { return poly != nullptr ? poly->flags : entry->flags; }
};

// Returns false for a reference that is no longer live; out must not be used then beyond its ref.
bool Resolve(const dtNavMesh& mesh, NavRef ref, Resolved& out)
{
    out.ref = ref;
    if (refIsConnection(ref))
    {
        out.tile = nullptr;
        out.poly = nullptr;
        out.entry = connectionFromRef(mesh, ref);
        return out.entry != nullptr;
    }
    out.entry = nullptr;
    return !statusFailed(resolveRef(mesh, ref, &out.tile, &out.poly));
}

float CostFactor(const dtQueryFilter& filter, const Resolved& r)
{
    if (r.poly != nullptr)
    {
        return filter.areaCost(r.poly->area);
    }
    // An override of exactly -1 means none and falls back to the area's cost. Other values replace
    // it, so an override of 2.5 applies whatever the area.
    return r.entry->costOverride != -1.0f ? r.entry->costOverride : filter.areaCost(r.entry->area);
}

// The portal that link (from's link to to) crosses, as portalBetween gives it.
bool LinkPortal(const Resolved& from, const Resolved& to, const PolygonLink& link, float* left, float* right)
{
    // For a link to or from an entry, edge names the endpoint. Both portal ends get the same
    // snapped point, which makes a portal of zero width.
    if (from.entry != nullptr || to.entry != nullptr)
    {
        const OffMeshEntry* entry = from.entry != nullptr ? from.entry : to.entry;
        if (link.edge > 1)
        {
            return false;
        }
        copyPoint(left, entry->endpoints[link.edge].snapped);
        copyPoint(right, entry->endpoints[link.edge].snapped);
        return true;
    }
    const TilePolygon& poly = *from.poly;
    if (link.edge >= poly.vertCount)
    {
        return false;
    }
    const float* p0 = &from.tile->vertices[poly.verts[link.edge] * 3];
    // The modulo closes the outline: edge 4 of a five-sided polygon runs from vertex 4 to vertex
    // 0.
    const float* p1 = &from.tile->vertices[poly.verts[(link.edge + 1) % poly.vertCount] * 3];
    if (link.side == kLinkInternal || (link.portalMin == 0 && link.portalMax == 255))
    {
        copyPoint(left, p0);
        copyPoint(right, p1);
        return true;
    }
    // The factor is about 1/255, so a portal from 51 to 204 covers the edge from 0.2 to 0.8. With
    // 255 the rounded product can land just above 1, hence the cap on tMax.
    const float tMin = float(link.portalMin) * 0.003921569f;
    const float tMax = float(link.portalMax) * 0.003921569f;
    lerpPoint(left, p0, p1, tMin);
    lerpPoint(right, p0, p1, tMax < 1.0f ? tMax : 1.0f);
    return true;
}

// Tries to reach the link's target from current. It places the target on the portal when first
// seen, works out cost and heuristic, and opens or reopens the node if its total drops.
void Relax(dtNavMeshQuery& query, const Resolved& from, float fromCost, const PolygonLink& link, NavRef parentRef,
           SearchNode* current)
{
    PathSearchState& search = query.search;
    const NavRef n = link.target;
    const dtQueryFilter& filter = *search.filter;
    Resolved to;
    // The order matters: Resolve must succeed before flags() may be read. Skipping the parent
    // avoids stepping straight back.
    if (n == 0 || n == parentRef || !Resolve(*query.mesh, n, to) || !filter.passes(to.flags()))
    {
        return;
    }
    SearchNode* node = acquireNode(*query.mainPool, n);
    if (node == nullptr)
    {
        // A full pool does not stop the search. Nodes already held go on being expanded, and the
        // detail bit tells the caller that the result may be incomplete.
        search.status |= DetailNodesExhausted;
        return;
    }
    // A node that is neither open nor closed has no position yet. Later ways to the same node keep
    // the position from the first one, so their costs are compared at one point.
    const bool seen = (node->state & (kNodeOpen | kNodeClosed)) != 0;
    if (!seen)
    {
        float left[3], right[3];
        if (!LinkPortal(from, to, link, left, right))
        {
            return;
        }
        const float e[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
        const float lengthSq = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        float t = 0.0f;
        // The node goes to the portal point nearest the current position, kept 5% away from both
        // ends. On a portal 10 units long, a projection 0.2 from the left gives t = 0.02, which is
        // raised to 0.05 and lands at 0.5. Portals up to about 0.01 long, including those of
        // entries, use the left end and avoid dividing by almost nothing.
        if (lengthSq > 1e-4f)
        {
            t = (e[0] * (current->position[0] - left[0]) + e[1] * (current->position[1] - left[1]) +
                 e[2] * (current->position[2] - left[2])) /
                lengthSq;
            t = t > 0.05f ? (t < 0.95f ? t : 0.95f) : 0.05f; // NaN takes 0.05
        }
        lerpPoint(node->position, left, right, t);
    }
    float cost = current->cost + distance3D(node->position, current->position) * fromCost;
    float h = 0.0f;
    if (n == search.endRef)
    {
        // The last leg inside the end polygon is charged at that polygon's own factor, and h stays
        // 0. With current cost 10, a distance of 4 at factor 2 and a last leg of 3 at factor 1,
        // the total is 10 + 8 + 3 = 21.
        cost += distance3D(search.endPosition, node->position) * CostFactor(filter, to);
    }
    else if (seen && cost >= node->cost && nodeParent(*query.mainPool, node) != nullptr)
    {
        // A node reached before holds total = cost + h with the h this way would compute, and the
        // best heuristic already saw that h: a way no cheaper cannot lower its total. The start
        // node, the one without a parent, took its h from another query and is not skipped here.
        return;
    }
    else
    {
        float p[3];
        if (to.poly != nullptr)
        {
            nearestOutlinePoint(*to.tile, *to.poly, search.endPosition, p);
        }
        else
        {
            const float* a = to.entry->endpoints[0].snapped;
            const float* b = to.entry->endpoints[1].snapped;
            // An entry is judged by whichever endpoint lies nearer the goal.
            copyPoint(p, distanceSq3D(a, search.endPosition) < distanceSq3D(b, search.endPosition) ? a : b);
        }
        h = kHeuristicScale * distance3D(search.endPosition, p);
    }
    // The best node follows the heuristic alone, whether or not this way is cheaper.
    if (h < search.bestHeuristic)
    {
        search.bestHeuristic = h;
        search.bestNode = node;
    }
    const float total = cost + h;
    // On equal totals the earlier parent stays.
    if (seen && total >= node->total)
    {
        return;
    }
    setNodeParent(*query.mainPool, node, current);
    node->ref = n;
    node->cost = cost;
    node->total = total;
    // A closed node reached more cheaply is opened again, so the improvement can spread to its
    // neighbours.
    node->state &= ~kNodeClosed;
    // A node still in the open list must be moved, not pushed a second time. Its new total is
    // already stored, since the list orders by it.
    if ((node->state & kNodeOpen) != 0)
    {
        openListReprioritise(*query.openList, node);
    }
    else
    {
        node->state |= kNodeOpen;
        openListPush(*query.openList, node);
    }
}
} // namespace

// Relaxes a single neighbour outside the step loop. If current has no link to n, nothing happens
// and nothing is reported.
void expandNeighbour(dtNavMeshQuery& query, NavRef n, NavRef parentRef, SearchNode* current)
{
    Resolved from;
    const PolygonLink* link = linkBetween(*query.mesh, current->ref, n);
    if (link == nullptr || !Resolve(*query.mesh, current->ref, from))
    {
        return;
    }
    Relax(query, from, CostFactor(*query.search.filter, from), *link, parentRef, current);
}

NavStatus stepPathSearch(dtNavMeshQuery& query, int maxIterations, int* outIterations)
{
    PathSearchState& search = query.search;
    int iterations = 0;
    // A search that has finished, failed or never started returns its status unchanged, so calling
    // again is harmless.
    if ((search.status & StatusRunning) == 0)
    {
        if (outIterations != nullptr)
        {
            *outIterations = 0;
        }
        return search.status;
    }
    const dtNavMesh& mesh = *query.mesh;
    // Tiles may have gone since the last step, so both ends are checked again on each call.
    if (!refIsLive(mesh, search.startRef) || !refIsLive(mesh, search.endRef))
    {
        search.status = StatusFailed;
        if (outIterations != nullptr)
        {
            *outIterations = 0;
        }
        return search.status;
    }
    SearchOpenList& open = *query.openList;
    // Each popped node counts as one iteration. A limit of 0 does no work and leaves a search with
    // open nodes running.
    while (iterations < maxIterations && open.size > 0)
    {
        ++iterations;
        SearchNode* current = openListPop(open);
        current->state = (current->state & ~kNodeOpen) | kNodeClosed;
        // The goal ends the search when it is popped, not when first reached, because until then a
        // cheaper way may still replace its parent.
        if (current->ref == search.endRef)
        {
            search.bestNode = current;
            search.status = StatusSucceeded | (search.status & kCarriedDetails);
            break;
        }
        if (!refIsLive(mesh, current->ref))
        {
            search.status = StatusFailed;
            break;
        }
        const SearchNode* parent = nodeParent(*query.mainPool, current);
        // The start has no parent and yields 0, which matches no neighbour since Relax rejects a
        // target of 0 anyway.
        const NavRef parentRef = parent != nullptr ? parent->ref : 0;
        Resolved from;
        if (!Resolve(mesh, current->ref, from))
        {
            continue;
        }
        const float fromCost = CostFactor(*search.filter, from);
        // Polygons find their first link through the tile's table by polygon index; an entry
        // carries its own.
        const int32_t head =
            from.poly != nullptr ? from.tile->linkHeads[refIndex(current->ref)] : from.entry->firstLink;
        for (const PolygonLink* link = linkAt(mesh, head); link != nullptr; link = linkAt(mesh, link->next))
        {
            Relax(query, from, fromCost, *link, parentRef, current);
        }
    }
    // An empty open list means nothing more can be reached. This counts as success with bestNode
    // as the closest approach, and endPathSearch adds the detail that the goal was missed.
    if ((search.status & StatusRunning) != 0 && open.size == 0)
    {
        search.status = StatusSucceeded | (search.status & kCarriedDetails);
    }
    if (outIterations != nullptr)
    {
        *outIterations = iterations;
    }
    return search.status;
}

// Closes the search at the best node. It may be called while the search is still running and then
// gives a partial path.
NavStatus endPathSearch(dtNavMeshQuery& query, int* outCount)
{
    PathSearchState& search = query.search;
    if (outCount != nullptr)
    {
        *outCount = 0;
    }
    if (statusFailed(search.status) || search.status == 0)
    {
        ClearSearch(query);
        return StatusFailed;
    }
    const NavStatus details = search.status & kCarriedDetails;
    if (SameEnds(search))
    {
        if (outCount != nullptr)
        {
            *outCount = 1;
        }
        return StatusSucceeded | details;
    }
    search.status = StatusSucceeded | details;
    // This must be read before the chain is reversed into a result, as it is the one place that
    // marks a partial path.
    if (search.bestNode->ref != search.endRef)
    {
        search.status |= DetailGoalNotReached;
    }
    const int count = EndChainAt(query, search.bestNode);
    if (outCount != nullptr)
    {
        *outCount = count;
    }
    return search.status;
}

NavStatus endPathSearchFromPath(dtNavMeshQuery& query, const NavRef* existing, int existingCount, int* outCount)
{
    PathSearchState& search = query.search;
    if (outCount != nullptr)
    {
        *outCount = 0;
    }
    if (existing == nullptr || existingCount <= 0)
    {
        return StatusFailed;
    }
    if (statusFailed(search.status) || search.status == 0)
    {
        ClearSearch(query);
        return StatusFailed;
    }
    const NavStatus details = search.status & kCarriedDetails;
    if (SameEnds(search))
    {
        if (outCount != nullptr)
        {
            *outCount = 1;
        }
        return StatusSucceeded | details;
    }
    // Looks from the far end for the last reference of the existing path that has a node. If the
    // path is A, B, C, D and the search holds nodes for A and B alone, the result ends at B.
    for (int i = existingCount - 1; i >= 0; --i)
    {
        SearchNode* node = lookupNode(*query.mainPool, existing[i]);
        if (node == nullptr)
        {
            continue;
        }
        search.status = StatusSucceeded | details;
        const int count = EndChainAt(query, node);
        if (outCount != nullptr)
        {
            *outCount = count;
        }
        return search.status;
    }
    // No reference of the path has a node. The search is left as it was, so endPathSearch can
    // still be used.
    return StatusFailed;
}

NavStatus takePathSearchResult(dtNavMeshQuery& query, NavRef* outRefs, int* outCount, int maxRefs)
{
    PathSearchState& search = query.search;
    // A bad output buffer leaves the search untouched, and the caller can ask again.
    if (maxRefs < 1 || outRefs == nullptr)
    {
        return StatusFailed | DetailBadArgument;
    }
    if (statusFailed(search.status) || search.status == 0)
    {
        ClearSearch(query);
        return StatusFailed;
    }
    NavStatus details = search.status & kCarriedDetails;
    int count = 0;
    if (SameEnds(search))
    {
        outRefs[0] = search.startRef;
        count = 1;
    }
    else
    {
        // pathHead is set by the end functions, so one of them has to run before the result is
        // taken.
        if (search.pathHead == nullptr)
        {
            return StatusFailed;
        }
        for (const SearchNode* node = search.pathHead; node != nullptr; node = nodeParent(*query.mainPool, node))
        {
            // The test comes before the write, so a path that fits exactly is not marked as full.
            // A path of five with maxRefs 3 keeps the three references nearest the start.
            if (count == maxRefs)
            {
                details |= DetailOutputFull;
                break;
            }
            outRefs[count++] = node->ref;
        }
    }
    // Taking the result uses it up. The details and count are held in locals, so they outlast the
    // clearing.
    ClearSearch(query);
    if (outCount != nullptr)
    {
        *outCount = count;
    }
    return StatusSucceeded | details;
}
} // namespace VorlaNav
