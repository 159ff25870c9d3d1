#pragma once

// The device's vertex and index buffers over shared-storage interface buffers, and the vertex
// declarations its pipelines read their layout from.

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstddef>
#include <cstdint>

namespace MetalApi
{
class Buffer;
class Device;
} // namespace MetalApi

// Made empty: the interface buffer comes with the first update. Owns one reference to it.
template <class Base>
class BufferMetalImpl final : public Base
{
public:
    BufferMetalImpl() = default;
    ~BufferMetalImpl() override;

    // Replaces the interface buffer by a new empty one of the stored size.
    void RecreateStorage(MetalApi::Device* device);
    // Writes in place when the length matches and `forceNew` is false, else makes a new buffer.
    void Update(MetalApi::Device* device, bool forceNew, const void* data, size_t size);

    MetalApi::Buffer* GetMetalBuffer() const { return m_Buffer; }

    int32_t GetUsage() const { return m_Usage; }

    int32_t GetMode() const { return m_Mode; }

    void SetUsageAndMode(int32_t usage, int32_t mode)
    {
        m_Usage = usage;
        m_Mode = mode;
    }

private:
    int32_t m_Usage = -1;
    int32_t m_Mode = 0;
    MetalApi::Buffer* m_Buffer = nullptr;
};

extern template class BufferMetalImpl<VertexBuffer>;
extern template class BufferMetalImpl<IndexBuffer>;

// A new buffer with resource options 0 (shared storage): a copy of `data`, or zeroed when none.
MetalApi::Buffer* CreateMetalBuffer(MetalApi::Device* device, const void* data, size_t length);
// The CPU address `offset` bytes into the buffer; none for no buffer.
void* GetMetalBufferContents(MetalApi::Buffer* buffer, size_t offset);
// Writes `data` into `buffer` in place when it has `size` bytes and `forceNew` is false; else
// replaces it (releasing the old one). `outLength` receives the resulting buffer's length.
void RecreateMetalBuffer(MetalApi::Device* device, MetalApi::Buffer*& buffer, bool forceNew, const void* data,
                         size_t size, size_t* outLength);

class VertexDeclarationMetal final : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelLayout& layout)
        : m_Layout(layout)
    {
    }

    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelLayout m_Layout;
};

class VertexDeclarationCacheMetal final : public VertexDeclarationCache
{
public:
    VertexDeclarationCacheMetal() = default;
    ~VertexDeclarationCacheMetal() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
