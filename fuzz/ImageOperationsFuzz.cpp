// The image operations over pixel-buffer records built from arbitrary bytes: blits in every mode,
// placing at an offset, clearing and sub-rectangles.
//
// Input: an operation byte (bits 0-1: blit, blit at an offset, clear, sub-rectangle then blit into
// it; bits 2-3: blit mode or clear selection), then for each of the two records a format byte
// (values -2 to 61), a width and a height (16 bits each, little-endian) and a row-pitch byte that
// is added to width x bytes per pixel, or taken alone when bit 7 is set (overlapping rows); then
// four 32-bit values: x, y, sub-rectangle width and height (or the clear colour). Each buffer is
// exactly (height - 1) x pitch + width x bytes per pixel long, in its own allocation, so any
// access outside it shows.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The harness's caps, not the engine's: a larger image is described with no pixels at all. Filling
// and faulting in megabytes per input held the run near 100 inputs a second, and no size rule of
// the operations lies between these caps and the old ones of 4 MiB and a million pixels.
constexpr size_t kMaxBufferBytes = 256u << 10;
constexpr size_t kMaxPixels = 1u << 16;

struct Record
{
    std::unique_ptr<uint8_t[]> bytes;
    PixelBufferRef ref;

    explicit Record(FuzzInput& in)
    {
        const TextureFormat format = TextureFormat(int32_t(in.Read(1) % 64) - 2);
        const int32_t width = int32_t(in.Read(2));
        const int32_t height = int32_t(in.Read(2));
        const uint32_t pitchByte = in.Read(1);
        const int64_t packed = int64_t(width) * GetBytesPerPixel(format);
        const int64_t pitch = (pitchByte & 0x80) != 0 ? int64_t(pitchByte & 0x7F) : packed + pitchByte;
        const int64_t size = height > 0 ? (height - 1) * pitch + packed : 0;
        // Overlapping rows make large images of small buffers; their blits are only slow.
        if (size <= 0 || size_t(size) > kMaxBufferBytes || int64_t(width) * height > int64_t(kMaxPixels))
        {
            ref = PixelBufferRef(width, height, int32_t(pitch), format, nullptr);
            return;
        }
        bytes.reset(new uint8_t[size_t(size)]);
        std::memset(bytes.get(), 0x5A, size_t(size));
        ref = PixelBufferRef(width, height, int32_t(pitch), format, bytes.get());
    }
};

bool SilentConsole(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleHook(SilentConsole);
    FuzzInput in(data, size);
    const uint32_t operation = in.Read(1);
    Record dst(in);
    Record src(in);
    const int32_t x = int32_t(in.Read(4));
    const int32_t y = int32_t(in.Read(4));
    const int32_t w = int32_t(in.Read(4));
    const int32_t h = int32_t(in.Read(4));
    const int32_t mode = int32_t((operation >> 2) & 3);
    switch (operation & 3)
    {
        case 0:
            PixelBufferRef::BlitImage(dst.ref, src.ref, mode);
            break;
        case 1:
            PixelBufferRef::BlitImageAt(dst.ref, x, y, src.ref);
            break;
        case 2:
            PixelBufferRef::ClearImage(dst.ref, ColorRGBA32::FromWord(uint32_t(x)), mode);
            break;
        default:
        {
            const PixelBufferRef sub = PixelBufferRef::GetSubRect(dst.ref, x, y, w, h);
            PixelBufferRef::BlitImage(sub, src.ref, mode);
            PixelBufferRef::ClearImage(sub, ColorRGBA32::FromWord(uint32_t(w)), mode);
            break;
        }
    }
    return 0;
}
