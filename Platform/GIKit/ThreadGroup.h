#pragma once

// The threads the kit runs its solver tasks on are the host's: the kit hands a thread group one
// work item per worker and waits until every worker has run its item.
#include <atomic>
#include <cstdint>

namespace VorlaGI
{
class IReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IReleasable() = default;
};

// Asked between tasks whether a batch is to stop early.
class IStopSignal
{
public:
    virtual ~IStopSignal() = default;
    virtual bool ShouldStop() const = 0;
};

// The tasks of one batch, handed out one at a time to whichever worker asks.
struct TaskList
{
    using TaskFunction = void (*)(void* context, uint32_t task, int32_t worker);

    TaskFunction function = nullptr;
    void* context = nullptr;
    uint32_t count = 0;
    std::atomic<uint32_t> next{0};
};

struct WorkItem
{
    TaskList* tasks = nullptr;
    // Null runs the batch to its end.
    const IStopSignal* stop = nullptr;
    int32_t worker = 0;
};

// Runs one task of the list on the calling worker; false when no task was left.
bool RunWorkerStep(TaskList* tasks, int32_t worker);

// Runs an item's steps until the list is empty or its stop signal answers true.
void RunWorkItem(const WorkItem& item);

class IThreadGroup : public IReleasable
{
public:
    virtual void StartWorkers() = 0;
    virtual void StopWorkers() = 0;
    virtual int32_t GetThreadCount() const = 0;
    // `items` holds GetThreadCount() items, item i for worker i; returns when all have run.
    virtual void ExecuteBatch(const WorkItem* items) = 0;

protected:
    ~IThreadGroup() override = default;
};

// A group whose "workers" run one after another on the calling thread, in index order.
class SerialThreadGroup : public IThreadGroup
{
public:
    // Null when no allocator is installed or the count is below 1.
    static SerialThreadGroup* Create(int32_t threadCount);

    void Release() override;

    void StartWorkers() override { m_Started = true; }

    void StopWorkers() override { m_Started = false; }

    int32_t GetThreadCount() const override { return m_ThreadCount; }

    void ExecuteBatch(const WorkItem* items) override;

    bool IsStarted() const { return m_Started; }

    int32_t GetBatchCount() const { return m_Batches; }

private:
    explicit SerialThreadGroup(int32_t threadCount)
        : m_ThreadCount(threadCount)
    {
    }

    ~SerialThreadGroup() override = default;

    int32_t m_ThreadCount;
    int32_t m_Batches = 0;
    bool m_Started = false;
};
} // namespace VorlaGI
