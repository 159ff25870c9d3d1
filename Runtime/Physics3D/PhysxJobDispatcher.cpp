/*
 * Passes each kit task to the engine's job queue by address, so the task must stay alive until its
 * job has run and released it.
 */
#include "Runtime/Physics3D/PhysxJobDispatcher.h"

#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
void RunKitTask(void* userData)
{
    VorlaPhys::BaseTask* task = static_cast<VorlaPhys::BaseTask*>(userData);
    task->run();
    // Must come last, since the task may be gone afterwards.
    task->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(VorlaPhys::BaseTask& task)
{
    JobBatchHandle handle;
    ScheduleJob(handle, RunKitTask, &task, JobBatchHandle(), kScheduleImmediate);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return GetJobQueueThreadCount();
}

bool PhysxJobDispatcher::runPendingTask()
{
    return ExecuteOneQueuedJob();
}
