#pragma once

#include <cstddef>
#include <cstdint>

// Short pieces of work (jobs) run on a fixed set of "VorlaWorker" threads. Jobs are scheduled in
// groups; a handle names one group at one version, and awaiting it runs the group's still-queued
// jobs on the waiting thread, so awaiting inside a job or without any workers never deadlocks.

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);

struct JobGroup;
struct CombinedJobBatch;
class JobQueue;

// Empty when the group is none. Handles are plain values; every handle that was filled must be
// awaited before the queue is destroyed.
struct JobBatchHandle
{
    JobGroup* group = nullptr;
    uint32_t version = 0;
    // Set between BeginCombinedJobBatch and EndCombinedJobBatch.
    CombinedJobBatch* combined = nullptr;

    bool IsEmpty() const { return group == nullptr && combined == nullptr; }
};

struct JobFuncPair
{
    JobFunc* function;
    void* userData;
};

struct JobRange
{
    int64_t start;
    int64_t count;
    int64_t rangeCount;
};

// Flags bit 0: immediate (jobs go straight onto the shared job stack); clear: queued (the group
// goes through the first-in first-out group queue).
enum JobScheduleFlags
{
    kScheduleQueued = 0,
    kScheduleImmediate = 1,
};

// The worker count is the processor count minus one, at most 128.
void CreateJobQueue();
// An explicit worker count (capped at 128); 0 runs every job in the thread that awaits it.
void CreateJobQueue(uint32_t workerCount);
void DestroyJobQueue();
JobQueue* GetJobQueue();
uint32_t GetJobQueueThreadCount();
// The calling thread's seat: 1 to the worker count on the current queue's workers, each its own
// for the queue's life, and 0 on every other thread. Work split by seat stays on one thread from
// one frame to the next, and so in that processor's cache.
uint32_t GetJobQueueThreadSeat();
// The worker count CreateJobQueue() picks for a number of processors.
uint32_t JobQueueWorkerCountFor(int processorCount);

void ScheduleJob(JobBatchHandle& handle, JobFunc* function, void* userData, const JobBatchHandle& dependency = {},
                 int flags = kScheduleQueued);
void ScheduleJobForEach(JobBatchHandle& handle, JobForEachFunc* function, void* userData, unsigned count,
                        JobFunc* combine = nullptr, const JobBatchHandle& dependency = {}, int flags = kScheduleQueued);
// A count of 0 does nothing at all, not even await what the handle holds.
void ScheduleJobs(JobBatchHandle& handle, const JobFuncPair* jobs, unsigned count,
                  const JobBatchHandle& dependency = {}, int flags = kScheduleQueued);
void AwaitJobBatch(JobBatchHandle& handle);
// True when the handle is empty or its group has completed.
bool IsJobBatchComplete(const JobBatchHandle& handle);
// Work for about `workerCount` workers will be kicked soon (well within a millisecond): sleeping
// workers are woken now, and that many idle workers wait for it longer than they would otherwise.
// The next kick ends the announcement; a thread that announces and kicks nothing costs the workers
// one bounded wait.
void ExpectJobWork(unsigned workerCount);
// Runs at most one unit of pending work on the calling thread; true when it ran one.
bool ExecuteOneQueuedJob();

// One handle that completes when several groups have. The caller adds at most `capacity` groups.
void BeginCombinedJobBatch(JobBatchHandle& handle, unsigned capacity);
void AddToCombinedJobBatch(JobBatchHandle& handle, JobForEachFunc* function, void* userData, unsigned count,
                           JobFunc* combine = nullptr, const JobBatchHandle& dependency = {},
                           int flags = kScheduleQueued);
void EndCombinedJobBatch(JobBatchHandle& handle, int flags = kScheduleQueued);

// Splits `count` items into ranges for the current worker count; returns the number of ranges
// (at most 16). `ranges` must hold 16 records.
int SplitJobRanges(JobRange* ranges, int64_t count, int64_t minimumPerJob);
int SplitJobRanges(JobRange* ranges, int64_t count, int64_t minimumPerJob, uint32_t workerCount);
int FillJobRanges(JobRange* ranges, int64_t count, int64_t rangeCount);

// Collects one-job groups into a chain and submits the chain with one enqueue.
class JobBatchDispatcher
{
public:
    // -1: submit only on KickJobs or destruction; -2: every worker-count jobs (at least 1).
    explicit JobBatchDispatcher(int kickThreshold = -2);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJob(JobBatchHandle& handle, JobFunc* function, void* userData, const JobBatchHandle& dependency = {});
    void KickJobs();

private:
    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
    int m_KickThreshold;
    int m_PendingCount = 0;
};
