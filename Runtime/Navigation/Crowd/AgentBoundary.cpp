/*
 * Collects the walls around a point into a small fixed array sorted by squared xz distance. Update
 * starts over, gathers nearby polygons through the query and hands their impassable edges within
 * range to AddSegment, which keeps the order and drops the farthest entry once the array is full.
 */
#include "Runtime/Navigation/Crowd/AgentBoundary.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavSurfaceQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <cfloat>
#include <cmath>

namespace VorlaNav
{
void AgentBoundary::Reset()
{
    // Squared distances from this centre to real positions overflow to infinity, so it reads as
    // far from everything.
    m_Centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    m_SegmentCount = 0;
}

void AgentBoundary::Update(NavRef firstPolygon, const Vector3f& centre, dtNavMeshQuery& query,
                           const dtQueryFilter& filter, float range)
{
    if (firstPolygon == 0)
    {
        Reset();
        return;
    }
    m_Centre = centre;
    m_SegmentCount = 0;
    NavRef polygons[kMaxBoundaryPolygons];
    int polygonCount = 0;
    gatherNeighbourhood(query, firstPolygon, &centre.x, filter, polygons, nullptr, &polygonCount, kMaxBoundaryPolygons,
                        range);
    const float rangeSq = range * range;
    const dtNavMesh& mesh = *query.mesh;
    float segments[kMaxPolygonWallSegments * 6];
    NavRef behind[kMaxPolygonWallSegments];
    for (int i = 0; i < polygonCount; ++i)
    {
        int segmentCount = 0;
        polygonWallSegments(query, polygons[i], filter, segments, behind, &segmentCount, kMaxPolygonWallSegments);
        for (int k = 0; k < segmentCount; ++k)
        {
            // A portal into a polygon the agent may enter is no wall.
            if (behind[k] != 0 && filter.passes(flagsOf(mesh, behind[k])))
            {
                continue;
            }
            const float* s = &segments[k * 6];
            float t = 0.0f;
            // The edge holds p in floats 0 to 2 and q in 3 to 5; height plays no part in the
            // distance.
            const float distanceSq = pointSegmentDistanceSq2D(&centre.x, s, s + 3, t);
            if (distanceSq > rangeSq)
            {
                continue;
            }
            AddSegment(s, distanceSq);
        }
    }
}

void AgentBoundary::AddSegment(const float* segment, float distanceSq)
{
    // NaN passes the range test in Update, since comparing it is false, and would then be inserted
    // at the front.
    if (std::isnan(distanceSq))
    {
        return;
    }
    // When full, a newcomer must be strictly nearer than the last entry; a tie is refused.
    if (m_SegmentCount >= kMaxBoundarySegments && !(distanceSq < m_Segments[m_SegmentCount - 1].distanceSq))
    {
        return;
    }
    int at = 0;
    while (at < m_SegmentCount && m_Segments[at].distanceSq < distanceSq)
    {
        ++at;
    }
    // With room left the tail shifts into a new slot; when full, last is the final index and the
    // shift overwrites the farthest entry.
    const int last = m_SegmentCount < kMaxBoundarySegments ? m_SegmentCount : kMaxBoundarySegments - 1;
    for (int k = last; k > at; --k)
    {
        m_Segments[k] = m_Segments[k - 1];
    }
    m_Segments[at] =
        BoundarySegment{{segment[0], segment[1], segment[2]}, {segment[3], segment[4], segment[5]}, distanceSq};
    if (m_SegmentCount < kMaxBoundarySegments)
    {
        ++m_SegmentCount;
    }
}
} // namespace VorlaNav
