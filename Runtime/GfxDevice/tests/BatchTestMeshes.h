#pragma once

// Small in-memory meshes and renderers behind the batching interface, for the batching tests and
// benchmark. The real mesh and renderer classes never link into these programs.

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"

#include <cstdint>
#include <vector>

// One shared vertex array in one or two streams, a 16-bit index list and its submeshes. Device
// buffers and a declaration are optional: a mesh drawn alone on a real device needs them.
class Mesh
{
public:
    VertexBufferData data;
    std::vector<uint8_t> streamBytes[2];
    std::vector<uint16_t> indices;
    std::vector<SubMeshRecord> submeshes;
    bool drawable = true;
    VertexBuffer* deviceStreams[2] = {};
    IndexBuffer* deviceIndices = nullptr;
    VertexDeclaration* declaration = nullptr;
};

class Renderer
{
public:
    Mesh* mesh = nullptr;
    int32_t staticBatchIndex = 0;
    int32_t staticFirstSubmesh = 0;
    Mesh* additionalStreams = nullptr;
    const ShaderPropertyValues* customProperties = nullptr;
};

class TestRenderObjectBatching : public RenderObjectBatching
{
public:
    TestRenderObjectBatching();
    ~TestRenderObjectBatching() override;

    RenderObjectMesh GetRenderObjectMesh(Renderer& renderer) override;
    const ShaderPropertyValues* GetCustomProperties(Renderer& renderer) override;
    bool FillDrawBuffers(Mesh& mesh, MeshDrawBuffers& out, uint32_t channelMask, Mesh* additionalStreams) override;
    int32_t GetSubMeshCount(Mesh& mesh) override;
    SubMeshRecord GetSubMesh(Mesh& mesh, int32_t submesh) override;
    const uint16_t* GetSubMeshIndexData(Mesh& mesh, int32_t submesh) override;
    DrawBuffersRange GetSubMeshDrawRange(Mesh& mesh, int32_t submesh, bool tessellationActive) override;
    bool GetVertexDataForBatching(Mesh& mesh, VertexBufferData& out) override;
    const ThreadSharedObject* AcquireSharedMeshData(Mesh& mesh) override;
    void DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh, const ShaderChannelBindings& bindings,
                             int32_t submesh, int32_t staticFirstSubmesh) override;

    int acquired = 0;
};

// Position, normal and uv (32 bytes a vertex) in stream 0, or positions and normals in stream 0
// and uvs in stream 1. The vertices run along x with normals along +y.
Mesh MakeBatchTestMesh(int32_t vertexCount, const std::vector<uint16_t>& indices, int32_t topology,
                       bool twoStreams = false);
// An axis-aligned cube of 24 vertices (four per face) and 36 triangle indices.
Mesh MakeBatchTestCube();
// VERTEX, NORMAL and TEXCOORD bound.
ShaderChannelBindings MakeBatchTestPass();
