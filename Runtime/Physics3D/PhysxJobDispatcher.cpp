#include "Runtime/Physics3D/PhysxJobDispatcher.h"

#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
void RunKitTask(void* userData)
{
    VorlaPhys::BaseTask* task = static_cast<VorlaPhys::BaseTask*>(userData);
    task->run();
    task->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(VorlaPhys::BaseTask& task)
{
    // Without workers nobody would take the job: a caller that blocks in the kit's fetch, rather
    // than running queued jobs while it waits, would wait for ever. The task runs here instead.
    if (GetJobQueueThreadCount() == 0)
    {
        RunKitTask(&task);
        return;
    }
    JobBatchHandle handle;
    ScheduleJob(handle, RunKitTask, &task, JobBatchHandle(), kScheduleImmediate);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return GetJobQueueThreadCount();
}
