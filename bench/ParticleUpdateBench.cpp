// One particle frame (UpdateAll to FinishFrame) of 100 systems of 1,000 live particles each, every
// system emitting 200 particles a second from a sphere shape: on the job queue with N workers (the
// processor count minus one) against the same frame with no workers, in one run. The frame time is
// 0.02 s, so each system runs one step. Reported: both times per frame and the ratio.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kSystemCount = 100;
constexpr int kParticlesPerSystem = 1000;

float BenchDeltaTime()
{
    return 0.02f;
}

struct BenchScene
{
    std::vector<Vorla::GameObject*> gameObjects;

    BenchScene()
    {
        for (int i = 0; i < kSystemCount; ++i)
        {
            Vorla::GameObject& gameObject =
                NewGameObjectWithComponents("Particles", true, HideFlags(0), "Transform", "ParticleSystem", nullptr);
            auto& system =
                *static_cast<ParticleSystem*>(gameObject.FindComponentOfExactClass(ParticleSystem::kClassID));
            system.GetSettings().randomSeed = uint32_t(i + 1);
            system.GetShapeModule().type = kShapeSphere;
            system.GetEmissionModule().rate.SetScalar(200.0f);
            system.GetInitialModule().startLifetime.SetScalar(1000.0f);
            system.GetInitialModule().maxNumParticles = kParticlesPerSystem + 100;
            system.AfterLoad(kAfterLoadFromFile);
            // Stepped particles, not the closed form, which would rebuild the set from emissions.
            system.GetPlayback().invalidateProcedural = true;
            system.EmitCount(system.GetParticles(), 0, kParticlesPerSystem, 0.0f, 0.02f, 0);
            gameObjects.push_back(&gameObject);
        }
    }

    ~BenchScene()
    {
        for (Vorla::GameObject* gameObject : gameObjects)
        {
            DestroyGameObject(*gameObject);
        }
    }
};

void RunFrames(benchmark::State& state, uint32_t workers)
{
    CreateJobQueue(workers);
    ParticlesModule::SetDeltaTimeSource(&BenchDeltaTime);
    InitializeParticlesModule();
    {
        BenchScene scene;
        for (auto _ : state)
        {
            GetParticlesModule()->UpdateAll();
            GetParticlesModule()->FinishFrame();
        }
        state.counters["workers"] = double(workers);
    }
    CleanupParticlesModule();
    DestroyJobQueue();
}

void BM_ParticleFrameOnWorkers(benchmark::State& state)
{
    RunFrames(state, JobQueueWorkerCountFor(GetProcessorCount()));
}

void BM_ParticleFrameWithoutWorkers(benchmark::State& state)
{
    RunFrames(state, 0);
}

BENCHMARK(BM_ParticleFrameWithoutWorkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleFrameOnWorkers)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    RunInitCallbacks();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
