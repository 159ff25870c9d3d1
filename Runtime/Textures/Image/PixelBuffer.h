#pragma once

#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdint>

struct ColorRGBA32;

// One image as texture code, image coders and the device hand it around, without owning it.
// Invariant: data is set only for a non-null pointer, a positive size and a format with a pixel
// layout, so records of compressed formats and of R16 carry no data, and every operation below does
// nothing when a record it reads or writes has none.
struct PixelBufferRef
{
    TextureFormat format = TextureFormat(0);
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;

    PixelBufferRef() = default;
    PixelBufferRef(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* data);

    bool HasData() const { return data != nullptr; }

    ImageReference GetImageReference() const;

    // mode is an ImageBlitMode: 0 copy of the common area, 1 point, 2 bilinear resampling.
    static void BlitImage(const PixelBufferRef& destination, const PixelBufferRef& source, int32_t mode);
    static void FlipImageY(const PixelBufferRef& image);
    static void BlitImageAt(const PixelBufferRef& destination, int32_t x, int32_t y, const PixelBufferRef& source);
    // channelMask: ClearImageChannels bits.
    static void ClearImage(const PixelBufferRef& image, ColorRGBA32 color, int32_t channelMask);
    // The part of the image inside (x, y, width, height); a negative x or y is clamped to 0
    // without shortening the size. Outside the image: a record without data.
    static PixelBufferRef GetSubRect(const PixelBufferRef& image, int32_t x, int32_t y, int32_t width, int32_t height);
};

// A pixel buffer that owns its storage: height x rowBytes + 16 bytes, 16-byte aligned, on the image
// memory label; rowBytes is always width x bytes per pixel.
class PixelBuffer : public PixelBufferRef
{
public:
    PixelBuffer() = default;
    PixelBuffer(int32_t width, int32_t height, TextureFormat format);
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Takes the new size and format, keeping the storage when it is large enough (exactly as large
    // with `exact`); the pixels are not converted.
    void Reformat(int32_t width, int32_t height, TextureFormat format, bool exact);

    // Reformats to other's size and format and copies its pixels; nothing when other is buffer.
    static void CopyFrom(PixelBuffer& buffer, const PixelBufferRef& other, bool exact);
    // New storage of the size and format with source blitted into it by mode; source may be buffer.
    static void ConvertFrom(PixelBuffer& buffer, const PixelBufferRef& source, int32_t width, int32_t height,
                            TextureFormat format, int32_t mode);
    // ConvertFrom the buffer itself, unless size and format already match.
    static void Convert(PixelBuffer& buffer, int32_t width, int32_t height, TextureFormat format, int32_t mode);

private:
    void Allocate();
    void Release();
};
