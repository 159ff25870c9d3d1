/*
 * Gives the batching code what it needs to know about renderers and meshes by translating
 * MeshRenderer and Mesh data into its plain records. The methods keep no state of their own, and
 * what they return may point into the mesh.
 */
#include "Runtime/Renderers/MeshRenderObjectBatching.h"

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"

RenderObjectMesh MeshRenderObjectBatching::GetRenderObjectMesh(Renderer& renderer)
{
    RenderObjectMesh info;
    // This check must come before the cast below. Other kinds of renderer get the default record.
    if (renderer.GetRendererKind() != kRendererMesh)
    {
        return info;
    }
    const MeshRenderer& meshRenderer = static_cast<const MeshRenderer&>(renderer);
    info.mesh = meshRenderer.GetCachedMesh();
    info.staticBatchIndex = meshRenderer.GetStaticBatchMeshID();
    // A batch index of 0 means the renderer is in no static batch, and its first subset then has
    // no meaning as an offset.
    info.staticFirstSubmesh = info.staticBatchIndex != 0 ? meshRenderer.GetSubsetIndex(0) : 0;
    info.additionalStreams = meshRenderer.GetAdditionalVertexStreams();
    return info;
}

const ShaderPropertyValues* MeshRenderObjectBatching::GetCustomProperties(Renderer& renderer)
{
    return GetRendererPropertyValues(renderer);
}

bool MeshRenderObjectBatching::FillDrawBuffers(Mesh& mesh, MeshDrawBuffers& out, uint32_t channelMask,
                                               Mesh* additionalStreams)
{
    return mesh.FillDrawBuffers(out, channelMask, additionalStreams, 0);
}

int32_t MeshRenderObjectBatching::GetSubMeshCount(Mesh& mesh)
{
    return int32_t(mesh.GetSubMeshCount());
}

SubMeshRecord MeshRenderObjectBatching::GetSubMesh(Mesh& mesh, int32_t submesh)
{
    SubMeshRecord record;
    // An index out of range yields the default record instead of an error.
    if (submesh < 0 || uint32_t(submesh) >= mesh.GetSubMeshCount())
    {
        return record;
    }
    const SubMesh& source = mesh.GetSubMesh(uint32_t(submesh));
    record.topology = source.topology;
    // The mesh stores a byte position, and an index has two bytes: byte 24 is index 12.
    record.firstIndex = int32_t(source.firstByte / 2);
    record.indexCount = int32_t(source.indexCount);
    record.firstVertex = int32_t(source.firstVertex);
    record.vertexCount = int32_t(source.vertexCount);
    return record;
}

const uint16_t* MeshRenderObjectBatching::GetSubMeshIndexData(Mesh& mesh, int32_t submesh)
{
    return submesh < 0 ? nullptr : mesh.GetSubMeshIndexData(uint32_t(submesh));
}

DrawBuffersRange MeshRenderObjectBatching::GetSubMeshDrawRange(Mesh& mesh, int32_t submesh, bool tessellationActive)
{
    return mesh.GetSubMeshForDrawing(uint32_t(submesh), tessellationActive);
}

bool MeshRenderObjectBatching::GetVertexDataForBatching(Mesh& mesh, VertexBufferData& out)
{
    const VertexData& data = mesh.GetVertexData();
    // On this exit `out` is left untouched.
    if (data.GetDataPtr() == nullptr || data.GetVertexCount() == 0)
    {
        return false;
    }
    // The reset matters because the loop below writes only streams that hold channels; entries
    // from an earlier use would otherwise remain.
    out = VertexBufferData();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out.channels.channels[c] = data.GetChannel(c);
    }
    for (int s = 0; s < kBatchMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = data.GetStream(s);
        if (stream.channelMask != 0)
        {
            // The pointer leads into the mesh's own block and no copy is made, so it holds only
            // until that block is resized or released.
            out.streams[s] = data.GetDataPtr() + stream.offset;
            out.strides[s] = stream.stride;
        }
    }
    out.vertexCount = int32_t(data.GetVertexCount());
    return true;
}

const ThreadSharedObject* MeshRenderObjectBatching::AcquireSharedMeshData(Mesh& mesh)
{
    return mesh.AcquireSharedMeshData();
}

// The leading :: picks the free function; without it the name would find this member, which takes
// one argument more. The last parameter is ignored.
void MeshRenderObjectBatching::DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh,
                                                   const ShaderChannelBindings& bindings, int32_t submesh, int32_t)
{
    ::DrawMeshFromBuffers(buffers, mesh, bindings, submesh);
}
