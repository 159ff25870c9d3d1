/*
 * Gives an engine vertex or index buffer its GL storage, borrowed from BufferPoolGLES and
 * exchanged when it is too small or still in flight. Data arrives in one piece through Update or
 * through a BeginWrite and EndWrite pair, which maps the GL buffer or fills a CPU copy that
 * EndWrite uploads. m_Mapped and m_WriteOffset carry the chosen path from the first call to the
 * second, so such pairs must not overlap on one buffer.
 */
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"

#include <algorithm>

int32_t VertexBufferUsageMapperGLES::Map(int32_t mode)
{
    switch (mode)
    {
        case 0:
            return kBufferUsageStaticVertices;
        case 3:
            return kBufferUsageTransformFeedback;
        default:
            return kBufferUsageDynamicVertices;
    }
}

int32_t IndexBufferUsageMapperGLES::Map(int32_t mode)
{
    return mode == 0 ? kBufferUsageStaticIndices : kBufferUsageDynamicIndices;
}

namespace
{
bool CanMapBuffersGLES()
{
    return gGraphicsCapsGLES != nullptr && gGraphicsCapsGLES->hasMapBufferRange;
}
} // namespace

template <class Base, class Mapper>
DrawBufferGLES<Base, Mapper>::DrawBufferGLES()
    : m_CpuCopy(kMemGfxDevice)
{
}

template <class Base, class Mapper>
DrawBufferGLES<Base, Mapper>::~DrawBufferGLES()
{
    ReleaseDataBuffer();
}

template <class Base, class Mapper>
void DrawBufferGLES<Base, Mapper>::ReleaseDataBuffer()
{
    if (m_DataBuffer != nullptr)
    {
        BufferPoolGLES::Get().Release(m_DataBuffer);
        m_DataBuffer = nullptr;
    }
}

template <class Base, class Mapper>
void DrawBufferGLES<Base, Mapper>::EnsureDataBuffer(size_t size)
{
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    // A buffer last used in frame 10 counts as in flight in frames 10 and 11; from frame 12 it is
    // written in place if it is large enough.
    if (m_DataBuffer != nullptr && (size_t(m_DataBuffer->GetSize()) < size || pool.IsInFlight(*m_DataBuffer)))
    {
        ReleaseDataBuffer();
    }
    if (m_DataBuffer == nullptr)
    {
        m_DataBuffer = pool.Acquire(int32_t(size), m_Usage);
        // Transform feedback writes the buffer on the GPU, so its storage must exist up front.
        if (m_Usage == kBufferUsageTransformFeedback)
        {
            m_DataBuffer->EnsureAllocated(int32_t(size));
        }
    }
}

template <class Base, class Mapper>
void DrawBufferGLES<Base, Mapper>::Update(int32_t mode, int32_t secondValue, size_t size, const void* data)
{
    m_SecondValue = secondValue;
    // A GL buffer keeps the usage it was acquired with, and EnsureDataBuffer checks only size and
    // flight, so a mode change has to give the old one up here.
    if (mode != m_Mode)
    {
        m_Mode = mode;
        m_Usage = Mapper::Map(mode);
        ReleaseDataBuffer();
    }
    this->m_BufferSize = size;
    EnsureDataBuffer(size);
    m_DataBuffer->Upload(0, int32_t(size), data);
}

template <class Base, class Mapper>
DataBufferGLES* DrawBufferGLES<Base, Mapper>::EnsureStorage()
{
    EnsureDataBuffer(this->m_BufferSize);
    m_DataBuffer->EnsureAllocated(int32_t(this->m_BufferSize));
    return m_DataBuffer;
}

template <class Base, class Mapper>
void* DrawBufferGLES<Base, Mapper>::BeginWrite(size_t offset, size_t size)
{
    if (size == 0)
    {
        size = this->m_BufferSize;
    }
    if (CanMapBuffersGLES())
    {
        m_Mapped = true;
        EnsureDataBuffer(offset + size);
        return m_DataBuffer->Map(int32_t(offset), int32_t(size));
    }
    // A write past the buffer's size still lands inside the copy.
    const size_t needed = std::max(size_t(this->m_BufferSize), offset + size);
    if (m_CpuCopy.size() < needed)
    {
        m_CpuCopy.resize_uninitialized(needed);
    }
    // EndWrite receives only a byte count, so the start of the range is remembered here.
    m_WriteOffset = offset;
    return m_CpuCopy.data() + offset;
}

template <class Base, class Mapper>
void DrawBufferGLES<Base, Mapper>::EndWrite(size_t bytesWritten)
{
    if (m_Mapped)
    {
        m_DataBuffer->Flush(0, int32_t(bytesWritten));
        m_DataBuffer->Unmap();
        m_Mapped = false;
        return;
    }
    // The GL buffer is chosen only now, so a write through the copy leaves the current one alone
    // until its bytes are complete.
    EnsureDataBuffer(m_WriteOffset + bytesWritten);
    m_DataBuffer->Upload(int32_t(m_WriteOffset), int32_t(bytesWritten), m_CpuCopy.data() + m_WriteOffset);
    if (m_Mode == 0)
    {
        m_CpuCopy.clear();
    }
}

// The member bodies are visible only here, so a further pair of base and mapper needs its own
// instantiation.
template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES()
{
    // Clear has to run in this destructor, while virtual calls still reach this class's
    // DestroyVertexDeclaration; in the base destructor they no longer would.
    Clear();
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return new VertexDeclarationGLES(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}
