#pragma once

// The wall segments nearest an agent, nearest first, gathered from the polygons around it; the
// avoidance sampler steers clear of them.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMeshQuery;
class dtQueryFilter;

constexpr int kMaxBoundarySegments = 8;
constexpr int kMaxBoundaryPolygons = 16;
constexpr int kMaxPolygonWallSegments = 18;

struct BoundarySegment
{
    Vector3f p;
    Vector3f q;
    float distanceSq;
};

class AgentBoundary
{
public:
    AgentBoundary() { Reset(); }

    void Reset();
    void Update(NavRef firstPolygon, const Vector3f& centre, dtNavMeshQuery& query, const dtQueryFilter& filter,
                float range);
    // segment is 6 floats (p, q).
    void AddSegment(const float* segment, float distanceSq);

    const Vector3f& Centre() const { return m_Centre; }

    int SegmentCount() const { return m_SegmentCount; }

    const BoundarySegment& Segment(int i) const { return m_Segments[i]; }

private:
    Vector3f m_Centre;
    BoundarySegment m_Segments[kMaxBoundarySegments];
    int32_t m_SegmentCount = 0;
};
} // namespace VorlaNav
