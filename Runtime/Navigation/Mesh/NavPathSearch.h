#pragma once

// The sliced A* search over polygons and off-mesh entries: begin, step a bounded number of
// iterations per call, end, take the corridor. Nodes sit on the portals between polygons; costs
// are distances times the filter's area costs. The state lives in the query's main pool and open
// list; every step checks that what it reads is still live, so tiles may be erased between steps.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMeshQuery;
class dtQueryFilter;
struct SearchNode;

constexpr float kHeuristicScale = 0.999f;

// The filter is kept by pointer until the search is taken or begun anew.
NavStatus beginPathSearch(dtNavMeshQuery& query, NavRef startRef, NavRef endRef, const float* startPosition,
                          const float* endPosition, const dtQueryFilter& filter);
NavStatus stepPathSearch(dtNavMeshQuery& query, int maxIterations, int* outIterations);
// Relaxes the link from the current node to neighbour n (internal to the step, open for tests).
void expandNeighbour(dtNavMeshQuery& query, NavRef n, NavRef parentRef, SearchNode* current);
NavStatus endPathSearch(dtNavMeshQuery& query, int* outCount);
// Ends at the furthest polygon of an existing corridor that the search reached.
NavStatus endPathSearchFromPath(dtNavMeshQuery& query, const NavRef* existing, int existingCount, int* outCount);
// maxRefs below 1 fails with DetailBadArgument and keeps the search.
NavStatus takePathSearchResult(dtNavMeshQuery& query, NavRef* outRefs, int* outCount, int maxRefs);
} // namespace VorlaNav
