#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstdint>
#include <vector>

class ThreadedStreamBuffer;

// What the dynamic vertex buffer asks of the device client that owns it. Main thread.
class ThreadedDynamicVBOOwner
{
public:
    virtual ~ThreadedDynamicVBOOwner() = default;
    // The stream operations are written into while the client serializes; none otherwise.
    virtual ThreadedStreamBuffer* GetSerializingStream() = 0;
    virtual void BeforeDrawCall() = 0;
};

// The client's dynamic vertex buffer. While the client serializes, the caller writes into memory of
// the main thread, and a released chunk travels through the stream (streamed, so a chunk larger
// than the ring passes while the render thread reads it) to the real device's buffer; otherwise
// every step goes straight to the real device's buffer. The areas are freed at every release, so
// nothing stays allocated between frames.
class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(ThreadedDynamicVBOOwner& owner);

    // Serializing, always true, also for maxVertices 0; `indices` is left alone for maxIndices 0.
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology, void** vertices,
                  void** indices) override;
    // Serializing, a chunk of 0 vertices, or of 0 indices after indices were asked for, is neither
    // sent nor drawn.
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    // The declaration is the client's ThreadedVertexDeclaration.
    void DrawChunk(const ShaderChannelBindings& bindings, VertexDeclaration* declaration) override;

private:
    ThreadedDynamicVBOOwner& m_Owner;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Stride = 0;
    int32_t m_RenderMode = 0;
    bool m_HasData = false;
};
