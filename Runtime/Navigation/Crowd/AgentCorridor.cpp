/*
 * Maintains a polygon path in one growable buffer together with a position, a target, flags and a
 * mesh revision stamp. Init must succeed before the path can be used; Reset or SetPath then fill
 * it, and moves and shortcuts splice newly visited polygons into its front through the two merge
 * functions. Most queries start from the first polygon, so that entry has to stay the one holding
 * the position. The stamp is compared with the mesh's off-mesh revision to tell whether the path
 * may be outdated.
 */
#include "Runtime/Navigation/Crowd/AgentCorridor.h"

#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/NavSurfaceQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <algorithm>
#include <cstring>

namespace VorlaNav
{
namespace
{
// The highest path index whose polygon the visited list holds, and the lowest visited index of it.
bool FindFurthestCommon(const NavRef* path, int count, const NavRef* visited, int visitedCount, int& pathIndex,
                        int& visitedIndex)
{
    // Searching the path from its end makes the splice skip as many old polygons as possible, even
    // when a polygon occurs twice.
    for (int i = count - 1; i >= 0; --i)
    {
        for (int j = 0; j < visitedCount; ++j)
        {
            if (visited[j] == path[i])
            {
                pathIndex = i;
                visitedIndex = j;
                return true;
            }
        }
    }
    return false;
}

float DistanceSqXZ(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}
} // namespace

// The visited polygons go in reversed, because the agent now stands on the last of them and the
// path leads on from there. For path A B C D and visited A B E, the common polygon is B (i = 1, j
// = 1), and the result is E B C D: the agent can step back through B to C.
int MergeMoveIntoPathStart(NavRef* path, int count, int capacity, const NavRef* visited, int visitedCount)
{
    int i = 0, j = 0;
    if (!FindFurthestCommon(path, count, visited, visitedCount, i, j))
    {
        return count;
    }
    // The head has priority: when capacity runs short, polygons are lost from the target's end.
    const int head = std::min(visitedCount - j, capacity);
    const int tail = std::clamp(count - (i + 1), 0, capacity - head);
    // The tail must move before the head is written, which could otherwise overwrite it.
    memmove(path + head, path + i + 1, sizeof(NavRef) * size_t(tail));
    for (int k = 0; k < head; ++k)
    {
        path[k] = visited[visitedCount - 1 - k];
    }
    return head + tail;
}

// Here visited keeps its order, since the agent is still on its first polygon. For path A B C D
// and visited A E C, the common polygon is C (i = 2, j = 2); A E is copied in front of C D, giving
// A E C D. visited must not overlap path, as it is copied with memcpy.
int MergeShortcutIntoPathStart(NavRef* path, int count, int capacity, const NavRef* visited, int visitedCount)
{
    int i = 0, j = 0;
    if (!FindFurthestCommon(path, count, visited, visitedCount, i, j) || j == 0)
    {
        return count;
    }
    const int head = std::min(j, capacity);
    const int tail = std::clamp(count - i, 0, capacity - head);
    memmove(path + head, path + i, sizeof(NavRef) * size_t(tail));
    memcpy(path, visited, sizeof(NavRef) * size_t(head));
    return head + tail;
}

AgentCorridor::~AgentCorridor()
{
    navFree(m_Path);
    m_Path = nullptr;
    m_PathCount = 0;
}

int32_t AgentCorridor::CurrentRevision() const
{
    return m_Mesh != nullptr ? m_Mesh->offMeshRevision : 0;
}

// The mesh is kept by pointer and read by later revision checks, so it must outlive its use here.
// A failed Init leaves capacity 0, on which Reset and Clear do nothing.
bool AgentCorridor::Init(const dtNavMesh& mesh, int capacity)
{
    navFree(m_Path);
    m_Path = nullptr;
    m_PathCount = 0;
    m_PathCapacity = 0;
    m_Mesh = &mesh;
    if (capacity <= 0)
    {
        return false;
    }
    m_Path = static_cast<NavRef*>(navAlloc(sizeof(NavRef) * size_t(capacity)));
    if (m_Path == nullptr)
    {
        return false;
    }
    m_PathCapacity = capacity;
    m_GrowthStep = capacity;
    m_Flags = kCorridorValid;
    m_MeshStamp = CurrentRevision();
    return true;
}

bool AgentCorridor::Reserve(int capacity)
{
    if (capacity <= m_PathCapacity)
    {
        return true;
    }
    if (m_Path == nullptr || m_GrowthStep <= 0)
    {
        return false;
    }
    // Rounds up to whole steps: 70 with a step of 32 gives 96. The 64-bit sum cannot overflow, and
    // results beyond INT32_MAX are refused. Growing may move the buffer, so pointers from Path()
    // must be fetched again.
    const int64_t grown = (int64_t(capacity) + m_GrowthStep - 1) / m_GrowthStep * m_GrowthStep;
    void* buffer = grown <= INT32_MAX ? navRealloc(m_Path, sizeof(NavRef) * size_t(grown)) : nullptr;
    if (buffer == nullptr)
    {
        return false;
    }
    m_Path = static_cast<NavRef*>(buffer);
    m_PathCapacity = int32_t(grown);
    return true;
}

void AgentCorridor::Reset(NavRef polygon, const Vector3f& point)
{
    if (m_PathCapacity < 1)
    {
        return;
    }
    m_Path[0] = polygon;
    m_PathCount = 1;
    if (polygon != 0)
    {
        m_Position = point;
        m_Target = point;
        m_Flags = kCorridorValid;
    }
    else
    {
        // Position and target keep their old values, so an invalid corridor still tells where the
        // agent was.
        m_Flags = 0;
    }
    m_MeshStamp = CurrentRevision();
}

void AgentCorridor::Clear()
{
    if (m_PathCapacity < 1)
    {
        return;
    }
    m_Path[0] = 0;
    m_PathCount = 1;
    m_Flags = 0;
    m_MeshStamp = CurrentRevision();
}

// Replaces path, target and flags but not the position, so the polygons should start at the one
// the agent stands on. Setting a path leaves the mesh stamp alone: a corridor marked stale stays
// so until MarkStale(false), Reset or Clear.
void AgentCorridor::SetPath(const Vector3f& target, const dtNavMeshQuery& query, const NavRef* polygons, int count,
                            bool partial)
{
    m_Target = target;
    if (count < 1 || polygons == nullptr)
    {
        Clear();
        return;
    }
    // A caller may hand in part of this corridor's own path: it holds no more than the buffer, so
    // nothing grows (which would move it).
    if (m_Path != nullptr && polygons >= m_Path && polygons < m_Path + m_PathCapacity)
    {
        // Limits the read to the buffer's end: with capacity 32 and polygons at index 30, at most
        // 2 entries are taken.
        count = std::min(count, int(m_Path + m_PathCapacity - polygons));
    }
    if (count > m_PathCapacity && m_GrowthStep > 0)
    {
        const int64_t grown = (int64_t(count) + m_GrowthStep - 1) / m_GrowthStep * m_GrowthStep;
        void* buffer = grown <= INT32_MAX ? navRealloc(m_Path, sizeof(NavRef) * size_t(grown)) : nullptr;
        if (buffer != nullptr)
        {
            m_Path = static_cast<NavRef*>(buffer);
            m_PathCapacity = int32_t(grown);
        }
    }
    const int kept = std::min(count, m_PathCapacity);
    if (kept < 1)
    {
        return;
    }
    // The source may overlap the destination when it is part of this path, which rules out memcpy.
    memmove(m_Path, polygons, sizeof(NavRef) * size_t(kept));
    m_PathCount = kept;
    m_Flags = kCorridorValid | (partial ? kCorridorPartial : 0);
    float height = 0.0f;
    // Puts the target on the surface of the last kept polygon; if that polygon has no height
    // there, the caller's y stays.
    if (statusSucceeded(polygonHeightAt(query, m_Path[kept - 1], &m_Target.x, &height)))
    {
        m_Target.y = height;
    }
}

void AgentCorridor::MoveToTarget()
{
    m_Position = m_Target;
    if (m_PathCount > 0)
    {
        // Only the target's polygon remains, matching the new position.
        m_Path[0] = m_Path[m_PathCount - 1];
        m_PathCount = 1;
    }
}

void AgentCorridor::MovePosition(const Vector3f& point, dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    // Only xz counts as movement; a change in height alone is ignored.
    if (point.x == m_Position.x && point.z == m_Position.z)
    {
        return;
    }
    NavRef visited[kMaxMoveVisited];
    int visitedCount = 0;
    Vector3f result;
    const NavStatus status = slideAlongSurface(query, FirstPolygon(), &m_Position.x, &point.x, filter, &result.x,
                                               visited, &visitedCount, kMaxMoveVisited);
    // Path and position stay as they were, but the corridor is no longer valid.
    if (statusFailed(status))
    {
        SetValid(false);
        return;
    }
    // The merge must come before the height lookup below, which reads the new first polygon.
    m_PathCount = MergeMoveIntoPathStart(m_Path, m_PathCount, m_PathCapacity, visited, visitedCount);
    float height = 0.0f;
    if (statusSucceeded(polygonHeightAt(query, FirstPolygon(), &result.x, &height)))
    {
        result.y = height;
    }
    m_Position = result;
}

// Strings corners from position to target, drops leading ones the agent has practically reached
// and ends the list at the first off-mesh corner. maxCorners applies before the dropping, so fewer
// corners may come back than fit, even none.
NavStatus AgentCorridor::FindCorners(float* outPositions, uint8_t* outFlags, NavRef* outPolygons, int* outCount,
                                     int maxCorners, const dtNavMeshQuery& query) const
{
    *outCount = 0;
    int count = 0;
    const NavStatus status = straightenPath(query, &m_Position.x, &m_Target.x, m_Path, m_PathCount, outPositions,
                                            outFlags, outPolygons, &count, maxCorners);
    if (statusFailed(status))
    {
        return status;
    }
    int skip = 0;
    // A corner 0.005 away has a squared distance of 0.000025 and is skipped; an off-mesh corner is
    // kept however near, because the crossing must still be seen.
    while (skip < count && (outFlags[skip] & kCornerOffMesh) == 0 &&
           DistanceSqXZ(&outPositions[skip * 3], &m_Position.x) <= kCornerSkipDistanceSq)
    {
        ++skip;
    }
    if (skip > 0)
    {
        count -= skip;
        memmove(outPositions, outPositions + skip * 3, sizeof(float) * 3 * size_t(count));
        memmove(outFlags, outFlags + skip, size_t(count));
        if (outPolygons != nullptr)
        {
            memmove(outPolygons, outPolygons + skip, sizeof(NavRef) * size_t(count));
        }
    }
    for (int k = 0; k < count; ++k)
    {
        if ((outFlags[k] & kCornerOffMesh) != 0)
        {
            // Corners past a link cannot be steered to until it has been crossed.
            count = k + 1;
            break;
        }
    }
    *outCount = count;
    // Of the detail bits only this one is passed on to the caller.
    return StatusSucceeded | (status & DetailGoalNotReached);
}

// Casts along the surface toward next and, if the cast gets there, replaces the path's front with
// the polygons it crossed. The position does not change.
void AgentCorridor::OptimizeVisibility(const Vector3f& next, dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    NavRef crossed[kMaxVisibilityPolygons];
    int crossedCount = 0;
    SurfaceCastHit hit;
    const NavStatus status = castSegment(query, FirstPolygon(), &m_Position.x, &next.x, filter, &hit, crossed,
                                         &crossedCount, kMaxVisibilityPolygons);
    // One crossed polygon means no portal was passed and nothing can be shortened. Written as !(t
    // > 0.99), the test also rejects a NaN.
    if (statusFailed(status) || crossedCount <= 1 || !(hit.t > 0.99f))
    {
        return;
    }
    m_PathCount = MergeShortcutIntoPathStart(m_Path, m_PathCount, m_PathCapacity, crossed, crossedCount);
}

// Runs a short path search between the path's ends and splices its result into the front. The
// steps work on search state kept in the query, so another search on the same query must not come
// between them. True means a result was merged, even if the path came out the same.
bool AgentCorridor::OptimizeTopology(dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    // Two polygons or fewer leave nothing between the ends to replace.
    if (m_PathCount < 3)
    {
        return false;
    }
    NavRef found[kMaxTopologyPolygons];
    int foundCount = 0;
    NavStatus status = beginPathSearch(query, FirstPolygon(), LastPolygon(), &m_Position.x, &m_Target.x, filter);
    if (!statusFailed(status))
    {
        status = stepPathSearch(query, kTopologyIterations, nullptr);
    }
    if (!statusFailed(status))
    {
        // The search stops after a few iterations and may not reach the target, so its result is
        // ended against the current path, where the merge can rejoin it.
        status = endPathSearchFromPath(query, m_Path, m_PathCount, nullptr);
    }
    if (!statusFailed(status))
    {
        status = takePathSearchResult(query, found, &foundCount, kMaxTopologyPolygons);
    }
    if (statusFailed(status) || foundCount <= 0)
    {
        return false;
    }
    m_PathCount = MergeShortcutIntoPathStart(m_Path, m_PathCount, m_PathCapacity, found, foundCount);
    return true;
}

bool AgentCorridor::MoveOverOffMeshLink(NavRef link, Vector3f& outStart, Vector3f& outEnd, const dtNavMeshQuery& query)
{
    int k = 0;
    while (k < m_PathCount && m_Path[k] != link)
    {
        ++k;
    }
    // The check for 0 is needed because a cleared corridor holds one entry of 0, which the search
    // above would match.
    if (link == 0 || k == m_PathCount)
    {
        return false;
    }
    // The polygon before the link decides which end is entered and must be read before the move
    // below overwrites it.
    const NavRef before = k > 0 ? m_Path[k - 1] : 0;
    // The link becomes the first polygon. If the endpoints cannot be found below, the path stays
    // cut this way and the position is unchanged.
    memmove(m_Path, m_Path + k, sizeof(NavRef) * size_t(m_PathCount - k));
    m_PathCount -= k;
    const dtNavMesh& mesh = *query.mesh;
    if (before != 0)
    {
        if (statusFailed(connectionEndpoints(mesh, before, link, &outStart.x, &outEnd.x)))
        {
            return false;
        }
    }
    else
    {
        // No polygon names the side the link is entered from, and none of the link's own links
        // targets 0: a two-way link is entered at the end nearer the agent, a one-way one at its start.
        const OffMeshEntry* entry = connectionFromRef(mesh, link);
        if (entry == nullptr)
        {
            return false;
        }
        int from = 0;
        if ((entry->direction & kConnectionBidirectional) != 0 &&
            DistanceSqXZ(entry->endpoints[1].position, &m_Position.x) <
                DistanceSqXZ(entry->endpoints[0].position, &m_Position.x))
        {
            from = 1;
        }
        memcpy(&outStart.x, entry->endpoints[from].position, sizeof(float) * 3);
        memcpy(&outEnd.x, entry->endpoints[1 - from].position, sizeof(float) * 3);
    }
    // The position jumps to the far end at once; LeaveOffMeshLink later removes the link from the
    // path.
    m_Position = outEnd;
    return true;
}

void AgentCorridor::LeaveOffMeshLink(NavRef link)
{
    if (link == 0 || m_PathCount < 1 || m_Path[0] != link)
    {
        return;
    }
    if (m_PathCount == 1)
    {
        SetValid(false);
        return;
    }
    memmove(m_Path, m_Path + 1, sizeof(NavRef) * size_t(m_PathCount - 1));
    --m_PathCount;
}

// Accepts a new target without replanning only if it lies on the path's last polygon and the mesh
// revision is the one stamped; otherwise nothing changes.
bool AgentCorridor::TryMoveTarget(NavRef polygon, const Vector3f& point)
{
    if (m_PathCount < 1 || polygon != m_Path[m_PathCount - 1] || m_MeshStamp != CurrentRevision())
    {
        return false;
    }
    m_Target = point;
    return true;
}

bool AgentCorridor::IsStale() const
{
    // Stamp 0 means stale whatever the revision is, which also covers a corridor that was never
    // initialised.
    return m_MeshStamp == 0 || m_MeshStamp != CurrentRevision();
}

void AgentCorridor::MarkStale(bool stale)
{
    m_MeshStamp = stale ? 0 : CurrentRevision();
}

void AgentCorridor::SetValid(bool valid)
{
    // Changes just this bit, so a partial path stays marked partial.
    m_Flags = valid ? uint8_t(m_Flags | kCorridorValid) : uint8_t(m_Flags & ~kCorridorValid);
}
} // namespace VorlaNav
