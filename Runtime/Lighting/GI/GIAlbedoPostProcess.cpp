/*
 * Fills the empty texels of an image from their covered neighbours, then box-filters it down,
 * working in a scratch buffer that holds two full-size images. `PostProcess` checks the sizes,
 * copies the input into one half and lets the dilation passes swap the halves, so a pass never
 * reads what it is writing. Dilation runs before the halvings because the chart map matches only
 * the full size, and because the box filter also averages the colour of empty texels. `Reorder` is
 * not part of that path: the alpha test expects texels whose top byte is already alpha.
 */
#include "Runtime/Lighting/GI/GIAlbedoPostProcess.h"

#include "Runtime/Lighting/GI/GIImage.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

static_assert(std::endian::native == std::endian::little, "texels are read as R, G, B, A bytes of one word");

namespace GIAlbedoPostProcess
{
namespace
{
// Scratch images up to this many texels live on the stack (two of them: 32 KB).
constexpr int64_t kStackTexels = 64 * 64;

// Where a texel sits along one side: its first, a middle, its last, or the only one.
enum SidePlace
{
    // The values index both dimensions of the neighbour table, so they must stay contiguous from 0
    // with `kPlaceCount` last.
    kFirst,
    kMiddle,
    kLast,
    kOnly,
    kPlaceCount
};

// The neighbours of a texel of one region, as offsets into the image; the texel itself is left
// out, as an empty texel contributes nothing.
struct NeighbourList
{
    int32_t count = 0;
    int32_t offsets[8] = {};
};

struct NeighbourLists
{
    // Indexed by vertical place first, then horizontal place.
    NeighbourList lists[kPlaceCount][kPlaceCount];
};

void StepsFor(SidePlace place, int32_t& low, int32_t& high)
{
    low = place == kFirst || place == kOnly ? 0 : -1;
    high = place == kLast || place == kOnly ? 0 : 1;
}

// The offsets depend on the row length, so a table serves one width only. With width 4, a texel in
// the middle both ways gets -5, -4, -3, -1, 1, 3, 4, 5; the first texel of a middle row gets -4,
// -3, 1, 4, 5, which keeps it from reading the end of the row before.
NeighbourLists MakeNeighbourLists(int32_t width)
{
    NeighbourLists result;
    for (int yp = 0; yp < kPlaceCount; ++yp)
    {
        for (int xp = 0; xp < kPlaceCount; ++xp)
        {
            NeighbourList& list = result.lists[yp][xp];
            int32_t y0 = 0;
            int32_t y1 = 0;
            int32_t x0 = 0;
            int32_t x1 = 0;
            StepsFor(SidePlace(yp), y0, y1);
            StepsFor(SidePlace(xp), x0, x1);
            for (int32_t dy = y0; dy <= y1; ++dy)
            {
                for (int32_t dx = x0; dx <= x1; ++dx)
                {
                    if (dx != 0 || dy != 0)
                    {
                        list.offsets[list.count++] = dy * width + dx;
                    }
                }
            }
        }
    }
    return result;
}

SidePlace PlaceOf(int32_t index, int32_t size)
{
    // Tested first, because index 0 of a single-texel side is both first and last and must step
    // neither way.
    if (size == 1)
    {
        return kOnly;
    }
    return index == 0 ? kFirst : (index == size - 1 ? kLast : kMiddle);
}

// `kCharts` removes the chart test at compile time, so `charts` may be null when it is false.
// Neighbours are read from `input` alone, so one pass grows the covered area by one texel whatever
// the visiting order.
template <bool kCharts>
inline void DilateTexel(const uint32_t* input, uint32_t* output, int64_t index, const NeighbourList& list,
                        const uint32_t* charts)
{
    const uint32_t texel = input[index];
    if ((texel >> 24) != 0)
    {
        output[index] = texel;
        return;
    }
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float weights = 0.0f;
    float count = 0.0f;
    for (int32_t k = 0; k < list.count; ++k)
    {
        const int64_t other = index + list.offsets[k];
        if constexpr (kCharts)
        {
            if (charts[other] != charts[index])
            {
                continue;
            }
        }
        const uint32_t neighbour = input[other];
        const uint32_t alpha = neighbour >> 24;
        if (alpha == 0)
        {
            continue;
        }
        // Alpha is the weight. Neighbours with red 200 at alpha 255 and red 100 at alpha 128 give
        // red 166 (166.58 truncated) and alpha 191 (191.5 truncated).
        const float weight = float(alpha) / 255.0f;
        red += weight * (float(neighbour & 0xFF) / 255.0f);
        green += weight * (float((neighbour >> 8) & 0xFF) / 255.0f);
        blue += weight * (float((neighbour >> 16) & 0xFF) / 255.0f);
        weights += weight;
        count += 1.0f;
    }
    // Also guards the divisions below: with no covered neighbour both `weights` and `count` are 0,
    // and the output texel is not written.
    if (count > 0.5f)
    {
        const uint32_t r = uint32_t(red / weights * 255.0f);
        const uint32_t g = uint32_t(green / weights * 255.0f);
        const uint32_t b = uint32_t(blue / weights * 255.0f);
        const uint32_t a = uint32_t(weights / count * 255.0f);
        output[index] = r | (g << 8) | (b << 16) | (a << 24);
    }
}

template <bool kCharts>
void DilateRows(const uint32_t* input, uint32_t* output, int32_t width, int32_t height, const uint32_t* charts)
{
    const NeighbourLists lists = MakeNeighbourLists(width);
    for (int32_t y = 0; y < height; ++y)
    {
        const NeighbourList* row = lists.lists[PlaceOf(y, height)];
        const int64_t start = int64_t(y) * width;
        DilateTexel<kCharts>(input, output, start, row[PlaceOf(0, width)], charts);
        // The single texel was handled above as `kOnly`; going on would visit it again as `kLast`,
        // whose offsets reach into the previous row.
        if (width == 1)
        {
            continue;
        }
        // The inner texels of a row share one list, so the place is worked out only for the row's
        // ends. At width 2 the loop is empty.
        const NeighbourList& middle = row[kMiddle];
        for (int32_t x = 1; x < width - 1; ++x)
        {
            DilateTexel<kCharts>(input, output, start + x, middle, charts);
        }
        DilateTexel<kCharts>(input, output, start + width - 1, row[kLast], charts);
    }
}

bool SizesAllow(int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || downsampleCount < 0 || dilationPasses < 0)
    {
        return false;
    }
    // kMaxSide < 2^15, so more halvings than that cannot divide a side evenly.
    if (downsampleCount >= 15)
    {
        return false;
    }
    // The count is below 15 here, so the shift is well defined. A side of 96 passes with 5
    // halvings (step 32) but not with 6 (96 % 64 is 32).
    const int32_t step = 1 << downsampleCount;
    return width % step == 0 && height % step == 0;
}
} // namespace

void Reorder(uint8_t* texels, int32_t width, int32_t height)
{
    if (texels == nullptr || width < 1 || height < 1)
    {
        return;
    }
    const int64_t count = int64_t(width) * height;
    for (int64_t i = 0; i < count; ++i)
    {
        uint8_t* t = texels + i * 4;
        const uint8_t first = t[0];
        t[0] = t[1];
        t[1] = t[2];
        t[2] = t[3];
        t[3] = first;
    }
}

bool ChartMapFits(const GIImage* chartMap, int32_t width, int32_t height)
{
    return chartMap != nullptr && chartMap->pixels != nullptr && chartMap->width == width && chartMap->height == height;
}

void Dilate(const uint32_t* input, uint32_t* output, int32_t width, int32_t height, const uint32_t* charts)
{
    if (charts != nullptr)
    {
        DilateRows<true>(input, output, width, height, charts);
    }
    else
    {
        DilateRows<false>(input, output, width, height, nullptr);
    }
}

void Downsample(uint32_t* texels, int32_t width, int32_t height)
{
    const int32_t outWidth = width / 2;
    const int32_t outHeight = height / 2;
    // Each output texel lies at or before the first texel it reads, so row order never overwrites
    // an input still to be read.
    for (int32_t y = 0; y < outHeight; ++y)
    {
        const uint32_t* top = texels + int64_t(2 * y) * width;
        const uint32_t* bottom = top + width;
        uint32_t* out = texels + int64_t(y) * outWidth;
        for (int32_t x = 0; x < outWidth; ++x)
        {
            const uint32_t a = top[2 * x];
            const uint32_t b = top[2 * x + 1];
            const uint32_t c = bottom[2 * x];
            const uint32_t d = bottom[2 * x + 1];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                // Four bytes sum to at most 1020, so the shifted mean fits its byte. Alpha is
                // averaged like the colours: 255, 255, 255, 0 gives 765 >> 2 = 191.
                const uint32_t sum =
                    ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
                result |= (sum >> 2) << shift;
            }
            out[x] = result;
        }
    }
}

bool PostProcess(const uint32_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                 uint32_t* destination, const GIImage* chartMap)
{
    if (image == nullptr || destination == nullptr || !SizesAllow(width, height, downsampleCount, dilationPasses))
    {
        return false;
    }
    const int64_t texels = int64_t(width) * height;
    uint32_t stackScratch[2 * kStackTexels];
    std::unique_ptr<uint32_t[]> heapScratch;
    uint32_t* scratch = stackScratch;
    // 64 x 64 still fits the stack buffer; 64 x 65 goes to the heap. A failed allocation returns
    // false with `destination` untouched.
    if (texels > kStackTexels)
    {
        heapScratch.reset(new (std::nothrow) uint32_t[size_t(2 * texels)]);
        if (heapScratch == nullptr)
        {
            return false;
        }
        scratch = heapScratch.get();
    }
    uint32_t* current = scratch;
    uint32_t* other = scratch + texels;
    std::memcpy(current, image, size_t(texels) * 4);
    // Dilation leaves a texel without covered neighbours unwritten, so without this the first pass
    // would let uninitialised scratch memory through to the result.
    std::memset(other, 0, size_t(texels) * 4);
    // With a null map or one of another size, dilation still runs but lets colours cross chart
    // borders.
    const uint32_t* charts = ChartMapFits(chartMap, width, height) ? chartMap->pixels : nullptr;
    for (int32_t pass = 0; pass < dilationPasses; ++pass)
    {
        Dilate(current, other, width, height, charts);
        std::swap(current, other);
    }
    int32_t w = width;
    int32_t h = height;
    for (int32_t i = 0; i < downsampleCount; ++i)
    {
        // `SizesAllow` made both sides divisible by 2 to the `downsampleCount`, so `w` and `h` are
        // even at each halving, as `Downsample` requires.
        Downsample(current, w, h);
        w /= 2;
        h /= 2;
    }
    // `destination` is first written here, after the last read of `image`, and needs room only for
    // the reduced size.
    std::memcpy(destination, current, size_t(w) * size_t(h) * 4);
    return true;
}
} // namespace GIAlbedoPostProcess
