#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// Links a buffer into its device's circular list of live buffers.
struct GfxBufferListNode
{
    GfxBufferListNode* prev = nullptr;
    GfxBufferListNode* next = nullptr;

    bool IsLinked() const { return next != nullptr; }
};

// The bases of the objects a device makes; each device derives its own.
class GfxBuffer
{
public:
    GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;
    virtual ~GfxBuffer() = default;

    size_t GetBufferSize() const { return m_BufferSize; }

    GfxBufferListNode m_ListNode;

protected:
    size_t m_BufferSize = 0;
};

class IndexBuffer : public GfxBuffer
{
};

class VertexBuffer : public GfxBuffer
{
};

class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

class TextureCombiners
{
public:
    virtual ~TextureCombiners() = default;
};

// The bone matrices of GPU skinning.
class GPUSkinPoseBuffer
{
public:
    virtual ~GPUSkinPoseBuffer() = default;
};

// The device's streaming vertex and index buffer: a chunk is requested, written, released and
// then drawn.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;

    // False when no space could be had; `indices` may be none for a chunk without indices.
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology, void** vertices,
                          void** indices) = 0;
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const ShaderChannelBindings& bindings, VertexDeclaration* declaration) = 0;
};
