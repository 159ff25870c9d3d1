/*
 * Exercises the services the engine hands to the physics kit: error reports, completion tasks, job
 * dispatch and memory. Some cases call one service directly; the others build a KitWorld, step it
 * with SimulateAndFetch and then read counters kept by small subclasses of the engine's own
 * callbacks. Those stepping cases run on a fixture that creates the job queue before the world
 * exists and destroys it after the world is gone. Log reports arrive through a hook in one global
 * list, which has to be cleared before a new report is counted.
 */
#include "Platform/Physics/VorlaPhysTestSetup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/ErrorStream.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"
#include "Runtime/Physics3D/PhysxJobDispatcher.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

VORLA_TEST_SETUP(VorlaPhys::KitSetup);

using namespace VorlaPhys;

namespace
{
struct Logged
{
    std::string message;
    std::string file;
    int32_t line;
    int32_t mode;
};

// Global because the hook that fills it is a plain function without a user pointer.
std::vector<Logged> g_Logged;

// Copies the message and file into strings of its own, so an entry stays valid after the report's
// buffers are gone. The reference parameters are left as they came.
void RecordReport(const char* message, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                  LabelledString<kMemString>& file, int32_t& line, int32_t mode)
{
    g_Logged.push_back(Logged{message, file.c_str(), line, mode});
}

bool QuietConsole(int, const char*, va_list)
{
    return false;
}

// Counts its runs on top of the engine's completion.
class CountingCompletion final : public CompletionTask
{
public:
    void run() override
    {
        // The count goes up before the base's run, so a thread released by that run already sees
        // it. In the other order the test could read one too few.
        ++runs;
        CompletionTask::run();
    }

    // Atomic because a worker may run the task while the test thread reads the count.
    std::atomic<int> runs{0};
};

// Checks every block the kit takes: 16-byte aligned and from the "Physics" label's allocator.
class CheckingAllocator final : public NovodexAllocator
{
public:
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override
    {
        void* ptr = NovodexAllocator::allocate(size, typeName, filename, line);
        ++blocks;
        // A multiple of 16 has its low four bits clear. An address ending in 0x28 leaves 8 here
        // and is counted.
        if ((reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        {
            ++misaligned;
        }
        if (GetMemoryManager().GetAllocatorContainingPtr(ptr) != GetMemoryManager().GetAllocator(kMemPhysics))
        {
            ++foreign;
        }
        return ptr;
    }

    // The kit may allocate on several job threads at once, so failures are only counted here and
    // the test judges the totals after the world is gone.
    std::atomic<int> blocks{0};
    std::atomic<int> misaligned{0};
    std::atomic<int> foreign{0};
};

FilterFlags NotifyingShader(FilterObjectAttributes, FilterData, FilterObjectAttributes, FilterData,
                            PairFlags& pairFlags, const void*, uint32_t)
{
    // Every pair gets the same flags. Asking for touches that persist as well as new ones keeps
    // the contact reports coming while a box rests on the ground.
    pairFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS;
    return FilterFlag::eDEFAULT;
}

// A kit started over the engine's callbacks, a scene on the job queue's dispatcher and a row of
// falling boxes over a ground box.
class KitWorld
{
public:
    // Each object is made from the one before it: foundation, physics, scene, actors. The
    // allocator is passed by reference and must outlive the world, since the destructor still
    // gives blocks back to it.
    explicit KitWorld(AllocatorCallback& allocator, SimulationEventCallback* events = nullptr)
    {
        const KitEntries& kit = *GetKit();
        foundation = kit.CreateFoundation(kPhysicsVersion, allocator, GetErrorStream());
        physics = kit.CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale());
        SceneDesc desc(physics->getTolerancesScale());
        desc.gravity = Vector3f(0, -9.81f, 0);
        // Without a receiver for events the kit's default shader is enough; the notifying one goes
        // in only together with a callback.
        desc.filterShader = events != nullptr ? NotifyingShader : kit.DefaultSimulationFilterShader;
        desc.cpuDispatcher = &GetPhysxJobDispatcher();
        desc.simulationEventCallback = events;
        scene = physics->createScene(desc);
        // Borrows the first material the new physics object already holds instead of creating one.
        // The shapes below dereference it, so there has to be one.
        physics->getMaterials(&material, 1, 0);
        // The centre at -0.5 with a half height of 0.5 puts the top of the ground at y = 0.
        RigidStatic* ground = physics->createRigidStatic(Transform(Vector3f(0, -0.5f, 0)));
        ground->createShape(BoxGeometry(Vector3f(10, 0.5f, 10)), *material);
        scene->addActor(*ground);
        for (int i = 0; i < 8; ++i)
        {
            // The boxes climb in a slanted row: box 0 is at (-3, 0.6, 0) and box 7 at (3.3, 5.5,
            // 0.7). The rotation about y is already of unit length, as 0.04 + 0.96 = 1.
            RigidDynamic* box = physics->createRigidDynamic(
                Transform(Vector3f(-3.0f + 0.9f * i, 0.6f + 0.7f * i, 0.1f * i), Quaternionf(0, 0.2f, 0, 0.9797959f)));
            box->createShape(BoxGeometry(Vector3f(0.4f, 0.4f, 0.4f)), *material);
            scene->addActor(*box);
            boxes.push_back(box);
        }
    }

    ~KitWorld()
    {
        // Released in the reverse order of creation. Actors and shapes are not released one by
        // one; the allocation test checks that these three calls bring the live count back.
        scene->release();
        physics->release();
        foundation->release();
    }

    // Poses come in the order the boxes were added, so two worlds can be compared index by index.
    std::vector<Transform> Poses() const
    {
        std::vector<Transform> poses;
        for (RigidDynamic* box : boxes)
        {
            poses.push_back(box->getGlobalPose());
        }
        return poses;
    }

    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Scene* scene = nullptr;
    Material* material = nullptr;
    std::vector<RigidDynamic*> boxes;
};

// The test sets insideFetch and fetchThread around each SimulateAndFetch. A contact or trigger
// report outside that window, or on another thread, counts as misplaced.
class ThreadCheckingEvents final : public SimulationEventCallback
{
public:
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}

    void onWake(Actor**, uint32_t) override {}

    void onSleep(Actor**, uint32_t) override {}

    void onContact(const ContactPairHeader&, const ContactPair*, uint32_t) override { Check(); }

    void onTrigger(TriggerPair*, uint32_t) override { Check(); }

    void Check()
    {
        ++calls;
        if (!insideFetch || !pthread_equal(GetCurrentThreadID(), fetchThread))
        {
            ++misplaced;
        }
    }

    bool insideFetch = false;
    ThreadID fetchThread{};
    int calls = 0;
    int misplaced = 0;
};

class PhysicsKitServices : public testing::TestWithParam<uint32_t>
{
protected:
    // The parameter is the number of workers. With none, queued jobs have to be run by a thread
    // that asks for them.
    void SetUp() override { CreateJobQueue(GetParam()); }

    void TearDown() override { DestroyJobQueue(); }
};
} // namespace

TEST(ErrorStreamTest, EachKitCodeReachesTheLogAsItShould)
{
    struct Case
    {
        ErrorCode::Enum code;
        bool logged;
        int32_t mode;
        bool carriesFile;
    };

    // The two warning codes are dropped, so their mode and file columns are not looked at.
    // Information is logged without a file, and the rest are errors that carry the kit's file and
    // line.
    const Case cases[] = {
        {ErrorCode::eDEBUG_WARNING, false, 0, false},
        {ErrorCode::ePERF_WARNING, false, 0, false},
        {ErrorCode::eDEBUG_INFO, true, kReportLog, false},
        {ErrorCode::eINVALID_PARAMETER, true, kReportError, true},
        {ErrorCode::eINVALID_OPERATION, true, kReportError, true},
        {ErrorCode::eOUT_OF_MEMORY, true, kReportError, true},
        {ErrorCode::eINTERNAL_ERROR, true, kReportError, true},
        {ErrorCode::eABORT, true, kReportError, true},
    };
    SetPreFormatHook(RecordReport);
    SetConsoleHook(QuietConsole);
    ErrorStream stream;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        g_Logged.clear();
        stream.reportError(c.code, "kit says", "Platform/Physics/PhysScene.cpp", 321);
        // An assertion that stops the test, because element 0 is read next.
        ASSERT_EQ(g_Logged.size(), c.logged ? 1u : 0u);
        if (c.logged)
        {
            EXPECT_EQ(g_Logged[0].message, "kit says");
            EXPECT_EQ(g_Logged[0].mode, c.mode);
            EXPECT_EQ(g_Logged[0].file, c.carriesFile ? "Platform/Physics/PhysScene.cpp" : "");
            if (c.carriesFile)
            {
                EXPECT_EQ(g_Logged[0].line, 321);
            }
        }
    }
    // The hooks are global, so they are taken out again before other tests log.
    SetPreFormatHook(nullptr);
    SetConsoleHook(nullptr);
}

TEST(CompletionTaskTest, NamedAndPreparedForItsScene)
{
    CompletionTask& task = GetPhysicsCompletionTask();
    EXPECT_STREQ(task.getName(), "Completion Task");
    EXPECT_NE(&GetPhysicsCompletionTask(), &GetClothCompletionTask());
}

TEST(PhysxJobDispatcherTest, RunsEachTaskAsOneJobThenReleasesIt)
{
    // With no workers a submitted task stays queued until this thread runs it, which makes the
    // state between submission and run observable.
    CreateJobQueue(0);

    struct Task final : LightCpuTask
    {
        void run() override { ++runs; }

        const char* getName() const override { return "Task"; }

        int runs = 0;
    };

    struct Manager final : TaskManager
    {
        CpuDispatcher* getCpuDispatcher() const override { return &GetPhysxJobDispatcher(); }
    };

    Manager manager;
    Task continuation;
    // The continuation starts with one reference of its own. Naming it as the task's continuation
    // adds a second, hence the 2 below.
    continuation.setContinuation(manager, nullptr);
    Task task;
    task.setContinuation(manager, &continuation);
    EXPECT_EQ(continuation.getReference(), 2);
    // Drops the task's only reference, which submits it to the manager's dispatcher.
    task.removeReference();
    EXPECT_EQ(task.runs, 0) << "submitted, not run";
    EXPECT_TRUE(ExecuteOneQueuedJob());
    EXPECT_EQ(task.runs, 1);
    // Releasing the finished task took the continuation from 2 to 1. It is not at 0, so it was not
    // submitted and the queue is empty afterwards.
    EXPECT_EQ(continuation.getReference(), 1) << "the release handed the completion on";
    EXPECT_FALSE(ExecuteOneQueuedJob()) << "one job a task";
    EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), 0u);
    DestroyJobQueue();
    CreateJobQueue(3);
    // The same dispatcher answered 0 before, so the count follows the current queue.
    EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), 3u);
    DestroyJobQueue();
}

TEST_P(PhysicsKitServices, StepCompletesOnTheQueueWithEventsOnTheFetchingThread)
{
    ThreadCheckingEvents events;
    KitWorld world(GetNovodexAllocator(), &events);
    CountingCompletion completion;
    const float startHeight = world.boxes[0]->getGlobalPose().p.y;
    // Fifty steps of 0.02 make one second. Box 0 starts about 0.2 above the ground and lands after
    // roughly 0.2 seconds, leaving plenty of steps with contacts.
    for (int step = 0; step < 50; ++step)
    {
        events.fetchThread = GetCurrentThreadID();
        events.insideFetch = true;
        SimulateAndFetch(*world.scene, 0.02f, completion);
        events.insideFetch = false;
        ASSERT_EQ(completion.runs.load(), step + 1) << "the completion ran exactly once per simulate";
        EXPECT_EQ(completion.GetScene(), world.scene);
    }
    EXPECT_LT(world.boxes[0]->getGlobalPose().p.y, startHeight);
    EXPECT_GT(events.calls, 0);
    EXPECT_EQ(events.misplaced, 0);
}

TEST_P(PhysicsKitServices, IdenticalScenesStepToIdenticalPoses)
{
    std::vector<Transform> first;
    for (int run = 0; run < 2; ++run)
    {
        KitWorld world(GetNovodexAllocator());
        CountingCompletion completion;
        for (int step = 0; step < 200; ++step)
        {
            SimulateAndFetch(*world.scene, 0.02f, completion);
        }
        const std::vector<Transform> poses = world.Poses();
        if (run == 0)
        {
            first = poses;
            continue;
        }
        ASSERT_EQ(poses.size(), first.size());
        // Compares the raw bytes with no tolerance, so even 0 and -0 would differ. Both runs use
        // the same worker count; results are not compared between counts.
        EXPECT_EQ(std::memcmp(poses.data(), first.data(), poses.size() * sizeof(Transform)), 0);
    }
}

TEST_P(PhysicsKitServices, EveryKitBlockIsAlignedUnderPhysicsAndReturned)
{
    // The live count is shared by all allocators of this class, so the test compares with a
    // baseline and not with zero.
    const int64_t before = NovodexAllocator::GetLiveAllocationCount();
    CheckingAllocator allocator;
    {
        KitWorld world(allocator);
        CountingCompletion completion;
        for (int step = 0; step < 100; ++step)
        {
            SimulateAndFetch(*world.scene, 0.02f, completion);
        }
        // Without this check an allocator that counted nothing would pass the equality at the end.
        EXPECT_GT(NovodexAllocator::GetLiveAllocationCount(), before);
    }
    EXPECT_GT(allocator.blocks.load(), 0);
    EXPECT_EQ(allocator.misaligned.load(), 0);
    EXPECT_EQ(allocator.foreign.load(), 0);
    EXPECT_EQ(NovodexAllocator::GetLiveAllocationCount(), before);
}

// Gives the names "0Workers" and "3Workers"; Google Test accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Workers, PhysicsKitServices, testing::Values(0u, 3u),
                         [](const testing::TestParamInfo<uint32_t>& info)
                         { return std::to_string(info.param) + "Workers"; });
