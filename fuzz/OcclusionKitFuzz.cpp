// Arbitrary bytes as baked occlusion data through the kit's loader; what loads is queried from
// inside each cluster and from outside all of them, in one slice and in six combined, with the
// portal states the input's first bytes give, and its objects' boxes are tested against the result.
// No crash, no read past the data, refused bytes keep nothing, and every answer stays inside the
// data's own indices.
#include "Platform/OcclusionKit/VorlaOcclusion.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

void CheckVisibility(const VorlaOcclusion::Tome& tome, const VorlaOcclusion::Visibility& visibility)
{
    Check(std::is_sorted(visibility.objects.begin(), visibility.objects.end()));
    Check(std::adjacent_find(visibility.objects.begin(), visibility.objects.end()) == visibility.objects.end());
    for (const uint32_t object : visibility.objects)
    {
        Check(object < uint32_t(tome.GetObjectCount()));
    }
    for (const uint32_t cluster : visibility.clusters)
    {
        Check(cluster < uint32_t(tome.GetClusterCount()));
    }
    Check(visibility.buffer.size() == visibility.clusters.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VorlaOcclusion;
    Status status = kStatusOK;
    const std::unique_ptr<Tome> tome = Tome::Load(data, size, status);
    Check((tome != nullptr) == (status == kStatusOK));
    if (tome == nullptr)
    {
        return 0;
    }
    Check(tome->GetBytes().size() == size && std::equal(data, data + size, tome->GetBytes().begin()));
    std::vector<uint32_t> states(PortalStateWordCount(tome->GetPortalCount()), ~0u);
    for (size_t i = 0; i < states.size() && i < size; ++i)
    {
        states[i] = ~uint32_t(data[size - 1 - i]);
    }
    std::vector<std::vector<float>> eyes{{-1e30f, -1e30f, -1e30f}};
    for (int32_t c = 0; c < tome->GetClusterCount() && c < 16; ++c)
    {
        const Box& bounds = tome->GetCluster(c).bounds;
        eyes.push_back({(bounds.min[0] + bounds.max[0]) * 0.5f, (bounds.min[1] + bounds.max[1]) * 0.5f,
                        (bounds.min[2] + bounds.max[2]) * 0.5f});
    }
    for (const std::vector<float>& eye : eyes)
    {
        Visibility whole;
        const QueryResult result = Query(*tome, states.data(), eye.data(), 0, 1, whole);
        CheckVisibility(*tome, whole);
        Visibility merged;
        for (int32_t job = 0; job < 6; ++job)
        {
            Visibility slice;
            Check(Query(*tome, states.data(), eye.data(), job, 6, slice) == result);
            CheckVisibility(*tome, slice);
            Combine(merged, slice);
        }
        Check(merged.objects == whole.objects && merged.clusters == whole.clusters);
        for (int32_t o = 0; o < tome->GetObjectCount() && o < 64; ++o)
        {
            BoxPasses(whole, tome->GetObject(o).bounds);
        }
    }
    return 0;
}
