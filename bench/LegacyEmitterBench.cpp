// The legacy emitters' particle creation in steady state, against plain loops in the same run.
//
// Ellipsoid: eight world-space ellipsoid emitters whose rate x lifetime is 16250 (16250 particles a
// second living 1 s), each frame of 1/60 s creating about 271 particles an emitter through
// UpdateAllEmitters, with no animator, collider or renderer. Before each frame the arrays are cut back
// (outside the timing) as an animator would, so every frame emits. The plain loop makes the same
// eleven generator draws per particle, places the particle in the ellipsoid's volume as the emitter
// must (a cube root, a square root and the angle's sine and cosine) and writes the same 48-byte
// records into a reserved array.
//
// Mesh: one mesh emitter over a 10,000-triangle grid in triangle mode, the same frame, against the
// plain loop with the triangle draw and the barycentric mix of positions and normals added.
//
// Reported: time per frame and per particle ("per_particle", ns); the ratios are the pairs' quotient.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kEllipsoidEmitters = 8;
constexpr float kFrameTime = 1.0f / 60.0f;
// Cut back to this before each frame: room for a frame's particles below the limit.
constexpr size_t kSteadyBefore = ParticleEmitter::kMaxParticles - 400;
constexpr int kGridColumns = 100;
constexpr int kGridRows = 50;

float BenchDeltaTime()
{
    return kFrameTime;
}

ParticleEmitter& NewEmitter(int32_t classID, float x)
{
    Vorla::GameObject& gameObject =
        NewGameObjectWithComponents("Emitter", true, HideFlags(0), "Transform", ClassIDToName(classID), nullptr);
    auto& emitter = *static_cast<ParticleEmitter*>(gameObject.FindComponentOfExactClass(classID));
    ParticleEmitterSettings& s = emitter.GetSettings();
    s.minEmission = 16250.0f;
    s.maxEmission = 16250.0f;
    s.minEnergy = 1.0f;
    s.maxEnergy = 1.0f;
    static_cast<Transform*>(gameObject.GetTransform())->SetPosition(Vector3f(x, 0.0f, 0.0f));
    return emitter;
}

// A grid of kGridColumns x kGridRows quads, two triangles each, with upward normals.
Mesh& NewGridMesh()
{
    auto& mesh = *static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const uint32_t vertexCount = uint32_t((kGridColumns + 1) * (kGridRows + 1));
    mesh.SetVertexCountAndChannels(vertexCount, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal));
    const MeshChannelPointer positions = mesh.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
    const MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f position(float(v % (kGridColumns + 1)), 0.0f, float(v / (kGridColumns + 1)));
        const Vector3f up(0.0f, 1.0f, 0.0f);
        std::memcpy(positions.pointer + size_t(v) * positions.stride, &position, sizeof(Vector3f));
        std::memcpy(normals.pointer + size_t(v) * normals.stride, &up, sizeof(Vector3f));
    }
    std::vector<uint16_t> indices;
    for (int row = 0; row < kGridRows; ++row)
    {
        for (int column = 0; column < kGridColumns; ++column)
        {
            const uint16_t a = uint16_t(row * (kGridColumns + 1) + column);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + kGridColumns + 1);
            const uint16_t d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles);
    return mesh;
}

void CutBack(const std::vector<ParticleEmitter*>& emitters)
{
    for (ParticleEmitter* emitter : emitters)
    {
        emitter->GetParticles().resize_uninitialized(kSteadyBefore);
    }
}

size_t CountBeyondSteady(const std::vector<ParticleEmitter*>& emitters)
{
    size_t count = 0;
    for (ParticleEmitter* emitter : emitters)
    {
        count += emitter->GetParticles().size() - kSteadyBefore;
    }
    return count;
}

void RunEmitterFrames(benchmark::State& state, const std::vector<ParticleEmitter*>& emitters)
{
    ParticleEmitter::SetDeltaTimeSource(&BenchDeltaTime);
    for (ParticleEmitter* emitter : emitters)
    {
        emitter->GetParticles().resize_initialized(kSteadyBefore, LegacyParticle());
    }
    size_t particles = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CutBack(emitters);
        state.ResumeTiming();
        ParticleEmitter::UpdateAllEmitters();
        particles += CountBeyondSteady(emitters);
    }
    state.counters["per_particle"] =
        benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["particles_per_frame"] = double(particles) / double(state.iterations());
    ParticleEmitter::SetDeltaTimeSource(nullptr);
}

// The same records written in a plain loop: `count` particles, eleven draws each, and with a mesh the
// triangle draw and the barycentric mix.
struct PlainSource
{
    const uint8_t* positions = nullptr;
    const uint8_t* normals = nullptr;
    uint32_t stride = 0;
    uint32_t normalStride = 0;
    const uint16_t* indices = nullptr;
    uint32_t triangles = 0;
};

void PlainFrame(LegacyParticleArray& out, size_t count, XorshiftRand& random, const PlainSource* mesh)
{
    out.resize_uninitialized(kSteadyBefore);
    const size_t first = out.size();
    out.resize_uninitialized(first + count);
    for (size_t i = first; i < out.size(); ++i)
    {
        LegacyParticle& p = out[i];
        p.startEnergy = random.Range(1.0f, 1.0f);
        p.energy = p.startEnergy + kFrameTime + 0.001f;
        p.position = Vector3f(random.Range(0.0f, kFrameTime), random.GetFloat(), random.GetFloat());
        p.velocity = Vector3f(random.GetFloat(), random.Range(0.0f, 6.2831855f), random.Range(0.0f, 1.0f));
        if (mesh == nullptr)
        {
            // The ellipsoid's placement, uniform in volume: the cube root, the ring and the angle.
            const float u = 1.0f - 2.0f * p.velocity.x;
            const float rho = std::pow(p.velocity.z, 0.33333334f);
            const float ring = std::sqrt(1.0f - u * u);
            p.position += Vector3f(ring * std::cos(p.velocity.y) * rho, ring * std::sin(p.velocity.y) * rho, u * rho);
        }
        if (mesh != nullptr)
        {
            const uint32_t t = random.Get() % mesh->triangles;
            float r1 = random.GetFloat();
            float r2 = random.GetFloat();
            if (r1 + r2 > 1.0f)
            {
                r1 = 1.0f - r1;
                r2 = 1.0f - r2;
            }
            const float r3 = 1.0f - r1 - r2;
            Vector3f corner[3];
            Vector3f normal[3];
            for (int k = 0; k < 3; ++k)
            {
                const uint16_t index = mesh->indices[t * 3 + uint32_t(k)];
                std::memcpy(&corner[k], mesh->positions + size_t(index) * mesh->stride, sizeof(Vector3f));
                std::memcpy(&normal[k], mesh->normals + size_t(index) * mesh->normalStride, sizeof(Vector3f));
            }
            p.position += corner[0] * r1 + corner[1] * r2 + corner[2] * r3;
            p.velocity += normal[0] * r1 + normal[1] * r2 + normal[2] * r3;
        }
        p.velocity.x += random.GetFloat();
        p.velocity.y += random.GetFloat();
        p.rotation = 0.0f;
        p.angularVelocity = random.Range(-0.0f, 0.0f);
        p.color = ColorRGBA32(255, 255, 255, 255);
        p.size = random.Range(0.1f, 0.1f);
    }
    benchmark::DoNotOptimize(out.data());
}

void RunPlainFrames(benchmark::State& state, size_t perFrame, const PlainSource* mesh)
{
    LegacyParticleArray out(kMemParticles);
    out.reserve(ParticleEmitter::kMaxParticles + 1);
    XorshiftRand random(3);
    size_t particles = 0;
    for (auto _ : state)
    {
        // The emitter frames pause as often.
        state.PauseTiming();
        state.ResumeTiming();
        PlainFrame(out, perFrame, random, mesh);
        particles += perFrame;
    }
    state.counters["per_particle"] =
        benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// About 271 particles an emitter a frame: 16250 / 60.
constexpr size_t kPerEmitterFrame = 271;

void BM_EllipsoidEmitters(benchmark::State& state)
{
    std::vector<ParticleEmitter*> emitters;
    for (int i = 0; i < kEllipsoidEmitters; ++i)
    {
        emitters.push_back(&NewEmitter(EllipsoidParticleEmitter::kClassID, float(i)));
    }
    RunEmitterFrames(state, emitters);
    for (ParticleEmitter* emitter : emitters)
    {
        DestroyGameObject(*emitter->GetGameObjectPtr());
    }
}

void BM_EllipsoidPlainLoop(benchmark::State& state)
{
    RunPlainFrames(state, kPerEmitterFrame * kEllipsoidEmitters, nullptr);
}

void BM_MeshEmitter(benchmark::State& state)
{
    Mesh& mesh = NewGridMesh();
    auto& emitter = static_cast<MeshParticleEmitter&>(NewEmitter(MeshParticleEmitter::kClassID, 0.0f));
    emitter.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
    emitter.m_InterpolateTriangles = true;
    emitter.m_MinNormalVelocity = 1.0f;
    emitter.m_MaxNormalVelocity = 1.0f;
    RunEmitterFrames(state, {&emitter});
    DestroyGameObject(*emitter.GetGameObjectPtr());
    DeleteObjectNow(&mesh);
}

void BM_MeshPlainLoop(benchmark::State& state)
{
    Mesh& mesh = NewGridMesh();
    const MeshChannelPointerConst positions = mesh.GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 3);
    const MeshChannelPointerConst normals = mesh.GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    PlainSource source;
    source.positions = positions.pointer;
    source.normals = normals.pointer;
    source.stride = positions.stride;
    source.normalStride = normals.stride;
    source.indices = mesh.GetSubMeshIndexData(0);
    source.triangles = mesh.GetSubMesh(0).indexCount / 3;
    RunPlainFrames(state, kPerEmitterFrame, &source);
    DeleteObjectNow(&mesh);
}

BENCHMARK(BM_EllipsoidEmitters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EllipsoidPlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshEmitter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshPlainLoop)->Unit(benchmark::kMicrosecond);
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
