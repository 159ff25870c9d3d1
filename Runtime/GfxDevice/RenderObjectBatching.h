#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class BaseRenderer;
class Mesh;
class VertexDeclaration;
class Renderer;
class ThreadSharedObject;
struct ShaderPropertyValues;
struct VertexBufferData;

// One visible object of a run, in draw order.
struct BatchRenderObject
{
    Matrix4x4f worldMatrix;
    Renderer* renderer = nullptr; // null for a one-frame renderer, which only `source` names
    BaseRenderer* source = nullptr;
    int32_t submeshIndex = 0; // clamped to the mesh's last submesh
    // Bit 2 (mirrored) forbids dynamic batching; bit 1 with a pass that reads normals transforms
    // them by the inverse transpose.
    TransformType transformType = 0;
};

// Objects of one pass that share one material pass.
struct BatchRenderRun
{
    const BatchRenderObject* objects = nullptr;
    uint32_t count = 0;
    bool dynamicBatching = false; // the project allows dynamic batching
};

// What batching needs of an object's renderer: its mesh, its static batch (0: none) with the first
// submesh of it the renderer draws, and the additional-vertex-streams mesh.
struct RenderObjectMesh
{
    Mesh* mesh = nullptr;
    int32_t staticBatchIndex = 0;
    int32_t staticFirstSubmesh = 0;
    Mesh* additionalStreams = nullptr;
};

struct SubMeshRecord
{
    int32_t topology = kPrimitiveTriangles;
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
};

// A mesh made ready to draw with a channel mask: index buffer, streams, declaration, and the
// channels it has. `vertexData` tells shared vertex data apart.
struct MeshDrawBuffers
{
    IndexBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[4];
    int32_t streamCount = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    VertexDeclaration* declaration = nullptr;
    uint32_t availableChannels = 0;
    const void* vertexData = nullptr;
};

// The meshes and renderers behind the render objects, as batching reads them. The mesh and
// renderer modules implement it over their classes and set it; tests use small in-memory meshes.
class RenderObjectBatching
{
public:
    virtual ~RenderObjectBatching() = default;

    // No mesh: the object is skipped.
    virtual RenderObjectMesh GetRenderObjectMesh(Renderer& renderer) = 0;
    virtual const ShaderPropertyValues* GetCustomProperties(Renderer& renderer) = 0;
    // False when the mesh cannot be drawn with the mask.
    virtual bool FillDrawBuffers(Mesh& mesh, MeshDrawBuffers& out, uint32_t channelMask, Mesh* additionalStreams) = 0;
    virtual int32_t GetSubMeshCount(Mesh& mesh) = 0;
    virtual SubMeshRecord GetSubMesh(Mesh& mesh, int32_t submesh) = 0;
    // The submesh's first 16-bit index.
    virtual const uint16_t* GetSubMeshIndexData(Mesh& mesh, int32_t submesh) = 0;
    virtual DrawBuffersRange GetSubMeshDrawRange(Mesh& mesh, int32_t submesh, bool tessellationActive) = 0;
    // False when the mesh has no vertex data.
    virtual bool GetVertexDataForBatching(Mesh& mesh, VertexBufferData& out) = 0;
    // The shared vertex data with its count raised; the device's ReleaseSharedMeshData lowers it.
    virtual const ThreadSharedObject* AcquireSharedMeshData(Mesh& mesh) = 0;
    virtual void DrawMeshFromBuffers(const MeshDrawBuffers& buffers, Mesh& mesh, const ShaderChannelBindings& bindings,
                                     int32_t submesh, int32_t staticFirstSubmesh) = 0;
};

// None until the mesh module sets one; without one nothing is drawn.
void SetRenderObjectBatching(RenderObjectBatching* batching);
RenderObjectBatching* GetRenderObjectBatching();

// Small meshes only: at most 300 vertices and 900 vertex attributes of `channelMask`.
bool CanDynamicBatch(Mesh& mesh, uint32_t channelMask, int32_t vertexCount);
// The pass's mask with every channel between its lowest and highest of COLOR to TEXCOORD3 set, so
// the batched layout has no gaps there.
uint32_t GetBatchChannelMask(uint32_t passChannelMask);
// Draws the run on the current device with as few draws as it can: runs of small meshes merged
// into dynamic batches, parts of one static batch in one draw, the rest one by one.
void RenderObjectsDynamicBatched(const BatchRenderRun& run, const ShaderChannelBindings& pass);
// Parts of one statically combined mesh in one draw of several ranges.
void DrawStaticBatch(Mesh& mesh, const MeshDrawBuffers& buffers, const BatchRenderObject* objects, int32_t count,
                     const ShaderChannelBindings& pass);
