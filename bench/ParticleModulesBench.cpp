// One update (one step of 0.02 s) and one render-data pass of 100 systems of 1,000 particles each
// (and of 10,000, for how the costs scale)
// with the colour, size, velocity and force modules on, on one thread, against a plain loop over
// the same particle arrays that only integrates the positions, and against one plain loop per system
// that does the same per-particle work as the modules (ages, the three velocity curves and the size
// curve in their two-segment forms, the force, the lifetimes, the positions and bounds, the random
// two-colour mix and the render copies), written straight, which is the like-for-like floor.
// Reported: the times per frame and the ratio per particle.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// The benchmark argument is particles per system, so a frame handles 100,000 particles for 1000
// and 1,000,000 for 10000.
constexpr int kSystemCount = 100;
constexpr float kStep = 0.02f;

// A line from `from` at 0 to `to` at 1.
void SetLine(MinMaxCurve& curve, float from, float to)
{
    Keyframe keys[2] = {Keyframe(0.0f, from), Keyframe(1.0f, to)};
    // The keys are one unit of time apart, so to - from is the slope of the line between them.
    // With both tangents equal to it the cubic segment is straight: from -1 to 1 the slope is 2
    // and the value at 0.5 is 0.
    keys[0].outSlope = keys[1].inSlope = to - from;
    curve.EditMaxCurve().Assign(keys, 2);
    curve.SetState(kMinMaxCurve);
}

// Owns the game objects; the systems are components on them and go with them. The colour and size
// arrays are shared scratch space that each system overwrites in turn. A scene has to live between
// CreateJobQueue and DestroyJobQueue.
struct BenchScene
{
    std::vector<Vorla::GameObject*> gameObjects;
    std::vector<ParticleSystem*> systems;
    std::vector<uint32_t> colors;
    std::vector<float> sizes;

    explicit BenchScene(int particlesPerSystem)
        : colors(size_t(particlesPerSystem) + 100)
        , sizes(size_t(particlesPerSystem) + 100)
    {
        for (int i = 0; i < kSystemCount; ++i)
        {
            Vorla::GameObject& gameObject =
                NewGameObjectWithComponents("Particles", true, HideFlags(0), "Transform", "ParticleSystem", nullptr);
            auto& system =
                *static_cast<ParticleSystem*>(gameObject.FindComponentOfExactClass(ParticleSystem::kClassID));
            // Seeds 1 to 100: different for each system, the same in every run, so the benchmarks
            // work on repeatable particles.
            system.GetSettings().randomSeed = uint32_t(i + 1);
            system.GetShapeModule().type = kShapeSphere;
            // No emission over time. The particles come from the one EmitCount call below, which
            // keeps the count fixed while frames are measured.
            system.GetEmissionModule().rate.SetScalar(0.0f);
            // At 0.02 s a step a particle lasts 50,000 steps, so the count does not fall in a run
            // of ordinary length, and the plain loops need no code for removing dead particles.
            system.GetInitialModule().startLifetime.SetScalar(1000.0f);
            // The same margin of 100 as in the colour and size arrays, so a system filled to its
            // limit still fits them. Change the two together.
            system.GetInitialModule().maxNumParticles = particlesPerSystem + 100;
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
            // Plain scalars, because BM_PlainModuleLoops reads the force with GetScalar. A curve
            // here would need a matching change there.
            force.x.SetScalar(0.5f);
            force.y.SetScalar(-2.0f);
            force.z.SetScalar(0.0f);
            // Called once the modules are filled in, so whatever it works out from the settings
            // sees their final values.
            system.AfterLoad(kAfterLoadFromFile);
            // Stepped particles, not the closed form.
            system.GetPlayback().invalidateProcedural = true;
            system.EmitCount(system.GetParticles(), 0, particlesPerSystem, 0.0f, kStep, 0);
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
    // No worker threads are asked for, so the update stays on the measuring thread and compares
    // fairly with the single-threaded loops. The inner block makes the scene's destructor run
    // before the queue is destroyed.
    CreateJobQueue(0);
    {
        BenchScene scene(int(state.range(0)));
        for (auto _ : state)
        {
            for (ParticleSystem* system : scene.systems)
            {
                // Set before each step, so every frame starts with the system playing whatever the
                // previous step left.
                system->GetPlayback().playing = true;
                // The three calls form one step and keep this order: prepare, run over the
                // particle arrays, finish. The render data is read after the last of them, so it
                // shows the stepped particles.
                system->PrepareUpdate(kStep);
                system->RunUpdate(system->GetParticles(), false, false, 0, kStep);
                system->FinishUpdate();
                const ParticleArrays& particles = system->GetParticles();
                // The next system writes over the same arrays, so the results are marked as used
                // for each system and not once per frame.
                system->PrepareRenderData(particles, scene.colors.data(), scene.sizes.data(), nullptr, 0,
                                          particles.GetCount());
                benchmark::DoNotOptimize(scene.colors.data());
                benchmark::DoNotOptimize(scene.sizes.data());
            }
        }
        state.counters["particles"] = double(kSystemCount * state.range(0));
    }
    DestroyJobQueue();
}

// The floor: positions integrated over the same arrays, nothing else.
void BM_PlainIntegration(benchmark::State& state)
{
    CreateJobQueue(0);
    {
        // The same scene as in the module benchmark, so the particle arrays have the same size and
        // contents at the start.
        BenchScene scene(int(state.range(0)));
        for (auto _ : state)
        {
            for (ParticleSystem* system : scene.systems)
            {
                ParticleArrays& particles = system->GetParticles();
                for (size_t i = 0; i < particles.GetCount(); ++i)
                {
                    // Uses the stored velocity alone. The velocity curves and the force are left
                    // out, so this is a lower bound and not equal work.
                    particles.position[i] += particles.velocity[i] * kStep;
                }
                benchmark::DoNotOptimize(&particles.position[0]);
            }
        }
        state.counters["particles"] = double(kSystemCount * state.range(0));
    }
    DestroyJobQueue();
}

// The modules' work for this scene, one fused loop, no module framework.
void BM_PlainModuleLoops(benchmark::State& state)
{
    CreateJobQueue(0);
    {
        BenchScene scene(int(state.range(0)));
        for (auto _ : state)
        {
            for (ParticleSystem* system : scene.systems)
            {
                // The curves are fetched once per system, outside the particle loop, as they are
                // the same for all its particles.
                const QuickCurve vx = system->GetVelocityModule().x.GetQuickMax();
                const QuickCurve vy = system->GetVelocityModule().y.GetQuickMax();
                const QuickCurve vz = system->GetVelocityModule().z.GetQuickMax();
                const QuickCurve sz = system->GetSizeModule().curve.GetQuickMax();
                const ForceModule& forceModule = system->GetForceModule();
                // Constant over the step, so the product is taken once per system: (0.5, -2, 0)
                // times 0.02 is (0.01, -0.04, 0) added to each velocity.
                const Vector3f force =
                    Vector3f(forceModule.x.GetScalar(), forceModule.y.GetScalar(), forceModule.z.GetScalar()) * kStep;
                const uint32_t low = system->GetColorModule().gradient.minColor.GetWord();
                const uint32_t high = system->GetColorModule().gradient.maxColor.GetWord();
                ParticleArrays& particles = system->GetParticles();
                MinMaxAABB bounds;
                for (size_t i = 0; i < particles.GetCount(); ++i)
                {
                    // The lifetime counts down, so this is the age as a fraction, taken before the
                    // lifetime is reduced below. With 750 of 1000 s left, t is 0.25, the animated
                    // velocity is (0.25, 1.25, -0.5) and the size factor 0.75. The start lifetime
                    // must not be zero.
                    const float t = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
                    const Vector3f animated(vx.Evaluate(t), vy.Evaluate(t), vz.Evaluate(t));
                    // The force stays in the stored velocity and builds up from step to step. The
                    // curve velocity is added to the position only; stored, it would be counted
                    // again in every later step.
                    particles.velocity[i] += force;
                    particles.lifetime[i] -= kStep;
                    particles.position[i] += (particles.velocity[i] + animated) * kStep;
                    bounds.Encapsulate(particles.position[i]);
                    // The byte depends on the particle's own seed, so a particle keeps the same
                    // mix in every frame instead of flickering.
                    const uint32_t mix = MixPackedColors(low, high, ParticleRandomByte(particles.randomSeed[i], 1u));
                    // Colour and size go to the render arrays and leave the particle's own values
                    // alone; written back, the factors would multiply up frame after frame.
                    scene.colors[i] = MultiplyPackedColors(particles.color[i], mix);
                    // A curve that dips below zero gives size 0, not a negative size.
                    scene.sizes[i] = particles.size[i] * std::max(sz.Evaluate(t), 0.0f);
                }
                // Nothing else reads the bounds, so without this the compiler could drop the work
                // of building them.
                benchmark::DoNotOptimize(bounds);
                benchmark::DoNotOptimize(scene.colors.data());
                benchmark::DoNotOptimize(scene.sizes.data());
            }
        }
        state.counters["particles"] = double(kSystemCount * state.range(0));
    }
    DestroyJobQueue();
}

// Each loop runs with the same two sizes, so times can be compared between benchmarks at equal
// counts and, within one, for how the cost grows with ten times the particles.
BENCHMARK(BM_PlainIntegration)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainModuleLoops)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParticleModulesFrame)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000);
} // namespace

int main(int argc, char** argv)
{
    // Memory first, then the callbacks and classes that the scene's component creation depends on.
    // The step length is passed to the systems directly, so no time manager is set up here.
    GetMemoryManager().InitializeCurrentThread(0);
    RunInitCallbacks();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
