#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VorlaKit
{
// A BGRA pixel buffer, rows top first, counted by reference: it is created with a count of one and
// freed by the release that brings the count to zero.
class PixelBuffer
{
public:
    // Null when a side is not positive or `bytesPerRow` is shorter than a row.
    static PixelBuffer* Create(int32_t width, int32_t height, size_t bytesPerRow = 0);

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    void Retain();
    void Release();

    int32_t GetRetainCount() const { return m_RetainCount; }

    int32_t GetWidth() const { return m_Width; }

    int32_t GetHeight() const { return m_Height; }

    size_t GetBytesPerRow() const { return m_BytesPerRow; }

    uint8_t* GetBaseAddress() { return m_Bytes.data(); }

    const uint8_t* GetBaseAddress() const { return m_Bytes.data(); }

    size_t GetDataSize() const { return m_Bytes.size(); }

    // The number of buffers alive in the process, for leak checks.
    static int32_t GetLiveCount();

private:
    PixelBuffer(int32_t width, int32_t height, size_t bytesPerRow);
    ~PixelBuffer();

    int32_t m_Width;
    int32_t m_Height;
    size_t m_BytesPerRow;
    int32_t m_RetainCount = 1;
    std::vector<uint8_t> m_Bytes;
};

// A decoded video frame: a retained pixel buffer and its presentation time in `timescale` ticks.
struct SampleBuffer
{
    PixelBuffer* imageBuffer = nullptr;
    int64_t presentationValue = 0;
    int32_t timescale = 0;
};

// Releases the sample's pixel buffer and clears it.
void ReleaseSampleBuffer(SampleBuffer& sample);
} // namespace VorlaKit
