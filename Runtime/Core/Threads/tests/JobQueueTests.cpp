#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/JobQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <vector>

namespace
{
class JobQueueTest : public testing::Test
{
protected:
    void TearDown() override { DestroyJobQueue(); }
};

void Increment(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

struct ForEachData
{
    std::vector<std::atomic<int>> hits;
    std::atomic<int> combined{0};
    std::atomic<bool> complete{false};

    explicit ForEachData(size_t count)
        : hits(count)
    {
    }
};

void HitIndex(void* data, unsigned index)
{
    static_cast<ForEachData*>(data)->hits[index].fetch_add(1);
}

void CombineHits(void* data)
{
    ForEachData* forEach = static_cast<ForEachData*>(data);
    int total = 0;
    for (const std::atomic<int>& hit : forEach->hits)
    {
        total += hit.load();
    }
    forEach->combined.fetch_add(total == static_cast<int>(forEach->hits.size()) ? 1 : 100);
}

void ExpectAllHitOnce(const ForEachData& data)
{
    for (size_t i = 0; i < data.hits.size(); ++i)
    {
        ASSERT_EQ(data.hits[i].load(), 1) << i;
    }
    EXPECT_EQ(data.combined.load(), 1);
}

// A job that schedules its own group of jobs and awaits it.
void ScheduleAndAwaitInner(void* data)
{
    ForEachData* inner = static_cast<ForEachData*>(data);
    JobBatchHandle handle;
    ScheduleJobForEach(handle, &HitIndex, inner, static_cast<unsigned>(inner->hits.size()), &CombineHits);
    AwaitJobBatch(handle);
    inner->complete.store(true);
}

struct DependencyData
{
    ForEachData* first;
    std::atomic<int> sawFirstDone{0};
};

void CheckFirstDone(void* data, unsigned)
{
    DependencyData* dependency = static_cast<DependencyData*>(data);
    if (dependency->first->combined.load() == 1)
    {
        dependency->sawFirstDone.fetch_add(1);
    }
}
} // namespace

TEST(SplitJobRanges, FollowsWorkerCountAndMinimum)
{
    struct Case
    {
        int64_t count;
        int64_t minimum;
        uint32_t workers;
        std::vector<std::pair<int64_t, int64_t>> ranges;
    };

    std::vector<std::pair<int64_t, int64_t>> thousand(15, {0, 62});
    for (int i = 0; i < 15; ++i)
    {
        thousand[i].first = i * 62;
    }
    thousand.push_back({930, 70});
    const Case cases[] = {
        {3, 1, 7, {{0, 0}, {0, 0}, {0, 0}, {0, 3}}},
        {10, 3, 3, {{0, 2}, {2, 2}, {4, 2}, {6, 4}}},
        {1000, 1, 127, thousand},
        {50, 1, 0, {{0, 50}}},
        {5, 0, 4, {{0, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        JobRange ranges[16];
        const int n = SplitJobRanges(ranges, c.count, c.minimum, c.workers);
        ASSERT_EQ(n, static_cast<int>(c.ranges.size()));
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(ranges[i].start, c.ranges[i].first);
            EXPECT_EQ(ranges[i].count, c.ranges[i].second);
            EXPECT_EQ(ranges[i].rangeCount, n);
        }
    }
    JobRange unused[1];
    EXPECT_EQ(FillJobRanges(unused, 10, 0), 0);
}

TEST(JobQueueWorkers, CountFollowsProcessors)
{
    EXPECT_EQ(JobQueueWorkerCountFor(1), 0u);
    EXPECT_EQ(JobQueueWorkerCountFor(2), 1u);
    EXPECT_EQ(JobQueueWorkerCountFor(8), 7u);
    EXPECT_EQ(JobQueueWorkerCountFor(500), 128u);
}

TEST_F(JobQueueTest, WithoutWorkersJobsRunOnlyInAwait)
{
    CreateJobQueue(0u);
    ASSERT_NE(GetJobQueue(), nullptr);
    EXPECT_EQ(GetJobQueueThreadCount(), 0u);
    for (int flags : {kScheduleQueued, kScheduleImmediate})
    {
        SCOPED_TRACE(flags);
        std::atomic<int> counter{0};
        // Announced work changes nothing without workers.
        ExpectJobWork(4);
        JobBatchHandle handle;
        ScheduleJob(handle, &Increment, &counter, {}, flags);
        EXPECT_FALSE(handle.IsEmpty());
        EXPECT_FALSE(IsJobBatchComplete(handle));
        EXPECT_EQ(counter.load(), 0);
        AwaitJobBatch(handle);
        EXPECT_EQ(counter.load(), 1);
        EXPECT_TRUE(handle.IsEmpty());
    }
    ForEachData data(100);
    JobBatchHandle handle;
    ScheduleJobForEach(handle, &HitIndex, &data, 100, &CombineHits);
    AwaitJobBatch(handle);
    ExpectAllHitOnce(data);
}

TEST_F(JobQueueTest, WithoutWorkersNestedAwaitsComplete)
{
    CreateJobQueue(0u);
    ForEachData inner(10);
    JobBatchHandle outer;
    ScheduleJob(outer, &ScheduleAndAwaitInner, &inner);
    AwaitJobBatch(outer);
    EXPECT_TRUE(inner.complete.load());
    ExpectAllHitOnce(inner);
}

TEST_F(JobQueueTest, AwaitingAnEmptyHandleDrainsOneQueuedGroup)
{
    CreateJobQueue(0u);
    std::atomic<int> counter{0};
    JobBatchHandle queued;
    ScheduleJob(queued, &Increment, &counter);
    JobBatchHandle empty;
    AwaitJobBatch(empty);
    // The group's job now sits on the job stack, still unrun.
    EXPECT_EQ(counter.load(), 0);
    EXPECT_TRUE(ExecuteOneQueuedJob());
    EXPECT_EQ(counter.load(), 1);
    EXPECT_FALSE(ExecuteOneQueuedJob());
    AwaitJobBatch(queued);
}

TEST_F(JobQueueTest, CompletedHandleStaysCompleteWhenItsRecordIsReused)
{
    CreateJobQueue(0u);
    std::atomic<int> counter{0};
    JobBatchHandle first;
    ScheduleJob(first, &Increment, &counter);
    const JobBatchHandle stale = first;
    AwaitJobBatch(first);
    JobBatchHandle second;
    ScheduleJob(second, &Increment, &counter);
    EXPECT_EQ(second.group, stale.group);
    EXPECT_TRUE(IsJobBatchComplete(stale));
    EXPECT_FALSE(IsJobBatchComplete(second));
    JobBatchHandle copy = stale;
    AwaitJobBatch(copy); // returns at once without running the new group
    EXPECT_EQ(counter.load(), 1);
    AwaitJobBatch(second);
    EXPECT_EQ(counter.load(), 2);
}

TEST_F(JobQueueTest, ScheduleJobsWithNoJobsLeavesHandleUntouched)
{
    CreateJobQueue(0u);
    std::atomic<int> counter{0};
    JobBatchHandle handle;
    ScheduleJob(handle, &Increment, &counter);
    const JobBatchHandle before = handle;
    ScheduleJobs(handle, nullptr, 0);
    EXPECT_EQ(handle.group, before.group);
    EXPECT_EQ(handle.version, before.version);
    EXPECT_EQ(counter.load(), 0);
    JobFuncPair pairs[] = {{&Increment, &counter}, {&Increment, &counter}};
    // Filling a handle awaits what it held first.
    ScheduleJobs(handle, pairs, 2);
    EXPECT_EQ(counter.load(), 1);
    AwaitJobBatch(handle);
    EXPECT_EQ(counter.load(), 3);
}

TEST_F(JobQueueTest, DispatcherSubmitsAtItsThreshold)
{
    CreateJobQueue(0u);
    std::atomic<int> counter{0};
    JobBatchHandle handles[3];
    {
        JobBatchDispatcher dispatcher(-1);
        for (JobBatchHandle& handle : handles)
        {
            dispatcher.ScheduleJob(handle, &Increment, &counter);
        }
        EXPECT_FALSE(ExecuteOneQueuedJob());
        dispatcher.KickJobs();
        EXPECT_TRUE(ExecuteOneQueuedJob());
        EXPECT_EQ(counter.load(), 1);
    }
    for (JobBatchHandle& handle : handles)
    {
        AwaitJobBatch(handle);
    }
    EXPECT_EQ(counter.load(), 3);
    // Without workers the default threshold is 1: every job is submitted at once.
    JobBatchDispatcher dispatcher;
    JobBatchHandle handle;
    dispatcher.ScheduleJob(handle, &Increment, &counter);
    EXPECT_TRUE(ExecuteOneQueuedJob());
    EXPECT_EQ(counter.load(), 4);
    AwaitJobBatch(handle);
}

TEST_F(JobQueueTest, WorkersRunGroupsWithCombineAndDependencies)
{
    CreateJobQueue(3u);
    EXPECT_EQ(GetJobQueueThreadCount(), 3u);
    for (int flags : {kScheduleQueued, kScheduleImmediate})
    {
        SCOPED_TRACE(flags);
        ForEachData first(500);
        DependencyData dependent{&first};
        JobBatchHandle firstHandle;
        JobBatchHandle dependentHandle;
        ScheduleJobForEach(firstHandle, &HitIndex, &first, 500, &CombineHits, {}, flags);
        ScheduleJobForEach(dependentHandle, &CheckFirstDone, &dependent, 50, nullptr, firstHandle, flags);
        AwaitJobBatch(dependentHandle);
        EXPECT_EQ(dependent.sawFirstDone.load(), 50);
        AwaitJobBatch(firstHandle);
        ExpectAllHitOnce(first);
    }
}

TEST_F(JobQueueTest, JobsAwaitingInsideWorkersDoNotDeadlock)
{
    CreateJobQueue(2u);
    std::deque<ForEachData> inner;
    std::vector<JobFuncPair> pairs;
    for (int i = 0; i < 8; ++i)
    {
        inner.emplace_back(20);
    }
    for (ForEachData& data : inner)
    {
        pairs.push_back({&ScheduleAndAwaitInner, &data});
    }
    JobBatchHandle handle;
    ScheduleJobs(handle, pairs.data(), static_cast<unsigned>(pairs.size()));
    AwaitJobBatch(handle);
    for (const ForEachData& data : inner)
    {
        EXPECT_TRUE(data.complete.load());
        ExpectAllHitOnce(data);
    }
}

TEST_F(JobQueueTest, CombinedBatchCompletesAfterEveryGroup)
{
    for (uint32_t workers : {0u, 3u})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue(workers);
        std::deque<ForEachData> groups;
        for (int i = 0; i < 3; ++i)
        {
            groups.emplace_back(64);
        }
        JobBatchHandle combined;
        BeginCombinedJobBatch(combined, 3);
        for (ForEachData& data : groups)
        {
            AddToCombinedJobBatch(combined, &HitIndex, &data, 64, &CombineHits);
        }
        EndCombinedJobBatch(combined);
        AwaitJobBatch(combined);
        for (const ForEachData& data : groups)
        {
            ExpectAllHitOnce(data);
        }
        DestroyJobQueue();
    }
}

TEST_F(JobQueueTest, ManyProducersAndWaiters)
{
    CreateJobQueue(3u);
    constexpr int kRounds = 200;
    std::atomic<int> counter{0};
    JobBatchDispatcher dispatcher(-2);
    std::vector<JobBatchHandle> handles(kRounds);
    for (int i = 0; i < kRounds; ++i)
    {
        if (i % 2 == 0)
        {
            dispatcher.ScheduleJob(handles[i], &Increment, &counter);
        }
        else
        {
            ScheduleJob(handles[i], &Increment, &counter, handles[i - 1], i % 4 == 1 ? kScheduleImmediate : 0);
        }
    }
    dispatcher.KickJobs();
    for (JobBatchHandle& handle : handles)
    {
        AwaitJobBatch(handle);
    }
    EXPECT_EQ(counter.load(), kRounds);
}

TEST_F(JobQueueTest, RecycledGroupsGrowToLargerJobCounts)
{
    // Group records are reused from one schedule to the next; each size here outgrows the last
    // record's jobs, and overlapping groups keep several records in use at once.
    CreateJobQueue(3u);
    const unsigned sizes[] = {1, 3, 700, 2, 5000, 64};
    for (int flags : {kScheduleQueued, kScheduleImmediate})
    {
        SCOPED_TRACE(flags);
        std::deque<ForEachData> groups;
        std::vector<JobBatchHandle> handles(std::size(sizes));
        for (size_t i = 0; i < std::size(sizes); ++i)
        {
            groups.emplace_back(sizes[i]);
            ScheduleJobForEach(handles[i], &HitIndex, &groups.back(), sizes[i], &CombineHits, {}, flags);
            if (i % 2 == 1)
            {
                AwaitJobBatch(handles[i - 1]);
            }
        }
        for (JobBatchHandle& handle : handles)
        {
            AwaitJobBatch(handle);
        }
        for (const ForEachData& data : groups)
        {
            ExpectAllHitOnce(data);
        }
    }
}

// Workers run what is kicked without the scheduling thread's help, whether they are spinning,
// going to sleep or asleep when it comes, and whether the work was announced or not: a wake-up lost
// between a spinner and the kick would leave a job unrun here (the deadline only keeps such a fault
// from hanging the test).
TEST_F(JobQueueTest, WorkersRunKickedJobsWhileTheSchedulerOnlyWatches)
{
    CreateJobQueue(3u);
    std::atomic<int> counter{0};
    int expected = 0;
    for (int round = 0; round < 3000; ++round)
    {
        // From 1 to 6 jobs: fewer, as many as and more than the workers.
        const unsigned jobs = 1 + unsigned(round % 6);
        std::vector<JobFuncPair> pairs(jobs, JobFuncPair{&Increment, &counter});
        if (round % 5 < 2)
        {
            // Announced for fewer, as many or more workers than the kick then wants.
            ExpectJobWork(unsigned(round % 5) * 3 + 1);
        }
        JobBatchHandle handle;
        ScheduleJobs(handle, pairs.data(), jobs, {}, round % 2 == 0 ? kScheduleQueued : kScheduleImmediate);
        expected += int(jobs);
        // Gaps from none to well past the spin, so the kick meets every state of the workers.
        const auto gap = std::chrono::microseconds(round % 7 == 0 ? 40 : round % 3);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!IsJobBatchComplete(handle) && std::chrono::steady_clock::now() < deadline)
        {
            CpuPause();
        }
        ASSERT_TRUE(IsJobBatchComplete(handle)) << "round " << round;
        AwaitJobBatch(handle);
        for (const auto end = std::chrono::steady_clock::now() + gap; std::chrono::steady_clock::now() < end;)
        {
            CpuPause();
        }
    }
    EXPECT_EQ(counter.load(), expected);
}

// Only the first worker is started by the caller; it starts the rest. A queue ended at once must
// still join every worker, and jobs kicked before the later workers exist must all run.
TEST_F(JobQueueTest, QueuesEndedOrKickedRightAfterStartingRunEveryJob)
{
    const uint32_t counts[] = {1u, 2u, 7u, 128u, 500u};
    for (uint32_t workers : counts)
    {
        SCOPED_TRACE(workers);
        for (int round = 0; round < 3; ++round)
        {
            CreateJobQueue(workers);
            DestroyJobQueue();
        }
        CreateJobQueue(workers);
        EXPECT_EQ(GetJobQueueThreadCount(), std::min(workers, 128u));
        for (int flags : {kScheduleQueued, kScheduleImmediate})
        {
            ForEachData data(300);
            JobBatchHandle handle;
            ScheduleJobForEach(handle, &HitIndex, &data, 300, &CombineHits, {}, flags);
            AwaitJobBatch(handle);
            ExpectAllHitOnce(data);
        }
        // A single job right before the end.
        std::atomic<int> counter{0};
        JobBatchHandle last;
        ScheduleJob(last, &Increment, &counter);
        AwaitJobBatch(last);
        EXPECT_EQ(counter.load(), 1);
        DestroyJobQueue();
    }
}

// Each job holds its worker until every job of the kick runs at once, so the kick must reach every
// sleeping worker, though the kicker itself wakes only a few and the workers pass the wake on; for
// one group of many jobs and for a batch of one-job groups alike.
namespace
{
struct Rendezvous
{
    std::atomic<int> arrived{0};
    std::atomic<int> metAll{0};
    int expected = 0;
};

void MeetEveryJob(void* data)
{
    Rendezvous& meeting = *static_cast<Rendezvous*>(data);
    meeting.arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (meeting.arrived.load() < meeting.expected && std::chrono::steady_clock::now() < deadline)
    {
        CpuPause();
    }
    if (meeting.arrived.load() >= meeting.expected)
    {
        meeting.metAll.fetch_add(1);
    }
}
} // namespace

TEST_F(JobQueueTest, AKickReachesEverySleepingWorker)
{
    constexpr int kWorkers = 6;
    CreateJobQueue(uint32_t(kWorkers));
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(round);
        // Idle far past the spin, so the workers are asleep when the kick (or the announcement) comes.
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
             std::chrono::steady_clock::now() < end;)
        {
            CpuPause();
        }
        if (round >= 6)
        {
            // Work announced for some of the workers, the kick coming at once or after they woke.
            ExpectJobWork(unsigned(round - 4));
            for (const auto end =
                     std::chrono::steady_clock::now() + std::chrono::microseconds(round % 2 == 0 ? 0 : 100);
                 std::chrono::steady_clock::now() < end;)
            {
                CpuPause();
            }
        }
        Rendezvous meeting;
        meeting.expected = kWorkers;
        std::vector<JobBatchHandle> handles;
        if (round % 2 == 0)
        {
            std::vector<JobFuncPair> pairs(kWorkers, JobFuncPair{&MeetEveryJob, &meeting});
            handles.emplace_back();
            ScheduleJobs(handles.back(), pairs.data(), kWorkers, {},
                         round % 4 == 0 ? kScheduleQueued : kScheduleImmediate);
        }
        else
        {
            handles.resize(kWorkers);
            JobBatchDispatcher dispatcher(-1);
            for (JobBatchHandle& handle : handles)
            {
                dispatcher.ScheduleJob(handle, &MeetEveryJob, &meeting);
            }
            dispatcher.KickJobs();
        }
        // The scheduler only watches: a job it ran itself would stand in for a worker never woken.
        for (const JobBatchHandle& handle : handles)
        {
            while (!IsJobBatchComplete(handle))
            {
                CpuPause();
            }
        }
        for (JobBatchHandle& handle : handles)
        {
            AwaitJobBatch(handle);
        }
        EXPECT_EQ(meeting.metAll.load(), kWorkers);
    }
}

namespace
{
struct SeatGathering
{
    std::atomic<unsigned> arrived{0};
    std::atomic<bool> release{false};
    std::atomic<uint32_t> seatBits{0};
};

// Each job holds its worker until every worker has one, so every worker reports its seat.
void ReportSeatAndHold(void* data, unsigned)
{
    SeatGathering& gathering = *static_cast<SeatGathering*>(data);
    gathering.seatBits.fetch_or(1u << GetJobQueueThreadSeat());
    gathering.arrived.fetch_add(1);
    while (!gathering.release.load())
    {
        CpuPause();
    }
}
} // namespace

TEST_F(JobQueueTest, EveryWorkerHasItsOwnSeatAndOtherThreadsNone)
{
    EXPECT_EQ(GetJobQueueThreadSeat(), 0u);
    for (unsigned workers : {3u, 2u})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue(workers);
        SeatGathering gathering;
        JobBatchHandle handle;
        ScheduleJobForEach(handle, &ReportSeatAndHold, &gathering, workers);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gathering.arrived.load() < workers && std::chrono::steady_clock::now() < deadline)
        {
            CpuPause();
        }
        EXPECT_EQ(gathering.arrived.load(), workers);
        EXPECT_EQ(GetJobQueueThreadSeat(), 0u);
        gathering.release.store(true);
        AwaitJobBatch(handle);
        // Seats 1 to the worker count, each once, also on a queue made after another.
        EXPECT_EQ(gathering.seatBits.load(), ((1u << workers) - 1) << 1);
        DestroyJobQueue();
    }
}
