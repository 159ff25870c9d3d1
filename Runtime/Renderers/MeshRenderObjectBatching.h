#pragma once

#include "Runtime/GfxDevice/RenderObjectBatching.h"

// What batching reads of a render object, over this module's Mesh and renderers: a mesh renderer
// gives its cached mesh, static batch, additional streams and property block; other kinds none.
class MeshRenderObjectBatching : public RenderObjectBatching
{
public:
    RenderObjectMesh GetRenderObjectMesh(Renderer& renderer) override;
    const ShaderPropertyValues* GetCustomProperties(Renderer& renderer) override;
    bool FillDrawBuffers(Mesh& mesh, MeshDrawBuffers& out, uint32_t channelMask, Mesh* additionalStreams) override;
    int32_t GetSubMeshCount(Mesh& mesh) override;
    SubMeshRecord GetSubMesh(Mesh& mesh, int32_t submesh) override;
    const uint16_t* GetSubMeshIndexData(Mesh& mesh, int32_t submesh) override;
    DrawBuffersRange GetSubMeshDrawRange(Mesh& mesh, int32_t submesh, bool tessellationActive) override;
    bool GetVertexDataForBatching(Mesh& mesh, VertexBufferData& out) override;
    const ThreadSharedObject* AcquireSharedMeshData(Mesh& mesh) override;
    // Through the module's DrawMeshFromBuffers.
    void DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh, const ShaderChannelBindings& bindings,
                             int32_t submesh, int32_t staticFirstSubmesh) override;
};
