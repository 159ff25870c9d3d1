// The level-of-detail group's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then registration with the global manager (without a consistency check,
// so with as many levels as the record holds) and the level selection for a few cameras.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree), then the record's bytes, each 16-byte stream block in its own allocation. Every
// entry's mask must hold at most two adjacent bits, and every renderer fade must lie in
// [-0.999, 0.999].
#include "FuzzRecordStream.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Serialize/TypeTree.h"

#include <bit>
#include <cstdlib>
#include <vector>

namespace
{
void CheckSelection(const LODGroupManager& manager, const LODParameters& parameters)
{
    const size_t count = manager.GetEntryCount();
    std::vector<uint8_t> masks(count, 0xFF);
    std::vector<float> fades(count, 0.0f);
    manager.CalculateLODMasks(parameters, masks.data(), fades.data());
    for (size_t e = 1; e < count; ++e)
    {
        const uint32_t mask = masks[e];
        const uint32_t lowest = mask & (~mask + 1u);
        if (std::popcount(mask) > 2 || (std::popcount(mask) == 2 && mask != (lowest | (lowest << 1))))
        {
            std::abort();
        }
        for (uint32_t rendererMask = 0; rendererMask < 256; ++rendererMask)
        {
            const float fade = CalculateLODFade(int32_t(e), rendererMask, masks.data(), fades.data());
            if (!(fade >= -0.999f && fade <= 0.999f))
            {
                std::abort();
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<LODGroup>("LODGroup", kMemDefault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr)
    {
        std::abort();
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    LODGroup* group = NewFuzzRecordObject<LODGroup>(kMemDefault);
    group->Reset();
    ReadFuzzRecord(*group, mode & 3, FuzzRecordTree<LODGroup>(), "LODGroup", stream);
    // The component part's game object is the object fuzzers' concern; a group on its own is
    // measured without a transform.
    group->SetGameObjectInternal(nullptr);
    const size_t entriesBefore = manager->GetEntryCount();
    group->RegisterWithManager();
    LODParameters parameters;
    for (float distance : {0.0f, 1.0f, 30.0f, 1e30f})
    {
        parameters.isOrthographic = false;
        parameters.cameraPosition = Vector3f(distance, 0.0f, 0.0f);
        CheckSelection(*manager, parameters);
        parameters.isOrthographic = true;
        parameters.orthoSize = distance;
        CheckSelection(*manager, parameters);
    }
    group->UnregisterFromManager();
    if (manager->GetEntryCount() != entriesBefore)
    {
        std::abort();
    }
    DeleteObjectNow(group);
    return 0;
}
