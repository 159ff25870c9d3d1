#pragma once

// The kit's tasks: what a dispatcher runs and the light task whose references decide when it is
// handed over.
#include <atomic>
#include <cstdint>

namespace VorlaPhys
{
class CpuDispatcher;

class TaskManager
{
public:
    virtual CpuDispatcher* getCpuDispatcher() const = 0;

protected:
    ~TaskManager() = default;
};

class BaseTask
{
public:
    virtual ~BaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // After run: hands the completion on to whatever waits for this task.
    virtual void release() = 0;
};

// Runs the kit's tasks on the host's threads. Called from any thread.
class CpuDispatcher
{
public:
    // The dispatcher runs the task, then releases it.
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
    // Runs one submitted task that still waits for a thread, on the calling thread; true when it ran
    // one. The kit's blocking fetch calls it while it waits, so a host without free threads still
    // finishes the step.
    virtual bool runPendingTask() { return false; }
    virtual ~CpuDispatcher() = default;
};

// A task that goes to its task manager's dispatcher when its last reference is removed, and on
// release removes one reference of its continuation.
class LightCpuTask : public BaseTask
{
public:
    // Reference count 1; the continuation, when given, gains a reference.
    void setContinuation(TaskManager& taskManager, BaseTask* continuation);

    BaseTask* getContinuation() const { return mCont; }

    TaskManager* getTaskManager() const { return mTm; }

    void addReference() override;
    void removeReference() override;
    int32_t getReference() const override;
    void release() override;

protected:
    TaskManager* mTm = nullptr;
    BaseTask* mCont = nullptr;
    std::atomic<int32_t> mRefCount{0};
};
} // namespace VorlaPhys
