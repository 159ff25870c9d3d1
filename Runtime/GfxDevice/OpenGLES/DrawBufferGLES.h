#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstddef>
#include <cstdint>

class DataBufferGLES;

// Buffer mode to pool usage, one mapper per buffer kind.
struct VertexBufferUsageMapperGLES
{
    static constexpr int32_t kInitialUsage = 0;
    static int32_t Map(int32_t mode);
};

struct IndexBufferUsageMapperGLES
{
    static constexpr int32_t kInitialUsage = 3;
    static int32_t Map(int32_t mode);
};

// An engine vertex or index buffer on GL. Writes never touch a GL buffer the GPU may still read:
// such a buffer goes back to the pool and a fresh one takes its place.
template <class Base, class Mapper>
class DrawBufferGLES : public Base
{
public:
    DrawBufferGLES();
    ~DrawBufferGLES() override;

    // Replaces the whole contents; a new mode also gives up the current GL buffer.
    void Update(int32_t mode, int32_t secondValue, size_t size, const void* data);
    // Size 0 means the whole buffer. Maps when the context can, else writes go to a CPU copy.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t bytesWritten);

    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }

    // The GL buffer with storage of the buffer's size, for writes on the GPU (transform feedback).
    DataBufferGLES* EnsureStorage();

    int32_t GetMode() const { return m_Mode; }

    int32_t GetUsage() const { return m_Usage; }

    bool HasCpuCopy() const { return m_CpuCopy.capacity() != 0; }

private:
    void ReleaseDataBuffer();
    void EnsureDataBuffer(size_t size);

    DataBufferGLES* m_DataBuffer = nullptr;
    int32_t m_Mode = 0;
    int32_t m_SecondValue = 0;
    int32_t m_Usage = Mapper::kInitialUsage;
    dynamic_array<uint8_t> m_CpuCopy;
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
};

using VertexBufferGLES = DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
using IndexBufferGLES = DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

extern template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
extern template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

// The device keeps only the channel layout; attribute set-up reads it at draw time.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelLayout& layout)
        : m_Layout(layout)
    {
    }

    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelLayout m_Layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
