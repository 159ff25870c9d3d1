// The binary, byte-swapped and type-tree-checked reads of the Material record with its saved
// properties from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// record's own tree, 3 with swapped byte order), then the record's bytes, each 16-byte stream block
// in its own allocation so that a read past any block shows. A read takes no more entries than the
// input's bytes can hold, and a refused read leaves the material as it was.
#include "FuzzRecordStream.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Material>("Material", kMemBaseObject);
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
    Material* material = NewFuzzRecordObject<Material>(kMemBaseObject);
    // A refused record leaves this entry in place.
    const FastPropertyName marker("_FuzzMarker");
    material->GetWritableSavedProperties().m_Floats[marker] = 7.0f;
    ReadFuzzRecordEitherOrder(*material, mode, FuzzRecordTree<Material>(), "Material", stream);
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
