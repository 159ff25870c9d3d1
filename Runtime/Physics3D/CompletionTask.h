#pragma once

// The task given to each simulate call so the main thread learns when the step's work is done.
// The main thread only reads the done flag while it waits; the task is not touched again until
// the next simulate.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <atomic>

class CompletionTask : public VorlaPhys::LightCpuTask
{
public:
    ~CompletionTask() override = default;
    void run() override;
    // Hands the completion on, then marks the task done: nothing of it is read after that.
    void release() override;
    const char* getName() const override;

    // Takes the scene's task manager, no continuation and one reference; clears the done flag.
    void Prepare(VorlaPhys::Scene& scene);

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

    VorlaPhys::Scene* GetScene() const { return m_Scene; }

private:
    VorlaPhys::Scene* m_Scene = nullptr;
    std::atomic<bool> m_Done{false};
};

// One step of `scene`: prepares `task`, simulates with it, drops the task's first reference, runs
// queued jobs (or yields) on the calling thread until the task ran, then fetches the results.
void SimulateAndFetch(VorlaPhys::Scene& scene, float elapsedTime, CompletionTask& task);
