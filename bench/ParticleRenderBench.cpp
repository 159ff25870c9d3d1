// One draw of a particle system of 100,000 (and 1,000,000) billboard particles sorted by depth: the sort and the
// quad vertices written into the recording device's dynamic buffer (which keeps them in memory and
// records nothing), against a plain loop that writes the same number of 52-byte vertices into the
// same buffer from the positions alone. The first case sorts the same shuffled particles at every
// draw; the second turns the camera a little between draws, as a frame does; the third does not sort.
// Like-for-like floors: a plain loop writing the same rotated billboards (view-space centre, the
// sine and cosine of the rotation, four corners, colour and corner coordinates), and the same loop
// in depth order after a std::sort of depth and index pairs, for the sorted cases.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{

struct RenderBenchScene
{
    explicit RenderBenchScene(size_t particleCount)
        : count(particleCount)
    {
        TestGfxDevice::SetDefaultCallLogging(false);
        device = std::make_unique<ScopedCurrentTestDevice>();
        Matrix4x4f view;
        view.SetTR(Vector3f(0, 0, -20), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f));
        device->Get().SetViewMatrix(view);
        gameObject =
            &NewGameObjectWithComponents("Particles", false, HideFlags(0), "Transform", "ParticleSystem", nullptr);
        system = static_cast<ParticleSystem*>(gameObject->FindComponentOfExactClass(ParticleSystem::kClassID));
        renderer = static_cast<ParticleSystemRenderer*>(
            gameObject->FindComponentDerivedFrom(ParticleSystem::kRendererClassID));
        renderer->SetSortMode(kParticleSortByDepth);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-10.0f, 10.0f);
        for (size_t i = 0; i < count; ++i)
        {
            ParticleRecord record;
            record.m_Position = Vector3f(spread(random), spread(random), spread(random));
            record.m_Rotation = spread(random);
            record.m_Size = 0.5f;
            record.m_Color = 0xFFFFFFFFu;
            record.m_RandomSeed = uint32_t(i);
            record.m_Lifetime = 1.0f;
            record.m_StartLifetime = 2.0f;
            system->GetParticles().AddParticle(record);
        }
        shuffled.assign(system->GetParticles().position.Data(), system->GetParticles().position.Data() + count);
    }

    ~RenderBenchScene()
    {
        DestroyGameObject(*gameObject);
        device.reset();
    }

    size_t count = 0;
    std::unique_ptr<ScopedCurrentTestDevice> device;
    Vorla::GameObject* gameObject = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    std::vector<Vector3f> shuffled;
};

void BM_ParticleRenderSortedBillboards(benchmark::State& state)
{
    RenderBenchScene scene(size_t(state.range(0)));
    ShaderChannelBindings channels;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy(scene.shuffled.begin(), scene.shuffled.end(), scene.system->GetParticles().position.Data());
        state.ResumeTiming();
        scene.renderer->Render(0, channels);
    }
    state.counters["particles"] = double(scene.count);
}

// The steady case: the camera turns half a degree about the particles between draws, and each draw
// starts from the order the last one left.
void BM_ParticleRenderTurningCamera(benchmark::State& state)
{
    RenderBenchScene scene(size_t(state.range(0)));
    ShaderChannelBindings channels;
    float angle = 0.0f;
    for (auto _ : state)
    {
        angle += 0.0087266f;
        Matrix4x4f view;
        view.SetTR(Vector3f(0, 0, -20), Quaternionf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)));
        scene.device->Get().SetViewMatrix(view);
        scene.renderer->Render(0, channels);
    }
    state.counters["particles"] = double(scene.count);
}

// The vertices alone, without the sort, for how the two shares compare.
void BM_ParticleRenderUnsorted(benchmark::State& state)
{
    RenderBenchScene scene(size_t(state.range(0)));
    scene.renderer->SetSortMode(kParticleSortNone);
    ShaderChannelBindings channels;
    for (auto _ : state)
    {
        scene.renderer->Render(0, channels);
    }
    state.counters["particles"] = double(scene.count);
}

// The floor: four 52-byte vertices per particle at its position, in chunks of the same size.
void BM_PlainQuadVertexLoop(benchmark::State& state)
{
    RenderBenchScene scene(size_t(state.range(0)));
    ShaderChannelBindings channels;
    DynamicVBO& vbo = scene.device->Get().GetDynamicVBO();
    const Vector3f* positions = scene.system->GetParticles().position.Data();
    for (auto _ : state)
    {
        for (size_t first = 0; first < scene.count; first += kMaxParticlesPerChunk)
        {
            const size_t count = std::min(scene.count - first, kMaxParticlesPerChunk);
            void* vertices = nullptr;
            if (!vbo.GetChunk(sizeof(ParticleQuadVertex), uint32_t(count * 4), 0, kPrimitiveQuads, &vertices, nullptr))
            {
                state.SkipWithError("chunk refused");
                return;
            }
            auto* out = static_cast<ParticleQuadVertex*>(vertices);
            for (size_t i = 0; i < count; ++i)
            {
                for (int c = 0; c < 4; ++c, ++out)
                {
                    out->position = positions[first + i];
                    out->normal = Vector3f(0, 0, 1);
                    out->color = 0xFFFFFFFFu;
                    out->uv = Vector2f(0, 0);
                    out->tangent = Vector4f(0, 0, 0, 0);
                }
            }
            vbo.ReleaseChunk(uint32_t(count * 4), 0);
            vbo.DrawChunk(channels, nullptr);
        }
    }
    state.counters["particles"] = double(scene.count);
}

// The rotated billboards of every particle in the order `order` gives (none: the stored order).
void WritePlainBillboards(RenderBenchScene& scene, const ShaderChannelBindings& channels, const uint32_t* order)
{
    DynamicVBO& vbo = scene.device->Get().GetDynamicVBO();
    const ParticleArrays& particles = scene.system->GetParticles();
    const Matrix4x4f& view = scene.device->Get().GetViewMatrix();
    static const Vector2f kCorners[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    for (size_t first = 0; first < scene.count; first += kMaxParticlesPerChunk)
    {
        const size_t count = std::min(scene.count - first, kMaxParticlesPerChunk);
        void* vertices = nullptr;
        if (!vbo.GetChunk(sizeof(ParticleQuadVertex), uint32_t(count * 4), 0, kPrimitiveQuads, &vertices, nullptr))
        {
            return;
        }
        auto* out = static_cast<ParticleQuadVertex*>(vertices);
        for (size_t n = first; n < first + count; ++n)
        {
            const size_t i = order != nullptr ? order[n] : n;
            const Vector3f p = view.MultiplyPoint3(particles.position[i]);
            const float h = particles.size[i] * 0.5f;
            const float s = std::sin(particles.rotation[i]);
            const float k = std::cos(particles.rotation[i]);
            const Vector3f a(s - k, s + k, 0.0f);
            const Vector3f b(s + k, k - s, 0.0f);
            const Vector3f corners[4] = {p + a * h, p + b * h, p - a * h, p - b * h};
            for (int c = 0; c < 4; ++c, ++out)
            {
                out->position = corners[c];
                out->normal = Vector3f(0, 0, 1);
                out->color = particles.color[i];
                out->uv = kCorners[c];
                out->tangent = Vector4f(0, 0, 0, 0);
            }
        }
        vbo.ReleaseChunk(uint32_t(count * 4), 0);
        vbo.DrawChunk(channels, nullptr);
    }
}

// Depth and index pairs of every particle, sorted far to near, into `order`.
void SortPlainByDepth(RenderBenchScene& scene, std::vector<std::pair<float, uint32_t>>& pairs,
                      std::vector<uint32_t>& order)
{
    const ParticleArrays& particles = scene.system->GetParticles();
    const Matrix4x4f& view = scene.device->Get().GetViewMatrix();
    for (size_t i = 0; i < scene.count; ++i)
    {
        pairs[i] = {view.MultiplyPoint3(particles.position[i]).z, uint32_t(i)};
    }
    std::sort(pairs.begin(), pairs.end());
    for (size_t i = 0; i < scene.count; ++i)
    {
        order[i] = pairs[i].second;
    }
}

void BM_PlainBillboardLoop(benchmark::State& state)
{
    RenderBenchScene scene(size_t(state.range(0)));
    ShaderChannelBindings channels;
    for (auto _ : state)
    {
        WritePlainBillboards(scene, channels, nullptr);
    }
    state.counters["particles"] = double(scene.count);
}

void BM_PlainSortedBillboardLoop(benchmark::State& state)
{
    RenderBenchScene scene(size_t(state.range(0)));
    ShaderChannelBindings channels;
    std::vector<std::pair<float, uint32_t>> pairs(scene.count);
    std::vector<uint32_t> order(scene.count);
    for (auto _ : state)
    {
        SortPlainByDepth(scene, pairs, order);
        WritePlainBillboards(scene, channels, order.data());
    }
    state.counters["particles"] = double(scene.count);
}

BENCHMARK(BM_PlainQuadVertexLoop)->Unit(benchmark::kMicrosecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_PlainBillboardLoop)->Unit(benchmark::kMicrosecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_PlainSortedBillboardLoop)->Unit(benchmark::kMicrosecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ParticleRenderSortedBillboards)->Unit(benchmark::kMicrosecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ParticleRenderTurningCamera)->Unit(benchmark::kMicrosecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ParticleRenderUnsorted)->Unit(benchmark::kMicrosecond)->Arg(100000)->Arg(1000000);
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
