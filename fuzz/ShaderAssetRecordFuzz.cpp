// The binary, byte-swapped and type-tree-checked reads of the Shader, ScriptMapper, ComputeShader and
// ShaderVariantCollection records from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// record's own tree, 3 with swapped byte order; bits 2-3: 0 Shader, 1 ScriptMapper, 2
// ComputeShader, 3 ShaderVariantCollection), then the record's
// bytes, each 16-byte stream block in its own allocation so that a read past any block shows. A read
// can take no more entries than the input's bytes can hold.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstdlib>

namespace
{
struct ShaderAssetTrees
{
    TypeTree shader;
    TypeTree mapper;
    TypeTree compute;
    TypeTree collection;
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
    auto* compute = static_cast<ComputeShader*>(CreateObjectByClassID(ComputeShader::kClassID, 0, kMemShader));
    GenerateTypeTree(*compute, "ComputeShader", Trees().compute, 0);
    DeleteObjectNow(compute);
    auto* collection =
        static_cast<ShaderVariantCollection*>(CreateObjectByClassID(ShaderVariantCollection::kClassID, 0, kMemShader));
    GenerateTypeTree(*collection, "ShaderVariantCollection", Trees().collection, 0);
    DeleteObjectNow(collection);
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
    const int kind = (mode >> 2) & 3;
    if (kind == 0)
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
    else if (kind == 1)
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
    else if (kind == 2)
    {
        auto* compute = static_cast<ComputeShader*>(CreateObjectByClassID(ComputeShader::kClassID, 0, kMemShader));
        // A refused record leaves this one in place.
        compute->GetVariants().emplace_back().targetLevel = 7;
        ReadShaderAssetRecord(*compute, mode, stream.Cacher(), length, Trees().compute, "ComputeShader");
        // A kept record is the one placed above; a read one has variants of at least 16 bytes each,
        // kernels of at least 28, and no more constant buffers than the prepared records hold.
        const std::vector<ComputeShaderVariant>& variants = compute->GetVariants();
        const bool kept = variants.size() == 1 && variants[0].targetLevel == 7 && variants[0].kernels.empty();
        size_t kernels = 0;
        for (const ComputeShaderVariant& variant : variants)
        {
            kernels += variant.kernels.size();
            if (variant.constantBuffers.size() > size_t(ComputeShader::kMaxEntries))
            {
                std::abort();
            }
        }
        if (!kept && (variants.size() * 16 > length || kernels * 28 > length))
        {
            std::abort();
        }
        DeleteObjectNow(compute);
    }
    else
    {
        auto* collection = static_cast<ShaderVariantCollection*>(
            CreateObjectByClassID(ShaderVariantCollection::kClassID, 0, kMemShader));
        // A refused record leaves this entry in place.
        collection->GetShaders()[-5].variants.emplace_back().passType = 99;
        ReadShaderAssetRecord(*collection, mode, stream.Cacher(), length, Trees().collection,
                              "ShaderVariantCollection");
        // Each stored shader entry takes at least 16 bytes and each variant at least 8.
        const ShaderVariantCollection::ShaderMap& shaders = collection->GetShaders();
        const bool kept = shaders.size() == 1 && shaders.count(-5) == 1 && shaders.at(-5).variants.size() == 1 &&
                          shaders.at(-5).variants[0].passType == 99;
        size_t variants = 0;
        for (const auto& [id, info] : shaders)
        {
            variants += info.variants.size();
        }
        if (!kept && (shaders.size() * 16 > length || variants * 8 > length))
        {
            std::abort();
        }
        DeleteObjectNow(collection);
    }
    return 0;
}
