#pragma once

#include "Runtime/Textures/Image/PixelFormatDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A non-owning view of uncompressed pixels: rows top to bottom, `rowBytes` apart (at least
// width x bytes per pixel), pixels left to right.
struct ImageReference
{
    size_t width = 0;
    size_t height = 0;
    ptrdiff_t rowBytes = 0;
    PixelFormatDescriptor format;
    uint8_t* data = nullptr;

    ImageReference() = default;

    ImageReference(size_t inWidth, size_t inHeight, ptrdiff_t inRowBytes, const PixelFormatDescriptor& inFormat,
                   void* inData)
        : width(inWidth)
        , height(inHeight)
        , rowBytes(inRowBytes)
        , format(inFormat)
        , data(static_cast<uint8_t*>(inData))
    {
    }

    uint8_t* GetRow(size_t row) const { return data + ptrdiff_t(row) * rowBytes; }
};

// A view that owns its pixels (with one spare pixel after the last row), for intermediate results.
class TemporaryImage : public ImageReference
{
public:
    TemporaryImage(size_t width, size_t height, const PixelFormatDescriptor& format);
    ~TemporaryImage();
    TemporaryImage(const TemporaryImage&) = delete;
    TemporaryImage& operator=(const TemporaryImage&) = delete;

private:
    // The pixels `data` points at.
    std::unique_ptr<uint8_t[]> m_Storage;
};

enum ImageBlitMode : int32_t
{
    kBlitCopy = 0,     // sizes differ: only the common top-left rectangle is copied or converted
    kBlitPoint = 1,    // sizes differ: nearest-pixel resampling
    kBlitBilinear = 2, // sizes differ: bilinear resampling (point-sampled when formats differ too)
};

// Copies src into dst, converting the layout and resizing as the mode says. Views with a zero size
// or no data are ignored; a resampled blit with a side above 65535 writes nothing (the 16.16
// positions would wrap).
void BlitImage(const ImageReference& dst, const ImageReference& src, ImageBlitMode mode);

// Copies all of src into dst with src's top-left pixel at (x, y), clipped to dst.
void BlitImageAt(const ImageReference& dst, int32_t x, int32_t y, const ImageReference& src);

// Reverses the order of the rows in place.
void FlipImageY(const ImageReference& image);

// Channel selection of ClearImage.
enum ClearImageChannels : int32_t
{
    kClearImageColor = 1, // red, green and blue, or luminance
    kClearImageAlpha = 2,
};

// Fills the selected channels of every pixel with a colour word in the BGRA32 layout (alpha in bits
// 24-31, red 16-23, green 8-15, blue 0-7), keeping the others. Half and float images are refused
// with a reported error.
void ClearImage(const ImageReference& image, uint32_t colorBGRA, int32_t selection);
