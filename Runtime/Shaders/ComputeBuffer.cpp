/*
 * Owns one device buffer through an id that is 0 whenever no buffer is held. CreateChecked vets
 * sizes coming from scripts before the constructor asks the device for an id and a buffer.
 * SetData, CopyCount and Release all test the id and the device first, so they do nothing on a
 * released buffer or without a device.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"

ComputeBuffer* ComputeBuffer::CreateChecked(int32_t count, int32_t stride, uint32_t type)
{
    // The sign tests run first because a negative value cast to 64 bits would turn huge. The
    // product of two positive int32 values fits in 64 bits. 65536 elements of 4096 bytes are
    // exactly 256 MiB and pass; a stride of 4097 is refused.
    if (count <= 0 || stride <= 0 || uint64_t(count) * uint64_t(stride) > kMaxBytes)
    {
        ErrorString(FormatString("Refused to create a compute buffer of count %d and stride %d: both must be above 0 "
                                 "and the buffer at most %llu bytes",
                                 count, stride, static_cast<unsigned long long>(kMaxBytes))
                        .c_str());
        return nullptr;
    }
    return new ComputeBuffer(uint32_t(count), uint32_t(stride), type);
}

ComputeBuffer::ComputeBuffer(uint32_t count, uint32_t stride, uint32_t type)
    : m_Count(count)
    , m_Stride(stride)
    , m_Type(type)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        m_BufferID = device->CreateComputeBufferID();
        device->CreateComputeBuffer(m_BufferID, count, stride, type);
    }
}

ComputeBuffer::~ComputeBuffer()
{
    if (m_BufferID != 0)
    {
        Release();
    }
}

void ComputeBuffer::Release()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && m_BufferID != 0)
    {
        device->DestroyComputeBuffer(m_BufferID);
        device->FreeComputeBufferID(m_BufferID);
    }
    // Cleared even when no device is left, so a second Release or the destructor finds nothing to
    // free.
    m_BufferID = 0;
}

void ComputeBuffer::SetData(const void* data, size_t byteCount)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (data == nullptr || byteCount == 0 || m_BufferID == 0 || device == nullptr)
    {
        return;
    }
    // In 64 bits: a count times a stride can pass 4 GB.
    const uint64_t bufferBytes = uint64_t(m_Count) * uint64_t(m_Stride);
    const uint64_t wanted = bufferBytes < uint64_t(byteCount) ? bufferBytes : uint64_t(byteCount);
    // Rounds down to whole elements: with 10 elements of stride 12, 50 bytes become 48 and 500
    // bytes become 120. The constructor accepts a stride of 0, hence the test before dividing.
    const uint64_t size = m_Stride != 0 ? wanted / m_Stride * m_Stride : 0;
    device->SetComputeBufferData(m_BufferID, data, size_t(size));
}

void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t destinationOffset)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || source == nullptr || destination == nullptr || source->m_BufferID == 0 ||
        destination->m_BufferID == 0 || (source->m_Type & kCountedTypes) == 0)
    {
        return;
    }
    device->CopyComputeBufferCount(source->m_BufferID, destination->m_BufferID, destinationOffset);
}
