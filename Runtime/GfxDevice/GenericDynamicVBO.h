#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;

// Buffer modes of the generic dynamic buffer; the mode is also the usage its buffers are sized with.
enum GenericDynamicVBOMode : int32_t
{
    kDynamicVBOExactSize = 1,
    kDynamicVBORing = 2,
    kDynamicVBOExactSizeAlt = 4,
};

// A dynamic vertex buffer that works on any device through its ordinary buffer operations. Exact-size
// modes (1, 4) resize the buffers to every chunk; the ring mode (2) places chunks one after another in
// buffers grown to powers of two; any other mode grows to powers of two and writes every chunk from
// the start. Quads become triangles on devices without native quads.
class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int32_t mode, size_t vertexBytes, size_t indexBytes);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology, void** vertices,
                  void** indices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const ShaderChannelBindings& bindings, VertexDeclaration* declaration) override;

    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }

    IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

    size_t GetVertexWriteOffset() const { return m_VertexWriteOffset; }

    size_t GetChunkVertexOffset() const { return m_ChunkVertexOffset; }

private:
    bool ReserveVertices(size_t bytes);
    bool ReserveIndices(size_t bytes);
    size_t CapacityFor(size_t capacity, size_t bytes) const;

    bool ExactSize() const { return m_Mode == kDynamicVBOExactSize || m_Mode == kDynamicVBOExactSizeAlt; }

    // Ring mode: a chunk that would reach the end starts the buffer over.
    void PlaceInRing(size_t& offset, size_t bytes, size_t capacity) const;
    void WriteQuadTriangles();

    GfxDevice& m_Device;
    int32_t m_Mode;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_IndexBuffer = nullptr;
    size_t m_VertexWriteOffset = 0;
    size_t m_IndexWriteOffset = 0;
    size_t m_ChunkVertexOffset = 0;
    size_t m_ChunkIndexOffset = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    int32_t m_Topology = 0;
    bool m_Indexed = false;
    bool m_Locked = false;
    bool m_ConvertQuads = false;
    dynamic_array<uint16_t> m_QuadIndices;
};
