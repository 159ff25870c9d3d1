// The procedural material and procedural texture records from arbitrary bytes through the binary,
// byte-swapped and type-tree-checked reads, then their after-load against a system that only answers
// and the recording device, whose every 2D upload must carry exactly the bytes its size, mips and
// format take.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree; bit 2: 0 a material record, 1 a texture record), then the record's bytes, each 16-byte
// stream block in its own allocation.
#include "FuzzRecordStream.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceSystemInterface.h"
#include "fuzz/FuzzLeakScans.h"

#include <cstdlib>

namespace
{
class CheckingDevice final : public TestGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, int32_t dimension, const void* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usage,
                         int32_t colorSpace) override
    {
        if (data != nullptr && uint32_t(dataSize) != GetMipLevelsSize(width, height, TextureFormat(format), mipCount))
        {
            std::abort();
        }
        TestGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                       usage, colorSpace);
        ClearCallLog();
    }
};

class AnsweringSystem final : public SubstanceSystemInterface
{
public:
    void QueueGeneration(ProceduralMaterial&) override {}

    void QueueInputChange(ProceduralMaterial&, const EngineString&, const SubstanceValue&) override {}

    void QueueLink(ProceduralMaterial&) override {}

    void RelinkMaterial(ProceduralMaterial&) override {}

    void AddAnimated(ProceduralMaterial&) override {}

    void RemoveMaterial(ProceduralMaterial&) override {}

    void WaitForBatch() override {}

    int32_t GetBatchID() const override { return 1; }

    void ReleaseEngineData(SubstanceEngineData&, bool) override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    SetGfxDevice(new CheckingDevice());
    static AnsweringSystem system;
    SetSubstanceSystem(&system);
    GenerateFuzzRecordTree<ProceduralMaterial>("ProceduralMaterial", kMemBaseObject);
    GenerateFuzzRecordTree<ProceduralTexture>("ProceduralTexture", kMemTexture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    FuzzRecordStream stream(data + 1, size - 1);
    if ((data[0] & 4) == 0)
    {
        ProceduralMaterial* material = NewFuzzRecordObject<ProceduralMaterial>(kMemBaseObject);
        ReadFuzzRecord(*material, data[0] & 3, FuzzRecordTree<ProceduralMaterial>(), "ProceduralMaterial", stream);
        material->AfterLoad(kAfterLoadFromFile);
        for (const SubstanceInput& input : material->GetInputs())
        {
            material->SetInputValue(input.name.c_str(), input.value);
        }
        material->UpdateTime(1.0f);
        DeleteObjectNow(material);
    }
    else
    {
        ProceduralTexture* texture = NewFuzzRecordObject<ProceduralTexture>(kMemTexture);
        ReadFuzzRecord(*texture, data[0] & 3, FuzzRecordTree<ProceduralTexture>(), "ProceduralTexture", stream);
        texture->AfterRead();
        texture->AfterLoad(kAfterLoadFromFile);
        if (texture->GetFormat() < 0 || texture->GetFormat() > 3)
        {
            std::abort();
        }
        DeleteObjectNow(texture);
    }
    return 0;
}
