// The billboard asset's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then the after-load check; the outline of an asset that passes it is read
// through its indices, as a batch reads it, and expanded as a run of batched instances into buffers
// of exactly the room the instances claim.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree; bits 2-7 the slots of three instances, two bits each, slot 3 without an asset record
// and slot 2 holding the asset), then the record's bytes, each 16-byte stream block in its own allocation so that a
// read past any block shows.
#include "FuzzRecordStream.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardInstances.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<BillboardAsset>("BillboardAsset", kMemDefault);
    return 0;
}

namespace
{
void ExpandFuzzInstances(const BillboardAsset& asset, uint32_t slotBits)
{
    const Vector2f corner[1] = {{0.0f, 0.0f}};
    const uint16_t cornerIndices[3] = {0, 0, 0};
    const BatchInstanceTemplate point{1, corner, 3, cornerIndices};
    const BatchInstanceTemplate outline{int32_t(asset.GetVertices().size()), asset.GetVertices().data(),
                                        int32_t(asset.GetIndices().size()), asset.GetIndices().data()};
    const BatchInstanceTemplate* records[3] = {&point, &point, &outline};
    const float position[3] = {1.0f, 2.0f, 3.0f};
    BatchInstanceData instances[3];
    int32_t vertexRoom = 0;
    int32_t indexRoom = 0;
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t slot = (slotBits >> (2 * i)) & 3;
        instances[i] = MakeBillboardInstance(position, slot, 1.0f, 1.0f, 0.0f, 0.0f);
        if (slot < 3)
        {
            vertexRoom += records[slot]->vertexCount;
            indexRoom += records[slot]->indexCount;
        }
    }
    std::vector<uint8_t> vertices(size_t(vertexRoom) * kBillboardBatchVertexStride);
    std::vector<uint16_t> indices(size_t(indexRoom));
    BatchInstanceOutput output;
    output.vertices = vertices.data();
    output.indices = indices.data();
    output.vertexRoom = vertexRoom;
    output.indexRoom = indexRoom;
    if (ExpandBillboardInstances(output, records, 3, instances, 3) &&
        (output.verticesWritten != vertexRoom || output.indicesWritten != indexRoom))
    {
        std::abort();
    }
}
} // namespace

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
        ExpandFuzzInstances(*asset, data[0] >> 2);
    }
    DeleteObjectNow(asset);
    return 0;
}
