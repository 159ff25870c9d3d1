// The binary, byte-swapped and type-tree-checked reads of the Cubemap, Texture3D and SparseTexture
// records from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 Cubemap, 1 Texture3D, 2 and 3 SparseTexture),
// then the record's bytes, each 16-byte stream block in its own allocation so that a read past any
// block shows. Every read starts on a texture holding a little data: a refused record must leave it
// as it was, and a taken one can hold no more image bytes than the input had.
#include "FuzzRecordStream.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Texture3D.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void FuzzCubemap(uint8_t mode, FuzzRecordStream& stream)
{
    const size_t length = stream.Length();
    Cubemap* cube = NewFuzzRecordObject<Cubemap>(kMemTexture);
    cube->InitTexture(2, 2, 4, 0, 6, 0);
    const SharedTextureData* before = cube->GetPixelStore();
    const std::vector<uint8_t> pixels(before->GetData(), before->GetData() + before->GetDataSize());
    before->AddRef();
    ReadFuzzRecordEitherOrder(*cube, mode, FuzzRecordTree<Cubemap>(), "Cubemap", stream);
    const SharedTextureData* after = cube->GetPixelStore();
    if (after == before)
    {
        if (std::memcmp(before->GetData(), pixels.data(), pixels.size()) != 0 || cube->GetSourceTextures().size() != 6)
        {
            std::abort();
        }
    }
    else if (after == nullptr || after->GetImageCount() != 6 || after->GetDataSize() > length)
    {
        std::abort();
    }
    SharedTextureData::Release(before);
    DeleteObjectNow(cube);
}

void FuzzVolume(uint8_t mode, FuzzRecordStream& stream)
{
    const size_t length = stream.Length();
    Texture3D* volume = NewFuzzRecordObject<Texture3D>(kMemTexture);
    volume->InitTexture(2, 2, 2, 4, false);
    const uint8_t* before = volume->GetData();
    const std::vector<uint8_t> bytes(before, before + volume->GetDataSize());
    ReadFuzzRecordEitherOrder(*volume, mode, FuzzRecordTree<Texture3D>(), "Texture3D", stream);
    if (volume->GetData() == before)
    {
        if (volume->GetDataSize() != bytes.size() || std::memcmp(before, bytes.data(), bytes.size()) != 0)
        {
            std::abort();
        }
    }
    else if (volume->GetDataSize() > length)
    {
        std::abort();
    }
    DeleteObjectNow(volume);
}

void FuzzSparse(uint8_t mode, FuzzRecordStream& stream)
{
    SparseTexture* sparse = NewFuzzRecordObject<SparseTexture>(kMemTexture);
    ReadFuzzRecordEitherOrder(*sparse, mode, FuzzRecordTree<SparseTexture>(), "SparseTexture", stream);
    if (sparse->CountMipmaps() < 1 || sparse->GetDataWidth() < 0 || sparse->GetDataHeight() < 0)
    {
        std::abort();
    }
    DeleteObjectNow(sparse);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Cubemap>("Cubemap", kMemTexture);
    GenerateFuzzRecordTree<Texture3D>("Texture3D", kMemTexture);
    GenerateFuzzRecordTree<SparseTexture>("SparseTexture", kMemTexture);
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
        case 0:
            FuzzCubemap(mode, stream);
            break;
        case 1:
            FuzzVolume(mode, stream);
            break;
        default:
            FuzzSparse(mode, stream);
            break;
    }
    return 0;
}
