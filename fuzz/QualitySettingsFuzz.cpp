// The quality settings manager from arbitrary bytes: the binary read, and the type-tree-checked read
// against the trees of each stored layout (manager versions 5, 4 and 2), then CheckConsistency and
// AfterLoad. After them the current index must name a level.
//
// Input: one mode byte (0 binary; 1, 2 and 3 the checked read against the tree of version 5, 4 and
// 2), then the stored bytes, each 16-byte stream block in its own allocation so that a read past any
// block shows.
#include "FuzzRecordStream.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Camera/Screen/tests/QualitySettingsOldLayouts.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>

namespace
{
TypeTree g_StoredTrees[3];
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    auto* sample = NewFuzzRecordObject<QualitySettings>(kMemBaseObject);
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
    FuzzRecordStream stream(data + 1, size - 1);
    auto* settings = NewFuzzRecordObject<QualitySettings>(kMemBaseObject);
    settings->Reset();
    if (mode == 0)
    {
        ReadFuzzBinary(*settings, stream);
    }
    else
    {
        FuzzCheckedRead read(g_StoredTrees[mode - 1], 0, stream);
        settings->Transfer_SafeRead(read.Transfer());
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
