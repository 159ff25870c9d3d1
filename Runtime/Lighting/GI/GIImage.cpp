/*
 * Creates, frees and fills an image record that owns a separate block of pixels, both in GI
 * memory. An allocation that fails yields null and is passed on as a null or false result. Reading
 * fills a new block first and swaps it in only once the whole image has arrived.
 */
#include "Runtime/Lighting/GI/GIImage.h"

#include "Platform/GIKit/GIStream.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstring>
#include <new>

namespace
{
constexpr size_t kGIImageAlignment = 16;

uint32_t* AllocatePixels(int64_t count)
{
    // The limit is 2^38 texels, or 2^40 bytes, which also keeps the multiplication by 4 below from
    // overflowing a 64-bit size.
    if (count <= 0 || uint64_t(count) > (uint64_t(1) << 40) / 4)
    {
        return nullptr;
    }
    return static_cast<uint32_t*>(MemAllocLabelledWithOptions(size_t(count) * 4, kGIImageAlignment, kMemGI,
                                                              kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
}
} // namespace

GIImage* GIImage::Create(int32_t width, int32_t height)
{
    void* memory = MemAllocLabelledWithOptions(sizeof(GIImage), kGIImageAlignment, kMemGI,
                                               kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
    {
        return nullptr;
    }
    // The pixels start as null, so Destroy can be called on the record if their allocation fails.
    GIImage* image = ::new (memory) GIImage{nullptr, width, height};
    const int64_t count = int64_t(width) * int64_t(height);
    if (width > 0 && height > 0)
    {
        image->pixels = AllocatePixels(count);
        if (image->pixels == nullptr)
        {
            Destroy(image);
            return nullptr;
        }
    }
    return image;
}

void GIImage::Destroy(GIImage* image)
{
    if (image == nullptr)
    {
        return;
    }
    if (image->pixels != nullptr)
    {
        VORLA_FREE(kMemGI, image->pixels);
    }
    VORLA_FREE(kMemGI, image);
}

bool GIImage::Read(GIImage* image, VorlaGI::IStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (image == nullptr || stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
    {
        return false;
    }
    if (width < 0 || height < 0)
    {
        return false;
    }
    // Both sides are non-negative int32 values here, so the 64-bit product cannot overflow.
    const int64_t count = int64_t(width) * int64_t(height);
    if (count == 0)
    {
        return true;
    }
    const int64_t left = stream.GetBytesLeft();
    // With 100 bytes left, at most 25 texels are accepted, before any memory is taken. A negative
    // count skips this test and leaves a short stream to the read below.
    if (left >= 0 && count > left / 4)
    {
        return false;
    }
    uint32_t* pixels = AllocatePixels(count);
    if (pixels == nullptr)
    {
        return false;
    }
    if (stream.Read(pixels, 4, size_t(count)) != size_t(count))
    {
        VORLA_FREE(kMemGI, pixels);
        return false;
    }
    if (image->pixels != nullptr)
    {
        VORLA_FREE(kMemGI, image->pixels);
    }
    image->pixels = pixels;
    image->width = width;
    image->height = height;
    return true;
}
