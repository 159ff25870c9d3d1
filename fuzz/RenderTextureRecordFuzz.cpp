// The binary, byte-swapped and type-tree-checked reads of the RenderTexture record from arbitrary
// bytes, each followed by after-load.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes, each 16-byte stream block in its
// own allocation so that a read past any block shows. After the after-load step every format and
// depth value must index its table and the description must be one a target can be created from.
#include "FuzzRecordStream.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<RenderTexture>("RenderTexture", kMemTexture);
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
    auto* texture = NewFuzzRecordObject<RenderTexture>(kMemTexture);
    ReadFuzzRecordEitherOrder(*texture, mode, FuzzRecordTree<RenderTexture>(), "RenderTexture", stream);
    texture->AfterLoad(kAfterLoadFromFile);
    if (texture->GetColorFormat() < 0 || texture->GetColorFormat() >= RenderTexture::kFormatCount ||
        texture->GetDepthFormat() < 0 || texture->GetDepthFormat() >= RenderTexture::kDepthFormatCount ||
        texture->GetAntiAliasing() < 1 || texture->GetAntiAliasing() > 8 || texture->GetWidth() < 1 ||
        texture->GetHeight() < 1 || texture->GetExtraMemorySize() < 0)
    {
        std::abort();
    }
    DeleteObjectNow(texture);
    return 0;
}
