/*
 * Answers the batching code's questions about meshes and renderers straight from the plain fields
 * of the test classes, and builds the meshes themselves. Constructing a TestRenderObjectBatching
 * installs it as the batching interface and destroying it removes it, so one has to be alive while
 * a run is drawn. The mesh builders derive vertex values from the vertex index, which lets a test
 * work out the expected result of a transform by hand.
 */
#include "Runtime/GfxDevice/tests/BatchTestMeshes.h"

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// Stream, offset and dimension are narrowed to 8 bits, so an offset has to stay below 256.
void SetBatchTestChannel(VertexBufferData& data, int channel, int stream, int offset, int dimension)
{
    ChannelInfo& info = data.channels.channels[channel];
    info.stream = uint8_t(stream);
    info.offset = uint8_t(offset);
    info.format = kChannelFormatFloat;
    info.dimension = uint8_t(dimension);
}
} // namespace

TestRenderObjectBatching::TestRenderObjectBatching()
{
    SetRenderObjectBatching(this);
}

TestRenderObjectBatching::~TestRenderObjectBatching()
{
    // Clears the interface instead of restoring an earlier one, so two instances must not overlap
    // in lifetime.
    SetRenderObjectBatching(nullptr);
}

RenderObjectMesh TestRenderObjectBatching::GetRenderObjectMesh(Renderer& renderer)
{
    RenderObjectMesh info;
    info.mesh = renderer.mesh;
    info.staticBatchIndex = renderer.staticBatchIndex;
    info.staticFirstSubmesh = renderer.staticFirstSubmesh;
    info.additionalStreams = renderer.additionalStreams;
    return info;
}

const ShaderPropertyValues* TestRenderObjectBatching::GetCustomProperties(Renderer& renderer)
{
    return renderer.customProperties;
}

bool TestRenderObjectBatching::FillDrawBuffers(Mesh& mesh, MeshDrawBuffers& out, uint32_t, Mesh*)
{
    // The second stream counts as present when it holds bytes; a single-stream mesh leaves it
    // empty.
    out.streamCount = mesh.streamBytes[1].empty() ? 1 : 2;
    for (int stream = 0; stream < out.streamCount; ++stream)
    {
        out.streams[stream].buffer = mesh.deviceStreams[stream];
        out.streams[stream].stride = mesh.data.strides[stream];
    }
    out.indexBuffer = mesh.deviceIndices;
    out.declaration = mesh.declaration;
    out.firstVertex = 0;
    out.vertexCount = mesh.data.vertexCount;
    out.availableChannels = mesh.data.GetAvailableChannels();
    out.vertexData = &mesh;
    // The output is filled either way, and this result alone tells the caller whether the mesh can
    // be drawn.
    return mesh.drawable;
}

int32_t TestRenderObjectBatching::GetSubMeshCount(Mesh& mesh)
{
    return int32_t(mesh.submeshes.size());
}

SubMeshRecord TestRenderObjectBatching::GetSubMesh(Mesh& mesh, int32_t submesh)
{
    // No range check: the index must already lie within the submesh list.
    return mesh.submeshes[size_t(submesh)];
}

const uint16_t* TestRenderObjectBatching::GetSubMeshIndexData(Mesh& mesh, int32_t submesh)
{
    return mesh.indices.data() + mesh.submeshes[size_t(submesh)].firstIndex;
}

DrawBuffersRange TestRenderObjectBatching::GetSubMeshDrawRange(Mesh& mesh, int32_t submesh, bool)
{
    const SubMeshRecord& record = mesh.submeshes[size_t(submesh)];
    DrawBuffersRange range;
    range.topology = record.topology;
    // The range wants bytes while the record counts indices: a first index of 12 becomes byte 24.
    range.firstIndexByte = record.firstIndex * int32_t(sizeof(uint16_t));
    range.indexCount = record.indexCount;
    range.firstVertex = record.firstVertex;
    range.vertexCount = record.vertexCount;
    return range;
}

bool TestRenderObjectBatching::GetVertexDataForBatching(Mesh& mesh, VertexBufferData& out)
{
    out = mesh.data;
    for (int stream = 0; stream < 2; ++stream)
    {
        // Points into the mesh's own storage, so the result is valid until the stream's bytes are
        // resized or freed.
        out.streams[stream] = mesh.streamBytes[stream].empty() ? nullptr : mesh.streamBytes[stream].data();
    }
    // An empty mesh is reported as having no data to batch.
    return mesh.data.vertexCount > 0;
}

const ThreadSharedObject* TestRenderObjectBatching::AcquireSharedMeshData(Mesh&)
{
    // Counts requests so a test can compare them with the number of batched objects; nothing is
    // shared, hence the null result.
    ++acquired;
    return nullptr;
}

void TestRenderObjectBatching::DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh,
                                                   const ShaderChannelBindings& bindings, int32_t submesh, int32_t)
{
    const DrawBuffersRange range = GetSubMeshDrawRange(mesh, submesh, false);
    GetGfxDevice().DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                               buffers.declaration, bindings);
}

Mesh MakeBatchTestMesh(int32_t vertexCount, const std::vector<uint16_t>& indices, int32_t topology, bool twoStreams)
{
    Mesh mesh;
    mesh.data.vertexCount = vertexCount;
    SetBatchTestChannel(mesh.data, kShaderChannelVertex, 0, 0, 3);
    SetBatchTestChannel(mesh.data, kShaderChannelNormal, 0, 12, 3);
    SetBatchTestChannel(mesh.data, kShaderChannelTexCoord0, twoStreams ? 1 : 0, twoStreams ? 0 : 24, 2);
    // Position and normal take 12 bytes each and the uv 8: 32 together, or 24 and 8 when the uv
    // moves to stream 1.
    mesh.data.strides[0] = twoStreams ? 24 : 32;
    mesh.data.strides[1] = twoStreams ? 8 : 0;
    mesh.streamBytes[0].resize(size_t(vertexCount) * mesh.data.strides[0]);
    if (twoStreams)
    {
        mesh.streamBytes[1].resize(size_t(vertexCount) * 8);
    }
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        // Position, normal, then uv. Vertex 5 lies at (5, 0.5, -1) with u = 0.625.
        const float vertex[8] = {float(v), 0.5f, -1.0f, 0.0f, 1.0f, 0.0f, float(v) / 8.0f, 0.25f};
        if (twoStreams)
        {
            std::memcpy(mesh.streamBytes[0].data() + v * 24, vertex, 24);
            // The uv is the last two of the eight floats, hence the offset of 6.
            std::memcpy(mesh.streamBytes[1].data() + v * 8, vertex + 6, 8);
        }
        else
        {
            std::memcpy(mesh.streamBytes[0].data() + v * 32, vertex, 32);
        }
    }
    mesh.indices = indices;
    // One submesh covers the whole mesh; its first index and first vertex keep their defaults.
    SubMeshRecord submesh;
    submesh.topology = topology;
    submesh.indexCount = int32_t(indices.size());
    submesh.vertexCount = vertexCount;
    mesh.submeshes.push_back(submesh);
    return mesh;
}

Mesh MakeBatchTestCube()
{
    std::vector<uint16_t> indices;
    for (uint16_t face = 0; face < 6; ++face)
    {
        // Four vertices and two triangles a face: face 1 gives 4, 5, 6 and 4, 6, 7.
        const uint16_t c = uint16_t(face * 4);
        for (uint16_t i : {c, uint16_t(c + 1), uint16_t(c + 2), c, uint16_t(c + 2), uint16_t(c + 3)})
        {
            indices.push_back(i);
        }
    }
    Mesh mesh = MakeBatchTestMesh(24, indices, kPrimitiveTriangles);
    for (int32_t v = 0; v < 24; ++v)
    {
        // Bits 0 and 1 of the index choose x and y, and the face's parity chooses z: vertex 5
        // becomes (0.5, -0.5, 0.5).
        const float corner[3] = {(v & 1) ? 0.5f : -0.5f, (v & 2) ? 0.5f : -0.5f, (v / 4) % 2 ? 0.5f : -0.5f};
        // Overwrites the 12 position bytes and keeps the normal and uv, so u is still v / 8.
        std::memcpy(mesh.streamBytes[0].data() + v * 32, corner, 12);
    }
    return mesh;
}

ShaderChannelBindings MakeBatchTestPass()
{
    ShaderChannelBindings pass;
    pass.Bind(kShaderChannelVertex, 0);
    pass.Bind(kShaderChannelNormal, 2);
    pass.Bind(kShaderChannelTexCoord0, 4);
    return pass;
}
