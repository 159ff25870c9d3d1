#pragma once

// The navigation manager's carving object. It keeps the obstacles that carve, notices when one of
// them changes shape, is added or goes away, picks the baked tiles each change reaches, rebuilds
// those tiles from their baked bytes on the job queue and swaps the results into the mesh. Tiles are
// only ever rebuilt from baked data, so carving never accumulates error and undoing it is exact.
//
// A carving step on the main thread is PrepareCarving, ScheduleCarving, and later ApplyCarveResults
// (which waits for the batch). Between scheduling and applying nothing the jobs read may change: no
// surface is unloaded (the manager applies first) and no new step starts. At most one batch is in
// flight.
#include "Runtime/Core/Containers/SortedIntegerSet.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Navigation/Carving/CarveShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class NavigationManager;

namespace VorlaNav
{
class ICarveShapeSource;

// One registry slot; a slot whose obstacle is null is free.
struct CarvedObstacle
{
    CarveShape shape;
    MinMaxAABB carvedBounds; // the shape's bounds when it was last taken: the area its carving covers
    ICarveShapeSource* obstacle;
    int32_t version; // the obstacle's shape version when the shape was last taken, -1 for a new entry
};

static_assert(sizeof(CarvedObstacle) == 128);

// One tile to rebuild: the surface id is the tile set id the manager loaded the tile under.
struct CarveTileJob
{
    int32_t surfaceId = 0;
    int32_t x = 0;
    int32_t y = 0;
    dynamic_array<CarveShape> shapes = dynamic_array<CarveShape>(kMemAI);
};

static_assert(sizeof(CarveTileJob) == 48);

// A rebuilt tile: navAlloc bytes owned by the result until applied; status as BuildCarvedTile gives.
struct CarveTileResult
{
    uint8_t* data;
    int32_t size;
    int32_t status;
};

static_assert(sizeof(CarveTileResult) == 16);

// What the scheduled jobs of one batch read; each job writes only its own result.
struct CarveJobData
{
    int32_t count = 0;
    CarveTileJob* jobs = nullptr;
    CarveTileResult* results = nullptr;
    const NavigationManager* manager = nullptr;
};

class NavMeshCarving
{
public:
    // The manager's carving services are all it calls; the manager outlives it.
    explicit NavMeshCarving(NavigationManager& manager);
    // Waits for a batch in flight and frees whatever its results hold.
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // Registers a carving obstacle; the handle becomes its slot index. The obstacle stays borrowed
    // until RemoveObstacle.
    void AddObstacle(ICarveShapeSource* obstacle, int32_t& handle);
    // Unregisters it: the area it carved is undone at the next step; the handle becomes -1.
    void RemoveObstacle(int32_t& handle);
    // The manager calls it once a data asset's tiles are in the mesh: the next step carves them.
    void MarkSurfaceLoaded(int32_t surfaceId);

    // The change detection and tile selection of one carving step.
    void PrepareCarving();
    // Starts one job per prepared tile.
    void ScheduleCarving();
    // Waits for the jobs (runs them here when they were prepared but not scheduled); the results
    // stay readable until applied or discarded.
    void AwaitCarving();
    // Waits for the jobs and swaps their tiles into the mesh.
    void ApplyCarveResults();
    // Waits for the jobs and throws their tiles away, and forgets what the next step would undo or
    // carve: for a teardown that destroys the mesh and its surfaces. Registered obstacles stay.
    void DiscardCarveResults();

    // 0: the tile is unaffected; 1: only an old carving must be undone; 2: the job has shapes.
    int CollectTileShapes(CarveTileJob& job, const MinMaxAABB& tileBox, const dynamic_array<MinMaxAABB>& newBounds);

    const dynamic_array<CarvedObstacle>& GetObstacles() const { return m_Obstacles; }

    const std::vector<CarveTileJob>& GetJobs() const { return m_Jobs; }

    const dynamic_array<CarveTileResult>& GetResults() const { return m_Results; }

    // Surfaces loaded since the last step that ran; the next one that runs carves them.
    const SortedIntegerSet& GetNewSurfaces() const { return m_NewSurfaces; }

    // Started and not yet applied or discarded.
    bool HasBatchInFlight() const { return m_Started; }

private:
    void FillJobData();
    void FreeResults();

    NavigationManager& m_Manager;
    JobBatchHandle m_JobGroup;
    bool m_Started = false; // the jobs ran or run; the handle alone cannot tell, as without workers they run at once
    CarveJobData m_JobData;
    dynamic_array<CarvedObstacle> m_Obstacles;
    dynamic_array<int32_t> m_FreeSlots;
    dynamic_array<MinMaxAABB> m_DirtyBounds;
    SortedIntegerSet m_NewSurfaces;
    std::vector<CarveTileJob> m_Jobs;
    dynamic_array<CarveTileResult> m_Results;
};

// The order the rebuild sees shapes in, so that tiles do not depend on registration order: by
// position x, z, then y; equal positions put the larger extents first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);
// Whether any box of the list overlaps the box (open centre-extent test).
bool AnyBoundsOverlap(const dynamic_array<MinMaxAABB>& list, const MinMaxAABB& box);

// The job function: rebuilds jobs[index] into results[index].
void RunCarveTileJob(void* data, unsigned index);

// Called at the start of every tile job on the thread that runs it, so that a test can hold jobs
// while the main thread goes on; null (the default) for none.
using CarveTileJobHook = void (*)(unsigned index);
void SetCarveTileJobHook(CarveTileJobHook hook);
} // namespace VorlaNav
