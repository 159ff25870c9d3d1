/*
 * Gives the image tests a pixel buffer they own, with a view into it and small accessors for one
 * pixel. The constructor sizes the bytes and aims the view at them; each accessor then finds its
 * pixel through the view.
 */
#pragma once

#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdint>
#include <cstring>
#include <vector>

// An image on a byte vector, with optional padding after each row and a guard band after the
// last one.
struct TestImage
{
    std::vector<uint8_t> bytes;
    // Points into bytes, so resizing that vector would leave this view dangling.
    ImageReference ref;

    TestImage(TextureFormat format, size_t width, size_t height, size_t padding = 0, uint8_t fill = 0)
    {
        const PixelFormatDescriptor d = GetPixelFormatDescriptor(format);
        const size_t rowBytes = width * size_t(d.GetBytesPerPixel()) + padding;
        bytes.assign(rowBytes * height, fill);
        ref = ImageReference(width, height, ptrdiff_t(rowBytes), d, bytes.data());
    }

    uint8_t* Pixel(size_t x, size_t y) { return ref.GetRow(y) + x * size_t(ref.format.GetBytesPerPixel()); }

    uint32_t Word(size_t x, size_t y)
    {
        // Starts at zero because a 2-byte pixel fills just two of the four bytes. Pixels wider
        // than 4 bytes don't fit.
        uint32_t w = 0;
        std::memcpy(&w, Pixel(x, y), size_t(ref.format.GetBytesPerPixel()));
        return w;
    }

    void SetWord(size_t x, size_t y, uint32_t w)
    {
        std::memcpy(Pixel(x, y), &w, size_t(ref.format.GetBytesPerPixel()));
    }

    std::vector<uint8_t> PixelBytes(size_t x, size_t y)
    {
        return std::vector<uint8_t>(Pixel(x, y), Pixel(x, y) + ref.format.GetBytesPerPixel());
    }
};
