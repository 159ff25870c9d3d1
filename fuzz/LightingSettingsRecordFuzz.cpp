// The binary, byte-swapped and type-tree-checked reads of the RenderSettings, Skybox, LightmapSettings
// (with its lightmap slots and global-illumination settings) and LightProbeGroup records from
// arbitrary bytes, then the steps a load runs on them and the answers rendering asks of them.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 RenderSettings, 1 Skybox, 2 LightmapSettings, 3
// LightProbeGroup), then the record's bytes, each 16-byte stream block in its own allocation so that
// a read past any block shows. A record the checked read refuses leaves the object's stored fields as
// they were.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/LightProbeGroup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <vector>

namespace
{
template <class T>
std::vector<uint8_t> Written(T& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

template <class T>
T* ReadRecord(uint8_t mode, FuzzRecordStream& stream)
{
    T* object = NewFuzzRecordObject<T>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*object, stream);
            break;
        case 1:
            ReadFuzzSwapped(*object, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = Written(*object);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
                object->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            if (corrupt && Written(*object) != before)
            {
                std::abort();
            }
            break;
        }
    }
    object->CheckConsistency();
    return object;
}

void CheckRenderSettings(uint8_t mode, FuzzRecordStream& stream)
{
    RenderSettings* settings = ReadRecord<RenderSettings>(mode, stream);
    // Whatever fog, ambient and texture references were read, the load's step (leaving the scene's
    // lights alone) and the ambient set-up only write the global values.
    settings->AfterLoad(1);
    settings->SetupAmbient();
    const float amount = settings->GetFogAmount(100.0f);
    // The repaired density keeps the amount a fraction, or not a number from a stored one.
    if (amount < 0.0f || amount > 1.0f)
    {
        std::abort();
    }
    settings->GetSpotCookie();
    settings->GetSkyboxMaterial();
    DeleteObjectNow(settings);
}

// A component read alone may name any game object; it is taken off that object's list before it goes.
void DetachFromOwner(Vorla::Component& component)
{
    if (Vorla::GameObject* owner = component.GetGameObjectPtr())
    {
        const int32_t index = owner->IndexOfComponent(&component);
        if (index >= 0)
        {
            owner->RemoveComponentEntry(size_t(index));
        }
    }
}

void CheckLightProbeGroup(uint8_t mode, FuzzRecordStream& stream)
{
    LightProbeGroup* group = ReadRecord<LightProbeGroup>(mode, stream);
    group->AfterLoad(1);
    // Read alone it was never enabled in an active game object, so it is not listed.
    if (group->GetListNode().IsLinked())
    {
        std::abort();
    }
    DetachFromOwner(*group);
    DeleteObjectNow(group);
}

void CheckSkybox(uint8_t mode, FuzzRecordStream& stream)
{
    Skybox* skybox = ReadRecord<Skybox>(mode, stream);
    skybox->GetMaterial();
    DetachFromOwner(*skybox);
    DeleteObjectNow(skybox);
}

void CheckLightmapSettings(uint8_t mode, FuzzRecordStream& stream)
{
    LightmapSettings* settings = ReadRecord<LightmapSettings>(mode, stream);
    settings->AfterLoad(0);
    // One texture pair per lightmap slot read, and any slot a renderer may name answers.
    if (settings->GetLightmapTextureIDs().size() != settings->GetLightmaps().size())
    {
        std::abort();
    }
    for (int32_t index : {-1, 0, settings->GetLightmapCount() - 1, settings->GetLightmapCount()})
    {
        settings->GetLightmap(index);
    }
    settings->GetFirstLightmapDecodeValues(kGammaColorSpace);
    LightmapSettings::GetDynamicLightmapDecodeValues(kLinearColorSpace);
    // The probe answers over whatever the read reference names (nothing resolves here).
    float coefficients[kLightProbeCoefficientCount];
    int32_t tetrahedron = 0;
    if (settings->InterpolateLightProbes(Vector3f(0.5f, 0.5f, 0.5f), tetrahedron, coefficients) || tetrahedron != -1 ||
        settings->GetProbeCoefficients(0, coefficients) || settings->HasLightProbes())
    {
        std::abort();
    }
    DeleteObjectNow(settings);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    Prismark::InitializeGlobals();
    GenerateFuzzRecordTree<RenderSettings>("RenderSettings", kMemBaseObject);
    GenerateFuzzRecordTree<Skybox>("Skybox", kMemBaseObject);
    GenerateFuzzRecordTree<LightmapSettings>("LightmapSettings", kMemBaseObject);
    GenerateFuzzRecordTree<LightProbeGroup>("LightProbeGroup", kMemBaseObject);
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
    switch ((mode >> 2) & 3)
    {
        case 1:
            CheckSkybox(mode, stream);
            break;
        case 2:
            CheckLightmapSettings(mode, stream);
            break;
        case 3:
            CheckLightProbeGroup(mode, stream);
            break;
        default:
            CheckRenderSettings(mode, stream);
            break;
    }
    return 0;
}
