/*
 * Gives callers memory to fill with vertices and indices, then draws from it. GetChunk hands out
 * the memory, ReleaseChunk fixes how much of it was used, and DrawChunk draws what was released,
 * so the calls belong in that order. Each step asks the owner for its stream again: with one, the
 * work becomes stream commands; without one, it goes to the real device's buffer. The stride, the
 * render mode and m_HasData carry the state from one step to the next.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include <algorithm>

namespace
{
constexpr uint32_t kStreamingChunk = 4096;

void WriteCommandId(ThreadedStreamBuffer& stream, uint32_t id)
{
    const void* none[kMaxGfxCommandFields] = {};
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(id), none);
}

template <class T>
void FreeStorage(std::vector<T>& values)
{
    // Swapping with an empty temporary hands over the capacity too, which clear() would keep.
    std::vector<T>().swap(values);
}
} // namespace

ThreadedDynamicVBO::ThreadedDynamicVBO(ThreadedDynamicVBOOwner& owner)
    : m_Owner(owner)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                                  void** vertices, void** indices)
{
    if (m_Owner.GetSerializingStream() == nullptr)
    {
        return GetRealGfxDevice().GetDynamicVBO().GetChunk(stride, maxVertices, maxIndices, topology, vertices,
                                                           indices);
    }
    m_Stride = stride;
    m_RenderMode = topology;
    // Widening the stride first keeps the product from wrapping at 32 bits.
    m_Vertices.resize(size_t(stride) * maxVertices);
    *vertices = m_Vertices.data();
    if (maxIndices != 0)
    {
        m_Indices.resize(maxIndices);
        if (indices != nullptr)
        {
            *indices = m_Indices.data();
        }
    }
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    ThreadedStreamBuffer* stream = m_Owner.GetSerializingStream();
    if (stream == nullptr)
    {
        GetRealGfxDevice().GetDynamicVBO().ReleaseChunk(vertexCount, indexCount);
        return;
    }
    // More than was asked for cannot have been written.
    vertexCount = std::min<uint32_t>(vertexCount, m_Stride != 0 ? uint32_t(m_Vertices.size() / m_Stride) : 0u);
    // Same limit as for the vertices: with room for 300 indices, a count of 400 is cut to 300.
    indexCount = std::min<uint32_t>(indexCount, uint32_t(m_Indices.size()));
    // A non-empty m_Indices means that indices were asked for, since the last release emptied it.
    // A chunk without indices therefore passes with indexCount 0.
    const bool send = vertexCount != 0 && !(!m_Indices.empty() && indexCount == 0);
    m_HasData = send;
    if (send)
    {
        WriteCommandId(*stream, Cmd_DynamicVBOChunk);
        DynamicVBOChunkHeader header;
        header.stride = int32_t(m_Stride);
        header.vertexCount = vertexCount;
        header.indexCount = int32_t(indexCount);
        header.renderMode = uint32_t(m_RenderMode);
        stream->WriteValueType(header);
        stream->WriteStreamingData(m_Vertices.data(), vertexCount * m_Stride, 4, kStreamingChunk);
        if (indexCount != 0)
        {
            stream->WriteStreamingData(m_Indices.data(), indexCount * 2u, 4, kStreamingChunk);
        }
        stream->SubmitWrites();
    }
    FreeStorage(m_Vertices);
    FreeStorage(m_Indices);
}

void ThreadedDynamicVBO::DrawChunk(const ShaderChannelBindings& bindings, VertexDeclaration* declaration)
{
    auto* threaded = static_cast<ThreadedVertexDeclaration*>(declaration);
    ThreadedStreamBuffer* stream = m_Owner.GetSerializingStream();
    if (stream == nullptr)
    {
        // A declaration whose real one was never made is not handed on.
        if (threaded != nullptr && threaded->realDeclaration != nullptr)
        {
            GetRealGfxDevice().GetDynamicVBO().DrawChunk(bindings, threaded->realDeclaration);
        }
        return;
    }
    if (!m_HasData)
    {
        return;
    }
    // Runs before the command id is written, so anything the owner writes comes ahead of the draw
    // and not inside it.
    m_Owner.BeforeDrawCall();
    WriteCommandId(*stream, Cmd_DynamicVBODraw);
    DynamicVBODrawBlock block;
    block.bindings = bindings;
    // The proxy is sent, not its realDeclaration, which may still be unset on this thread.
    block.declaration = threaded;
    stream->WriteValueType(block);
    stream->SubmitWrites();
}
