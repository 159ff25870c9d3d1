// The billboard asset's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then the after-load check; the outline of an asset that passes it is read
// through its indices, as a batch reads it, and expanded as a run of batched instances into buffers
// of exactly the room the instances claim. Such an asset with images then joins a batch of a batch
// manager, and three of its billboards are collected and expanded by the recording device: every
// index stays below its chunk's vertex count.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree; bits 2-7 the slots of three instances, two bits each, slot 3 without an asset record
// and slot 2 holding the asset), then the record's bytes, each 16-byte stream block in its own allocation so that a
// read past any block shows.
#include "FuzzRecordStream.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Billboard/BillboardInstances.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const char kFuzzBillboardShader[] = "Shader \"Fuzz/Billboard\" { SubShader { Pass { } } }\n";

// Made once: the recording device the batches draw on and the material every asset batches with.
struct FuzzBatchSetup
{
    std::unique_ptr<ScopedCurrentTestDevice> device;
    Material* material = nullptr;
};

FuzzBatchSetup g_Setup;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<BillboardAsset>("BillboardAsset", kMemDefault);
    g_Setup.device = std::make_unique<ScopedCurrentTestDevice>();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemBaseObject));
    shader->Parse(kFuzzBillboardShader, std::strlen(kFuzzBillboardShader));
    g_Setup.material = Material::CreateWithShader(shader, 0);
    SetBatchInstanceWriter(&ExpandBillboardInstances);
    return 0;
}

namespace
{
void BatchFuzzAsset(BillboardAsset& asset)
{
    if (asset.GetImageCount() == 0 || asset.GetImageCount() > BillboardBatchManager::kMaxImages)
    {
        return;
    }
    asset.SetMaterial(PPtr<Material>(g_Setup.material->GetInstanceID()));
    TestGfxDevice& device = g_Setup.device->Get();
    {
        BillboardBatchManager manager;
        manager.AddBillboard(asset.GetInstanceID());
        Material* batchMaterial = manager.GetRendererMaterial(asset.GetInstanceID());
        const ShaderChannelBindings channels;
        if (batchMaterial == nullptr || !manager.BeginBatch(batchMaterial, channels))
        {
            std::abort(); // a consistent asset of 1 to 32 images with a material always batches
        }
        const float positions[3][3] = {{0, 0, 0}, {1, 2, 3}, {-4, 5, -6}};
        for (const float* position : positions)
        {
            manager.AddInstance(asset.GetInstanceID(), position, 1.0f, 2.0f, 0.5f, 0.0f);
        }
        manager.EndBatch();
    }
    for (const TestDynamicChunk& chunk : device.GetDrawnChunks())
    {
        for (uint16_t index : chunk.indices)
        {
            if (index >= chunk.vertexCount)
            {
                std::abort();
            }
        }
    }
    // Emptied before the input ends: what an input leaves allocated sends the fuzzer into a leak scan.
    device.TakeCallLog();
    device.ClearDrawnChunks();
}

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
    std::vector<uint16_t> indices(static_cast<size_t>(indexRoom));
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
        BatchFuzzAsset(*asset);
    }
    DeleteObjectNow(asset);
    return 0;
}
