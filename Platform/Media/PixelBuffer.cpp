/*
 * Hands out pixel memory that lives as long as its reference count, and keeps a process-wide tally
 * of live buffers. The constructor and destructor move the tally, so it covers every buffer.
 */
#include "Platform/Media/PixelBuffer.h"

#include <atomic>
#include <cassert>

namespace VorlaKit
{
namespace
{
std::atomic<int32_t> g_LiveBuffers{0};
} // namespace

PixelBuffer* PixelBuffer::Create(int32_t width, int32_t height, size_t bytesPerRow)
{
    if (width <= 0 || height <= 0)
    {
        return nullptr;
    }
    const size_t row = size_t(width) * 4;
    if (bytesPerRow == 0)
    {
        // Zero asks for packed rows: a width of 100 gives 400 bytes. An explicit 512 leaves
        // padding, and 399 is refused below.
        bytesPerRow = row;
    }
    if (bytesPerRow < row)
    {
        return nullptr;
    }
    return new PixelBuffer(width, height, bytesPerRow);
}

PixelBuffer::PixelBuffer(int32_t width, int32_t height, size_t bytesPerRow)
    : m_Width(width)
    , m_Height(height)
    , m_BytesPerRow(bytesPerRow)
    , m_Bytes(bytesPerRow * size_t(height))
{
    ++g_LiveBuffers;
}

PixelBuffer::~PixelBuffer()
{
    --g_LiveBuffers;
}

void PixelBuffer::Retain()
{
    ++m_RetainCount;
}

void PixelBuffer::Release()
{
    assert(m_RetainCount > 0);
    if (--m_RetainCount == 0)
    {
        // After the last release the caller's pointer dangles.
        delete this;
    }
}

int32_t PixelBuffer::GetLiveCount()
{
    return g_LiveBuffers.load();
}

void ReleaseSampleBuffer(SampleBuffer& sample)
{
    if (sample.imageBuffer != nullptr)
    {
        sample.imageBuffer->Release();
    }
    sample = SampleBuffer{};
}
} // namespace VorlaKit
