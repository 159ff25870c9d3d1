/*
 * Cuts obstacle shapes out of baked navigation tiles and puts the rebuilt tiles into the mesh.
 * PrepareCarving finds the obstacles that changed and makes one job per affected tile,
 * ScheduleCarving starts the jobs, and ApplyCarveResults waits for them and swaps the tiles. The
 * jobs read the job and result arrays through raw pointers, so those arrays must not change size
 * between scheduling and the end of the wait. Removed or moved obstacles leave their old bounds in
 * a dirty list, which brings the tiles they used to cover back for a rebuild.
 */
#include "Runtime/Navigation/NavMeshCarving.h"

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Carving/ICarveShapeSource.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace VorlaNav
{
namespace
{
std::atomic<CarveTileJobHook> g_JobHook{nullptr};

// Reaching sideways by the agent radius covers the diagonal of a square cell's corner as well.
constexpr float kRadiusReach = 1.415f;

bool BoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return IntersectAABBAABB(a.ToAABB(), b.ToAABB());
}

// Clears padding bytes along with the fields, so no part of a new shape is left undefined.
CarveShape ZeroShape()
{
    CarveShape shape;
    std::memset(static_cast<void*>(&shape), 0, sizeof(shape));
    return shape;
}
} // namespace

// Orders shapes by place and puts the larger one first at equal positions. The order in which a
// tile's shapes are cut then does not depend on which slots the obstacles hold.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.position.x != b.position.x)
    {
        return a.position.x < b.position.x;
    }
    if (a.position.z != b.position.z)
    {
        return a.position.z < b.position.z;
    }
    if (a.position.y != b.position.y)
    {
        return a.position.y < b.position.y;
    }
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

bool AnyBoundsOverlap(const dynamic_array<MinMaxAABB>& list, const MinMaxAABB& box)
{
    const AABB centred = box.ToAABB();
    for (const MinMaxAABB& entry : list)
    {
        if (IntersectAABBAABB(entry.ToAABB(), centred))
        {
            return true;
        }
    }
    return false;
}

void SetCarveTileJobHook(CarveTileJobHook hook)
{
    // The release store pairs with the acquire load in RunCarveTileJob, so a worker that sees the
    // hook also sees what was set up before it.
    g_JobHook.store(hook, std::memory_order_release);
}

// May run on several workers at once. Each index touches only its own job and result, and the
// manager is only asked for baked data and settings.
void RunCarveTileJob(void* data, unsigned index)
{
    if (const CarveTileJobHook hook = g_JobHook.load(std::memory_order_acquire); hook != nullptr)
    {
        hook(index);
    }
    const CarveJobData& batch = *static_cast<const CarveJobData*>(data);
    CarveTileJob& job = batch.jobs[index];
    CarveTileResult& result = batch.results[index];
    // Set before the lookup, so a tile whose baked data is gone reports failure with no bytes.
    // ApplyCarveResults then removes that tile.
    result = CarveTileResult{nullptr, 0, kCarveTileBadBlob};

    const NavMeshTileData* baked = batch.manager->FindBakedTile(job.surfaceId, job.x, job.y);
    if (baked == nullptr)
    {
        return;
    }
    std::sort(job.shapes.begin(), job.shapes.end(), CompareCarveShapes);
    const NavMeshParams& params = batch.manager->GetBakeSettings();
    const size_t bakedSize = baked->m_MeshData.size();
    // Starts from the baked bytes, not the tile now in the mesh, so earlier cuts do not pile up.
    // The size is capped because the builder takes a signed 32-bit length.
    result.status =
        BuildCarvedTile(result.data, result.size, baked->m_MeshData.data(),
                        bakedSize <= size_t(INT32_MAX) ? int32_t(bakedSize) : INT32_MAX, int32_t(job.shapes.size()),
                        job.shapes.data(), params.walkableHeight, params.walkableRadius, params.tileSize);
}

NavMeshCarving::NavMeshCarving(NavigationManager& manager)
    : m_Manager(manager)
    , m_Results(kMemDynamicArray)
{
}

NavMeshCarving::~NavMeshCarving()
{
    DiscardCarveResults();
}

void NavMeshCarving::AddObstacle(ICarveShapeSource* obstacle, int32_t& handle)
{
    // A null obstacle would mark its slot free without putting it on the free stack.
    if (obstacle == nullptr)
    {
        handle = -1;
        return;
    }
    int32_t slot = 0;
    // Freed slots are used again before the list grows, and entries never move to another index,
    // so handles held by other obstacles stay valid.
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        slot = int32_t(m_Obstacles.size());
        m_Obstacles.push_back(CarvedObstacle{});
    }
    CarvedObstacle& entry = m_Obstacles[size_t(slot)];
    entry.shape = ZeroShape();
    entry.carvedBounds = MinMaxAABB();
    entry.obstacle = obstacle;
    // -1 means the shape was never taken. It differs from a source's real version, so the next
    // PrepareCarving picks the obstacle up.
    entry.version = -1;
    handle = slot;
}

void NavMeshCarving::RemoveObstacle(int32_t& handle)
{
    // A stale or already freed handle is only reset. Without this test, a second removal would put
    // the same slot on the free stack twice, and two obstacles would then share it.
    if (handle < 0 || size_t(handle) >= m_Obstacles.size() || m_Obstacles[size_t(handle)].obstacle == nullptr)
    {
        handle = -1;
        return;
    }
    CarvedObstacle& entry = m_Obstacles[size_t(handle)];
    entry.obstacle = nullptr;
    // An entry whose shape was never taken carved nothing yet, so there is nothing to undo.
    if (entry.version != -1)
    {
        m_DirtyBounds.push_back(entry.carvedBounds);
    }
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void NavMeshCarving::MarkSurfaceLoaded(int32_t surfaceId)
{
    InsertSortedUnique(m_NewSurfaces, surfaceId);
}

void NavMeshCarving::PrepareCarving()
{
    // The jobs of an earlier step land first: new jobs must not grow the arrays a batch reads.
    if (!m_Jobs.empty())
    {
        ApplyCarveResults();
    }
    const bool anyObstacle = std::any_of(m_Obstacles.begin(), m_Obstacles.end(),
                                         [](const CarvedObstacle& entry) { return entry.obstacle != nullptr; });
    // New surfaces stay in their list here, so an obstacle added later is still tested against
    // them.
    if (!anyObstacle && m_DirtyBounds.empty())
    {
        return;
    }

    dynamic_array<MinMaxAABB> newBounds(kMemTempAlloc);
    for (CarvedObstacle& entry : m_Obstacles)
    {
        if (entry.obstacle == nullptr)
        {
            continue;
        }
        const int32_t version = entry.obstacle->GetCarveShapeVersion();
        if (version == entry.version)
        {
            continue;
        }
        if (entry.version != -1)
        {
            // The old bounds are saved before the new shape overwrites them. An obstacle that
            // moves from one tile to another thus marks both: the first as dirty, the second
            // through newBounds.
            m_DirtyBounds.push_back(entry.carvedBounds);
        }
        entry.version = version;
        entry.obstacle->GetCarveShape(entry.shape);
        entry.carvedBounds = entry.shape.bounds;
        newBounds.push_back(entry.carvedBounds);
    }
    if (newBounds.empty() && m_DirtyBounds.empty() && m_NewSurfaces.empty())
    {
        return;
    }

    const NavMeshParams& params = m_Manager.GetBakeSettings();
    // An obstacle just outside a tile still affects ground inside it, because an agent's centre
    // must keep its radius away. A radius of 0.5 reaches about 0.71.
    const float reach = kRadiusReach * params.walkableRadius;
    dynamic_array<NavTileBounds> tiles(kMemTempAlloc);
    m_Manager.CollectTileBounds(tiles);
    for (const NavTileBounds& tile : tiles)
    {
        // The box grows upwards only, by the agent's height: with a height of 2, an obstacle
        // hanging 1.5 above the tile's top still takes away headroom.
        const MinMaxAABB tileBox(Vector3f(tile.min.x - reach, tile.min.y, tile.min.z - reach),
                                 Vector3f(tile.max.x + reach, tile.max.y + params.walkableHeight, tile.max.z + reach));
        CarveTileJob job;
        job.surfaceId = tile.surfaceId;
        job.x = tile.x;
        job.y = tile.y;
        // A newly loaded surface is tested against each obstacle, changed or not, because
        // unchanged ones would not show up in newBounds. Binary search relies on MarkSurfaceLoaded
        // keeping the list sorted.
        if (std::binary_search(m_NewSurfaces.begin(), m_NewSurfaces.end(), tile.surfaceId))
        {
            for (const CarvedObstacle& entry : m_Obstacles)
            {
                if (entry.obstacle != nullptr && BoundsOverlap(entry.carvedBounds, tileBox))
                {
                    job.shapes.push_back(entry.shape);
                }
            }
            // A fresh tile that no obstacle touches is still as baked and needs no job.
            if (!job.shapes.empty())
            {
                m_Jobs.push_back(std::move(job));
            }
        }
        else if (CollectTileShapes(job, tileBox, newBounds) != 0)
        {
            m_Jobs.push_back(std::move(job));
        }
    }
    // One result per job at the same index, sized only once the job list is complete.
    m_Results.resize_initialized(m_Jobs.size(), CarveTileResult{nullptr, 0, 0});
    m_NewSurfaces.clear();
    m_DirtyBounds.clear();
}

// Answers 0 when the tile needs no work, 2 when shapes were collected, and 1 when an obstacle left
// and none remains. In the last case the job goes out without shapes, so that the old hole gets
// closed.
int NavMeshCarving::CollectTileShapes(CarveTileJob& job, const MinMaxAABB& tileBox,
                                      const dynamic_array<MinMaxAABB>& newBounds)
{
    const bool dirty = AnyBoundsOverlap(m_DirtyBounds, tileBox);
    if (!dirty && !AnyBoundsOverlap(newBounds, tileBox))
    {
        return 0;
    }
    // Takes all obstacles over the tile, not just the changed ones, since the rebuild starts from
    // uncut data.
    for (const CarvedObstacle& entry : m_Obstacles)
    {
        if (entry.obstacle != nullptr && BoundsOverlap(entry.carvedBounds, tileBox))
        {
            job.shapes.push_back(entry.shape);
        }
    }
    if (!job.shapes.empty())
    {
        return 2;
    }
    return dirty ? 1 : 0;
}

void NavMeshCarving::ScheduleCarving()
{
    // A second step before the first was applied would rewrite what running jobs read.
    if (m_Jobs.empty() || m_Started)
    {
        return;
    }
    FillJobData();
    m_Started = true;
    ScheduleJobForEach(m_JobGroup, &RunCarveTileJob, &m_JobData, unsigned(m_Jobs.size()));
}

void NavMeshCarving::AwaitCarving()
{
    if (m_Started)
    {
        AwaitJobBatch(m_JobGroup);
        m_JobGroup = JobBatchHandle();
    }
    else if (!m_Jobs.empty())
    {
        // Prepared but never scheduled: zeroed results would read as "remove the tile", so the
        // rebuilds run here.
        FillJobData();
        for (unsigned i = 0; i < unsigned(m_Jobs.size()); ++i)
        {
            RunCarveTileJob(&m_JobData, i);
        }
        // Keeps a second wait from running the same rebuilds again.
        m_Started = true;
    }
}

void NavMeshCarving::ApplyCarveResults()
{
    AwaitCarving();
    for (size_t i = 0; i < m_Jobs.size() && i < m_Results.size(); ++i)
    {
        const CarveTileJob& job = m_Jobs[i];
        CarveTileResult& result = m_Results[i];
        if (result.status == kCarveTileUnchanged)
        {
            // Nothing was cut, so the baked tile goes back in place of any carved one.
            m_Manager.RestoreBakedTile(job.surfaceId, job.x, job.y);
            continue;
        }
        // The old tile goes first to make room for the new one. After a failed rebuild nothing
        // replaces it, which leaves a gap in the mesh.
        m_Manager.RemoveTileAt(job.surfaceId, job.x, job.y);
        if (result.status == kCarveTileChanged && result.data != nullptr && result.size >= 1)
        {
            // The mesh owns the bytes from here, and frees them itself when it refuses them.
            m_Manager.AddCarvedTile(result.data, result.size, job.surfaceId);
            // Cleared so that FreeResults does not free bytes that have been handed over.
            result.data = nullptr;
        }
    }
    FreeResults();
}

void NavMeshCarving::DiscardCarveResults()
{
    // Running jobs still write to the results, so they must finish before anything is freed. Jobs
    // that were prepared but not started are dropped without running.
    if (m_Started)
    {
        AwaitJobBatch(m_JobGroup);
        m_JobGroup = JobBatchHandle();
    }
    FreeResults();
    // The surfaces are gone with the mesh; the obstacles carve the next ones as they load.
    m_NewSurfaces.clear();
    m_DirtyBounds.clear();
}

// Takes the arrays' current addresses, so it must run after both have their final size.
void NavMeshCarving::FillJobData()
{
    m_JobData.count = int32_t(m_Jobs.size());
    m_JobData.jobs = m_Jobs.data();
    m_JobData.results = m_Results.data();
    m_JobData.manager = &m_Manager;
}

void NavMeshCarving::FreeResults()
{
    // Frees bytes that no tile took over, such as those of discarded jobs, before the list forgets
    // them.
    for (CarveTileResult& result : m_Results)
    {
        navFree(result.data);
        result.data = nullptr;
    }
    m_Jobs.clear();
    m_Results.clear();
    m_JobData = CarveJobData();
    // With no jobs and this flag down, the next PrepareCarving can start a new round.
    m_Started = false;
}
} // namespace VorlaNav
