#include "Runtime/Physics3D/CompletionTask.h"

#include "Runtime/Core/Threads/JobQueue.h"

#include <thread>

void CompletionTask::run() {}

// The dispatcher releases a task after running it, on the worker that ran it. The waiting thread
// prepares the task again as soon as it reads the flag, so the flag is raised only once the release
// has read the continuation: raised in `run`, the next step's `Prepare` raced that read.
void CompletionTask::release()
{
    LightCpuTask::release();
    m_Done.store(true, std::memory_order_release);
}

const char* CompletionTask::getName() const
{
    return "Completion Task";
}

void CompletionTask::Prepare(VorlaPhys::Scene& scene)
{
    setContinuation(*scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    m_Done.store(false, std::memory_order_release);
}

void SimulateAndFetch(VorlaPhys::Scene& scene, float elapsedTime, CompletionTask& task)
{
    task.Prepare(scene);
    scene.simulate(elapsedTime, &task);
    task.removeReference();
    while (!task.IsDone())
    {
        if (!ExecuteOneQueuedJob())
        {
            std::this_thread::yield();
        }
    }
    scene.fetchResults(true);
}
