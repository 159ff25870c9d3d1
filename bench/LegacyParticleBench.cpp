// The legacy particle pipeline in steady state and the sorted mode's sort, against plain loops in
// the same run, headless on the recording test device.
//
// Frame: eight world-space ellipsoid emitters of 16,250 particles each (16,250 a second living 1 s),
// each with an animator (force, damping and the colour keys) and a billboard renderer; per frame of
// 1/60 s UpdateAllEmitters and the vertex fill of every renderer (4 x 36-byte vertices a particle).
// The plain loop ages and moves 8 x 16,250 records of 48 bytes, respawns the dead in place and writes
// the same vertices.
//
// Sort: 16,250 particles by view depth, once in reversed order (a camera turned round) and once
// nearly sorted (the next frame, each particle moved by less than the spacing of its neighbours),
// through the renderer's sort against the gnome sort it stands for.
//
// Reported: time per iteration; the ratios are the pairs' quotient.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int kEmitters = 8;
constexpr size_t kParticles = ParticleEmitter::kMaxParticles;
constexpr float kFrameTime = 1.0f / 60.0f;

float BenchDeltaTime()
{
    return kFrameTime;
}

// Energies spread over the lifetime, so that a sixtieth of them die each frame.
void FillSteady(LegacyParticleArray& particles, float x)
{
    particles.resize_initialized(kParticles, LegacyParticle());
    for (size_t i = 0; i < kParticles; ++i)
    {
        LegacyParticle& p = particles[i];
        p.startEnergy = 1.0f;
        p.energy = float(i + 1) / float(kParticles);
        p.position = Vector3f(x + float(i % 100) * 0.01f, float(i / 100) * 0.01f, 0.0f);
        p.velocity = Vector3f(0.0f, 1.0f, 0.5f);
        p.size = 0.1f;
        p.color = ColorRGBA32(255, 255, 255, 255);
    }
}

struct Pipeline
{
    std::vector<ParticleEmitter*> emitters;
    std::vector<ParticleRenderer*> renderers;
};

Pipeline MakePipeline()
{
    Pipeline pipeline;
    for (int e = 0; e < kEmitters; ++e)
    {
        Vorla::GameObject& gameObject =
            NewGameObjectWithComponents("Emitter", true, HideFlags(0), "Transform", "EllipsoidParticleEmitter",
                                        "ParticleAnimator", "ParticleRenderer", nullptr);
        auto& emitter = *static_cast<ParticleEmitter*>(gameObject.FindComponentOfExactClass(15));
        ParticleEmitterSettings& s = emitter.GetSettings();
        s.minEmission = s.maxEmission = 16250.0f;
        s.minEnergy = s.maxEnergy = 1.0f;
        static_cast<Transform*>(gameObject.GetTransform())->SetPosition(Vector3f(float(e), 0.0f, 0.0f));
        auto& animator =
            *static_cast<ParticleAnimator*>(gameObject.FindComponentOfExactClass(ParticleAnimator::kClassID));
        animator.GetSettings().force = Vector3f(0.0f, -9.8f, 0.0f);
        animator.GetSettings().damping = 0.8f;
        FillSteady(emitter.GetParticles(), float(e));
        pipeline.emitters.push_back(&emitter);
        pipeline.renderers.push_back(
            static_cast<ParticleRenderer*>(gameObject.FindComponentOfExactClass(ParticleRenderer::kClassID)));
    }
    return pipeline;
}

Matrix4x4f BenchView()
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(-4.0f, -1.0f, -20.0f));
    return view;
}

void BM_LegacyPipelineFrame(benchmark::State& state)
{
    ScopedCurrentTestDevice device;
    ParticleEmitter::SetDeltaTimeSource(&BenchDeltaTime);
    Pipeline pipeline = MakePipeline();
    std::vector<LegacyParticleVertex> vertices(kParticles * 4 + 64);
    const Matrix4x4f view = BenchView();
    LegacyParticleCameraTerms camera;
    size_t particles = 0;
    for (auto _ : state)
    {
        ParticleEmitter::UpdateAllEmitters();
        for (int e = 0; e < kEmitters; ++e)
        {
            pipeline.renderers[size_t(e)]->FillVertices(*pipeline.emitters[size_t(e)], view, camera, vertices.data());
            particles += pipeline.emitters[size_t(e)]->GetParticles().size();
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["particles_per_frame"] = double(particles) / double(state.iterations());
    for (ParticleEmitter* emitter : pipeline.emitters)
    {
        DestroyGameObject(*emitter->GetGameObjectPtr());
    }
    ParticleEmitter::SetDeltaTimeSource(nullptr);
}

void BM_LegacyPipelinePlainLoop(benchmark::State& state)
{
    std::vector<LegacyParticleArray> arrays;
    for (int e = 0; e < kEmitters; ++e)
    {
        arrays.emplace_back(kMemParticles);
        FillSteady(arrays.back(), float(e));
    }
    std::vector<LegacyParticleVertex> vertices(kParticles * 4 + 64);
    const Matrix4x4f view = BenchView();
    const float damping = std::pow(0.8f, kFrameTime);
    const Vector3f force(0.0f, -9.8f * kFrameTime, 0.0f);
    const Vector3f normal(0.0f, 0.0f, 1.0f);
    for (auto _ : state)
    {
        for (LegacyParticleArray& particles : arrays)
        {
            for (LegacyParticle& p : particles)
            {
                p.energy -= kFrameTime;
                if (p.energy <= 0.0f)
                {
                    p.energy += p.startEnergy;
                    p.velocity = Vector3f(0.0f, 1.0f, 0.5f);
                }
                p.velocity = p.velocity * damping + force;
                p.position += p.velocity * kFrameTime;
            }
            LegacyParticleVertex* out = vertices.data();
            for (const LegacyParticle& p : particles)
            {
                const Vector3f a = view.MultiplyPoint3(p.position);
                const float h = p.size * 0.5f;
                out[0] = {a + Vector3f(-h, h, 0.0f), normal, p.color, 0.0f, 1.0f};
                out[1] = {a + Vector3f(h, h, 0.0f), normal, p.color, 1.0f, 1.0f};
                out[2] = {a + Vector3f(h, -h, 0.0f), normal, p.color, 1.0f, 0.0f};
                out[3] = {a + Vector3f(-h, -h, 0.0f), normal, p.color, 0.0f, 0.0f};
                out += 4;
            }
            benchmark::DoNotOptimize(vertices.data());
        }
    }
}

// Keys as the sorted mode computes them: reversed, or the next frame of a sorted array.
std::vector<float> SortInput(bool reversed)
{
    std::vector<float> keys(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        const float moved = (i % 7 == 3) ? -1.5f : ((i % 11) == 5 ? 1.5f : 0.0f);
        keys[i] = reversed ? float(kParticles - i) : float(i) + moved;
    }
    return keys;
}

void GnomeSort(float* keys, LegacyParticle* particles, size_t count)
{
    size_t i = 0;
    while (i + 1 < count)
    {
        if (keys[i] > keys[i + 1])
        {
            std::swap(keys[i], keys[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            i = i == 0 ? 1 : i - 1;
        }
        else
        {
            ++i;
        }
    }
}

template <bool kGnome>
void RunSort(benchmark::State& state)
{
    const std::vector<float> input = SortInput(state.range(0) != 0);
    std::vector<LegacyParticle> sourceParticles(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        sourceParticles[i].position.z = -input[i];
    }
    std::vector<float> keys;
    std::vector<LegacyParticle> particles;
    for (auto _ : state)
    {
        state.PauseTiming();
        keys = input;
        particles = sourceParticles;
        state.ResumeTiming();
        if constexpr (kGnome)
        {
            GnomeSort(keys.data(), particles.data(), kParticles);
        }
        else
        {
            SortParticlesByKey(keys.data(), particles.data(), kParticles);
        }
        benchmark::DoNotOptimize(particles.data());
    }
}

void BM_SortedModeSort(benchmark::State& state)
{
    RunSort<false>(state);
}

void BM_SortedModeGnomeSort(benchmark::State& state)
{
    RunSort<true>(state);
}

BENCHMARK(BM_LegacyPipelineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyPipelinePlainLoop)->Unit(benchmark::kMicrosecond);
// Argument 1: reversed; 0: nearly sorted.
BENCHMARK(BM_SortedModeSort)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedModeGnomeSort)->Arg(1)->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedModeGnomeSort)->Arg(0)->Unit(benchmark::kMicrosecond);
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
