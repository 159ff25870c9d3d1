// The binary, byte-swapped and type-tree-checked reads of the Cubemap, Texture3D and SparseTexture
// records from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 Cubemap, 1 Texture3D, 2 and 3 SparseTexture),
// then the record's bytes, each 16-byte stream block in its own allocation so that a read past any
// block shows. Every read starts on a texture holding a little data: a refused record must leave it
// as it was, and a taken one can hold no more image bytes than the input had.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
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
struct KindTrees
{
    TypeTree cubemap;
    TypeTree volume;
    TypeTree sparse;
};

KindTrees& Trees()
{
    static KindTrees trees;
    return trees;
}

template <class T>
T* MakeKind()
{
    return static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemTexture));
}

template <class T>
void ReadRecord(T& texture, uint8_t mode, MemoryCacherReadBlocks& cacher, size_t length, const TypeTree& tree,
                const char* className)
{
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            texture.Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            texture.Transfer_SwappedRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            SafeReadTransfer transfer;
            const uint32_t flags = (mode & 3) == 3 ? uint32_t(kSwapEndianess) : 0u;
            transfer.Init(tree.Root(), 0, length, flags, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            transfer.TransferRoot(texture, className);
            transfer.GetCachedReader().End();
            break;
        }
    }
}

void FuzzCubemap(uint8_t mode, MemoryCacherReadBlocks& cacher, size_t length)
{
    Cubemap* cube = MakeKind<Cubemap>();
    cube->InitTexture(2, 2, 4, 0, 6, 0);
    const SharedTextureData* before = cube->GetPixelStore();
    const std::vector<uint8_t> pixels(before->GetData(), before->GetData() + before->GetDataSize());
    before->AddRef();
    ReadRecord(*cube, mode, cacher, length, Trees().cubemap, "Cubemap");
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

void FuzzVolume(uint8_t mode, MemoryCacherReadBlocks& cacher, size_t length)
{
    Texture3D* volume = MakeKind<Texture3D>();
    volume->InitTexture(2, 2, 2, 4, false);
    const uint8_t* before = volume->GetData();
    const std::vector<uint8_t> bytes(before, before + volume->GetDataSize());
    ReadRecord(*volume, mode, cacher, length, Trees().volume, "Texture3D");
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

void FuzzSparse(uint8_t mode, MemoryCacherReadBlocks& cacher, size_t length)
{
    SparseTexture* sparse = MakeKind<SparseTexture>();
    ReadRecord(*sparse, mode, cacher, length, Trees().sparse, "SparseTexture");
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
    Cubemap* cube = MakeKind<Cubemap>();
    GenerateTypeTree(*cube, "Cubemap", Trees().cubemap, 0);
    DeleteObjectNow(cube);
    Texture3D* volume = MakeKind<Texture3D>();
    GenerateTypeTree(*volume, "Texture3D", Trees().volume, 0);
    DeleteObjectNow(volume);
    SparseTexture* sparse = MakeKind<SparseTexture>();
    GenerateTypeTree(*sparse, "SparseTexture", Trees().sparse, 0);
    DeleteObjectNow(sparse);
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
    MemoryCacherReadBlocks& cacher = stream.Cacher();
    const size_t length = stream.Length();
    switch ((mode >> 2) & 3)
    {
        case 0:
            FuzzCubemap(mode, cacher, length);
            break;
        case 1:
            FuzzVolume(mode, cacher, length);
            break;
        default:
            FuzzSparse(mode, cacher, length);
            break;
    }
    return 0;
}
