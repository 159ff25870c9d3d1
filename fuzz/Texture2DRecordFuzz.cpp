// The binary, byte-swapped and type-tree-checked reads of the Texture2D record from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes, each 16-byte stream block in its
// own allocation so that a read past any block shows. Every read starts on a texture with a small
// pixel store: a refused record must leave that store and its bytes as they were, and a taken one
// can hold no more image bytes than the input had.
#include "FuzzRecordStream.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Texture2D>("Texture2D", kMemTexture);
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
    auto* texture = NewFuzzRecordObject<Texture2D>(kMemTexture);
    texture->InitTexture(2, 2, 4, 0, 1, 0);
    const SharedTextureData* before = texture->GetPixelStore();
    const std::vector<uint8_t> pixels(before->GetData(), before->GetData() + before->GetDataSize());
    before->AddRef();

    ReadFuzzRecordEitherOrder(*texture, mode, FuzzRecordTree<Texture2D>(), "Texture2D", stream);

    const SharedTextureData* after = texture->GetPixelStore();
    if (after == before)
    {
        if (std::memcmp(before->GetData(), pixels.data(), pixels.size()) != 0)
        {
            std::abort();
        }
    }
    else if (after != nullptr && after->GetDataSize() > length)
    {
        std::abort();
    }
    SharedTextureData::Release(before);
    DeleteObjectNow(texture);
    return 0;
}
