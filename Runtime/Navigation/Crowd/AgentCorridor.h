#pragma once

// An agent's way across the mesh: the polygons from the one it stands on to its target's, with
// its position and target on them. The crowd moves it with the agent, shortens it when a straighter
// way opens, reads its corners for steering and carries it over off-mesh links. Only the path
// buffer allocates, and only when a longer path must be held.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMesh;
struct dtNavMeshQuery;
class dtQueryFilter;

constexpr uint8_t kCorridorValid = 1;
constexpr uint8_t kCorridorPartial = 2;

constexpr int kMaxMoveVisited = 16;
constexpr int kMaxVisibilityPolygons = 32;
constexpr int kTopologyIterations = 8;
constexpr int kMaxTopologyPolygons = 8;
constexpr float kCornerSkipDistanceSq = 0.0001f; // 0.01 in xz

class AgentCorridor
{
public:
    AgentCorridor() = default;
    ~AgentCorridor();

    AgentCorridor(const AgentCorridor&) = delete;
    AgentCorridor& operator=(const AgentCorridor&) = delete;

    // The capacity is also the growth step; false, with no buffer, when it cannot be allocated.
    bool Init(const dtNavMesh& mesh, int capacity);
    // Room for a path of `capacity` polygons ahead of need, in whole growth steps; the growth step
    // stays. False, keeping the buffer, when it cannot grow.
    bool Reserve(int capacity);
    // 0 leaves an invalid corridor of one empty entry.
    void Reset(NavRef polygon, const Vector3f& point);
    void Clear();
    // A count below 1 clears; a path longer than the buffer that cannot grow is cut to it.
    void SetPath(const Vector3f& target, const dtNavMeshQuery& query, const NavRef* polygons, int count, bool partial);
    void MoveToTarget();
    void MovePosition(const Vector3f& point, dtNavMeshQuery& query, const dtQueryFilter& filter);
    // outPositions holds 3 floats a corner; outFlags is required, outPolygons may be null.
    NavStatus FindCorners(float* outPositions, uint8_t* outFlags, NavRef* outPolygons, int* outCount, int maxCorners,
                          const dtNavMeshQuery& query) const;
    void OptimizeVisibility(const Vector3f& next, dtNavMeshQuery& query, const dtQueryFilter& filter);
    bool OptimizeTopology(dtNavMeshQuery& query, const dtQueryFilter& filter);
    bool MoveOverOffMeshLink(NavRef link, Vector3f& outStart, Vector3f& outEnd, const dtNavMeshQuery& query);
    // Once the link is crossed the path starts at the polygon beyond it again: a move along the surface
    // cannot start on a link. A path of the link alone becomes invalid, to be planned anew.
    void LeaveOffMeshLink(NavRef link);
    bool TryMoveTarget(NavRef polygon, const Vector3f& point);
    bool IsStale() const;
    void MarkStale(bool stale);
    void SetValid(bool valid);

    const Vector3f& Position() const { return m_Position; }

    const Vector3f& Target() const { return m_Target; }

    const NavRef* Path() const { return m_Path; }

    int PathCount() const { return m_PathCount; }

    int PathCapacity() const { return m_PathCapacity; }

    NavRef FirstPolygon() const { return m_PathCount > 0 ? m_Path[0] : 0; }

    NavRef LastPolygon() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }

    bool IsValid() const { return (m_Flags & kCorridorValid) != 0; }

    bool IsPartial() const { return (m_Flags & kCorridorPartial) != 0; }

    int32_t MeshStamp() const { return m_MeshStamp; }

private:
    int32_t CurrentRevision() const;

    Vector3f m_Position;
    Vector3f m_Target;
    const dtNavMesh* m_Mesh = nullptr;
    NavRef* m_Path = nullptr;
    int32_t m_PathCount = 0;
    int32_t m_PathCapacity = 0;
    int32_t m_GrowthStep = 32;
    uint8_t m_Flags = 0;
    int32_t m_MeshStamp = 0;
};

// The path after a move that visited v[0] (the old first polygon) to v[m - 1] (where the move
// ended), cut to the capacity; answers the new count.
int MergeMoveIntoPathStart(NavRef* path, int count, int capacity, const NavRef* visited, int visitedCount);
// The path after a shortcut from its first polygon along visited; unchanged when the shortcut
// rejoins the path at its own first polygon.
int MergeShortcutIntoPathStart(NavRef* path, int count, int capacity, const NavRef* visited, int visitedCount);
} // namespace VorlaNav
