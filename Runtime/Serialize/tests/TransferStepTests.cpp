/*
 * Drives the blob steps of the binary transfers one at a time and checks the bytes and stream
 * positions they produce. WriteStream runs a callback on a memory-backed writer and returns the
 * stream, which the write test compares byte for byte. The read test lets a plain and a swapped
 * reader work on one hand-built stream through the same cacher.
 */
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Writes through a binary write transfer into memory blocks and answers the stream's bytes.
template <class Fn>
std::vector<uint8_t> WriteStream(Fn&& fill)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    fill(transfer);
    // Completes the stream before its length is taken and its blocks are read back.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}
} // namespace

TEST(BinaryWriteTransfer, BlobStepsWriteCountBytesAndAlignment)
{
    const uint8_t payload[5] = {1, 2, 3, 4, 5};
    std::vector<uint8_t> bytes = WriteStream(
        [&](BinaryWriteTransfer& t)
        {
            t.TransferBlobSize(5);
            t.TransferBlobBytes(5, payload);
            t.TransferBlobSize(0);
            t.TransferBlobBytes(0, nullptr);
            t.Align(); // already aligned: writes nothing
        });
    // 4 count bytes + 5 bytes + 3 of padding = 12, then only a zero count for the empty blob, 16
    // in all.
    const std::vector<uint8_t> expected = {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(StreamReadTransfers, BlobStepsReadSkipAndAlign)
{
    // Count 5 + 5 bytes + 3 of padding, empty blob, count 2 (big-endian for the swapped read) + 2 bytes + padding.
    std::vector<uint8_t> stream = {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 8, 0, 0, 0xCC};
    std::vector<uint8_t*> blocks = {stream.data()};
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(stream.size()), 256);

    BinaryReadTransfer read(0, kMemTempAlloc);
    read.GetCachedReader().InitRead(cacher, 0, stream.size());
    uint32_t size = 0;
    read.TransferBlobSize(size);
    ASSERT_EQ(size, 5u);
    uint8_t payload[5] = {};
    read.TransferBlobBytes(size, payload);
    EXPECT_EQ(payload[4], 5);
    // 4 + 5 = 9, rounded up to 12: the byte step does the alignment itself.
    EXPECT_EQ(read.GetCachedReader().GetPosition(), 12u);
    read.TransferBlobSize(size);
    read.TransferBlobBytes(size, nullptr); // size 0: no alignment step either
    EXPECT_EQ(read.GetCachedReader().GetPosition(), 16u);
    read.TransferBlobSize(size);
    read.TransferBlobBytes(size, nullptr); // skipped, then aligned
    // 20 after the count, 22 after skipping two bytes, 24 after alignment. A null target still
    // moves the reader on.
    EXPECT_EQ(read.GetCachedReader().GetPosition(), 24u);
    uint8_t last = 0;
    read.ReadDirect(&last, 1);
    EXPECT_EQ(last, 0xCC);
    EXPECT_FALSE(read.GetCachedReader().IsOutOfBounds());

    SwappedReadTransfer swapped(kSwapEndianess, kMemTempAlloc);
    swapped.GetCachedReader().InitRead(cacher, 0, stream.size());
    // Reads the first count again from offset 0: 05 00 00 00 taken big-endian is 0x05000000. Only
    // the count is read, as the stream holds no blob of that size.
    swapped.TransferBlobSize(size);
    EXPECT_EQ(size, 0x05000000u);
    EXPECT_EQ(swapped.GetFlags(), uint32_t(kSwapEndianess));
    swapped.GetCachedReader().End();
    read.GetCachedReader().End();
}
