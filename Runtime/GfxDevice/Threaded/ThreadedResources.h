#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <new>

class GfxDevice;
struct Matrix4x4f;
class ThreadedStreamBuffer;

namespace Prismark
{
struct TextureStageDesc;
class PropertySheet;
} // namespace Prismark

// What the threaded client hands back for a state description: the copy (12 bytes, or 2 for a
// depth state) and the real device's interned state, null until it is made.
struct ThreadedDeviceState
{
    uint8_t description[12] = {};
    const void* realState = nullptr;
};

// What the client keeps of an index or vertex buffer: the last update's usage and mode, the area
// handed out while serializing, and the real buffer (null until it is made).
template <class RealBuffer>
class ThreadedBuffer : public RealBuffer
{
public:
    void SetStoredSize(size_t size) { this->m_BufferSize = size; }

    int32_t usage = 0;
    int32_t mode = 0;
    // Handed out by BeginWriteIndices or BeginWriteVertices while serializing; null otherwise.
    void* staging = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    RealBuffer* realBuffer = nullptr;
};

class ThreadedIndexBuffer final : public ThreadedBuffer<IndexBuffer>
{
};

class ThreadedVertexBuffer final : public ThreadedBuffer<VertexBuffer>
{
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    bool created = false;
};

// What follows Cmd_DynamicVBOChunk: the chunk's shape at the current position, then its vertex
// bytes (vertex count x stride) and, with indices, its 16-bit indices, both streamed.
struct DynamicVBOChunkHeader
{
    int32_t stride = 0;
    uint32_t vertexCount = 0;
    int32_t indexCount = 0;
    uint32_t renderMode = 0;
};

// What follows Cmd_DynamicVBODraw, 8-aligned: the channel record and the client's declaration.
struct DynamicVBODrawBlock
{
    ShaderChannelBindings bindings;
    ThreadedVertexDeclaration* declaration = nullptr;
};

static_assert(sizeof(DynamicVBOChunkHeader) == 16);
static_assert(sizeof(DynamicVBODrawBlock) == 48);

// The client's declarations: one ThreadedVertexDeclaration per channel layout, kept as long as
// the cache.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int32_t GetBoneCount() const { return boneCount; }

    int32_t boneCount = 0;
    GPUSkinPoseBuffer* realBuffer = nullptr;
};

// A surface record is a surface to its callers; a back-buffer record whose real surface is null
// stands for the real device's own back-buffer surface.
struct ThreadedRenderSurface : RenderSurfaceBase
{
    RenderSurfaceRef realSurface = nullptr;
    int32_t depthFormat = 0;
    int32_t surfaceState = 0;
};

struct ThreadedTextureCombiners
{
    TextureCombiners* realCombiners = nullptr;
    // A copy of the stage records, 52 bytes each, in one allocation aligned to 16.
    Prismark::TextureStageDesc* stages = nullptr;
    int32_t stageCount = 0;
};

struct ThreadedComputeProgram
{
    ComputeProgramHandle realProgram{};
};

struct ThreadedConstantBuffer
{
    ConstantBufferHandle realBuffer{};
    int32_t size = 0;
};

// How one operation runs: into `stream` as a command when it is set, else on the real device at
// once. Commands that must not be replayed set *recordingFailed when it is given.
struct GfxProxyMode
{
    ThreadedStreamBuffer* stream = nullptr;
    bool* recordingFailed = nullptr;
    // The stream is a display list's recording: data blocks are always copied inline.
    bool recording = false;
};

// The client's resource half: the four state maps, the back-buffer records, and the create,
// update, use and delete paths of every proxy record. Records are allocated on the graphics-thread
// label; a record deleted while serializing is freed by the render thread when it runs the delete
// command, one deleted directly at once.
class ThreadedResources
{
public:
    explicit ThreadedResources(GfxDevice& realDevice);
    ~ThreadedResources();
    ThreadedResources(const ThreadedResources&) = delete;
    ThreadedResources& operator=(const ThreadedResources&) = delete;

    ThreadedDeviceState* CreateBlendState(const GfxProxyMode& mode, const BlendStateDesc& desc);
    ThreadedDeviceState* CreateDepthState(const GfxProxyMode& mode, const DepthStateDesc& desc);
    ThreadedDeviceState* CreateStencilState(const GfxProxyMode& mode, const StencilStateDesc& desc);
    ThreadedDeviceState* CreateRasterState(const GfxProxyMode& mode, const RasterStateDesc& desc);
    void SetBlendState(const GfxProxyMode& mode, const ThreadedDeviceState* state, float alphaRef);

    ThreadedIndexBuffer* CreateIndexBuffer(const GfxProxyMode& mode);
    void UpdateIndexBuffer(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer, int32_t usage, int32_t updateMode,
                           size_t size, const void* data, uint32_t flags);
    void* BeginWriteIndices(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer, size_t offset, size_t size);
    void EndWriteIndices(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer, size_t bytesWritten);
    void DeleteIndexBuffer(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer);

    ThreadedVertexBuffer* CreateVertexBuffer(const GfxProxyMode& mode);
    void UpdateVertexBuffer(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer, int32_t usage, int32_t updateMode,
                            size_t size, const void* data, uint32_t flags);
    void* BeginWriteVertices(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer, size_t offset, size_t size);
    void EndWriteVertices(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer, size_t bytesWritten);
    void DeleteVertexBuffer(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer);

    RenderSurfaceRef CreateRenderColorSurface(const GfxProxyMode& mode, TextureID texture, int32_t width,
                                              int32_t height, int32_t samples, int32_t depth, int32_t dimension,
                                              int32_t format, uint32_t flags);
    RenderSurfaceRef CreateRenderDepthSurface(const GfxProxyMode& mode, TextureID texture, int32_t width,
                                              int32_t height, int32_t samples, int32_t dimension, int32_t depthFormat,
                                              uint32_t flags);
    // Clears the caller's handle in both modes.
    void DestroyRenderSurface(const GfxProxyMode& mode, RenderSurfaceRef& surface);
    void SetRenderTargets(const GfxProxyMode& mode, const RenderTargetBinding& binding);

    // None, with nothing written or allocated, for more stages than the device has or a combine
    // mode the real device rejects.
    ThreadedTextureCombiners* CreateTextureCombiners(const GfxProxyMode& mode, int32_t stageCount,
                                                     const Prismark::TextureStageDesc* stages,
                                                     const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                                     bool usesAddSpecular);
    void DeleteTextureCombiners(const GfxProxyMode& mode, ThreadedTextureCombiners*& combiners);

    // Threaded: the first request of a layout sends the declaration to be made on the render thread.
    ThreadedVertexDeclaration* GetVertexDeclaration(const GfxProxyMode& mode, const VertexChannelLayout& layout);

    ThreadedGPUSkinPoseBuffer* CreateGPUSkinPoseBuffer(const GfxProxyMode& mode);
    void UpdateSkinPoseBuffer(const GfxProxyMode& mode, ThreadedGPUSkinPoseBuffer* buffer, const Matrix4x4f* bones,
                              int32_t boneCount);
    void DeleteGPUSkinPoseBuffer(const GfxProxyMode& mode, ThreadedGPUSkinPoseBuffer* buffer);

    ThreadedComputeProgram* CreateComputeProgram(const GfxProxyMode& mode, const uint8_t* code, size_t size);
    // Clears the caller's reference in both modes.
    void DestroyComputeProgram(const GfxProxyMode& mode, ThreadedComputeProgram*& program);
    // At most 16 buffers per call; more are refused with an error.
    void CreateComputeConstantBuffers(const GfxProxyMode& mode, int32_t count, const uint32_t* sizes,
                                      ThreadedConstantBuffer** out);
    // Zeroes the caller's array in both modes.
    void DestroyComputeConstantBuffers(const GfxProxyMode& mode, int32_t count, ThreadedConstantBuffer** buffers);

    ThreadedRenderSurface* GetBackBufferColor() const { return m_BackBufferColor.get(); }

    ThreadedRenderSurface* GetBackBufferDepth() const { return m_BackBufferDepth.get(); }

    // The real surface a record stands for (the device's back buffer for an unset back-buffer record).
    RenderSurfaceRef ResolveSurface(RenderSurfaceRef record) const;

private:
    using StateKey = std::array<uint8_t, 12>;
    using StateMap = std::map<StateKey, ThreadedDeviceState>;

    ThreadedDeviceState* FindOrAddState(StateMap& map, const void* desc, size_t size, bool& added);

    GfxDevice& m_RealDevice;
    ThreadedVertexDeclarationCache m_Declarations;
    StateMap m_BlendStates;
    StateMap m_DepthStates;
    StateMap m_StencilStates;
    StateMap m_RasterStates;
    std::unique_ptr<ThreadedRenderSurface> m_BackBufferColor;
    std::unique_ptr<ThreadedRenderSurface> m_BackBufferDepth;
};

// Records on the graphics-thread label, 16-aligned.
void* AllocateGfxThreadRecord(size_t size);
void FreeGfxThreadRecord(void* memory);

template <class T>
T* NewGfxThreadRecord()
{
    return new (AllocateGfxThreadRecord(sizeof(T))) T();
}

template <class T>
void DeleteGfxThreadRecord(T* record)
{
    if (record != nullptr)
    {
        record->~T();
        FreeGfxThreadRecord(record);
    }
}
