#pragma once

// The shortest chain of corners from a start to an end position inside a corridor of polygons and
// off-mesh entries: the funnel over the portals between consecutive entries, in xz. Each corner
// carries a flag and the reference of what follows it. Nothing here allocates.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMeshQuery;

constexpr uint8_t kCornerStart = 1;
constexpr uint8_t kCornerEnd = 2;
constexpr uint8_t kCornerOffMesh = 4;

// The positions are taken as given, not moved onto the mesh. outFlags and outRefs may be null.
// A corridor that breaks (two entries no longer linked) ends at the last good polygon's point
// nearest the end, with DetailGoalNotReached.
NavStatus straightenPath(const dtNavMeshQuery& query, const float* startPosition, const float* endPosition,
                         const NavRef* corridor, int corridorCount, float* outPoints, uint8_t* outFlags,
                         NavRef* outRefs, int* outCount, int maxPoints);
} // namespace VorlaNav
