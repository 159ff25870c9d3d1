// The meta pass's post-processing of arbitrary sizes, counts, texels and chart maps: the reorder and
// PostProcess into exactly sized buffers (asan catches any access outside them). Sizes that the
// halvings cannot divide, or out of range, must be refused.
#include "FuzzInput.h"
#include "Runtime/Lighting/GI/GIAlbedoPostProcess.h"
#include "Runtime/Lighting/GI/GIImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // Small sides keep each run short; a few values past them reach the refusals.
    const int32_t width = int32_t(in.Read(1)) - 8;
    const int32_t height = int32_t(in.Read(1)) - 8;
    const int32_t downsamples = int32_t(in.Read(1) % 20) - 2;
    const int32_t passes = int32_t(in.Read(1) % 6) - 1;
    const uint32_t chartMode = in.Read(1);
    const int32_t chartWidth = chartMode % 3 == 2 ? int32_t(in.Read(1)) : width;
    const int32_t chartHeight = chartMode % 3 == 2 ? int32_t(in.Read(1)) : height;

    const size_t texels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    std::vector<uint32_t> image(texels);
    size_t rest = 0;
    const uint8_t* bytes = in.Rest(rest);
    if (texels > 0)
    {
        std::memcpy(image.data(), bytes, std::min(rest, texels * 4));
    }
    in.Skip(texels * 4);

    std::vector<uint32_t> charts;
    GIImage chartMap{};
    const bool withCharts = chartMode % 3 != 0 && chartWidth > 0 && chartHeight > 0;
    if (withCharts)
    {
        charts.resize(size_t(chartWidth) * size_t(chartHeight));
        for (uint32_t& id : charts)
        {
            id = in.Read(1) % 3;
        }
        chartMap.pixels = charts.data();
        chartMap.width = chartWidth;
        chartMap.height = chartHeight;
    }

    const bool divisible = downsamples >= 0 && downsamples < 15 && width > 0 && height > 0 &&
                           width % (1 << downsamples) == 0 && height % (1 << downsamples) == 0;
    const size_t outTexels = divisible ? size_t(width >> downsamples) * size_t(height >> downsamples) : 0;
    std::vector<uint32_t> destination(outTexels);
    const std::vector<uint32_t> before = image;
    const bool done = GIAlbedoPostProcess::PostProcess(
        image.empty() ? nullptr : image.data(), width, height, downsamples, passes,
        destination.empty() ? nullptr : destination.data(), withCharts ? &chartMap : nullptr);
    if (done != (divisible && passes >= 0) || image != before)
    {
        std::abort();
    }
    GIAlbedoPostProcess::Reorder(reinterpret_cast<uint8_t*>(image.data()), width, height);
    return 0;
}
