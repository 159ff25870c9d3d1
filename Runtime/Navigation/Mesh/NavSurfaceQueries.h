#pragma once

// The local queries the crowd runs every update: slide a point toward a target on the surface,
// cast a segment across polygons, gather the non-overlapping polygons around a point and list a
// polygon's walls and portals. They use the query's small pool, so they may run while a sliced
// path search holds the main one, and never allocate. A zero or dead start reference fails with
// DetailBadArgument; a full output array reports DetailOutputFull.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMeshQuery;
class dtQueryFilter;

constexpr int kLocalQueueSize = 48;
constexpr int kMaxEdgeIntervals = 16;

struct SurfaceCastHit
{
    float t;           // 1 when the segment ends on the mesh, else where it leaves the last polygon
    float wallNormalX; // zero when no wall was hit
    float wallNormalZ;
    float cost;     // area costs along the way times the segment's 3D length
    NavRef lastRef; // the last polygon entered
    NavRef nextRef; // 0 at a wall, the polygon the filter refused, or lastRef at the end
};

struct EdgeInterval
{
    NavRef ref;
    int16_t portalMin;
    int16_t portalMax;
};

NavStatus slideAlongSurface(dtNavMeshQuery& query, NavRef startRef, const float* startPosition,
                            const float* targetPosition, const dtQueryFilter& filter, float* outPosition,
                            NavRef* outVisited, int* outVisitedCount, int maxVisited);
// outPathCount may be null.
NavStatus castSegment(dtNavMeshQuery& query, NavRef startRef, const float* startPosition, const float* endPosition,
                      const dtQueryFilter& filter, SurfaceCastHit* outHit, NavRef* outPath, int* outPathCount,
                      int maxPath);
// outParents may be null.
NavStatus gatherNeighbourhood(dtNavMeshQuery& query, NavRef startRef, const float* centre, const dtQueryFilter& filter,
                              NavRef* outRefs, NavRef* outParents, int* outCount, int maxRefs, float radius);
// Segments are 6 floats (start, end); with outSegmentRefs the portals are listed too, each with the
// polygon beyond it, and walls carry 0.
NavStatus polygonWallSegments(dtNavMeshQuery& query, NavRef ref, const dtQueryFilter& filter, float* outSegments,
                              NavRef* outSegmentRefs, int* outCount, int maxSegments);
// Keeps intervals ordered by their ends; ignored once kMaxEdgeIntervals are held.
void insertInterval(EdgeInterval* intervals, int& count, int16_t portalMin, int16_t portalMax, NavRef ref);
} // namespace VorlaNav
