/*
 * Holds image records and the storage behind them, and forwards pixel work to the global blit,
 * flip and clear functions. One test on size and format decides both whether a record may carry a
 * pointer and whether memory is allocated, so a null data pointer is the signal for "no pixels"
 * that the operations check first. The owning class changes shape along two paths: Reformat may
 * reuse the memory and loses the meaning of the old pixels, while ConvertFrom resamples into fresh
 * memory.
 */
#include "Runtime/Textures/Image/PixelBuffer.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Color.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// Pixel buffers allocate on the image label.
constexpr MemLabelIdentifier kImageLabel = kMemGLibImage;

bool CanHoldData(int32_t width, int32_t height, TextureFormat format)
{
    return width > 0 && height > 0 && HasPixelLayoutTextureFormat(format);
}

// width x bytes per pixel, or -1 when it does not fit the 32-bit field.
int64_t PackedRowBytes(int32_t width, TextureFormat format)
{
    // Widened to 64 bits before multiplying. With 16 bytes per pixel, a width of 134217728 gives
    // 2147483648, one more than the field holds, so the answer is -1; one pixel fewer still fits.
    const int64_t bytes = int64_t(std::max(width, 0)) * GetBytesPerPixel(format);
    return bytes <= std::numeric_limits<int32_t>::max() ? bytes : -1;
}

// Answers null for a refused size or format. The caller takes ownership and must release the
// memory under the same label.
uint8_t* AllocateStorage(int32_t width, int32_t height, TextureFormat format, int32_t& rowBytes)
{
    const int64_t packed = PackedRowBytes(width, format);
    // Set before the refusal below, so the caller's record gets a defined stride even when no
    // storage comes back.
    rowBytes = packed >= 0 ? int32_t(packed) : 0;
    if (!CanHoldData(width, height, format) || packed < 0)
    {
        return nullptr;
    }
    // A 3 x 2 RGB24 image packs 9 bytes per row and asks for 2 x 9 + 16 = 34 bytes.
    const size_t size = size_t(height) * size_t(packed) + 16;
    return static_cast<uint8_t*>(MemAllocLabelled(size, kImageLabel, 16, "", __LINE__));
}
} // namespace

// A refused pointer is dropped, but size, stride and format stay as given, so test the data
// pointer rather than the width to learn whether there are pixels.
PixelBufferRef::PixelBufferRef(int32_t inWidth, int32_t inHeight, int32_t inRowBytes, TextureFormat inFormat,
                               void* inData)
    : format(inFormat)
    , width(inWidth)
    , height(inHeight)
    , rowBytes(inRowBytes)
    , data(CanHoldData(inWidth, inHeight, inFormat) ? static_cast<uint8_t*>(inData) : nullptr)
{
}

ImageReference PixelBufferRef::GetImageReference() const
{
    if (data == nullptr)
    {
        return {};
    }
    return {size_t(width), size_t(height), rowBytes, GetPixelFormatDescriptor(format), data};
}

void PixelBufferRef::BlitImage(const PixelBufferRef& destination, const PixelBufferRef& source, int32_t mode)
{
    if (destination.data == nullptr || source.data == nullptr)
    {
        return;
    }
    ::BlitImage(destination.GetImageReference(), source.GetImageReference(), ImageBlitMode(mode));
}

void PixelBufferRef::FlipImageY(const PixelBufferRef& image)
{
    if (image.data != nullptr)
    {
        ::FlipImageY(image.GetImageReference());
    }
}

void PixelBufferRef::BlitImageAt(const PixelBufferRef& destination, int32_t x, int32_t y, const PixelBufferRef& source)
{
    if (destination.data == nullptr || source.data == nullptr)
    {
        return;
    }
    ::BlitImageAt(destination.GetImageReference(), x, y, source.GetImageReference());
}

void PixelBufferRef::ClearImage(const PixelBufferRef& image, ColorRGBA32 color, int32_t channelMask)
{
    if (image.data == nullptr)
    {
        return;
    }
    // Packs alpha into the top byte, then red, green and blue: r 0x11, g 0x22, b 0x33, a 0x44
    // becomes 0x44112233. The casts keep the shift by 24 out of the sign bit of int.
    const uint32_t bgra = uint32_t(color.a) << 24 | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
    ::ClearImage(image.GetImageReference(), bgra, channelMask);
}

PixelBufferRef PixelBufferRef::GetSubRect(const PixelBufferRef& image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (image.data == nullptr)
    {
        return PixelBufferRef(0, 0, 0, image.format, nullptr);
    }
    // 64-bit sums: a size near the 32-bit limit must not wrap.
    const int64_t left = x < 0 ? 0 : std::min<int64_t>(x, image.width);
    const int64_t top = y < 0 ? 0 : std::min<int64_t>(y, image.height);
    // With an image 10 wide, x = 8 and w = 5 end at min(13, 10), leaving 2 pixels; x = -3 and w =
    // 5 start at 0 and keep all 5. For x = 12, left becomes 10 and the width 0, so the constructor
    // drops the pointer. A negative w also ends as 0.
    const int64_t subWidth = std::max<int64_t>(std::min<int64_t>(int64_t(w) + left, image.width) - left, 0);
    const int64_t subHeight = std::max<int64_t>(std::min<int64_t>(int64_t(h) + top, image.height) - top, 0);
    uint8_t* start = image.data + top * image.rowBytes + left * GetBytesPerPixel(image.format);
    // The view keeps the parent's stride, since its rows lie that far apart in the shared memory.
    // It owns nothing and must not outlive the parent's storage.
    return PixelBufferRef(int32_t(subWidth), int32_t(subHeight), image.rowBytes, image.format, start);
}

PixelBuffer::PixelBuffer(int32_t inWidth, int32_t inHeight, TextureFormat inFormat)
{
    format = inFormat;
    width = inWidth;
    height = inHeight;
    Allocate();
}

PixelBuffer::~PixelBuffer()
{
    Release();
}

// Reads width, height and format, so these must be set first. It overwrites data without freeing
// it, so Release has to come before it on a buffer that already has storage.
void PixelBuffer::Allocate()
{
    data = AllocateStorage(width, height, format, rowBytes);
}

void PixelBuffer::Release()
{
    if (data != nullptr)
    {
        MemFreeLabelled(data, kImageLabel);
        data = nullptr;
    }
}

void PixelBuffer::Reformat(int32_t newWidth, int32_t newHeight, TextureFormat newFormat, bool exact)
{
    // Capacity as the storage was sized: height x rowBytes + one pixel (never more than the 16
    // spare bytes it has). Storage that does not exist has none, and a record that may not hold
    // data gives its storage up, so the invariant holds after any change.
    const int64_t capacity = data != nullptr ? int64_t(height) * rowBytes + GetBytesPerPixel(format) : -1;
    const int64_t bytesPerPixel = GetBytesPerPixel(newFormat);
    // The same formula as capacity, for the new shape. From 4 x 4 RGBA32 (68 bytes) to 8 x 4
    // Alpha8 the need is 33: kept normally, reallocated with exact. Capacity follows the current
    // shape, so after shrinking, growing back allocates again.
    const int64_t need = int64_t(std::max(newHeight, 0)) * std::max(newWidth, 0) * bytesPerPixel + bytesPerPixel;
    const int64_t packed = PackedRowBytes(newWidth, newFormat);
    const bool keep =
        CanHoldData(newWidth, newHeight, newFormat) && packed >= 0 && (exact ? capacity == need : capacity >= need);
    width = newWidth;
    height = newHeight;
    format = newFormat;
    if (keep)
    {
        rowBytes = int32_t(packed);
        return;
    }
    Release();
    Allocate();
}

void PixelBuffer::CopyFrom(PixelBuffer& buffer, const PixelBufferRef& other, bool exact)
{
    // Blitting a buffer onto itself is pointless, and Reformat could free the pixels about to be
    // read.
    if (&other == &buffer)
    {
        return;
    }
    buffer.Reformat(other.width, other.height, other.format, exact);
    PixelBufferRef::BlitImage(buffer, other, kBlitCopy);
}

void PixelBuffer::ConvertFrom(PixelBuffer& buffer, const PixelBufferRef& source, int32_t newWidth, int32_t newHeight,
                              TextureFormat newFormat, int32_t mode)
{
    int32_t newRowBytes = 0;
    // The old storage has to survive until the blit is done, because source may be the buffer
    // itself. If no storage results, target has no data, the blit does nothing, and the buffer
    // still takes the new shape without pixels.
    uint8_t* storage = AllocateStorage(newWidth, newHeight, newFormat, newRowBytes);
    const PixelBufferRef target(newWidth, newHeight, newRowBytes, newFormat, storage);
    PixelBufferRef::BlitImage(target, source, mode);
    buffer.Release();
    buffer.width = newWidth;
    buffer.height = newHeight;
    buffer.format = newFormat;
    buffer.rowBytes = newRowBytes;
    buffer.data = storage;
}

void PixelBuffer::Convert(PixelBuffer& buffer, int32_t newWidth, int32_t newHeight, TextureFormat newFormat,
                          int32_t mode)
{
    // On a match the storage stays in place and mode has no effect.
    if (buffer.width == newWidth && buffer.height == newHeight && buffer.format == newFormat)
    {
        return;
    }
    ConvertFrom(buffer, buffer, newWidth, newHeight, newFormat, mode);
}
