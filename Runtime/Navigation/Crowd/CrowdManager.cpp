/*
 * Keeps a crowd's agents and obstacles in slots chained into free lists, and moves the whole crowd
 * one step per Update. An agent's target waits in a queue that one budgeted path search serves
 * from the front, and each finished path is spliced onto the agent's corridor. Every step then
 * runs the same sequence: repair corridors, serve requests, build the neighbour grid, find
 * neighbours, steer, avoid, integrate, push overlaps apart and cross links. Large crowds share
 * these passes with a crew of workers. SetNavMesh must succeed before agents can be added or
 * updated.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Navigation/Carving/ObstacleFootprint.h"
#include "Runtime/Navigation/Crowd/SliceCrew.h"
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
// Granularity of path buffers: capacities are rounded up to a multiple of this, so 33 polygons get
// room for 64.
constexpr int kResultStep = 32;
// Corridors start with room for paths across a few hundred polygons, so that an agent's first long
// path does not grow its buffer during an update; 2 KB an agent.
constexpr int kReservedCorridorPath = 256;
// Shared by all crowds and indexed by slice number, so slices that run at the same time never
// search with the same query.
dtNavMeshQuery* g_SliceQueries[kMaxCrowdSlices] = {};
// Crowds set up on a mesh; the last to go frees the pool, so no query outlives every crowd.
int g_SliceQueryUsers = 0;

// Leaves null pointers behind, so it can run again before new queries are made, and
// CrowdSliceQuery then reports that there are none.
void DestroySliceQueries()
{
    for (dtNavMeshQuery*& query : g_SliceQueries)
    {
        destroyNavMeshQuery(query);
        query = nullptr;
    }
}

// Returns raw memory: callers construct the elements themselves. A count of zero or less still
// asks for one element, so a null result means a failed allocation and not an empty array.
template <class T>
T* AllocArray(int count)
{
    return static_cast<T*>(navAlloc(sizeof(T) * size_t(std::max(count, 1))));
}

// The agents' part of the grid build shared by a crew: slice k counts its agents' entries, then
// writes them from where the slices before it end.
struct GridBuild
{
    NeighbourGrid* grid;
    const GridBody* bodies;
    const CrowdSlice* slices;
    // Grid entries counted for each slice, written by that slice alone and read after the counting
    // run has ended.
    int32_t entries[kMaxCrowdSlices];
    // Running sum of the counts before each slice. Counts of 5, 3 and 4 give firsts of 0, 5 and 8,
    // so the slices write side by side without overlap.
    int32_t firsts[kMaxCrowdSlices];
    NeighbourGrid::CellBounds bounds[kMaxCrowdSlices];
};

// First of the two crew runs of a grid build. It only reads the grid, so giving up after it leaves
// the grid as it was cleared.
void CountGridEntries(void* data, unsigned slice, unsigned)
{
    GridBuild& build = *static_cast<GridBuild*>(data);
    const CrowdSlice& run = build.slices[slice];
    int64_t total = 0;
    for (int i = run.start; i < run.start + run.count; ++i)
    {
        const GridBody& body = build.bodies[i];
        total += build.grid->EntriesOf(body.minX, body.minZ, body.maxX, body.maxZ);
    }
    // The sum is 64-bit and is clamped to one above the limit, so it fits the field while a slice
    // with too many entries still shows as over the limit.
    build.entries[slice] = int32_t(std::min<int64_t>(total, kMaxGridEntries + 1));
}

// Second crew run: writes the entries counted by CountGridEntries from the slice's own first
// index. The bodies must not change between the two runs, or a slice would write past its range.
void WriteGridEntries(void* data, unsigned slice, unsigned)
{
    GridBuild& build = *static_cast<GridBuild*>(data);
    const CrowdSlice& run = build.slices[slice];
    // Each slice tracks the cells it touched on its own; BuildGridWith merges these bounds once
    // all slices are done.
    NeighbourGrid::CellBounds bounds;
    int first = build.firsts[slice];
    for (int i = run.start; i < run.start + run.count; ++i)
    {
        const GridBody& body = build.bodies[i];
        build.grid->WriteEntries(first, uint16_t(i), body.minX, body.minZ, body.maxX, body.maxZ, bounds);
        // Advances by the same EntriesOf call that did the counting, so the last entry ends
        // exactly where the next slice begins.
        first += build.grid->EntriesOf(body.minX, body.minZ, body.maxX, body.maxZ);
    }
    build.bounds[slice] = bounds;
}
} // namespace

// Share of an overlap that the agent with priority value own moves out of. The shares of a pair
// add up to 1: equal values take 0.5 each, while for 10 against 50 the agent with 10 takes all of
// it and the one with 50 stays put.
float OverlapPushFactor(uint8_t own, uint8_t other)
{
    return other == own ? 0.5f : other > own ? 1.0f : 0.0f;
}

// Uses the same ordering as OverlapPushFactor, but the two sides add up to 2: equal values weigh 1
// each, otherwise the lower value gets 2 and the higher gets 0.
float SeparationFactor(uint8_t own, uint8_t other)
{
    return other == own ? 1.0f : other > own ? 2.0f : 0.0f;
}

// Null for a slice number out of range, and also while no crowd has set up a mesh.
dtNavMeshQuery* CrowdSliceQuery(int slice)
{
    return slice >= 0 && slice < kMaxCrowdSlices ? g_SliceQueries[slice] : nullptr;
}

CrowdManager::CrowdManager()
    : m_Crew(std::make_unique<SliceCrew>())
{
}

// The crew goes first, so that no worker is left when the agents, buffers and queries it works on
// are freed.
CrowdManager::~CrowdManager()
{
    m_Crew.reset();
    FreeAll();
    destroyNavMeshQuery(m_Query);
    // Only a crowd that was counted in SetNavMesh gives its count back; one that never got a mesh
    // leaves the shared queries to the others.
    if (m_HoldsSliceQueries && --g_SliceQueryUsers == 0)
    {
        DestroySliceQueries();
    }
}

// Returns the crowd to zero capacity but keeps its mesh, queries and settings. All handles become
// invalid.
void CrowdManager::FreeAll()
{
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if (m_Agents[i] != nullptr)
        {
            // Agents are built with placement new in navAlloc memory, so the destructor has to be
            // called by hand before the block is freed.
            m_Agents[i]->~CrowdAgent();
            navFree(m_Agents[i]);
        }
    }
    navFree(m_Agents);
    navFree(m_LinkStates);
    navFree(m_Filters);
    navFree(m_Queue);
    navFree(m_ActiveAgents);
    navFree(m_ActiveObstacles);
    navFree(m_Obstacles);
    navFree(m_PathResult);
    m_Agents = nullptr;
    m_LinkStates = nullptr;
    m_Filters = nullptr;
    m_Queue = nullptr;
    m_ActiveAgents = nullptr;
    m_ActiveObstacles = nullptr;
    m_Obstacles = nullptr;
    m_PathResult = nullptr;
    m_PathResultCapacity = 0;
    m_AgentCapacity = 0;
    // A free head equal to the capacity means an empty free list, and with both at zero the next
    // add has to grow first.
    m_FreeHead = 0;
    m_ObstacleCapacity = 0;
    m_ObstacleFreeHead = 0;
    m_ActiveAgentCount = 0;
    m_ActiveObstacleCount = 0;
    m_QueueLength = 0;
    m_RunningId = 0;
    m_OccupiedLinks.clear();
    m_Records.clear();
    m_Grid.reset();
}

// Starts the crowd over: existing agents, obstacles, filters and avoidance settings are dropped. A
// capacity below one becomes one. On false, some arrays may already exist; the next Init or the
// destructor frees them.
bool CrowdManager::Init(int capacity)
{
    FreeAll();
    m_DefaultFilter = dtQueryFilter();
    for (AvoidanceSettings& settings : m_Avoidance)
    {
        settings = AvoidanceSettings();
    }
    if (!GrowAgents(std::max(capacity, 1)) || !GrowObstacles(std::max(capacity, 1)))
    {
        return false;
    }
    m_PathResult = AllocArray<NavRef>(kResultStep);
    if (m_PathResult == nullptr)
    {
        return false;
    }
    m_PathResultCapacity = kResultStep;
    return true;
}

// Path requests and the crowd's query are both created before the old query is destroyed, so a
// failure in either leaves the old query in place. The mesh is not owned here and has to outlive
// its use by the crowd.
bool CrowdManager::SetNavMesh(dtNavMesh* mesh, HeightMeshQuery* heights, int maxNodes, float extentSize)
{
    if (mesh == nullptr || !m_PathRequests.Init(kResultStep, maxNodes, *mesh))
    {
        return false;
    }
    // A search never returns more polygons than its node pool holds, so with room for that many the
    // result buffers do not grow during an update. Without the room they grow when needed.
    m_PathRequests.ReserveResult(maxNodes);
    if (m_PathResult != nullptr && maxNodes > m_PathResultCapacity)
    {
        // Rounded up to whole steps: 100 nodes give (100 + 31) / 32 * 32 = 128 entries.
        const int reserved = (maxNodes + kResultStep - 1) / kResultStep * kResultStep;
        // If the reallocation fails, the old buffer is still valid and still owned, so pointer and
        // capacity change only on success.
        if (void* buffer = navRealloc(m_PathResult, sizeof(NavRef) * size_t(reserved)))
        {
            m_PathResult = static_cast<NavRef*>(buffer);
            m_PathResultCapacity = reserved;
        }
    }
    dtNavMeshQuery* query = createNavMeshQuery(*mesh, std::min(maxNodes, kCrowdQueryNodes));
    if (query == nullptr)
    {
        return false;
    }
    destroyNavMeshQuery(m_Query);
    m_Query = query;
    DestroySliceQueries();
    // The slice queries are replaced as a set: if one cannot be created, those already made are
    // destroyed too, so no slice finds a gap in the table.
    for (dtNavMeshQuery*& sliceQuery : g_SliceQueries)
    {
        sliceQuery = createNavMeshQuery(*mesh, kSliceQueryNodes);
        if (sliceQuery == nullptr)
        {
            DestroySliceQueries();
            return false;
        }
    }
    // A crowd counts as one user however often it changes its mesh, which matches the single
    // decrement in the destructor.
    if (!m_HoldsSliceQueries)
    {
        m_HoldsSliceQueries = true;
        ++g_SliceQueryUsers;
    }
    m_Mesh = mesh;
    // Half-size of the box searched for the nearest polygon, wider than it is tall. An extentSize
    // of 0.5 gives 1, 0.75 and 1.
    m_SearchExtents = Vector3f(2.0f, 1.5f, 2.0f) * extentSize;
    m_Heights = heights;
    m_RunningId = 0;
    return true;
}

// Agents keep their slots and parameters but lose their corridors. With m_Query null, AddAgent,
// WarpAgent, RequestMoveTarget and Update do nothing until a mesh is set again.
void CrowdManager::ClearNavMesh()
{
    m_PathRequests.Cancel();
    m_RunningId = 0;
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    m_Mesh = nullptr;
    m_Heights = nullptr;
    // Corridors read their mesh's revision; they start over on the next mesh.
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        AgentCorridor& corridor = m_Agents[i]->corridor;
        corridor.~AgentCorridor();
        new (&corridor) AgentCorridor();
    }
}

// Makes a grid for eight entries per agent and obstacle slot, capped at kMaxGridEntries; 100 of
// each ask for 1600. If the new grid cannot be set up, the current one stays in use, and the
// result says whether there is a grid at all.
bool CrowdManager::ReplaceGrid()
{
    auto grid = std::make_unique<NeighbourGrid>();
    const int64_t entries = 8 * (int64_t(m_AgentCapacity) + m_ObstacleCapacity);
    if (!grid->Init(int(std::min<int64_t>(entries, kMaxGridEntries))))
    {
        return m_Grid != nullptr;
    }
    m_Grid = std::move(grid);
    return true;
}

// Builds all new arrays before touching the old ones, so a failed allocation leaves the crowd
// exactly as it was. Never shrinks. The agents themselves stay at their addresses, since only the
// table of pointers is copied.
bool CrowdManager::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
    {
        return true;
    }
    CrowdAgent** agents = AllocArray<CrowdAgent*>(capacity);
    CrowdAgentLinkState* links = AllocArray<CrowdAgentLinkState>(capacity);
    dtQueryFilter* filters = AllocArray<dtQueryFilter>(capacity);
    int32_t* queue = AllocArray<int32_t>(capacity);
    int32_t* active = AllocArray<int32_t>(capacity);
    bool ok = agents != nullptr && links != nullptr && filters != nullptr && queue != nullptr && active != nullptr;
    if (ok)
    {
        // Every entry starts as null so that the cleanup below can tell the agents that were
        // created from those that were not. It begins at the old capacity because the older agents
        // still belong to m_Agents.
        std::fill(agents, agents + capacity, nullptr);
        for (int i = m_AgentCapacity; i < capacity && ok; ++i)
        {
            void* block = navAlloc(sizeof(CrowdAgent));
            agents[i] = block != nullptr ? new (block) CrowdAgent() : nullptr;
            ok = agents[i] != nullptr;
        }
    }
    if (!ok)
    {
        if (agents != nullptr)
        {
            for (int i = m_AgentCapacity; i < capacity; ++i)
            {
                if (agents[i] != nullptr)
                {
                    agents[i]->~CrowdAgent();
                    navFree(agents[i]);
                }
            }
        }
        navFree(agents);
        navFree(links);
        navFree(filters);
        navFree(queue);
        navFree(active);
        return false;
    }
    const int old = m_AgentCapacity;
    for (int i = 0; i < old; ++i)
    {
        agents[i] = m_Agents[i];
    }
    // Link states and filters are stored by value and move to new memory here, so pointers to them
    // from GetAgentLinkState and GetAgentFilter do not survive growth.
    for (int i = 0; i < capacity; ++i)
    {
        new (&links[i]) CrowdAgentLinkState(i < old ? m_LinkStates[i] : CrowdAgentLinkState());
        new (&filters[i]) dtQueryFilter(i < old ? m_Filters[i] : dtQueryFilter());
    }
    std::copy(m_Queue, m_Queue + m_QueueLength, queue);
    // While a slot is free, neighbourCount holds the index of the next free slot. Growing a full
    // crowd from 4 to 8 chains 4 to 5, 5 to 6 and 6 to 7, and slot 7 holds 8, the new capacity,
    // which ends the list.
    for (int i = old; i < capacity; ++i)
    {
        agents[i]->neighbourCount = i + 1;
    }
    navFree(m_Agents);
    navFree(m_LinkStates);
    navFree(m_Filters);
    navFree(m_Queue);
    navFree(m_ActiveAgents);
    m_Agents = agents;
    m_LinkStates = links;
    m_Filters = filters;
    m_Queue = queue;
    m_ActiveAgents = active;
    // The new active array has no contents yet; Update refills it from the slots' flags.
    m_ActiveAgentCount = 0;
    // The new slots chain onto whatever was free.
    agents[capacity - 1]->neighbourCount = m_FreeHead == old ? capacity : m_FreeHead;
    m_FreeHead = old;
    m_AgentCapacity = capacity;
    m_OccupiedLinks.reserve(size_t(capacity));
    m_Records.resize(size_t(capacity));
    ReplaceGrid();
    return true;
}

// Same scheme as GrowAgents, with the free list in nextFree. Obstacles are stored by value, so
// pointers from GetObstacle become invalid when the array grows.
bool CrowdManager::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
    {
        return true;
    }
    CrowdObstacle* obstacles = AllocArray<CrowdObstacle>(capacity);
    int32_t* active = AllocArray<int32_t>(capacity);
    if (obstacles == nullptr || active == nullptr)
    {
        navFree(obstacles);
        navFree(active);
        return false;
    }
    const int old = m_ObstacleCapacity;
    for (int i = 0; i < capacity; ++i)
    {
        new (&obstacles[i]) CrowdObstacle(i < old ? m_Obstacles[i] : CrowdObstacle());
        if (i >= old)
        {
            obstacles[i].nextFree = i + 1;
        }
    }
    obstacles[capacity - 1].nextFree = m_ObstacleFreeHead == old ? capacity : m_ObstacleFreeHead;
    navFree(m_Obstacles);
    navFree(m_ActiveObstacles);
    m_Obstacles = obstacles;
    m_ActiveObstacles = active;
    m_ActiveObstacleCount = 0;
    m_ObstacleFreeHead = old;
    m_ObstacleCapacity = capacity;
    ReplaceGrid();
    return true;
}

// A handle is a bare slot index. It becomes valid again once its slot is reused, so holders must
// drop it on removal; RemoveAgent sets the caller's copy to -1 for that.
bool CrowdManager::IsValidAgent(int handle) const
{
    return handle >= 0 && handle < m_AgentCapacity && (m_Agents[handle]->flags & kAgentActive) != 0;
}

CrowdAgent* CrowdManager::GetAgent(int handle)
{
    return IsValidAgent(handle) ? m_Agents[handle] : nullptr;
}

const CrowdAgent* CrowdManager::GetAgent(int handle) const
{
    return IsValidAgent(handle) ? m_Agents[handle] : nullptr;
}

CrowdAgentLinkState* CrowdManager::GetAgentLinkState(int handle)
{
    return IsValidAgent(handle) ? &m_LinkStates[handle] : nullptr;
}

void CrowdManager::SetAgentLinkRef(int handle, NavRef link)
{
    if (IsValidAgent(handle))
    {
        m_LinkStates[handle].linkRef = link;
    }
}

const dtQueryFilter* CrowdManager::GetAgentFilter(int handle) const
{
    return IsValidAgent(handle) ? &m_Filters[handle] : nullptr;
}

// The slot need not hold an active agent. The record stays owned here and lasts until a newer one
// replaces it, the agent is removed or the crowd is initialised again.
const PathDebugRecord* CrowdManager::RecordedPath(int slot) const
{
    return slot >= 0 && size_t(slot) < m_Records.size() ? m_Records[size_t(slot)].get() : nullptr;
}

// Places the agent on the polygon nearest to position that its area mask permits. Fails, with the
// handle at -1, when no mesh is set, no polygon lies within the search extents or memory runs out.
bool CrowdManager::AddAgent(int* handle, const Vector3f& position, const CrowdAgentParams& params)
{
    *handle = -1;
    if (m_Query == nullptr)
    {
        return false;
    }
    dtQueryFilter filter = m_DefaultFilter;
    filter.setIncludeMask(params.areaMask);
    NavRef ref = 0;
    Vector3f nearest;
    findNearestPoly(*m_Query, &position.x, &m_SearchExtents.x, filter, &ref, &nearest.x);
    if (ref == 0)
    {
        return false;
    }
    if (m_Heights != nullptr)
    {
        m_Heights->sampleHeight(nearest);
    }
    if (m_FreeHead == m_AgentCapacity && !GrowAgents(std::max(m_AgentCapacity * 2, 1)))
    {
        return false;
    }
    const int slot = m_FreeHead;
    CrowdAgent& agent = *m_Agents[slot];
    // The slot is taken off the free list only after the corridor is ready, so a failure here
    // leaves it free for the next call.
    if (!agent.corridor.Init(*m_Mesh, kResultStep))
    {
        return false;
    }
    agent.corridor.Reserve(kReservedCorridorPath);
    m_Filters[slot] = filter;
    // The next free index has to be read before neighbourCount is reset to zero below.
    m_FreeHead = agent.neighbourCount;
    *handle = slot;

    agent.corridor.Reset(ref, nearest);
    agent.boundary.Reset();
    agent.params.areaMask = params.areaMask;
    // The slot's filter already has this mask, so SetAgentParams stores the parameters and returns
    // without marking anything stale.
    SetAgentParams(handle, params);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = nearest;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = Vector3f();
    agent.measuredVelocity = Vector3f();
    agent.remainingDistance = -1.0f;
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.state = kAgentIdle;
    agent.flags = kAgentActive;
    agent.targetState = kTargetNone;
    agent.targetRef = 0;
    agent.requestedTarget = nearest;
    m_LinkStates[slot] = CrowdAgentLinkState();
    return true;
}

// The freed slot becomes the head of the list, so the next AddAgent gets it. An invalid handle
// changes nothing except that it is set to -1.
void CrowdManager::RemoveAgent(int* handle)
{
    const int slot = *handle;
    if (!IsValidAgent(slot))
    {
        *handle = -1;
        return;
    }
    // Done while the agent is still whole, because leaving the link works on the corridor that is
    // cleared next. The agent is not moved to the link's end.
    CompleteOffMeshLink(slot, false);
    CrowdAgent& agent = *m_Agents[slot];
    agent.flags &= uint8_t(~kAgentActive);
    agent.corridor.Clear();
    // An agent has at most one queue entry, so the search stops at the first match. If its path
    // search is running, removing the entry also cancels the search.
    if (agent.targetState != kTargetNone)
    {
        for (int i = 0; i < m_QueueLength; ++i)
        {
            if (m_Queue[i] != slot)
            {
                continue;
            }
            RemoveQueueEntry(i);
            break;
        }
        agent.targetState = kTargetNone;
    }
    agent.flags &= uint8_t(~kAgentQueued);
    agent.neighbourCount = m_FreeHead;
    m_FreeHead = slot;
    m_Records[size_t(slot)].reset();
    *handle = -1;
}

void CrowdManager::SetAgentParams(int* handle, const CrowdAgentParams& params)
{
    // AddAgent calls this before it sets kAgentActive, so every slot within the capacity is
    // accepted, active or not.
    if (!IsValidAgent(*handle) && !(*handle >= 0 && *handle < m_AgentCapacity))
    {
        return;
    }
    const int slot = *handle;
    CrowdAgent& agent = *m_Agents[slot];
    agent.params = params;
    // The quality indexes the settings table.
    agent.params.avoidanceQuality = std::min<uint8_t>(params.avoidanceQuality, kAvoidanceSettingsCount - 1);
    dtQueryFilter& filter = m_Filters[slot];
    if (filter.includeMask() == params.areaMask)
    {
        return;
    }
    filter.setIncludeMask(params.areaMask);
    // A changed mask may forbid polygons of the planned path. An agent that has corners, more than
    // one polygon or a partial path has such a plan; one that simply stands on its polygon has
    // nothing to plan again.
    if (agent.cornerCount > 0 || agent.corridor.PathCount() > 1 || agent.corridor.IsPartial())
    {
        agent.corridor.MarkStale(true);
    }
    // Only one search runs at a time, so an agent in this state is the owner of m_RunningId.
    if (agent.targetState == kTargetSearching)
    {
        m_PathRequests.MarkStale(m_RunningId);
    }
}

// Costs beyond kAreaCount are ignored. Unlike a change of mask, new costs do not mark the corridor
// stale, so they count from the next use of the filter.
void CrowdManager::SetAgentAreaCosts(int* handle, const float* costs, int count)
{
    if (!IsValidAgent(*handle) || costs == nullptr)
    {
        return;
    }
    dtQueryFilter& filter = m_Filters[*handle];
    for (int i = 0; i < std::min(count, kAreaCount); ++i)
    {
        filter.setAreaCost(i, costs[i]);
    }
}

// An idle agent is moved along with its corridor, which is cut to the polygon it ends on, and its
// position becomes the corridor's. In any other state only the position and the remaining distance
// change here.
void CrowdManager::WarpAgent(int* handle, const Vector3f& position)
{
    CrowdAgent* agent = GetAgent(*handle);
    if (agent == nullptr || m_Query == nullptr)
    {
        return;
    }
    agent->position = position;
    agent->remainingDistance = -1.0f;
    if (agent->state != kAgentIdle)
    {
        return;
    }
    agent->corridor.MovePosition(position, *m_Query, m_Filters[*handle]);
    agent->corridor.Reset(agent->corridor.FirstPolygon(), agent->corridor.Position());
    agent->position = agent->corridor.Position();
    agent->cornerCount = 0;
}

// True means the target lies near a polygon and the request was accepted; the path itself may take
// several updates to arrive.
bool CrowdManager::RequestMoveTarget(int slot, const Vector3f& target)
{
    CrowdAgent* agent = GetAgent(slot);
    if (agent == nullptr || m_Query == nullptr)
    {
        return false;
    }
    NavRef ref = 0;
    Vector3f nearest;
    findNearestPoly(*m_Query, &target.x, &m_SearchExtents.x, m_Filters[slot], &ref, &nearest.x);
    return RequestMoveTargetOn(slot, target, ref, nearest);
}

// Expects a valid slot and a polygon that has already been looked up, which lets Update pass in
// results found by the workers. Without a polygon it still remembers the target and sets
// kAgentHasTarget, but queues nothing.
bool CrowdManager::RequestMoveTargetOn(int slot, const Vector3f& target, NavRef ref, const Vector3f& nearest)
{
    CrowdAgent* agent = m_Agents[slot];
    agent->requestedTarget = target;
    agent->flags |= kAgentHasTarget;
    if (ref == 0)
    {
        agent->targetRef = 0;
        return false;
    }
    QueueRequest(slot, ref, nearest);
    // An agent on a link keeps its state, since it has to finish crossing; CompleteOffMeshLink
    // sets it walking afterwards.
    if (agent->state != kAgentOnLink)
    {
        agent->state = kAgentWalking;
    }
    return true;
}

// Keeps each agent to one queue entry at most, which is why a queue of m_AgentCapacity entries
// cannot overflow.
void CrowdManager::QueueRequest(int slot, NavRef polygon, const Vector3f& point)
{
    CrowdAgent& agent = *m_Agents[slot];
    // A waiting entry keeps its place in the queue. ProcessPathRequests looks up the polygon again
    // from requestedTarget when its turn comes, so the newest target is the one searched for.
    if (agent.targetState == kTargetQueued)
    {
        agent.targetRef = polygon;
        return;
    }
    if (agent.targetState == kTargetSearching)
    {
        // The running search already leads to this polygon, so restarting it would only throw away
        // its progress. For a different polygon the search is cancelled and the agent joins the
        // back of the queue.
        if (polygon == agent.targetRef)
        {
            return;
        }
        // The running request is always the first entry.
        if (m_QueueLength > 0 && m_Queue[0] == slot)
        {
            RemoveQueueEntry(0);
        }
        else
        {
            m_PathRequests.Cancel();
            m_RunningId = 0;
            agent.targetState = kTargetNone;
        }
    }
    else if (polygon == agent.targetRef && !agent.corridor.IsStale())
    {
        // The target moved within the polygon the corridor already ends on, so shifting its end
        // point is enough and no search is needed.
        if (agent.corridor.LastPolygon() == polygon)
        {
            agent.corridor.TryMoveTarget(polygon, point);
        }
        return;
    }
    m_Queue[m_QueueLength++] = slot;
    agent.targetRef = polygon;
    agent.targetState = kTargetQueued;
    agent.flags |= kAgentQueued;
    agent.targetOnMesh = point;
}

// Takes an entry out whether it finished, failed or was given up, and keeps the others in order.
// targetRef stays, so that QueueRequest can recognise a repeated request for the same polygon.
void CrowdManager::RemoveQueueEntry(int index)
{
    CrowdAgent& agent = *m_Agents[m_Queue[index]];
    agent.flags &= uint8_t(~kAgentQueued);
    // Only the entry whose search runs gives the slot back; a waiting entry leaves it alone.
    if (agent.targetState == kTargetSearching)
    {
        m_PathRequests.Cancel();
        m_RunningId = 0;
    }
    agent.targetState = kTargetNone;
    std::memmove(m_Queue + index, m_Queue + index + 1, sizeof(int32_t) * size_t(m_QueueLength - index - 1));
    --m_QueueLength;
}

// Does nothing for an agent that is not on a link, so callers need not check. With snapToEnd the
// corridor is moved to the link's end and the agent takes the position the corridor reached, which
// may differ from linkEnd.
void CrowdManager::CompleteOffMeshLink(int slot, bool snapToEnd)
{
    if (slot < 0 || slot >= m_AgentCapacity)
    {
        return;
    }
    CrowdAgentLinkState& link = m_LinkStates[slot];
    if (link.linkRef == 0)
    {
        return;
    }
    CrowdAgent& agent = *m_Agents[slot];
    agent.corridor.LeaveOffMeshLink(link.linkRef);
    link.linkRef = 0;
    agent.state = kAgentWalking;
    if (snapToEnd && m_Query != nullptr)
    {
        agent.corridor.MovePosition(link.linkEnd, *m_Query, m_Filters[slot]);
        agent.position = agent.corridor.Position();
    }
}

// The binary search relies on the list being sorted: Update sorts it at the start of each step and
// MarkLinkOccupied inserts in order.
bool CrowdManager::IsLinkOccupied(NavRef link) const
{
    return std::binary_search(m_OccupiedLinks.begin(), m_OccupiedLinks.end(), link);
}

void CrowdManager::MarkLinkOccupied(NavRef link)
{
    const auto at = std::lower_bound(m_OccupiedLinks.begin(), m_OccupiedLinks.end(), link);
    if (at == m_OccupiedLinks.end() || *at != link)
    {
        m_OccupiedLinks.insert(at, link);
    }
}

bool CrowdManager::AddObstacle(int* handle)
{
    *handle = -1;
    if (m_ObstacleFreeHead == m_ObstacleCapacity && !GrowObstacles(std::max(m_ObstacleCapacity * 2, 1)))
    {
        return false;
    }
    const int slot = m_ObstacleFreeHead;
    CrowdObstacle& obstacle = m_Obstacles[slot];
    m_ObstacleFreeHead = obstacle.nextFree;
    // Clears what the slot's previous user left, which is why the next free index is read first.
    // The obstacle counts as a capsule at once, so Update treats the slot as in use before a shape
    // is set.
    obstacle = CrowdObstacle();
    obstacle.kind = kObstacleCapsule;
    obstacle.nextFree = -1;
    *handle = slot;
    return true;
}

void CrowdManager::RemoveObstacle(int* handle)
{
    const int slot = *handle;
    // The check for a free slot keeps a repeated removal from chaining the same slot twice, which
    // would hand it out to two callers.
    if (slot >= 0 && slot < m_ObstacleCapacity && m_Obstacles[slot].kind != kObstacleFree)
    {
        m_Obstacles[slot].kind = kObstacleFree;
        m_Obstacles[slot].nextFree = m_ObstacleFreeHead;
        m_ObstacleFreeHead = slot;
    }
    *handle = -1;
}

void CrowdManager::SetObstacleMotion(int handle, const Vector3f& position, const Vector3f& velocity)
{
    if (handle >= 0 && handle < m_ObstacleCapacity && m_Obstacles[handle].kind != kObstacleFree)
    {
        m_Obstacles[handle].position = position;
        m_Obstacles[handle].velocity = velocity;
    }
}

void CrowdManager::SetObstacleCapsule(int handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                                      const Vector3f& zAxis)
{
    if (handle >= 0 && handle < m_ObstacleCapacity && m_Obstacles[handle].kind != kObstacleFree)
    {
        CrowdObstacle& obstacle = m_Obstacles[handle];
        obstacle.kind = kObstacleCapsule;
        obstacle.extents = extents;
        obstacle.xAxis = xAxis;
        obstacle.yAxis = yAxis;
        obstacle.zAxis = zAxis;
        // The half size along the world axes is worked out once per shape change, because the grid
        // reads it for every obstacle in every step.
        obstacle.halfSize = CapsuleHalfExtents(extents, xAxis, yAxis, zAxis);
    }
}

void CrowdManager::SetObstacleBox(int handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                                  const Vector3f& zAxis)
{
    if (handle >= 0 && handle < m_ObstacleCapacity && m_Obstacles[handle].kind != kObstacleFree)
    {
        CrowdObstacle& obstacle = m_Obstacles[handle];
        obstacle.kind = kObstacleBox;
        obstacle.extents = extents;
        obstacle.xAxis = xAxis;
        obstacle.yAxis = yAxis;
        obstacle.zAxis = zAxis;
        obstacle.halfSize = BoxHalfExtents(extents, xAxis, yAxis, zAxis);
    }
}

// Checks the range only, so a free slot is returned too; callers can tell by its kind.
const CrowdObstacle* CrowdManager::GetObstacle(int handle) const
{
    return handle >= 0 && handle < m_ObstacleCapacity ? &m_Obstacles[handle] : nullptr;
}

// An index out of range reads the nearest valid entry, while SetAvoidanceSettings ignores such an
// index.
const AvoidanceSettings& CrowdManager::GetAvoidanceSettings(int index) const
{
    return m_Avoidance[std::clamp(index, 0, kAvoidanceSettingsCount - 1)];
}

void CrowdManager::SetAvoidanceSettings(int index, const AvoidanceSettings& settings)
{
    if (index >= 0 && index < kAvoidanceSettingsCount)
    {
        m_Avoidance[index] = settings;
    }
}

// Spends at most m_PathIterations search steps per update. An unfinished search keeps its place at
// the front and goes on in the next update. Removing an entry shifts the next one into index i, so
// i advances only past entries that stay.
void CrowdManager::ProcessPathRequests()
{
    int budget = m_PathIterations;
    int i = 0;
    while (i < m_QueueLength && budget > 0)
    {
        const int slot = m_Queue[i];
        CrowdAgent& agent = *m_Agents[slot];
        dtQueryFilter& filter = m_Filters[slot];
        if ((agent.flags & (kAgentActive | kAgentQueued)) != (kAgentActive | kAgentQueued))
        {
            RemoveQueueEntry(i);
            continue;
        }
        // The request may have waited for several updates, so its polygon is looked up again from
        // the requested position instead of using the stored one.
        if (agent.targetState == kTargetQueued)
        {
            NavRef ref = 0;
            Vector3f nearest;
            findNearestPoly(*m_Query, &agent.requestedTarget.x, &m_SearchExtents.x, filter, &ref, &nearest.x);
            agent.targetRef = ref;
            if (ref == 0)
            {
                RemoveQueueEntry(i);
                continue;
            }
            if (agent.corridor.FirstPolygon() != 0)
            {
                m_RunningId = m_PathRequests.Request(agent.corridor.FirstPolygon(), ref, agent.corridor.Position(),
                                                     nearest, filter, m_RecordPaths);
                if (m_RunningId == 0)
                {
                    // Another search holds the slot: this request waits its turn instead of being lost.
                    break;
                }
            }
            // Without a first polygon in the corridor there is nowhere to search from, so no
            // search was started and the request is dropped.
            if (m_RunningId == 0)
            {
                RemoveQueueEntry(i);
                continue;
            }
            agent.targetState = kTargetSearching;
            // The corridor shrinks to the polygon the search starts from. While the search runs,
            // the corridor may gain polygons as the agent moves, and the result is joined to it
            // when it arrives.
            const NavRef first = agent.corridor.FirstPolygon();
            agent.corridor.SetPath(agent.corridor.Position(), *m_Query, &first, 1, false);
        }
        if (agent.targetState != kTargetSearching)
        {
            ++i;
            continue;
        }
        int used = 0;
        m_PathRequests.Update(budget, &used);
        budget -= used;
        const NavStatus status = m_PathRequests.GetStatus(m_RunningId);
        if (statusFailed(status))
        {
            agent.corridor.SetValid(false);
            RemoveQueueEntry(i);
            continue;
        }
        if (!statusSucceeded(status))
        {
            ++i;
            continue;
        }
        // Room for the result and the whole corridor. The polygon where they meet is counted
        // twice, so this is one more than the joined path needs.
        const int needed = m_PathRequests.GetResultCount(m_RunningId) + agent.corridor.PathCount();
        if (needed > m_PathResultCapacity)
        {
            const int grown = (needed + kResultStep - 1) / kResultStep * kResultStep;
            void* buffer = navRealloc(m_PathResult, sizeof(NavRef) * size_t(grown));
            if (buffer != nullptr)
            {
                m_PathResult = static_cast<NavRef*>(buffer);
                m_PathResultCapacity = grown;
            }
        }
        int count = 0;
        Vector3f end;
        int32_t stamp = 0;
        std::unique_ptr<PathDebugRecord> record;
        const NavStatus taken = m_PathRequests.TakeResult(m_RunningId, m_PathResult, &count, &end, &stamp,
                                                          m_RecordPaths ? &record : nullptr, m_PathResultCapacity);
        if (record != nullptr)
        {
            m_Records[size_t(slot)] = std::move(record);
        }
        // The result can only be joined if it starts on the polygon where the corridor now ends;
        // otherwise it is discarded and the entry removed.
        if (statusSucceeded(taken) && count > 0 && m_PathResult[0] == agent.corridor.LastPolygon())
        {
            // The shared polygon is left out of the prefix. A corridor of 3, 7, 9 and a result of
            // 9, 12, 15 give a prefix of two and the path 3, 7, 9, 12, 15.
            const int prefix = std::min(agent.corridor.PathCount() - 1, m_PathResultCapacity - count);
            if (prefix > 0)
            {
                // Source and destination overlap within the same buffer, so this has to be
                // memmove; the corridor's own path is a separate buffer.
                std::memmove(m_PathResult + prefix, m_PathResult, sizeof(NavRef) * size_t(count));
                std::memcpy(m_PathResult, agent.corridor.Path(), sizeof(NavRef) * size_t(prefix));
                count += prefix;
            }
            const bool partial = (status & DetailGoalNotReached) != 0;
            bool set = false;
            // A path that reaches the target polygon uses the end point of the search. One that
            // stops elsewhere gets the point nearest to it on its last polygon, so the corridor's
            // end always lies on the polygon it ends with.
            if (m_PathResult[count - 1] == agent.targetRef)
            {
                agent.corridor.SetPath(end, *m_Query, m_PathResult, count, partial);
                set = true;
            }
            else
            {
                Vector3f onLast;
                if (statusSucceeded(nearestPointOnPolygon(*m_Query, m_PathResult[count - 1], &end.x, &onLast.x)))
                {
                    agent.corridor.SetPath(onLast, *m_Query, m_PathResult, count, partial);
                    set = true;
                }
            }
            // A zero stamp does not waste the result: the agent follows the path but its corridor
            // is marked stale.
            if (set && stamp == 0)
            {
                agent.corridor.MarkStale(true);
            }
        }
        RemoveQueueEntry(i);
    }
}

// Improves at most one corridor per update, the one that has waited longest beyond 0.5, so the
// cost does not grow with the crowd. Timers of the others keep adding up, which gives them their
// turn later.
void CrowdManager::OptimizePathTopology(float dt)
{
    CrowdAgent* best = nullptr;
    int bestSlot = -1;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgent& agent = *m_Agents[m_ActiveAgents[i]];
        // A path of one or two polygons has no detour to remove.
        if (agent.state != kAgentWalking || agent.corridor.PathCount() < 3)
        {
            continue;
        }
        agent.topologyTimer += dt;
        if (agent.topologyTimer > 0.5f && (best == nullptr || agent.topologyTimer > best->topologyTimer))
        {
            best = &agent;
            bestSlot = m_ActiveAgents[i];
        }
    }
    if (best != nullptr)
    {
        best->corridor.OptimizeTopology(*m_Query, m_Filters[bestSlot]);
        best->topologyTimer = 0.0f;
    }
}

// Bounds of the area the agent covers from now until the prediction time. With radius 0.5, x at
// 10, velocity 2 and t at 1.5, minX is 9.5, maxX is 13.5 and sizeX is 1 + 3 = 4, the width of
// those bounds.
void CrowdManager::GatherGridBody(int activeIndex, GridBody& body) const
{
    const CrowdAgent& agent = *m_Agents[m_ActiveAgents[activeIndex]];
    const float t = m_PredictionTime;
    const float radius = agent.params.radius;
    const Vector3f swept = agent.position + agent.velocity * t;
    body.minX = std::min(agent.position.x, swept.x) - radius;
    body.minZ = std::min(agent.position.z, swept.z) - radius;
    body.maxX = std::max(agent.position.x, swept.x) + radius;
    body.maxZ = std::max(agent.position.z, swept.z) + radius;
    body.sizeX = 2.0f * radius + t * std::fabs(agent.velocity.x);
    body.sizeZ = 2.0f * radius + t * std::fabs(agent.velocity.z);
}

void CrowdManager::UpdateNeighbourGrid()
{
    UpdateNeighbourGrid(nullptr);
}

// Bodies are numbered by active index: agents from 0, then obstacles from a, so these numbers are
// not slots. Agents come first under kMaxGridEntries and obstacles take what is left.
void CrowdManager::UpdateNeighbourGrid(const GridBody* gathered, SliceCrew* crew)
{
    const int a = std::min(m_ActiveAgentCount, kMaxGridEntries);
    const int b = std::min(m_ActiveObstacleCount, kMaxGridEntries - a);
    const float t = m_PredictionTime;
    auto bodyOf = [&](int i, GridBody& own) -> const GridBody&
    {
        // Bounds gathered beforehand are used when there are any; without them, as after a failed
        // allocation, each is worked out on this thread.
        if (gathered != nullptr)
        {
            return gathered[i];
        }
        GatherGridBody(i, own);
        return own;
    };
    float sumX = 0.0f;
    float sumZ = 0.0f;
    for (int i = 0; i < a; ++i)
    {
        GridBody own;
        const GridBody& body = bodyOf(i, own);
        sumX += body.sizeX;
        sumZ += body.sizeZ;
    }
    for (int j = 0; j < b; ++j)
    {
        const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[j]];
        sumX += 2.0f * obstacle.halfSize.x + t * std::fabs(obstacle.velocity.x);
        sumZ += 2.0f * obstacle.halfSize.z + t * std::fabs(obstacle.velocity.z);
    }
    const int n = a + b;
    // The cell size is the average body size along each axis, so a typical body touches only a few
    // cells. Without bodies it is 1, which avoids dividing by zero.
    m_Grid->Clear(n > 0 ? sumX / float(n) : 1.0f, n > 0 ? sumZ / float(n) : 1.0f);
    // The slices cover every active agent, so the crew can build the grid only if none was cut off
    // by the limit. If BuildGridWith gives up, it has written nothing and the inserts below start
    // from an empty grid.
    if (gathered != nullptr && crew != nullptr && a == m_ActiveAgentCount && BuildGridWith(*crew, gathered, b))
    {
        return;
    }
    for (int i = 0; i < a; ++i)
    {
        GridBody own;
        const GridBody& body = bodyOf(i, own);
        m_Grid->Insert(uint16_t(i), body.minX, body.minZ, body.maxX, body.maxZ);
    }
    for (int j = 0; j < b; ++j)
    {
        const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[j]];
        const Vector3f swept = obstacle.position + obstacle.velocity * t;
        const float rx = obstacle.halfSize.x;
        const float rz = obstacle.halfSize.z;
        m_Grid->Insert(uint16_t(a + j), std::min(obstacle.position.x, swept.x) - rx,
                       std::min(obstacle.position.z, swept.z) - rz, std::max(obstacle.position.x, swept.x) + rx,
                       std::max(obstacle.position.z, swept.z) + rz);
    }
    m_Grid->IndexCells();
}

// Counts the entries, turns the counts into start positions, then writes, so no slice has to wait
// for another. Entries end up in the order of the body numbers however the slices are scheduled.
// Returns false before the first write if the obstacles or entries are too many.
bool CrowdManager::BuildGridWith(SliceCrew& crew, const GridBody* gathered, int obstacles)
{
    // Obstacles are few; a crowd with more than this builds the grid in order on this thread.
    constexpr int kMaxObstacles = 64;
    if (obstacles > kMaxObstacles)
    {
        return false;
    }
    GridBuild build{m_Grid.get(), gathered, m_Slices, {}, {}, {}};
    crew.Run(&CountGridEntries, &build, unsigned(m_SliceCount));
    int64_t total = 0;
    for (int k = 0; k < m_SliceCount; ++k)
    {
        build.firsts[k] = int32_t(std::min<int64_t>(total, kMaxGridEntries));
        total += build.entries[k];
    }
    const float t = m_PredictionTime;
    float obstacleBounds[4 * kMaxObstacles];
    for (int j = 0; j < obstacles; ++j)
    {
        const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[j]];
        const Vector3f swept = obstacle.position + obstacle.velocity * t;
        const float rx = obstacle.halfSize.x;
        const float rz = obstacle.halfSize.z;
        float* bounds = obstacleBounds + 4 * j;
        bounds[0] = std::min(obstacle.position.x, swept.x) - rx;
        bounds[1] = std::min(obstacle.position.z, swept.z) - rz;
        bounds[2] = std::max(obstacle.position.x, swept.x) + rx;
        bounds[3] = std::max(obstacle.position.z, swept.z) + rz;
        total += m_Grid->EntriesOf(bounds[0], bounds[1], bounds[2], bounds[3]);
    }
    // Checked with the obstacles included and before anything is written, since WriteGridEntries
    // itself does not check for room.
    if (total > m_Grid->EntryCapacity())
    {
        return false;
    }
    crew.Run(&WriteGridEntries, &build, unsigned(m_SliceCount));
    NeighbourGrid::CellBounds cells;
    int first = 0;
    for (int k = 0; k < m_SliceCount; ++k)
    {
        cells.minX = std::min(cells.minX, build.bounds[k].minX);
        cells.minY = std::min(cells.minY, build.bounds[k].minY);
        cells.maxX = std::max(cells.maxX, build.bounds[k].maxX);
        cells.maxY = std::max(cells.maxY, build.bounds[k].maxY);
        // After the loop this is the end of the last slice, where the obstacles' entries begin.
        first = build.firsts[k] + build.entries[k];
    }
    for (int j = 0; j < obstacles; ++j)
    {
        const float* bounds = obstacleBounds + 4 * j;
        m_Grid->WriteEntries(first, uint16_t(m_ActiveAgentCount + j), bounds[0], bounds[1], bounds[2], bounds[3],
                             cells);
        first += m_Grid->EntriesOf(bounds[0], bounds[1], bounds[2], bounds[3]);
    }
    m_Grid->FinishEntriesListed(int(total), cells);
    return true;
}

// The smallest of three limits: four slices per thread, maxSlices, and as many as leave each slice
// at least kMinAgentsPerSlice agents. With 3 workers the first limit is 16. One slice means that
// no crew is used.
int CrowdManager::SliceCountFor(int activeAgents, int workers, int maxSlices)
{
    if (workers <= 0 || activeAgents < kMinAgentsPerSlice)
    {
        return 1;
    }
    const int cap = std::clamp(maxSlices, 1, kMaxCrowdSlices);
    return std::max(1, std::min({4 * (workers + 1), cap, activeAgents / kMinAgentsPerSlice}));
}

// Runs a pass over all slices, in order on this thread if there is no crew.
void CrowdManager::RunPass(void (*pass)(void*, unsigned), PassData& data)
{
    if (data.crew == nullptr)
    {
        for (int k = 0; k < m_SliceCount; ++k)
        {
            pass(&data, unsigned(k));
        }
        return;
    }

    // Slice k takes slice query k whichever member runs it.
    struct SlicePass
    {
        void (*pass)(void*, unsigned);
        PassData* data;
    };

    SlicePass slices{pass, &data};
    data.crew->Run([](void* run, unsigned slice, unsigned)
                   { static_cast<SlicePass*>(run)->pass(static_cast<SlicePass*>(run)->data, slice); },
                   &slices, unsigned(m_SliceCount));
}

// Each stage needs the finished results of the one before it. Temporary buffers are indexed by
// active index, and for several of them a failed allocation selects a slower path instead of
// ending the step.
void CrowdManager::Update(float dt)
{
    // The negated comparison also rejects NaN, and isfinite rejects infinity, so neither can reach
    // the agents' positions.
    if (!(dt > 0.0f) || !std::isfinite(dt) || m_Query == nullptr)
    {
        return;
    }
    m_ActiveAgentCount = 0;
    // Occupied links are collected anew from the link states in each step, so a link that was left
    // disappears without being removed one by one. Several agents may name the same link, hence
    // the duplicates are erased.
    m_OccupiedLinks.clear();
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if ((m_Agents[i]->flags & kAgentActive) == 0)
        {
            continue;
        }
        m_ActiveAgents[m_ActiveAgentCount++] = i;
        if (m_LinkStates[i].linkRef != 0)
        {
            m_OccupiedLinks.push_back(m_LinkStates[i].linkRef);
        }
    }
    std::sort(m_OccupiedLinks.begin(), m_OccupiedLinks.end());
    m_OccupiedLinks.erase(std::unique(m_OccupiedLinks.begin(), m_OccupiedLinks.end()), m_OccupiedLinks.end());
    if (m_ActiveAgentCount == 0)
    {
        return;
    }
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
    {
        if (m_Obstacles[i].kind != kObstacleFree)
        {
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;
        }
    }
    const int workers = int(GetJobQueueThreadCount());
    const int maxSlices = m_MaxSlices > 0 ? m_MaxSlices : kMaxCrowdSlices;
    m_SliceCount = SliceCountFor(m_ActiveAgentCount, workers, maxSlices);
    int start = 0;
    // Each slice takes an even share of what is left. Ten agents in three slices give 10 / 3 = 3,
    // 7 / 2 = 3 and 4 / 1 = 4, so the slices join up and cover everyone.
    for (int k = 0; k < m_SliceCount; ++k)
    {
        const int count = (m_ActiveAgentCount - start) / (m_SliceCount - k);
        m_Slices[k] = {start, count};
        start += count;
    }

    // Rounded up, so that the last part may be short but no agent is left out.
    const int parts = (m_ActiveAgentCount + kAgentsPerPart - 1) / kAgentsPerPart;
    const int fineParts = (m_ActiveAgentCount + kAgentsPerFinePart - 1) / kAgentsPerFinePart;
    PassData data{this,    dt,      0,       nullptr, nullptr, {nullptr, nullptr}, false, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, 0};
    SliceCrew& crew = *m_Crew;
    if (m_SliceCount > 1)
    {
        // The calling thread takes slices too, so one worker fewer than slices keeps all busy. With
        // at most kMaxCrowdSlices - 1 members, every member number has a slice query of its own.
        crew.Start(unsigned(std::min(workers, m_SliceCount - 1)));
        data.crew = &crew;
        data.gridBodies =
            static_cast<GridBody*>(navAllocTemp(sizeof(GridBody) * size_t(std::max(m_ActiveAgentCount, 1))));
        data.neighbourBodies =
            static_cast<NeighbourBody*>(navAllocTemp(sizeof(NeighbourBody) * size_t(std::max(m_ActiveAgentCount, 1))));
        data.searchBodies =
            static_cast<SearchBody*>(navAllocTemp(sizeof(SearchBody) * size_t(std::max(m_ActiveAgentCount, 1))));
        // The neighbour search gets both arrays or neither, so it never has to deal with just one.
        if (data.neighbourBodies == nullptr || data.searchBodies == nullptr)
        {
            navFreeTemp(data.searchBodies);
            navFreeTemp(data.neighbourBodies);
            data.searchBodies = nullptr;
            data.neighbourBodies = nullptr;
        }
    }
    data.pathTargets =
        static_cast<PathTarget*>(navAllocTemp(sizeof(PathTarget) * size_t(std::max(m_ActiveAgentCount, 1))));
    if (data.crew != nullptr)
    {
        crew.Run(&RepairCorridorsPart, &data, unsigned(fineParts));
    }
    else
    {
        RunPass(&RepairCorridorsPass, data);
    }
    // Requests change the shared queue, so they are made here on one thread and in slot order,
    // after the workers have only marked agents and looked up polygons.
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int slot = m_ActiveAgents[i];
        CrowdAgent& agent = *m_Agents[slot];
        if ((agent.flags & kAgentNeedsPath) == 0)
        {
            continue;
        }
        agent.flags &= uint8_t(~kAgentNeedsPath);
        if (data.pathTargets != nullptr)
        {
            // Entry i belongs to active agent i. Without the array, RequestMoveTarget looks up the
            // polygon itself.
            RequestMoveTargetOn(slot, agent.requestedTarget, data.pathTargets[i].ref, data.pathTargets[i].point);
        }
        else
        {
            RequestMoveTarget(slot, agent.requestedTarget);
        }
    }
    navFreeTemp(data.pathTargets);
    data.pathTargets = nullptr;
    if (data.crew != nullptr)
    {
        // The neighbour search reads positions, velocities, sizes and states, which the path
        // requests and the topology leave alone, so the workers search while this thread serves
        // the requests. The walls read the corridors the requests change: steering updates them.
        UpdateNeighbourGrid(data.gridBodies, &crew);
        navFreeTemp(data.gridBodies);
        data.gridBodies = nullptr;
        data.wallsWithSteering = true;
        data.step = ++m_PrefetchSteps;
        crew.Publish(&FindNeighboursPart, &data, unsigned(fineParts));
        ProcessPathRequests();
        OptimizePathTopology(dt);
        // The workers read these arrays until the join, so they may be freed only after it.
        crew.Join();
        navFreeTemp(data.searchBodies);
        navFreeTemp(data.neighbourBodies);
        data.searchBodies = nullptr;
        data.neighbourBodies = nullptr;
    }
    else
    {
        // Without a crew the same stages run one after another; neighbours are found last, on a
        // grid built from the same positions.
        ProcessPathRequests();
        OptimizePathTopology(dt);
        UpdateNeighbourGrid();
        RunPass(&FindNeighboursPass, data);
    }
    if (data.crew != nullptr)
    {
        data.avoidBodies =
            static_cast<AvoidBody*>(navAllocTemp(sizeof(AvoidBody) * size_t(std::max(m_ActiveAgentCount, 1))));
        crew.Run(&SteerPart, &data, unsigned(fineParts));
    }
    else
    {
        RunPass(&SteerPass, data);
    }
    data.wallsWithSteering = false;
    const size_t bodies = size_t(std::max(m_ActiveAgentCount, 1));
    data.overlapBodies = static_cast<OverlapBody*>(navAllocTemp(sizeof(OverlapBody) * bodies));
    // One block for two sets of footprints, one per half, each with room for every agent.
    OverlapFootprint* footprints = static_cast<OverlapFootprint*>(navAllocTemp(sizeof(OverlapFootprint) * 2 * bodies));
    // Overlap records and footprints are needed together, so without footprints the records go too
    // and the step falls back to ResolveOverlaps.
    if (footprints == nullptr)
    {
        navFreeTemp(data.overlapBodies);
        data.overlapBodies = nullptr;
    }
    else
    {
        data.footprints[0] = footprints;
        data.footprints[1] = footprints + bodies;
    }
    data.linkCandidates = static_cast<uint8_t*>(navAllocTemp(size_t(std::max(m_ActiveAgentCount, 1))));
    if (data.crew != nullptr)
    {
        // Avoidance reads the other agents from the steered records alone, so with them each part
        // integrates its agents at once (see AvoidPart); without them, integration waits for all.
        data.step = ++m_PrefetchSteps;
        crew.Run(&AvoidPart, &data, unsigned(fineParts));
        if (data.avoidBodies == nullptr)
        {
            crew.Run(&IntegratePart, &data, unsigned(parts));
        }
        navFreeTemp(data.avoidBodies);
        data.avoidBodies = nullptr;
    }
    else
    {
        // Every slice finishes the first phase before any starts the second, so no agent is
        // integrated while others still have to read it.
        RunPass(&AvoidAndIntegratePass, data);
        data.phase = 1;
        RunPass(&AvoidAndIntegratePass, data);
    }
    if (data.overlapBodies != nullptr)
    {
        // Each iteration reads only what the previous one wrote, so its slices run side by side.
        for (data.phase = 0; data.phase < kOverlapIterations; ++data.phase)
        {
            if (data.crew != nullptr)
            {
                data.step = ++m_PrefetchSteps;
                crew.Run(&OverlapIterationPart, &data, unsigned(parts));
            }
            else
            {
                RunPass(&OverlapIterationPass, data);
            }
        }
    }
    else
    {
        data.phase = 0;
        // Fallback without the overlap buffers: the overlaps are resolved on this thread, and the
        // agents are then moved on the surface in a separate pass.
        ResolveOverlaps();
        RunPass(&MoveOnSurfacePass, data);
    }
    if (data.crew != nullptr)
    {
        // The crew has no more work in this step; the link steps that follow run on this thread.
        crew.Finish();
    }
    navFreeTemp(footprints);
    navFreeTemp(data.overlapBodies);
    data.overlapBodies = nullptr;
    TriggerOffMeshLinks(dt, data.linkCandidates);
    TraverseOffMeshLinks(dt, data.linkCandidates);
    // The agents the link steps may have moved; the surface pass measured the others.
    for (int k = 0; k < m_SliceCount; ++k)
    {
        MeasureVelocityPass(&data, unsigned(k));
    }
    navFreeTemp(data.linkCandidates);
}
} // namespace VorlaNav
