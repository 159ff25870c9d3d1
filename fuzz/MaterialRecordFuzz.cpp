// The binary, byte-swapped and type-tree-checked reads of the Material record with its saved
// properties from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// record's own tree, 3 with swapped byte order), then the record's bytes, each 16-byte stream block
// in its own allocation so that a read past any block shows. A read takes no more entries than the
// input's bytes can hold, and a refused read leaves the material as it was.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"

#include <cstdlib>

namespace
{
TypeTree& MaterialTree()
{
    static TypeTree tree;
    return tree;
}

void ReadMaterialRecord(Material& material, uint8_t mode, MemoryCacherReadBlocks& cacher, size_t length)
{
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            material.Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            material.Transfer_SwappedRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            SafeReadTransfer transfer;
            const uint32_t flags = (mode & 3) == 3 ? uint32_t(kSwapEndianess) : 0u;
            transfer.Init(MaterialTree().Root(), 0, length, flags, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            transfer.TransferRoot(material, "Material");
            transfer.GetCachedReader().End();
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    auto* material = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
    GenerateTypeTree(*material, "Material", MaterialTree(), 0);
    DeleteObjectNow(material);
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
    const size_t length = stream.Length();
    auto* material = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
    // A refused record leaves this entry in place.
    const FastPropertyName marker("_FuzzMarker");
    material->GetWritableSavedProperties().m_Floats[marker] = 7.0f;
    ReadMaterialRecord(*material, mode, stream.Cacher(), length);
    const VorlaPropertySheet& saved = material->GetSavedProperties();
    const bool kept = saved.m_TexEnvs.empty() && saved.m_Colors.empty() && saved.m_Floats.size() == 1 &&
                      saved.m_Floats.count(marker) == 1 && saved.m_Floats.at(marker) == 7.0f;
    // Stored entries take at least 32 (texture slot), 8 (float) and 20 (colour) bytes.
    const size_t least = saved.m_TexEnvs.size() * 32 + saved.m_Floats.size() * 8 + saved.m_Colors.size() * 20;
    if (!kept && least > length)
    {
        std::abort();
    }
    DeleteObjectNow(material);
    return 0;
}
