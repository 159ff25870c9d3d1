#pragma once

// All agents of the loaded mesh, simulated together: paths are requested and searched one at a
// time under an iteration budget, and each update repairs corridors, finds neighbours and walls,
// steers, avoids, integrates, pushes overlaps apart, follows the surface and crosses off-mesh
// links. The per-agent steps run as parts of the active list on job-queue workers that stay for
// the whole update (see SliceCrew); a part writes only its own agents and the query of the member
// running it, so results do not depend on the number of workers. The path requests run on the
// calling thread while the workers search neighbours, and the overlap iterations run in parts too,
// each reading only the previous iteration's positions; the rest between the passes runs on the
// calling thread. After warm-up an update does not allocate.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Crowd/AgentBoundary.h"
#include "Runtime/Navigation/Crowd/AgentCorridor.h"
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"
#include "Runtime/Navigation/Crowd/NeighbourGrid.h"
#include "Runtime/Navigation/Crowd/PathRequestSlot.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <memory>
#include <vector>

class HeightMeshQuery;

namespace VorlaNav
{
struct dtNavMesh;
class SliceCrew;

constexpr int kMaxNeighbours = 8;
constexpr int kMaxCorners = 4;
constexpr int kAvoidanceSettingsCount = 5;
constexpr int kMaxCrowdSlices = 16;
constexpr int kSliceQueryNodes = 500;
constexpr int kCrowdQueryNodes = 512;
constexpr int kMinAgentsPerSlice = 50;
constexpr int kOverlapIterations = 4;
// With workers the update cuts its per-agent steps into parts this size, finer than the slices,
// for the workers to share evenly.
constexpr int kAgentsPerPart = 16;
// The steps that take longest an agent come in half the size, so the last parts end closer together.
constexpr int kAgentsPerFinePart = 8;

// Params flags.
constexpr uint8_t kAgentAvoidance = 1;
constexpr uint8_t kAgentAutoTraverse = 2;
constexpr uint8_t kAgentAutoBraking = 4;
constexpr uint8_t kAgentAutoRepath = 8;

// Agent flags.
constexpr uint8_t kAgentActive = 1;
constexpr uint8_t kAgentArriving = 2;
constexpr uint8_t kAgentQueued = 4;
constexpr uint8_t kAgentStopped = 8;
constexpr uint8_t kAgentHasTarget = 16;
constexpr uint8_t kAgentNeedsPath = 32;

enum CrowdAgentState : uint8_t
{
    kAgentIdle = 0,
    kAgentWalking = 1,
    kAgentOnLink = 2,
    kAgentWaitingAtLink = 3,
};

enum TargetRequestState : uint8_t
{
    kTargetNone = 0,
    kTargetQueued = 1,
    kTargetSearching = 2,
};

enum CrowdObstacleKind : int32_t
{
    kObstacleFree = 0,
    kObstacleCapsule = 1,
    kObstacleBox = 2,
};

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint32_t areaMask = 0xFFFFFFFFu;
    uint8_t priority = 49; // 99 minus the avoidance priority: larger is more important
    uint8_t flags = kAgentAvoidance | kAgentAutoTraverse | kAgentAutoBraking | kAgentAutoRepath;
    uint8_t avoidanceQuality = 4;
};

struct CrowdNeighbour
{
    int32_t index; // below the active agent count an active agent, else count + active obstacle
    float time;
};

struct CrowdAgent
{
    AgentCorridor corridor;
    AgentBoundary boundary;
    CrowdAgentParams params;
    CrowdNeighbour neighbours[kMaxNeighbours];
    int32_t neighbourCount = 0; // the next free slot while this one is free
    NavRef cornerRefs[kMaxCorners] = {};
    Vector3f cornerPositions[kMaxCorners];
    uint8_t cornerFlags[kMaxCorners] = {};
    int32_t cornerCount = 0;
    Vector3f position;
    Vector3f displacement;
    Vector3f desiredVelocity;
    Vector3f velocity;
    Vector3f newVelocity;
    Vector3f measuredVelocity; // holds the previous position during an update
    float remainingDistance = -1.0f;
    float topologyTimer = 0.0f;
    float desiredSpeed = 0.0f;
    Vector3f requestedTarget;
    Vector3f targetOnMesh;
    NavRef targetRef = 0;
    uint8_t targetState = kTargetNone;
    uint8_t state = kAgentIdle;
    uint8_t flags = 0;
};

struct CrowdAgentLinkState
{
    Vector3f startPosition;
    Vector3f linkStart;
    Vector3f linkEnd;
    NavRef linkRef = 0;
    float progress = 0.0f;
    float length = 0.0f;
};

struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f extents;
    Vector3f halfSize;
    Vector3f xAxis{1.0f, 0.0f, 0.0f};
    Vector3f yAxis{0.0f, 1.0f, 0.0f};
    Vector3f zAxis{0.0f, 0.0f, 1.0f};
    int32_t kind = kObstacleFree;
    int32_t nextFree = 0;
};

// What the overlap iterations read of an agent, side by side: they visit every neighbour of every
// agent four times, and reading the agents themselves for it cost more than the arithmetic.
struct OverlapBody
{
    Vector3f position;
    Vector3f displacement;
    float radius;
    float height;
    float desiredX;
    float desiredZ;
    int32_t slot;
    int32_t neighbourCount;
    int32_t neighbours[kMaxNeighbours];
    uint8_t priority;
    bool moves; // false on an off-mesh link
};

// Where the overlap iterations read the other agents, 16 bytes an agent: most neighbours do not
// touch, and the test for that reads only these. Each iteration reads one copy and writes the other.
struct OverlapFootprint
{
    float x;
    float z;
    float radius;
    float unused;
};

// What the neighbour grid takes of an agent: its rectangle swept over the prediction time and its
// share of the cell size.
struct GridBody
{
    float minX;
    float minZ;
    float maxX;
    float maxZ;
    float sizeX;
    float sizeZ;
};

// What the neighbour search reads of another agent, taken once the repair has moved it: reading
// the agents themselves crossed several cache lines each, among them the lines other threads were
// writing neighbour lists into.
struct NeighbourBody
{
    float x;
    float y;
    float z;
    float top;
    float radius;
    float speed;
    uint32_t priority;
    uint32_t searches; // 1 when the agent looks for neighbours at all
};

// What the neighbour search reads of the agent it searches for, besides its own NeighbourBody.
struct SearchBody
{
    float maxSpeed;
    float desiredLength;
    float directionX;
    float directionZ;
};

// What the separation and the avoidance read of another agent, taken once it has steered: reading
// the agent itself crossed several cache lines, most of them last written by another thread.
struct alignas(64) AvoidBody
{
    Vector3f position;
    Vector3f velocity;
    float radius;
    uint8_t priority;
    int32_t neighbourCount;
    int32_t neighbours[kMaxNeighbours];
};

// The polygon and point of an agent's requested target, found in a parallel pass.
struct PathTarget
{
    NavRef ref;
    Vector3f point;
};

struct CrowdSlice
{
    int32_t start;
    int32_t count;
};

// The factors by the relation of the other agent's priority byte to the own.
float OverlapPushFactor(uint8_t own, uint8_t other);
float SeparationFactor(uint8_t own, uint8_t other);

class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();

    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    bool Init(int capacity);
    bool SetNavMesh(dtNavMesh* mesh, HeightMeshQuery* heights, int maxNodes, float extentSize);
    // Before the mesh goes: the crowd keeps its agents but neither updates nor queries until the
    // next SetNavMesh.
    void ClearNavMesh();

    bool AddAgent(int* handle, const Vector3f& position, const CrowdAgentParams& params);
    void RemoveAgent(int* handle);
    void SetAgentParams(int* handle, const CrowdAgentParams& params);
    void SetAgentAreaCosts(int* handle, const float* costs, int count);
    void WarpAgent(int* handle, const Vector3f& position);
    bool RequestMoveTarget(int slot, const Vector3f& target);
    void CompleteOffMeshLink(int slot, bool snapToEnd);

    CrowdAgent* GetAgent(int handle);
    const CrowdAgent* GetAgent(int handle) const;
    CrowdAgentLinkState* GetAgentLinkState(int handle);
    void SetAgentLinkRef(int handle, NavRef link);
    const dtQueryFilter* GetAgentFilter(int handle) const;

    bool IsLinkOccupied(NavRef link) const;
    void MarkLinkOccupied(NavRef link);

    bool AddObstacle(int* handle);
    void RemoveObstacle(int* handle);
    void SetObstacleMotion(int handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(int handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                            const Vector3f& zAxis);
    void SetObstacleBox(int handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                        const Vector3f& zAxis);
    const CrowdObstacle* GetObstacle(int handle) const;

    const AvoidanceSettings& GetAvoidanceSettings(int index) const;
    void SetAvoidanceSettings(int index, const AvoidanceSettings& settings);

    // A dt that is 0, negative or not finite does nothing.
    void Update(float dt);

    void SetPredictionTime(float seconds) { m_PredictionTime = seconds; }

    float GetPredictionTime() const { return m_PredictionTime; }

    void SetPathIterationsPerUpdate(int iterations) { m_PathIterations = iterations; }

    void SetPathRecording(bool on) { m_RecordPaths = on; }

    // 0 lets the job queue's worker count decide; for tests and benchmarks.
    void SetMaxSlices(int slices) { m_MaxSlices = slices; }

    int AgentCapacity() const { return m_AgentCapacity; }

    int ObstacleCapacity() const { return m_ObstacleCapacity; }

    int ActiveAgentCount() const { return m_ActiveAgentCount; }

    int ActiveObstacleCount() const { return m_ActiveObstacleCount; }

    int SliceCount() const { return m_SliceCount; }

    const CrowdSlice& Slice(int i) const { return m_Slices[i]; }

    int QueueLength() const { return m_QueueLength; }

    int32_t RunningRequestId() const { return m_RunningId; }

    PathRequestSlot& PathRequests() { return m_PathRequests; }

    const NeighbourGrid& Grid() const { return *m_Grid; }

    const Vector3f& SearchExtents() const { return m_SearchExtents; }

    const PathDebugRecord* RecordedPath(int slot) const;

    // The slice count for an active count and worker count, as Update chooses it.
    static int SliceCountFor(int activeAgents, int workers, int maxSlices = kMaxCrowdSlices);

    // The serial steps and passes, public for the job queue and for tests.
    void ProcessPathRequests();
    void OptimizePathTopology(float dt);
    void UpdateNeighbourGrid();
    // The same from what GatherGridBody took of each active agent, by active index; with a crew,
    // the agents' entries are worked out and written by its members, giving the same grid.
    void UpdateNeighbourGrid(const GridBody* gathered, SliceCrew* crew = nullptr);
    void ResolveOverlaps();
    // With `candidates` (by active index), only the agents marked there.
    void TriggerOffMeshLinks(float dt, const uint8_t* candidates = nullptr);
    void TraverseOffMeshLinks(float dt, const uint8_t* candidates = nullptr);

    static void RepairCorridorsPass(void* data, unsigned slice);
    static void FindNeighboursPass(void* data, unsigned slice);
    static void SteerPass(void* data, unsigned slice);
    static void AvoidAndIntegratePass(void* data, unsigned slice);
    static void MoveOnSurfacePass(void* data, unsigned slice);
    static void MeasureVelocityPass(void* data, unsigned slice);
    // One overlap iteration over a slice; after the last, the slice moves on the surface at once,
    // since that reads only the slice's own bodies.
    static void OverlapIterationPass(void* data, unsigned slice);
    // The same steps in parts of kAgentsPerPart agents for a crew (kAgentsPerFinePart for the
    // repair, the neighbour search, steering and avoidance): a part that needs a query takes the one
    // of the crew member running it, so the parts are shared evenly whatever the slices.
    static void RepairCorridorsPart(void* data, unsigned part, unsigned member);
    static void FindNeighboursPart(void* data, unsigned part, unsigned member);
    static void SteerPart(void* data, unsigned part, unsigned member);
    // With the steered records, the part integrates its agents too: the avoidance reads no other
    // agent itself, so nothing it reads moves.
    static void AvoidPart(void* data, unsigned part, unsigned member);
    static void IntegratePart(void* data, unsigned part, unsigned member);
    // After the last iteration, the part moves on the surface at once, as the slice pass does.
    static void OverlapIterationPart(void* data, unsigned part, unsigned member);

    void FindNeighbours(CrowdAgent& agent) const;
    static float RemainingDistance(const CrowdAgent& agent);
    static float DistanceToPathEnd(const CrowdAgent& agent, float limit);

private:
    struct PassData
    {
        CrowdManager* crowd;
        float dt;
        // Without the steered records, avoidance and integration run in two waits: integrating moves
        // the positions and velocities that another slice's avoidance reads.
        int phase;
        // By active index: integration fills them, the overlap iterations move them and the surface
        // pass takes the positions back. None when the scratch could not be had.
        OverlapBody* overlapBodies;
        // By active index, for the agents that ask for a new path after the repair: the nearest
        // polygon to the requested target does not depend on which query finds it.
        PathTarget* pathTargets;
        // Two copies by active index; overlap iteration k reads copy k % 2. Taken with the bodies.
        OverlapFootprint* footprints[2];
        // Set while the path requests run beside the neighbour search: the walls read the corridors
        // those requests change, so the steering pass updates them first.
        bool wallsWithSteering;
        // By active index, filled by the repair pass once it has moved its agents: the grid is then
        // built from compact records another thread has just written instead of from the agents.
        GridBody* gridBodies;
        // By active index, filled beside the grid bodies, for the neighbour search of this update.
        NeighbourBody* neighbourBodies;
        SearchBody* searchBodies;
        // By active index, set by the surface pass: 1 for an agent the off-mesh link steps may
        // still move or change, whose velocity is measured after them; the others' is measured at
        // once. None when the scratch could not be had: then all wait.
        uint8_t* linkCandidates;
        // By active index, filled by the steering pass for the avoidance of this update.
        AvoidBody* avoidBodies;
        // The workers of this update; none with one slice.
        SliceCrew* crew;
        // The number of the crew step running, for FirstPartOf.
        uint32_t step;
    };

    // True for the first part a member runs of the step: it then asks for the lines the step reads
    // of the other agents all at once, since they were written by other threads in the step before
    // and fetching them one query at a time cost more than the step's arithmetic.
    bool FirstPartOf(const PassData& pass, unsigned member);

    void FreeAll();
    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    bool ReplaceGrid();
    bool RequestMoveTargetOn(int slot, const Vector3f& target, NavRef ref, const Vector3f& nearest);
    void QueueRequest(int slot, NavRef polygon, const Vector3f& point);
    void RemoveQueueEntry(int index);
    void RunPass(void (*pass)(void*, unsigned), PassData& data);
    // A step's work on the active agents [begin, end) with the given query. No query keeps state
    // from one agent to the next that changes a result, so any query may serve any range.
    void RepairCorridorsOf(const PassData& pass, int begin, int end, dtNavMeshQuery& query);
    void SteerAll(const PassData& pass, int begin, int end, dtNavMeshQuery& query);
    void MoveOnSurfaceOf(const PassData& pass, int begin, int end, dtNavMeshQuery& query);
    void RepairCorridor(CrowdAgent& agent, const dtQueryFilter& filter, dtNavMeshQuery& query);
    void FindCorners(CrowdAgent& agent, dtNavMeshQuery& query, NavStatus* outStatus) const;
    void Steer(CrowdAgent& agent, float dt) const;
    // With bodies, the other agents are read from them instead of from the agents.
    void Separate(CrowdAgent& agent, const AvoidBody* bodies) const;
    static void Integrate(CrowdAgent& agent, float dt);
    void GatherOverlapBody(int activeIndex, OverlapBody& body) const;
    void ResolveOverlapsOf(OverlapBody* bodies) const;
    // One iteration for the bodies [begin, end): pushes from the other bodies as `from` has them,
    // each body moved at once and its new place written to `to`.
    void ResolveOverlapsStep(OverlapBody* bodies, const OverlapFootprint* from, OverlapFootprint* to, int begin,
                             int end) const;
    void UpdateWalls(CrowdAgent& agent, int slot, dtNavMeshQuery& query) const;
    void FindNeighboursOf(int begin, int end, const NeighbourBody* bodies, const SearchBody* searchBodies);
    // With bodies, the other agents are read from them and the searching agent from its own
    // entries there instead of from the agents.
    void FindNeighboursWith(CrowdAgent& agent, int activeIndex, const NeighbourBody* bodies,
                            const SearchBody* searchBodies) const;
    void GatherNeighbourBody(int activeIndex, NeighbourBody& body, SearchBody& search) const;
    void AvoidAll(int begin, int end, const AvoidBody* bodies);
    void IntegrateAll(const PassData& pass, int begin, int end);
    void GatherGridBody(int activeIndex, GridBody& body) const;
    // The grid's entries for the gathered agents and then the obstacles, the agents' by the crew
    // in slices; false, with nothing written, when the entries would not all fit.
    bool BuildGridWith(SliceCrew& crew, const GridBody* gathered, int obstacles);
    void Avoid(CrowdAgent& agent, int activeIndex, AvoidanceSampler& sampler, const AvoidBody* bodies) const;
    bool IsValidAgent(int handle) const;

    int32_t m_AgentCapacity = 0;
    int32_t m_FreeHead = 0;
    dtQueryFilter m_DefaultFilter;
    CrowdAgent** m_Agents = nullptr; // each agent on its own block, so growing keeps them in place
    CrowdAgentLinkState* m_LinkStates = nullptr;
    dtQueryFilter* m_Filters = nullptr;
    PathRequestSlot m_PathRequests;
    AvoidanceSettings m_Avoidance[kAvoidanceSettingsCount];
    std::unique_ptr<NeighbourGrid> m_Grid;
    NavRef* m_PathResult = nullptr;
    int32_t m_PathResultCapacity = 0;
    std::vector<NavRef> m_OccupiedLinks; // sorted, reserved to the agent capacity
    int32_t* m_ActiveAgents = nullptr;
    int32_t* m_ActiveObstacles = nullptr;
    int32_t m_ActiveAgentCount = 0;
    int32_t m_ActiveObstacleCount = 0;
    int32_t m_ObstacleCapacity = 0;
    int32_t m_ObstacleFreeHead = 0;
    CrowdObstacle* m_Obstacles = nullptr;
    bool m_RecordPaths = false;
    std::vector<std::unique_ptr<PathDebugRecord>> m_Records; // by agent slot
    Vector3f m_SearchExtents{2.0f, 1.5f, 2.0f};
    float m_PredictionTime = 2.0f;
    int32_t m_PathIterations = 100;
    int32_t m_RunningId = 0;
    int32_t* m_Queue = nullptr;
    int32_t m_QueueLength = 0;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_Heights = nullptr;
    const dtNavMesh* m_Mesh = nullptr;
    CrowdSlice m_Slices[kMaxCrowdSlices] = {};
    int32_t m_SliceCount = 0;
    int32_t m_MaxSlices = 0;
    bool m_HoldsSliceQueries = false;
    // The workers' crew, kept from one update to the next (see SliceCrew).
    std::unique_ptr<SliceCrew> m_Crew;
    // Numbers the crew steps that prefetch (see FirstPartOf); each member marks the last step it
    // prefetched for, on a line of its own.
    uint32_t m_PrefetchSteps = 0;

    struct alignas(64) MemberMark
    {
        uint32_t step = 0;
    };

    MemberMark m_Prefetched[kMaxCrowdSlices];
};

// The process-wide slice queries, one a slice; rebuilt by every SetNavMesh.
dtNavMeshQuery* CrowdSliceQuery(int slice);
} // namespace VorlaNav
