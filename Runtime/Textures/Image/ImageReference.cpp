/*
 * Copies, converts and resizes pixels between image views, which describe memory by size, row
 * stride and format. BlitImage turns a pair of views into operation bits and takes one of three
 * routes: plain row copies, BlitFloatImage when a side is not integer, or a row routine from
 * BuildBlitter run row by row. BlitImageAt clips to the overlap and calls BlitImage with views of
 * equal size. TemporaryImage owns its pixels, so a view of them must not outlive it.
 */
#include "Runtime/Textures/Image/ImageReference.h"

#include "Runtime/Textures/Image/Blitter.h"
#include "Runtime/Textures/Image/FloatImageBlit.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// 16.16 positions stay inside 32 bits only for sides up to this.
constexpr size_t kMaxResampledSide = 65535;

// Needs equal formats, because bytes move uninterpreted. Rows go one at a time since the two
// strides may differ.
void CopyRows(const ImageReference& dst, const ImageReference& src)
{
    const size_t rows = std::min(dst.height, src.height);
    const size_t bytes = std::min(dst.width, src.width) * size_t(dst.format.GetBytesPerPixel());
    for (size_t y = 0; y < rows; ++y)
    {
        std::memcpy(dst.GetRow(y), src.GetRow(y), bytes);
    }
}

struct AxisSteps
{
    uint32_t start;
    uint32_t step;
};

// Gives 16.16 source positions start + i x step. Unfiltered, 4 to 2 has step 131072 and start
// 65536, picking source pixels 1 and 3; filtered, the start is 32768, half way between pixels 0
// and 1. A zero destination size would divide by zero.
AxisSteps ComputeSteps(size_t srcSize, size_t dstSize, bool filtered)
{
    const uint32_t s = uint32_t(srcSize);
    const uint32_t d = uint32_t(dstSize);
    if (!filtered)
    {
        const uint32_t step = s * 65536u / d;
        return {step / 2, step};
    }
    if (d < s)
    {
        // A reduction samples the centre of each destination pixel's footprint.
        const uint32_t step = s * 65536u / d;
        return {step / 2 - 32768u, step};
    }
    // An enlargement maps the first and last destination pixels onto the first and last source pixels.
    return {0, (s * 65536u - 65536u) / (d > 1 ? d - 1 : 1)};
}
} // namespace

TemporaryImage::TemporaryImage(size_t inWidth, size_t inHeight, const PixelFormatDescriptor& inFormat)
{
    const size_t bytesPerPixel = size_t(inFormat.GetBytesPerPixel());
    width = inWidth;
    height = inHeight;
    format = inFormat;
    rowBytes = ptrdiff_t(inWidth * bytesPerPixel);
    // Allocates one pixel more than the image needs. The memory is uninitialised, so pixels must
    // be written before they are read.
    m_Storage = std::make_unique_for_overwrite<uint8_t[]>(inWidth * inHeight * bytesPerPixel + bytesPerPixel);
    data = m_Storage.get();
}

TemporaryImage::~TemporaryImage() = default;

void BlitImage(const ImageReference& dst, const ImageReference& src, ImageBlitMode mode)
{
    GetLuminanceWeightTable();
    if (dst.width == 0 || dst.height == 0 || dst.data == nullptr || src.width == 0 || src.height == 0 ||
        src.data == nullptr)
    {
        return;
    }
    const bool sameFormat = dst.format.IsSameFormat(src.format);
    const bool sizesDiffer = dst.width != src.width || dst.height != src.height;
    // Stays 0 for equal formats without a requested resize, even when the sizes differ; the common
    // rectangle is then copied.
    int32_t op = sameFormat ? 0 : kBlitOpConvert;
    if (sizesDiffer && mode == kBlitPoint)
    {
        op |= kBlitOpResample;
    }
    else if (sizesDiffer && mode == kBlitBilinear)
    {
        op |= kBlitOpResample | kBlitOpFilter;
    }
    if (op == 0)
    {
        CopyRows(dst, src);
        return;
    }
    const bool resample = sizesDiffer && (mode == kBlitPoint || mode == kBlitBilinear);
    // Has to precede the float branch, whose step arithmetic has the same 32-bit limit. Larger
    // sides leave dst unwritten.
    if (resample && std::max({dst.width, dst.height, src.width, src.height}) > kMaxResampledSide)
    {
        return;
    }
    if (!dst.format.IsInteger() || !src.format.IsInteger())
    {
        BlitFloatImage(dst, src, mode);
        return;
    }
    // A resize that also converts is point-sampled, never filtered.
    if ((op & kBlitOpConvert) != 0)
    {
        op &= ~kBlitOpFilter;
    }
    const Blitter blitter = BuildBlitter(dst.format, src.format, op);
    if (blitter.rowRoutine == nullptr)
    {
        return;
    }

    BlitRow row;
    if ((op & kBlitOpResample) == 0)
    {
        const size_t rows = std::min(dst.height, src.height);
        row.count = std::min(dst.width, src.width);
        for (size_t y = 0; y < rows; ++y)
        {
            row.dst = dst.GetRow(y);
            row.src = src.GetRow(y);
            row.srcNext = row.src;
            blitter.rowRoutine(blitter, row);
        }
        return;
    }

    // Taken from op and not from mode, because the filter bit may have been cleared above and the
    // steps must agree with the routine that was built.
    const bool filtered = (op & kBlitOpFilter) != 0;
    const AxisSteps xs = ComputeSteps(src.width, dst.width, filtered);
    const AxisSteps ys = ComputeSteps(src.height, dst.height, filtered);
    row.count = dst.width;
    row.xStart = xs.start;
    row.xStep = xs.step;
    const size_t lastRow = src.height - 1;
    uint32_t y = ys.start;
    for (size_t j = 0; j < dst.height; ++j, y += ys.step)
    {
        // A y of 98304 means row 1 with fraction 32768, half way to row 2. The last row serves as
        // its own neighbour, so no read goes past the image.
        const size_t srcRow = std::min(size_t(y >> 16), lastRow);
        row.dst = dst.GetRow(j);
        row.src = src.GetRow(srcRow);
        row.srcNext = srcRow < lastRow ? src.GetRow(srcRow + 1) : row.src;
        row.yFraction = y & 0xFFFF;
        blitter.rowRoutine(blitter, row);
    }
}

void BlitImageAt(const ImageReference& dst, int32_t x, int32_t y, const ImageReference& src)
{
    // Work in 64 bits so that far offsets and large sizes cannot wrap.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(dst.width), int64_t(x) + int64_t(src.width));
    const int64_t bottom = std::min<int64_t>(int64_t(dst.height), int64_t(y) + int64_t(src.height));
    // Covers sources wholly outside dst as well as empty images.
    if (left >= right || top >= bottom || dst.data == nullptr || src.data == nullptr)
    {
        return;
    }
    const ImageReference dstView(size_t(right - left), size_t(bottom - top), dst.rowBytes, dst.format,
                                 dst.data + top * dst.rowBytes + left * dst.format.GetBytesPerPixel());
    // With x = -2, a source 5 wide and a dst 10 wide, left is 0 and right is 3, so the source view
    // starts at column 0 - (-2) = 2 and is 3 wide.
    const ImageReference srcView(size_t(right - left), size_t(bottom - top), src.rowBytes, src.format,
                                 src.data + (top - y) * src.rowBytes + (left - x) * src.format.GetBytesPerPixel());
    BlitImage(dstView, srcView, kBlitCopy);
}

void FlipImageY(const ImageReference& image)
{
    if (image.data == nullptr || image.width == 0 || image.height < 2)
    {
        return;
    }
    // Only pixel bytes are swapped; any padding at the end of a row stays in place.
    const size_t bytes = image.width * size_t(image.format.GetBytesPerPixel());
    // Five rows swap 0 with 4 and 1 with 3; the middle row stays.
    for (size_t upper = 0, lower = image.height - 1; upper < lower; ++upper, --lower)
    {
        uint8_t* a = image.GetRow(upper);
        uint8_t* b = image.GetRow(lower);
        std::swap_ranges(a, a + bytes, b);
    }
}
