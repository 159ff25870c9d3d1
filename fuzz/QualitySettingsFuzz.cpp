// The quality settings manager from arbitrary bytes: the binary read, and the type-tree-checked read
// against the trees of each stored layout (manager versions 5, 4 and 2), then CheckConsistency and
// AfterLoad. After them the current index must name a level.
//
// Input: one mode byte (0 binary; 1, 2 and 3 the checked read against the tree of version 5, 4 and
// 2), then the stored bytes, each 16-byte stream block in its own allocation so that a read past any
// block shows.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/tests/QualitySettingsOldLayouts.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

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

TypeTree g_StoredTrees[3];
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    StartEngineClasses();
    SetSerializeReportObserver(&IgnoreReport, nullptr);
    SetConsoleHook(&QuietConsole);
    auto* sample = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
    sample->Reset();
    GenerateTypeTree(*sample, "QualitySettings", g_StoredTrees[0], 0);
    DeleteObjectNow(sample);
    QualitySettingsV4 v4;
    v4.levels.resize(2);
    GenerateTypeTree(v4, "QualitySettings", g_StoredTrees[1], 0);
    QualitySettingsV2 v2;
    GenerateTypeTree(v2, "QualitySettings", g_StoredTrees[2], 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0] & 3;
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

    auto* settings = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
    settings->Reset();
    if (mode == 0)
    {
        BinaryReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, length);
        settings->Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        SafeReadTransfer transfer;
        transfer.Init(g_StoredTrees[mode - 1].Root(), 0, length, 0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, length);
        settings->Transfer_SafeRead(transfer);
        transfer.GetCachedReader().End();
    }
    settings->CheckConsistency();
    settings->AfterLoad(0);
    const int32_t current = settings->GetCurrentIndex();
    if (current < 0 || current >= int32_t(settings->GetLevels().size()))
    {
        std::abort();
    }
    DeleteObjectNow(settings);
    return 0;
}
