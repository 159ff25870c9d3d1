// The binary, byte-swapped and type-tree-checked reads of the Shader and ScriptMapper records from
// arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// record's own tree, 3 with swapped byte order; bit 2: 0 Shader, 1 ScriptMapper), then the record's
// bytes, each 16-byte stream block in its own allocation so that a read past any block shows. A read
// can take no more entries than the input's bytes can hold.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdlib>

namespace
{
struct ShaderAssetTrees
{
    TypeTree shader;
    TypeTree mapper;
};

ShaderAssetTrees& Trees()
{
    static ShaderAssetTrees trees;
    return trees;
}

template <class T>
void ReadShaderAssetRecord(T& object, uint8_t mode, MemoryCacherReadBlocks& cacher, size_t length, const TypeTree& tree,
                           const char* className)
{
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            object.Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            object.Transfer_SwappedRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            SafeReadTransfer transfer;
            const uint32_t flags = (mode & 3) == 3 ? uint32_t(kSwapEndianess) : 0u;
            transfer.Init(tree.Root(), 0, length, flags, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            transfer.TransferRoot(object, className);
            transfer.GetCachedReader().End();
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    GenerateTypeTree(*shader, "Shader", Trees().shader, 0);
    DeleteObjectNow(shader);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    GenerateTypeTree(*mapper, "ScriptMapper", Trees().mapper, 0);
    DeleteObjectNow(mapper);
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
    if ((mode & 4) == 0)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        ReadShaderAssetRecord(*shader, mode, stream.Cacher(), length, Trees().shader, "Shader");
        // Each stored reference takes at least 12 bytes.
        if (shader->GetDependencies().size() * 12 > length)
        {
            std::abort();
        }
        DeleteObjectNow(shader);
    }
    else
    {
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        ReadShaderAssetRecord(*mapper, mode, stream.Cacher(), length, Trees().mapper, "ScriptMapper");
        // Each stored entry takes at least 16 bytes.
        if (mapper->GetShaders().GetObjectToName().size() * 16 > length)
        {
            std::abort();
        }
        DeleteObjectNow(mapper);
    }
    return 0;
}
