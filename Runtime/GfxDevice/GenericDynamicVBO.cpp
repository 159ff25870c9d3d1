/*
 * Streams short-lived geometry through one vertex and one index buffer, a chunk at a time, in the
 * order GetChunk, ReleaseChunk, DrawChunk. GetChunk sizes the buffers, picks the write offsets and
 * hands out memory to fill; ReleaseChunk ends the writes and records where the chunk lies;
 * DrawChunk turns those byte offsets into a draw range. The write offsets say where new data goes,
 * while the chunk offsets keep the start of the released chunk. Quads that need conversion get
 * their triangle indices at release, when the final counts are known.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

#include <algorithm>

namespace
{
// 16-bit indices name vertices 0 to 65535.
constexpr uint32_t kMaxQuadVertices = 65536;

// Doubles from 1, so 0 gives 1, 1500 gives 2048 and an exact power such as 1024 stays as it is.
size_t NextPowerOfTwoAtLeast(size_t value)
{
    size_t power = 1;
    while (power < value)
    {
        power <<= 1;
    }
    return power;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t mode, size_t vertexBytes, size_t indexBytes)
    : m_Device(device)
    , m_Mode(mode)
    , m_QuadIndices(kMemGfxDevice)
{
    // Results of the initial sizing are not checked here: GetChunk reserves again and fails if a
    // buffer is missing or too small.
    m_IndexBuffer = m_Device.CreateIndexBuffer();
    ReserveIndices(indexBytes);
    m_VertexBuffer = m_Device.CreateVertexBuffer();
    ReserveVertices(vertexBytes);
}

// The device is held by reference and used here, so it must outlive this object.
GenericDynamicVBO::~GenericDynamicVBO()
{
    m_Device.DeleteVertexBuffer(m_VertexBuffer);
    m_Device.DeleteIndexBuffer(m_IndexBuffer);
}

size_t GenericDynamicVBO::CapacityFor(size_t capacity, size_t bytes) const
{
    // Exact modes also shrink: any size other than the current one leads to a resize.
    if (ExactSize())
    {
        return bytes;
    }
    // Growing modes never shrink: with 1500 bytes wanted, a capacity of 1024 becomes 2048 and one
    // of 4096 stays.
    return capacity < bytes ? NextPowerOfTwoAtLeast(bytes) : capacity;
}

bool GenericDynamicVBO::ReserveVertices(size_t bytes)
{
    if (m_VertexBuffer == nullptr)
    {
        return false;
    }
    const size_t capacity = m_VertexBuffer->GetBufferSize();
    const size_t wanted = CapacityFor(capacity, bytes);
    if (wanted != capacity)
    {
        m_Device.UpdateVertexBuffer(m_VertexBuffer, m_Mode, 0, wanted, nullptr, 0);
    }
    // The size is read back from the buffer, so a resize that did not take effect is reported as
    // failure.
    return m_VertexBuffer->GetBufferSize() >= bytes;
}

bool GenericDynamicVBO::ReserveIndices(size_t bytes)
{
    if (m_IndexBuffer == nullptr)
    {
        return false;
    }
    const size_t capacity = m_IndexBuffer->GetBufferSize();
    const size_t wanted = CapacityFor(capacity, bytes);
    if (wanted != capacity)
    {
        m_Device.UpdateIndexBuffer(m_IndexBuffer, m_Mode, 0, wanted, nullptr, 0);
    }
    return m_IndexBuffer->GetBufferSize() >= bytes;
}

void GenericDynamicVBO::PlaceInRing(size_t& offset, size_t bytes, size_t capacity) const
{
    // A wrap would renew the buffer's storage on devices that keep it; a GL buffer renames itself on
    // the next write instead.
    if (offset + bytes >= capacity)
    {
        // Reaching the end exactly also wraps: at capacity 1024 and offset 768, 256 bytes go to 0
        // but 255 stay at 768. Callers reserve first, so the chunk fits from 0.
        offset = 0;
    }
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                                 void** vertices, void** indices)
{
    // Cleared before any early return, so a ReleaseChunk after a failed GetChunk ends no write and
    // leaves an empty chunk.
    m_Locked = false;
    // A stride of 0 would ask the device for a write of 0 bytes, which means the whole buffer.
    if (maxVertices == 0 || stride == 0 || vertices == nullptr)
    {
        return false;
    }
    m_Stride = stride;
    m_Topology = topology;
    m_Indexed = maxIndices != 0;
    m_ConvertQuads = topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads;
    if (m_ConvertQuads && !m_Indexed && maxVertices > kMaxQuadVertices)
    {
        // Triangle indices past 65535 would wrap and draw the wrong vertices.
        ErrorString(
            FormatString("Dynamic vertex buffer: %u quad vertices need triangle indices past 65535", maxVertices)
                .c_str());
        return false;
    }
    size_t indexBytes = size_t(maxIndices) * 2;
    if (m_ConvertQuads && m_Indexed)
    {
        // The caller's quad indices go to the scratch array; triangle indices are written at release.
        m_QuadIndices.resize_uninitialized(maxIndices);
        indexBytes = 0;
    }
    const size_t vertexBytes = size_t(maxVertices) * stride;
    if (!ReserveVertices(vertexBytes) || !ReserveIndices(indexBytes))
    {
        return false;
    }
    if (m_Mode == kDynamicVBORing)
    {
        // DrawChunk divides the byte offset by the stride to get a vertex number, so the chunk
        // must start on a multiple of it. Offset 100 with stride 24 has remainder 4 and moves by
        // 20 to 120, vertex 5.
        if (stride != 0 && m_VertexWriteOffset % stride != 0)
        {
            m_VertexWriteOffset += stride - m_VertexWriteOffset % stride;
        }
        // Wrapping comes after the alignment, and keeps it, since 0 is a multiple of every stride.
        PlaceInRing(m_VertexWriteOffset, vertexBytes, m_VertexBuffer->GetBufferSize());
        if (indexBytes > 0)
        {
            PlaceInRing(m_IndexWriteOffset, indexBytes, m_IndexBuffer->GetBufferSize());
        }
    }
    else
    {
        m_VertexWriteOffset = 0;
        m_IndexWriteOffset = 0;
    }

    void* vertexMemory = m_Device.BeginWriteVertices(m_VertexBuffer, m_VertexWriteOffset, vertexBytes);
    if (vertexMemory == nullptr)
    {
        return false;
    }
    void* indexMemory = nullptr;
    if (indexBytes > 0)
    {
        indexMemory = m_Device.BeginWriteIndices(m_IndexBuffer, m_IndexWriteOffset, indexBytes);
        if (indexMemory == nullptr)
        {
            // The vertex write has already begun and must be ended here; with m_Locked still
            // false, ReleaseChunk would not do it.
            m_Device.EndWriteVertices(m_VertexBuffer, 0);
            return false;
        }
    }
    else if (m_ConvertQuads && m_Indexed)
    {
        indexMemory = m_QuadIndices.data();
    }
    *vertices = vertexMemory;
    if (indices != nullptr)
    {
        *indices = indexMemory;
    }
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    m_Locked = true;
    return true;
}

void GenericDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Locked)
    {
        // Nothing is mapped, so nothing may be ended; the chunk draws nothing.
        m_VertexCount = 0;
        m_IndexCount = 0;
        return;
    }
    // A second release without a new GetChunk takes the branch above and empties the chunk.
    m_Locked = false;
    if (vertexCount > m_MaxVertices || indexCount > m_MaxIndices)
    {
        // More than was reserved was written past the mapping; only the reserved part is kept.
        ErrorString(FormatString("Dynamic vertex buffer: released %u vertices and %u indices, but only %u and %u "
                                 "were reserved",
                                 vertexCount, indexCount, m_MaxVertices, m_MaxIndices)
                        .c_str());
        vertexCount = std::min(vertexCount, m_MaxVertices);
        indexCount = std::min(indexCount, m_MaxIndices);
    }
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;

    const size_t vertexBytes = size_t(vertexCount) * m_Stride;
    m_Device.EndWriteVertices(m_VertexBuffer, vertexBytes);
    // Taken before the write offset advances. The advance covers only released vertices, so in
    // ring mode the unused part of a reservation is available to the next chunk.
    m_ChunkVertexOffset = m_VertexWriteOffset;
    m_VertexWriteOffset += vertexBytes;

    if (m_ConvertQuads)
    {
        // Reads the scratch indices, so they are cleared only afterwards. No index write is open
        // at this point on the conversion path.
        WriteQuadTriangles();
        m_QuadIndices.clear();
        return;
    }
    if (m_Indexed)
    {
        const size_t indexBytes = size_t(indexCount) * 2;
        m_Device.EndWriteIndices(m_IndexBuffer, indexBytes);
        m_ChunkIndexOffset = m_IndexWriteOffset;
        m_IndexWriteOffset += indexBytes;
    }
}

void GenericDynamicVBO::WriteQuadTriangles()
{
    const uint32_t count = m_Indexed ? m_IndexCount : m_VertexCount;
    // Leftover corners are dropped: 10 indices make 2 quads, hence 12 triangle indices in 24
    // bytes.
    const uint32_t quads = count / 4;
    const size_t bytes = size_t(quads) * 12;
    uint16_t* out = nullptr;
    // GetChunk set aside no index space for converted quads, so it is reserved here from the
    // released count.
    if (quads > 0 && ReserveIndices(bytes))
    {
        if (m_Mode == kDynamicVBORing)
        {
            PlaceInRing(m_IndexWriteOffset, bytes, m_IndexBuffer->GetBufferSize());
        }
        else
        {
            m_IndexWriteOffset = 0;
        }
        out = static_cast<uint16_t*>(m_Device.BeginWriteIndices(m_IndexBuffer, m_IndexWriteOffset, bytes));
    }
    if (out == nullptr)
    {
        // Zero counts make DrawChunk skip the chunk when there is no whole quad or no index
        // memory.
        m_VertexCount = 0;
        m_IndexCount = 0;
        return;
    }
    for (uint32_t quad = 0; quad < quads; ++quad)
    {
        uint16_t q[4];
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            // Numbers count from the chunk's own first vertex; DrawChunk adds the chunk's position
            // as the base vertex.
            q[corner] = m_Indexed ? m_QuadIndices[quad * 4 + corner] : uint16_t(quad * 4 + corner);
        }
        uint16_t* triangle = out + quad * 6;
        // Both triangles share the diagonal from corner 0 to corner 2 and keep the quad's winding:
        // unindexed quad 1 has corners 4, 5, 6, 7 and gives 4, 5, 6 and 4, 6, 7.
        triangle[0] = q[0];
        triangle[1] = q[1];
        triangle[2] = q[2];
        triangle[3] = q[0];
        triangle[4] = q[2];
        triangle[5] = q[3];
    }
    // From here on the chunk is an indexed triangle list, even if it was requested as unindexed
    // quads; the next GetChunk sets these fields anew.
    m_Topology = kPrimitiveTriangles;
    m_Indexed = true;
    m_IndexCount = quads * 6;
    m_Device.EndWriteIndices(m_IndexBuffer, bytes);
    m_ChunkIndexOffset = m_IndexWriteOffset;
    m_IndexWriteOffset += bytes;
}

void GenericDynamicVBO::DrawChunk(const ShaderChannelBindings& bindings, VertexDeclaration* declaration)
{
    if ((m_Indexed && m_IndexCount == 0) || m_VertexCount == 0 || m_VertexBuffer == nullptr)
    {
        return;
    }
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = m_Stride;
    DrawBuffersRange range;
    range.topology = m_Topology;
    range.vertexCount = int32_t(m_VertexCount);
    // The division is exact because GetChunk aligned the offset: byte 120 at stride 24 is vertex
    // 5.
    const int32_t firstVertex = m_Stride != 0 ? int32_t(m_ChunkVertexOffset / m_Stride) : 0;
    if (m_Indexed)
    {
        range.indexCount = int32_t(m_IndexCount);
        range.firstIndexByte = int32_t(m_ChunkIndexOffset);
        range.baseVertex = firstVertex;
    }
    else
    {
        range.firstVertex = firstVertex;
    }
    m_Device.DrawBuffers(m_Indexed ? m_IndexBuffer : nullptr, &stream, 1, &range, 1, declaration, bindings);
}
