#include "Runtime/Core/Threads/JobQueue.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/CappedSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{
constexpr uint32_t kQueuedBit = 0x80000000u;
constexpr uint32_t kPendingMask = 0x7FFFFFFFu;
constexpr uint32_t kIndexedBit = 0x80000000u;
constexpr uint32_t kMaxWorkers = 128;
} // namespace

struct JobInfo : AtomicNode
{
    void* function;
    void* userData;
    uint32_t indexWord;
    JobGroup* group;
};

// A group's job records, kept with the group from one use to the next so that scheduling fills an
// array instead of taking nodes one by one from a shared list. An outgrown array is retired, not
// freed: a thread that lost a race on the job stack may still read a node's next pointer.
struct JobArray : AtomicNode
{
    uint32_t capacity;

    JobInfo* Jobs() { return reinterpret_cast<JobInfo*>(this + 1); }
};

// The tag of `head` is the group's version counter: T while filled and untouched, T + 1 once its
// jobs were taken for running, T + 2 when the last job finished. Handles carry T + 2.
struct JobGroup
{
    AtomicTaggedHead head;
    // Bits 0-30: jobs not finished; bit 31: referenced from the group queue.
    std::atomic<uint32_t> pending{0};
    // Counts finished runs. The finisher adds to it with release after the combine job and the
    // waiter reads it with acquire, so what the jobs wrote is ordered before the waiter's reads by
    // an ordinary atomic pair as well as by the tag's 16-byte exchange (which race checkers do not
    // pair with the tag reads).
    std::atomic<uint32_t> finishedRuns{0};
    JobInfo* last = nullptr;
    JobFunc* combine = nullptr;
    void* combineData = nullptr;
    AtomicQueueNode* queueNode = nullptr;
    JobGroup* dependency = nullptr;
    uint32_t dependencyVersion = 0;
    JobArray* jobs = nullptr;
};

struct CombinedJobBatch
{
    unsigned capacity;
    unsigned count;
    JobBatchHandle entries[1];
};

class JobQueue
{
public:
    explicit JobQueue(uint32_t workerCount);
    ~JobQueue();

    uint32_t GetWorkerCount() const { return m_WorkerCount; }

    JobGroup* CreateGroup(unsigned jobCount, const JobBatchHandle& dependency);
    JobBatchHandle Kick(JobGroup* group, bool immediate);
    void KickBatch(JobGroup* first, JobGroup* last);
    void WaitForGroup(JobGroup* group, uint32_t version, bool drain);
    void ExpectWork(uint32_t workerCount);

    // Waiting for (and helping with) a group's dependency; never drains the group queue.
    void WaitForDependency(const JobGroup* group) { WaitForGroup(group->dependency, group->dependencyVersion, false); }

    bool ExecuteOneJob();
    void RecycleEmptyGroup(JobGroup* group);

private:
    static void* WorkerLoop(void* queue);
    // The first worker's entry: starts the other workers, then runs the loop.
    static void* FirstWorkerLoop(void* queue);
    bool RunJobsFromStack();
    bool SpinForWork();
    bool HasWork() const;
    bool ExecuteJobFromStack();
    bool ExecuteGroupFromQueue();
    int ClaimGroupJobs(JobGroup* group, JobInfo* first, uint64_t tag, uint32_t decrement);
    bool ExecuteJob(JobInfo* job, uint32_t decrement);
    static bool FinishJobs(JobGroup* group, uint32_t decrement);
    JobInfo* PopJobOfGroup(JobGroup* group, uint32_t version);
    void DrainOneQueuedGroup();
    void WakeWorkers(uint32_t jobCount);
    void PassWakeOn();
    void PassExpectedWakesOn();
    bool TakeExpectedSpin();
    void EndExpectedWork();
    void ReleaseQueueReference(JobGroup* group);

    AtomicStack* m_JobStack;
    AtomicQueue* m_GroupQueue;
    uint32_t m_WorkerCount;
    Thread* m_Workers = nullptr;
    CappedSemaphore m_WakeSemaphore;
    std::atomic<uint32_t> m_Quit{0};
    std::atomic<uint32_t> m_SpinningWorkers{0};
    // Idle workers that may still wait the long spin for announced work, and sleeping workers
    // still to be woken for it.
    std::atomic<uint32_t> m_ExpectedSpinners{0};
    std::atomic<uint32_t> m_ExpectedWakes{0};
    std::atomic<uint32_t> m_NextSeat{0};
};

namespace
{
std::atomic<JobQueue*> g_JobQueue{nullptr};
// A worker's seat, set when its loop starts; other threads keep 0.
thread_local const JobQueue* t_SeatQueue = nullptr;
thread_local uint32_t t_Seat = 0;
// Recycled group-queue nodes (each carrying its group in payload word 0) and outgrown job arrays.
// Both are only freed by DestroyJobQueue, so a thread that lost a race may still read them safely.
AtomicStack* g_GroupFreeList = nullptr;
AtomicStack* g_RetiredJobArrays = nullptr;

// How long an idle worker keeps looking for work before it sleeps (about 12 microseconds here):
// enough for groups kicked back to back, where a wake-up through the semaphore would cost far
// more. A frame with gaps between its groups pays this after every group, once per spinner: at
// 2000 spins (50 microseconds) the workers of an idle menu spent most of their time spinning.
constexpr int kIdleSpins = 500;
// How many idle workers spin at once; the others sleep at once. A spinner takes the next group as
// quickly as many would, and the kick wakes the workers it still needs.
constexpr uint32_t kMaxSpinningWorkers = 2;
// How many sleeping workers a kick wakes itself. Each wake is a system call that also interrupts
// the sleeper's processor, costly on a virtual machine: a kicker that woke fourteen workers spent a
// sixth of its frame there. Each thread that takes work while more is left passes a wake on, so
// the wakes spread over the workers and a large group still reaches all of them.
constexpr uint32_t kKickWakes = 2;
// How long a worker woken for announced work waits for it (about half a millisecond here): long
// enough for the serial part of a frame between two groups, and bounded so that an announcement
// nobody follows costs once.
constexpr int kExpectedSpins = 20000;

bool TagIs(uint64_t tag, uint32_t value)
{
    return static_cast<uint32_t>(tag) == value;
}

void RunJob(const JobInfo* job)
{
    if (job->indexWord & kIndexedBit)
    {
        reinterpret_cast<JobForEachFunc*>(job->function)(job->userData, job->indexWord & ~kIndexedBit);
    }
    else
    {
        reinterpret_cast<JobFunc*>(job->function)(job->userData);
    }
}

void WaitForCombinedJobBatch(void* userData)
{
    CombinedJobBatch* record = static_cast<CombinedJobBatch*>(userData);
    for (unsigned i = 0; i < record->count; ++i)
    {
        AwaitJobBatch(record->entries[i]);
    }
    MemFreeLabelled(record, kMemTempJobAlloc);
}
} // namespace

JobQueue::JobQueue(uint32_t workerCount)
    : m_JobStack(AtomicStack::Create())
    , m_GroupQueue(AtomicQueue::Create())
    , m_WorkerCount(std::min(workerCount, kMaxWorkers))
    , m_WakeSemaphore(static_cast<int32_t>(m_WorkerCount))
{
    if (m_WorkerCount == 0)
    {
        return;
    }
    void* memory = MemAllocLabelled(sizeof(Thread) * m_WorkerCount, kMemThread, 16, "", __LINE__);
    m_Workers = static_cast<Thread*>(memory);
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        new (&m_Workers[i]) Thread();
        m_Workers[i].SetName("VorlaWorker");
    }
    // Starting a thread costs a fresh stack mapping and its first page faults (a fifth of a
    // millisecond on a virtual machine), so the caller starts only the first worker, which starts
    // the others before it looks for jobs. Jobs kicked meanwhile wait in the queue as they would for
    // busy workers.
    if (!m_Workers[0].Run(&JobQueue::FirstWorkerLoop, this))
    {
        // Without the first worker the others are started from here, so that one thread that
        // cannot be made leaves the rest working.
        for (uint32_t i = 1; i < m_WorkerCount; ++i)
        {
            m_Workers[i].Run(&JobQueue::WorkerLoop, this);
        }
    }
}

JobQueue::~JobQueue()
{
    m_Quit.store(1, std::memory_order_seq_cst);
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        m_WakeSemaphore.Signal();
    }
    // Every worker has been started by now: by the first one before it can leave its loop, or by
    // the constructor when the first could not be made.
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].WaitForExit(true);
    }
    for (uint32_t i = m_WorkerCount; i-- > 0;)
    {
        m_Workers[i].~Thread();
    }
    if (m_Workers != nullptr)
    {
        MemFreeLabelled(m_Workers, kMemThread);
    }
    // Groups whose jobs were all run by waiters can still sit in the group queue (always so
    // without workers); dropping that last reference puts them on the free list to be freed.
    while (AtomicQueueNode* node = m_GroupQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        group->queueNode = node;
        ReleaseQueueReference(group);
    }
    AtomicQueue::Destroy(m_GroupQueue);
    AtomicStack::Destroy(m_JobStack);
}

void* JobQueue::FirstWorkerLoop(void* queue)
{
    JobQueue* self = static_cast<JobQueue*>(queue);
    for (uint32_t i = 1; i < self->m_WorkerCount; ++i)
    {
        self->m_Workers[i].Run(&JobQueue::WorkerLoop, self);
    }
    return WorkerLoop(queue);
}

void* JobQueue::WorkerLoop(void* queue)
{
    JobQueue* self = static_cast<JobQueue*>(queue);
    t_SeatQueue = self;
    t_Seat = self->m_NextSeat.fetch_add(1, std::memory_order_relaxed) + 1;
    while (self->m_Quit.load(std::memory_order_acquire) == 0)
    {
        if (!self->RunJobsFromStack() && !self->ExecuteGroupFromQueue() && !self->SpinForWork())
        {
            self->m_WakeSemaphore.WaitForSignal();
            self->PassExpectedWakesOn();
        }
    }
    return nullptr;
}

// Runs jobs from the stack until it is empty. Jobs of one group that run back to back are counted
// off the group's pending word together, before the thread does anything else, so the group's
// completion waits only for the job still running, never for a thread that moved on.
bool JobQueue::RunJobsFromStack()
{
    JobGroup* held = nullptr;
    uint32_t finished = 0;
    bool ran = false;
    while (JobInfo* job = static_cast<JobInfo*>(m_JobStack->Pop()))
    {
        PassWakeOn();
        JobGroup* group = job->group;
        if (group != held)
        {
            FinishJobs(held, finished);
            held = group;
            finished = 0;
        }
        if (group->dependency != nullptr)
        {
            WaitForDependency(group);
        }
        RunJob(job);
        ++finished;
        ran = true;
    }
    FinishJobs(held, finished);
    return ran;
}

// Gives up at once when enough workers spin already: the semaphore wakes this one for new work.
// While it was counted, a kicker may have taken it for a spinner and woken no one, so it looks
// for work once more after it stops counting itself, as a spinner does.
bool JobQueue::SpinForWork()
{
    int spins = TakeExpectedSpin() ? kExpectedSpins : kIdleSpins;
    if (m_SpinningWorkers.fetch_add(1, std::memory_order_seq_cst) >= kMaxSpinningWorkers && spins == kIdleSpins)
    {
        m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return HasWork();
    }
    bool found = false;
    for (int i = 0; i < spins && !found; ++i)
    {
        found = HasWork();
        if (!found)
        {
            CpuPause();
            // Work announced while this worker spun: it waits for it too.
            if (i + 1 == spins && spins == kIdleSpins && TakeExpectedSpin())
            {
                spins = kExpectedSpins;
            }
        }
    }
    m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return found || HasWork();
}

bool JobQueue::HasWork() const
{
    return m_JobStack->PeekTop() != nullptr || m_GroupQueue->MayHaveItems() ||
           m_Quit.load(std::memory_order_relaxed) != 0;
}

bool JobQueue::ExecuteOneJob()
{
    return ExecuteJobFromStack() || ExecuteGroupFromQueue();
}

// Spinning workers find new work themselves, so only the others are woken, which spares the
// kicking thread a system call per job when groups come back to back. The count is read after
// the work is published and a spinner looks once more after it stops counting itself, so one of
// the two always sees the other.
void JobQueue::WakeWorkers(uint32_t jobCount)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint32_t spinning = m_SpinningWorkers.load(std::memory_order_relaxed);
    const uint32_t wanted = std::min(jobCount, m_WorkerCount);
    const uint32_t count = std::min(wanted > spinning ? wanted - spinning : 0, kKickWakes);
    for (uint32_t i = 0; i < count; ++i)
    {
        m_WakeSemaphore.Signal();
    }
}

// Wakes one more sleeping worker while work is left. A worker that misses this by falling asleep
// just after costs only speed: whoever takes the next job or group looks again.
void JobQueue::PassWakeOn()
{
    if ((m_JobStack->PeekTop() != nullptr || m_GroupQueue->MayHaveItems()) && m_WakeSemaphore.GetCount() < 0)
    {
        m_WakeSemaphore.Signal();
    }
}

// The announcing thread wakes only a few sleepers itself, as a kick does; each woken worker wakes
// up to two more, so the wakes spread as a tree while the announcer goes on with its own work.
void JobQueue::ExpectWork(uint32_t workerCount)
{
    const uint32_t wanted = std::min(workerCount, m_WorkerCount);
    if (wanted == 0)
    {
        return;
    }
    m_ExpectedSpinners.store(wanted, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint32_t spinning = m_SpinningWorkers.load(std::memory_order_relaxed);
    const uint32_t sleeping = uint32_t(std::max<int32_t>(0, -m_WakeSemaphore.GetCount()));
    const uint32_t toWake = std::min(wanted > spinning ? wanted - spinning : 0, sleeping);
    const uint32_t now = std::min(toWake, kKickWakes);
    m_ExpectedWakes.store(toWake - now, std::memory_order_relaxed);
    for (uint32_t i = 0; i < now; ++i)
    {
        m_WakeSemaphore.Signal();
    }
}

void JobQueue::PassExpectedWakesOn()
{
    for (int i = 0; i < 2; ++i)
    {
        uint32_t left = m_ExpectedWakes.load(std::memory_order_relaxed);
        do
        {
            if (left == 0)
            {
                return;
            }
        } while (!m_ExpectedWakes.compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
        if (m_WakeSemaphore.GetCount() >= 0)
        {
            m_ExpectedWakes.store(0, std::memory_order_relaxed);
            return;
        }
        m_WakeSemaphore.Signal();
    }
}

bool JobQueue::TakeExpectedSpin()
{
    uint32_t left = m_ExpectedSpinners.load(std::memory_order_relaxed);
    while (left != 0 && !m_ExpectedSpinners.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
    {
    }
    return left != 0;
}

// The kick brings the announced work: workers that did not start waiting for it yet need not.
void JobQueue::EndExpectedWork()
{
    if (m_ExpectedSpinners.load(std::memory_order_relaxed) != 0)
    {
        m_ExpectedSpinners.store(0, std::memory_order_relaxed);
    }
}

JobGroup* JobQueue::CreateGroup(unsigned jobCount, const JobBatchHandle& dependency)
{
    AtomicQueueNode* node = static_cast<AtomicQueueNode*>(g_GroupFreeList->Pop());
    JobGroup* group;
    if (node != nullptr)
    {
        group = static_cast<JobGroup*>(node->Data(0));
    }
    else
    {
        node = static_cast<AtomicQueueNode*>(MemAllocLabelled(sizeof(AtomicQueueNode), kMemThread, 16, "", __LINE__));
        group = new (MemAllocLabelled(sizeof(JobGroup), kMemThread, 16, "", __LINE__)) JobGroup();
        group->head.Clear();
        node->SetData(0, group);
        node->SetData(1, nullptr);
        node->SetData(2, nullptr);
    }
    node->SetNext(nullptr);
    group->queueNode = node;

    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    if (jobCount > 0)
    {
        JobArray* array = group->jobs;
        if (array == nullptr || array->capacity < jobCount)
        {
            if (array != nullptr)
            {
                g_RetiredJobArrays->Push(array);
            }
            const uint32_t capacity = std::max<uint32_t>(jobCount, array != nullptr ? 2 * array->capacity : 1);
            void* memory =
                MemAllocLabelled(sizeof(JobArray) + sizeof(JobInfo) * capacity, kMemThread, 16, "", __LINE__);
            array = new (memory) JobArray();
            array->capacity = capacity;
            JobInfo* jobs = array->Jobs();
            for (uint32_t i = 0; i < capacity; ++i)
            {
                new (&jobs[i]) JobInfo();
                jobs[i].group = group;
            }
            group->jobs = array;
        }
        first = array->Jobs();
        last = first + (jobCount - 1);
        for (JobInfo* job = first; job != last; ++job)
        {
            job->SetNext(job + 1);
        }
        last->SetNext(nullptr);
    }
    group->last = last;
    group->pending.store(jobCount, std::memory_order_relaxed);
    group->combine = nullptr;
    group->combineData = nullptr;
    group->dependency = dependency.group;
    group->dependencyVersion = dependency.group != nullptr ? dependency.version : 0;
    if (jobCount > 0)
    {
        group->head.Store(first, group->head.LoadTag());
    }
    return group;
}

void JobQueue::RecycleEmptyGroup(JobGroup* group)
{
    g_GroupFreeList->Push(group->queueNode);
}

JobBatchHandle JobQueue::Kick(JobGroup* group, bool immediate)
{
    AtomicNode* first = group->head.LoadPointer();
    if (first == nullptr)
    {
        // A group without jobs is never shared: hand its record straight back.
        RecycleEmptyGroup(group);
        return {};
    }
    const uint64_t tag = group->head.LoadTag();
    JobBatchHandle handle;
    handle.group = group;
    handle.version = static_cast<uint32_t>(tag + 2);
    const uint32_t jobCount = group->pending.load(std::memory_order_relaxed) & kPendingMask;
    if (immediate)
    {
        group->head.StoreEmpty(tag + 1);
        m_JobStack->PushAll(first, group->last);
    }
    else
    {
        group->pending.store(jobCount | kQueuedBit, std::memory_order_relaxed);
        m_GroupQueue->Enqueue(group->queueNode);
    }
    EndExpectedWork();
    WakeWorkers(jobCount);
    return handle;
}

void JobQueue::KickBatch(JobGroup* first, JobGroup* last)
{
    uint32_t jobCount = 0;
    AtomicQueueNode* node = first->queueNode;
    for (;;)
    {
        const JobGroup* group = static_cast<const JobGroup*>(node->Data(0));
        jobCount += group->pending.load(std::memory_order_relaxed) & kPendingMask;
        if (node == last->queueNode || node->Next() == nullptr)
        {
            break;
        }
        node = static_cast<AtomicQueueNode*>(node->Next());
    }
    m_GroupQueue->EnqueueAll(first->queueNode, last->queueNode);
    EndExpectedWork();
    WakeWorkers(jobCount);
}

bool JobQueue::ExecuteJobFromStack()
{
    JobInfo* job = static_cast<JobInfo*>(m_JobStack->Pop());
    if (job == nullptr)
    {
        return false;
    }
    ExecuteJob(job, 1);
    return true;
}

// Drops the group queue's reference. The group is recycled when that was the last reference; the
// thread that finished the last job may still be publishing completion, so wait for an even tag.
void JobQueue::ReleaseQueueReference(JobGroup* group)
{
    if (group->pending.fetch_add(kQueuedBit, std::memory_order_seq_cst) + kQueuedBit == 0)
    {
        while (group->head.LoadTag() & 1)
        {
            CpuPause();
        }
        g_GroupFreeList->Push(group->queueNode);
    }
}

bool JobQueue::ExecuteGroupFromQueue()
{
    AtomicQueueNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
    {
        return false;
    }
    PassWakeOn();
    JobGroup* group = static_cast<JobGroup*>(node->Data(0));
    group->queueNode = node;
    AtomicNode* first = nullptr;
    uint64_t tag = 0;
    group->head.Load(first, tag);
    if (first != nullptr)
    {
        ClaimGroupJobs(group, static_cast<JobInfo*>(first), tag, kQueuedBit | 1);
    }
    else
    {
        ReleaseQueueReference(group);
    }
    return true;
}

int JobQueue::ClaimGroupJobs(JobGroup* group, JobInfo* first, uint64_t tag, uint32_t decrement)
{
    if (group->head.ClaimIfUnchanged(first, tag) != nullptr)
    {
        int result = 1;
        if (first != group->last)
        {
            m_JobStack->PushAll(first->Next(), group->last);
            PassWakeOn();
            result = -1;
        }
        ExecuteJob(first, decrement);
        return result;
    }
    if (decrement & kQueuedBit)
    {
        ReleaseQueueReference(group);
    }
    return 0;
}

bool JobQueue::ExecuteJob(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->group;
    if (group->dependency != nullptr)
    {
        WaitForDependency(group);
    }
    RunJob(job);
    return FinishJobs(group, decrement);
}

// Counts finished jobs off the group; the thread that finishes the last one completes the group.
// While jobs are running the tag is the odd running value, and it stays so until the completing
// thread publishes: nobody else can change the head then.
bool JobQueue::FinishJobs(JobGroup* group, uint32_t decrement)
{
    if (group == nullptr || decrement == 0)
    {
        return false;
    }
    JobFunc* combine = group->combine;
    void* combineData = group->combineData;
    const uint32_t remaining = group->pending.fetch_sub(decrement, std::memory_order_seq_cst) - decrement;
    if ((remaining & kPendingMask) != 0)
    {
        return false;
    }
    if (combine != nullptr)
    {
        combine(combineData);
    }
    group->finishedRuns.fetch_add(1, std::memory_order_release);
    group->head.StoreEmpty(group->head.LoadTag() + 1);
    if (remaining == 0)
    {
        g_GroupFreeList->Push(group->queueNode);
    }
    return true;
}

JobInfo* JobQueue::PopJobOfGroup(JobGroup* group, uint32_t version)
{
    JobInfo* found = nullptr;
    AtomicNode* chainFirst = nullptr;
    AtomicNode* chainLast = nullptr;
    uint32_t others = 0;
    while (JobInfo* job = static_cast<JobInfo*>(m_JobStack->Pop()))
    {
        if (job->group == group && TagIs(group->head.LoadTag(), version - 1))
        {
            found = job;
            break;
        }
        if (chainLast == nullptr)
        {
            chainFirst = job;
        }
        else
        {
            ExchangeNodeNext(chainLast, job);
        }
        chainLast = job;
        ++others;
    }
    if (chainFirst != nullptr)
    {
        m_JobStack->PushAll(chainFirst, chainLast);
        WakeWorkers(others);
    }
    return found;
}

void JobQueue::WaitForGroup(JobGroup* group, uint32_t version, bool drain)
{
    if (group != nullptr)
    {
        AtomicNode* first = nullptr;
        uint64_t tag = 0;
        group->head.Load(first, tag);
        bool done = false;
        if (TagIs(tag, version - 2))
        {
            done = ClaimGroupJobs(group, static_cast<JobInfo*>(first), tag, 1) == 1;
            tag = group->head.LoadTag();
        }
        while (!done && TagIs(tag, version - 1))
        {
            if (JobInfo* job = PopJobOfGroup(group, version))
            {
                done = ExecuteJob(job, 1);
            }
            else
            {
                CpuPause();
            }
            tag = group->head.LoadTag();
        }
        (void)group->finishedRuns.load(std::memory_order_acquire);
    }
    if (drain && m_WorkerCount == 0)
    {
        DrainOneQueuedGroup();
    }
}

void JobQueue::DrainOneQueuedGroup()
{
    AtomicQueueNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
    {
        return;
    }
    JobGroup* group = static_cast<JobGroup*>(node->Data(0));
    group->queueNode = node;
    AtomicNode* first = nullptr;
    uint64_t tag = 0;
    group->head.Load(first, tag);
    if (first != nullptr && group->head.ClaimIfUnchanged(first, tag) != nullptr)
    {
        m_JobStack->PushAll(first, group->last);
    }
    ReleaseQueueReference(group);
}

// ---------------------------------------------------------------------------------------------
// Queue life

uint32_t JobQueueWorkerCountFor(int processorCount)
{
    if (processorCount <= 1)
    {
        return 0;
    }
    return std::min(static_cast<uint32_t>(processorCount - 1), kMaxWorkers);
}

void CreateJobQueue()
{
    CreateJobQueue(JobQueueWorkerCountFor(GetProcessorCount()));
}

void CreateJobQueue(uint32_t workerCount)
{
    if (g_JobQueue.load(std::memory_order_acquire) != nullptr)
    {
        return;
    }
    g_GroupFreeList = AtomicStack::Create();
    g_RetiredJobArrays = AtomicStack::Create();
    void* memory = MemAllocLabelled(sizeof(JobQueue), kMemThread, 16, "", __LINE__);
    g_JobQueue.store(new (memory) JobQueue(workerCount), std::memory_order_release);
}

void DestroyJobQueue()
{
    JobQueue* queue = g_JobQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (queue == nullptr)
    {
        return;
    }
    queue->~JobQueue();
    MemFreeLabelled(queue, kMemThread);
    while (AtomicQueueNode* node = static_cast<AtomicQueueNode*>(g_GroupFreeList->Pop()))
    {
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        if (group->jobs != nullptr)
        {
            MemFreeLabelled(group->jobs, kMemThread);
        }
        group->~JobGroup();
        MemFreeLabelled(group, kMemThread);
        MemFreeLabelled(node, kMemThread);
    }
    while (AtomicNode* array = g_RetiredJobArrays->Pop())
    {
        MemFreeLabelled(array, kMemThread);
    }
    AtomicStack::Destroy(g_GroupFreeList);
    AtomicStack::Destroy(g_RetiredJobArrays);
    g_GroupFreeList = nullptr;
    g_RetiredJobArrays = nullptr;
}

JobQueue* GetJobQueue()
{
    return g_JobQueue.load(std::memory_order_acquire);
}

uint32_t GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->GetWorkerCount() : 0;
}

uint32_t GetJobQueueThreadSeat()
{
    return t_SeatQueue != nullptr && t_SeatQueue == GetJobQueue() ? t_Seat : 0;
}

// ---------------------------------------------------------------------------------------------
// Scheduling

namespace
{
// Without a queue there is nobody to hand jobs to: they run at once on the calling thread.
void RunWithoutQueue(JobForEachFunc* forEach, JobFunc* single, void* userData, unsigned count, JobFunc* combine)
{
    for (unsigned i = 0; i < count; ++i)
    {
        if (forEach != nullptr)
        {
            forEach(userData, i);
        }
        else
        {
            single(userData);
        }
    }
    if (combine != nullptr)
    {
        combine(userData);
    }
}
} // namespace

void ScheduleJob(JobBatchHandle& handle, JobFunc* function, void* userData, const JobBatchHandle& dependency, int flags)
{
    AwaitJobBatch(handle);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        JobBatchHandle pending = dependency;
        AwaitJobBatch(pending);
        RunWithoutQueue(nullptr, function, userData, 1, nullptr);
        return;
    }
    JobGroup* group = queue->CreateGroup(1, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer());
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->indexWord = 0;
    handle = queue->Kick(group, flags & kScheduleImmediate);
}

void ScheduleJobForEach(JobBatchHandle& handle, JobForEachFunc* function, void* userData, unsigned count,
                        JobFunc* combine, const JobBatchHandle& dependency, int flags)
{
    AwaitJobBatch(handle);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        JobBatchHandle pending = dependency;
        AwaitJobBatch(pending);
        RunWithoutQueue(function, nullptr, userData, count, combine);
        return;
    }
    count = std::min(count, kPendingMask);
    JobGroup* group = queue->CreateGroup(count, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer());
    for (unsigned i = 0; i < count; ++i)
    {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->indexWord = i | kIndexedBit;
        job = static_cast<JobInfo*>(job->Next());
    }
    group->combine = combine;
    group->combineData = userData;
    handle = queue->Kick(group, flags & kScheduleImmediate);
}

void ScheduleJobs(JobBatchHandle& handle, const JobFuncPair* jobs, unsigned count, const JobBatchHandle& dependency,
                  int flags)
{
    if (count == 0)
    {
        return;
    }
    AwaitJobBatch(handle);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        JobBatchHandle pending = dependency;
        AwaitJobBatch(pending);
        for (unsigned i = 0; i < count; ++i)
        {
            jobs[i].function(jobs[i].userData);
        }
        return;
    }
    count = std::min(count, kPendingMask);
    JobGroup* group = queue->CreateGroup(count, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer());
    for (unsigned i = 0; i < count; ++i)
    {
        job->function = reinterpret_cast<void*>(jobs[i].function);
        job->userData = jobs[i].userData;
        job->indexWord = 0;
        job = static_cast<JobInfo*>(job->Next());
    }
    handle = queue->Kick(group, flags & kScheduleImmediate);
}

void AwaitJobBatch(JobBatchHandle& handle)
{
    if (handle.combined != nullptr)
    {
        // Awaited before EndCombinedJobBatch: wait for what was added so far.
        CombinedJobBatch* record = handle.combined;
        handle.combined = nullptr;
        WaitForCombinedJobBatch(record);
    }
    if (JobQueue* queue = GetJobQueue())
    {
        queue->WaitForGroup(handle.group, handle.version, true);
    }
    handle.group = nullptr;
    handle.version = 0;
}

bool IsJobBatchComplete(const JobBatchHandle& handle)
{
    if (handle.group == nullptr)
    {
        return handle.combined == nullptr;
    }
    const uint64_t tag = handle.group->head.LoadTag();
    return !TagIs(tag, handle.version - 2) && !TagIs(tag, handle.version - 1);
}

void ExpectJobWork(unsigned workerCount)
{
    if (JobQueue* queue = GetJobQueue())
    {
        queue->ExpectWork(workerCount);
    }
}

bool ExecuteOneQueuedJob()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr && queue->ExecuteOneJob();
}

void BeginCombinedJobBatch(JobBatchHandle& handle, unsigned capacity)
{
    AwaitJobBatch(handle);
    const size_t size = sizeof(CombinedJobBatch) + sizeof(JobBatchHandle) * (capacity == 0 ? 0 : capacity - 1);
    CombinedJobBatch* record =
        static_cast<CombinedJobBatch*>(MemAllocLabelled(size, kMemTempJobAlloc, 16, "", __LINE__));
    record->capacity = capacity;
    record->count = 0;
    handle.combined = record;
}

void AddToCombinedJobBatch(JobBatchHandle& handle, JobForEachFunc* function, void* userData, unsigned count,
                           JobFunc* combine, const JobBatchHandle& dependency, int flags)
{
    JobBatchHandle entry;
    ScheduleJobForEach(entry, function, userData, count, combine, dependency, flags);
    CombinedJobBatch* record = handle.combined;
    if (record == nullptr || record->count >= record->capacity)
    {
        // No room to keep the handle: wait here rather than lose track of the group.
        AwaitJobBatch(entry);
        return;
    }
    record->entries[record->count++] = entry;
}

void EndCombinedJobBatch(JobBatchHandle& handle, int flags)
{
    CombinedJobBatch* record = handle.combined;
    handle.combined = nullptr;
    if (record == nullptr)
    {
        return;
    }
    ScheduleJob(handle, &WaitForCombinedJobBatch, record, {}, flags);
}

// ---------------------------------------------------------------------------------------------
// Ranges

int FillJobRanges(JobRange* ranges, int64_t count, int64_t rangeCount)
{
    if (rangeCount <= 0)
    {
        return 0;
    }
    const int64_t per = count / rangeCount;
    for (int64_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].start = i * per;
        ranges[i].count = i + 1 == rangeCount ? count - (rangeCount - 1) * per : per;
        ranges[i].rangeCount = rangeCount;
    }
    return static_cast<int>(rangeCount);
}

int SplitJobRanges(JobRange* ranges, int64_t count, int64_t minimumPerJob, uint32_t workerCount)
{
    int64_t rangeCount = 1;
    if (workerCount > 0)
    {
        const int64_t byMinimum = (minimumPerJob > 0 ? count / minimumPerJob : 0) + 1;
        rangeCount = std::min<int64_t>({2 * static_cast<int64_t>(workerCount) + 2, byMinimum, 16});
    }
    return FillJobRanges(ranges, count, rangeCount);
}

int SplitJobRanges(JobRange* ranges, int64_t count, int64_t minimumPerJob)
{
    return SplitJobRanges(ranges, count, minimumPerJob, GetJobQueueThreadCount());
}

// ---------------------------------------------------------------------------------------------
// Batches

JobBatchDispatcher::JobBatchDispatcher(int kickThreshold)
    : m_KickThreshold(kickThreshold)
{
    if (m_KickThreshold == -2)
    {
        m_KickThreshold = std::max<int>(1, static_cast<int>(GetJobQueueThreadCount()));
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJob(JobBatchHandle& handle, JobFunc* function, void* userData,
                                     const JobBatchHandle& dependency)
{
    AwaitJobBatch(handle);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        ::ScheduleJob(handle, function, userData, dependency);
        return;
    }
    JobGroup* group = queue->CreateGroup(1, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->head.LoadPointer());
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->indexWord = 0;
    group->pending.store(1 | kQueuedBit, std::memory_order_relaxed);
    if (m_Last != nullptr)
    {
        m_Last->queueNode->SetNext(group->queueNode);
    }
    else
    {
        m_First = group;
    }
    m_Last = group;
    handle.group = group;
    handle.version = static_cast<uint32_t>(group->head.LoadTag() + 2);
    ++m_PendingCount;
    if (m_KickThreshold != -1 && m_PendingCount >= m_KickThreshold)
    {
        KickJobs();
    }
}

void JobBatchDispatcher::KickJobs()
{
    JobQueue* queue = GetJobQueue();
    if (m_First != nullptr && m_PendingCount > 0 && queue != nullptr)
    {
        queue->KickBatch(m_First, m_Last);
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_PendingCount = 0;
}
