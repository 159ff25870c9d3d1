#pragma once

// Runs the kit's tasks on the engine's job queue: one immediate job a task, which runs it and then
// releases it. Nobody waits on the job; the task's completion says when it is done.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

class PhysxJobDispatcher : public VorlaPhys::CpuDispatcher
{
public:
    void submitTask(VorlaPhys::BaseTask& task) override;
    uint32_t getWorkerCount() const override;
    // One queued job of the engine's job queue, whatever it runs.
    bool runPendingTask() override;
    ~PhysxJobDispatcher() override = default;
};
