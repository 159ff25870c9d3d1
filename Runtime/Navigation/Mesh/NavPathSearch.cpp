#include "Runtime/Navigation/Mesh/NavPathSearch.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <cmath>

namespace VorlaNav
{
namespace
{
constexpr NavStatus kCarriedDetails = DetailNodesExhausted | DetailGoalNotReached | DetailOutputFull;

void ClearSearch(dtNavMeshQuery& query)
{
    query.search = PathSearchState{};
}

bool SameEnds(const PathSearchState& search)
{
    return search.startRef == search.endRef;
}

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
    search.bestNode = start;
    search.bestHeuristic = h;
    return StatusRunning;
}

void expandNeighbour(dtNavMeshQuery& query, NavRef n, NavRef parentRef, SearchNode* current)
{
    PathSearchState& search = query.search;
    const dtNavMesh& mesh = *query.mesh;
    const dtQueryFilter& filter = *search.filter;
    if (n == 0 || n == parentRef || !filter.passes(flagsOf(mesh, n)))
    {
        return;
    }
    SearchNode* node = acquireNode(*query.mainPool, n);
    if (node == nullptr)
    {
        search.status |= DetailNodesExhausted;
        return;
    }
    const bool seen = (node->state & (kNodeOpen | kNodeClosed)) != 0;
    if (!seen)
    {
        float left[3], right[3];
        if (statusFailed(portalBetween(query, current->ref, n, left, right)))
        {
            return;
        }
        const float e[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
        const float lengthSq = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        float t = 0.0f;
        if (lengthSq > 1e-4f)
        {
            t = (e[0] * (current->position[0] - left[0]) + e[1] * (current->position[1] - left[1]) +
                 e[2] * (current->position[2] - left[2])) /
                lengthSq;
            t = std::fmin(std::fmax(t, 0.05f), 0.95f);
        }
        for (int k = 0; k < 3; ++k)
        {
            node->position[k] = left[k] + e[k] * t;
        }
    }
    float cost =
        current->cost + distance3D(node->position, current->position) * costFactorOf(mesh, filter, current->ref);
    float h = 0.0f;
    if (n == search.endRef)
    {
        cost += distance3D(search.endPosition, node->position) * costFactorOf(mesh, filter, n);
    }
    else
    {
        float p[3];
        if (statusFailed(nearestPointOnOutline(query, n, search.endPosition, p)))
        {
            return;
        }
        h = kHeuristicScale * distance3D(search.endPosition, p);
    }
    if (h < search.bestHeuristic)
    {
        search.bestHeuristic = h;
        search.bestNode = node;
    }
    const float total = cost + h;
    if (seen && total >= node->total)
    {
        return;
    }
    setNodeParent(*query.mainPool, node, current);
    node->ref = n;
    node->cost = cost;
    node->total = total;
    node->state &= ~kNodeClosed;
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

NavStatus stepPathSearch(dtNavMeshQuery& query, int maxIterations, int* outIterations)
{
    PathSearchState& search = query.search;
    int iterations = 0;
    if ((search.status & StatusRunning) == 0)
    {
        if (outIterations != nullptr)
        {
            *outIterations = 0;
        }
        return search.status;
    }
    const dtNavMesh& mesh = *query.mesh;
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
    while (iterations < maxIterations && open.size > 0)
    {
        ++iterations;
        SearchNode* current = openListPop(open);
        current->state = (current->state & ~kNodeOpen) | kNodeClosed;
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
        const NavRef parentRef = parent != nullptr ? parent->ref : 0;
        for (const PolygonLink* link = firstLinkOf(mesh, current->ref); link != nullptr;
             link = linkAt(mesh, link->next))
        {
            expandNeighbour(query, link->target, parentRef, current);
        }
    }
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
    return StatusFailed;
}

NavStatus takePathSearchResult(dtNavMeshQuery& query, NavRef* outRefs, int* outCount, int maxRefs)
{
    PathSearchState& search = query.search;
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
        if (search.pathHead == nullptr)
        {
            return StatusFailed;
        }
        for (const SearchNode* node = search.pathHead; node != nullptr; node = nodeParent(*query.mainPool, node))
        {
            if (count == maxRefs)
            {
                details |= DetailOutputFull;
                break;
            }
            outRefs[count++] = node->ref;
        }
    }
    ClearSearch(query);
    if (outCount != nullptr)
    {
        *outCount = count;
    }
    return StatusSucceeded | details;
}
} // namespace VorlaNav
