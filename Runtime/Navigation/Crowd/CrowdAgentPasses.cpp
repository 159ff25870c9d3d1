// The per-agent steps of the crowd's update. A pass sees one slice of the active list and that
// slice's query; it writes only its own agents and reads other agents only where an earlier step
// finished with them.
#include "Runtime/Core/Utilities/Prefetch.h"
#include "Runtime/Navigation/Carving/ObstacleFootprint.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/NavSurfaceQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace VorlaNav
{
namespace
{
// RepairCorridor tests no more than this many polygons from the front of the path, so a polygon
// that stops passing further ahead is noticed once the agent has come closer to it.
constexpr int kCheckedPathPolygons = 8;
// How many polygons behind the blocked one are tried as a place to rejoin the old path. With the
// blocked one at index 3, indices 4 to 23 are looked at.
constexpr int kRepairLookahead = 20;
// Budget for the single stepPathSearch call of a repair, which bounds what one agent can cost
// within a pass.
constexpr int kRepairIterations = 128;
// The most polygons a detour may contribute. The merge buffer in RepairCorridor is sized with it,
// so the two must change together.
constexpr int kRepairPolygons = 128;
// Size of the stack array that receives grid ids. The query is told this limit, so ids beyond it
// take no part in the choice of neighbours.
constexpr int kMaxGridQueryIds = 64;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float DistanceXZSq(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

float DistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return std::sqrt(DistanceXZSq(a, b));
}

// Drops y before measuring, so a slope does not shorten the horizontal direction. A vector without
// horizontal length gives the default vector instead of a division by zero, and callers then get
// no movement from it.
Vector3f NormalizedXZ(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3f(v.x / length, 0.0f, v.z / length) : Vector3f();
}

// Steps towards the target by at most maxDelta, in all three axes and without overshooting. From
// (0,0,0) to (3,0,4) the length is 5, so a maxDelta of 1 gives (0.6, 0, 0.8).
Vector3f MoveTowards(const Vector3f& v, const Vector3f& target, float maxDelta)
{
    const Vector3f delta = target - v;
    const float length = Magnitude(delta);
    // Returning the target itself makes the value settle exactly, without rounding residue. The
    // zero test keeps the division below defined even if maxDelta is negative.
    if (length <= maxDelta || length == 0.0f)
    {
        return target;
    }
    return v + delta * (maxDelta / length);
}

// Most agents touch nobody, so an overlap iteration leaves their footprints as the copy it writes
// already holds them from the iteration before last; storing only what differs (bit for bit) keeps
// those lines valid in the other threads' caches, which read them in the next iteration.
void StoreIfChanged(OverlapFootprint& stored, const OverlapFootprint& value)
{
    // A byte comparison needs every byte of the footprint to be set, which is why the writers also
    // fill the unused field. Values that are equal but differ in bits, such as 0 and -0, merely
    // cost one more store.
    if (std::memcmp(&stored, &value, sizeof(OverlapFootprint)) != 0)
    {
        stored = value;
    }
}

bool PolygonPasses(const dtNavMesh& mesh, const dtQueryFilter& filter, NavRef ref)
{
    // Reference 0 stands for no polygon and is refused before its flags are looked up.
    return ref != 0 && filter.passes(flagsOf(mesh, ref));
}

// Whether an agent not on a link has come near enough to the off-mesh link at its last corner to
// wait for it or enter it.
bool NearOffMeshLink(const CrowdAgent& agent, float dt)
{
    const int last = agent.cornerCount - 1;
    // Just the last corner is examined, so a link counts once the corner list ends at it. Without
    // corners, last is -1 and the array must not be read.
    if (last < 0 || (agent.cornerFlags[last] & kCornerOffMesh) == 0)
    {
        return false;
    }
    // Two distances count as near: 2.25 radii, or what the agent covers in one step. With radius
    // 0.5 the reach is 1.125. An agent 1.5 away at speed 10 and dt 0.2 travels 2 and would run
    // past the link, so the second test catches it. Squares are compared to avoid square roots.
    const float reach = 2.25f * agent.params.radius;
    const float distanceSq = DistanceXZSq(agent.position, agent.cornerPositions[last]);
    const float speedSq =
        agent.velocity.x * agent.velocity.x + agent.velocity.y * agent.velocity.y + agent.velocity.z * agent.velocity.z;
    return distanceSq < reach * reach || distanceSq < dt * dt * speedSq;
}
} // namespace

// Length of the way left, measured in 3D along the corners. Infinity means the end is not in sight
// yet: the corner list stops before it, or there are no corners and the corridor has other than
// one polygon. Steer compares the result with stoppingDistance, so infinity never stops an agent.
float CrowdManager::RemainingDistance(const CrowdAgent& agent)
{
    const int n = agent.cornerCount;
    if (n > 0)
    {
        if ((agent.cornerFlags[n - 1] & kCornerEnd) == 0)
        {
            return kInfinity;
        }
        float sum = Magnitude(agent.cornerPositions[0] - agent.position);
        for (int i = 1; i < n; ++i)
        {
            sum += Magnitude(agent.cornerPositions[i] - agent.cornerPositions[i - 1]);
        }
        return sum;
    }
    // Inside a single polygon the straight line to the target is the way itself, so no corners are
    // needed.
    return agent.corridor.PathCount() == 1 ? Magnitude(agent.corridor.Target() - agent.position) : kInfinity;
}

// Straight horizontal distance to the end of the path, never more than limit. Getting limit back
// means "at least that far, or end not known", so callers test for a result below limit. Unlike
// RemainingDistance it does not follow the corners.
float CrowdManager::DistanceToPathEnd(const CrowdAgent& agent, float limit)
{
    const int n = agent.cornerCount;
    if (n > 0)
    {
        if ((agent.cornerFlags[n - 1] & kCornerEnd) == 0)
        {
            return limit;
        }
        return std::min(limit, DistanceXZ(agent.position, agent.cornerPositions[n - 1]));
    }
    return std::min(limit, DistanceXZ(agent.position, agent.corridor.Target()));
}

// Refreshes the corners and remainingDistance together, so the distance always belongs to the
// stored corners. Steering needs the status and passes a pointer for it; the surface step passes
// null.
void CrowdManager::FindCorners(CrowdAgent& agent, dtNavMeshQuery& query, NavStatus* outStatus) const
{
    int count = 0;
    // The corners are written as one run of floats starting at the first x, which relies on
    // Vector3f being three packed floats.
    const NavStatus status = agent.corridor.FindCorners(&agent.cornerPositions[0].x, agent.cornerFlags,
                                                        agent.cornerRefs, &count, kMaxCorners, query);
    // A failed search leaves no corners, so nobody steers by stale ones. The clamp keeps later
    // indexing with cornerCount - 1 inside the arrays.
    agent.cornerCount = statusFailed(status) ? 0 : std::clamp(count, 0, kMaxCorners);
    agent.remainingDistance = RemainingDistance(agent);
    if (outStatus != nullptr)
    {
        *outStatus = status;
    }
}

// Keeps a corridor usable after polygons stopped passing the filter. A blocked first polygon is
// replaced by the nearest passable one. Then the first blocked polygon l within the checked
// stretch is found, a polygon o behind it where the path can be rejoined, and a short search
// bridges the two. The new path is the part before l, the detour, and the part after o. Whatever
// cannot be bridged ends in reset, which asks for a whole new path.
void CrowdManager::RepairCorridor(CrowdAgent& agent, const dtQueryFilter& filter, dtNavMeshQuery& query)
{
    AgentCorridor& corridor = agent.corridor;
    Vector3f position = agent.position;
    NavRef first = corridor.FirstPolygon();
    bool replaced = false;
    // Gives up the path: the agent stands idle on the given polygon, and what was derived from the
    // old corridor (walls, corners, neighbours, target reference, distance, desired velocity) is
    // dropped with it. It captures position by reference, so it uses the corrected place once that
    // has been set.
    auto reset = [&](NavRef polygon)
    {
        corridor.Reset(polygon, position);
        agent.position = position;
        // Asking for a path and leaving the queue go together: a request queued for the old
        // corridor must not count as the one now needed.
        agent.flags = uint8_t((agent.flags | kAgentNeedsPath) & ~kAgentQueued);
        agent.boundary.Reset();
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
        agent.targetRef = 0;
        agent.state = kAgentIdle;
        agent.remainingDistance = -1.0f;
        agent.desiredVelocity.x = 0.0f;
        agent.desiredVelocity.z = 0.0f;
    };
    if (!PolygonPasses(*m_Mesh, filter, first))
    {
        NavRef nearestRef = 0;
        Vector3f nearest;
        findNearestPoly(query, &position.x, &m_SearchExtents.x, filter, &nearestRef, &nearest.x);
        // Nothing passable lies within the search extents, so the agent keeps its position and
        // gets a corridor without a polygon.
        if (nearestRef == 0)
        {
            reset(0);
            return;
        }
        // The local position and the agent's move together, because the detour search and reset
        // below start from the local one.
        position = nearest;
        agent.position = nearest;
        first = nearestRef;
        replaced = true;
    }
    const int n = corridor.PathCount();
    const NavRef* path = corridor.Path();
    int l = -1;
    for (int k = replaced ? 1 : 0; k < std::min(n, kCheckedPathPolygons); ++k)
    {
        if (!PolygonPasses(*m_Mesh, filter, path[k]))
        {
            l = k;
            break;
        }
    }
    if (l < 0)
    {
        if (replaced)
        {
            // Only the first polygon was lost: the stand-in takes its place.
            if (n <= 1)
            {
                // No further polygons exist to preserve, so a corridor of the one new polygon is
                // enough.
                corridor.Reset(first, position);
                return;
            }
            // The path pointer belongs to the corridor and is read-only here, so the change is
            // made in a temporary copy that is handed over and then released.
            NavRef* merged = static_cast<NavRef*>(navAllocTemp(sizeof(NavRef) * size_t(n)));
            if (merged == nullptr)
            {
                reset(first);
                return;
            }
            std::memcpy(merged, path, sizeof(NavRef) * size_t(n));
            merged[0] = first;
            corridor.SetPath(corridor.Target(), query, merged, n, corridor.IsPartial());
            navFreeTemp(merged);
        }
        return;
    }
    // Looks for the nearest polygon behind the blocked one that still passes. With l = 3 and n =
    // 10, k runs from 4 to 9; o stays -1 if all of them are blocked.
    int o = -1;
    for (int k = l + 1; k < std::min(l + kRepairLookahead + 1, n); ++k)
    {
        if (PolygonPasses(*m_Mesh, filter, path[k]))
        {
            o = k;
            break;
        }
    }
    NavRef endRef = 0;
    if (o >= 0)
    {
        endRef = path[o];
    }
    else
    {
        // Nothing within the lookahead passes. If the path continues beyond it (l = 3, n = 30: 24
        // < 30), the gap is too long for a local repair. If the window reached the end (n = 24),
        // the tail is blocked right up to the target, and the nearest passable polygon to the
        // target becomes the new end.
        if (l + kRepairLookahead + 1 < n)
        {
            reset(first);
            return;
        }
        Vector3f nearest;
        findNearestPoly(query, &corridor.Target().x, &m_SearchExtents.x, filter, &endRef, &nearest.x);
        if (endRef == 0)
        {
            reset(first);
            return;
        }
        // Treating the last index as the rejoin point makes the tail loop further down copy
        // nothing, since the old tail is blocked.
        o = n - 1;
    }
    NavRef startRef = first;
    Vector3f startPoint = position;
    // With passable polygons between the agent and the obstruction, the search starts at the last
    // of them, path[l - 1], and the ones before are kept. With l = 1 there are none, so it starts
    // at the agent's own polygon and position.
    if (l >= 2)
    {
        startRef = path[l - 1];
        if (!statusSucceeded(nearestPointOnPolygon(query, startRef, &position.x, &startPoint.x)))
        {
            // The agent's position is only a rough start for a polygon further on, but it is
            // better than a point that was never filled in.
            startPoint = position;
        }
    }
    const Vector3f target = corridor.Target();
    // The three search calls form a chain on the query's state: begin, step, end. Each runs only
    // if the one before did not fail, so status holds the first failure when it is judged below.
    NavStatus status = beginPathSearch(query, startRef, endRef, &startPoint.x, &target.x, filter);
    int iterations = 0;
    if (!statusFailed(status))
    {
        status = stepPathSearch(query, kRepairIterations, &iterations);
    }
    int found = 0;
    if (!statusFailed(status))
    {
        status = endPathSearch(query, &found);
    }
    // A partial result counts as failure too: a detour that stops before endRef would leave a gap
    // in front of the old tail, and the merged path would not be connected.
    if (statusFailed(status) || (status & DetailGoalNotReached) != 0 || found < 1)
    {
        reset(first);
        return;
    }
    // Upper bound for prefix, detour and tail. With n = 10, l = 3 and o = 5 the prefix is 3, the
    // detour adds at most 127 after losing its duplicate, and the tail is 4: 134 of 139 places.
    const int capacity = n + kRepairPolygons + 1;
    NavRef* merged = static_cast<NavRef*>(navAllocTemp(sizeof(NavRef) * size_t(capacity)));
    if (merged == nullptr)
    {
        reset(first);
        return;
    }
    int count = 0;
    merged[count++] = first;
    for (int k = 1; k <= l - 1 && l >= 2; ++k)
    {
        merged[count++] = path[k];
    }
    // The detour is read straight into the place behind the prefix, which saves a second buffer.
    // Its first polygon is the search's start, already the prefix's last entry, so that one is
    // shifted out afterwards.
    NavRef* foundPolygons = merged + count;
    int taken = 0;
    // An empty result must leave here: taken - 1 would turn into a huge size in the memmove.
    if (statusFailed(takePathSearchResult(query, foundPolygons, &taken, kRepairPolygons)) || taken < 1)
    {
        navFreeTemp(merged);
        reset(first);
        return;
    }
    // The found path's first polygon is already in place.
    std::memmove(foundPolygons, foundPolygons + 1, sizeof(NavRef) * size_t(taken - 1));
    count += taken - 1;
    // Starts after o, because the detour already ends on path[o] or, in the blocked tail case, on
    // the substitute end.
    for (int k = o + 1; k < n; ++k)
    {
        merged[count++] = path[k];
    }
    // Has to be read before SetPath replaces the path it comes from.
    const NavRef oldLast = corridor.LastPolygon();
    // The end can change when the tail was blocked and a substitute was chosen. The agent follows
    // the repaired path meanwhile, but with a short one (7 polygons or fewer) and automatic
    // repathing it also asks for a new path at once.
    if (count <= 7 && (agent.params.flags & kAgentAutoRepath) != 0 && merged[count - 1] != oldLast)
    {
        agent.flags |= kAgentNeedsPath;
    }
    corridor.SetPath(target, query, merged, count, corridor.IsPartial());
    navFreeTemp(merged);
}

// Slice form of the step: the slice number selects both the run of active agents and the query, so
// two slices share neither.
void CrowdManager::RepairCorridorsPass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    crowd.RepairCorridorsOf(pass, run.start, run.start + run.count, *CrowdSliceQuery(int(slice)));
}

// Part form: parts are equal chunks of the active list, the last one cut off at its end. The query
// goes by member and not by part, since one member can work through several parts, and members
// running at once must have different numbers.
void CrowdManager::RepairCorridorsPart(void* data, unsigned part, unsigned member)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const int begin = int(part) * kAgentsPerFinePart;
    crowd.RepairCorridorsOf(pass, begin, std::min(begin + kAgentsPerFinePart, crowd.m_ActiveAgentCount),
                            *CrowdSliceQuery(int(member)));
}

// The loops depend on their order. Repair comes first, as it can move agents, clear velocities and
// request paths. Next come the other reasons for a new path. The records for the neighbour search
// are gathered from the settled agents, and path targets are looked up last, when the request
// flags of this range are complete.
void CrowdManager::RepairCorridorsOf(const PassData& pass, int begin, int end, dtNavMeshQuery& query)
{
    for (int i = begin; i < end; ++i)
    {
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        if (agent.state != kAgentOnLink)
        {
            RepairCorridor(agent, m_Filters[slot], query);
        }
    }
    for (int i = begin; i < end; ++i)
    {
        CrowdAgent& agent = *m_Agents[m_ActiveAgents[i]];
        if (agent.state == kAgentOnLink || (agent.flags & kAgentHasTarget) == 0 ||
            (agent.params.flags & kAgentAutoRepath) == 0)
        {
            continue;
        }
        // A partial path ends short of the target. Once the agent is within its radius of that end
        // and nothing but the end is ahead, waiting longer gains nothing, so it asks again.
        const bool nearPartialEnd = agent.corridor.IsPartial() && agent.cornerCount > 0 &&
                                    (agent.cornerFlags[0] & kCornerEnd) != 0 &&
                                    DistanceXZ(agent.position, agent.cornerPositions[0]) < agent.params.radius;
        if (!agent.corridor.IsValid() || agent.corridor.IsStale() || nearPartialEnd)
        {
            agent.flags |= kAgentNeedsPath;
        }
    }
    // The null test sits in the loop condition: a caller that did not provide the array skips the
    // loop. The other optional outputs below work the same way.
    for (int i = begin; pass.gridBodies != nullptr && i < end; ++i)
    {
        GatherGridBody(i, pass.gridBodies[i]);
    }
    for (int i = begin; pass.neighbourBodies != nullptr && i < end; ++i)
    {
        GatherNeighbourBody(i, pass.neighbourBodies[i], pass.searchBodies[i]);
    }
    if (pass.pathTargets == nullptr)
    {
        return;
    }
    for (int i = begin; i < end; ++i)
    {
        const int slot = m_ActiveAgents[i];
        const CrowdAgent& agent = *m_Agents[slot];
        if ((agent.flags & kAgentNeedsPath) != 0)
        {
            PathTarget& target = pass.pathTargets[i];
            // Cleared first, so an entry whose lookup yields no polygon does not keep an earlier
            // reference.
            target.ref = 0;
            findNearestPoly(query, &agent.requestedTarget.x, &m_SearchExtents.x, m_Filters[slot], &target.ref,
                            &target.point.x);
        }
    }
}

// Snapshots an agent for the neighbour search under its active index. Other agents read the
// NeighbourBody; the SearchBody is read just for the searching agent itself, so it stays out of
// the data scanned for candidates.
void CrowdManager::GatherNeighbourBody(int activeIndex, NeighbourBody& body, SearchBody& search) const
{
    const CrowdAgent& agent = *m_Agents[m_ActiveAgents[activeIndex]];
    body.x = agent.position.x;
    body.y = agent.position.y;
    body.z = agent.position.z;
    body.top = agent.position.y + agent.params.height;
    body.radius = agent.params.radius;
    body.speed = Magnitude(agent.velocity);
    body.priority = agent.params.priority;
    // Must stay the same condition as the one FindNeighboursOf and the wall updates apply to the
    // agent, or the gathered and the direct route would choose different agents.
    body.searches = agent.state != kAgentOnLink && (agent.params.flags & kAgentAvoidance) != 0;
    const float desiredLength = Magnitude(agent.desiredVelocity);
    // Below a speed of 0.01 the direction would be mostly noise, so it is left at the default, and
    // the search skips its "behind me" test for the same threshold.
    const Vector3f direction = desiredLength > 0.01f ? agent.desiredVelocity / desiredLength : Vector3f();
    search.maxSpeed = agent.params.maxSpeed;
    search.desiredLength = desiredLength;
    search.directionX = direction.x;
    search.directionZ = direction.z;
}

// Direct form without gathered records. The index -1 is enough, because without records the agent
// recognises itself by address.
void CrowdManager::FindNeighbours(CrowdAgent& agent) const
{
    FindNeighboursWith(agent, -1, nullptr, nullptr);
}

// Fills the agent's neighbour list with up to kMaxNeighbours entries, soonest possible contact
// first. Grid ids share one range: values below m_ActiveAgentCount are active agents, the
// following ones active obstacles, so with 100 agents id 103 is obstacle 3. Candidates drop out by
// priority, by lying behind, by height and by time, in that order. With bodies given, searchBodies
// must be given too.
void CrowdManager::FindNeighboursWith(CrowdAgent& agent, int activeIndex, const NeighbourBody* bodies,
                                      const SearchBody* searchBodies) const
{
    // The searching agent as the gathered records have it, else as it is.
    Vector3f ownPosition = agent.position;
    float ownRadius = agent.params.radius;
    float ownTop = agent.position.y + agent.params.height;
    uint32_t ownPriority = agent.params.priority;
    float ownMaxSpeed = agent.params.maxSpeed;
    float desiredLength = Magnitude(agent.desiredVelocity);
    Vector3f direction = desiredLength > 0.01f ? agent.desiredVelocity / desiredLength : Vector3f();
    if (bodies != nullptr)
    {
        const NeighbourBody& own = bodies[activeIndex];
        const SearchBody& search = searchBodies[activeIndex];
        ownPosition = Vector3f(own.x, own.y, own.z);
        ownRadius = own.radius;
        ownTop = own.top;
        ownPriority = own.priority;
        ownMaxSpeed = search.maxSpeed;
        desiredLength = search.desiredLength;
        direction = Vector3f(search.directionX, 0.0f, search.directionZ);
    }
    const float t = m_PredictionTime;
    // Covers as far as the agent could get at top speed within the prediction time. Radius 0.5,
    // speed 4 and a time of 2 give 8.5 to each side.
    const float reach = ownRadius + ownMaxSpeed * t;
    uint16_t ids[kMaxGridQueryIds];
    const int found = m_Grid->Query(ownPosition.x - reach, ownPosition.z - reach, ownPosition.x + reach,
                                    ownPosition.z + reach, ids, kMaxGridQueryIds);
    // Kept here and stored once: other threads read this agent's position and sizes meanwhile, and
    // sorting in place would keep taking their cache line away.
    CrowdNeighbour neighbours[kMaxNeighbours];
    int neighbourCount = 0;
    for (int k = 0; k < found; ++k)
    {
        const int id = ids[k];
        Vector3f position;
        float speed = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
        float radius = 0.0f;
        if (id < m_ActiveAgentCount && bodies != nullptr)
        {
            const NeighbourBody& other = bodies[id];
            // An agent ignores others with a lower priority number than its own. Equal numbers see
            // each other, and obstacles are never ignored for priority.
            if (id == activeIndex || other.priority < ownPriority)
            {
                continue;
            }
            position = Vector3f(other.x, other.y, other.z);
            speed = other.speed;
            bottom = other.y;
            top = other.top;
            radius = other.radius;
        }
        else if (id < m_ActiveAgentCount)
        {
            const CrowdAgent& other = *m_Agents[m_ActiveAgents[id]];
            // Same rule as with the records, read from the live agents.
            if (&other == &agent || other.params.priority < ownPriority)
            {
                continue;
            }
            position = other.position;
            speed = Magnitude(other.velocity);
            bottom = other.position.y;
            top = other.position.y + other.params.height;
            radius = other.params.radius;
        }
        else if (id - m_ActiveAgentCount < m_ActiveObstacleCount)
        {
            const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[id - m_ActiveAgentCount]];
            position = obstacle.position;
            speed = Magnitude(obstacle.velocity);
            bottom = obstacle.position.y - obstacle.halfSize.y;
            top = obstacle.position.y + obstacle.halfSize.y;
            // The circle around the whole footprint, so no corner is missed: half sizes 3 and 4
            // give a radius of 5. The exact shape matters later, in Avoid and in the overlap step.
            radius = std::sqrt(obstacle.halfSize.x * obstacle.halfSize.x + obstacle.halfSize.z * obstacle.halfSize.z);
        }
        else
        {
            continue;
        }
        if (desiredLength > 0.01f)
        {
            // Signed distance along the wanted direction. A candidate is dropped only when it is
            // behind by more than both radii: with 0.5 each, one that is 0.8 behind stays and one
            // that is 1.2 behind goes. Without a wanted direction, all sides count.
            const float ahead = direction.x * (position.x - ownPosition.x) + direction.z * (position.z - ownPosition.z);
            if (ahead < -(ownRadius + radius))
            {
                continue;
            }
        }
        // The vertical spans do not meet, as with agents on different floors. Spans that just
        // touch still count as meeting.
        if (ownTop < bottom || top < ownPosition.y)
        {
            continue;
        }
        // Earliest contact if both headed straight for each other, the searcher at its top speed.
        // Distance 7, radii 0.5 each and speeds 4 and 2 give 6 / 6 = 1. Overlapping pairs get a
        // negative time and therefore sort to the front.
        const float time = (DistanceXZ(ownPosition, position) - radius - ownRadius) / (ownMaxSpeed + speed);
        // Written as a negation so that NaN is dropped as well: two motionless bodies exactly
        // touching give 0 / 0. Motionless and apart gives infinity, which fails too.
        if (!(time <= t))
        {
            continue;
        }
        // Finds the place from the back. On equal times the newcomer goes behind, so the grid's
        // order decides between them.
        int at = neighbourCount;
        while (at > 0 && neighbours[at - 1].time > time)
        {
            --at;
        }
        // The list is full and nothing in it is later than this candidate.
        if (at >= kMaxNeighbours)
        {
            continue;
        }
        // In a full list the last entry is given up to make room, and the count ends at
        // kMaxNeighbours again. With room left, kept equals the old count and the list grows by
        // one.
        const int kept = std::min(neighbourCount, kMaxNeighbours - 1);
        for (int m = kept; m > at; --m)
        {
            neighbours[m] = neighbours[m - 1];
        }
        neighbours[at] = {id, time};
        neighbourCount = kept + 1;
    }
    std::copy(neighbours, neighbours + neighbourCount, agent.neighbours);
    agent.neighbourCount = neighbourCount;
}

// Agents that do not search get an empty list instead of keeping an old one. Separation, avoidance
// and the overlap step walk this list, so such an agent is not pushed by any of them, though
// others can still list it.
void CrowdManager::FindNeighboursOf(int begin, int end, const NeighbourBody* bodies, const SearchBody* searchBodies)
{
    for (int i = begin; i < end; ++i)
    {
        CrowdAgent& agent = *m_Agents[m_ActiveAgents[i]];
        const bool searches = bodies != nullptr
                                  ? bodies[i].searches != 0
                                  : agent.state != kAgentOnLink && (agent.params.flags & kAgentAvoidance) != 0;
        if (!searches)
        {
            agent.neighbourCount = 0;
            continue;
        }
        FindNeighboursWith(agent, i, bodies, searchBodies);
    }
}

void CrowdManager::FindNeighboursPass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    crowd.FindNeighboursOf(run.start, run.start + run.count, pass.neighbourBodies, pass.searchBodies);
    // Walls are refreshed either here or at the start of SteerAll, depending on this flag, so the
    // work is done in one of the two places.
    if (pass.wallsWithSteering)
    {
        return;
    }
    dtNavMeshQuery& query = *CrowdSliceQuery(int(slice));
    for (int i = run.start; i < run.start + run.count; ++i)
    {
        const int slot = crowd.m_ActiveAgents[i];
        CrowdAgent& agent = *crowd.m_Agents[slot];
        if (agent.state != kAgentOnLink && (agent.params.flags & kAgentAvoidance) != 0)
        {
            crowd.UpdateWalls(agent, slot, query);
        }
    }
}

// Part form without wall updates: among these passes, walls are then refreshed by SteerAll, which
// requires wallsWithSteering.
void CrowdManager::FindNeighboursPart(void* data, unsigned part, unsigned member)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    // The grid and the records are read across all agents, so a member pulls them into its cache
    // once, before its first part of the step.
    if (crowd.FirstPartOf(pass, member))
    {
        crowd.m_Grid->Prefetch();
        PrefetchBytes(pass.neighbourBodies, sizeof(NeighbourBody) * size_t(crowd.m_ActiveAgentCount));
    }
    const int begin = int(part) * kAgentsPerFinePart;
    crowd.FindNeighboursOf(begin, std::min(begin + kAgentsPerFinePart, crowd.m_ActiveAgentCount), pass.neighbourBodies,
                           pass.searchBodies);
}

// True once per member and step, remembered by stamping the member's entry with the step number.
// The stamp must differ between successive steps for the test to work. An entry is touched just by
// its own member, so no lock is needed; members beyond the table simply do without prefetching.
bool CrowdManager::FirstPartOf(const PassData& pass, unsigned member)
{
    if (member >= unsigned(kMaxCrowdSlices) || m_Prefetched[member].step == pass.step)
    {
        return false;
    }
    m_Prefetched[member].step = pass.step;
    return true;
}

// Keeps the wall segments that Avoid hands to the sampler. They are dropped when there is no
// corridor, when the agent is in the last polygon, or when the next corner is the end or a link,
// so that walls do not hold it off its goal.
void CrowdManager::UpdateWalls(CrowdAgent& agent, int slot, dtNavMeshQuery& query) const
{
    const AgentCorridor& corridor = agent.corridor;
    const bool noWalls = corridor.PathCount() == 0 || corridor.FirstPolygon() == corridor.LastPolygon() ||
                         (agent.cornerCount > 0 && (agent.cornerFlags[0] & (kCornerEnd | kCornerOffMesh)) != 0);
    if (noWalls)
    {
        agent.boundary.Reset();
        return;
    }
    // Walls matter as far as the agent gets within the prediction time. They are collected again
    // only after a quarter of that: radius 0.5, speed 3.5 and a time of 2 give a range of 7.5,
    // refreshed after 1.875 of movement.
    const float range = agent.params.radius + m_PredictionTime * Magnitude(agent.velocity);
    if (DistanceXZ(agent.boundary.Centre(), agent.position) >= range * 0.25f)
    {
        agent.boundary.Update(corridor.FirstPolygon(), agent.position, query, m_Filters[slot], range);
    }
}

// Sets the velocity the agent would like, before separation and avoidance change it. Depends on
// corners and remainingDistance being current. Near the end of the path it brakes or places the
// agent on its target, so it can also change position and velocity.
void CrowdManager::Steer(CrowdAgent& agent, float dt) const
{
    // The arriving mark holds for one step: it is set again below when it still applies, and
    // Integrate acts on it.
    agent.flags &= uint8_t(~kAgentArriving);
    if (agent.state == kAgentIdle || agent.state == kAgentOnLink)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f();
        return;
    }
    // Stays zero unless the agent walks, so one waiting at a link gets no desired velocity,
    // whatever its speed.
    Vector3f direction;
    if (agent.state == kAgentWalking)
    {
        if (agent.cornerCount > 0)
        {
            direction = NormalizedXZ(agent.cornerPositions[0] - agent.position);
        }
        else if (agent.corridor.PathCount() > 0)
        {
            direction = NormalizedXZ(agent.corridor.Target() - agent.position);
        }
    }
    const CrowdAgentParams& params = agent.params;
    float speed = params.maxSpeed;
    if ((agent.flags & kAgentStopped) != 0 || agent.state == kAgentWaitingAtLink)
    {
        speed = 0.0f;
    }
    // Infinity, meaning the end is not in sight, never passes this test. An agent without corners
    // in a corridor of one polygon is left to the braking below.
    if (agent.remainingDistance < params.stoppingDistance && (agent.cornerCount > 0 || agent.corridor.PathCount() >= 2))
    {
        speed = 0.0f;
    }
    if ((params.flags & kAgentAutoBraking) != 0)
    {
        // The braking zone is two radii long. The distance e is capped at it, so e < g means the
        // end lies inside the zone.
        const float g = 2.0f * params.radius;
        const float e = DistanceToPathEnd(agent, g);
        const float s = Magnitude(agent.velocity);
        const float step = s * dt;
        // Two ways to arrive. Inside the zone, the end is within one step. Or the step is longer
        // than the zone, where the capped e says nothing, so the distance is taken again with the
        // step as limit. Radius 0.5, speed 10 and dt 0.2 give g = 1 and a step of 2; an end 1.5
        // away is caught that way.
        if ((e < step + 0.0001f && e < g) || (g < step && DistanceToPathEnd(agent, step) < step))
        {
            speed = 0.0f;
            // The agent is put on the target with no velocity, so Integrate adds no movement that
            // would carry it past.
            agent.corridor.MoveToTarget();
            agent.position = agent.corridor.Position();
            agent.velocity = Vector3f();
            agent.boundary.Reset();
            agent.flags |= kAgentArriving;
        }
        else if (e < g && e * params.maxSpeed < g * s)
        {
            // The constant deceleration that stops in distance e is s * s / (2e). Speed 3, e = 0.5
            // and dt 0.1 give 3 - 0.9 = 2.1. The branch above has taken every e shorter than a
            // step, so e is positive and the result stays above half of s.
            speed = s - dt * s * s / (2.0f * e);
            agent.boundary.Reset();
            agent.flags |= kAgentArriving;
        }
    }
    agent.desiredSpeed = speed;
    agent.desiredVelocity = direction * speed;
}

// Adds the mean push away from nearby agents to the desired velocity. Obstacles in the neighbour
// list are left out. Other agents come from the snapshot when there is one, else from the live
// agents, whose positions must not change meanwhile.
void CrowdManager::Separate(CrowdAgent& agent, const AvoidBody* bodies) const
{
    if (agent.state == kAgentIdle || agent.state == kAgentOnLink)
    {
        return;
    }
    const CrowdAgentParams& params = agent.params;
    const float separation = 2.5f * params.radius;
    Vector3f sum;
    float count = 0.0f;
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const int id = agent.neighbours[k].index;
        if (id >= m_ActiveAgentCount)
        {
            continue;
        }
        Vector3f otherPosition;
        uint8_t otherPriority = 0;
        if (bodies != nullptr)
        {
            otherPosition = bodies[id].position;
            otherPriority = bodies[id].priority;
        }
        else
        {
            const CrowdAgent& other = *m_Agents[m_ActiveAgents[id]];
            otherPosition = other.position;
            otherPriority = other.params.priority;
        }
        const float q = DistanceXZSq(otherPosition, agent.position);
        // Almost coincident positions give no usable direction and would divide by nearly zero;
        // beyond the separation distance the weight would turn negative.
        if (q < 1e-5f || q > separation * separation)
        {
            continue;
        }
        const float d = std::sqrt(q);
        const float ratio = d / separation;
        // Falls from 0.7 at contact to 0 at the separation distance, and the division by d turns
        // the offset into a unit direction. Radius 0.4 gives a separation of 1; at d = 0.5 the
        // push is 0.75 * 0.7 = 0.525 times the priority factor.
        const float w = (1.0f - ratio * ratio) * 0.7f * SeparationFactor(params.priority, otherPriority) / d;
        sum.x += (agent.position.x - otherPosition.x) * w;
        sum.z += (agent.position.z - otherPosition.z) * w;
        count += 1.0f;
    }
    if (count > 0.0001f)
    {
        agent.desiredVelocity += sum / count;
        const float lengthSq = agent.desiredVelocity.x * agent.desiredVelocity.x +
                               agent.desiredVelocity.y * agent.desiredVelocity.y +
                               agent.desiredVelocity.z * agent.desiredVelocity.z;
        const float speedSq = agent.desiredSpeed * agent.desiredSpeed;
        // Separation may turn the agent but not make it faster than steering wanted. With a
        // desired speed of 0 the factor is 0, so neighbours do not set a stopped agent moving.
        if (lengthSq > speedSq)
        {
            agent.desiredVelocity *= speedSq / lengthSq;
        }
    }
}

void CrowdManager::SteerPass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    crowd.SteerAll(pass, run.start, run.start + run.count, *CrowdSliceQuery(int(slice)));
}

void CrowdManager::SteerPart(void* data, unsigned part, unsigned member)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const int begin = int(part) * kAgentsPerFinePart;
    crowd.SteerAll(pass, begin, std::min(begin + kAgentsPerFinePart, crowd.m_ActiveAgentCount),
                   *CrowdSliceQuery(int(member)));
}

// Walls go first, before Steer can reset a boundary or move an agent onto its target. Walking
// agents then get fresh corners and a straightened corridor, all agents are steered, and the
// avoidance records are gathered last because they must hold the positions and velocities Steer
// leaves behind.
void CrowdManager::SteerAll(const PassData& pass, int begin, int end, dtNavMeshQuery& query)
{
    for (int i = begin; pass.wallsWithSteering && i < end; ++i)
    {
        // The agents whose neighbours were searched, as the neighbour pass chooses them.
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        if (agent.state != kAgentOnLink && (agent.params.flags & kAgentAvoidance) != 0)
        {
            UpdateWalls(agent, slot, query);
        }
    }
    for (int i = begin; i < end; ++i)
    {
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        if (agent.state != kAgentWalking)
        {
            continue;
        }
        const dtQueryFilter& filter = m_Filters[slot];
        NavStatus status = 0;
        FindCorners(agent, query, &status);
        AgentCorridor& corridor = agent.corridor;
        if (agent.cornerCount == 1)
        {
            // The path does not get to its goal. Marking the corridor invalid lets the next
            // RepairCorridorsOf request a new path for an agent that repaths automatically.
            if ((status & DetailGoalNotReached) != 0)
            {
                corridor.SetValid(false);
            }
            else if (DistanceXZSq(agent.cornerPositions[0], corridor.Position()) >= kCornerSkipDistanceSq)
            {
                corridor.OptimizeVisibility(agent.cornerPositions[0], query, filter);
            }
        }
        else if (agent.cornerCount >= 2 &&
                 DistanceXZSq(agent.cornerPositions[1], corridor.Position()) >= kCornerSkipDistanceSq)
        {
            SurfaceCastHit hit{};
            castSegment(query, corridor.FirstPolygon(), &corridor.Position().x, &agent.cornerPositions[1].x, filter,
                        &hit, nullptr, nullptr, 0);
            // The same hit record serves three casts, so its t is copied out before the next cast
            // overwrites it. A value below 1 means the cast ended before the second corner, and
            // the shortcut is dropped.
            const float t1 = hit.t;
            if (t1 >= 1.0f)
            {
                castSegment(query, corridor.FirstPolygon(), &corridor.Position().x, &agent.cornerPositions[0].x, filter,
                            &hit, nullptr, nullptr, 0);
                const float t2 = hit.t;
                // This leg starts at the first corner, so it needs that corner's polygon and not
                // the corridor's first.
                castSegment(query, agent.cornerRefs[0], &agent.cornerPositions[0].x, &agent.cornerPositions[1].x,
                            filter, &hit, nullptr, nullptr, 0);
                const float t3 = hit.t;
                // With both legs clear at t = 1 this is 1 < 2 and the corridor is straightened. If
                // the second leg stopped at once (t3 = 0), 1 < 1 fails and it stays as it is.
                if (t1 < t2 + t3)
                {
                    corridor.OptimizeVisibility(agent.cornerPositions[1], query, filter);
                }
            }
        }
    }
    for (int i = begin; i < end; ++i)
    {
        Steer(*m_Agents[m_ActiveAgents[i]], pass.dt);
    }
    for (int i = begin; pass.avoidBodies != nullptr && i < end; ++i)
    {
        const CrowdAgent& agent = *m_Agents[m_ActiveAgents[i]];
        AvoidBody& body = pass.avoidBodies[i];
        body.position = agent.position;
        body.velocity = agent.velocity;
        body.radius = agent.params.radius;
        body.priority = agent.params.priority;
        body.neighbourCount = agent.neighbourCount;
        for (int k = 0; k < agent.neighbourCount; ++k)
        {
            body.neighbours[k] = agent.neighbours[k].index;
        }
    }
}

// Loads the sampler with the agent's neighbours and walls and lets it choose newVelocity, which
// Integrate then accelerates towards. activeIndex is compared with the ids in the others' lists,
// so it must be the position in the active list, not the slot.
void CrowdManager::Avoid(CrowdAgent& agent, int activeIndex, AvoidanceSampler& sampler, const AvoidBody* bodies) const
{
    const CrowdAgentParams& params = agent.params;
    sampler.Reset(agent.position, params.radius, params.height);
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const int id = agent.neighbours[k].index;
        if (id < m_ActiveAgentCount && bodies != nullptr)
        {
            const AvoidBody& other = bodies[id];
            // Whether the other agent lists this one as well. If so both will give way, and each
            // takes a share by priority. If not, the other will not react, and this agent takes
            // the full weight of 1.
            bool listed = false;
            for (int m = 0; m < other.neighbourCount && !listed; ++m)
            {
                listed = other.neighbours[m] == activeIndex;
            }
            const float weight = listed ? OverlapPushFactor(params.priority, other.priority) : 1.0f;
            sampler.AddCircle(other.position, other.velocity, other.radius, weight);
            continue;
        }
        if (id < m_ActiveAgentCount)
        {
            const CrowdAgent& other = *m_Agents[m_ActiveAgents[id]];
            bool listed = false;
            for (int m = 0; m < other.neighbourCount && !listed; ++m)
            {
                listed = other.neighbours[m].index == activeIndex;
            }
            const float weight = listed ? OverlapPushFactor(params.priority, other.params.priority) : 1.0f;
            sampler.AddCircle(other.position, other.velocity, other.params.radius, weight);
            continue;
        }
        // No range check is needed: FindNeighboursWith stored only ids of active agents or
        // obstacles. The active lists must therefore not change between the two steps.
        const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[id - m_ActiveAgentCount]];
        if (obstacle.kind == kObstacleBox)
        {
            sampler.AddBoxObstacle(obstacle.position, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis,
                                   obstacle.velocity);
        }
        else if (obstacle.kind == kObstacleCapsule)
        {
            sampler.AddCapsuleObstacle(obstacle.position, obstacle.extents, obstacle.yAxis, obstacle.velocity);
        }
    }
    for (int k = 0; k < agent.boundary.SegmentCount(); ++k)
    {
        const BoundarySegment& segment = agent.boundary.Segment(k);
        sampler.AddWall(segment.p, segment.q);
    }
    // The horizon is the same prediction time the neighbours were selected with, so the sampler
    // does not look further ahead than the search did.
    sampler.SampleVelocity(agent.velocity, agent.desiredVelocity, agent.newVelocity,
                           m_Avoidance[params.avoidanceQuality], params.radius, params.height, agent.desiredSpeed,
                           m_PredictionTime);
}

void CrowdManager::AvoidAndIntegratePass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    // Avoidance and integration are separate phases here because integration moves agents. Without
    // records, avoidance in other slices reads those positions directly, so it has to be finished
    // everywhere first.
    if (pass.phase == 1)
    {
        crowd.IntegrateAll(pass, run.start, run.start + run.count);
        return;
    }
    crowd.AvoidAll(run.start, run.start + run.count, pass.avoidBodies);
}

// Moves the agents and, when the overlap step runs on shared arrays, prepares its input in the
// same go. An entry is written by the agent's own range, so ranges can run side by side.
void CrowdManager::IntegrateAll(const PassData& pass, int begin, int end)
{
    for (int i = begin; i < end; ++i)
    {
        Integrate(*m_Agents[m_ActiveAgents[i]], pass.dt);
        if (pass.overlapBodies != nullptr)
        {
            // A reference, not a copy: the next line fills the same element, and the footprint is
            // made from the filled values.
            const OverlapBody& body = pass.overlapBodies[i];
            GatherOverlapBody(i, pass.overlapBodies[i]);
            // Both copies start alike, so each iteration stores only the footprints that moved.
            pass.footprints[0][i] = {body.position.x, body.position.z, body.radius, 0.0f};
            pass.footprints[1][i] = pass.footprints[0][i];
        }
    }
}

// Integration as a step of its own, in parts of the size OverlapIterationPart uses.
void CrowdManager::IntegratePart(void* data, unsigned part, unsigned)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const int begin = int(part) * kAgentsPerPart;
    crowd.IntegrateAll(pass, begin, std::min(begin + kAgentsPerPart, crowd.m_ActiveAgentCount));
}

void CrowdManager::AvoidPart(void* data, unsigned part, unsigned member)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const int begin = int(part) * kAgentsPerFinePart;
    const int end = std::min(begin + kAgentsPerFinePart, crowd.m_ActiveAgentCount);
    if (pass.avoidBodies != nullptr && crowd.FirstPartOf(pass, member))
    {
        PrefetchBytes(pass.avoidBodies, sizeof(AvoidBody) * size_t(crowd.m_ActiveAgentCount));
    }
    crowd.AvoidAll(begin, end, pass.avoidBodies);
    // With records, no other agent's avoidance reads this agent's live position, so it can be
    // moved right after its own avoidance. Without them, integration has to wait for a later step.
    if (pass.avoidBodies != nullptr)
    {
        crowd.IntegrateAll(pass, begin, end);
    }
}

void CrowdManager::AvoidAll(int begin, int end, const AvoidBody* bodies)
{
    // Too large for a worker's stack several times over, so it is taken once a call.
    AvoidanceSampler* sampler = static_cast<AvoidanceSampler*>(navAllocTemp(sizeof(AvoidanceSampler)));
    for (int i = begin; i < end; ++i)
    {
        CrowdAgent& agent = *m_Agents[m_ActiveAgents[i]];
        // Separation ends the steering: it reads other agents' positions, which steering may have
        // moved onto their targets, and changes only the own desired velocity, which no other
        // agent's avoidance reads.
        Separate(agent, bodies);
        // Leaves newVelocity as TraverseOffMeshLinks set it, since avoidance does not apply on a
        // link.
        if (agent.state == kAgentOnLink)
        {
            continue;
        }
        // If the sampler could not be allocated, agents follow their desired velocity for this
        // step and just do not avoid.
        if ((agent.params.flags & kAgentAvoidance) == 0 || sampler == nullptr)
        {
            agent.newVelocity = agent.desiredVelocity;
        }
        else
        {
            // Constructing it anew in the same memory gives each agent an empty sampler. No
            // destructor is called, neither here nor before the release, so AvoidanceSampler must
            // not own anything that needs one.
            Avoid(agent, i, *new (sampler) AvoidanceSampler, bodies);
        }
    }
    navFreeTemp(sampler);
}

// Moves the position with the velocity of the previous step and only then changes the velocity, so
// what avoidance chose now takes effect in the next step.
void CrowdManager::Integrate(CrowdAgent& agent, float dt)
{
    // Holds the old position for the time being, not a velocity. MoveOnSurfaceOf or
    // MeasureVelocityPass later turns it into the distance covered divided by dt. It is set for
    // agents on links too, since they are measured as well.
    agent.measuredVelocity = agent.position;
    if (agent.state == kAgentOnLink)
    {
        return;
    }
    agent.position += agent.velocity * dt;
    const float maxDelta = agent.params.maxAcceleration * dt;
    // An arriving agent ignores newVelocity, so avoidance cannot push it past its end. Slowing
    // down is immediate, because Steer worked out the braking speed already; speeding up still
    // respects maxAcceleration.
    if ((agent.flags & kAgentArriving) != 0)
    {
        if (Magnitude(agent.desiredVelocity) > Magnitude(agent.velocity))
        {
            agent.velocity = MoveTowards(agent.velocity, agent.desiredVelocity, maxDelta);
        }
        else
        {
            agent.velocity = agent.desiredVelocity;
        }
        // The three velocities are kept equal, so whoever reads one of them later sees the speed
        // the agent really has.
        agent.desiredVelocity = agent.velocity;
        agent.newVelocity = agent.velocity;
    }
    else
    {
        agent.velocity = MoveTowards(agent.velocity, agent.newVelocity, maxDelta);
    }
}

// Copies what the overlap iterations need, so they can change positions without touching the
// agents. The neighbour ids are still those of the search and count in active indices.
void CrowdManager::GatherOverlapBody(int activeIndex, OverlapBody& body) const
{
    const int slot = m_ActiveAgents[activeIndex];
    const CrowdAgent& agent = *m_Agents[slot];
    body.position = agent.position;
    body.displacement = agent.displacement;
    body.radius = agent.params.radius;
    body.height = agent.params.height;
    body.desiredX = agent.desiredVelocity.x;
    body.desiredZ = agent.desiredVelocity.z;
    body.slot = slot;
    body.neighbourCount = agent.neighbourCount;
    for (int k = 0; k < body.neighbourCount; ++k)
    {
        body.neighbours[k] = agent.neighbours[k].index;
    }
    body.priority = agent.params.priority;
    body.moves = agent.state != kAgentOnLink;
}

// One-thread form: gathers the bodies, separates them and writes positions and displacements back.
// If memory is short, overlaps just remain for this step.
void CrowdManager::ResolveOverlaps()
{
    const int n = m_ActiveAgentCount;
    // Asks for at least one element, so an empty crowd does not request zero bytes.
    OverlapBody* bodies = static_cast<OverlapBody*>(navAllocTemp(sizeof(OverlapBody) * size_t(std::max(n, 1))));
    if (bodies == nullptr)
    {
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        GatherOverlapBody(i, bodies[i]);
    }
    ResolveOverlapsOf(bodies);
    for (int i = 0; i < n; ++i)
    {
        CrowdAgent& agent = *m_Agents[bodies[i].slot];
        agent.position = bodies[i].position;
        agent.displacement = bodies[i].displacement;
    }
    navFreeTemp(bodies);
}

// Runs the iterations with two footprint copies that swap roles: iteration 0 reads copy 0 and
// writes copy 1, iteration 1 the reverse. Everyone reacts to the same earlier state, so the result
// does not depend on the order of the agents.
void CrowdManager::ResolveOverlapsOf(OverlapBody* bodies) const
{
    const int n = m_ActiveAgentCount;
    OverlapFootprint* footprints =
        static_cast<OverlapFootprint*>(navAllocTemp(sizeof(OverlapFootprint) * 2 * size_t(std::max(n, 1))));
    if (footprints == nullptr)
    {
        return;
    }
    OverlapFootprint* copies[2] = {footprints, footprints + std::max(n, 1)};
    for (int i = 0; i < n; ++i)
    {
        copies[0][i] = {bodies[i].position.x, bodies[i].position.z, bodies[i].radius, 0.0f};
        copies[1][i] = copies[0][i];
    }
    for (int iteration = 0; iteration < kOverlapIterations; ++iteration)
    {
        ResolveOverlapsStep(bodies, copies[iteration % 2], copies[(iteration + 1) % 2], 0, n);
    }
    navFreeTemp(footprints);
}

// One iteration for a range of bodies. Others' places come from `from` and the own new place goes
// to `to`, so the two must be different copies, and ranges can run at the same time. Out of
// bodies[id] only slot and priority are read, which no iteration changes.
void CrowdManager::ResolveOverlapsStep(OverlapBody* bodies, const OverlapFootprint* from, OverlapFootprint* to,
                                       int begin, int end) const
{
    const int n = m_ActiveAgentCount;
    for (int i = begin; i < end; ++i)
    {
        OverlapBody& body = bodies[i];
        // Bodies on a link are not pushed, but their footprint must still reach the copy the next
        // iteration reads.
        if (!body.moves)
        {
            StoreIfChanged(to[i], from[i]);
            continue;
        }
        Vector3f displacement;
        float count = 0.0f;
        for (int k = 0; k < body.neighbourCount; ++k)
        {
            const int id = body.neighbours[k];
            if (id < n)
            {
                const OverlapFootprint& near = from[id];
                Vector3f diff(body.position.x - near.x, 0.0f, body.position.z - near.z);
                const float distanceSq = diff.x * diff.x + diff.z * diff.z;
                const float reach = body.radius + near.radius;
                if (distanceSq > reach * reach)
                {
                    continue;
                }
                const OverlapBody& other = bodies[id];
                const float d = std::sqrt(distanceSq);
                Vector3f push;
                // Two bodies in one spot have no direction to part in. They step sideways to their
                // desired velocity, and the slot order sends them to opposite sides: both wanting
                // (1, 0, 0), the higher slot moves 0.01 along +z, the lower 0.01 along -z.
                if (d < 0.0001f)
                {
                    push = body.slot > other.slot ? Vector3f(-body.desiredZ, 0.0f, body.desiredX)
                                                  : Vector3f(body.desiredZ, 0.0f, -body.desiredX);
                    push *= 0.01f;
                }
                else
                {
                    // Removes a part of the overlap. With a reach of 1 and d = 0.6 the overlap is
                    // 0.4, so the push is 0.28 times the priority factor. The rest is left to the
                    // other body and to later iterations.
                    push = diff * ((reach - d) * OverlapPushFactor(body.priority, other.priority) * 0.7f / d);
                }
                displacement += push;
                count += 1.0f;
                continue;
            }
            const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[id - n]];
            float depth = 0.0f;
            const Vector3f& position = body.position;
            const float yMin = position.y;
            const float yMax = position.y + body.height;
            int contact = 0;
            if (obstacle.kind == kObstacleBox)
            {
                Vector3f corners[8];
                boxCorners(&obstacle.position.x, &obstacle.extents.x, &obstacle.xAxis.x, &obstacle.yAxis.x,
                           &obstacle.zAxis.x, &corners[0].x);
                contact = BoxFootprintPenetration(depth, corners, position, body.radius, yMin, yMax);
            }
            else if (obstacle.kind == kObstacleCapsule)
            {
                contact = CapsuleFootprintPenetration(depth, obstacle.position, obstacle.extents, obstacle.yAxis,
                                                      position, body.radius, yMin, yMax);
            }
            // The negated comparison also drops a depth that is NaN.
            if (contact == 0 || !(depth > 0.0f))
            {
                continue;
            }
            // Pushes horizontally away from the obstacle's centre. Standing right on the centre
            // there is no such direction, so +x is taken. A depth of 0.2 moves the body by 0.14.
            Vector3f direction(position.x - obstacle.position.x, 0.0f, position.z - obstacle.position.z);
            const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
            direction = length < 0.0001f ? Vector3f(1.0f, 0.0f, 0.0f) : direction / length;
            displacement += direction * (depth * 0.7f);
            count += 1.0f;
        }
        // The mean and not the sum, so a body in a crowd is not thrown far by many small overlaps;
        // equal pushes from opposite sides cancel out.
        if (count > 0.0001f)
        {
            displacement = displacement / count;
        }
        // Only this body's own place moves now; the others read it from `to` next iteration.
        body.displacement = displacement;
        body.position += displacement;
        StoreIfChanged(to[i], OverlapFootprint{body.position.x, body.position.z, from[i].radius, from[i].unused});
    }
}

// The phase is the iteration number, and its parity tells which copy is read. All slices must
// finish one iteration before the next begins, since the copies swap.
void CrowdManager::OverlapIterationPass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    const CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    const int iteration = pass.phase;
    crowd.ResolveOverlapsStep(pass.overlapBodies, pass.footprints[iteration % 2], pass.footprints[(iteration + 1) % 2],
                              run.start, run.start + run.count);
    // The last iteration goes straight on to the surface step. Other slices still iterating read
    // footprints and bodies but not the agents, and agents are what this step writes.
    if (iteration == kOverlapIterations - 1)
    {
        MoveOnSurfacePass(data, slice);
    }
}

void CrowdManager::OverlapIterationPart(void* data, unsigned part, unsigned member)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const int iteration = pass.phase;
    const int begin = int(part) * kAgentsPerPart;
    const int end = std::min(begin + kAgentsPerPart, crowd.m_ActiveAgentCount);
    if (crowd.FirstPartOf(pass, member))
    {
        PrefetchBytes(pass.footprints[iteration % 2], sizeof(OverlapFootprint) * size_t(crowd.m_ActiveAgentCount));
    }
    crowd.ResolveOverlapsStep(pass.overlapBodies, pass.footprints[iteration % 2], pass.footprints[(iteration + 1) % 2],
                              begin, end);
    // As in the slice form, but with the member's query, because the part number does not identify
    // one.
    if (iteration == kOverlapIterations - 1)
    {
        crowd.MoveOnSurfaceOf(pass, begin, end, *CrowdSliceQuery(int(member)));
    }
}

void CrowdManager::MoveOnSurfacePass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    crowd.MoveOnSurfaceOf(pass, run.start, run.start + run.count, *CrowdSliceQuery(int(slice)));
}

// Takes the separated positions back and pulls each agent onto the surface through its corridor.
// Corners are found from that place, then the height is adjusted, and finally agents near links
// are picked out for the link steps.
void CrowdManager::MoveOnSurfaceOf(const PassData& pass, int begin, int end, dtNavMeshQuery& query)
{
    for (int i = begin; i < end; ++i)
    {
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        if (pass.overlapBodies != nullptr)
        {
            agent.position = pass.overlapBodies[i].position;
            agent.displacement = pass.overlapBodies[i].displacement;
        }
        // TraverseOffMeshLinks places these agents, so the surface must not pull them back.
        // Infinity keeps the link from looking like the end of the path.
        if (agent.state == kAgentOnLink)
        {
            agent.remainingDistance = kInfinity;
            continue;
        }
        agent.corridor.MovePosition(agent.position, query, m_Filters[slot]);
        // The corridor decides where the agent really ends up, for instance when the wanted place
        // lies beyond an edge.
        agent.position = agent.corridor.Position();
        if (agent.state == kAgentIdle)
        {
            // An idle agent may still have been pushed. Its corridor shrinks to the polygon it now
            // stands on, so no path trails behind it.
            agent.corridor.Reset(agent.corridor.FirstPolygon(), agent.position);
        }
        FindCorners(agent, query, nullptr);
    }
    const HeightMeshQuery* heights = m_Heights;
    // Comes after FindCorners because sampleHeight adjusts agent.position alone; the corridor's
    // own position remains as it was for the corner search.
    for (int i = begin; heights != nullptr && heights->GetDataSetCount() != 0 && i < end; ++i)
    {
        CrowdAgent& agent = *m_Agents[m_ActiveAgents[i]];
        if (agent.state != kAgentOnLink)
        {
            heights->sampleHeight(agent.position);
        }
    }
    // The link steps run on one thread over all agents; most agents are nowhere near a link, and
    // their place is final here.
    for (int i = begin; pass.linkCandidates != nullptr && i < end; ++i)
    {
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        // Includes agents already on or waiting at a link and those with a link still recorded,
        // not just those coming near one. TriggerOffMeshLinks must see the waiting ones in order
        // to let them walk again.
        const bool candidate = agent.state == kAgentOnLink || agent.state == kAgentWaitingAtLink ||
                               m_LinkStates[slot].linkRef != 0 || NearOffMeshLink(agent, pass.dt);
        pass.linkCandidates[i] = uint8_t(candidate);
        // The old position in measuredVelocity may be converted once only; a second time would
        // treat the velocity as a position. Candidates are therefore left to MeasureVelocityPass,
        // after the link steps have moved them.
        if (!candidate)
        {
            agent.measuredVelocity = (agent.position - agent.measuredVelocity) / pass.dt;
        }
    }
}

// Takes agents from walking to waiting to being on a link. A null candidates array means all
// agents are checked. Link occupation is shared between agents, so this runs on one thread, and
// earlier agents in the active list get a free link first.
void CrowdManager::TriggerOffMeshLinks(float dt, const uint8_t* candidates)
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        if (candidates != nullptr && candidates[i] == 0)
        {
            continue;
        }
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        if (agent.state == kAgentOnLink)
        {
            continue;
        }
        if (!NearOffMeshLink(agent, dt))
        {
            // The link is no longer near or no longer the last corner, so the agent stops waiting
            // and walks on.
            if (agent.state == kAgentWaitingAtLink)
            {
                agent.state = kAgentWalking;
            }
            continue;
        }
        // Set before the occupation check, so an agent at a busy link stays waiting; Steer then
        // gives it no speed, and it tries again in the next update.
        agent.state = kAgentWaitingAtLink;
        const NavRef link = agent.cornerRefs[agent.cornerCount - 1];
        if (IsLinkOccupied(link))
        {
            continue;
        }
        CrowdAgentLinkState& state = m_LinkStates[slot];
        Vector3f start;
        Vector3f end;
        // The corridor could not be moved across. Marking it invalid makes the next
        // RepairCorridorsOf ask for a path if the agent repaths automatically. The link is marked
        // occupied only after this point, so a failure does not block it.
        if (!agent.corridor.MoveOverOffMeshLink(link, start, end, *m_Query))
        {
            agent.corridor.SetValid(false);
            continue;
        }
        MarkLinkOccupied(link);
        // The agent enters from where it stands, which may be up to the near distance away from
        // the link's start; the first part of the traversal covers that gap.
        state.startPosition = agent.position;
        state.linkStart = start;
        state.linkEnd = end;
        state.linkRef = link;
        state.progress = 0.0f;
        state.length = DistanceXZ(start, end);
        agent.state = kAgentOnLink;
        // Corners and neighbours belong to the ground left behind and must not steer or push the
        // agent during the crossing.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Moves agents over their links in three stages by progress: from where they stood to the link's
// start, along the link, and off its end back onto the surface. Agents without automatic traversal
// are skipped, and a stopped agent keeps its progress and resumes from there.
void CrowdManager::TraverseOffMeshLinks(float dt, const uint8_t* candidates)
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        if (candidates != nullptr && candidates[i] == 0)
        {
            continue;
        }
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        CrowdAgentLinkState& link = m_LinkStates[slot];
        if (link.linkRef == 0 || (agent.params.flags & kAgentAutoTraverse) == 0 || (agent.flags & kAgentStopped) != 0)
        {
            continue;
        }
        link.progress += 2.0f * agent.params.maxSpeed * dt;
        // Length of the approach, counted within the link's length. Radius 0.5 and length 4 give
        // min(1.125, 0.6) = 0.6.
        const float a = std::min(2.25f * agent.params.radius, 0.15f * link.length);
        // Share of the link covered after the approach: progress 2.3 gives 1.7 / 3.4 = 0.5. A link
        // without horizontal length would divide by zero and counts as finished.
        const float alongLink = link.length > a ? (link.progress - a) / (link.length - a) : 1.0f;
        Vector3f direction;
        if (link.progress < a)
        {
            const float f = a > 0.0f ? link.progress / a : 1.0f;
            agent.position = link.startPosition + (link.linkStart - link.startPosition) * f;
            direction = link.linkStart - link.startPosition;
        }
        else if (link.progress < link.length)
        {
            agent.position = link.linkStart + (link.linkEnd - link.linkStart) * alongLink;
            direction = link.linkEnd - link.linkStart;
        }
        else
        {
            // The link's start and end are still read below, so completing it must leave those
            // fields alone.
            CompleteOffMeshLink(slot, false);
            // The share is above 1 by now, so the leftover of the step is not lost: progress 4.34
            // gives 1.1, a tenth of the link beyond its end. MovePosition then brings that point
            // back onto the surface.
            const Vector3f beyond = link.linkStart + (link.linkEnd - link.linkStart) * alongLink;
            agent.corridor.MovePosition(beyond, *m_Query, m_Filters[slot]);
            agent.position = agent.corridor.Position();
            direction = agent.position - link.linkEnd;
        }
        direction = NormalizedXZ(direction);
        // Integrate ignores agents on a link, so the velocity is set here for whoever reads it.
        // With newVelocity equal to it, the agent leaves the link at full speed in the same
        // direction.
        agent.velocity = direction * agent.params.maxSpeed;
        agent.velocity.y = 0.0f;
        agent.newVelocity = agent.velocity;
    }
}

// Finishes measuredVelocity for the link candidates, whose place was open until the link steps
// were through. Without a candidate array nobody was measured earlier, so all agents of the slice
// are done here.
void CrowdManager::MeasureVelocityPass(void* data, unsigned slice)
{
    const PassData& pass = *static_cast<const PassData*>(data);
    CrowdManager& crowd = *pass.crowd;
    const CrowdSlice& run = crowd.m_Slices[slice];
    for (int i = run.start; i < run.start + run.count; ++i)
    {
        if (pass.linkCandidates != nullptr && pass.linkCandidates[i] == 0)
        {
            continue;
        }
        CrowdAgent& agent = *crowd.m_Agents[crowd.m_ActiveAgents[i]];
        agent.measuredVelocity = (agent.position - agent.measuredVelocity) / pass.dt;
    }
}
} // namespace VorlaNav
