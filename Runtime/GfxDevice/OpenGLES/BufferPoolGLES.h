#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class BufferPoolGLES;

// What a buffer holds, which decides its GL target and usage hint.
enum DataBufferUsageGLES : int32_t
{
    kBufferUsageStaticVertices = 0,
    kBufferUsageDynamicVertices = 1,
    kBufferUsageTransformFeedback = 2,
    kBufferUsageStaticIndices = 3,
    kBufferUsageDynamicIndices = 4,
    kBufferUsageStaticUniforms = 5,
    kBufferUsageDynamicUniforms = 6,
    kBufferUsageCount = 7,
};

// One GL buffer object. Its operations leave it bound to its target.
class DataBufferGLES
{
public:
    // Generates the GL name; storage comes with the first allocation. An unknown usage is reported
    // and falls back to a dynamic buffer on the copy-write target.
    DataBufferGLES(BufferPoolGLES& pool, int32_t size, int32_t usage);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(int32_t size, const void* data);
    // Allocates without data unless storage of at least `size` bytes exists.
    void EnsureAllocated(int32_t size);
    void Upload(int32_t offset, int32_t size, const void* data);
    void* Map(int32_t offset, int32_t size);
    void Flush(int32_t offset, int32_t size);
    void Unmap();

    void Bind() const;

    uint32_t GetName() const { return m_Name; }

    int32_t GetSize() const { return m_Size; }

    int32_t GetUsage() const { return m_Usage; }

    uint32_t GetTarget() const { return m_Target; }

    uint32_t GetGLUsage() const { return m_GLUsage; }

    bool IsAllocated() const { return m_Allocated; }

    uint32_t GetUseFrame() const { return m_UseFrame; }

    void SetUseFrame(uint32_t frame) { m_UseFrame = frame; }

    BufferPoolGLES& GetPool() const { return m_Pool; }

private:
    BufferPoolGLES& m_Pool;
    uint32_t m_Name = 0;
    int32_t m_Size = 0;
    int32_t m_Usage = 0;
    uint32_t m_Target = 0;
    uint32_t m_GLUsage = 0;
    bool m_Allocated = false;
    uint32_t m_UseFrame = 0;
};

// The process-wide pool of GL buffers: hands them out by usage and size and keeps released ones
// until the GPU can no longer read them. Runs on the thread that owns the GL context.
class BufferPoolGLES
{
public:
    // Created on first use and never destroyed.
    static BufferPoolGLES& Get();

    // The smallest free buffer of at least `size` bytes when it is under twice the size, else a new one.
    DataBufferGLES* Acquire(int32_t size, int32_t usage);
    void Release(DataBufferGLES* buffer);
    void MarkUsed(DataBufferGLES* buffer);
    // Advances the frame, frees pending buffers that left flight and sweeps idle ones every tenth frame.
    void OnFrameEnd();
    // Deletes every free and pending buffer (their GL names die with a lost context anyway).
    void DeleteAll();

    // Read in the last two frames, so the GPU may still read it.
    bool IsInFlight(const DataBufferGLES& buffer) const { return m_Frame - buffer.GetUseFrame() < 2; }

    uint32_t GetFrame() const { return m_Frame; }

    size_t GetFreeCount(int32_t usage) const;

    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    BufferPoolGLES() = default;

    void AddFree(DataBufferGLES* buffer);

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<int32_t, DataBufferGLES*> m_Free[kBufferUsageCount];
};
