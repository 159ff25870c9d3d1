/*
 * Creates, rewrites and replaces the Metal buffers that back vertex and index buffers. Update goes
 * through RecreateMetalBuffer, which copies into the existing storage or swaps in a new buffer,
 * and keeps the resulting length as the size RecreateStorage allocates later.
 */
#include "Runtime/GfxDevice/Metal/BufferMetalImpl.h"

#include "Runtime/GfxDevice/Metal/MetalApi.h"

#include <cstring>

using namespace MetalApi;

Buffer* CreateMetalBuffer(Device* device, const void* data, size_t length)
{
    if (device == nullptr)
    {
        return nullptr;
    }
    return data != nullptr ? device->NewBufferWithBytes(data, length) : device->NewBufferWithLength(length);
}

void* GetMetalBufferContents(Buffer* buffer, size_t offset)
{
    if (buffer == nullptr)
    {
        return nullptr;
    }
    return static_cast<uint8_t*>(buffer->GetContents()) + offset;
}

void RecreateMetalBuffer(Device* device, Buffer*& buffer, bool forceNew, const void* data, size_t size,
                         size_t* outLength)
{
    // The length must match exactly: a 256-byte buffer given 128 bytes is replaced, not partly
    // filled.
    if (buffer != nullptr && buffer->GetLength() == size && !forceNew)
    {
        if (data != nullptr && size > 0)
        {
            std::memcpy(buffer->GetContents(), data, size);
        }
    }
    else
    {
        Buffer* replacement = CreateMetalBuffer(device, data, size);
        // The old reference is dropped even when creation returned null, which leaves no buffer
        // and a reported length of 0.
        ReleaseAndClear(buffer);
        buffer = replacement;
    }
    if (outLength != nullptr)
    {
        *outLength = buffer != nullptr ? buffer->GetLength() : 0;
    }
}

template <class Base>
BufferMetalImpl<Base>::~BufferMetalImpl()
{
    ReleaseAndClear(m_Buffer);
}

template <class Base>
void BufferMetalImpl<Base>::RecreateStorage(Device* device)
{
    // No data is passed, so the old contents are not carried over.
    Buffer* replacement = CreateMetalBuffer(device, nullptr, this->m_BufferSize);
    ReleaseAndClear(m_Buffer);
    m_Buffer = replacement;
}

template <class Base>
void BufferMetalImpl<Base>::Update(Device* device, bool forceNew, const void* data, size_t size)
{
    size_t length = 0;
    RecreateMetalBuffer(device, m_Buffer, forceNew, data, size, &length);
    this->m_BufferSize = length;
}

// The member bodies are visible only here, so another Base needs its own instantiation.
template class BufferMetalImpl<VertexBuffer>;
template class BufferMetalImpl<IndexBuffer>;

VertexDeclarationCacheMetal::~VertexDeclarationCacheMetal()
{
    // Must run here: once this destructor ends, virtual calls no longer reach this class's
    // DestroyVertexDeclaration.
    Clear();
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return new VertexDeclarationMetal(layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}
