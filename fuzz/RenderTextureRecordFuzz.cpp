// The binary, byte-swapped and type-tree-checked reads of the RenderTexture record from arbitrary
// bytes, each followed by after-load.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes, each 16-byte stream block in its
// own allocation so that a read past any block shows. After the after-load step every format and
// depth value must index its table and the description must be one a target can be created from.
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
#include "Runtime/Textures/RenderTexture.h"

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
    auto* sample = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    GenerateTypeTree(*sample, "RenderTexture", RecordTree(), 0);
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

    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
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
            transfer.TransferRoot(*texture, "RenderTexture");
            transfer.GetCachedReader().End();
            break;
        }
    }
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
