#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SafeReadTransfer.h"

#include <gtest/gtest.h>

#include <memory>

SerializedFilePtr OpenBytes(const std::vector<uint8_t>& bytes)
{
    SerializedFilePtr file(new SerializedFile());
    if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(bytes, 256, "built"), nullptr, 0))
    {
        return nullptr;
    }
    return file;
}

void ReadStored(Object& object, const std::vector<uint8_t>& bytes, const TypeTree* tree, ReadKind kind)
{
    std::vector<uint8_t> padded = bytes;
    padded.resize(bytes.size() + 8, 0);
    uint8_t* blocks[] = {padded.data()};
    MemoryCacherReadBlocks cacher(blocks, int32_t(bytes.size()), padded.size());
    if (kind == ReadKind::kBinary)
    {
        BinaryReadTransfer transfer(kFileTransferFlags, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        object.Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
        return;
    }
    SafeReadTransfer transfer;
    ASSERT_TRUE(transfer.Init(tree->Root(), 0, bytes.size(), kFileTransferFlags, kMemTempAlloc));
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    object.Transfer_SafeRead(transfer);
    transfer.GetCachedReader().End();
}
