// The binary, byte-swapped and type-tree-checked reads of the Shader, ScriptMapper, ComputeShader and
// ShaderVariantCollection records from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// record's own tree, 3 with swapped byte order; bits 2-3: 0 Shader, 1 ScriptMapper, 2
// ComputeShader, 3 ShaderVariantCollection), then the record's
// bytes, each 16-byte stream block in its own allocation so that a read past any block shows. A read
// can take no more entries than the input's bytes can hold.
#include "FuzzRecordStream.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Shader>("Shader", kMemShader);
    GenerateFuzzRecordTree<ScriptMapper>("ScriptMapper", kMemBaseObject);
    GenerateFuzzRecordTree<ComputeShader>("ComputeShader", kMemShader);
    GenerateFuzzRecordTree<ShaderVariantCollection>("ShaderVariantCollection", kMemShader);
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
        Shader* shader = NewFuzzRecordObject<Shader>(kMemShader);
        ReadFuzzRecordEitherOrder(*shader, mode, FuzzRecordTree<Shader>(), "Shader", stream);
        // Each stored reference takes at least 12 bytes.
        if (shader->GetDependencies().size() * 12 > length)
        {
            std::abort();
        }
        DeleteObjectNow(shader);
    }
    else if (kind == 1)
    {
        ScriptMapper* mapper = NewFuzzRecordObject<ScriptMapper>(kMemBaseObject);
        ReadFuzzRecordEitherOrder(*mapper, mode, FuzzRecordTree<ScriptMapper>(), "ScriptMapper", stream);
        // Each stored entry takes at least 16 bytes.
        if (mapper->GetShaders().GetObjectToName().size() * 16 > length)
        {
            std::abort();
        }
        DeleteObjectNow(mapper);
    }
    else if (kind == 2)
    {
        ComputeShader* compute = NewFuzzRecordObject<ComputeShader>(kMemShader);
        // A refused record leaves this one in place.
        compute->GetVariants().emplace_back().targetLevel = 7;
        ReadFuzzRecordEitherOrder(*compute, mode, FuzzRecordTree<ComputeShader>(), "ComputeShader", stream);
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
        ShaderVariantCollection* collection = NewFuzzRecordObject<ShaderVariantCollection>(kMemShader);
        // A refused record leaves this entry in place.
        collection->GetShaders()[-5].variants.emplace_back().passType = 99;
        ReadFuzzRecordEitherOrder(*collection, mode, FuzzRecordTree<ShaderVariantCollection>(),
                                  "ShaderVariantCollection", stream);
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
