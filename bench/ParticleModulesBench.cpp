// One update (one step of 0.02 s) and one render-data pass of 100 systems of 1,000 particles each
// with the colour, size, velocity and force modules on, on one thread, against a plain loop over
// the same particle arrays that only integrates the positions. Reported: both times per frame and
// the ratio per particle.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kSystemCount = 100;
constexpr int kParticlesPerSystem = 1000;
constexpr float kStep = 0.02f;

// A line from `from` at 0 to `to` at 1.
void SetLine(MinMaxCurve& curve, float from, float to)
{
    Keyframe keys[2] = {Keyframe(0.0f, from), Keyframe(1.0f, to)};
    keys[0].outSlope = keys[1].inSlope = to - from;
    curve.EditMaxCurve().Assign(keys, 2);
    curve.SetState(kMinMaxCurve);
}

struct BenchScene
{
    std::vector<Vorla::GameObject*> gameObjects;
    std::vector<ParticleSystem*> systems;
    std::vector<uint32_t> colors = std::vector<uint32_t>(kParticlesPerSystem + 100);
    std::vector<float> sizes = std::vector<float>(kParticlesPerSystem + 100);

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
            system.GetEmissionModule().rate.SetScalar(0.0f);
            system.GetInitialModule().startLifetime.SetScalar(1000.0f);
            system.GetInitialModule().maxNumParticles = kParticlesPerSystem + 100;
            ColorModule& color = system.GetColorModule();
            color.SetEnabled(true);
            color.gradient.minMaxState = kMinMaxGradientTwoColors;
            color.gradient.minColor = ColorRGBA32(255, 0, 0, 255);
            color.gradient.maxColor = ColorRGBA32(0, 0, 255, 128);
            system.GetSizeModule().SetEnabled(true);
            SetLine(system.GetSizeModule().curve, 1.0f, 0.0f);
            VelocityModule& velocity = system.GetVelocityModule();
            velocity.SetEnabled(true);
            SetLine(velocity.x, 0.0f, 1.0f);
            SetLine(velocity.y, 1.0f, 2.0f);
            SetLine(velocity.z, -1.0f, 1.0f);
            ForceModule& force = system.GetForceModule();
            force.SetEnabled(true);
            force.x.SetScalar(0.5f);
            force.y.SetScalar(-2.0f);
            force.z.SetScalar(0.0f);
            system.AfterLoad(kAfterLoadFromFile);
            // Stepped particles, not the closed form.
            system.GetPlayback().invalidateProcedural = true;
            system.EmitCount(system.GetParticles(), 0, kParticlesPerSystem, 0.0f, kStep, 0);
            gameObjects.push_back(&gameObject);
            systems.push_back(&system);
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

void BM_ParticleModulesFrame(benchmark::State& state)
{
    CreateJobQueue(0);
    {
        BenchScene scene;
        for (auto _ : state)
        {
            for (ParticleSystem* system : scene.systems)
            {
                system->GetPlayback().playing = true;
                system->PrepareUpdate(kStep);
                system->RunUpdate(system->GetParticles(), false, false, 0, kStep);
                system->FinishUpdate();
                const ParticleArrays& particles = system->GetParticles();
                system->PrepareRenderData(particles, scene.colors.data(), scene.sizes.data(), nullptr, 0,
                                          particles.GetCount());
                benchmark::DoNotOptimize(scene.colors.data());
                benchmark::DoNotOptimize(scene.sizes.data());
            }
        }
        state.counters["particles"] = double(kSystemCount * kParticlesPerSystem);
    }
    DestroyJobQueue();
}

// The floor: positions integrated over the same arrays, nothing else.
void BM_PlainIntegration(benchmark::State& state)
{
    CreateJobQueue(0);
    {
        BenchScene scene;
        for (auto _ : state)
        {
            for (ParticleSystem* system : scene.systems)
            {
                ParticleArrays& particles = system->GetParticles();
                for (size_t i = 0; i < particles.GetCount(); ++i)
                {
                    particles.position[i] += particles.velocity[i] * kStep;
                }
                benchmark::DoNotOptimize(&particles.position[0]);
            }
        }
        state.counters["particles"] = double(kSystemCount * kParticlesPerSystem);
    }
    DestroyJobQueue();
}

BENCHMARK(BM_PlainIntegration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleModulesFrame)->Unit(benchmark::kMicrosecond);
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
