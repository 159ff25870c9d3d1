/*
 * Draws meshes at once on the current device and clears render targets. A mesh is drawn from its
 * own GPU buffers, where the bindings' channel mask picks the vertex data and a submesh becomes a
 * draw range, or through a copy in the device's dynamic vertex buffer when its block has the
 * default layout. DrawMeshNow and ClearWithShader change device state and put it back before they
 * return. The camera view query and the clear shader source are globals installed from outside,
 * and either may be null.
 */
#include "Runtime/Renderers/MeshDrawing.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cstring>

namespace
{
CurrentCameraViewQuery g_CurrentCameraViewQuery = nullptr;
ClearShaderSource g_ClearShaderSource = nullptr;
ClearShaderPasses* g_ClearShader = nullptr;
// Kept apart from the pointer because null is a valid answer: a source that has no shader is not
// asked again on every clear.
bool g_ClearShaderAsked = false;

// Whether the mesh's block is exactly the default stream-0 layout of `mask`, so that vertex count x
// the mask's default vertex size bytes from its start are its vertices.
bool HasDefaultLayoutForMask(const VertexData& data, uint32_t mask)
{
    // The masks must be equal, since a further channel would widen the vertex. A mesh without a
    // vertex block fails here too.
    if (data.GetChannelMask() != mask || data.GetDataPtr() == nullptr)
    {
        return false;
    }
    ChannelInfo expected[kShaderChannelCount] = {};
    const uint32_t size = BuildChannelLayoutForMask(mask, nullptr, expected);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Whole records are compared, those of absent channels included, so a channel in another
        // stream, at another offset or with another dimension fails the test.
        if (std::memcmp(&expected[c], &data.GetChannel(c), sizeof(ChannelInfo)) != 0)
        {
            return false;
        }
    }
    // The channel records do not show padding at the end of a vertex, so the stride is compared as
    // well: position, normal and one set of texture coordinates must be exactly 32 bytes apart.
    return data.GetStream(0).stride == size && data.GetStream(0).offset == 0;
}

ClearShaderPasses* GetClearShaderPasses()
{
    if (!g_ClearShaderAsked)
    {
        // Set before the call, so a source that comes back here while it runs gets null instead of
        // being called again.
        g_ClearShaderAsked = true;
        g_ClearShader = g_ClearShaderSource != nullptr ? g_ClearShaderSource() : nullptr;
    }
    return g_ClearShader;
}
} // namespace

void DrawMeshWithChannelBindings(const ShaderChannelBindings& bindings, Mesh& mesh, int32_t submesh,
                                 Mesh* additionalStreams)
{
    MeshDrawBuffers buffers;
    // The draw is indexed, so vertex streams without an index buffer are not enough.
    if (!mesh.FillDrawBuffers(buffers, bindings.sourceMask, additionalStreams, 0) || buffers.indexBuffer == nullptr)
    {
        return;
    }
    DrawMeshFromBuffers(buffers, mesh, bindings, submesh);
}

void DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh, const ShaderChannelBindings& bindings,
                         int32_t submesh)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    const uint32_t count = mesh.GetSubMeshCount();
    // With 3 submeshes, 1 stays 1, 7 becomes 2, and -1 turns into 0xFFFFFFFF and becomes 2 as
    // well. A count of 0 is handled apart because count - 1 would wrap around.
    const uint32_t index = count == 0 ? 0 : std::min(uint32_t(submesh), count - 1);
    const bool tessellation = device->IsShaderActive(kShaderHull) || device->IsShaderActive(kShaderDomain);
    const DrawBuffersRange range = mesh.GetSubMeshForDrawing(index, tessellation);
    if (range.vertexCount == 0)
    {
        return;
    }
    device->DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration,
                        bindings);
}

void DrawMeshThroughDynamicVBO(const ShaderChannelBindings& bindings, Mesh& mesh, uint32_t channelMask)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    const VertexData& data = mesh.GetVertexData();
    // The copy below reads the block as the default layout of the mask; any other layout (several
    // streams, other formats, further channels) would be read past or misread, so such a mesh is
    // drawn from its own buffers.
    if (GetGraphicsCaps().drawMeshesFromOwnBuffers != 0 || !HasDefaultLayoutForMask(data, channelMask))
    {
        DrawMeshWithChannelBindings(bindings, mesh, 0, nullptr);
        return;
    }
    // Fetched before a chunk is taken, so that leaving here leaves no chunk open.
    VertexFormatManager* formats = GetVertexFormatManager();
    if (formats == nullptr)
    {
        return;
    }
    const uint32_t vertexSize = GetVertexSizeForMask(channelMask);
    const uint32_t vertexCount = mesh.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(vertexSize, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
    {
        return;
    }
    // One straight copy is enough because the layout check has shown that the stride equals
    // vertexSize and that stream 0 begins at the start of the block. Four vertices of 32 bytes are
    // 128 bytes.
    std::memcpy(vertices, data.GetDataPtr(), size_t(vertexCount) * vertexSize);
    if (indexCount != 0 && indices != nullptr)
    {
        // Indices are 16 bits wide. Those of all submeshes are copied together and drawn as one
        // list.
        std::memcpy(indices, mesh.GetIndexData(), size_t(indexCount) * sizeof(uint16_t));
    }
    // The chunk is handed back with the counts written into it before DrawChunk draws it. Nothing
    // between GetChunk and this call returns early, and a new exit there would have to release the
    // chunk too.
    vbo.ReleaseChunk(vertexCount, indexCount);
    VertexFormat* format = formats->GetVertexFormatForChannelMask(channelMask);
    vbo.DrawChunk(bindings, format->GetVertexDeclaration(channelMask, nullptr));
}

void DrawMeshNow(const ShaderChannelBindings& bindings, Mesh& mesh, const Matrix4x4f& matrix, int32_t submesh,
                 uint32_t transformType)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    // Both matrices are held by value, since the setters below overwrite the device's own.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    Matrix4x4f cameraView;
    // `cameraView` is used only when the query answers true; otherwise the device's view stays as
    // it is.
    if (g_CurrentCameraViewQuery != nullptr && g_CurrentCameraViewQuery(cameraView))
    {
        device->SetViewMatrix(cameraView);
    }
    device->SetWorldMatrixAndType(matrix, transformType);
    // -1 has to be resolved here: passed on, it would be clamped to the last submesh and only that
    // one drawn. A mesh without submeshes draws nothing on this path.
    if (submesh == -1)
    {
        const int32_t count = int32_t(mesh.GetSubMeshCount());
        for (int32_t i = 0; i < count; ++i)
        {
            DrawMeshWithChannelBindings(bindings, mesh, i, nullptr);
        }
    }
    else
    {
        DrawMeshWithChannelBindings(bindings, mesh, submesh, nullptr);
    }
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

void DrawMeshNow(const ShaderChannelBindings& bindings, Mesh& mesh, const Vector3f& position,
                 const Quaternionf& rotation, int32_t submesh)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNow(bindings, mesh, matrix, submesh, 0);
}

void DrawProceduralIndirect(int32_t topology, const ComputeBuffer* arguments, int32_t argumentsOffset)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (caps.hasComputeShaders == 0 || caps.hasIndirectDraw == 0)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    // The null test comes first because the ID is read through the pointer. An ID of 0 means there
    // is no GPU buffer to take arguments from.
    if (arguments == nullptr || arguments->GetBufferID() == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, arguments->GetBufferID(), argumentsOffset);
    // The CPU does not see what the GPU draws: one of each count stands for it.
    GfxDeviceStats::DrawStats& stats = device.GetFrameStats().m_Draw;
    ++stats.drawCalls;
    for (int32_t& counter : stats.drawCounters)
    {
        ++counter;
    }
}

void SetCurrentCameraViewQuery(CurrentCameraViewQuery query)
{
    g_CurrentCameraViewQuery = query;
}

bool GetCurrentCameraView(Matrix4x4f& worldToCamera)
{
    return g_CurrentCameraViewQuery != nullptr && g_CurrentCameraViewQuery(worldToCamera);
}

void SetClearShaderSource(ClearShaderSource source)
{
    g_ClearShaderSource = source;
    // The earlier passes are forgotten, not deleted; they still belong to whoever supplied them.
    // Without this reset the next clear would go on using the previous source's answer.
    g_ClearShader = nullptr;
    g_ClearShaderAsked = false;
}

void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil,
                       const Prismark::PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    int32_t viewport[4];
    device.GetViewport(viewport);
    int32_t width = 0;
    int32_t height = 0;
    GetCurrentTargetSize(device, width, height);
    // On a 1920 x 1080 target the viewport 0, 0, 1920, 1080 counts as whole, while 0, 0, 960, 1080
    // does not and needs a device that can clear any viewport.
    const bool wholeTarget = viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height;
    if (GetGraphicsCaps().hasClearAnyViewport != 0 || wholeTarget)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    ClearWithShader(clearFlags, color, sheet);
}

void ClearWithShader(uint32_t clearFlags, const float color[4], const Prismark::PropertySheet* sheet)
{
    ClearShaderPasses* shader = GetClearShaderPasses();
    // Three flag bits give eight combinations with one pass for each, so the index below, from 0
    // to 7, is within range once this check has passed. Flags of 0x0D, for example, pick pass 5.
    if (shader == nullptr || shader->GetPassCount() != 8)
    {
        return;
    }
    const ShaderChannelBindings* bindings = shader->ApplyPass(int32_t(clearFlags & 7), sheet);
    // Wireframe and matrices have not been touched yet, so there is nothing to put back on this
    // exit.
    if (bindings == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Wireframe would leave the inside of the quad uncleared; the stencil state stays, since the
    // passes that clear stencil set it.
    const bool wireframe = device.GetWireframe();
    if (wireframe)
    {
        device.SetWireframe(false);
    }
    {
        // The inner block ends the life of this object straight after the quad, before wireframe
        // is switched on again.
        DeviceMatrixScope matrices(device);
        // The 100 here and the z of -100 in the vertices below belong together; changing one
        // without the other moves the quad within the depth range or out of it.
        LoadFullScreenOrthoMatrix(0, device, -1.0f, 100.0f);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
        device.ImmediateBegin(kPrimitiveQuads, bindings);
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    if (wireframe)
    {
        device.SetWireframe(true);
    }
}

// Sets no matrices: the caller must already have loaded a projection under which the unit square
// fills the target.
void DrawFullScreenQuad(GfxDevice& device, const ShaderChannelBindings& bindings, bool flip, float u, float v)
{
    // `a` is the vertical coordinate at y = 0 and `b` the one at y = 1. With v = 1 they are 0 and
    // 1, or 1 and 0 when flipped; u is the same either way.
    const float a = flip ? v : 0.0f;
    const float b = flip ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads, &bindings);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Texture coordinates are current state that the next vertex picks up, so each pair of calls
    // must stay in this order.
    device.ImmediateTexCoordAll(0.0f, a, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, b, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, b, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, a, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}
