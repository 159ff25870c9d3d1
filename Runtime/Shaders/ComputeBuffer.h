#pragma once

// The native side of a script's GPU buffer: a device buffer id with its element count, stride and
// type. No kernel ever runs on these devices; the buffer still holds its data on the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class ComputeBuffer
{
public:
    // Bits of the type whose buffers keep a count that CopyCount can copy (append and counter).
    static constexpr uint32_t kCountedTypes = 2u | 4u;
    // The largest buffer scripts may make. The devices report no limit of their own and the
    // recording device allocates what it is asked for, so the cap keeps a bad count from taking
    // the machine's memory.
    static constexpr uint64_t kMaxBytes = uint64_t(256) << 20;

    // A new buffer for a script, or none (with an error naming count and stride) when count or
    // stride is at or below 0 or count times stride passes kMaxBytes; no device buffer is made then.
    static ComputeBuffer* CreateChecked(int32_t count, int32_t stride, uint32_t type);

    // Asks the device for an id and the buffer.
    ComputeBuffer(uint32_t count, uint32_t stride, uint32_t type);
    // Releases the buffer when that has not happened.
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // The device buffer and its id go; the id is 0 afterwards.
    void Release();
    // Writes whole elements, at most the buffer's size; nothing without data, bytes or buffer.
    void SetData(const void* data, size_t byteCount);
    // The source's count into the destination at the offset, for counted source types only.
    static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t destinationOffset);

    uint32_t GetCount() const { return m_Count; }

    uint32_t GetStride() const { return m_Stride; }

    uint32_t GetType() const { return m_Type; }

    ComputeBufferID GetBufferID() const { return m_BufferID; }

private:
    uint32_t m_Count;
    uint32_t m_Stride;
    uint32_t m_Type;
    ComputeBufferID m_BufferID = 0;
};
