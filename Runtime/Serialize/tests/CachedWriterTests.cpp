/*
 * Checks a writer that fills 256-byte memory blocks: where its bytes land, when it moves to the
 * next block and which moves it refuses. The tests call CompleteWriting before they look at the
 * stream length. One test reads the blocks back through CachedReader, repeating the writer's
 * sequence of values and alignments.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CachedWriter, ExactlyOneBlockEndsInTheNextBlock)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(blocks);
    for (uint32_t i = 0; i < 64; ++i)
    {
        WriteCached(writer, i);
    }
    // 64 values of 4 bytes fill block 0 exactly, and the writer moves on at once, so a second,
    // still empty block is counted below.
    EXPECT_EQ(writer.m_BlockIndex, 1);
    EXPECT_EQ(writer.GetPosition(), 256u);
    writer.CompleteWriting();
    EXPECT_EQ(blocks.GetStreamLength(), 256u);
    EXPECT_EQ(blocks.GetBlockCount(), 2u);
    EXPECT_EQ(blocks.GetStreamName(), "MemoryStream");
    EXPECT_FALSE(blocks.IsFileWriter());
}

TEST(CachedWriter, CloneRoundTripThroughMemoryBlocks)
{
    std::vector<uint8_t> large(700);
    for (size_t i = 0; i < large.size(); ++i)
    {
        large[i] = static_cast<uint8_t>(i * 13);
    }

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(blocks);
    WriteCached8(writer, 0x11);
    // Pads the single byte to position 4; the second call finds the position aligned and adds
    // nothing.
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 4u);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 4u);
    for (uint32_t i = 0; i < 62; ++i)
    {
        WriteCached(writer, i * 3u); // the last one straddles blocks 0 and 1
    }
    // Starts at 4 + 62 * 4 = 252, so four of its bytes go into block 0 and four into block 1.
    WriteCached(writer, uint64_t(0x0102030405060708));
    WriteCachedBytesLarge(writer, large.data(), large.size());
    writer.CompleteWriting();
    const uint64_t length = 4 + 62 * 4 + 8 + 700;
    ASSERT_EQ(blocks.GetStreamLength(), length);
    // The length is 4 + 248 + 8 + 700 = 960, and 960 / 256 + 1 gives 4 blocks.
    EXPECT_EQ(blocks.GetBlockCount(), length / 256 + 1);

    // Reads from the writer's own blocks, so they must outlive this cacher.
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(length), 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, length);
    uint8_t first = 0;
    ReadCached8(reader, first);
    EXPECT_EQ(first, 0x11);
    // Must mirror the writer's Align4, or the three padding bytes would be read as part of the
    // first value.
    reader.Align4();
    for (uint32_t i = 0; i < 62; ++i)
    {
        uint32_t value = 0;
        ReadCached(reader, value);
        ASSERT_EQ(value, i * 3u);
    }
    uint64_t wide = 0;
    ReadCached(reader, wide);
    EXPECT_EQ(wide, uint64_t(0x0102030405060708));
    std::vector<uint8_t> back(700);
    ReadCachedBytesLarge(reader, back.data(), back.size());
    EXPECT_EQ(back, large);
    EXPECT_EQ(reader.End(), length);
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(CachedWriter, OversizedSingleWriteIsReportedAndStillWritten)
{
    ReportCapture reports;
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
    {
        data[i] = static_cast<uint8_t>(i + 1);
    }
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(blocks);
    // 300 bytes exceed one block. The write raises an error report, yet all data arrives: 256
    // bytes in block 0 and 44 in block 1.
    WriteCachedBytes(writer, data.data(), data.size());
    writer.CompleteWriting();
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Entries()[0].mode, kReportError);
    ASSERT_EQ(blocks.GetStreamLength(), 300u);
    uint8_t** cache = blocks.GetCacheBlocks();
    EXPECT_EQ(std::memcmp(cache[0], data.data(), 256), 0);
    EXPECT_EQ(std::memcmp(cache[1], data.data() + 256, 44), 0);
}

TEST(CachedWriter, MovesOnlyWithinTheBlockOrToTheNext)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(blocks);
    EXPECT_TRUE(writer.SetPosition(100));
    EXPECT_TRUE(writer.SetPosition(10));
    // Position 300 lies in block 1, directly after the current block, so this move is still
    // allowed.
    EXPECT_TRUE(writer.SetPosition(300));
    EXPECT_EQ(writer.m_BlockIndex, 1);

    struct Case
    {
        const char* what;
        uint64_t target;
    };

    // Seen from block 1, position 10 is in block 0 and position 800 is in block 3.
    const Case cases[] = {{"back to an earlier block", 10}, {"two blocks ahead", 800}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        EXPECT_FALSE(writer.SetPosition(c.target));
        // A refused move leaves the position alone, so both cases start from 300.
        EXPECT_EQ(writer.GetPosition(), 300u);
        EXPECT_EQ(reports.Count(), 1u);
    }
}
