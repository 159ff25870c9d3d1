// Setting 60,000 vertices with positions, normals, texture coordinates and colours on a mesh through
// the editing operations (positions and texture coordinates through their setters, normals and
// colours through the writable channel pointers, as engine callers fill them), against memcpy of the
// same 2.16 MB into a std::vector. Two mesh cases: a mesh already laid out for the vertices (the
// per-frame rebuild of a dynamic mesh) and a mesh cleared each time, which lays out its channels
// again.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Compares filling a mesh's vertex channels with copying the same source arrays into a flat
// buffer. The arrays are generated once and shared by the three cases, which report throughput
// from the same byte count so their rates can be compared directly. Both mesh cases run one common
// fill routine; they differ in whether the mesh is cleared inside the timed loop, and so in
// whether laying out the channels is part of the cost.
constexpr uint32_t kVertexCount = 60000;
constexpr uint32_t kChannels = 0x01 | 0x02 | 0x04 | 0x08;

struct SourceArrays
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;

    SourceArrays()
        : positions(kVertexCount)
        , normals(kVertexCount)
        , uvs(kVertexCount)
        , colors(kVertexCount)
    {
        for (uint32_t i = 0; i < kVertexCount; ++i)
        {
            positions[i] = Vector3f(float(i % 251), float(i % 127), float(i % 61));
            normals[i] = Vector3f(0.0f, 1.0f, 0.0f);
            uvs[i].x = float(i % 256) / 256.0f;
            // i / 256 reaches at most 59999 / 256 = 234, so both coordinates stay below 1.
            uvs[i].y = float(i / 256) / 256.0f;
            colors[i] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 128, 255);
        }
    }

    // 36 bytes per vertex, 2,160,000 in total. The terms are the element sizes of the four arrays
    // and must change along with them, because this also sizes the memcpy target.
    size_t Bytes() const { return size_t(kVertexCount) * (12 + 12 + 8 + 4); }
};

const SourceArrays& Sources()
{
    static const SourceArrays sources;
    return sources;
}

Mesh* MakeBenchMesh()
{
    // The library may call a benchmark function several times, and each call makes a mesh; the
    // static makes StartEngineClasses run only on the first.
    static const bool started = []
    {
        StartEngineClasses();
        return true;
    }();
    (void)started;
    return static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
}

// Copies sizeof(T) bytes per vertex and then steps by the stride, leaving interleaved neighbours
// untouched. The channel must have room for values.size() vertices, as no count is checked.
template <class T>
void WriteStrided(MeshChannelPointer target, const std::vector<T>& values)
{
    uint8_t* p = target.pointer;
    for (const T& value : values)
    {
        std::memcpy(p, &value, sizeof(T));
        p += target.stride;
    }
}

// The layout is set first so that all four channels exist before they are written. Each channel
// pointer is used up before the next mesh call, so none is held across a call that might move the
// vertex data.
void FillMesh(Mesh& mesh, const SourceArrays& sources)
{
    mesh.SetVertexCountAndChannels(kVertexCount, kChannels);
    mesh.SetVertices(sources.positions.data(), kVertexCount);
    WriteStrided(mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3), sources.normals);
    WriteStrided(mesh.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4), sources.colors);
    mesh.SetUv(0, sources.uvs.data(), kVertexCount);
}

void BM_MemcpyIntoVector(benchmark::State& state)
{
    const SourceArrays& sources = Sources();
    std::vector<uint8_t> target(sources.Bytes());
    for (auto _ : state)
    {
        uint8_t* p = target.data();
        // The arrays land one after another rather than interleaved, making this four straight
        // copies with no stride to follow.
        std::memcpy(p, sources.positions.data(), kVertexCount * 12);
        p += kVertexCount * 12;
        std::memcpy(p, sources.normals.data(), kVertexCount * 12);
        p += kVertexCount * 12;
        std::memcpy(p, sources.uvs.data(), kVertexCount * 8);
        p += kVertexCount * 8;
        std::memcpy(p, sources.colors.data(), kVertexCount * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sources.Bytes()));
}

BENCHMARK(BM_MemcpyIntoVector);

void BM_MeshLaidOut(benchmark::State& state)
{
    const SourceArrays& sources = Sources();
    Mesh* mesh = MakeBenchMesh();
    // This first fill is untimed and lays out the channels, so the loop measures rewriting a mesh
    // whose vertex count and channels already match.
    FillMesh(*mesh, sources);
    for (auto _ : state)
    {
        FillMesh(*mesh, sources);
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        // Makes the compiler treat the written memory as read, so the stores cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sources.Bytes()));
    DeleteObjectNow(mesh);
}

BENCHMARK(BM_MeshLaidOut);

void BM_MeshFromCleared(benchmark::State& state)
{
    const SourceArrays& sources = Sources();
    Mesh* mesh = MakeBenchMesh();
    for (auto _ : state)
    {
        // Clearing is inside the timed loop on purpose: each iteration pays for it and for the new
        // layout that FillMesh then needs.
        mesh->Clear(false);
        FillMesh(*mesh, sources);
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sources.Bytes()));
    DeleteObjectNow(mesh);
}

BENCHMARK(BM_MeshFromCleared);
} // namespace

BENCHMARK_MAIN();
