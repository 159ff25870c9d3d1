// The mesh renderer's record (the renderer's fields, then its own) and the mesh filter's record from
// arbitrary bytes through the binary, byte-swapped and type-tree-checked reads, then the after-load
// step and the world bounds.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree; bit 2: the mesh filter instead of the mesh renderer), then the record's bytes, each
// 16-byte stream block in its own allocation so that a read past any block shows. Afterwards every
// material slot's subset index is read, which must stay inside the subset array.
#include "FuzzRecordStream.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<MeshRenderer>("MeshRenderer", kMemDefault);
    GenerateFuzzRecordTree<MeshFilter>("MeshFilter", kMemDefault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    const uint8_t kind = mode & 3;
    if ((mode & 4) != 0)
    {
        MeshFilter* filter = NewFuzzRecordObject<MeshFilter>(kMemDefault);
        ReadFuzzRecord(*filter, kind, FuzzRecordTree<MeshFilter>(), "MeshFilter", stream);
        filter->AfterLoad(kAfterLoadFromFile);
        DeleteObjectNow(filter);
        return 0;
    }
    MeshRenderer* renderer = NewFuzzRecordObject<MeshRenderer>(kMemDefault);
    renderer->ResetWithContext();
    ReadFuzzRecord(*renderer, kind, FuzzRecordTree<MeshRenderer>(), "MeshRenderer", stream);
    renderer->AfterLoad(kAfterLoadFromFile);
    volatile float boundsSink = renderer->GetWorldAABB().m_Extent.x;
    (void)boundsSink;
    const size_t subsets = renderer->GetSubsetIndices().size();
    if (subsets != 0 && subsets != size_t(renderer->GetMaterialCount()))
    {
        std::abort();
    }
    volatile int64_t slotSink = 0;
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        slotSink = slotSink + renderer->GetSubsetIndex(slot) + renderer->GetMaterial(slot);
    }
    DeleteObjectNow(renderer);
    return 0;
}
