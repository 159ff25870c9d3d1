// Reading a 60,000-vertex mesh (positions, normals, one texture coordinate, colours and 120,000
// triangle indices) from its record compressed at level 2, decompression included, against reading
// the same mesh's plain record. Both records are written once; every iteration reads one into the
// same mesh through the binary read.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Builds a grid mesh, serializes it once at a given compression level and times reading that
// record back. The writer's cache blocks are first joined into one byte vector, which is then cut
// into 4096-byte blocks for the reader, so the timed loop works from memory alone. Both cases
// share this path and differ only in the level set before writing. The vertex count must stay
// within 65,536 because the triangles use 16-bit indices.
constexpr uint32_t kRecordVertexCount = 60000;

Mesh* MakeRecordBenchMesh()
{
    // Runs StartEngineClasses once, although each case creates two meshes and may itself be called
    // repeatedly.
    static const bool started = []
    {
        StartEngineClasses();
        return true;
    }();
    (void)started;
    return static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
}

// A grid of 250 x 240 vertices, two triangles per cell.
void FillRecordBenchMesh(Mesh& mesh)
{
    constexpr uint32_t kColumns = 250;
    std::vector<Vector3f> positions(kRecordVertexCount);
    std::vector<Vector2f> uvs(kRecordVertexCount);
    for (uint32_t i = 0; i < kRecordVertexCount; ++i)
    {
        // The small z pattern, 0 to 0.6 in steps of 0.1, keeps the grid from being perfectly flat.
        positions[i] = Vector3f(float(i % kColumns), float(i / kColumns), float(i % 7) * 0.1f);
        uvs[i].x = float(i % kColumns) / kColumns;
        uvs[i].y = float(i / kColumns) / 240.0f;
    }
    mesh.SetVertices(positions.data(), kRecordVertexCount);
    mesh.SetUv(0, uvs.data(), kRecordVertexCount);
    // The existing mask is kept in the new one; passing just normal and colour would leave out the
    // positions and texture coordinates set above. The channel pointers are fetched only after
    // this change of layout.
    mesh.SetVertexCountAndChannels(kRecordVertexCount, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal) |
                                                           ChannelBit(kShaderChannelColor));
    MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    MeshChannelPointer colors = mesh.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
    for (uint32_t i = 0; i < kRecordVertexCount; ++i)
    {
        // A unit vector, as 0.36 + 0.64 = 1, with two nonzero components.
        const Vector3f up(0.0f, 0.6f, 0.8f);
        const ColorRGBA32 color(uint8_t(i), uint8_t(i >> 8), 128, 255);
        std::memcpy(normals.pointer + size_t(i) * normals.stride, &up, sizeof(up));
        std::memcpy(colors.pointer + size_t(i) * colors.stride, &color, sizeof(color));
    }
    std::vector<uint16_t> triangles;
    // The last row and column start no cell, so 239 * 249 = 59,511 cells yield 357,066 indices.
    for (uint32_t row = 0; row + 1 < kRecordVertexCount / kColumns; ++row)
    {
        for (uint32_t column = 0; column + 1 < kColumns; ++column)
        {
            const uint16_t a = uint16_t(row * kColumns + column);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + kColumns);
            const uint16_t d = uint16_t(c + 1);
            // The first cell has a = 0, b = 1, c = 250 and d = 251, giving triangles 0, 250, 1 and
            // 1, 250, 251, which wind the same way. The largest index is 59,999, so the narrowing
            // to uint16_t loses nothing.
            for (uint16_t index : {a, c, b, b, c, d})
            {
                triangles.push_back(index);
            }
        }
    }
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles);
}

std::vector<uint8_t> WriteRecord(Mesh& mesh)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    mesh.Transfer(transfer);
    // Writing has to be completed before the stream length is read and the blocks are copied out.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    // The last argument is the block size and has to match the blocks the writer filled, or the
    // copy would join them at the wrong places.
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

void ReadRecords(benchmark::State& state, uint8_t level)
{
    Mesh* source = MakeRecordBenchMesh();
    FillRecordBenchMesh(*source);
    // The level must be set before WriteRecord, since it decides the form in which the mesh is
    // written.
    source->SetMeshCompression(level);
    std::vector<uint8_t> bytes = WriteRecord(*source);
    DeleteObjectNow(source);
    // Rounds up to whole blocks and adds one zero-filled spare: 10,000 bytes become 3 * 4096 +
    // 4096 = 16,384. The reader is told of the first 12,288 only. The resize may move the storage,
    // so it comes before any block pointer is taken.
    bytes.resize((bytes.size() + 4095) / 4096 * 4096 + 4096);
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < bytes.size(); start += 4096)
    {
        blocks.push_back(bytes.data() + start);
    }
    // One mesh receives all the reads, so creating and deleting the object stays out of the
    // timing.
    Mesh* mesh = MakeRecordBenchMesh();
    for (auto _ : state)
    {
        // The cacher and transfer are rebuilt in each iteration so that reading starts again at
        // offset 0; their setup is part of the measured time.
        MemoryCacherReadBlocks cacher(blocks.data(), int32_t(bytes.size() - 4096), 4096);
        BinaryReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size() - 4096);
        mesh->Transfer(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
    }
    // Reports the vertex count after the last read, which should be 60,000 in both cases and shows
    // that the record really reached the mesh.
    state.counters["vertices"] = double(mesh->GetVertexCount());
    DeleteObjectNow(mesh);
}

void BM_ReadPlainMeshRecord(benchmark::State& state)
{
    ReadRecords(state, 0);
}

BENCHMARK(BM_ReadPlainMeshRecord)->Unit(benchmark::kMillisecond);

void BM_ReadCompressedMeshRecord(benchmark::State& state)
{
    ReadRecords(state, 2);
}

BENCHMARK(BM_ReadCompressedMeshRecord)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
