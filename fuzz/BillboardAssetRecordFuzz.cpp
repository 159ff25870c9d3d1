// The billboard asset's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then the after-load check; the outline of an asset that passes it is read
// through its indices, as a batch reads it.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree), then the record's bytes, each 16-byte stream block in its own allocation so that a read
// past any block shows.
#include "FuzzRecordStream.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<BillboardAsset>("BillboardAsset", kMemDefault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    FuzzRecordStream stream(data + 1, size - 1);
    BillboardAsset* asset = NewFuzzRecordObject<BillboardAsset>(kMemDefault);
    ReadFuzzRecord(*asset, data[0] & 3, FuzzRecordTree<BillboardAsset>(), "BillboardAsset", stream);
    asset->AfterLoad(kAfterLoadFromFile);
    // What a batch reads of a consistent asset.
    if (asset->IsConsistent())
    {
        volatile float sink = 0.0f;
        for (uint16_t index : asset->GetIndices())
        {
            sink = sink + asset->GetVertices()[index].x;
        }
    }
    DeleteObjectNow(asset);
    return 0;
}
