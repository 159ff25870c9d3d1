#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Carving/ICarveShapeSource.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VorlaNav;

namespace
{
class TestObstacle final : public ICarveShapeSource
{
public:
    explicit TestObstacle(const Vector3f& centre, const Vector3f& extents = Vector3f(0.8f, 1.0f, 0.8f))
    {
        MoveTo(centre, extents);
    }

    void MoveTo(const Vector3f& centre, const Vector3f& extents = Vector3f(0.8f, 1.0f, 0.8f))
    {
        m_Shape.kind = kCarveShapeBox;
        m_Shape.position = centre;
        m_Shape.extents = extents;
        m_Shape.bounds = MinMaxAABB(centre - extents, centre + extents);
        ++m_Version;
    }

    int32_t GetCarveShapeVersion() const override { return m_Version; }

    void GetCarveShape(CarveShape& shape) const override { shape = m_Shape; }

    int32_t handle = -1;

private:
    CarveShape m_Shape;
    int32_t m_Version = 0;
};

// Three tiles of 4 units along x, two squares a side; the middle tile lacks its left column, so
// ground there starts at x = 6.
NavMeshDataRecipe ThreeTiles(int32_t cellY = 0)
{
    NavMeshDataRecipe recipe;
    recipe.layout.tilesX = 3;
    recipe.layout.cellY = cellY;
    recipe.layout.tileSize = 4.0f;
    recipe.layout.squaresPerSide = 2;
    recipe.layout.holes = {{4.0f, -100.0f, 6.0f, 100.0f}};
    return recipe;
}

struct WorkerQueue
{
    explicit WorkerQueue(uint32_t workers) { CreateJobQueue(workers); }

    ~WorkerQueue() { DestroyJobQueue(); }
};

class NavMeshCarvingTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (TestObstacle& obstacle : m_Obstacles)
        {
            if (obstacle.handle != -1 && Carving() != nullptr)
            {
                Carving()->RemoveObstacle(obstacle.handle);
            }
        }
        for (InstanceID id : m_Owned)
        {
            if (Object* object = FindLoadedObject(id))
            {
                DeleteObjectNow(object);
            }
        }
        if (Carving() != nullptr)
        {
            // Undo what the removals left dirty, so the next test starts clean.
            Carving()->PrepareCarving();
            Carving()->ApplyCarveResults();
        }
        EXPECT_TRUE(Manager().GetSurfaces().empty());
    }

    static NavigationManager& Manager() { return *GetNavigationManager(); }

    static NavMeshCarving* Carving() { return Manager().GetCarving(); }

    int32_t Load(const NavMeshDataRecipe& recipe)
    {
        NavMeshData* data = BuildNavMeshData(recipe);
        m_Owned.push_back(data->GetInstanceID());
        return Manager().LoadNavMeshData(*data);
    }

    // Obstacles live as long as the test, so that TearDown can unregister what is left.
    TestObstacle& Make(const Vector3f& centre, const Vector3f& extents = Vector3f(0.8f, 1.0f, 0.8f))
    {
        return m_Obstacles.emplace_back(centre, extents);
    }

    static void Add(TestObstacle& obstacle) { Carving()->AddObstacle(&obstacle, obstacle.handle); }

    // One carving step with its results applied at once, as outside play mode.
    static void Step()
    {
        Carving()->PrepareCarving();
        Carving()->ScheduleCarving();
        Carving()->ApplyCarveResults();
    }

    // Prepares a step and runs it: (cell x, status) of every job in job order; applying is left to the caller.
    static std::vector<std::pair<int32_t, int32_t>> PrepareAndRun()
    {
        Carving()->PrepareCarving();
        Carving()->ScheduleCarving();
        Carving()->AwaitCarving();
        std::vector<std::pair<int32_t, int32_t>> jobs;
        for (size_t i = 0; i < Carving()->GetJobs().size(); ++i)
        {
            jobs.emplace_back(Carving()->GetJobs()[i].x, Carving()->GetResults()[i].status);
        }
        return jobs;
    }

    // The live tile of a surface at cell (x, y): 'b' baked (the asset's own bytes, not owned),
    // 'c' carved (owned by the mesh), '-' none.
    static char State(int32_t surface, int32_t x, int32_t y)
    {
        const dtMeshTile* tile = tileAtCell(*Manager().GetNavMesh(), surface, x, y);
        if (tile == nullptr)
        {
            return '-';
        }
        const NavMeshTileData* baked = Manager().FindBakedTile(surface, x, y);
        if (baked != nullptr && tile->data == baked->m_MeshData.data())
        {
            return (tile->flags & kTileOwnsData) == 0 ? 'b' : '?';
        }
        return (tile->flags & kTileOwnsData) != 0 ? 'c' : '?';
    }

    // The three cells of a row.
    static std::string States(int32_t surface, int32_t y = 0)
    {
        return {State(surface, 0, y), State(surface, 1, y), State(surface, 2, y)};
    }

    std::vector<InstanceID> m_Owned;
    std::deque<TestObstacle> m_Obstacles;
};

using Jobs = std::vector<std::pair<int32_t, int32_t>>;

// Over ground at x 0 to 4 and 6 to 12; its bounds reach x 3 to 4.6.
const Vector3f kBesideTheGap(3.8f, 0.0f, 2.0f);

TEST_F(NavMeshCarvingTest, ObstaclesCarveTheTilesTheyReachAndPutBakedTilesBackWhenTheyGo)
{
    const int32_t surface = Load(ThreeTiles());
    ASSERT_NE(surface, 0);
    ASSERT_NE(Carving(), nullptr);
    TestObstacle& obstacle = Make(kBesideTheGap);
    Add(obstacle);
    EXPECT_EQ(obstacle.handle, 0);

    // The middle tile's widened box is reached, its ground is not: it is rebuilt unchanged.
    EXPECT_EQ(PrepareAndRun(), (Jobs{{0, kCarveTileChanged}, {1, kCarveTileUnchanged}}));
    Carving()->ApplyCarveResults();
    EXPECT_EQ(States(surface), "cbb");

    // Moving undoes the old place only and carves the new one.
    obstacle.MoveTo(Vector3f(10.0f, 0.0f, 2.0f));
    EXPECT_EQ(PrepareAndRun(), (Jobs{{0, kCarveTileUnchanged}, {1, kCarveTileUnchanged}, {2, kCarveTileChanged}}));
    Carving()->ApplyCarveResults();
    EXPECT_EQ(States(surface), "bbc");

    // Pending results land before a surface goes, even one the manager does not hold.
    obstacle.MoveTo(kBesideTheGap);
    Carving()->PrepareCarving();
    Carving()->ScheduleCarving();
    Manager().RemoveSurface(surface + 100);
    EXPECT_FALSE(Carving()->HasBatchInFlight());
    EXPECT_EQ(States(surface), "cbb");

    // Removed: status 1 for the same tiles, and the asset's own bytes are inserted again.
    Carving()->RemoveObstacle(obstacle.handle);
    EXPECT_EQ(obstacle.handle, -1);
    EXPECT_EQ(PrepareAndRun(), (Jobs{{0, kCarveTileUnchanged}, {1, kCarveTileUnchanged}}));
    Carving()->ApplyCarveResults();
    EXPECT_EQ(States(surface), "bbb");
    uint8_t* erasedData = nullptr;
    int32_t erasedSize = 0;
    dtNavMesh& mesh = *Manager().GetNavMesh();
    ASSERT_EQ(eraseTile(mesh, tileRefAtCell(mesh, surface, 0, 0), &erasedData, &erasedSize), StatusSucceeded);
    EXPECT_EQ(erasedData, Manager().FindBakedTile(surface, 0, 0)->m_MeshData.data());
    Manager().RestoreBakedTile(surface, 0, 0);

    // A freed slot is taken again.
    TestObstacle& second = Make(Vector3f(50.0f, 0.0f, 50.0f));
    Add(second);
    EXPECT_EQ(second.handle, 0);
}

TEST_F(NavMeshCarvingTest, NewSurfacesAreCarvedAtTheNextStepThatRuns)
{
    // Nothing registered: a step does nothing and the loaded surface waits.
    const int32_t first = Load(ThreeTiles());
    ASSERT_NE(first, 0);
    EXPECT_EQ(PrepareAndRun(), Jobs{});
    EXPECT_EQ(Carving()->GetNewSurfaces(), SortedIntegerSet{first});

    TestObstacle& obstacle = Make(Vector3f(10.0f, 0.0f, 4.0f)); // across the row boundary z = 4
    Add(obstacle);
    EXPECT_EQ(PrepareAndRun(), (Jobs{{2, kCarveTileChanged}}));
    Carving()->ApplyCarveResults();
    EXPECT_TRUE(Carving()->GetNewSurfaces().empty());
    EXPECT_EQ(States(first), "bbc");

    // No obstacle changed, yet the second surface's tile under it is carved.
    const int32_t second = Load(ThreeTiles(1));
    ASSERT_NE(second, 0);
    const Jobs jobs = PrepareAndRun();
    EXPECT_EQ(jobs, (Jobs{{2, kCarveTileChanged}}));
    EXPECT_EQ(Carving()->GetJobs().at(0).surfaceId, second);
    Carving()->ApplyCarveResults();
    EXPECT_EQ(States(second, 1), "bbc");
    EXPECT_EQ(States(first), "bbc");

    // And with nothing changed since, a step makes no jobs.
    EXPECT_EQ(PrepareAndRun(), Jobs{});
}

TEST_F(NavMeshCarvingTest, TilesDoNotDependOnRegistrationOrderOrWorkerCount)
{
    const int32_t surface = Load(ThreeTiles());
    ASSERT_NE(surface, 0);
    TestObstacle& a = Make(Vector3f(1.5f, 0.0f, 1.5f), Vector3f(0.6f, 1.0f, 0.6f));
    TestObstacle& b = Make(Vector3f(2.8f, 0.0f, 2.6f), Vector3f(0.5f, 1.0f, 0.9f));

    struct Run
    {
        const char* what;
        bool aFirst;
        int workers; // -1: no job queue
    };

    const Run runs[] = {{"a first, no queue", true, -1},
                        {"b first, no workers", false, 0},
                        {"a first, three workers", true, 3},
                        {"b first, three workers", false, 3}};
    std::vector<uint8_t> reference;
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.what);
        std::unique_ptr<WorkerQueue> queue = run.workers >= 0 ? std::make_unique<WorkerQueue>(run.workers) : nullptr;
        Add(run.aFirst ? a : b);
        Add(run.aFirst ? b : a);
        Step();
        ASSERT_EQ(States(surface), "cbb");
        const dtMeshTile* tile = tileAtCell(*Manager().GetNavMesh(), surface, 0, 0);
        const std::vector<uint8_t> bytes(tile->data, tile->data + tile->dataSize);
        if (reference.empty())
        {
            reference = bytes;
        }
        EXPECT_EQ(bytes, reference);
        Carving()->RemoveObstacle(a.handle);
        Carving()->RemoveObstacle(b.handle);
        Step();
        EXPECT_EQ(States(surface), "bbb");
    }
}

std::atomic<int> g_JobsEntered{0};
std::atomic<bool> g_FirstJobReleased{false};
std::atomic<bool> g_InCallUnderTest{false};
std::atomic<bool> g_ReleasedInCall{false};

// The first job waits until a second one starts; with one worker busy, only a thread waiting for
// the batch runs that second job.
void HoldFirstJob(unsigned)
{
    if (g_JobsEntered.fetch_add(1) == 0)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!g_FirstJobReleased.load() && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::yield();
        }
        return;
    }
    g_ReleasedInCall = g_InCallUnderTest.load();
    g_FirstJobReleased = true;
}

// Starts a step over the first three tiles with its first job held on the one worker.
void StartHeldStep(NavMeshCarving& carving)
{
    g_JobsEntered = 0;
    g_FirstJobReleased = false;
    g_ReleasedInCall = false;
    SetCarveTileJobHook(&HoldFirstJob);
    carving.PrepareCarving();
    ASSERT_EQ(carving.GetJobs().size(), 2u);
    carving.ScheduleCarving();
    while (g_JobsEntered.load() == 0)
    {
        std::this_thread::yield();
    }
}

TEST_F(NavMeshCarvingTest, TeardownWaitsForTheBatchAndDropsItsTiles)
{
    WorkerQueue queue(1);
    ASSERT_NE(Load(ThreeTiles()), 0);
    TestObstacle& obstacle = Make(kBesideTheGap);
    Add(obstacle);
    StartHeldStep(*Carving());
    NavMeshCarving* const carving = Carving();
    g_InCallUnderTest = true;
    Manager().Cleanup();
    g_InCallUnderTest = false;
    SetCarveTileJobHook(nullptr);

    EXPECT_TRUE(g_ReleasedInCall.load());
    EXPECT_EQ(g_JobsEntered.load(), 2);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    EXPECT_EQ(Carving(), carving);
    EXPECT_FALSE(Carving()->HasBatchInFlight());
    EXPECT_TRUE(Carving()->GetJobs().empty());

    // Nothing of the dropped batch reaches the next mesh; the obstacle carves it anew.
    const int32_t surface = Load(ThreeTiles());
    ASSERT_NE(surface, 0);
    EXPECT_EQ(States(surface), "bbb");
    Step();
    EXPECT_EQ(States(surface), "cbb");
}

TEST_F(NavMeshCarvingTest, LoadingASurfaceWaitsForTheBatchAndKeepsItsTiles)
{
    WorkerQueue queue(1);
    const int32_t first = Load(ThreeTiles());
    ASSERT_NE(first, 0);
    TestObstacle& obstacle = Make(kBesideTheGap);
    Add(obstacle);
    StartHeldStep(*Carving());
    g_InCallUnderTest = true;
    const int32_t second = Load(ThreeTiles(5));
    g_InCallUnderTest = false;
    SetCarveTileJobHook(nullptr);

    ASSERT_NE(second, 0);
    EXPECT_TRUE(g_ReleasedInCall.load());
    EXPECT_TRUE(Carving()->HasBatchInFlight());
    EXPECT_EQ(States(first), "bbb");
    Carving()->ApplyCarveResults();
    EXPECT_EQ(States(first), "cbb");
}
} // namespace
