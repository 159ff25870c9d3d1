// The binary, byte-swapped and type-tree-checked reads of the Texture2D record from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes, each 16-byte stream block in its
// own allocation so that a read past any block shows. Every read starts on a texture with a small
// pixel store: a refused record must leave that store and its bytes as they were, and a taken one
// can hold no more image bytes than the input had.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kBlockSize = 16;

void IgnoreReport(const char*, int32_t, void*) {}

bool QuietConsole(int, const char*, va_list)
{
    return true;
}

TypeTree& RecordTree()
{
    static TypeTree tree;
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    StartEngineClasses();
    SetSerializeReportObserver(&IgnoreReport, nullptr);
    SetConsoleHook(&QuietConsole);
    auto* sample = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    GenerateTypeTree(*sample, "Texture2D", RecordTree(), 0);
    DeleteObjectNow(sample);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const size_t length = size - 1;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < length || blocks.empty(); start += kBlockSize)
    {
        storage.push_back(std::make_unique<uint8_t[]>(kBlockSize));
        const size_t piece = start < length ? std::min(kBlockSize, length - start) : 0;
        if (piece != 0)
        {
            std::memcpy(storage.back().get(), data + 1 + start, piece);
        }
        blocks.push_back(storage.back().get());
    }
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(length), kBlockSize);

    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    texture->InitTexture(2, 2, 4, 0, 1, 0);
    const SharedTextureData* before = texture->GetPixelStore();
    const std::vector<uint8_t> pixels(before->GetData(), before->GetData() + before->GetDataSize());
    before->AddRef();

    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            texture->Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(0, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            texture->Transfer_SwappedRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            SafeReadTransfer transfer;
            const uint32_t flags = (mode & 3) == 3 ? uint32_t(kSwapEndianess) : 0u;
            transfer.Init(RecordTree().Root(), 0, length, flags, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            transfer.TransferRoot(*texture, "Texture2D");
            transfer.GetCachedReader().End();
            break;
        }
    }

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
